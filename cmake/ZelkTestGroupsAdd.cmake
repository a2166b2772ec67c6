# Run by ctest (see ZelkTestGroups.cmake): lists the executable's tests and
# writes the ctest file that registers them in groups.
execute_process(
  COMMAND "${ZELK_GROUPS_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${ZELK_GROUPS_WORKING_DIRECTORY}"
  TIMEOUT 120
  RESULT_VARIABLE _result
  OUTPUT_VARIABLE _output
  ERROR_VARIABLE _errors)
if(NOT _result EQUAL 0)
  # Registered as one failing test rather than none, so a broken executable
  # fails the run instead of silently dropping its tests.
  file(WRITE "${ZELK_GROUPS_OUTPUT}.tmp"
    "add_test(\"${ZELK_GROUPS_PREFIX}listing\" \"${ZELK_GROUPS_EXECUTABLE}\" --gtest_list_tests)\n")
  file(RENAME "${ZELK_GROUPS_OUTPUT}.tmp" "${ZELK_GROUPS_OUTPUT}")
  message(WARNING "Could not list the tests of ${ZELK_GROUPS_EXECUTABLE} (${_result}):\n${_errors}")
  return()
endif()

string(REPLACE "|" ";" _environment "${ZELK_GROUPS_ENVIRONMENT}")
string(REPLACE "|" ";" _labels "${ZELK_GROUPS_LABELS}")
set(_script "")
set(_suite "")
set(_chunk "")
set(_chunk_size 0)
set(_chunk_index 0)
set(_suite_count 0)

# Writes the group held in _chunk. A suite that fits one group is named by
# the suite alone; the groups of a larger one are numbered.
macro(_zelk_flush_group)
  if(_chunk_size GREATER 0)
    string(REGEX REPLACE "\\.$" "" _name "${_suite}")
    if(_suite_count GREATER ZELK_GROUPS_PER_PROCESS)
      math(EXPR _number "${_chunk_index} + 1")
      set(_name "${_name}#${_number}")
    endif()
    if(_suite_count GREATER ZELK_GROUPS_PER_PROCESS OR ZELK_GROUPS_PER_PROCESS EQUAL 1)
      string(JOIN ":" _filter ${_chunk})
      if(ZELK_GROUPS_PER_PROCESS EQUAL 1)
        string(REGEX REPLACE "\\.$" "" _name "${_chunk}")
      endif()
    else()
      set(_filter "${_suite}*")
    endif()
    string(APPEND _script
      "add_test(\"${ZELK_GROUPS_PREFIX}${_name}\" \"${ZELK_GROUPS_EXECUTABLE}\" \"--gtest_filter=${_filter}\")\n"
      "set_tests_properties(\"${ZELK_GROUPS_PREFIX}${_name}\" PROPERTIES"
      " WORKING_DIRECTORY \"${ZELK_GROUPS_WORKING_DIRECTORY}\""
      " LABELS \"${_labels}\" ENVIRONMENT \"${_environment}\")\n")
    math(EXPR _chunk_index "${_chunk_index} + 1")
    set(_chunk "")
    set(_chunk_size 0)
  endif()
endmacro()

string(REPLACE "\n" ";" _lines "${_output}")
# First pass: how many enabled tests each suite has, so that the second can
# tell whether a suite needs numbered groups.
set(_current "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE " *#.*$" "" _line "${_line}")
  if(_line MATCHES "^([^ ].*\\.)$")
    set(_current "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^  ([^ ]+)$")
    set(_test "${CMAKE_MATCH_1}")
    if(NOT _current MATCHES "(^|/)DISABLED_" AND NOT _test MATCHES "^DISABLED_")
      math(EXPR _count_${_current} "${_count_${_current}} + 0 + 1")
    endif()
  endif()
endforeach()

foreach(_line IN LISTS _lines)
  string(REGEX REPLACE " *#.*$" "" _line "${_line}")
  if(_line MATCHES "^([^ ].*\\.)$")
    # The flush's own regular expressions overwrite CMAKE_MATCH_1.
    set(_next_suite "${CMAKE_MATCH_1}")
    _zelk_flush_group()
    set(_suite "${_next_suite}")
    set(_chunk_index 0)
    set(_suite_count "${_count_${_suite}}")
    if(NOT _suite_count)
      set(_suite_count 0)
    endif()
  elseif(_line MATCHES "^  ([^ ]+)$")
    set(_test "${CMAKE_MATCH_1}")
    if(_suite MATCHES "(^|/)DISABLED_" OR _test MATCHES "^DISABLED_")
      # Shown by ctest as not run, as GoogleTest shows it.
      string(APPEND _script
        "add_test(\"${ZELK_GROUPS_PREFIX}${_suite}${_test}\" \"${ZELK_GROUPS_EXECUTABLE}\" \"--gtest_filter=${_suite}${_test}\" --gtest_also_run_disabled_tests)\n"
        "set_tests_properties(\"${ZELK_GROUPS_PREFIX}${_suite}${_test}\" PROPERTIES DISABLED TRUE LABELS \"${_labels}\")\n")
      continue()
    endif()
    list(APPEND _chunk "${_suite}${_test}")
    math(EXPR _chunk_size "${_chunk_size} + 1")
    if(_chunk_size EQUAL ZELK_GROUPS_PER_PROCESS)
      _zelk_flush_group()
    endif()
  endif()
endforeach()
_zelk_flush_group()

file(WRITE "${ZELK_GROUPS_OUTPUT}.tmp" "${_script}")
file(RENAME "${ZELK_GROUPS_OUTPUT}.tmp" "${ZELK_GROUPS_OUTPUT}")
