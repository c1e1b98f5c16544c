# A user's project that adds the kit's source tree with add_subdirectory:
# it configures without GoogleTest (the kit's tests are off when the kit is
# not the top-level project), holds none of the kit's tests, and builds a
# solution against SuspectsKit::grader. Run with cmake -P and
#   KIT_SOURCE  the kit's source folder
#   WORK        a scratch folder, emptied first
#   CXX         the compiler
#   GENERATOR   the CMake generator to use

include(${CMAKE_CURRENT_LIST_DIR}/../testing/script_steps.cmake)
require_variables(KIT_SOURCE WORK CXX GENERATOR)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/project)
file(WRITE ${WORK}/project/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(UsersProject CXX)
add_subdirectory(\"${KIT_SOURCE}\" suspects-kit)
add_executable(my_solution \"${KIT_SOURCE}/solution_linear/suspects_linear.cc\")
target_link_libraries(my_solution PRIVATE SuspectsKit::grader)
")

run("configure without GoogleTest" ${CMAKE_COMMAND} -S ${WORK}/project -B ${WORK}/build
  -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
run("list the tests" ${CMAKE_CTEST_COMMAND} -N --test-dir ${WORK}/build)
if(NOT last_output MATCHES "Total Tests: 0")
  message(FATAL_ERROR "the kit's tests are in the user's project:\n${last_output}")
endif()
run("build the solution" ${CMAKE_COMMAND} --build ${WORK}/build --target my_solution)
