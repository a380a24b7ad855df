# Runs the layer check over a planted tree: it must fail, naming exactly the problems EXPECTED holds
# (separated by "|").
execute_process(COMMAND ${PYTHON} ${CHECKER} --repo ${TREE} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the check passed a tree planted with problems (exit ${rc})")
endif()
string(REPLACE "|" "\n" expected "${EXPECTED}")
set(expected "${expected}\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "expected only:\n${expected}")
endif()
