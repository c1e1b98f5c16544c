# How a test program of the kit is declared.

# kit_gtest(<name> [SOURCES <file>...] [LIBRARIES <target>...]
#           [PROGRAMS <MACRO>=<target>...] [PREFIX <prefix>] [TIMEOUT <seconds>]
#           [FILTER <gtest filter>] [LOCK <resource>])
#
# A GoogleTest program <name> built from SOURCES (default <name>.cc) with
# the kit's test support and LIBRARIES. Each program the tests run is
# named by a macro holding its path (-D<MACRO>="<path of target>") and is
# built before the test. Its tests are registered with ctest, their names
# after PREFIX, each with at most TIMEOUT seconds; with FILTER, only those
# the filter lets through; with LOCK, none runs beside another test that
# holds the same resource.
function(kit_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;TIMEOUT;FILTER;LOCK" "SOURCES;LIBRARIES;PROGRAMS")
  if(NOT arg_SOURCES)
    set(arg_SOURCES ${name}.cc)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} kit_testing GTest::gtest_main)
  foreach(entry IN LISTS arg_PROGRAMS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 macro)
    list(GET pair 1 program)
    target_compile_definitions(${name} PRIVATE ${macro}="$<TARGET_FILE:${program}>")
    add_dependencies(${name} ${program})
  endforeach()
  set(discover_options)
  if(arg_PREFIX)
    list(APPEND discover_options TEST_PREFIX ${arg_PREFIX})
  endif()
  if(arg_FILTER)
    list(APPEND discover_options TEST_FILTER ${arg_FILTER})
  endif()
  set(properties)
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_LOCK)
    list(APPEND properties RESOURCE_LOCK ${arg_LOCK})
  endif()
  if(properties)
    list(APPEND discover_options PROPERTIES ${properties})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 ${discover_options})
endfunction()

# kit_heap_counted(<target>)
#
# Links the heap counter (testing/heap_counter.cc) into <target>, with the
# linker sending the allocation functions, tzset, main and _exit through it.
function(kit_heap_counted target)
  set(wraps malloc calloc realloc memalign aligned_alloc posix_memalign tzset main _exit)
  list(TRANSFORM wraps PREPEND "LINKER:--wrap=")
  target_link_libraries(${target} PRIVATE heap_counter)
  target_link_options(${target} PRIVATE ${wraps})
endfunction()
