#include "Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace scene_detect {
namespace {

bool parse_int(const std::string& text, long min, long max, int& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0' || v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

// A decimal number above 0 and at most max.
bool parse_positive(const std::string& text, double max, double& out) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0 || v > max) return false;
  out = v;
  return true;
}

bool parse_size(const std::string& text, int& w, int& h) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  // Camera buffers of more than 16384 pixels a side do not exist; the bound also keeps every
  // buffer size the tool computes far inside 64 bits.
  return parse_int(text.substr(0, x), 1, 16384, w) && parse_int(text.substr(x + 1), 1, 16384, h);
}

bool parse_mode(const std::string& text, iudl::Mode& out) {
  if (text == "ovx")
    out = iudl::OVX;
  else if (text == "ch")
    out = iudl::CH;
  else if (text == "video")
    out = iudl::OVX_VIDEO;
  else if (text == "frame")
    out = iudl::OVX_FRAME;
  else
    return false;
  return true;
}

}  // namespace

bool parse_format(const std::string& name, iudl::ImageFormat& out) {
  if (name == "nv21")
    out = iudl::NV21;
  else if (name == "nv12")
    out = iudl::NV12;
  else if (name == "rgba")
    out = iudl::RGBA;
  else if (name == "bgr")
    out = iudl::BGR;
  else
    return false;
  return true;
}

const char* format_name(iudl::ImageFormat format) {
  switch (format) {
    case iudl::NV21:
      return "nv21";
    case iudl::NV12:
      return "nv12";
    case iudl::RGBA:
      return "rgba";
    case iudl::BGR:
      return "bgr";
  }
  return "bgr";
}

