# The configure step's rule for ctl/: a file that includes the window state or
# a window is refused with its name; the engine's headers pass.
#   cmake -DLAYERS=<cmake/Layers.cmake> -DWORK=<scratch folder> -P ctl_include_rule.cmake
function(check_one include expect_refusal)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/ctl/probe.cpp "#include ${include}\n")
  file(WRITE ${WORK}/run.cmake
       "set(PROJECT_SOURCE_DIR ${WORK})\ninclude(${LAYERS})\nklv_check_ctl_includes()\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/run.cmake
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect_refusal AND (rc EQUAL 0 OR NOT err MATCHES "probe.cpp"))
    message(FATAL_ERROR "not refused: ${include}")
  elseif(NOT expect_refusal AND NOT rc EQUAL 0)
    message(FATAL_ERROR "refused: ${include}: ${err}")
  endif()
endfunction()

foreach(include "\"core/window_state.h\"" "\"shell/main_window.h\"" "\"ui/window_part.h\""
                "\"editing/qt_telegram_tab.h\"" "\"protocol/qt_watchdog_dialog.h\""
                "\"loader/qt_loader_dialog.h\"" "\"report/qt_print_preview.h\"")
  check_one(${include} TRUE)
endforeach()
foreach(include "\"protocol/sequences.h\"" "\"link/qt_channels.h\"" "\"loader/qt_loader_port.h\""
                "\"report/qt_report_document.h\"" "\"ui/qt_language.h\"" "<QCoreApplication>")
  check_one(${include} FALSE)
endforeach()
file(REMOVE_RECURSE ${WORK})
