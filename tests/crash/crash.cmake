# The crash child: a program of its own that runs one store operation with
# the disk-change counter linked in. Its sources live in child/ and are kept
# out of crash_tests; the counter's C functions stand in for the C library's,
# so the child exports them (-rdynamic) for the app library, Qt and SQLite.
set(_crash_dir ${CMAKE_CURRENT_SOURCE_DIR}/crash)
get_target_property(_crash_test_sources crash_tests SOURCES)
list(FILTER _crash_test_sources EXCLUDE REGEX "/crash/child/")
set_target_properties(crash_tests PROPERTIES SOURCES "${_crash_test_sources}")

add_executable(crash_child
  ${_crash_dir}/child/crash_child_main.cpp
  ${_crash_dir}/child/disk_change_shim.c
  ${_crash_dir}/child/disk_change_shim.h
  ${_crash_dir}/child/power_cut_recorder.cpp
  ${_crash_dir}/child/power_cut_recorder.h
  ${_crash_dir}/next_start.cpp
  ${_crash_dir}/next_start.h)
set_target_properties(crash_child PROPERTIES ENABLE_EXPORTS ON)
target_include_directories(crash_child PRIVATE ${_crash_dir})
target_link_libraries(crash_child PRIVATE test_support ${CMAKE_DL_LIBS})

add_dependencies(crash_tests crash_child)
target_include_directories(crash_tests PRIVATE ${_crash_dir})
target_compile_definitions(crash_tests PRIVATE ZELK_CRASH_CHILD="$<TARGET_FILE:crash_child>")
