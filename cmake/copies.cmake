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

# kit_copy_with_setting(<source> <setting> <replacement> <output> [INLINE <folder>])
#
# The source copied to <output> with its one setting, the text <setting>,
# turned into <replacement>; a source that no longer holds the setting
# stops the configuration. With INLINE, each include of a header in
# <folder> (named from the source root) is replaced by the header's text,
# its own such includes too, so that the copy stands alone.
function(kit_copy_with_setting source setting replacement output)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "INLINE" "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  if(arg_INLINE)
    set(included)
    string(REGEX MATCH "#include \"${arg_INLINE}/[^\"]*\"" include "${text}")
    while(include)
      string(REGEX REPLACE "#include \"([^\"]*)\"" "\\1" header "${include}")
      set(header_text "")
      if(NOT header IN_LIST included)
        # Each header once; its guard would leave a second copy empty.
        list(APPEND included ${header})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${header})
        file(READ ${PROJECT_SOURCE_DIR}/${header} header_text)
      endif()
      string(FIND "${text}" "${include}\n" at)
      string(LENGTH "${include}\n" length)
      string(SUBSTRING "${text}" 0 ${at} before)
      math(EXPR after_at "${at} + ${length}")
      string(SUBSTRING "${text}" ${after_at} -1 after)
      set(text "${before}${header_text}${after}")
      string(REGEX MATCH "#include \"${arg_INLINE}/[^\"]*\"" include "${text}")
    endwhile()
  endif()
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
