# The accounts a workplace can log on with by itself: the service's own rule,
# and the display manager that would log them on.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DisplayManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalAccounts.cpp
)
target_link_libraries(orvelctl_core PRIVATE morvsvc_accounts)
