# The support request and the site client.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BestConnectionMethod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NetworkWrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportZip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteCrypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteInterfaceParams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteRequestRepeater.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequest.ui
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequestArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequestReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SupportRequestSend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemDump.cpp
)
target_link_libraries(orvelctl_core PUBLIC OpenSSL::Crypto PRIVATE PkgConfig::LIBZIP)

