# The outside pictures' tests write large JPEG photographs a row at a time
# with libjpeg: a 108-megapixel one made whole would take 432 MB.
find_package(JPEG REQUIRED)
target_link_libraries(dashboard_tests PRIVATE JPEG::JPEG)
