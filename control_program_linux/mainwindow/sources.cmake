# The main window and its dialogs.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControlForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiLogFiltersSetup.cpp
)
