# Test-only table declarations that use every exception the declaration
# format offers (keyword names, computed default, fixed and omitted insert
# columns, copyWith, a raw upgrade statement), generated like the real ones
# into their own namespace.
set(_sql_tables ${CMAKE_CURRENT_SOURCE_DIR}/sql/tables)
set(_sql_generated ${CMAKE_CURRENT_BINARY_DIR}/sql_generated)
file(GLOB _sql_declarations CONFIGURE_DEPENDS ${_sql_tables}/*.toml)
set(_sql_outputs)
foreach(declaration IN LISTS _sql_declarations)
  get_filename_component(group ${declaration} NAME_WE)
  list(APPEND _sql_outputs ${_sql_generated}/sql_fixtures/${group}.h ${_sql_generated}/sql_fixtures/${group}.cpp)
endforeach()
add_custom_command(
  OUTPUT ${_sql_generated}/sql_fixtures/tablegen.stamp
  BYPRODUCTS ${_sql_outputs}
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/tablegen/tablegen.py
          --tables ${_sql_tables} --out ${_sql_generated}/sql_fixtures
          --namespace zelk::sql_fixtures --include-dir sql_fixtures --no-registry
          --stamp ${_sql_generated}/sql_fixtures/tablegen.stamp
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/tablegen/tablegen.py ${_sql_declarations} ${_sql_tables}/registry.txt
  COMMENT "Generating the test tables of the SQL layer"
  VERBATIM)
add_custom_target(sql_tests_tablegen DEPENDS ${_sql_generated}/sql_fixtures/tablegen.stamp)
add_dependencies(sql_tests sql_tests_tablegen)
target_sources(sql_tests PRIVATE ${_sql_outputs})
target_include_directories(sql_tests PRIVATE ${_sql_generated})
