// The built program, run as a user runs it: exit status, standard output, standard error, files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Both directories come from macros that this file uses without defining, so the tests do not
// depend on the working directory they are started from.
const std::string kSamples = SCENE_DETECT_SAMPLES;
const std::string kModels = SCENE_DETECT_MODELS;

// The path is compared word for word with what the tool prints, as in `sample("sky") + ": 1
// record, execute "`, so it must be built exactly as it is passed on the command line.
std::string sample(const char* name) { return kSamples + "/" + name + ".png"; }

// Turns standard output into one value per line, so index i in a test is line i of the output. A
// line that does not parse is reported as a failure but still pushed, which keeps the count and
// the order true to what was printed.
std::vector<json> json_lines(const ToolRun& r) {
  std::vector<json> out;
  for (const std::string& line : r.out_lines()) {
    // The last argument turns exceptions off: bad input comes back as a discarded value instead of
    // ending the test with a throw, and the message below can quote the line.
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON on standard output: " << line;
    out.push_back(j);
  }
  return out;
}

// An MJPG video whose frames are the named samples, in order; false when it cannot be written.
bool write_clip(const std::string& path, const std::vector<std::string>& frames) {
  // The writer takes frames of the size it was opened with, so the named samples have to be 320 x
  // 240. The file is completed when the writer goes out of scope, which happens before the caller
  // starts the tool on it.
  cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, cv::Size(320, 240));
  if (!writer.isOpened()) return false;
  for (const std::string& name : frames) writer.write(cv::imread(sample(name.c_str())));
  return true;
}

// The category of the first record, the top tag, or -1 when the records array is empty. The object
// must have a "records" key: `operator[]` on a const json does not add a missing one, so do not
// call this on an error object without checking.
int first_category(const json& j) { return j["records"].empty() ? -1 : j["records"][0]["category"].get<int>(); }

// Picks the formula in nv21_frame. Video is the default there, so a test that wants bytes as the
// camera delivers them has to pass Full.
enum class Range { Full, Video };

// An NV21 frame of one colour, written by hand from the BT.601 formulas: video range (Y 16..235)
// as encoders write it, or full range as the camera hands it over.
std::string nv21_frame(int w, int h, int r, int g, int b, Range range = Range::Video) {
  int y = 0;
  int u = 0;
  int v = 0;
  if (range == Range::Video) {
    // Integer form, scaled by 256, with 128 added so that the shift rounds to nearest. For the sky
    // colour (70, 140, 235): Y = (28555 + 128 >> 8) + 16 = 112 + 16 = 128, U = 52 + 128 = 180 and
    // V = -37 + 128 = 91. The shift rounds a negative sum down, here -9422 / 256 = -36.8 to -37.
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
  } else {
    // The same sky colour in full range: luma is 20.93 + 82.18 + 26.79 = 129.9, so Y = 130, U =
    // 187 and V = 85. The extra 0.5 before each cast turns truncation into rounding; for the
    // chroma it is folded into 128.5.
    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    y = static_cast<int>(luma + 0.5);
    u = static_cast<int>((b - luma) / 1.772 + 128.5);
    v = static_cast<int>((r - luma) / 1.402 + 128.5);
  }
  // One luma byte per pixel. The width is widened before the multiplication, and values above 127
  // keep their bit pattern in the cast to char.
  std::string f(static_cast<std::size_t>(w) * h, static_cast<char>(y));
  // One chroma pair for each 2 x 2 block, V before U, which is what makes the layout NV21 and not
  // NV12. The sides must be even for the pairs to cover the picture. A 320 x 240 frame has 76800 +
  // 2 * 19200 = 115200 bytes.
  for (int i = 0; i < w * h / 4; ++i) {
    f += static_cast<char>(v);
    f += static_cast<char>(u);
  }
  return f;
}

}  // namespace

// Runs the whole sample directory at once and checks the shape of each JSON line first, then the
// answers picture by picture.
TEST(SceneDetectCli, SamplesAsJsonWithNothingElseOnStandardOutput) {
  // --log sends the library's lines to standard error; standard output must stay pure JSON.
  const ToolRun r = run_tool({"--json", "--log", "--models", kModels, kSamples});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = json_lines(r);
  // Fatal on purpose: the checks below look pictures up by name, and a missing name would insert a
  // null value into the map and then throw when its records are read.
  ASSERT_EQ(lines.size(), 6u) << r.out;
  std::map<std::string, json> by_name;
  for (const json& j : lines) {
    for (const char* key : {"file", "frame", "width", "height", "executed", "execute_ms", "records"})
      EXPECT_TRUE(j.contains(key)) << key << " in " << j.dump();
    // Every line names its context: layout, orientation, mode and the version the library reports.
    EXPECT_EQ(j["format"], "bgr");
    EXPECT_EQ(j["orientation"], 0);
    EXPECT_EQ(j["mode"], "ovx");
    EXPECT_EQ(j["model_version"], "V8");
    for (const json& rec : j["records"]) {
      for (const char* key : {"category", "name", "text", "score", "box"}) EXPECT_TRUE(rec.contains(key)) << key;
      for (const char* key : {"x", "y", "width", "height"}) EXPECT_TRUE(rec["box"].contains(key)) << key;
    }
    // Keyed by the file name without its extension ("/.../sky.png" becomes "sky"), so the checks
    // below do not rest on the order in which the directory is listed.
    by_name[fs::path(j["file"].get<std::string>()).stem().string()] = j;
  }
  EXPECT_EQ(first_category(by_name["sky"]), 32);
  EXPECT_EQ(by_name["sky"]["records"][0]["name"], "SCENE_SKY_BLUE");
  EXPECT_EQ(by_name["sky"]["records"][0]["text"], "Sky_Blue");
  EXPECT_EQ(first_category(by_name["greenery"]), 21);
  EXPECT_EQ(first_category(by_name["snow"]), 13);
  EXPECT_EQ(first_category(by_name["night"]), 14);
  EXPECT_EQ(first_category(by_name["sunset"]), 10);
  // A dark frame: the library answers "Invalid" and execute returns 0.
  EXPECT_EQ(by_name["dark"]["executed"], 0);
  EXPECT_EQ(by_name["dark"]["records"][0]["text"], "Invalid");
  EXPECT_EQ(by_name["sky"]["width"], 320);
  EXPECT_EQ(by_name["sky"]["executed"], 1);
  // Mode ovx stores every score as 0, which says nothing about the tag: the JSON has no score.
  EXPECT_TRUE(by_name["snow"]["records"][0]["score"].is_null()) << by_name["snow"].dump();
  EXPECT_EQ(by_name["snow"]["refused"], false);
  // Together with json_lines finding nothing but JSON above, this shows that the log was really
  // produced and went to the other stream.
  EXPECT_NE(r.err.find("QK Debug: Execute called."), std::string::npos) << "library log on standard error";
}

// The counterpart of the run above: no --log, so standard error must stay empty, and mode frame,
// so the score is a number. --top 1 cuts the list to the best tag.
TEST(SceneDetectCli, QuietByDefaultAndScoresInFrameMode) {
  const ToolRun r = run_tool({"--json", "--mode", "frame", "--top", "1", "--models", kModels, sample("snow")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no library log without --log";
  const std::vector<json> lines = json_lines(r);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]["records"].size(), 1u);
  EXPECT_EQ(first_category(lines[0]), 13);
  EXPECT_GT(lines[0]["records"][0]["score"].get<int>(), 50);
  EXPECT_EQ(lines[0]["mode"], "frame");
}

