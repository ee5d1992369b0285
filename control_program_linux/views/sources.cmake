# Device pictures and workplace views.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevContainersLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevDragData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevLayoutTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevNodeImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HidImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InicateConnections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyboardImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MicImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MouseImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedDevicesHideout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TabSizeAdjustedToActiveTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsbTreeModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsbTreeView.cpp
)
