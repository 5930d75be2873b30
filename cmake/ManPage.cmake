# kelvrml_install_man_page(PAGE COMPONENT): installs the manual page PAGE
# (a roff file named NAME.SECTION) compressed, as Debian keeps them.
find_program(KELVRML_GZIP gzip REQUIRED)

function(kelvrml_install_man_page page component)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[1-9]$" section ${name})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
  # -n leaves the name and time out, so the same page compresses alike.
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
    COMMAND ${KELVRML_GZIP} -9nf ${copy}
    DEPENDS ${page}
    COMMENT "Manual page ${name}"
    VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