// Two runs of the benchmark on one picture, first as text and then as JSON, followed by an option
// that makes no sense without --bench.
TEST(SceneDetectCli, TextOutputAndBench) {
  const ToolRun r = run_tool({"--bench", "100", "--models", kModels, sample("sky")});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_GE(r.out_lines().size(), 2u) << r.out;
  // `rfind(prefix, 0) == 0` looks for the prefix at position 0 alone, so it is a "starts with"
  // test. The same idiom is used throughout this file.
  EXPECT_EQ(r.out_lines()[0].rfind("models: ", 0), 0u) << r.out;
  EXPECT_EQ(r.out_lines()[1].rfind(sample("sky") + ": 1 record, execute ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("1. Sky_Blue"), std::string::npos) << r.out;
  // The warm-up apart from the measured runs, the statistics of execute, the networks' own times
  // from the library's log (read although --log is not given), the open time and the memory.
  const std::vector<std::string> lines = r.out_lines();
  // Gives the first line that starts with the given text, or an empty string. Searching an empty
  // string finds nothing, so a missing line shows up as a failed expectation below and not as a
  // crash.
  const auto line_with = [&lines](const std::string& start) {
    for (const std::string& l : lines) {
      if (l.rfind(start, 0) == 0) return l;
    }
    return std::string();
  };
  EXPECT_NE(line_with("  warm-up: 1 run, "), "") << r.out;
  const std::string stats = line_with("  execute over 100 runs: ");
  for (const char* part : {"mean ", "std dev ", "min ", "median ", "max "})
    EXPECT_NE(stats.find(part), std::string::npos) << stats;
  const std::string networks = line_with("  networks, median per run: ");
  EXPECT_NE(networks.find("ovx_classifier "), std::string::npos) << r.out;
  EXPECT_NE(networks.find("ovx_detector "), std::string::npos) << r.out;
  EXPECT_NE(line_with("benchmark: models opened in ").find("peak resident memory "), std::string::npos) << r.out;
  // The networks' times above are taken from the library's log, yet none of that log may leak to
  // the user when --log was not asked for.
  EXPECT_EQ(r.err, "");

  // The JSON's execute_ms is the median of the measured runs, and the warm-up is counted apart.
  const ToolRun j = run_tool({"--json", "--bench", "9", "--warmup", "3", "--models", kModels, sample("sky")});
  ASSERT_EQ(j.status, 0) << j.err;
  const std::vector<json> frames = json_lines(j);
  // The frame's line, then the benchmark's summary over the run.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1]["summary"]["frames"], 1) << frames[1].dump();
  // Compared exactly, without a tolerance: over a single frame the summary's median is that
  // frame's own execute_ms.
  EXPECT_EQ(frames[1]["summary"]["median_ms"], frames[0]["execute_ms"]);
  const json& bench = frames[0]["bench"];
  EXPECT_EQ(bench["runs"], 9);
  EXPECT_EQ(bench["warmup_ms"].size(), 3u);
  EXPECT_EQ(frames[0]["execute_ms"], bench["median_ms"]);
  EXPECT_LE(bench["min_ms"].get<double>(), bench["median_ms"].get<double>());
  EXPECT_LE(bench["median_ms"].get<double>(), bench["max_ms"].get<double>());
  EXPECT_GT(bench["open_ms"].get<double>(), 0);
  EXPECT_GT(bench["peak_rss_mib"].get<double>(), 1);
  // Both networks run on every frame, and the detector's output is decoded.
  ASSERT_EQ(bench["networks"].size(), 3u) << bench.dump();
  // Sorted before comparing, so the order in which the networks are listed is left free. "decode +
  // nms" comes first because 'd' sorts before 'o'.
  std::vector<std::string> names;
  for (const json& n : bench["networks"]) names.push_back(n["name"]);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"decode + nms", "ovx_classifier", "ovx_detector"}));
  for (const json& n : bench["networks"]) {
    EXPECT_GT(n["median_ms"].get<double>(), 0) << n.dump();
    // In each run a step takes no longer than the execute around it, so the median over the runs
    // must keep that order too.
    EXPECT_LE(n["median_ms"].get<double>(), bench["median_ms"].get<double>()) << "a part of execute";
  }

  // A wrong combination of options is a usage error, status 2, and not a failed frame, status 1.
  const ToolRun no_bench = run_tool({"--warmup", "2", sample("sky")});
  EXPECT_EQ(no_bench.status, 2);
  EXPECT_NE(no_bench.err.find("--warmup needs --bench"), std::string::npos) << no_bench.err;
}

