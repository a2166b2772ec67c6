# The tour writes its pictures with libpng itself (see tour_test.cpp).
find_package(PNG REQUIRED)
target_link_libraries(tour_tests PRIVATE PNG::PNG)
