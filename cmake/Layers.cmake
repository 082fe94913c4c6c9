# The folders depend one way. A file may include headers of its own folder and
# of the folders listed for it, never of a folder above it:
#
#   shell -> editing, files, report, loader -> protocol -> link, ui -> ports -> core
#   ctl (klvctl) -> the same folders as shell, except shell itself
#
# Checked at configure time over every source and header, so that a wrong
# include fails before anyone waits for a build, with the file named.
set(KLV_LAYERS
  "core:"
  "ports:core"
  "link:core,ports"
  "ui:core,ports"
  "protocol:core,ports,link,ui"
  "files:core,ports,link,ui,protocol"
  "editing:core,ports,link,ui,protocol,files"
  "loader:core,ports,link,ui,protocol,files"
  "report:core,ports,link,ui,protocol,files,editing"
  "help:core,ports,ui"
  "ctl:core,ports,link,ui,protocol,files,editing,loader,report"
  "browser:core,ports,link"
  "shell:core,ports,link,ui,protocol,files,editing,report,loader,help"
)

function(klv_check_layers)
  set(known)
  foreach(entry IN LISTS KLV_LAYERS)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 folder)
    list(APPEND known ${folder})
  endforeach()
  foreach(entry IN LISTS KLV_LAYERS)
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} folder)
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${entry}" ${start} -1 allowed)
    string(REPLACE "," ";" allowed "${allowed}")
    file(GLOB files ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" target "${line}")
        if(target STREQUAL folder OR NOT target IN_LIST known)
          continue()
        endif()
        if(NOT target IN_LIST allowed)
          message(FATAL_ERROR "${file} includes ${target}/, which ${folder}/ must not use "
                              "(folders depend one way; see cmake/Layers.cmake)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# klvctl drives the engine through typed requests and prints what the engine
# holds: no file of ctl/ includes the window state, the window parts and
# their widget tags, shell/, or a window (a Qt header named for a window,
# dialog, tab, panel, settings group, preview or menu). The catalogues of
# ui/qt_language.h are texts, not a window.
set(KLV_CTL_FORBIDDEN_INCLUDES
  "core/window_state\\.h"
  "shell/"
  "ui/(window_part|widget_tags)\\.h"
  "[a-z_]+/qt_[a-z_]*_(windows?|dialog|tab|panels?|settings|preview|ui|menus?)\\.h")

function(klv_check_ctl_includes)
  file(GLOB_RECURSE files ${PROJECT_SOURCE_DIR}/ctl/*.h ${PROJECT_SOURCE_DIR}/ctl/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      foreach(pattern IN LISTS KLV_CTL_FORBIDDEN_INCLUDES)
        if(line MATCHES "include[ \t]*[\"<]${pattern}")
          message(FATAL_ERROR "${file}: ${line}: klvctl reaches the engine through typed "
                              "requests, never the window state or a window "
                              "(see cmake/Layers.cmake)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
