#pragma once

#include <string>
#include <vector>

#include "CameraBuffer.h"
#include "iudl/SceneTypes.h"

namespace scene_detect {

// What one run of the tool was asked to do, as parsed from its command line.
struct Options {
  std::vector<std::string> inputs;
  std::string models;  // empty: the demo models installed with the tool
  iudl::Mode mode = iudl::OVX;
  int top = 5;  // records printed per frame; 0 prints all
  bool json = false;
  std::string eval_file;  // a labels file whose pictures are the inputs
  std::string annotate_dir;
  bool log = false;
  int bench = 0;   // 0: one execute per frame, no statistics
  int warmup = 1;  // under --bench: unmeasured runs before the measured ones
  bool warmup_given = false;
  double bench_seconds = 0;  // under a benchmark: the time each frame's measured runs may take; 0: none
  double fps = 0;            // under a benchmark: the camera's frame rate the runs are paced at; 0: none
  bool raw = false;
  int raw_width = 0;
  int raw_height = 0;
  bool format_given = false;
  iudl::ImageFormat format = iudl::BGR;
  bool range_given = false;
  CameraBuffer::Range range = CameraBuffer::Range::Full;  // of raw 4:2:0 dumps; set from the format when not given
  int orientation = 0;
  int every = 1;  // videos and raw dumps: every n-th frame
  std::string meta_file;
  std::string meta_dir;
  double timeout_s = 30.0;
  bool progress = true;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  bool ok = false;
  std::string error;  // set when !ok
  Options options;
};

// Parses the arguments after the program name. Never exits and never prints: the caller decides.
ParseResult parse_options(const std::vector<std::string>& args);

std::string usage_text();
// "scene-detect <version> ...", one line.
std::string version_text();

// "nv21" -> NV21 ...; false for an unknown name.
bool parse_format(const std::string& name, iudl::ImageFormat& out);
const char* format_name(iudl::ImageFormat format);
const char* mode_name(iudl::Mode mode);

}  // namespace scene_detect
