# Registers a GoogleTest executable's tests with ctest in groups: the tests of
# one suite run together in one process, at most ZELK_TESTS_PER_PROCESS at a
# time, instead of one process per test.
#
# Why: each test process under the sanitizers spends about half a second
# before its first test (the sanitizer runtime, the app library's 170 MB of
# relocations, the QApplication) and at its exit (the leak check). For the
# ~1,700 short tests that start cost was most of the suite's time. A group
# runs its tests in sequence, as GoogleTest is made to, so state one test
# leaves behind that breaks the next still fails the group.
#
# The list is read from the executable when ctest runs (as
# gtest_discover_tests' PRE_TEST mode does), so ctest always sees the tests
# of the executable it runs. A group is named <prefix><suite>, or
# <prefix><suite>#<n> when the suite needs several; `ctest -R` on a suite's
# name runs it, and a failing group's output names the failing tests.
#
#   zelk_add_test_groups(<target> PREFIX <prefix> LABELS <labels...>
#                        [PER_PROCESS <n>] ENVIRONMENT <list>)
#
# PER_PROCESS 1 keeps one process per test, for executables whose tests each
# run long enough that the start does not count and that must spread over
# the cores (the screenshot tour).
set(ZELK_TESTS_PER_PROCESS 8 CACHE STRING "Most tests of one suite run in one ctest process")
set(_zelk_test_groups_script ${CMAKE_CURRENT_LIST_DIR}/ZelkTestGroupsAdd.cmake)

function(zelk_add_test_groups target)
  cmake_parse_arguments(arg "" "PREFIX;PER_PROCESS" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT arg_PER_PROCESS)
    set(arg_PER_PROCESS ${ZELK_TESTS_PER_PROCESS})
  endif()
  # The list is named by what it was written with, so a changed environment
  # or grouping writes a new one instead of reusing the old.
  string(MD5 settings "${arg_PREFIX}|${arg_PER_PROCESS}|${arg_LABELS}|${arg_ENVIRONMENT}")
  string(SUBSTRING "${settings}" 0 12 settings)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_${settings}.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake")
  # The environment's entries are separated by ";" in a list, which the
  # generated script would split again; "|" does not occur in them.
  string(REPLACE ";" "|" environment "${arg_ENVIRONMENT}")
  string(REPLACE ";" "|" labels "${arg_LABELS}")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(_exe \"$<TARGET_FILE:${target}>\")
set(_list \"${list_file}\")
if(NOT EXISTS \"\${_list}\" OR \"\${_exe}\" IS_NEWER_THAN \"\${_list}\")
  set(ZELK_GROUPS_EXECUTABLE \"\${_exe}\")
  set(ZELK_GROUPS_OUTPUT \"\${_list}\")
  set(ZELK_GROUPS_PREFIX \"${arg_PREFIX}\")
  set(ZELK_GROUPS_PER_PROCESS ${arg_PER_PROCESS})
  set(ZELK_GROUPS_WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
  set(ZELK_GROUPS_LABELS \"${labels}\")
  set(ZELK_GROUPS_ENVIRONMENT \"${environment}\")
  include(\"${_zelk_test_groups_script}\")
endif()
include(\"\${_list}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
