/*
 * Checks how command lines turn into an options record, without starting the tool. Each test
 * passes a list of arguments to parse_options through a small helper and looks at the result: ok
 * with filled options, or not ok with an error text. Accepted lines are compared field by field,
 * refused ones by a piece of their message. Several cases put dependent options in either order,
 * which fixes that such rules are judged on the whole line and not while reading it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"

using scene_detect::parse_options;
using scene_detect::ParseResult;

namespace {

// Takes the arguments without a program name, so the first element is already an option or an
// input.
ParseResult parse(std::vector<std::string> args) { return parse_options(args); }

}  // namespace

// Pins the value of fields nobody set. A bench of 0 means no benchmark, and an empty models string
// means no directory was given. BGR is the default only without --raw; a raw dump has another one,
// tested further down.
TEST(Options, DefaultsForOnePicture) {
  const ParseResult r = parse({"a.png"});
  ASSERT_TRUE(r.ok) << r.error;
  const auto& o = r.options;
  EXPECT_EQ(o.inputs, std::vector<std::string>{"a.png"});
  EXPECT_EQ(o.mode, iudl::OVX);
  EXPECT_EQ(o.top, 5);
  EXPECT_FALSE(o.json);
  EXPECT_FALSE(o.log);
  EXPECT_EQ(o.bench, 0);
  EXPECT_FALSE(o.raw);
  EXPECT_EQ(o.format, iudl::BGR);
  EXPECT_EQ(o.orientation, 0);
  EXPECT_EQ(o.every, 1);
  EXPECT_TRUE(o.models.empty());
  EXPECT_DOUBLE_EQ(o.timeout_s, 30.0);
}

TEST(Options, EveryOptionInBothSpellings) {
  // Runs the whole command line twice, first with each value as an argument of its own, then
  // joined to its option by an equals sign. Both passes must fill the same fields.
  for (bool inline_values : {false, true}) {
    // For "--top" and "0" this yields either the two arguments "--top", "0" or the single
    // "--top=0".
    auto opt = [&](const std::string& name, const std::string& value) {
      return inline_values ? std::vector<std::string>{name + "=" + value} : std::vector<std::string>{name, value};
    };
    std::vector<std::string> args;
    for (auto part :
         {opt("--models", "/m"), opt("--mode", "frame"), opt("--top", "0"), opt("--annotate", "out"),
          opt("--bench", "7"), opt("--raw", "640x480"), opt("--format", "nv12"), opt("--orientation", "270"),
          opt("--every", "3"), opt("--meta", "f.json"), opt("--timeout", "2.5")}) {
      args.insert(args.end(), part.begin(), part.end());
    }
    // The switches take no value and are the same in both passes. The "--" ends the options, so
    // "--odd-name" after it is kept as an input and not refused as unknown.
    args.insert(args.end(), {"--json", "--log", "--no-progress", "dump.yuv", "--", "--odd-name"});
    const ParseResult r = parse(args);
    ASSERT_TRUE(r.ok) << r.error;
    const auto& o = r.options;
    EXPECT_EQ(o.models, "/m");
    EXPECT_EQ(o.mode, iudl::OVX_FRAME);
    EXPECT_EQ(o.top, 0);
    EXPECT_EQ(o.annotate_dir, "out");
    EXPECT_EQ(o.bench, 7);
    EXPECT_TRUE(o.raw);
    EXPECT_EQ(o.raw_width, 640);
    EXPECT_EQ(o.raw_height, 480);
    EXPECT_EQ(o.format, iudl::NV12);
    EXPECT_EQ(o.orientation, 270);
    EXPECT_EQ(o.every, 3);
    EXPECT_EQ(o.meta_file, "f.json");
    EXPECT_DOUBLE_EQ(o.timeout_s, 2.5);
    EXPECT_TRUE(o.json);
    EXPECT_TRUE(o.log);
    EXPECT_FALSE(o.progress);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"dump.yuv", "--odd-name"}));
  }
}

TEST(Options, ModesAndFormatsByName) {
  const std::pair<const char*, iudl::Mode> modes[] = {
      {"ovx", iudl::OVX}, {"ch", iudl::CH}, {"video", iudl::OVX_VIDEO}, {"frame", iudl::OVX_FRAME}};
  for (const auto& [name, mode] : modes) {
    const ParseResult r = parse({"--mode", name, "x"});
    ASSERT_TRUE(r.ok) << name;
    EXPECT_EQ(r.options.mode, mode) << name;
  }
  const std::pair<const char*, iudl::ImageFormat> formats[] = {
      {"nv21", iudl::NV21}, {"nv12", iudl::NV12}, {"rgba", iudl::RGBA}, {"bgr", iudl::BGR}};
  for (const auto& [name, format] : formats) {
    const ParseResult r = parse({"--format", name, "x"});
    ASSERT_TRUE(r.ok) << name;
    EXPECT_EQ(r.options.format, format) << name;
  }
}

// The 3x3 dump is accepted because odd sizes are refused only for the NV formats. As --raw stands
// before --format here, the size cannot be judged until the format is known; a check made while
// reading --raw would refuse this line under the NV21 default.
TEST(Options, RawDumpsDefaultToNv21) {
  const ParseResult r = parse({"--raw", "4x2", "d"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.format, iudl::NV21);
  const ParseResult rgba = parse({"--raw", "3x3", "--format", "rgba", "d"});
  ASSERT_TRUE(rgba.ok) << rgba.error;
  EXPECT_EQ(rgba.options.format, iudl::RGBA);
}

// Help is accepted although no input is given, which would otherwise be the error "no input".
TEST(Options, HelpNeedsNoInput) {
  for (const char* h : {"-h", "--help"}) {
    const ParseResult r = parse({h});
    ASSERT_TRUE(r.ok) << h;
    EXPECT_TRUE(r.options.help);
  }
  EXPECT_NE(scene_detect::usage_text().find("--annotate DIR"), std::string::npos);
}

// A bound that was not given stays 0, so a count, a time or both may limit a benchmark, and fps 0
// means no pacing. The last case has --fps before --bench, so the rule that --fps needs a
// benchmark must look at the complete line.
TEST(Options, BenchmarkBoundsAndPacing) {
  const struct {
    std::vector<std::string> args;
    int bench;
    double seconds;
    double fps;
  } cases[] = {
      {{"--bench", "20", "x"}, 20, 0, 0},
      {{"--bench-seconds", "1.5", "x"}, 0, 1.5, 0},
      {{"--bench", "100", "--bench-seconds=2", "x"}, 100, 2, 0},
      {{"--bench-seconds", "0.5", "--fps", "29.97", "x"}, 0, 0.5, 29.97},
      {{"--fps=30", "--bench", "60", "x"}, 60, 0, 30},
  };
  for (const auto& c : cases) {
    const ParseResult r = parse(c.args);
    ASSERT_TRUE(r.ok) << c.args[0] << ": " << r.error;
    EXPECT_EQ(r.options.bench, c.bench) << c.args[0];
    EXPECT_DOUBLE_EQ(r.options.bench_seconds, c.seconds) << c.args[0];
    EXPECT_DOUBLE_EQ(r.options.fps, c.fps) << c.args[0];
  }
  // A time-bounded benchmark takes warm-up runs as a counted one does.
  EXPECT_TRUE(parse({"--bench-seconds", "1", "--warmup", "3", "x"}).ok);
}

TEST(Options, VersionNeedsNoInput) {
  const ParseResult r = parse({"--version"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.options.version);
  EXPECT_FALSE(r.options.help);
}

// The labels file stands in for the inputs, so an empty input list is no error here. Naming a
// picture as well is refused, as the table of bad lines shows.
TEST(Options, EvalTakesItsPicturesFromTheLabelsFile) {
  const ParseResult r = parse({"--eval", "labels.tsv", "--mode", "frame"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.eval_file, "labels.tsv");
  EXPECT_TRUE(r.options.inputs.empty());
  EXPECT_NE(scene_detect::usage_text().find("--eval LABELS"), std::string::npos);
}

// The reason is searched for inside the message, so the wording around it may change without
// breaking a case, while a refusal for some other reason still fails.
TEST(Options, BadCommandLinesAreRefusedWithTheReason) {
  // Most cases carry an input "x" so that the missing input is not what gets reported. Numbers are
  // tried below and above their range and with trailing text: "3a" must not be read as 3, and
  // "nan" and "inf" must not pass as a time or a rate. The 641x480 case has no --format and is
  // refused for its odd width under the NV21 default.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{}, "no input"},
      {{"--frobnicate", "x"}, "unknown option '--frobnicate'"},
      {{"-x", "x"}, "unknown option '-x'"},
      {{"--mode", "night", "x"}, "--mode must be"},
      {{"--mode"}, "--mode needs"},
      {{"--top", "-1", "x"}, "--top must be"},
      {{"--top", "40", "x"}, "--top must be"},
      {{"--top", "3a", "x"}, "--top must be"},
      {{"--bench", "0", "x"}, "--bench must be"},
      {{"--raw", "640", "x"}, "--raw must be a size"},
      {{"--raw", "0x480", "x"}, "--raw must be a size"},
      {{"--raw", "640x", "x"}, "--raw must be a size"},
      {{"--raw", "99999x2", "x"}, "--raw must be a size"},
      {{"--raw", "641x480", "x"}, "even width and height"},
      {{"--raw", "640x481", "--format", "nv12", "x"}, "even width and height"},
      {{"--format", "yuv420", "x"}, "--format must be"},
      {{"--orientation", "45", "x"}, "--orientation must be"},
      {{"--orientation", "360", "x"}, "--orientation must be"},
      {{"--every", "0", "x"}, "--every must be"},
      {{"--timeout", "0", "x"}, "--timeout must be"},
      {{"--timeout", "nan", "x"}, "--timeout must be"},
      {{"--json=yes", "x"}, "--json takes no value"},
      {{"--models=", "x"}, "--models needs a directory"},
      {{"--meta", "a.json", "--meta-dir", "m", "x"}, "exclude each other"},
      {{"--bench-seconds", "0", "x"}, "--bench-seconds must be"},
      {{"--bench-seconds", "-1", "x"}, "--bench-seconds must be"},
      {{"--bench", "5", "--fps", "0", "x"}, "--fps must be"},
      {{"--bench", "5", "--fps", "inf", "x"}, "--fps must be"},
      {{"--fps", "30", "x"}, "--fps needs --bench"},
      {{"--warmup", "2", "x"}, "--warmup needs --bench"},
      {{"--version=1"}, "--version takes no value"},
      {{"--eval", "l.tsv", "x.png"}, "--eval takes its pictures from the labels file, not from 'x.png'"},
      {{"--eval", "l.tsv", "--json"}, "--eval and --json exclude each other"},
      {{"--eval="}, "--eval needs a labels file"},
  };
  for (const auto& c : cases) {
    const ParseResult r = parse(c.args);
    // Only for the failure message: the whole command line, since the first argument alone would
    // not tell the --bench or --raw cases apart.
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_FALSE(r.ok) << joined;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << joined << "-> " << r.error;
  }
}
