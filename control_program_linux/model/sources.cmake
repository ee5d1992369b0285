# The device and workplace model.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevEnumerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevIfcFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DevNodeIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HidIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyboardIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MicIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MouseIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoCard.cpp
)
