# Sources of the udev and USB enumerators beyond the enumerator classes.
list(APPEND MORVQV_EXTRA_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Edid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphicsCard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputClassifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundCard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsbHubNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsbParentLinks.cpp
)
