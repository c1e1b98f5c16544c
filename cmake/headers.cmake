# Which headers each target shows, to itself and to its users.

# kit_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <path>... [<scope> <path>...])
#
# Makes each <path>, a header or a whole folder named from the source root
# ("runtime/runtime.h", "tools/judge"), reachable under that name: to the
# target itself (PRIVATE), to its users (INTERFACE) or to both (PUBLIC).
# Nothing else of the source tree is on a target's include path, so a
# header that is not named here cannot be reached from outside its folder.
# The names are symbolic links in <build>/include/<target>/<scope>.
function(kit_headers target)
  set(scope "")
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES "^(PUBLIC|PRIVATE|INTERFACE)$")
      set(scope ${arg})
      continue()
    endif()
    if(scope STREQUAL "")
      message(FATAL_ERROR "kit_headers(${target}): a path before PUBLIC, PRIVATE or INTERFACE")
    endif()
    string(TOLOWER ${scope} folder)
    set(dir ${CMAKE_BINARY_DIR}/include/${target}/${folder})
    cmake_path(GET arg PARENT_PATH parent)
    file(MAKE_DIRECTORY ${dir}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${arg} ${dir}/${arg} SYMBOLIC)
    if(scope STREQUAL "PRIVATE")
      target_include_directories(${target} PRIVATE ${dir})
    else()
      target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${dir}>)
    endif()
  endforeach()
endfunction()
