# Fails when a file of the control program's foundation includes a folder
# above it: the foundation stands on itself, the engine's header, the
# service's interface and the persistent record's schema only. The program's
# folder is on the include path, so <views/...> reaches views/ as surely as
# "views/..." does: an angle include that names one of the program's folders
# is held to the same rule.
get_filename_component(program_dir "${FOUNDATION_DIR}" DIRECTORY)
file(GLOB entries RELATIVE "${program_dir}" "${program_dir}/*")
set(program_folders)
foreach(entry ${entries})
  if(IS_DIRECTORY "${program_dir}/${entry}")
    list(APPEND program_folders "${entry}")
  endif()
endforeach()
list(JOIN program_folders "|" program_folders)

file(GLOB_RECURSE files "${FOUNDATION_DIR}/*.h" "${FOUNDATION_DIR}/*.cpp")
set(found 0)
foreach(file ${files})
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX MATCH "[\"<][^\">]*[\">]" path "${line}")
    if(path MATCHES "^<" AND NOT path MATCHES "^<(${program_folders})/")
      continue()
    endif()
    if(NOT path MATCHES "^[\"<](foundation/|morvsvc/|proto/guipb\\.pb\\.h[\">]$)")
      message(SEND_ERROR "${file}: ${line}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH files count)
message(STATUS "${count} files, ${found} includes from above")
