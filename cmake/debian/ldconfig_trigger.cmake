# Run by cpack once it has made the packages. CPack's Debian generator gives
# a package of a shared library maintainer scripts that run ldconfig, where
# Debian has such a package activate ldconfig's trigger instead: the library's
# package is made again with the trigger and without the scripts.
foreach(package ${CPACK_PACKAGE_FILES})
  get_filename_component(name ${package} NAME)
  if(NOT name MATCHES "^${CPACK_DEBIAN_LIBRARY_PACKAGE_NAME}_.*\\.deb$")
    continue()
  endif()
  find_program(dpkg_deb dpkg-deb REQUIRED)
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/ldconfig_trigger/${name})
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND ${dpkg_deb} --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  file(WRITE ${tree}/DEBIAN/triggers "activate-noawait ldconfig\n")
  execute_process(COMMAND ${dpkg_deb} --root-owner-group --build ${tree} ${package}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
