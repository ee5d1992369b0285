# The control program's protobuf schemas, generated as "proto/<name>.pb.h"
# under the build folder of the control program: the persistent record's in
# the core, the site's messages for the support module (support/sources.cmake).
find_package(Protobuf REQUIRED)
protobuf_generate(
  TARGET orvelctl_core
  LANGUAGE cpp
  PROTOS ${CMAKE_CURRENT_LIST_DIR}/guipb.proto
  PROTOC_OUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
protobuf_generate(
  OUT_VAR orvelctl_site_messages
  LANGUAGE cpp
  PROTOS ${CMAKE_CURRENT_LIST_DIR}/sitepb.proto
  PROTOC_OUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
target_include_directories(orvelctl_core PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(orvelctl_core PUBLIC protobuf::libprotobuf-lite)
