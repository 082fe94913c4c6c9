# The README's table of allowed includes, written from the table of
# cmake/Layers.cmake:
#
#   cmake -P cmake/LayersReadme.cmake            fails when README.md differs
#   cmake -DUPDATE=ON -P cmake/LayersReadme.cmake   writes the table into README.md
#
# The table stands between the two marker lines below in README.md.
cmake_minimum_required(VERSION 3.25)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(begin "<!-- layers: written from cmake/Layers.cmake by cmake/LayersReadme.cmake -->")
set(end "<!-- end of layers -->")

set(table "| folder | may include headers of |\n|---|---|\n")
foreach(entry IN LISTS KLV_LAYERS)
  klv_layer_entry("${entry}" folder allowed)
  set(cells)
  foreach(a IN LISTS allowed)
    list(APPEND cells "`${a}/`")
  endforeach()
  list(JOIN cells ", " cells)
  if(cells STREQUAL "")
    set(cells "nothing but itself")
  endif()
  string(APPEND table "| `${folder}/` | ${cells} |\n")
endforeach()

file(READ ${root}/README.md readme)
string(FIND "${readme}" "${begin}\n" at)
string(FIND "${readme}" "${end}" stop)
if(at LESS 0 OR stop LESS at)
  message(FATAL_ERROR "README.md: the marker lines of the layer table are missing:\n${begin}\n${end}")
endif()
string(LENGTH "${begin}\n" begin_len)
math(EXPR from "${at} + ${begin_len}")
math(EXPR len "${stop} - ${from}")
string(SUBSTRING "${readme}" ${from} ${len} current)
if(current STREQUAL table)
  return()
endif()
if(UPDATE)
  string(SUBSTRING "${readme}" 0 ${from} head)
  string(SUBSTRING "${readme}" ${stop} -1 tail)
  file(WRITE ${root}/README.md "${head}${table}${tail}")
  message(STATUS "README.md: layer table written")
else()
  message(FATAL_ERROR "README.md's layer table differs from cmake/Layers.cmake; write it with\n"
                      "  cmake -DUPDATE=ON -P cmake/LayersReadme.cmake\n"
                      "README.md has:\n${current}\ncmake/Layers.cmake says:\n${table}")
endif()
