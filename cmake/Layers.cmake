# The folders depend one way. A file may include headers of its own folder and
# of the folders listed for it, never of a folder above it:
#
#   shell -> editing, files, report, loader -> protocol -> link, ui -> ports -> core
#   shell, ctl -> doctor -> link, ui
#   ctl (klvctl) -> the same folders as shell, except shell itself
#
# Each tool under tools/ is a folder of its own with the folders it may use.
# This table is the one truth: the README's table of allowed includes is
# written from it (cmake -DUPDATE=ON -P cmake/LayersReadme.cmake), and the test
# LayersReadme fails when the two differ.
#
# Checked at configure time over every source and header of every folder,
# nested ones included, for both include forms ("folder/x.h", <folder/x.h>)
# and for relative includes that climb out of the folder ("../folder/x.h"),
# so that a wrong include fails before anyone waits for a build, with the file
# named. A folder with sources that is missing from the table fails too.
#
# As a script: cmake -DKLV_ROOT=DIR -P cmake/Layers.cmake checks the tree DIR.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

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
  "doctor:core,ports,link,ui"
  "ctl:core,ports,link,ui,protocol,files,editing,loader,report,doctor"
  "browser:core,ports,link"
  "shell:core,ports,link,ui,protocol,files,editing,report,loader,help,doctor"
  "tools/klvsim:core"
  "tools/mkpictures:core,ports,ui"
  "tools/mkdatasheets:core,ports,ui"
  "tools/rt417host:core,ports,link,browser"
  "tools/devaccess:core,ports,link,browser"
  "tools/chmpin:"
  "tools/screenshot:core,ports,link,ui,protocol,files,editing,report,loader,help,doctor,shell,tools/klvsim"
)

# Folders of the tree that hold no layered code: not checked.
set(KLV_LAYERS_UNCHECKED tests cmake scripts doc i18n img)

# folder of the entry, its allowed folders (a list)
macro(klv_layer_entry entry folder_var allowed_var)
  string(FIND "${entry}" ":" _colon)
  string(SUBSTRING "${entry}" 0 ${_colon} ${folder_var})
  math(EXPR _start "${_colon} + 1")
  string(SUBSTRING "${entry}" ${_start} -1 ${allowed_var})
  string(REPLACE "," ";" ${allowed_var} "${${allowed_var}}")
endmacro()

# The known folder that holds the path (longest match), or "" for none.
function(klv_layer_of root known path out_var)
  set(best "")
  string(LENGTH "" best_len)
  foreach(folder IN LISTS known)
    string(LENGTH "${root}/${folder}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL "${root}/${folder}/" AND len GREATER best_len)
      set(best ${folder})
      set(best_len ${len})
    endif()
  endforeach()
  set(${out_var} "${best}" PARENT_SCOPE)
endfunction()

function(klv_check_layers root)
  cmake_path(NORMAL_PATH root)
  string(REGEX REPLACE "/$" "" root "${root}")
  set(known)
  foreach(entry IN LISTS KLV_LAYERS)
    klv_layer_entry("${entry}" folder allowed)
    list(APPEND known ${folder})
  endforeach()

  # Every folder with sources is in the table (build folders aside).
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${root} ${root}/* ${root}/tools/*)
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY ${root}/${child} OR child MATCHES "^(build|\\.)" OR child STREQUAL "tools"
       OR child IN_LIST known)
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" top "${child}")
    if(top IN_LIST KLV_LAYERS_UNCHECKED OR (top IN_LIST known AND NOT top STREQUAL "tools"))
      continue()
    endif()
    file(GLOB_RECURSE sources ${root}/${child}/*.h ${root}/${child}/*.cpp)
    if(sources)
      message(FATAL_ERROR "${root}/${child}/ holds sources but has no entry in the table of "
                          "cmake/Layers.cmake: add it with the folders it may use")
    endif()
  endforeach()

  set(include_re "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
  foreach(entry IN LISTS KLV_LAYERS)
    klv_layer_entry("${entry}" folder allowed)
    file(GLOB_RECURSE files ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      # A nested tool folder is checked as its own entry.
      klv_layer_of(${root} "${known}" ${file} owner)
      if(NOT owner STREQUAL folder)
        continue()
      endif()
      get_filename_component(dir ${file} DIRECTORY)
      file(STRINGS ${file} includes REGEX "${include_re}")
      foreach(line IN LISTS includes)
        string(REGEX MATCH "${include_re}" _ "${line}")
        set(form "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # As the compiler looks: a quoted include beside the file first, then
        # from the tree's root (the include path of every target).
        set(beside "${dir}/${name}")
        cmake_path(NORMAL_PATH beside)
        set(from_root "${root}/${name}")
        cmake_path(NORMAL_PATH from_root)
        if(form STREQUAL "\"" AND (EXISTS ${beside} OR name MATCHES "^\\.\\./"))
          set(target_path ${beside})
        else()
          set(target_path ${from_root})
        endif()
        klv_layer_of(${root} "${known}" ${target_path} target)
        if(target STREQUAL "" OR target STREQUAL folder)
          continue()
        endif()
        if(NOT target IN_LIST allowed)
          message(FATAL_ERROR "${file} includes ${target}/ (${form}${name}), which ${folder}/ must "
                              "not use (folders depend one way; see cmake/Layers.cmake)")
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

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT KLV_ROOT)
    message(FATAL_ERROR "usage: cmake -DKLV_ROOT=DIR -P cmake/Layers.cmake")
  endif()
  klv_check_layers(${KLV_ROOT})
endif()
