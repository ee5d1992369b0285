# The service client, the cross-process mutex, the data store and the
# persistent record of the control program.
find_package(Protobuf REQUIRED)

target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DsIfc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DsLocalFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GuiDataStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MiscUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcGlobalMutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcGlobalMutexGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MorvSvcSharedMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgDataFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/SiteUrl.cpp
)

# Generated as "proto/guipb.pb.h" under the build folder of the control program.
protobuf_generate(
  TARGET orvelctl_core
  LANGUAGE cpp
  PROTOS ${CMAKE_CURRENT_LIST_DIR}/../proto/guipb.proto
  PROTOC_OUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
target_include_directories(orvelctl_core PUBLIC ${CMAKE_CURRENT_BINARY_DIR})

target_link_libraries(orvelctl_core
  PUBLIC protobuf::libprotobuf morvsvc_shm
  PRIVATE morvsvc_proxy SDBusCpp::sdbus-c++)
