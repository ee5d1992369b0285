# Tests of the udev and USB enumerators.
orvel_add_gtest(engine_enumerator_parts_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EdidTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GraphicsCardTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InputAndHubNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SoundAndHidPartsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbParentLinksTest.cpp
  LIBS morvqv_core)

# Tests over umockdev test beds built in the test program itself (through
# libumockdev), so that devices can come and go while the engine polls; they
# run under umockdev-wrapper, which preloads the mocking library.
pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper REQUIRED)
add_library(engine_mock_machine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MockMachine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EnginePoller.cpp)
target_link_libraries(engine_mock_machine PUBLIC morvqv_core PkgConfig::UMOCKDEV GTest::gtest)
target_compile_definitions(engine_mock_machine PRIVATE ORVEL_FIXTURES_DIR="${ORVEL_FIXTURES_DIR}")

function(enum_add_mocked_test target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE orvel_test_main engine_mock_machine)
  orvel_add_test(NAME ${target} COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:${target}>)
endfunction()

enum_add_mocked_test(engine_first_poll_test ${CMAKE_CURRENT_LIST_DIR}/SamplePcFirstPollTest.cpp)
# Its first pass beside the caller reads the settings the service holds.
target_link_libraries(engine_first_poll_test PRIVATE morvsvc_test_support orvel_test_harness)
# Sound cards and game controllers, with ALSA's status files from the fixtures.
enum_add_mocked_test(engine_sound_and_hid_test ${CMAKE_CURRENT_LIST_DIR}/SoundAndHidTest.cpp)
# The engine, the service and the logind stand-in over one test bed: a
# keyboard, a sound card and a gamepad on their seat.
enum_add_mocked_test(engine_keyboard_seat_test ${CMAKE_CURRENT_LIST_DIR}/KeyboardSeatTest.cpp)
target_link_libraries(engine_keyboard_seat_test PRIVATE morvsvc_test_support orvel_test_harness)
# The exports called from several threads while a hub comes and goes, with
# the service holding the settings.
enum_add_mocked_test(engine_calls_from_threads_test ${CMAKE_CURRENT_LIST_DIR}/CallsFromThreadsTest.cpp)
target_link_libraries(engine_calls_from_threads_test PRIVATE morvsvc_test_support orvel_test_harness)
# One process per case: a removed umockdev device cannot be added again.
add_executable(engine_hotplug_test ${CMAKE_CURRENT_LIST_DIR}/HotplugTest.cpp)
target_link_libraries(engine_hotplug_test PRIVATE orvel_test_main engine_mock_machine PkgConfig::LIBUSB)
foreach(case KeyboardComesAndGoes PsTwoKeyboardAndMouseGoByTheKernelsNames DevicesOnNoBusStayWithWorkplaceOne
             HeadsetAndGamepadComeAndGo HubWithChildrenComesAndGoes CardRemovalTakesItsOutputsAndMonitors
             MonitorsPlugInAndOutWhileRunning
             ArrivalAndDepartureWithinOnePollLeaveNothing SecondArrivalAndSecondRemovalChangeNothing
             RepeatedInitializeReportsEverythingAgain ManyCycles)
  orvel_add_test(NAME engine_hotplug_test.${case}
    COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:engine_hotplug_test> --gtest_filter=Hotplug.${case})
endforeach()

# The activity watcher and the keyboard lights, one process per case for the
# same reason. The 2,000 devices case takes as many ptys.
add_executable(engine_activity_test ${CMAKE_CURRENT_LIST_DIR}/ActivityTest.cpp)
target_link_libraries(engine_activity_test PRIVATE orvel_test_main engine_mock_machine)
foreach(case KeyPressesMovesAndButtonsShowOnTheirOwnDevicesOnly AFloodIsReadInBitesAndOnlyTimed
             ANodeRemovedWhileWatchedIsNeverWrittenAfterItsRecordGoes ANodeThatCannotBeOpenedJustShowsNothing
             TwoThousandInputDevicesLeaveDescriptorsForTheRest OnlyKeyboardsWithLightsAndAWritableNodeCanIndicate
             LightsBlinkInTurnAndComeBackAfterTheStop AKeyboardPulledOutWhileBlinkingStopsAlone
             NodesAreOnlyReadNeverGrabbedAndNoKeyIsWrittenAnywhere ANodeThatHangsUpIsClosedAndTheWatcherSleeps
             TheTickWrapsPastZeroAfterThirteenYears)
  orvel_add_test(NAME engine_activity_test.${case}
    COMMAND ${UMOCKDEV_WRAPPER} $<TARGET_FILE:engine_activity_test> --gtest_filter=Activity.${case})
endforeach()

# The same cycles under valgrind, in builds without sanitizers.
find_program(VALGRIND valgrind)
if(VALGRIND AND NOT ORVEL_SANITIZE AND NOT ORVEL_TSAN)
  orvel_add_test(NAME engine_hotplug_test.ManyCyclesUnderValgrind
    COMMAND ${UMOCKDEV_WRAPPER} ${VALGRIND} --error-exitcode=9 --leak-check=full
            --errors-for-leak-kinds=definite,indirect
            $<TARGET_FILE:engine_hotplug_test> --gtest_filter=Hotplug.ManyCycles
    LABELS valgrind)
endif()
