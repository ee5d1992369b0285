# Brand values, the site's addresses, translation, locale and the program's own
# folder.
target_sources(orvelctl_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Brand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MiscUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyTranslator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PluginPaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SiteUrl.cpp
)
