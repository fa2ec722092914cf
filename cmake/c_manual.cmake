# The C interface's manual: docs/man3 holds a page for each group of
# functions, whose NAME section names them all, and each name but the page's
# own gets a page that leads to it (".so man3/PAGE.3"), as man has them.
# c_manual_pages lists them all, to install.
set(c_manual_groups libat2ansi.3 at2ansi_new.3 at2ansi_convert.3 at2ansi_set_sauce.3 at2ansi_sauce_read.3
  at2ansi_shape_screen.3 at2ansi_version.3)

set(c_manual_pages)
foreach(group ${c_manual_groups})
  set(page ${PROJECT_SOURCE_DIR}/docs/man3/${group})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  list(APPEND c_manual_pages ${page})
  file(READ ${page} text)
  if(NOT text MATCHES "\n\\.SH NAME\n([^\n]*) \\\\- ")
    message(FATAL_ERROR "${page} has no NAME section")
  endif()
  string(REPLACE ", " ";" names "${CMAKE_MATCH_1}")
  foreach(name ${names})
    if(NOT "${name}.3" STREQUAL group)
      set(link ${PROJECT_BINARY_DIR}/man3/${name}.3)
      file(CONFIGURE OUTPUT ${link} CONTENT ".so man3/${group}\n")
      list(APPEND c_manual_pages ${link})
    endif()
  endforeach()
endforeach()
