# The fake account service runs on cpp-httplib, which Debian ships compiled.
find_library(CPP_HTTPLIB_LIBRARY NAMES cpp-httplib REQUIRED)
find_package(Threads REQUIRED)
target_link_libraries(auth_tests PRIVATE ${CPP_HTTPLIB_LIBRARY} Threads::Threads)
