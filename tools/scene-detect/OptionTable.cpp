/*
 * Builds the one table of command-line options that the parser and the help text share. Small
 * builder functions make the rows, five section functions group them, and option_table joins the
 * groups once. The parser looks a word up with find_option and calls the row's apply, which checks
 * the text and writes the field of Options. Rules between options are left to settle in
 * Options.cpp, which runs after the last word, so the order on the command line does not matter to
 * them.
 */
#include "OptionTable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

#include "EnumNames.h"

namespace scene_detect {
namespace {

// Takes the text only if strtol consumes it to the end: "12" gives 12, "12x" stops at the x and is
// refused. Leading blanks and a sign are accepted, as strtol does. out is written only on success.
// min and max must lie within int, or the cast below would change the value.
bool parse_int(const std::string& text, long min, long max, int& out) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not reset it on success, so a value left by an earlier
  // call would refuse a good number.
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
  // strtod also reads "inf" and "nan". The isfinite test is what stops NaN, for which both v <= 0
  // and v > max are false.
  if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0 || v > max) return false;
  out = v;
  return true;
}

// "1920x1080" splits at index 4 into 1920 and 1080. "x1080" fails on its empty left side and
// "640x480x2" on the second x, which parse_int does not consume. w is read first, so it may
// already be changed when h is refused.
bool parse_size(const std::string& text, int& w, int& h) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  // Camera buffers of more than 16384 pixels a side do not exist; the bound also keeps every
  // buffer size the tool computes far inside 64 bits.
  return parse_int(text.substr(0, x), 1, 16384, w) && parse_int(text.substr(x + 1), 1, 16384, h);
}

// Where the help column starts: two spaces, then the names in a field of this width.
constexpr std::size_t kNameWidth = 21;

// The names and placeholder are padded to column 23 (2 + 21), where the help begins: "  --top N"
// has 9 characters and gets 14 blanks. Names too long for the field still get one blank, since the
// width is at least their length plus 1.
std::string help_entry(const OptionSpec& option) {
  std::string left = "  ";
  for (std::size_t i = 0; i < option.names.size(); ++i) left += (i > 0 ? ", " : "") + option.names[i];
  if (!option.placeholder.empty()) left += " " + option.placeholder;
  left.resize(std::max(left.size() + 1, 2 + kNameWidth), ' ');
  std::string out = left;
  for (const char c : option.help) {
    out += c;
    // Continuation lines are indented to the same column, so a help text should not end in a line
    // break of its own.
    if (c == '\n') out += std::string(2 + kNameWidth, ' ');
  }
  return out + "\n";
}

// A pointer to a member names the field to set before any Options object exists; apply combines it
// with the object it is given.
template <typename T>
using Field = T Options::*;

// Sets a field of Options to a fixed value.
OptionSpec flag(std::vector<std::string> names, std::string help, Field<bool> field, bool value = true) {
  // The placeholder stays empty, which is how the parser knows that no value follows and that
  // "--json=x" must be refused.
  OptionSpec option;
  option.names = std::move(names);
  option.help = std::move(help);
  // The string is ignored and nothing can be refused, so needs and must_be stay empty too.
  option.apply = [field, value](const std::string&, Options& o) {
    o.*field = value;
    return true;
  };
  return option;
}

// must_be empty: every value is taken.
OptionSpec valued(std::string name, std::string placeholder, std::string needs, std::string must_be, std::string help,
                  std::function<bool(const std::string&, Options&)> apply) {
  // The placeholder passed in must not be empty, or the parser would treat the option as a flag
  // and never read its value.
  OptionSpec option;
  option.names = {std::move(name)};
  option.placeholder = std::move(placeholder);
  option.needs = std::move(needs);
  option.must_be = std::move(must_be);
  option.help = std::move(help);
  option.apply = std::move(apply);
  return option;
}

// Whether "--opt=" gives an empty name or none at all.
enum class EmptyName { Taken, Missing };

// A file or directory name, taken as it is.
OptionSpec path(std::string name, std::string placeholder, std::string needs, std::string help,
                Field<std::string> field, EmptyName empty) {
  OptionSpec option = valued(std::move(name), std::move(placeholder), std::move(needs), "", std::move(help),
                             [field](const std::string& v, Options& o) {
                               o.*field = v;
                               return true;
                             });
  // With Missing, an empty value gives the "needs" error before apply is called. With Taken,
  // "--meta=" stores an empty string, which settle treats like an option not given.
  option.empty_is_missing = empty == EmptyName::Missing;
  return option;
}

