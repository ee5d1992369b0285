# How the program ends.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EndingSignals.cpp
)