const char* mode_name(iudl::Mode mode) {
  switch (mode) {
    case iudl::OVX:
      return "ovx";
    case iudl::CH:
      return "ch";
    case iudl::OVX_VIDEO:
      return "video";
    case iudl::OVX_FRAME:
      return "frame";
  }
  return "?";
}

ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  auto fail = [&r](std::string message) {
    r.ok = false;
    r.error = std::move(message);
    return r;
  };
  bool only_inputs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_inputs || a.empty() || a[0] != '-' || a == "-") {
      o.inputs.push_back(a);
      continue;
    }
    if (a == "--") {
      only_inputs = true;
      continue;
    }
    // Both "--opt value" and "--opt=value".
    std::string name = a;
    std::string value;
    bool inline_value = false;
    const auto eq = a.find('=');
    if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inline_value = true;
    }
    auto take = [&](const char* what) -> bool {
      if (inline_value) return true;
      if (i + 1 >= args.size()) {
        r.error = name + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    auto flag = [&]() -> bool {
      if (inline_value) {
        r.error = name + " takes no value";
        return false;
      }
      return true;
    };

    if (name == "-h" || name == "--help") {
      if (!flag()) return fail(r.error);
      o.help = true;
    } else if (name == "--version") {
      if (!flag()) return fail(r.error);
      o.version = true;
    } else if (name == "--json") {
      if (!flag()) return fail(r.error);
      o.json = true;
    } else if (name == "--log") {
      if (!flag()) return fail(r.error);
      o.log = true;
    } else if (name == "--no-progress") {
      if (!flag()) return fail(r.error);
      o.progress = false;
    } else if (name == "--models") {
      if (!take("a directory")) return fail(r.error);
      if (value.empty()) return fail("--models needs a directory");
      o.models = value;
    } else if (name == "--mode") {
      if (!take("ovx, ch, video or frame")) return fail(r.error);
      if (!parse_mode(value, o.mode)) return fail("--mode must be ovx, ch, video or frame, not '" + value + "'");
    } else if (name == "--top") {
      if (!take("a number")) return fail(r.error);
      if (!parse_int(value, 0, iudl::SCENE_CATEGORY_COUNT, o.top))
        return fail("--top must be a whole number from 0 to " + std::to_string(iudl::SCENE_CATEGORY_COUNT) + ", not '" +
                    value + "'");
    } else if (name == "--eval") {
      if (!take("a labels file")) return fail(r.error);
      if (value.empty()) return fail("--eval needs a labels file");
      o.eval_file = value;
    } else if (name == "--annotate") {
      if (!take("a directory")) return fail(r.error);
      if (value.empty()) return fail("--annotate needs a directory");
      o.annotate_dir = value;
    } else if (name == "--bench") {
      if (!take("a number of runs")) return fail(r.error);
      if (!parse_int(value, 1, 100000, o.bench))
        return fail("--bench must be a whole number of runs from 1 to 100000, not '" + value + "'");
    } else if (name == "--warmup") {
      if (!take("a number of runs")) return fail(r.error);
      if (!parse_int(value, 0, 100000, o.warmup))
        return fail("--warmup must be a whole number of runs from 0 to 100000, not '" + value + "'");
      o.warmup_given = true;
    } else if (name == "--raw") {
      if (!take("a size WxH")) return fail(r.error);
      if (!parse_size(value, o.raw_width, o.raw_height))
        return fail("--raw must be a size WxH (each side 1 to 16384), not '" + value + "'");
      o.raw = true;
    } else if (name == "--format") {
      if (!take("nv21, nv12, rgba or bgr")) return fail(r.error);
      if (!parse_format(value, o.format)) return fail("--format must be nv21, nv12, rgba or bgr, not '" + value + "'");
      o.format_given = true;
    } else if (name == "--range") {
      if (!take("full or video")) return fail(r.error);
      if (value == "full")
        o.range = CameraBuffer::Range::Full;
      else if (value == "video")
        o.range = CameraBuffer::Range::Video;
      else
        return fail("--range must be full or video, not '" + value + "'");
      o.range_given = true;
    } else if (name == "--orientation") {
      if (!take("0, 90, 180 or 270")) return fail(r.error);
      if (!parse_int(value, 0, 270, o.orientation) || o.orientation % 90 != 0)
        return fail("--orientation must be 0, 90, 180 or 270, not '" + value + "'");
    } else if (name == "--every") {
      if (!take("a number of frames")) return fail(r.error);
      if (!parse_int(value, 1, std::numeric_limits<int>::max(), o.every))
        return fail("--every must be a whole number of frames, at least 1, not '" + value + "'");
    } else if (name == "--meta") {
      if (!take("a JSON file")) return fail(r.error);
      o.meta_file = value;
    } else if (name == "--meta-dir") {
      if (!take("a directory")) return fail(r.error);
      o.meta_dir = value;
    } else if (name == "--timeout") {
      if (!take("a number of seconds")) return fail(r.error);
      if (!parse_positive(value, 3600, o.timeout_s))
        return fail("--timeout must be a number of seconds above 0 and at most 3600, not '" + value + "'");
    } else if (name == "--bench-seconds") {
      if (!take("a number of seconds")) return fail(r.error);
      if (!parse_positive(value, 3600, o.bench_seconds))
        return fail("--bench-seconds must be a number of seconds above 0 and at most 3600, not '" + value + "'");
    } else if (name == "--fps") {
      if (!take("a frame rate")) return fail(r.error);
      if (!parse_positive(value, 1000, o.fps))
        return fail("--fps must be a frame rate above 0 and at most 1000, not '" + value + "'");
    } else {
      return fail("unknown option '" + a + "'");
    }
  }
  if (o.help || o.version) {
    r.ok = true;
    return r;
  }
  if (!o.eval_file.empty()) {
    // The labels file names the pictures, and the verdicts are text.
    if (!o.inputs.empty())
      return fail("--eval takes its pictures from the labels file, not from '" + o.inputs[0] + "'");
    if (o.json) return fail("--eval and --json exclude each other");
  } else if (o.inputs.empty()) {
    return fail("no input given (pictures, directories, videos or raw dumps)");
  }
  if (!o.meta_file.empty() && !o.meta_dir.empty()) return fail("--meta and --meta-dir exclude each other");
  const bool bench = o.bench > 0 || o.bench_seconds > 0;
  if (o.warmup_given && !bench) return fail("--warmup needs --bench or --bench-seconds");
  if (o.fps > 0 && !bench) return fail("--fps needs --bench or --bench-seconds");
  if (o.raw && !o.format_given) o.format = iudl::NV21;
  const bool yuv = o.format == iudl::NV21 || o.format == iudl::NV12;
  if (o.raw && yuv && (o.raw_width % 2 || o.raw_height % 2))
    return fail("--raw: NV21 and NV12 buffers need an even width and height");
  // Pictures and videos are converted into the range the detector decodes; only a dump brings
  // a range of its own.
  if (o.range_given && !(o.raw && yuv)) return fail("--range applies to raw nv21 and nv12 dumps only");
  if (!o.range_given) o.range = CameraBuffer::detector_range(o.format);
  r.ok = true;
  return r;
}

