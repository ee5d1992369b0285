# Tests of the udev and USB enumerators.
orvel_add_gtest(engine_enumerator_parts_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EdidTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GraphicsCardTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputAndHubNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbParentLinksTest.cpp
  LIBS morvqv_core)
