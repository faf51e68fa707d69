# One smoke run of a fuzzer: SECONDS of fuzzing from the seeds in SEEDS. New inputs go
# to WORK, emptied first, so the committed seeds never grow.
#   cmake -DFUZZER=... -DSEEDS=... -DWORK=... [-DDICTIONARY=...] -DSECONDS=5 -P RunFuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artefacts)
set(options -max_total_time=${SECONDS} -timeout=30 -print_final_stats=1 -artifact_prefix=${WORK}/artefacts/)
if(DICTIONARY)
  list(APPEND options -dict=${DICTIONARY})
endif()
execute_process(COMMAND ${FUZZER} ${options} ${WORK}/corpus ${SEEDS} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB artefacts ${WORK}/artefacts/*)
  message(FATAL_ERROR "${FUZZER} failed (${status}); input kept: ${artefacts}")
endif()