// The bounds and the field are captured by value, because the lambda lives on in the table after
// this call returns. must_be has to state the same bounds as min and max, since nothing derives
// one from the other.
OptionSpec whole(std::string name, std::string needs, std::string must_be, std::string help, long min, long max,
                 Field<int> field) {
  return valued(std::move(name), "N", std::move(needs), std::move(must_be), std::move(help),
                [=](const std::string& v, Options& o) { return parse_int(v, min, max, o.*field); });
}

// Refusing 0 keeps it free as the "not given" value that bench_seconds and fps have in Options.
OptionSpec positive(std::string name, std::string placeholder, std::string needs, std::string must_be, std::string help,
                    double max, Field<double> field) {
  return valued(std::move(name), std::move(placeholder), std::move(needs), std::move(must_be), std::move(help),
                [=](const std::string& v, Options& o) { return parse_positive(v, max, o.*field); });
}

// The lambdas for --raw, --format and --range also store whether the value was accepted. settle
// needs these marks to tell a given format or range from a default that it may replace.
std::vector<OptionSpec> inputs_and_frames() {
  const std::string formats = format_names().choices();
  const std::string ranges = range_names().choices();
  return {
      valued("--raw", "WxH", "a size WxH", "a size WxH (each side 1 to 16384)",
             "inputs are raw camera buffers of W x H pixels (a file may hold several\n"
             "frames back to back)",
             [](const std::string& v, Options& o) { return o.raw = parse_size(v, o.raw_width, o.raw_height); }),
      valued("--format", "F", formats, formats,
             formats + ": the layout of raw buffers (default nv21); for\n"
                       "pictures and videos, the layout the frames are converted to before they\n"
                       "are handed to the detector (default bgr; nv21 in full range and nv12 in\n"
                       "video range, the ranges the detector decodes them in)",
             [](const std::string& v, Options& o) { return o.format_given = format_names().parse(v, o.format); }),
      valued("--range", "R", ranges, ranges,
             ranges + ": the value range of raw nv21 and nv12 dumps, converted to\n"
                      "the range the detector decodes (default: that range, nv21 full and nv12\n"
                      "video, so that the buffers are handed on as they are)",
             [](const std::string& v, Options& o) { return o.range_given = range_names().parse(v, o.range); }),
      valued("--orientation", "D", "0, 90, 180 or 270", "0, 90, 180 or 270",
             "0, 90, 180 or 270: the orientation passed with every frame (default 0)",
             [](const std::string& v, Options& o) {
               // The bounds let 0 to 270 through and the remainder leaves 0, 90, 180 and 270. A
               // value such as 45 is already stored when it is refused; the error then ends the
               // parsing.
               return parse_int(v, 0, 270, o.orientation) && o.orientation % 90 == 0;
             }),
      whole("--every", "a number of frames", "a whole number of frames, at least 1",
            "videos and raw dumps: take every N-th frame (default 1)", 1, std::numeric_limits<int>::max(),
            &Options::every),
      path("--meta", "FILE", "a JSON file",
           "face metadata (JSON) sent before every frame (modes ovx and video use\n"
           "it; mode frame takes no face results from it)",
           &Options::meta_file, EmptyName::Taken),
      path("--meta-dir", "DIR", "a directory",
           "face metadata per frame: DIR/<name>.json, for the frames of videos and\n"
           "raw dumps DIR/<name>_<frame>.json or DIR/<name>_f<frame, 6 digits>.json\n"
           "first (<name>: the input's relative name without its extension)",
           &Options::meta_dir, EmptyName::Taken),
  };
}

// An empty --models counts as missing because an empty models field stands for the demo models:
// "--models=" would otherwise run those without a word.
std::vector<OptionSpec> detector() {
  const std::string modes = mode_names().choices();
  return {
      path("--models", "DIR", "a directory", "model directory (default: the demo models installed with the tool)",
           &Options::models, EmptyName::Missing),
      valued("--mode", "M", modes, modes, modes + " (default ovx)",
             [](const std::string& v, Options& o) { return mode_names().parse(v, o.mode); }),
      positive("--timeout", "S", "a number of seconds", "a number of seconds above 0 and at most 3600",
               "seconds to wait for the models to open (default 30)", 3600, &Options::timeout_s),
  };
}

