# The service client and the cross-process mutex in the service's segment.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcGlobalMutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcGlobalMutexGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcSharedMemory.cpp
)
target_link_libraries(orvelctl_core
  PUBLIC morvsvc_shm
  PRIVATE morvsvc_proxy SDBusCpp::sdbus-c++)
