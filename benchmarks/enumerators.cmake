# The enumerators' benchmark: a small timing program (see its header for how
# to run it). It counts allocations by wrapping malloc, which sanitizers own.
if(ORVEL_SANITIZE OR ORVEL_TSAN)
  return()
endif()
pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
add_executable(enumerator_benchmark ${CMAKE_CURRENT_LIST_DIR}/enumerators/EnumeratorBenchmark.cpp)
target_link_libraries(enumerator_benchmark PRIVATE morvqv_core PkgConfig::UMOCKDEV PkgConfig::UDEV ${CMAKE_DL_LIBS})
target_include_directories(enumerator_benchmark PRIVATE ${PROJECT_SOURCE_DIR}/tests/engine)

