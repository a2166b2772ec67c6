# The table layer: tools/tablegen turns each declaration file under
# database/project/tables/ into <file>.h and <file>.cpp, plus the registry
# source table_registry.cpp and the table accessors of the project database
# (project_tables.h/.cpp). The generator rewrites only files whose text
# changed, so editing one declaration recompiles only its own group.
set(ZELK_TABLES_DIR ${CMAKE_CURRENT_SOURCE_DIR}/database/project/tables)
set(ZELK_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(ZELK_GENERATED_TABLES_DIR ${ZELK_GENERATED_DIR}/database/project/tables)
set(ZELK_TABLEGEN ${PROJECT_SOURCE_DIR}/tools/tablegen/tablegen.py)

file(GLOB ZELK_TABLE_DECLARATIONS CONFIGURE_DEPENDS ${ZELK_TABLES_DIR}/*.toml)
set(ZELK_GENERATED_TABLE_SOURCES
  ${ZELK_GENERATED_TABLES_DIR}/table_registry.cpp
  ${ZELK_GENERATED_TABLES_DIR}/project_tables.h
  ${ZELK_GENERATED_TABLES_DIR}/project_tables.cpp)
foreach(declaration IN LISTS ZELK_TABLE_DECLARATIONS)
  get_filename_component(group ${declaration} NAME_WE)
  list(APPEND ZELK_GENERATED_TABLE_SOURCES
    ${ZELK_GENERATED_TABLES_DIR}/${group}.h ${ZELK_GENERATED_TABLES_DIR}/${group}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${ZELK_GENERATED_TABLES_DIR}/tablegen.stamp
  BYPRODUCTS ${ZELK_GENERATED_TABLE_SOURCES}
  COMMAND ${Python3_EXECUTABLE} ${ZELK_TABLEGEN}
          --tables ${ZELK_TABLES_DIR}
          --out ${ZELK_GENERATED_TABLES_DIR}
          --accessors ProjectTables
          --stamp ${ZELK_GENERATED_TABLES_DIR}/tablegen.stamp
  DEPENDS ${ZELK_TABLEGEN} ${ZELK_TABLE_DECLARATIONS} ${ZELK_TABLES_DIR}/registry.txt
  COMMENT "Generating the table layer from the table declarations"
  VERBATIM)
add_custom_target(tablegen DEPENDS ${ZELK_GENERATED_TABLES_DIR}/tablegen.stamp)

target_sources(app PRIVATE ${ZELK_GENERATED_TABLE_SOURCES})
add_dependencies(app tablegen)
target_include_directories(app PUBLIC ${ZELK_GENERATED_DIR})
