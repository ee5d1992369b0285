# The data store and the persistent record.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DsIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DsLocalFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiDataStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgDataFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordFields.cpp
)
