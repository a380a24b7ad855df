# Runs the layer check over the planted tree: it must fail, naming the one include from the higher
# layer and nothing else.
execute_process(COMMAND ${PYTHON} ${CHECKER} --repo ${TREE} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "the check passed a tree with an include from a higher layer (exit ${rc})")
endif()
set(expected "check_layers: src/engine/jni/low/planted.cpp:2: planted.cpp (layer low) includes \"high/up.h\" (layer high)\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "expected only:\n${expected}")
endif()