// Leaves out --models, so the tool has to find a model directory by itself. Greenery must get the
// same tag, 21, as in the runs where the demo is named explicitly.
TEST(SceneDetectCli, DefaultModelsAreTheInstalledDemo) {
  const ToolRun r = run_tool({"--json", sample("greenery")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = json_lines(r);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(first_category(lines[0]), 21);
}

TEST(SceneDetectCli, OutputsNameTheModelDirectoryAndTheNetworksTags) {
  // The copy has to come before the write: the recursive copy has no option for files that already
  // exist, so a file written first would make it fail. The write then replaces the copied info
  // file.
  sd_test::TempDir d;
  // A copy of the demo whose detector's info file gives no tag.
  fs::copy(kModels, d.path() + "/untagged", fs::copy_options::recursive);
  d.write("untagged/ovx_detector/ovx_detector_cnn.info", R"({"version_id": "v8"})");
  // The tool prints the model directory with links resolved. Without canonical here, a temporary
  // directory reached through a symbolic link would give a different string.
  const std::string demo = fs::canonical(kModels).string();
  const std::string untagged = fs::canonical(d.path() + "/untagged").string();
  // One row per model directory, with the same facts in both output forms. A missing tag reads
  // "without a tag" in the text and is null in the JSON, where the network's key stays present.
  const struct {
    std::string dir;
    std::string line;
    json tags;
  } cases[] = {
      {demo,
       "models: " + demo +
           " (ovx_classifier tag demo-colour-statistics-classifier, ovx_detector tag demo-empty-detector)",
       {{"ovx_classifier", "demo-colour-statistics-classifier"}, {"ovx_detector", "demo-empty-detector"}}},
      {untagged,
       "models: " + untagged + " (ovx_classifier tag demo-colour-statistics-classifier, ovx_detector without a tag)",
       {{"ovx_classifier", "demo-colour-statistics-classifier"}, {"ovx_detector", nullptr}}},
  };
  for (const auto& c : cases) {
    // Text: one line before the first frame's block.
    const ToolRun text = run_tool({"--models", c.dir, sample("sky"), sample("night")});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = text.out_lines();
    // One models line, then two lines for each of the two pictures: its heading and its one
    // record. The first picture's heading is therefore at index 1.
    ASSERT_EQ(lines.size(), 5u) << text.out;
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(lines[1].rfind(sample("sky") + ": ", 0), 0u) << text.out;
    // JSON: every frame's object carries them.
    const ToolRun j = run_tool({"--json", "--models", c.dir, sample("sky"), sample("night")});
    ASSERT_EQ(j.status, 0) << j.err;
    const std::vector<json> frames = json_lines(j);
    ASSERT_EQ(frames.size(), 2u) << j.out;
    // The whole object is compared, so an additional or missing key fails as well as a wrong
    // value.
    for (const json& f : frames) EXPECT_EQ(f["models"], (json{{"dir", c.dir}, {"tags", c.tags}})) << f.dump();
  }
}

// Three runs tell the cases apart: a failing detector with --log, the same one without it, and the
// demo's working detector with it.
TEST(SceneDetectCli, AFailedNetworkRunIsShownWithItsReasonUnderLog) {
  sd_test::TempDir d;
  // The demo classifier beside a detector whose every run fails.
  fs::copy(kModels + "/ovx_classifier", d.mkdir("m/ovx_classifier"), fs::copy_options::recursive);
  d.write("m/ovx_detector/ovx_detector_cnn.info", R"({"version_id": "v8", "tag": "failing"})");
  const std::string detector = d.write("m/ovx_detector/ovx_detector.json",
                                       R"({"input": {"width": 104, "height": 104},
      "layers": {"output": {"shape": [1, 3598, 37], "values": {"fill": -20}}}, "faults": {"execute": "fail"}})");
  // The runtime names the model by its resolved path, hence canonical. The file must already exist
  // at this point, since canonical throws for a missing path. The line feed at the end makes sure
  // that nothing follows the reason on its line.
  const std::string reason = "kelvra host runtime: execute of " + fs::canonical(detector).string() +
                             " failed: scripted failure of execute 0\n";
  const ToolRun logged = run_tool({"--json", "--log", "--models", d.path() + "/m", sample("sky")});
  ASSERT_EQ(logged.status, 0) << logged.err;
  EXPECT_NE(logged.err.find(reason), std::string::npos) << logged.err;
  // Without --log the run stays quiet; a failed detector finds nothing, like one that sees nothing.
  const ToolRun quiet = run_tool({"--json", "--models", d.path() + "/m", sample("sky")});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  ASSERT_EQ(json_lines(quiet).size(), 1u);
  // The classifier still supplies the sky's tag by itself, so the failed detector changes neither
  // the answer nor the status.
  EXPECT_EQ(first_category(json_lines(quiet)[0]), 32);
  // The demo's own detector runs: nothing of the kind is reported.
  const ToolRun demo = run_tool({"--json", "--log", "--models", kModels, sample("sky")});
  // Guards the first check: if the runtime's prefix were printed for healthy networks as well,
  // finding it there would prove little.
  EXPECT_EQ(demo.err.find("kelvra host runtime:"), std::string::npos) << demo.err;
}

// Covers a labels file with hits and a miss, the shipped labels in two modes, a file with misses
// alone, and labels files that must be turned down.
TEST(SceneDetectCli, EvalPrintsTheMissesAndTheAccuracy) {
  sd_test::TempDir d;
  // Placed beside the labels file, which lists it as plain "green.png": a relative name is
  // resolved against the labels file's directory, not the working directory. The samples are
  // listed by the path in kSamples.
  fs::copy_file(sample("greenery"), d.path() + "/green.png");
  // The demo's top tags: sky Sky_Blue, snow Snow, night Nightview, dark Invalid, greenery Greenery.
  const std::string labels =
      d.write("labels.tsv", "# picture, then its acceptable tags\n" + sample("sky") + "\tSky_Blue\n" + sample("snow") +
                                "\tSky_Blue,Snow\n\n" + sample("night") + "\tSunrise_Sunset,Sky_Blue\n" +
                                sample("dark") + "\tInvalid\r\ngreen.png\tGreenery\n");
  const ToolRun r = run_tool({"--eval", labels, "--models", kModels});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = r.out_lines();
  // Five pictures, one miss: night's top tag is in neither of its acceptable tags, so 4/5 = 80.0%.
  // Snow passes on the second of its two tags. The comment, the empty line and the CR LF ending
  // must not count as pictures or spoil a tag.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0].rfind("models: ", 0), 0u) << r.out;
  EXPECT_EQ(lines[1], "miss: " + sample("night") + ": top Nightview, acceptable Sunrise_Sunset,Sky_Blue");
  EXPECT_EQ(lines[2], "accuracy: 4/5 (80.0%)");
  // The labels shipped beside the samples, which the README quotes.
  for (const char* mode : {"ovx", "frame"}) {
    const ToolRun shipped = run_tool({"--eval", kSamples + "/labels.tsv", "--mode", mode, "--models", kModels});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    // The leading line feed ties the text to the start of a line, so it cannot match the tail of
    // another one.
    EXPECT_NE(shipped.out.find("\naccuracy: 6/6 (100.0%)\n"), std::string::npos) << mode << "\n" << shipped.out;
  }
  // Every picture a miss: still status 0.
  const ToolRun none = run_tool({"--eval", d.write("none.tsv", "green.png\tSnow\n"), "--models", kModels});
  // The status tells whether the evaluation could be done, not how well the models did.
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_NE(none.out.find("miss: " + d.path() + "/green.png: top Greenery, acceptable Snow\naccuracy: 0/1 (0.0%)\n"),
            std::string::npos)
      << none.out;

  const struct {
    std::string file;
    std::string message;
  } bad[] = {
      {d.write("no_tab.tsv", "green.png Greenery\n"),
       "no_tab.tsv:1: expected a picture, a tab and its acceptable tags"},
      {d.write("empty_tag.tsv", "# x\ngreen.png\tGreenery,\n"), "empty_tag.tsv:2: an empty tag"},
      {d.write("twice.tsv", "green.png\tGreenery\ngreen.png\tSnow\n"), "twice.tsv:2: '"},
      {d.write("empty.tsv", "# nothing\n"), "lists no picture"},
      {d.path() + "/absent.tsv", "cannot read the labels file"},
  };
  // Each of these is a usage error. Standard output stays empty, without even the models line, so
  // the labels are judged before anything is printed.
  for (const auto& c : bad) {
    const ToolRun b = run_tool({"--eval", c.file, "--models", kModels});
    EXPECT_EQ(b.status, 2) << c.file;
    EXPECT_NE(b.err.find(c.message), std::string::npos) << c.message << " in " << b.err;
    EXPECT_EQ(b.out, "");
  }
}

// The letters in front of the names fix the order: the files are expected sorted by name, which
// puts the unreadable one between two good ones and shows that the run carries on past it.
TEST(SceneDetectCli, OneBadFileInADirectoryIsReportedAndSkipped) {
  sd_test::TempDir d;
  fs::copy_file(sample("sky"), d.path() + "/a_sky.png");
  d.write("b_broken.png", "this is not a picture");
  fs::copy_file(sample("night"), d.path() + "/c_night.png");
  const ToolRun r = run_tool({"--json", "--models", kModels, d.path()});
  // One unreadable file is enough for status 1, although the two others were processed.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("b_broken.png"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("skipped"), std::string::npos) << r.err;
  const std::vector<json> lines = json_lines(r);
  // Three lines for three files: the bad one is represented by an object with an "error" key, so
  // the lines still correspond to the inputs.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(first_category(lines[0]), 32);
  EXPECT_TRUE(lines[1].contains("error"));
  EXPECT_EQ(lines[1]["file"], d.path() + "/b_broken.png");
  EXPECT_EQ(first_category(lines[2]), 14) << "the run goes on after the bad file";
}

TEST(SceneDetectCli, UnreadableInputsGiveStatusOne) {
  const ToolRun missing = run_tool({"--models", kModels, "/nonexistent/picture.png"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read '/nonexistent/picture.png'"), std::string::npos) << missing.err;
  // In text form an input that cannot be read leaves no trace on standard output, not even the
  // models line; it shows up on standard error alone.
  EXPECT_EQ(missing.out, "");
  // With --json the missing input is an error object among the results.
  const ToolRun mixed = run_tool({"--json", "--models", kModels, "/nonexistent/picture.png", sample("sky")});
  EXPECT_EQ(mixed.status, 1);
  const std::vector<json> lines = json_lines(mixed);
  ASSERT_EQ(lines.size(), 2u) << mixed.out;
  EXPECT_EQ(lines[0]["file"], "/nonexistent/picture.png");
  EXPECT_EQ(lines[0]["error"], "no such file or directory");
  EXPECT_EQ(first_category(lines[1]), 32);
}

// Status 3 stands for models that cannot be started. Each case also checks that the message names
// the module at fault and what is wrong with it.
TEST(SceneDetectCli, ModelDirectoriesThatDoNotInitialize) {
  sd_test::TempDir d;
  // Info files but no networks: both opens fail and the callback reports false.
  d.write("broken/ovx_classifier/ovx_classifier_cnn.info", R"({"version_id": "v8"})");
  d.write("broken/ovx_detector/ovx_detector_cnn.info", R"({"version_id": "v8"})");
  d.mkdir("empty");
  // A model file that is no model, beside a good detector.
  fs::copy(kModels, d.path() + "/garbled", fs::copy_options::recursive);
  d.write("garbled/ovx_classifier/ovx_classifier.onnx", "not a network");
  // Mode video opens the detector as well.
  fs::copy(kModels + "/ovx_classifier", d.mkdir("classifier_only/ovx_classifier"), fs::copy_options::recursive);
  // The extra arguments of a case come between the model directory and the picture. Its messages
  // must all occur in standard error, in any order.
  const struct {
    std::string dir;
    std::vector<std::string> args;
    std::vector<std::string> messages;
  } cases[] = {
      {d.path() + "/broken",
       {},
       {"did not initialize", "ovx_classifier: no ovx_classifier.onnx, .prototxt or .json",
        "ovx_detector: no ovx_detector.onnx", "run with --log to see why"}},
      {d.path() + "/empty", {}, {"did not initialize", "ovx_classifier: no directory", "ovx_detector: no directory"}},
      {d.path() + "/absent", {}, {"does not exist"}},
      {d.path() + "/garbled", {}, {"(mode ovx): ovx_classifier: the runtime did not open the model file '"}},
      {d.path() + "/classifier_only",
       {"--mode", "video"},
       {"no module 'ovx_detector'", "(mode video): ovx_detector: no directory"}},
      // With --log the host runtime's own reason comes too.
      {d.path() + "/garbled", {"--log"}, {"kelvra host runtime: malformed model file", "the log above says more"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--json", "--models", c.dir};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(sample("sky"));
    const ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 3) << c.dir << "\n" << r.err;
    for (const std::string& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << m << " in\n" << r.err;
    // Even with --json nothing is printed: the failure is found before the first frame, so there
    // is no result to report.
    EXPECT_EQ(r.out, "") << c.dir;
  }
  // The garbled classifier is named, the good detector is not.
  const ToolRun garbled = run_tool({"--models", d.path() + "/garbled", sample("sky")});
  // A message that listed each module regardless of its state would pass the table above; this
  // rules it out.
  EXPECT_EQ(garbled.err.find("ovx_detector"), std::string::npos) << garbled.err;
}

TEST(SceneDetectCli, ModelsThatNeverReportTimeOut) {
  sd_test::TempDir d;
  // Both networks are well-formed and would open, but after a scripted delay of 5000 ms. The run
  // below waits 0.3 s, so it has to give up long before either one is ready.
  for (const char* m : {"ovx_classifier", "ovx_detector"}) {
    d.write(std::string("slow/") + m + "/" + m + "_cnn.info", R"({"version_id": "v8"})");
    d.write(std::string("slow/") + m + "/" + m + ".json",
            R"({"input": {"width": 8, "height": 8}, "layers": {"prob": {"shape": [1, 1133], "values": {"fill": 0}},
                "output": {"shape": [1, 3598, 37], "values": {"fill": -20}}}, "faults": {"open_delay_ms": 5000}})");
  }
  const ToolRun r = run_tool({"--timeout", "0.3", "--models", d.path() + "/slow", sample("sky")});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("did not report within 0.3 s"), std::string::npos) << r.err;
}

// Four usage errors: an unknown mode, --bench without its number, no input at all, and a raw size
// with an odd width, which cannot be divided into 2 x 2 chroma blocks.
TEST(SceneDetectCli, BadOptionsGiveStatusTwo) {
  // The first element spells out its type because the type of the braced list is deduced from it;
  // the bare braces after it would give the compiler nothing to go on.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--mode", "sideways", "x.png"}, {"--bench"}, {}, {"--raw", "641x480", "x"}}) {
    const ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("Try 'scene-detect --help'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Asked for, the usage text is a result: status 0 and standard output. After a mistake only a
  // hint to it appears, on standard error.
  const ToolRun help = run_tool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: scene-detect"), std::string::npos);
}

// Follows the same two colours through both ranges: the tags must be right in either case and the
// scores must agree, and a file of the wrong length must be turned down.
TEST(SceneDetectCli, RawNv21DumpsInEitherRange) {
  sd_test::TempDir d;
  // Sky blue, then a grass green: two frames back to back, as a camera hands them over (full
  // range) and as a video tool writes them (video range).
  const std::string camera = d.write(
      "camera.nv21", nv21_frame(320, 240, 70, 140, 235, Range::Full) + nv21_frame(320, 240, 40, 150, 40, Range::Full));
  const std::string dumped =
      d.write("dumped.nv21", nv21_frame(320, 240, 70, 140, 235) + nv21_frame(320, 240, 40, 150, 40));
  for (const auto& args :
       {std::vector<std::string>{camera}, {"--range", "full", camera}, {"--range", "video", dumped}}) {
    // The first set of arguments has no --range at all and must behave like "full", which is how
    // camera.nv21 was written. The dump's path is last in each set, so it ends up last on the
    // command line.
    std::vector<std::string> all = {"--json",  "--mode",   "frame", "--top",    "1",    "--raw",
                                    "320x240", "--format", "nv21",  "--models", kModels};
    all.insert(all.end(), args.begin(), args.end());
    const ToolRun r = run_tool(all);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> lines = json_lines(r);
    // The number of frames follows from the file's length: 230400 bytes at 115200 bytes a frame
    // make two.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["frame"], 0);
    EXPECT_EQ(lines[1]["frame"], 1);
    EXPECT_EQ(lines[0]["width"], 320);
    EXPECT_EQ(first_category(lines[0]), 32) << args.front();
    EXPECT_EQ(first_category(lines[1]), 21) << args.front();
  }
  // The same colours reach the detector either way: the converted dump scores as the camera's.
  const ToolRun as_camera =
      run_tool({"--json", "--mode", "frame", "--top", "1", "--raw", "320x240", "--models", kModels, camera});
  const ToolRun converted = run_tool(
      {"--json", "--mode", "frame", "--top", "1", "--raw", "320x240", "--range", "video", "--models", kModels, dumped});
  const std::vector<json> a = json_lines(as_camera);
  const std::vector<json> b = json_lines(converted);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // A tolerance of two points, because the two dumps were rounded to bytes in different ranges
    // and the converted one is rounded once more.
    EXPECT_NEAR(a[i]["records"][0]["score"].get<int>(), b[i]["records"][0]["score"].get<int>(), 2) << "frame " << i;
  }

  // Leaves 115200 - 1000 = 114200 bytes, less than one frame. Such a dump counts as an unreadable
  // input, status 1, and not as a usage error.
  const std::string cut = d.write("cut.nv21", nv21_frame(320, 240, 0, 0, 0).substr(1000));
  const ToolRun bad = run_tool({"--json", "--raw", "320x240", "--models", kModels, cut});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("not a whole number of 320x240 nv21 frames"), std::string::npos) << bad.err;
}

TEST(SceneDetectCli, RawDumpEveryNthFrame) {
  sd_test::TempDir d;
  // Five frames: sky, green, sky, green, sky. Every second one is sky.
  std::string frames;
  // The colours alternate, so the tag tells which frame was really read: even numbers are sky, odd
  // ones green.
  for (int i = 0; i < 5; ++i) {
    frames += i % 2 ? nv21_frame(64, 48, 40, 150, 40, Range::Full) : nv21_frame(64, 48, 70, 140, 235, Range::Full);
  }
  const std::string dump = d.write("five.nv21", frames);
  const ToolRun r = run_tool({"--json", "--raw", "64x48", "--every", "2", "--models", kModels, dump});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = json_lines(r);
  // Frames 0, 2 and 4 of five. The "frame" in the output is the position in the dump, not a count
  // of the frames processed.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i]["frame"], 2 * i);
    EXPECT_EQ(first_category(lines[i]), 32) << "frame " << 2 * i;
  }
  const ToolRun third = run_tool({"--json", "--raw", "64x48", "--every", "3", "--models", kModels, dump});
  const std::vector<json> two = json_lines(third);
  ASSERT_EQ(two.size(), 2u) << third.out;
  // A step of 3 takes frames 0 and 3. Frame 3 is odd and therefore green, so reading from the
  // wrong offset would show here, while with a step of 2 all the frames taken are sky.
  EXPECT_EQ(two[1]["frame"], 3);
  EXPECT_EQ(first_category(two[1]), 21);
}

