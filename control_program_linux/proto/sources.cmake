# The control program's protobuf schemas, generated as "proto/<name>.pb.h"
# under the build folder of the control program.
find_package(Protobuf REQUIRED)
protobuf_generate(
  TARGET orvelctl_core
  LANGUAGE cpp
  PROTOS ${CMAKE_CURRENT_LIST_DIR}/guipb.proto ${CMAKE_CURRENT_LIST_DIR}/sitepb.proto
  PROTOC_OUT_DIR ${CMAKE_CURRENT_BINARY_DIR})
target_include_directories(orvelctl_core PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(orvelctl_core PUBLIC protobuf::libprotobuf)
