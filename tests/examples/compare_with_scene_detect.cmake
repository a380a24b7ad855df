# cmake -DEXAMPLE=<scene_detector_example> -DTOOL=<scene-detect> -DMODELS=<dir> -DFRAME=<file.nv21>
#       -DWIDTH=<w> -DHEIGHT=<h> -DWORK=<dir> [-DMODE=ovx] [-DORIENTATION=0]
#       [-DFACES=L,T,R,B,S:L,T,R,B,S...] [-DYUV420_888=ON] -P compare_with_scene_detect.cmake
#
# Runs the example application and scene-detect on the same raw NV21 frame with the same camera
# metadata and fails unless both report the same execute result and the same records (category,
# text, score, box), in the same order.
foreach(v EXAMPLE TOOL MODELS FRAME WIDTH HEIGHT WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "compare_with_scene_detect: -D${v}=... is required")
  endif()
endforeach()
if(NOT DEFINED MODE)
  set(MODE ovx)
endif()
if(NOT DEFINED ORIENTATION)
  set(ORIENTATION 0)
endif()

# The example takes the iudl::Mode value, scene-detect the mode's name.
set(mode_value_ovx 0)
set(mode_value_ch 1)
set(mode_value_video 2)
set(mode_value_frame 3)
if(NOT DEFINED mode_value_${MODE})
  message(FATAL_ERROR "compare_with_scene_detect: MODE must be ovx, ch, video or frame")
endif()
set(example_args ${MODELS} ${FRAME} ${WIDTH} ${HEIGHT} --mode ${mode_value_${MODE}}
                 --orientation ${ORIENTATION})
set(face_json "")
string(REPLACE ":" ";" FACES "${FACES}")
foreach(face IN LISTS FACES)
  list(APPEND example_args --face ${face})
  string(REPLACE "," ";" f "${face}")
  list(GET f 0 l)
  list(GET f 1 t)
  list(GET f 2 r)
  list(GET f 3 b)
  list(GET f 4 s)
  if(face_json)
    string(APPEND face_json ",")
  endif()
  string(APPEND face_json "{\"box\":[${l},${t},${r},${b}],\"score\":${s}}")
endforeach()
if(YUV420_888)
  list(APPEND example_args --yuv420-888)
endif()

# The example sends the frame itself as the sensor's active array, unzoomed: the same here.
file(MAKE_DIRECTORY ${WORK})
set(meta ${WORK}/meta.json)
file(WRITE ${meta} "{\"active_array\":[0,0,${WIDTH},${HEIGHT}],\"image_size\":[${WIDTH},${HEIGHT}],"
                   "\"crop_region\":[0,0,${WIDTH},${HEIGHT}],\"faces\":[${face_json}]}\n")

execute_process(COMMAND ${EXAMPLE} ${example_args}
  OUTPUT_VARIABLE example_out ERROR_VARIABLE example_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the example failed (${rc}): ${example_err}")
endif()

execute_process(COMMAND ${TOOL} --raw ${WIDTH}x${HEIGHT} --format nv21 --models ${MODELS} --mode ${MODE}
                        --orientation ${ORIENTATION} --meta ${meta} --top 0 --json --no-progress ${FRAME}
  OUTPUT_VARIABLE tool_out ERROR_VARIABLE tool_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scene-detect failed (${rc}): ${tool_err}")
endif()

# scene-detect's JSON line in the example's words.
string(STRIP "${tool_out}" tool_out)
string(JSON executed GET "${tool_out}" executed)
set(expected "execute returned ${executed}\n")
string(JSON n LENGTH "${tool_out}" records)
if(n GREATER 0)
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    string(JSON category GET "${tool_out}" records ${i} category)
    string(JSON text GET "${tool_out}" records ${i} text)
    string(JSON score GET "${tool_out}" records ${i} score)
    # Modes ovx and video store every score as 0, which the tool shows as no score at all.
    string(JSON score_type TYPE "${tool_out}" records ${i} score)
    if(MODE MATCHES "^(ovx|video)$" AND score_type STREQUAL "NULL")
      set(score 0)
    endif()
    string(JSON x GET "${tool_out}" records ${i} box x)
    string(JSON y GET "${tool_out}" records ${i} box y)
    string(JSON w GET "${tool_out}" records ${i} box width)
    string(JSON h GET "${tool_out}" records ${i} box height)
    math(EXPR rank "${i} + 1")
    string(APPEND expected "record ${rank}: category ${category} text \"${text}\" score ${score} box ${x} ${y} ${w} ${h}\n")
  endforeach()
endif()

if(NOT example_out STREQUAL expected)
  message(FATAL_ERROR "the example and scene-detect disagree on ${FRAME}\n"
                      "example:\n${example_out}scene-detect:\n${expected}")
endif()
if(n LESS 1)
  message(FATAL_ERROR "no records to compare on ${FRAME}")
endif()
message(STATUS "example and scene-detect agree on ${FRAME} (${n} records):\n${example_out}")