// Converts one picture to each layout and hands it over with an orientation. The tag must survive
// both, and the output must name the layout used, not the file's own.
TEST(SceneDetectCli, PicturesConvertedToCameraLayouts) {
  for (const char* format : {"nv21", "nv12", "rgba"}) {
    const ToolRun r =
        run_tool({"--json", "--format", format, "--orientation", "90", "--models", kModels, sample("sunset")});
    ASSERT_EQ(r.status, 0) << format << r.err;
    const std::vector<json> lines = json_lines(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(first_category(lines[0]), 10) << format;
    EXPECT_EQ(lines[0]["format"], format);
    EXPECT_EQ(lines[0]["orientation"], 90);
  }
}

TEST(SceneDetectCli, CameraLayoutsGiveTheDetectorThePicturesColours) {
  // Mode frame reports scores: a picture handed over in any layout must be scored as the picture
  // itself (dark stays dark, sky stays sky), within a point or two for the 4:2:0 chroma.
  const auto top = [](const std::string& format, const std::string& input) {
    const ToolRun r =
        run_tool({"--json", "--mode", "frame", "--top", "1", "--format", format, "--models", kModels, input});
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in a
    // lambda that returns one.
    EXPECT_EQ(r.status, 0) << r.err;
    return json_lines(r);
  };
  // The pictures in plain BGR, which needs no chroma subsampling, serve as the measure for the
  // other layouts.
  const std::vector<json> reference = top("bgr", kSamples);
  ASSERT_EQ(reference.size(), 6u);
  for (const char* format : {"nv21", "nv12", "rgba"}) {
    const std::vector<json> lines = top(format, kSamples);
    // The lines are compared index by index, so a different count must stop the test here.
    ASSERT_EQ(lines.size(), reference.size()) << format;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Catches a dark picture that a wrong range would lift into being processed: its "executed"
      // is 0 in the reference and has to stay 0.
      EXPECT_EQ(lines[i]["executed"], reference[i]["executed"]) << format << " " << lines[i]["file"];
      EXPECT_EQ(first_category(lines[i]), first_category(reference[i])) << format << " " << lines[i]["file"];
      EXPECT_NEAR(lines[i]["records"][0]["score"].get<int>(), reference[i]["records"][0]["score"].get<int>(), 2)
          << format << " " << lines[i]["file"];
    }
  }
}

