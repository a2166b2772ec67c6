# Ninja runs moc again only when a known dependency changes; a header that
# arrives through a source glob is not one. Making the autogen step depend on
# the list of sources lets a new Q_OBJECT header trigger moc in an existing
# build tree.
function(zelk_autogen_tracks_sources target)
  list(JOIN ARGN "\n" _list)
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  file(CONFIGURE OUTPUT ${_file} CONTENT "${_list}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${_file})
endfunction()

# AUTOMOC with moc limited to the project's own include folders (see the
# script); every target that runs moc goes through here.
get_target_property(ZELK_MOC Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc_project_includes.sh.in
  ${CMAKE_BINARY_DIR}/moc_project_includes.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
function(zelk_automoc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON
    AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc_project_includes.sh)
endfunction()
