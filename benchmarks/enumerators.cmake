# The enumerators' benchmark: a small timing program (see its header for how
# to run it). It counts allocations by wrapping malloc, which sanitizers own.
if(ORVEL_SANITIZE OR ORVEL_TSAN)
  return()
endif()
pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
add_executable(enumerator_benchmark ${CMAKE_CURRENT_LIST_DIR}/enumerators/EnumeratorBenchmark.cpp)
target_link_libraries(enumerator_benchmark PRIVATE morvqv_core PkgConfig::UMOCKDEV PkgConfig::UDEV ${CMAKE_DL_LIBS})

# A machine of about 500 devices, written by the fixtures' generator.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ENUM_BENCH_BED ${CMAKE_CURRENT_BINARY_DIR}/bench-500.umockdev)
add_custom_command(OUTPUT ${ENUM_BENCH_BED}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/fixtures/make_testbeds.py --bench 500 > ${ENUM_BENCH_BED}
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/make_testbeds.py)
add_custom_target(enumerator_bench_bed ALL DEPENDS ${ENUM_BENCH_BED})
