# The manual pages of klvset, klvsim and rt417host: help2man turns each
# program's --help into its page when the program is built (klvctl writes its
# own page from the tables of its --help, see ctl/). Compressed without a time
# stamp, installed under share/man/man1.
find_program(KLV_HELP2MAN help2man)

# klv_man_page(TARGET "one-line description")
function(klv_man_page target description)
  if(NOT TARGET ${target})
    return()
  endif()
  if(NOT KLV_HELP2MAN)
    message(WARNING "help2man not found (scripts/deps installs it): no manual page for ${target}")
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${KLV_HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
            --name=${description} --output=${page} $<TARGET_FILE:${target}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${target}
    COMMENT "Manual page ${target}(1) from its --help"
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

klv_man_page(klvset "configurator for KLV I/O modules")
klv_man_page(klvsim "a virtual KLV I/O module for tests and demos")
klv_man_page(rt417host "host for the RT417 device-browser plug-in")
