# The support request and the site client. The core keeps the door to them
# and the clean-up of the program's stale temporary folders, which runs at
# start; all else is built once as objects, into the module that orvelctl
# loads beside itself when first needed (liborvelctl_support.so, with the
# site's protobuf messages, libcrypto and libzip, none of which the first
# window needs; Qt Network the core links already, for host addresses), and
# into the test programs, which link it straight in.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PrivateTempFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportModule.cpp
)

add_library(orvelctl_support_objects OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/AttachedFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BestConnectionMethod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkWrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportZip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteCrypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteInterfaceParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteRequestRepeater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportModuleEntries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequest.ui
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequestArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequestReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequestSend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemDump.cpp
  ${orvelctl_site_messages}
)
set_target_properties(orvelctl_support_objects PROPERTIES
  AUTOMOC ON AUTOUIC ON POSITION_INDEPENDENT_CODE ON)
# The core's headers, not the core: its code is the program's (or the test's).
target_include_directories(orvelctl_support_objects PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(orvelctl_support_objects PUBLIC
  Qt5::Widgets Qt5::Network morvqv_abi morvsvc_shm protobuf::libprotobuf-lite OpenSSL::Crypto PkgConfig::LIBZIP)

# Its code calls the core's, which orvelctl exports to it.
add_library(orvelctl_support MODULE)
target_link_libraries(orvelctl_support PRIVATE orvelctl_support_objects)
