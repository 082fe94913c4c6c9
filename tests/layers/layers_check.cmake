# The layer check on small trees: each wrong include is refused with the file
# named, whatever its form or depth; a tree of allowed includes passes.
#
#   cmake -DKLV_SOURCE=<project> -DWORK=<scratch folder> -P layers_check.cmake
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# case(name expect file content [file content ...]): a tree of these files;
# expect is "ok" or the file the check must name.
function(klv_case name expect)
  set(tree ${WORK}/${name})
  file(REMOVE_RECURSE ${tree})
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args path content)
    file(WRITE ${tree}/${path} "${content}\n")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DKLV_ROOT=${tree} -P ${KLV_SOURCE}/cmake/Layers.cmake
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect STREQUAL "ok")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${name}: refused a tree of allowed includes:\n${err}")
    endif()
  else()
    if(rc EQUAL 0)
      message(SEND_ERROR "${name}: a wrong include in ${expect} passed")
    elseif(NOT err MATCHES "${tree}/${expect}")
      message(SEND_ERROR "${name}: refused without naming ${expect}:\n${err}")
    endif()
  endif()
endfunction()

klv_case(nested core/sub/deep.h
  core/sub/deep.h "#include \"protocol/messages.h\"")
klv_case(angle_form link/serial.cpp
  link/serial.cpp "#include <shell/program.h>")
klv_case(climbing_out ports/clock.cpp
  ports/clock.cpp "#include \"../files/ini_file.h\"")
klv_case(climbing_twice core/a/b.cpp
  core/a/b.cpp "#  include \"../../ui/widget_tags.h\"")
klv_case(tool_beyond_its_folders tools/mkpictures/mkpictures.cpp
  tools/mkpictures/mkpictures.cpp "#include \"shell/program.h\"")
klv_case(tool_into_another_tool tools/rt417host/main.cpp
  tools/rt417host/main.cpp "#include \"tools/klvsim/simulator.h\"")
klv_case(folder_missing_from_the_table newpart/
  newpart/thing.cpp "#include \"core/model.h\"")
klv_case(allowed ok
  shell/main.cpp "#include \"core/model.h\"\n#include <ports/clock.h>\n#include \"local.h\"\n#include <QString>\n#include <sys/socket.h>"
  shell/local.h "#include \"../help/help_files.h\""
  core/sub/deep.h "#include \"../model.h\"\n#include \"core/text.h\""
  tools/screenshot/screenshot.cpp "#include \"tools/klvsim/simulator.h\"\n#include \"shell/program.h\""
  tests/anything.cpp "#include \"shell/program.h\"")
