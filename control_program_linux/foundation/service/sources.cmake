# The service client, the cross-process mutex in the service's segment, and
# what a failure to reach the service means to the person at the screen.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcGlobalMutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcGlobalMutexGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcSharedMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceAccess.cpp
)
target_link_libraries(orvelctl_core
  PUBLIC morvsvc_shm
  PRIVATE morvsvc_proxy SDBusCpp::sdbus-c++)
