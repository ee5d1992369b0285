# The support request and the site client.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BestConnectionMethod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteUrl.cpp
)
