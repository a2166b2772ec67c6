# The runner is started by its own tests, with a library put beside it.
add_dependencies(startup_tests zelk_talvenor)
target_compile_definitions(startup_tests PRIVATE
  ZELK_RUNNER_PATH="$<TARGET_FILE:zelk_talvenor>"
  ZELK_APP_LIBRARY_PATH="$<TARGET_FILE:app>")
