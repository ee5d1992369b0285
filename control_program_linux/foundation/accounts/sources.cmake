# The machine's user database.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LocalAccounts.cpp
)
