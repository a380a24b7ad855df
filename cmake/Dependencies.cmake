# Third-party libraries, all from the distribution's packages.
# Imported targets used by the project:
#   sd::opencv      core + imgproc (the only OpenCV modules the engine may use)
#   sd::json        nlohmann json (header only)
#   sd::log         the Android log library

if(ANDROID)
  find_package(OpenCV REQUIRED COMPONENTS core imgproc)
  add_library(sd::opencv INTERFACE IMPORTED)
  target_link_libraries(sd::opencv INTERFACE ${OpenCV_LIBS})
  target_include_directories(sd::opencv INTERFACE ${OpenCV_INCLUDE_DIRS})
  find_library(SD_ANDROID_LOG log REQUIRED)
  add_library(sd::log INTERFACE IMPORTED)
  target_link_libraries(sd::log INTERFACE ${SD_ANDROID_LOG})
else()
  find_package(OpenCV QUIET COMPONENTS core imgproc)
  if(OpenCV_FOUND)
    add_library(sd::opencv INTERFACE IMPORTED)
    target_link_libraries(sd::opencv INTERFACE opencv_core opencv_imgproc)
    target_include_directories(sd::opencv INTERFACE ${OpenCV_INCLUDE_DIRS})
  else()
    # Cross builds: the foreign-architecture OpenCV packages ship no CMake configuration.
    find_path(SD_OPENCV_INCLUDE opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
    find_library(SD_OPENCV_CORE opencv_core REQUIRED)
    find_library(SD_OPENCV_IMGPROC opencv_imgproc REQUIRED)
    add_library(sd::opencv INTERFACE IMPORTED)
    target_include_directories(sd::opencv INTERFACE ${SD_OPENCV_INCLUDE})
    if(CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/opencv4)
      target_include_directories(sd::opencv INTERFACE /usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/opencv4)
    endif()
    target_link_libraries(sd::opencv INTERFACE ${SD_OPENCV_IMGPROC} ${SD_OPENCV_CORE})
  endif()

  # Android's own log library, packaged for Linux under an "android" subdirectory.
  find_path(SD_ANDROID_LOG_INCLUDE android/log.h PATHS /usr/include/android NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_library(SD_ANDROID_LOG log
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android
    NO_DEFAULT_PATH REQUIRED)
  add_library(sd::log INTERFACE IMPORTED)
  target_include_directories(sd::log INTERFACE ${SD_ANDROID_LOG_INCLUDE})
  target_link_libraries(sd::log INTERFACE ${SD_ANDROID_LOG})
  get_filename_component(SD_ANDROID_LOG_DIR ${SD_ANDROID_LOG} DIRECTORY)
endif()

find_package(nlohmann_json 3 QUIET)
if(nlohmann_json_FOUND)
  add_library(sd::json ALIAS nlohmann_json::nlohmann_json)
else()
  find_path(SD_JSON_INCLUDE nlohmann/json.hpp REQUIRED)
  add_library(sd::json INTERFACE IMPORTED)
  target_include_directories(sd::json INTERFACE ${SD_JSON_INCLUDE})
endif()

find_package(Threads REQUIRED)
