# How the kit's programs are linked and where they land, and variants of a program built from
# its own sources for the tests.

# The kit's programs run once per test, thousands of times in a session, so
# they are linked statically (static-pie): no loader and no shared
# libraries to map at each start. Sanitizer builds cannot, and turn it off.
function(kit_program target)
  kit_optimize(${target})
  if(SUSPECTS_STATIC_PROGRAMS)
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
    target_link_options(${target} PRIVATE -static-pie)
  endif()
endfunction()

# kit_bin_program(<target>...): the kit's own programs, the ones installed,
# land in bin/ of the build tree as under an install prefix, so that a tool
# finds its companions beside itself.
function(kit_bin_program)
  set_target_properties(${ARGN} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

# The sources of <target> as absolute paths, for building them again
# elsewhere.
function(absolute_sources_of out target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(absolute_sources)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}")
    list(APPEND absolute_sources "${source}")
  endforeach()
  set(${out} ${absolute_sources} PARENT_SCOPE)
endfunction()

# The kit's code is built with -O3 and link-time optimisation, so that the
# grader's calls are inlined across its modules and the runtime's: whole
# runs measured 0.89-0.95x of -O2. Only with g++, whose objects keep
# ordinary code beside (fat objects), so the libraries still link into
# programs built without it, users' solutions too; clang's would not.
function(kit_optimize target)
  if(SUSPECTS_OPTIMIZE)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3>)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
      target_compile_options(${target} PRIVATE -ffat-lto-objects)
    endif()
  endif()
endfunction()

# <program>_<variant>: the sources, include folders, definitions, options
# and libraries of <program> in a new executable, so that a test build can
# link something more into the same program.
function(add_program_variant program variant)
  absolute_sources_of(sources ${program})
  add_executable(${program}_${variant} ${sources})
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS LINK_LIBRARIES
                   LINK_OPTIONS POSITION_INDEPENDENT_CODE INTERPROCEDURAL_OPTIMIZATION)
    get_target_property(value ${program} ${property})
    if(value)
      set_property(TARGET ${program}_${variant} PROPERTY ${property} "${value}")
    endif()
  endforeach()
endfunction()