std::string usage_text() {
  return R"(Usage: scene-detect [options] INPUT...
       scene-detect [options] --eval LABELS

Runs the scene detector over pictures, directories of pictures (searched recursively), videos
and raw camera dumps, and prints what it reports for every frame.

Inputs and frames:
  --raw WxH            inputs are raw camera buffers of W x H pixels (a file may hold several
                       frames back to back)
  --format F           nv21, nv12, rgba or bgr: the layout of raw buffers (default nv21); for
                       pictures and videos, the layout the frames are converted to before they
                       are handed to the detector (default bgr; nv21 in full range and nv12 in
                       video range, the ranges the detector decodes them in)
  --range R            full or video: the value range of raw nv21 and nv12 dumps, converted to
                       the range the detector decodes (default: that range, nv21 full and nv12
                       video, so that the buffers are handed on as they are)
  --orientation D      0, 90, 180 or 270: the orientation passed with every frame (default 0)
  --every N            videos and raw dumps: take every N-th frame (default 1)
  --meta FILE          face metadata (JSON) sent before every frame (modes ovx and video use
                       it; mode frame takes no face results from it)
  --meta-dir DIR       face metadata per frame: DIR/<name>.json, for the frames of videos and
                       raw dumps DIR/<name>_<frame>.json or DIR/<name>_f<frame, 6 digits>.json
                       first (<name>: the input's relative name without its extension)
Detector:
  --models DIR         model directory (default: the demo models installed with the tool)
  --mode M             ovx, ch, video or frame (default ovx)
  --timeout S          seconds to wait for the models to open (default 30)
Output:
  --top N              records printed per frame, 0 for all (default 5)
  --json               one JSON object per line and frame on standard output
  --eval LABELS        run the pictures a labels file lists (lines "picture<TAB>tag,tag,...",
                       pictures relative to the file's directory) instead of INPUT, and print
                       each picture whose top record is none of its tags, then the accuracy
  --annotate DIR       write copies of the frames into DIR with the boxes and labels of the
                       records --top prints that the mode reports as found (in modes frame
                       and ch: scored above 0); DIR is made and checked before the run
  --bench N            execute every frame N times after the warm-up and report the time of
                       execute (count, mean, std dev, min, median, p90, p99, max, a histogram),
                       the networks' own times, the models' open time, the memory before and
                       after initialize and at the end, and a summary over all frames
  --bench-seconds S    measured runs of every frame for S seconds (with --bench N: whichever
                       bound comes first)
  --fps N              under a benchmark: hand the runs over as a camera delivering N frames a
                       second, dropping a frame that is due while execute is still running;
                       --bench then counts the camera's frames, dropped ones included
  --warmup N           under a benchmark: unmeasured runs of every frame first (default 1)
  --log                the log lines of the library and of the inference runtime on standard
                       error
  --no-progress        no progress bar on standard error
  -h, --help           this text
  --version            the version of the tool and of the library it was built with

Exit status: 0 all inputs processed (with --eval whatever the accuracy); 1 some input could not be
read or some frame was refused (the others were processed); 2 bad command line, labels file,
metadata file or --annotate directory; 3 the model directory did not initialize. Ended by SIGINT or
SIGTERM, it dies by that signal.
)";
}

std::string version_text() {
  // The tool is built with the library of the same tree, so one version names both.
  return std::string("scene-detect ") + SCENE_DETECT_VERSION + " (scene detector library " + SCENE_DETECT_VERSION +
         ")\n";
}

}  // namespace scene_detect