// --range is refused for a picture file, for a raw layout without YUV bytes, and for a value other
// than the two ranges. The message must name the option in all three cases.
TEST(SceneDetectCli, RangeIsForRawYuvDumpsOnly) {
  for (const auto& args : {std::vector<std::string>{"--range", "video", "x.png"},
                           {"--raw", "64x48", "--format", "bgr", "--range", "full", "x"},
                           {"--raw", "64x48", "--range", "studio", "x"}}) {
    const ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("--range"), std::string::npos) << r.err;
  }
}

TEST(SceneDetectCli, AnnotatedCopies) {
  sd_test::TempDir d;
  const std::string out = d.path() + "/annotated";
  const ToolRun r = run_tool({"--annotate", out, "--models", kModels, kSamples});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"sky", "greenery", "snow", "night", "sunset", "dark"}) {
    const cv::Mat original = cv::imread(sample(name));
    // The copy keeps the input's full name and adds ".png" to it, so sky.png becomes sky.png.png.
    const cv::Mat annotated = cv::imread(out + "/" + name + ".png.png");
    ASSERT_FALSE(annotated.empty()) << name;
    EXPECT_EQ(annotated.size(), original.size()) << name;
    // The sum of all differences is above 0 as soon as one pixel has changed. This holds for the
    // dark picture too, whose record is "Invalid".
    EXPECT_GT(cv::norm(annotated, original, cv::NORM_L1), 0) << name << ": a label is drawn";
  }
}

