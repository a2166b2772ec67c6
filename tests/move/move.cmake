# The flush recorder interposes fsync for the whole executable.
target_sources(move_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/fsync_recorder.cpp)
