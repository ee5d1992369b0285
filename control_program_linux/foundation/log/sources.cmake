# Log records, log files, the Qt message handler and the bypass lines.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Bypass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiLogFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageHandler.cpp
)
target_link_libraries(orvelctl_core PRIVATE Boost::log)
