# Script mode: writes the linker's dynamic list of a program that carries the
# core, the symbols the support module leaves to its loader (those the core
# defines become the program's only exports; the others are ignored).
#   cmake -DNM=<nm> -DMODULE=<liborvelctl_support.so> -DOUT=<file> -P export_list.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
  OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list the symbols ${MODULE} needs")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
set(list "{\n")
foreach(line ${lines})
  string(REGEX REPLACE "^.* " "" symbol "${line}")
  # A versioned symbol comes from a system library, never from the core.
  if(NOT symbol MATCHES "@")
    string(APPEND list "  ${symbol};\n")
  endif()
endforeach()
string(APPEND list "};\n")
file(WRITE ${OUT}.new "${list}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
