# The runner's own code, and a stand-in app library that the real program
# loads in the tests with two processes. The stand-in lives in fake_app/ and
# is kept out of runner_tests.
set(_runner_dir ${CMAKE_CURRENT_SOURCE_DIR}/runner)
get_target_property(_runner_test_sources runner_tests SOURCES)
list(FILTER _runner_test_sources EXCLUDE REGEX "/runner/fake_app/")
set_target_properties(runner_tests PROPERTIES SOURCES "${_runner_test_sources}")

add_library(runner_fake_app MODULE ${_runner_dir}/fake_app/fake_app.cpp)
target_include_directories(runner_fake_app PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(runner_fake_app PRIVATE Qt6::Widgets)
add_library(runner_no_entry_app MODULE ${_runner_dir}/fake_app/no_entry.cpp)

target_link_libraries(runner_tests PRIVATE runner_core)
add_dependencies(runner_tests zelk_talvenor runner_fake_app runner_no_entry_app)
target_compile_definitions(runner_tests PRIVATE
  ZELK_RUNNER_PATH="$<TARGET_FILE:zelk_talvenor>"
  ZELK_FAKE_APP_PATH="$<TARGET_FILE:runner_fake_app>"
  ZELK_NO_ENTRY_APP_PATH="$<TARGET_FILE:runner_no_entry_app>")
target_compile_definitions(runner_tests PRIVATE
  ZELK_SOURCE_LOGO="${PROJECT_SOURCE_DIR}/src/design_system/assets/logos/zelk_talvenor_logo.png")
