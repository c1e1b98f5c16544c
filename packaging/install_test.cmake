# Installs a built kit into a scratch prefix, builds the example solution
# out of tree against the installed package, and judges it with the
# installed judge over the installed test set. Run with cmake -P and
#   KIT_BUILD  the kit's build tree (already built)
#   EXAMPLE    the example project's source folder
#   WORK       a scratch folder, emptied first
#   CXX        the compiler the kit was built with
#   GENERATOR  the CMake generator to use

include(${CMAKE_CURRENT_LIST_DIR}/../testing/script_steps.cmake)
require_variables(KIT_BUILD EXAMPLE WORK CXX GENERATOR)

set(prefix ${WORK}/prefix)
set(build ${WORK}/my_solution)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

run("install" ${CMAKE_COMMAND} --install ${KIT_BUILD} --prefix ${prefix})

foreach(file
    bin/suspects bin/suspects_linear bin/stopwatch_start bin/stopwatch_read
    bin/judge bin/gentest bin/interactor include/runtime/runtime.h include/grader/grader.h)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB installed_tests ${prefix}/share/suspects-kit/tests/*)
if(NOT installed_tests)
  message(FATAL_ERROR "no tests installed under share/suspects-kit/tests")
endif()

run("configure the example" ${CMAKE_COMMAND}
  -S ${EXAMPLE} -B ${build} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
)
# The package must come from the scratch prefix, not from anywhere else.
file(STRINGS ${build}/CMakeCache.txt package_dir REGEX "^SuspectsKit_DIR:")
string(FIND "${package_dir}" "${prefix}/" at)
if(NOT at GREATER -1)
  message(FATAL_ERROR "SuspectsKit found outside the scratch prefix: ${package_dir}")
endif()

# Given no build type, the example builds optimised; the package passes
# C++20 on.
file(STRINGS ${build}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES "=Release$")
  message(FATAL_ERROR "the example's default build type: ${build_type}")
endif()

run("build the example" ${CMAKE_COMMAND} --build ${build} --verbose)
if(NOT last_output MATCHES "-std=(c|gnu)\\+\\+20")
  message(FATAL_ERROR "the example was not compiled as C++20:\n${last_output}")
endif()

file(MAKE_DIRECTORY ${WORK}/judge)
execute_process(
  COMMAND ${prefix}/bin/judge ${build}/my_solution
  WORKING_DIRECTORY ${WORK}/judge
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "judge on the installed test set: exit status ${status}")
endif()

# The stub build, refereed by the installed interactor over two FIFOs on
# the worked example.
set(pair ${WORK}/pair)
file(MAKE_DIRECTORY ${pair}/solution)
file(WRITE ${pair}/Input.Txt "3\r\n0\r\n1\r\n1\r\n")
run("the stub build under the installed interactor" sh -c
  "cd '${pair}' && mkfifo requests replies && { '${prefix}/bin/interactor' requests replies & } && cd solution && '${build}/my_solution_stub' 3<../replies 4>../requests && wait $!")
file(READ ${pair}/Result.Txt verdict HEX)
if(NOT verdict STREQUAL "5465737420697320706173736564210d0a")  # "Test is passed!" CR LF
  message(FATAL_ERROR "the stub build under the interactor: ${verdict}")
endif()

file(REMOVE_RECURSE ${WORK})