// Names can clash in two ways: equal file names from different directories, and equal stems with
// different extensions. Each is tried, the second also with raw dumps.
TEST(SceneDetectCli, AnnotatedCopiesNeverShareAName) {
  sd_test::TempDir d;
  fs::copy_file(sample("sky"), d.mkdir("a") + "/x.png");
  fs::copy_file(sample("night"), d.mkdir("b") + "/x.png");
  cv::imwrite(d.path() + "/x.jpg", cv::imread(sample("snow")));
  const std::string out = d.path() + "/annotated";
  const ToolRun r = run_tool(
      {"--annotate", out, "--models", kModels, d.path() + "/a/x.png", d.path() + "/b/x.png", d.path() + "/x.jpg"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each input has its own copy: the night picture is not written over the sky picture.
  const cv::Mat sky = cv::imread(out + "/x.png.png");
  const cv::Mat night = cv::imread(out + "/x.png~2.png");
  ASSERT_FALSE(sky.empty());
  ASSERT_FALSE(night.empty());
  // Channel 0 is blue in OpenCV's order. The margin of 50 levels separates the two pictures
  // clearly enough that the drawn labels cannot blur the result.
  EXPECT_GT(cv::mean(sky)[0], cv::mean(night)[0] + 50) << "the blue sky is the first copy";
  // Keeping the extension is what prevents a clash here: x.jpg gives x.jpg.png, so it needs no
  // "~2".
  EXPECT_TRUE(fs::exists(out + "/x.jpg.png"));
  // Raw dumps of one name in two layouts.
  const std::string nv21 = d.write("home.nv21", nv21_frame(64, 48, 70, 140, 235, Range::Full));
  const std::string nv12 = d.write("home.nv12", nv21_frame(64, 48, 70, 140, 235));
  // A run has one --format, so the two layouts need two runs into the same directory. The names of
  // the copies are what is checked, not their colours.
  const ToolRun raw = run_tool({"--annotate", out, "--raw", "64x48", "--models", kModels, nv21});
  const ToolRun raw12 = run_tool({"--annotate", out, "--raw", "64x48", "--format", "nv12", "--models", kModels, nv12});
  ASSERT_EQ(raw.status, 0) << raw.err;
  ASSERT_EQ(raw12.status, 0) << raw12.err;
  EXPECT_TRUE(fs::exists(out + "/home.nv21_f000000.png"));
  EXPECT_TRUE(fs::exists(out + "/home.nv12_f000000.png"));
}

TEST(SceneDetectCli, AnnotationsDrawWhatTopPrints) {
  sd_test::TempDir d;
  // Mode frame reports all 36 tags, two of them scored above 0. With --top 1 the copy carries one
  // label and the count of the other found one; with --top 0 the two labels, not the 34 tags
  // scored 0. Nothing further down the picture either way.
  const struct {
    const char* top;
    const char* printed;
  } cases[] = {{"1", "(35 more)"}, {"0", "36 records"}};
  for (const auto& c : cases) {
    const std::string out = d.path() + "/ann" + c.top;
    const ToolRun r =
        run_tool({"--annotate", out, "--mode", "frame", "--top", c.top, "--models", kModels, sample("snow")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << r.out;
    const cv::Mat original = cv::imread(sample("snow"));
    const cv::Mat annotated = cv::imread(out + "/snow.png.png");
    ASSERT_EQ(annotated.size(), original.size());
    // The lower half of the picture. Taking rows - rows / 2 as the height also reaches the last
    // row when the number of rows is odd; for 240 rows it is rows 120 to 239.
    const cv::Rect lower(0, original.rows / 2, original.cols, original.rows - original.rows / 2);
    EXPECT_GT(cv::norm(annotated, original, cv::NORM_L1), 0);
    // A largest difference of 0 means that not one pixel below the middle was touched. An exact
    // comparison works because both the sample and its copy are PNG files, which lose nothing.
    EXPECT_EQ(cv::norm(annotated(lower), original(lower), cv::NORM_INF), 0)
        << "labels beyond the two lines, --top " << c.top;
  }
}

TEST(SceneDetectCli, VideoEveryNthFrame) {
  sd_test::TempDir d;
  const std::string video = d.path() + "/clip.avi";
  ASSERT_TRUE(write_clip(video, {"sky", "sky", "sky", "greenery", "greenery", "greenery"}));
  const ToolRun r = run_tool({"--json", "--every", "2", "--annotate", d.path() + "/ann", "--models", kModels, video});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = json_lines(r);
  // Frames 0, 2 and 4 of six. Frames 0 to 2 are sky and 3 to 5 greenery, so the last one taken
  // must carry the other tag, and its copy is named by its number in the video, 000004.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0]["frame"], 0);
  EXPECT_EQ(lines[1]["frame"], 2);
  EXPECT_EQ(lines[2]["frame"], 4);
  EXPECT_EQ(first_category(lines[0]), 32);
  EXPECT_EQ(first_category(lines[2]), 21);
  EXPECT_TRUE(fs::exists(d.path() + "/ann/clip.avi_f000004.png"));
}

// Runs the tool with a terminal in place of a pipe, because the progress bar and the library's log
// then share standard error and must not run into each other.
TEST(SceneDetectCli, TheTerminalGetsABarThatEndsAtTheTotalAndLogLinesOfTheirOwn) {
  sd_test::TempDir d;
  const std::string video = d.path() + "/clip.avi";
  ASSERT_TRUE(write_clip(video, std::vector<std::string>(40, "sky")));
  const ToolRun r = run_tool_on_terminal({"--log", "--models", kModels, video});
  ASSERT_EQ(r.status, 0) << r.err;
  // The terminal's line discipline turns each line feed into CR LF.
  std::string err = r.err;
  // Replaces the pairs one at a time until none is left. A lone carriage return stays as it is,
  // which matters below: it is how the bar's drawings are recognised.
  for (std::size_t at; (at = err.find("\r\n")) != std::string::npos;) err.replace(at, 2, "\n");
  EXPECT_NE(err.find("40/40"), std::string::npos) << "the bar ends at the total";
  // The run takes well under three seconds: a bar redrawn four times a second at most.
  int drawings = 0;
  // A drawing starts with a carriage return and the bar's opening bracket. The sequence that
  // clears the bar has an escape character between the two, so it is not counted. Four drawings a
  // second over three seconds give the limit of 12.
  for (std::size_t at = err.find("\r["); at != std::string::npos; at = err.find("\r[", at + 1)) ++drawings;
  EXPECT_GE(drawings, 1);
  EXPECT_LE(drawings, 12) << "not once per frame";
  // Every library line starts a line of its own: after a line feed or a cleared bar.
  int log_lines = 0;
  for (std::size_t at = err.find("ZazivOrizudUZI_OVX"); at != std::string::npos;
       at = err.find("ZazivOrizudUZI_OVX", at + 1)) {
    ++log_lines;
    // Three ways to be at the start of a line: the start of the output, after a line feed, or
    // after the four characters that return the cursor and erase the line. The test for at >= 4
    // keeps the subtraction from wrapping below zero.
    const bool own_line = at == 0 || err[at - 1] == '\n' || (at >= 4 && err.compare(at - 4, 4, "\r\033[K") == 0);
    EXPECT_TRUE(own_line) << "at " << at << ": ..." << err.substr(at >= 60 ? at - 60 : 0, 80);
    // One misplaced line is enough for the report; the rest would probably repeat it for each of
    // the 40 frames.
    if (!own_line) break;
  }
  // More log lines than frames, so the check above has looked at lines from all along the run and
  // did not pass for want of any.
  EXPECT_GT(log_lines, 40);
  EXPECT_EQ(json_lines(run_tool({"--json", "--models", kModels, video})).size(), 40u);
}

TEST(SceneDetectCli, DecoderWarningsNameTheirFile) {
  sd_test::TempDir d;
  // A PNG with a text chunk whose checksum is wrong: the PNG library warns and reads on.
  std::ifstream in(sample("sky"), std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the statement would
  // declare a function instead of a string.
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Where the PNG's first chunk ends: 8 bytes of signature, then the header chunk with 4 of
  // length, 4 of type, 13 of data and 4 of checksum, 33 in all. The new chunk has to go after it,
  // since the header must come first.
  const std::size_t after_header = 8 + 4 + 4 + 13 + 4;
  // Length, type with data, and checksum. The length 0x0b is 11: "Comment", a zero byte and "abc"
  // are 7 + 1 + 3. With the 4 letters of the type that makes 15. The sizes are passed explicitly
  // because a string built from a plain literal would end at the first zero byte.
  const std::string chunk = std::string("\0\0\0\x0b", 4) + std::string("tEXtComment\0abc", 15) + std::string(4, '\0');
  const std::string broken = d.write("odd.png", png.substr(0, after_header) + chunk + png.substr(after_header));
  const ToolRun r = run_tool({"--models", kModels, broken, sample("night")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("scene-detect: '" + broken + "': libpng warning: tEXt: CRC error"), std::string::npos) << r.err;
  // Every decoder line is under the file's name (here: one).
  int named = 0;
  int bare = 0;
  for (std::size_t at = r.err.find("libpng"); at != std::string::npos; at = r.err.find("libpng", at + 1)) {
    // Looks backwards for the end of the quoted file name. It counts as named only if "': " stands
    // directly before "libpng", that is, starts three characters earlier.
    ++(r.err.rfind("': ", at) == at - 3 ? named : bare);
  }
  EXPECT_EQ(named, 1) << r.err;
  EXPECT_EQ(bare, 0) << r.err;
  // The warning does not cost the picture its result: it is still read and tagged as sky.
  EXPECT_NE(r.out.find("1. Sky_Blue"), std::string::npos) << r.out;
}

// Metadata reaches the library by two routes, one file for the whole run and one file per picture.
// Each has a picture without metadata to compare with, and a file that does not parse is refused
// at the end.
TEST(SceneDetectCli, FaceMetadataReachesTheDetector) {
  sd_test::TempDir d;
  // A face covering much of a 320x240 frame whose sensor is the frame itself.
  const std::string meta = d.write("faces.json", R"({"active_array": [0, 0, 320, 240],
      "crop_region": [0, 0, 320, 240],
      "faces": [{"box": [100, 40, 220, 200], "score": 99}]})");
  const ToolRun with = run_tool({"--json", "--log", "--meta", meta, "--models", kModels, sample("greenery")});
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_NE(with.err.find("Face Debug: faceNum is 1"), std::string::npos) << with.err;
  // One large face: the frame is reported as that face, with its box in frame coordinates.
  const std::vector<json> lines = json_lines(with);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]["records"].size(), 1u) << with.out;
  EXPECT_EQ(first_category(lines[0]), 38);
  // The file gives the box by its corners and the output by position and size: 220 - 100 = 120 and
  // 200 - 40 = 160. Sensor, crop region and frame are all 320 x 240, so no scaling enters these
  // numbers.
  EXPECT_EQ(lines[0]["records"][0]["box"], (json{{"x", 100}, {"y", 40}, {"width", 120}, {"height", 160}}));
  // Without the metadata the same picture is greenery.
  const ToolRun without = run_tool({"--json", "--models", kModels, sample("greenery")});
  EXPECT_EQ(first_category(json_lines(without).at(0)), 21);
  // Per frame: night.png has its own file in the directory, sky.png none.
  fs::copy_file(meta, d.mkdir("per_frame") + "/night.json");
  // The metadata file is matched by the picture's name without its extension. Night is the one
  // with a file and must come out as the face, 38, while sky keeps its own tag: the face may not
  // carry over to the next picture.
  const ToolRun per_frame =
      run_tool({"--json", "--meta-dir", d.path() + "/per_frame", "--models", kModels, sample("night"), sample("sky")});
  ASSERT_EQ(per_frame.status, 0) << per_frame.err;
  const std::vector<json> both = json_lines(per_frame);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(first_category(both[0]), 38);
  EXPECT_EQ(first_category(both[1]), 32);

  const ToolRun broken_meta = run_tool({"--meta", d.write("bad.json", "{"), sample("sky")});
  EXPECT_EQ(broken_meta.status, 2);
  EXPECT_NE(broken_meta.err.find("bad.json"), std::string::npos) << broken_meta.err;
}

// The three frames show the same sky picture, so a difference in the tags can come from the
// metadata alone. Both spellings of a frame's number must be found, and a frame without a file
// must go on without faces.
TEST(SceneDetectCli, MetadataDirectoryNamesOfVideoFrames) {
  sd_test::TempDir d;
  const std::string video = d.path() + "/clip.avi";
  ASSERT_TRUE(write_clip(video, std::vector<std::string>(3, "sky")));
  const std::string face = R"({"active_array": [0, 0, 320, 240], "crop_region": [0, 0, 320, 240],
      "faces": [{"box": [100, 40, 220, 200], "score": 99}]})";
  // Frame 0 has no file, frame 1 the padded name of annotated copies, frame 2 the plain number.
  d.write("meta/clip_f000001.json", face);
  d.write("meta/clip_2.json", face);
  const ToolRun r = run_tool({"--json", "--meta-dir", d.path() + "/meta", "--models", kModels, video});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> lines = json_lines(r);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(first_category(lines[0]), 32);
  EXPECT_EQ(first_category(lines[1]), 38);
  EXPECT_EQ(first_category(lines[2]), 38);
}

// The same directory is run three times, for the text, the JSON and the annotated copies, since
// stale records could show up in each of them.
TEST(SceneDetectCli, RefusedFramesShowNoRecordsOfAnotherFrame) {
  sd_test::TempDir d;
  // After a sky picture, pictures with a side of 1 pixel, which the library refuses: the records it
  // still holds are the sky's.
  fs::copy_file(sample("sky"), d.path() + "/a_sky.png");
  cv::imwrite(d.path() + "/b_column.png", cv::Mat(100, 1, CV_8UC3, cv::Scalar(235, 140, 70)));
  cv::imwrite(d.path() + "/c_row.png", cv::Mat(1, 100, CV_8UC3, cv::Scalar(235, 140, 70)));
  const ToolRun text = run_tool({"--models", kModels, d.path()});
  EXPECT_EQ(text.status, 1) << "a refused frame was not processed";
  const std::vector<std::string> lines = text.out_lines();
  // The models line, two lines for the sky and one line for each refused picture, which has no
  // records to list.
  ASSERT_EQ(lines.size(), 5u) << text.out;
  EXPECT_EQ(lines[0].find("models: "), 0u) << text.out;
  EXPECT_NE(lines[2].find("1. Sky_Blue"), std::string::npos) << text.out;
  // The time in the line changes from run to run, so the expected text borrows the tail from ",
  // execute " on from the line itself; all that stands before it is compared exactly. The Mat of
  // 100 rows and 1 column is shown as 1x100, width first.
  EXPECT_EQ(lines[3], d.path() + "/b_column.png: refused (1x100 bgr; the library: Execute called with an empty image)" +
                          lines[3].substr(lines[3].find(", execute ")))
      << text.out;
  EXPECT_EQ(lines[4].find(d.path() + "/c_row.png: refused (100x1 bgr"), 0u) << text.out;
  EXPECT_NE(text.err.find("'" + d.path() + "/b_column.png': refused by the library"), std::string::npos) << text.err;

  const ToolRun j = run_tool({"--json", "--models", kModels, d.path()});
  EXPECT_EQ(j.status, 1);
  const std::vector<json> frames = json_lines(j);
  ASSERT_EQ(frames.size(), 3u) << j.out;
  EXPECT_EQ(frames[0]["refused"], false);
  for (int i : {1, 2}) {
    EXPECT_EQ(frames[i]["refused"], true) << frames[i].dump();
    // The array is there but empty, so a reader of the JSON can loop over it as usual. "executed"
    // is 0 for a dark frame as well, which does have a record; "refused" is what tells the two
    // apart.
    EXPECT_EQ(frames[i]["records"], json::array()) << frames[i].dump();
    EXPECT_EQ(frames[i]["executed"], 0);
  }
  // Nothing reported, nothing drawn: no copy of a refused frame.
  const ToolRun annotated = run_tool({"--annotate", d.path() + "/ann", "--models", kModels, d.path()});
  EXPECT_EQ(annotated.status, 1);
  EXPECT_TRUE(fs::exists(d.path() + "/ann/a_sky.png.png"));
  EXPECT_FALSE(fs::exists(d.path() + "/ann/b_column.png.png"));
}

TEST(SceneDetectCli, ScoresOnlyInTheModesThatStoreThem) {
  sd_test::TempDir d;
  // A scripted verifier for mode ch: "ch" at 0.87.
  d.write("ch/ovx_verifier/ovx_verifier_cnn.info", R"({"version_id": "v8"})");
  d.write("ch/ovx_verifier/ovx_verifier.json",
          R"({"input": {"width": 8, "height": 8}, "layers": {"prob": {"shape": [1, 2], "values": [0.13, 0.87]}}})");
  // Mode ch gets a model directory of its own because it loads a different module, ovx_verifier,
  // from the other three.
  const struct {
    const char* mode;
    std::string models;
    bool scores;
  } cases[] = {
      {"ovx", kModels, false}, {"video", kModels, false}, {"frame", kModels, true}, {"ch", d.path() + "/ch", true}};
  for (const auto& c : cases) {
    const ToolRun text = run_tool({"--mode", c.mode, "--top", "1", "--models", c.models, sample("snow")});
    ASSERT_EQ(text.status, 0) << c.mode << text.err;
    EXPECT_EQ(text.out.find(" score ") != std::string::npos, c.scores) << c.mode << "\n" << text.out;
    const ToolRun j = run_tool({"--json", "--mode", c.mode, "--top", "1", "--models", c.models, sample("snow")});
    const std::vector<json> frames = json_lines(j);
    ASSERT_EQ(frames.size(), 1u) << c.mode;
    ASSERT_EQ(frames[0]["records"].size(), 1u) << c.mode;
    const json& score = frames[0]["records"][0]["score"];
    // The two checks together demand either a whole number or null. A score of 0 in the modes
    // without scores would fail both of them.
    EXPECT_EQ(score.is_number_integer(), c.scores) << c.mode << ": " << score;
    EXPECT_EQ(score.is_null(), !c.scores) << c.mode << ": " << score;
  }
  const ToolRun ch = run_tool({"--json", "--mode", "ch", "--models", d.path() + "/ch", sample("snow")});
  // The scripted probability of 0.87 comes out as a whole number of percent.
  EXPECT_EQ(json_lines(ch).at(0)["records"][0]["score"], 87);
}

// The run must end in status 2 for bad metadata or an output directory that cannot be made, before
// the models are touched.
TEST(SceneDetectCli, BadSetupIsFoundBeforeAnyFrame) {
  sd_test::TempDir d;
  d.write("meta/a.json", R"({"faces": []})");
  // Neither metadata file belongs to the picture that is run, and this one lies in a subdirectory.
  // It must be reported all the same, so the whole tree is read at the start and not file by file
  // as pictures need it.
  d.write("meta/deep/b.json", "{");
  // An ordinary file standing where a parent directory would be: nothing can be created below it,
  // whatever rights the user running the tests has.
  const std::string file = d.write("plain", "x");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--meta-dir", d.path() + "/meta"}, "metadata file '" + d.path() + "/meta/deep/b.json'"},
      {{"--meta-dir", d.path() + "/none"}, "is not a directory"},
      {{"--annotate", file + "/copies"}, "--annotate: cannot create '" + file + "/copies'"},
  };
  for (const auto& c : cases) {
    // A model directory that does not exist would give 3: these are found before it is looked at.
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--models", d.path() + "/no-models", sample("sky")});
    const ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 2) << c.args[0] << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A warning belongs to the picture that caused it. It has to appear in the JSON, in the text and
// on standard error, and must not stick to the next picture.
TEST(SceneDetectCli, DecoderWarningsGoWithTheirPicturesResult) {
  sd_test::TempDir d;
  std::vector<unsigned char> jpeg;
  ASSERT_TRUE(cv::imencode(".jpg", cv::imread(sample("sky")), jpeg));
  // The first half of the file keeps the header, so the decoder knows the size of the picture and
  // still delivers one, with a warning that the data ran out.
  const std::string cut = d.write("cut.jpg", std::string(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
  const ToolRun j = run_tool({"--json", "--models", kModels, cut, sample("night")});
  ASSERT_EQ(j.status, 0) << j.err;
  const std::vector<json> frames = json_lines(j);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0]["warnings"], json::array({"Premature end of JPEG file"})) << frames[0].dump();
  EXPECT_EQ(frames[1]["warnings"], json::array()) << "the next picture is clean";
  const ToolRun text = run_tool({"--models", kModels, cut});
  EXPECT_NE(text.out.find(": 1 record, execute "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n  decoder warning: Premature end of JPEG file\n"), std::string::npos) << text.out;
  EXPECT_NE(text.err.find("'" + cut + "': Premature end of JPEG file"), std::string::npos) << text.err;
}

// Both signals must end the tool in the way a shell expects, as a death by that signal and not as
// an ordinary exit status, and leave the terminal's line empty.
TEST(SceneDetectCli, AnInterruptClearsTheBarAndEndsByTheSignal) {
  for (int signal : {SIGINT, SIGTERM}) {
    // Long enough to be interrupted: the first picture is measured for 30 seconds.
    const ToolRun r = run_tool_on_terminal_interrupted(
        {"--bench-seconds", "30", "--models", kModels, sample("sky"), sample("night")}, signal);
    EXPECT_EQ(r.signal, signal) << "status " << r.status << "\n" << r.err;
    // Without a bar on the screen there would be nothing to wipe, so this has to hold before the
    // ending is examined.
    ASSERT_NE(r.err.find("\r["), std::string::npos) << r.err;
    const std::string erase = "\r\033[K";
    ASSERT_GE(r.err.size(), erase.size());
    EXPECT_EQ(r.err.substr(r.err.size() - erase.size()), erase) << "the bar is wiped last: " << r.err;
  }
}

// Three kinds of benchmark: a time limit per picture over a folder, a camera too fast for the
// picture, and a camera the tool can keep up with.
TEST(SceneDetectCli, BenchOverAFolderBoundedByTimeAndPacedLikeACamera) {
  // Time-bounded: every picture is run for a tenth of a second, and the run closes with a summary.
  const auto start = std::chrono::steady_clock::now();
  const ToolRun timed = run_tool({"--json", "--bench-seconds", "0.1", "--models", kModels, kSamples});
  ASSERT_EQ(timed.status, 0) << timed.err;
  const std::vector<json> lines = json_lines(timed);
  ASSERT_EQ(lines.size(), 7u) << timed.out;
  double slowest = 0;
  // The six pictures' own lines; the seventh is the summary. In the time check at the end of this
  // loop, the last run starts before 100 ms are up, so the runs before it fit into that time. With
  // a fastest run of 2 ms and a slowest of 5 ms, at most 50 runs can start: 50 * 2 = 100, below
  // 100 + 5.
  for (int i = 0; i < 6; ++i) {
    const json& b = lines[i]["bench"];
    EXPECT_GT(b["runs"].get<int>(), 1) << lines[i].dump();
    EXPECT_LE(b["median_ms"].get<double>(), b["p90_ms"].get<double>());
    EXPECT_LE(b["p90_ms"].get<double>(), b["p99_ms"].get<double>());
    EXPECT_LE(b["p99_ms"].get<double>(), b["max_ms"].get<double>());
    int counted = 0;
    for (int c : b["histogram"]["counts"]) counted += c;
    EXPECT_EQ(counted, b["runs"].get<int>()) << "every measured run is in the histogram";
    // Runs start only within the time bound.
    EXPECT_LT(b["runs"].get<double>() * b["min_ms"].get<double>(), 100 + b["max_ms"].get<double>());
    slowest = std::max(slowest, lines[i]["execute_ms"].get<double>());
  }
  // Six pictures at a tenth of a second each take at least 0.6 s, start-up not counted.
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.6);
  const json& summary = lines[6]["summary"];
  EXPECT_EQ(summary["frames"], 6);
  EXPECT_EQ(summary["refused"], 0);
  EXPECT_LE(summary["median_ms"].get<double>(), summary["p90_ms"].get<double>());
  // The summary works on one value per picture, its execute_ms, so its p90 cannot exceed the
  // slowest picture's value.
  EXPECT_LE(summary["p90_ms"].get<double>(), slowest);
  EXPECT_GT(summary["frames_per_second"].get<double>(), 0);
  EXPECT_GT(summary["memory_mib"]["after_init"].get<double>(), summary["memory_mib"]["before_init"].get<double>())
      << "the models take memory";
  EXPECT_GE(summary["memory_mib"]["peak"].get<double>(), summary["memory_mib"]["peak_after_init"].get<double>());

  // A camera at 1000 fps and a large picture whose execute takes longer than a millisecond: frames
  // come while execute runs, and are dropped. The picture is dark: a lit one's networks read only
  // the pixels they need and its execute can end within the millisecond, while a dark one is
  // converted whole.
  sd_test::TempDir d;
  const std::string large = d.path() + "/large.png";
  ASSERT_TRUE(cv::imwrite(large, cv::Mat(3000, 4000, CV_8UC3, cv::Scalar(4, 4, 4))));
  const ToolRun fast = run_tool({"--json", "--bench", "30", "--fps", "1000", "--models", kModels, large});
  ASSERT_EQ(fast.status, 0) << fast.err;
  const json fast_bench = json_lines(fast).at(0)["bench"];
  // With --fps the number given to --bench counts the frames the camera delivers, not the runs,
  // which is why runs and dropped frames must add up to 30.
  EXPECT_EQ(fast_bench["pacing"]["due"], 30);
  EXPECT_GE(fast_bench["pacing"]["dropped"].get<int>(), 1) << fast_bench.dump();
  EXPECT_EQ(fast_bench["runs"].get<int>() + fast_bench["pacing"]["dropped"].get<int>(), 30);
  // The dropped frames above are only to be expected if a run lasts longer than the 1 ms between
  // two frames. If this fails, the picture is too quick for the test and the pacing is not to
  // blame.
  EXPECT_GE(fast_bench["min_ms"].get<double>(), 1.0) << "the premise: execute outlasts a frame";

  // At 20 fps a small picture keeps up: nothing dropped, and the five frames take four intervals.
  const auto paced_start = std::chrono::steady_clock::now();
  const ToolRun slow = run_tool({"--bench", "5", "--fps", "20", "--models", kModels, sample("sky")});
  const double paced_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - paced_start).count();
  ASSERT_EQ(slow.status, 0) << slow.err;
  EXPECT_NE(slow.out.find("\n  paced at 20 fps: 5 frames due, 5 executed, 0 dropped\n"), std::string::npos) << slow.out;
  EXPECT_NE(slow.out.find("\nsummary: 1 frame, execute median "), std::string::npos) << slow.out;
  EXPECT_NE(slow.out.find(", 0 of 5 camera frames dropped at 20 fps\n"), std::string::npos) << slow.out;
  EXPECT_NE(slow.out.find("\nmemory: resident "), std::string::npos) << slow.out;
  // At 20 fps the frames are due at 0, 0.05, 0.1, 0.15 and 0.2 s, and the last one may not start
  // early. There is no upper limit, because the time measured also includes starting the program
  // and opening the models.
  EXPECT_GE(paced_s, 0.2);
}

TEST(SceneDetectCli, VersionNamesTheProjectVersion) {
  const ToolRun r = run_tool({"--version"});
  EXPECT_EQ(r.status, 0);
  // The tool and the library must both report the project's version. The whole output is compared,
  // so any further line fails the test.
  EXPECT_EQ(r.out, std::string("scene-detect ") + SCENE_DETECT_PROJECT_VERSION + " (scene detector library " +
                       SCENE_DETECT_PROJECT_VERSION + ")\n");
  EXPECT_EQ(r.err, "");
}
