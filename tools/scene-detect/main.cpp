#include <string>
#include <vector>

#include "SceneDetectApp.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // /proc/self/exe survives being started through a symbolic link or a relative PATH entry.
  return scene_detect::run_scene_detect("/proc/self/exe", args);
}
