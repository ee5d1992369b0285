# Fails when a file of the control program's foundation includes a folder
# above it: the foundation stands on itself, the engine's header, the
# service's interface and the persistent record's schema only.
file(GLOB_RECURSE files "${FOUNDATION_DIR}/*.h" "${FOUNDATION_DIR}/*.cpp")
set(found 0)
foreach(file ${files})
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    if(NOT line MATCHES "\"(foundation/|morvsvc/|proto/guipb\\.pb\\.h\")")
      message(SEND_ERROR "${file}: ${line}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
message(STATUS "${count} files, ${found} includes from above")