// The upper bound of --top comes from the library's constant in both the message and the check, so
// the two change together. 0 is within the range because it asks for all records.
std::vector<OptionSpec> output() {
  return {
      whole("--top", "a number", "a whole number from 0 to " + std::to_string(iudl::SCENE_SUPPORTED_CATEGORIES_MAX),
            "records printed per frame, 0 for all (default 5)", 0, iudl::SCENE_SUPPORTED_CATEGORIES_MAX, &Options::top),
      flag({"--json"}, "one JSON object per line and frame on standard output", &Options::json),
      path("--eval", "LABELS", "a labels file",
           "run the pictures a labels file lists (lines \"picture<TAB>tag,tag,...\",\n"
           "pictures relative to the file's directory) instead of INPUT, and print\n"
           "each picture whose top record is none of its tags, then the accuracy",
           &Options::eval_file, EmptyName::Missing),
      path("--annotate", "DIR", "a directory",
           "write copies of the frames into DIR with the boxes and labels of the\n"
           "records --top prints that the mode reports as found (in modes frame\n"
           "and ch: scored above 0); DIR is made and checked before the run",
           &Options::annotate_dir, EmptyName::Missing),
  };
}

// --bench starts at 1 because 0 in Options means no benchmark. --warmup accepts 0, so its value
// cannot show whether it was given; warmup_given does, and settle uses it to refuse --warmup
// without a benchmark.
std::vector<OptionSpec> benchmark() {
  return {
      whole("--bench", "a number of runs", "a whole number of runs from 1 to 100000",
            "execute every frame N times after the warm-up and report the time of\n"
            "execute (count, mean, std dev, min, median, p90, p99, max, a histogram),\n"
            "the networks' own times, the models' open time, the memory before and\n"
            "after initialize and at the end, and a summary over all frames",
            1, 100000, &Options::bench),
      positive("--bench-seconds", "S", "a number of seconds", "a number of seconds above 0 and at most 3600",
               "measured runs of every frame for S seconds (with --bench N: whichever\n"
               "bound comes first)",
               3600, &Options::bench_seconds),
      positive("--fps", "N", "a frame rate", "a frame rate above 0 and at most 1000",
               "under a benchmark: hand the runs over as a camera delivering N frames a\n"
               "second, dropping a frame that is due while execute is still running;\n"
               "--bench then counts the camera's frames, dropped ones included",
               1000, &Options::fps),
      valued("--warmup", "N", "a number of runs", "a whole number of runs from 0 to 100000",
             "under a benchmark: unmeasured runs of every frame first (default 1)",
             [](const std::string& v, Options& o) { return o.warmup_given = parse_int(v, 0, 100000, o.warmup); }),
  };
}

// --no-progress is the flag that stores false, as progress starts out true. With --help or
// --version the parser skips settle, so they work without an input; a bad option beside them is
// still an error.
std::vector<OptionSpec> program() {
  return {
      flag({"--log"},
           "the log lines of the library and of the inference runtime on standard\n"
           "error",
           &Options::log),
      flag({"--no-progress"}, "no progress bar on standard error", &Options::progress, false),
      flag({"-h", "--help"}, "this text", &Options::help),
      flag({"--version"}, "the version of the tool and of the library it was built with", &Options::version),
  };
}

}  // namespace

// The table is built on the first call and not changed afterwards, so references and pointers into
// it stay valid while the program runs.
const std::vector<OptionSpec>& option_table() {
  static const std::vector<OptionSpec> table = [] {
    // The sections of the help text; an empty title goes on with the section before.
    const std::pair<const char*, std::vector<OptionSpec> (*)()> parts[] = {{"Inputs and frames", inputs_and_frames},
                                                                           {"Detector", detector},
                                                                           {"Output", output},
                                                                           {"", benchmark},
                                                                           {"", program}};
    std::vector<OptionSpec> all;
    for (const auto& part : parts) {
      std::vector<OptionSpec> specs = part.second();
      // The title goes on the first option alone, so a section function must return at least one
      // option: front() on an empty vector is undefined.
      specs.front().section = part.first;
      all.insert(all.end(), std::make_move_iterator(specs.begin()), std::make_move_iterator(specs.end()));
    }
    return all;
  }();
  return table;
}

// The match is exact, with no abbreviations and upper and lower case kept apart. The parser has to
// cut "=value" off a long option first. The pointer refers into the static table and is not the
// caller's to free.
const OptionSpec* find_option(const std::string& name) {
  for (const OptionSpec& option : option_table()) {
    for (const std::string& n : option.names) {
      if (n == name) return &option;
    }
  }
  return nullptr;
}

std::string option_help() {
  std::string out;
  for (const OptionSpec& option : option_table()) {
    // Options without a title continue the list above, which puts the benchmark and program
    // options under "Output:".
    if (!option.section.empty()) out += option.section + ":\n";
    out += help_entry(option);
  }
  return out;
}

}  // namespace scene_detect
