# The Debian packages that `cpack -G DEB` makes: at2ansi, the command and its
# manual; libat2ansi2, the shared library; and libat2ansi-dev, the link to it,
# the static library, the headers, the CMake package, the pkg-config file and
# the C interface's manual. Debian wants in each a copyright file, a
# changelog, compressed manuals and, beside the shared library, the static
# one, which a plain install has no use for: those go in components of their
# own that only the packages take.
#
# They are made from the shared build, configured for /usr where they
# install (-DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr), so that the
# libraries go to Debian's directory for the architecture, where cross builds
# look for them too.

set(debian_maintainer "at2ansi developers <at2ansi@example.org>")
# The packages' own revision, counted again from 1 for each version.
set(debian_release 1)
set(debian_version ${PROJECT_VERSION}-${debian_release})
# Named after the shared library's soname, as Debian names library packages.
set(debian_library_package libat2ansi${PROJECT_VERSION_MAJOR})
# string(TIMESTAMP) takes SOURCE_DATE_EPOCH when it is set, for builds that
# must be reproducible.
string(TIMESTAMP debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)

# The copyright file quotes LICENSE: its notice, then its terms indented by a
# space, with a dot for each empty line.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "^Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])" _ "${licence}")
set(debian_copyright "${CMAKE_MATCH_1}")
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " debian_licence_terms " ${terms}")

set(debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${debian_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${debian_dir}/changelog.Debian @ONLY)

# Compressed as Debian asks, with gzip -9n: no name or time in the header, so
# that the same text gives the same bytes. Each file goes into the folder
# DESTINATION of COMPONENT.
find_program(at2ansi_gzip gzip REQUIRED)
set(compressed)
function(debian_compressed source destination component)
  get_filename_component(name ${source} NAME)
  set(copy ${debian_dir}/compressed/${destination}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${at2ansi_gzip} -9nf ${copy}
    DEPENDS ${source} VERBATIM)
  install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/${destination}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  set(compressed ${compressed} ${copy}.gz PARENT_SCOPE)
endfunction()

# What every package carries in Debian's places for it: the copyright file,
# the changelog and the lintian overrides.
function(debian_package_files package component)
  install(FILES ${debian_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  debian_compressed(${debian_dir}/changelog.Debian doc/${package} ${component})
  set(compressed ${compressed} PARENT_SCOPE)
  set(own_overrides ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${package}.lintian-overrides)
  set(overrides "")
  if(EXISTS ${own_overrides})
    file(READ ${own_overrides} overrides)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${own_overrides})
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lintian-overrides.in
    ${debian_dir}/${package}.lintian-overrides @ONLY)
  install(FILES ${debian_dir}/${package}.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
debian_package_files(at2ansi runtime_debian)
debian_package_files(${debian_library_package} library_debian)
debian_package_files(libat2ansi-dev development_debian)

debian_compressed(${PROJECT_SOURCE_DIR}/docs/at2ansi.1 man/man1 runtime_debian)
foreach(page ${c_manual_pages})
  debian_compressed(${page} man/man3 development_debian)
endforeach()
install(TARGETS at2ansi_archive ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  COMPONENT development_debian EXCLUDE_FROM_ALL)
add_custom_target(debian_files ALL DEPENDS ${compressed})

# One package for each group of components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime runtime_debian library library_debian development development_debian)
foreach(group runtime library development)
  string(TOUPPER ${group} group_name)
  set(CPACK_COMPONENT_${group_name}_GROUP ${group})
  set(CPACK_COMPONENT_${group_name}_DEBIAN_GROUP ${group})
endforeach()

set(CPACK_PACKAGE_NAME at2ansi)
set(CPACK_PACKAGE_VENDOR "the at2ansi developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${debian_release})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${debian_maintainer})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE at2ansi)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file of the library package: programs built against this
# version need this version or a later one of the same soname.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ldconfig_trigger.cmake)
# Each package's description starts with its own summary line, which a
# common summary would otherwise precede.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME at2ansi)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION [[convert at-sign colour codes into ANSI text
at2ansi converts bulletin-board screens and text files that mark their
colours with at-sign codes (@1F@ for bright white on blue, @CLS@ for a clear
screen) into ANSI (ECMA-48) text, which terminals, ANSI viewers and art tools
show in the same colours. Every other byte passes through untouched.

Its options make the text look as it did on a PC in today's terminals: PC
characters (code page 437) in UTF-8, and the exact colours of the VGA palette.]])

set(library_summary [[The at2ansi library converts text that marks its colours with at-sign codes,
as bulletin-board screens do, into ANSI (ECMA-48) text, in memory or as the
text arrives in pieces, for C, C++ and any language that can call C.]])

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${debian_library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "library converting at-sign colour codes into ANSI text
${library_summary}

This package holds the shared library, which programs load.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libat2ansi-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${debian_library_package} (= ${debian_version})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "library converting at-sign colour codes into ANSI text (development)
${library_summary}

This package holds what programs are built with: the C++ and C headers, the
link to the shared library and the static library, a CMake package for
find_package(at2ansi), a pkg-config file and the C interface's manual.")
include(CPack)
