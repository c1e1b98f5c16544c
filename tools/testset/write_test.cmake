# Writes one test of the bundled set: runs gentest with GENTEST_ARGS (a
# ;-list) and puts its output at OUTPUT, through a temporary file so that a
# failed run leaves no half-written test behind.
execute_process(
  COMMAND ${GENTEST} ${GENTEST_ARGS}
  OUTPUT_FILE ${OUTPUT}.tmp
  RESULT_VARIABLE status
)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.tmp)
  message(FATAL_ERROR "gentest ${GENTEST_ARGS} failed: ${status}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
