# Message boxes, the dialog base and small widgets.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ComboNoWheel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontConfigWarmUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphicsEffectSplash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalMessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MsgBoxSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoAgainMsgBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SomeGuiUtils.cpp
)
target_link_libraries(orvelctl_core PRIVATE PkgConfig::FONTCONFIG)
