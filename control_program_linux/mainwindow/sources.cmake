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
  ${CMAKE_CURRENT_LIST_DIR}/GuiLogFiltersSetup.ui
  ${CMAKE_CURRENT_LIST_DIR}/InputDevSwitcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputDevSwitcher.ui
  ${CMAKE_CURRENT_LIST_DIR}/LoginInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoginInfo.ui
  ${CMAKE_CURRENT_LIST_DIR}/SelectApps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectApps.ui
  ${CMAKE_CURRENT_LIST_DIR}/SetAffinity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetAffinity.ui
  ${CMAKE_CURRENT_LIST_DIR}/TermsViewSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TermsViewSettings.ui
)
