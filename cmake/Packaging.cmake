# What an application gets from the build: `cmake --install` lays out the product library, its
# public headers, a CMake package (find_package(SceneDetector) -> SceneDetector::scene_detector), a
# pkg-config file and, on the host, the inference runtime, the demo models and scene-detect.
#
# Components (`cmake --install <dir> --component <name>`; all but Debug are installed by default):
#   Runtime      the engine library
#   Development  headers, CMake package, pkg-config file
#   HostRuntime  the host inference runtime the engine loads from its own directory (optional: on a
#                device the platform provides it)
#   Models       the demo model directory, SD_DEMO_MODELS_DIR
#   Tools        scene-detect
#   Debug        the Release build's separate debug information (not installed unless asked for)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SD_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/SceneDetector)
set(SD_INSTALL_MODELDIR ${SD_DEMO_MODELS_DIR})

# A versioned SONAME on Linux. Android packages only files named lib*.so and its loader looks
# libraries up by that file name, so there the name stays unversioned.
if(NOT ANDROID)
  set_target_properties(scene_detector PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# The build tree gets the run path the installed library has: a separate build run path would be
# padded with empty elements (CMake's room for rewriting it at install time), and an empty element
# searches the current directory.
set_target_properties(scene_detector PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

# Android 15 devices may run with 16 KB pages: a library whose segments are aligned for 4 KB pages
# does not load there. The aarch64 Linux build is linked the same way so the layout is tested here.
if(ANDROID OR CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  target_link_options(scene_detector PRIVATE -Wl,-z,max-page-size=16384)
endif()

# Release: the library's debug information is split off when it is linked (SplitDebugInfo.cmake);
# the .debug file is installed only on request.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  install(FILES $<TARGET_FILE:scene_detector>.debug
          DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Debug EXCLUDE_FROM_ALL)
endif()

install(TARGETS scene_detector EXPORT SceneDetectorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/iudl
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development FILES_MATCHING PATTERN "*.h")

# Applications on the host that want to quiet the library's log call
# __android_log_set_minimum_priority from the same liblog the library uses: the package offers it
# as SceneDetector::log (on a device, link the NDK's log library instead).
set(SD_PACKAGE_LOG_LIBRARY "")
set(SD_PACKAGE_LOG_INCLUDE "")
if(NOT ANDROID AND SD_ANDROID_LOG AND SD_ANDROID_LOG_INCLUDE)
  set(SD_PACKAGE_LOG_LIBRARY ${SD_ANDROID_LOG})
  set(SD_PACKAGE_LOG_INCLUDE ${SD_ANDROID_LOG_INCLUDE})
endif()

install(EXPORT SceneDetectorTargets NAMESPACE SceneDetector::
  DESTINATION ${SD_INSTALL_CMAKEDIR} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/package/SceneDetectorConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/SceneDetectorConfig.cmake
  INSTALL_DESTINATION ${SD_INSTALL_CMAKEDIR}
  PATH_VARS SD_INSTALL_MODELDIR CMAKE_INSTALL_LIBDIR)
# The C entry points and the facade keep their ABI within a major version.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/SceneDetectorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/SceneDetectorConfig.cmake
              ${CMAKE_BINARY_DIR}/package/SceneDetectorConfigVersion.cmake
  DESTINATION ${SD_INSTALL_CMAKEDIR} COMPONENT Development)

# Relocatable: the prefix is found from the file's own place, so `cmake --install --prefix` works.
file(RELATIVE_PATH SD_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" SD_PC_TO_PREFIX "${SD_PC_TO_PREFIX}")
# The log library the engine writes through, for applications that quiet it: on the host Debian's
# liblog outside the default search paths (hence its run path); on a device the system's.
if(SD_PACKAGE_LOG_LIBRARY)
  get_filename_component(sd_pc_log_dir ${SD_PACKAGE_LOG_LIBRARY} DIRECTORY)
  set(SD_PC_LOG_CFLAGS "-I${SD_PACKAGE_LOG_INCLUDE}")
  set(SD_PC_LOG_LIBS "-L${sd_pc_log_dir} -llog -Wl,-rpath,${sd_pc_log_dir}")
else()
  set(SD_PC_LOG_CFLAGS "")
  set(SD_PC_LOG_LIBS "-llog")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/scene_detector.pc.in
  ${CMAKE_BINARY_DIR}/package/scene_detector.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/scene_detector.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

if(TARGET kelvra_host)
  # Beside the engine, under its bare file name: that is where the engine's loader finds it.
  install(TARGETS kelvra_host LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT HostRuntime)
endif()

if(NOT ANDROID)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/models/demo/
    DESTINATION ${SD_INSTALL_MODELDIR} COMPONENT Models)
endif()

# The Java binding (component Java): the JNI library beside the engine, and the classes as a jar
# and as sources for an application to copy.
if(TARGET scene_detector_jni)
  install(TARGETS scene_detector_jni LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Java)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/bindings/jni/java/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/scene-detector/java COMPONENT Java)
  if(TARGET scene_detector_java)
    include(UseJava)
    install_jar(scene_detector_java DESTINATION ${CMAKE_INSTALL_DATADIR}/java COMPONENT Java)
  endif()
endif()

if(TARGET scene-detect)
  # The tool looks for the engine in ../<library directory> and for the demo models in
  # ../${SD_DEMO_MODELS_DIR}, both relative to its own directory.
  file(RELATIVE_PATH sd_tool_to_lib ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set_property(TARGET scene-detect PROPERTY INSTALL_RPATH "\$ORIGIN/${sd_tool_to_lib}")
  # bin/../lib is the build tree's library directory as well; no padded build run path.
  set_property(TARGET scene-detect PROPERTY BUILD_WITH_INSTALL_RPATH ON)
  if(SD_ANDROID_LOG_DIR)
    set_property(TARGET scene-detect APPEND PROPERTY INSTALL_RPATH ${SD_ANDROID_LOG_DIR})
  endif()
  install(TARGETS scene-detect RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Tools)
endif()
