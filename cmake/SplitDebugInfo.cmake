# sd_split_debug_info(<shared library target>)
# Release builds are compiled with debug information and shipped without it: right after linking,
# the debug information moves into <library file>.debug beside the library, which keeps a debug link
# to it, so that crash reports from a device can still be symbolized. The dynamic symbol table (the
# exports) is not touched. Other build types keep the library as linked.
function(sd_split_debug_info target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "Release builds split the debug information with objcopy, which was not found")
  endif()
  # Every engine component reaches the library through sd_headers.
  target_compile_options(sd_headers INTERFACE -g)
  target_compile_options(${target} PRIVATE -g)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-unneeded --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Moving the debug information of ${target} into its own file"
    VERBATIM)
endfunction()
