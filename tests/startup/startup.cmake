# The runner is started by its own tests, with a library put beside it.
add_dependencies(startup_tests zelk_talvenor)
target_compile_definitions(startup_tests PRIVATE
  ZELK_RUNNER_PATH="$<TARGET_FILE:zelk_talvenor>"
  ZELK_APP_LIBRARY_PATH="$<TARGET_FILE:app>")

# A library preloaded into the program to act on its window as a user would;
# its source stays out of startup_tests.
set(_window_script ${CMAKE_CURRENT_SOURCE_DIR}/startup/window_script/window_script_shim.cpp)
get_target_property(_startup_sources startup_tests SOURCES)
list(FILTER _startup_sources EXCLUDE REGEX "/startup/window_script/")
set_target_properties(startup_tests PROPERTIES SOURCES "${_startup_sources}")
add_library(window_script_shim SHARED ${_window_script})
target_link_libraries(window_script_shim PRIVATE Qt6::Widgets)
add_dependencies(startup_tests window_script_shim)
target_compile_definitions(startup_tests PRIVATE ZELK_WINDOW_SCRIPT_SHIM="$<TARGET_FILE:window_script_shim>")
