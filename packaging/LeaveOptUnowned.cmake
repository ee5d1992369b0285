# Run by cpack once the Debian package is built (CPACK_POST_BUILD_SCRIPTS):
# takes the entry of /opt itself out of the package's files, keeping those
# below it. No package of a Debian base system owns /opt, and a package whose
# files list it becomes its owner: dpkg then deletes /opt when the package
# goes and leaves it empty.
#
# The files are unpacked and packed again in their order, with their modes,
# times and root as their owner (tar --delete can break the archive cpack
# writes).
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(parts "${deb}.parts")
  file(REMOVE_RECURSE "${parts}")
  file(MAKE_DIRECTORY "${parts}/files")
  execute_process(COMMAND ar x "${deb}" WORKING_DIRECTORY "${parts}" COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS "${parts}/data.tar.gz")
    message(FATAL_ERROR "${deb} has no data.tar.gz")
  endif()
  execute_process(COMMAND tar -x -p -z -f ../data.tar.gz WORKING_DIRECTORY "${parts}/files"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar -t -z -f data.tar.gz WORKING_DIRECTORY "${parts}"
    OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "(^|\n)\\./opt/\n" "\\1" entries "${entries}")
  file(WRITE "${parts}/entries" "${entries}")
  file(REMOVE "${parts}/data.tar.gz")
  execute_process(COMMAND tar -c --format=gnu --no-recursion --owner=root:0 --group=root:0
      -f ../data.tar -T ../entries
    WORKING_DIRECTORY "${parts}/files" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9 -n data.tar WORKING_DIRECTORY "${parts}" COMMAND_ERROR_IS_FATAL ANY)
  # The members in the order dpkg wants them.
  file(REMOVE "${deb}")
  execute_process(COMMAND ar rcD "${deb}" debian-binary control.tar.gz data.tar.gz
    WORKING_DIRECTORY "${parts}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${parts}")
endforeach()
