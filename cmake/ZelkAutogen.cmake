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
