# Files the build copies into its tree, at configure time and again
# whenever they change.

# kit_copy_files(<folder> "<source>|<place>"...)
#
# Each source (relative to the current source folder, or absolute) copied
# to <folder>/<place>.
function(kit_copy_files folder)
  foreach(entry IN LISTS ARGN)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 from)
    list(GET fields 1 to)
    configure_file(${from} ${folder}/${to} COPYONLY)
  endforeach()
endfunction()

# kit_copy_with_setting(<source> <setting> <replacement> <output>)
#
# The source copied to <output> with its one setting, the text <setting>,
# turned into <replacement>; a source that no longer holds the setting
# stops the configuration.
function(kit_copy_with_setting source setting replacement output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(FIND "${text}" "${setting}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${source} no longer holds '${setting}', which the build sets")
  endif()
  string(REPLACE "${setting}" "${replacement}" text "${text}")
  # Written beside, then copied only when it changed, with no substitution.
  string(MD5 key "${output}")
  get_filename_component(name ${output} NAME)
  set(beside ${CMAKE_CURRENT_BINARY_DIR}/settings/${key}/${name})
  file(WRITE ${beside} "${text}")
  configure_file(${beside} ${output} COPYONLY)
endfunction()
