# Run by cpack once the Debian package is built (CPACK_POST_BUILD_SCRIPTS):
# takes the entry of /opt itself out of the package's files, keeping those
# below it. No package of a Debian base system owns /opt, and a package whose
# files list it becomes its owner: dpkg then deletes /opt when the package
# goes and leaves it empty.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(parts "${deb}.parts")
  file(REMOVE_RECURSE "${parts}")
  file(MAKE_DIRECTORY "${parts}")
  execute_process(COMMAND ar x "${deb}" WORKING_DIRECTORY "${parts}" COMMAND_ERROR_IS_FATAL ANY)
  if(NOT EXISTS "${parts}/data.tar.gz")
    message(FATAL_ERROR "${deb} has no data.tar.gz")
  endif()
  execute_process(COMMAND gzip -d data.tar.gz WORKING_DIRECTORY "${parts}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND tar --delete --no-recursion --file data.tar ./opt/ WORKING_DIRECTORY "${parts}"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9 -n data.tar WORKING_DIRECTORY "${parts}" COMMAND_ERROR_IS_FATAL ANY)
  # The members in the order dpkg wants them.
  file(REMOVE "${deb}")
  execute_process(COMMAND ar rcD "${deb}" debian-binary control.tar.gz data.tar.gz
    WORKING_DIRECTORY "${parts}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${parts}")
endforeach()
