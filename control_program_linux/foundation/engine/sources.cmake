# The engine binding: loading libmorvqv, its records and class ids, the number of
# workplaces and the started ones.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BypassStubs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceClassIds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineAdminCallback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoginSeats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelqvLib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelqvLibRealImplementation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OrvelqvLibSingleton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalsCount.cpp
)
# Started workplaces are the seats logind knows.
target_link_libraries(orvelctl_core PRIVATE PkgConfig::SYSTEMD)
