#include "Options.h"

#include "OptionTable.h"

namespace scene_detect {
namespace {

// The error of a missing value, or of one the option's apply refused.
std::string value_error(const OptionSpec& option, const std::string& name, const std::string& value, bool missing) {
  if (missing || option.must_be.empty()) return name + " needs " + option.needs;
  return name + " must be " + option.must_be + ", not '" + value + "'";
}

// Reads one option word (args[i], and args[i + 1] when it holds the value); "" or the error.
std::string take_option(const std::vector<std::string>& args, std::size_t& i, Options& o) {
  const std::string& a = args[i];
  // Both "--opt value" and "--opt=value".
  std::string name = a;
  std::string value;
  const auto eq = a.find('=');
  const bool inline_value = a.rfind("--", 0) == 0 && eq != std::string::npos;
  if (inline_value) {
    name = a.substr(0, eq);
    value = a.substr(eq + 1);
  }
  const OptionSpec* option = find_option(name);
  if (option == nullptr) return "unknown option '" + a + "'";
  if (option->placeholder.empty()) {
    if (inline_value) return name + " takes no value";
    option->apply(value, o);
    return "";
  }
  if (!inline_value) {
    if (i + 1 >= args.size()) return value_error(*option, name, value, true);
    value = args[++i];
  }
  if (option->empty_is_missing && value.empty()) return value_error(*option, name, value, true);
  if (!option->apply(value, o)) return value_error(*option, name, value, false);
  return "";
}

// The options that depend on each other, and the defaults that follow from others; "" or the error.
std::string settle(Options& o) {
  if (!o.eval_file.empty()) {
    // The labels file names the pictures, and the verdicts are text.
    if (!o.inputs.empty()) return "--eval takes its pictures from the labels file, not from '" + o.inputs[0] + "'";
    if (o.json) return "--eval and --json exclude each other";
  } else if (o.inputs.empty()) {
    return "no input given (pictures, directories, videos or raw dumps)";
  }
  if (!o.meta_file.empty() && !o.meta_dir.empty()) return "--meta and --meta-dir exclude each other";
  const bool bench = o.bench > 0 || o.bench_seconds > 0;
  if (o.warmup_given && !bench) return "--warmup needs --bench or --bench-seconds";
  if (o.fps > 0 && !bench) return "--fps needs --bench or --bench-seconds";
  if (o.raw && !o.format_given) o.format = iudl::NV21;
  const bool yuv = o.format == iudl::NV21 || o.format == iudl::NV12;
  if (o.raw && yuv && (o.raw_width % 2 || o.raw_height % 2))
    return "--raw: NV21 and NV12 buffers need an even width and height";
  // Pictures and videos are converted into the range the detector decodes; only a dump brings
  // a range of its own.
  if (o.range_given && !(o.raw && yuv)) return "--range applies to raw nv21 and nv12 dumps only";
  if (!o.range_given) o.range = CameraBuffer::detector_range(o.format);
  return "";
}

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  bool only_inputs = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (only_inputs || a.empty() || a[0] != '-' || a == "-") {
      o.inputs.push_back(a);
    } else if (a == "--") {
      only_inputs = true;
    } else {
      r.error = take_option(args, i, o);
      if (!r.error.empty()) return r;
    }
  }
  if (!o.help && !o.version) r.error = settle(o);
  r.ok = r.error.empty();
  return r;
}

std::string usage_text() {
  return R"(Usage: scene-detect [options] INPUT...
       scene-detect [options] --eval LABELS

Runs the scene detector over pictures, directories of pictures (searched recursively), videos
and raw camera dumps, and prints what it reports for every frame.

)" + option_help() +
         R"(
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
