# The main window and its dialogs.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControlForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlForm.ui
  ${CMAKE_CURRENT_LIST_DIR}/ControlFormActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlFormApply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlFormDeviceEvents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlFormLifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlFormLooks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlFormPolls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlFormSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiLogFiltersSetup.cpp
)
