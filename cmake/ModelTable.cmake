# The build's view of the model table in core/module_attr.cpp: the picture of
# every model (embedded in the programs) and the data sheets of the models the
# description tab shows (written at build time). Read from the table itself,
# so that a new row needs no edit here.
#
#   klv_model_table(PICTURES <var> SHEETS <var>)
#     PICTURES: "klv_ke20l.jpg;..." in table order
#     SHEETS:   "ke20l_td;..." (without the language suffix)
function(klv_model_table)
  cmake_parse_arguments(arg "" "PICTURES;SHEETS" "" ${ARGN})
  set(table ${PROJECT_SOURCE_DIR}/core/module_attr.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(READ ${table} text)
  # {"KE-20L", "klv_ke20l.jpg", "ke20l_td", 'E', 'L', 0}
  set(row "{\"[^\"]+\", \"([^\"]+)\", \"([^\"]+)\", '[^']', '[^']', (-?[0-9]+)}")
  string(REGEX MATCHALL "${row}" rows "${text}")
  if(NOT rows)
    message(FATAL_ERROR "${table}: no model rows found (the build reads the table's rows)")
  endif()
  set(pictures)
  set(sheets)
  foreach(r IN LISTS rows)
    string(REGEX REPLACE "${row}" "\\1" picture "${r}")
    string(REGEX REPLACE "${row}" "\\2" sheet "${r}")
    string(REGEX REPLACE "${row}" "\\3" tab_row "${r}")
    list(APPEND pictures ${picture})
    if(tab_row GREATER_EQUAL 0)
      list(APPEND sheets ${sheet})
    endif()
  endforeach()
  if(arg_PICTURES)
    set(${arg_PICTURES} ${pictures} PARENT_SCOPE)
  endif()
  if(arg_SHEETS)
    set(${arg_SHEETS} ${sheets} PARENT_SCOPE)
  endif()
endfunction()
