/*
 * Checks how detection results, timing figures, face metadata and camera frames become JSON lines,
 * text, packed bytes and drawn pictures, mostly by comparing output with numbers worked out by
 * hand. Formatter tests start from one fixed two-record result, change a few fields of their own
 * copy and look at the text or the parsed JSON, so they depend on neither a loaded library nor
 * each other. Metadata and buffer tests read bytes at fixed offsets, which pins the layouts.
 * Drawing tests inspect pixels on plain grey pictures, counting label lines by their black
 * background instead of comparing against stored images.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "Annotator.h"
#include "CameraBuffer.h"
#include "FaceMetadata.h"
#include "ResultPrinter.h"
#include "SceneCategoryNames.h"
#include "support/temp_dir.h"

using namespace scene_detect;

namespace {

// Builds the value from four bytes, lowest first, so the result does not depend on the host's byte
// order. Going through unsigned char matters: where char is signed, a byte such as 0xB8 (3000 is
// B8 0B 00 00) would otherwise sign-extend and set the upper bits. There is no bounds check, so
// callers assert the vector's size first.
std::int32_t i32_at(const std::vector<char>& b, std::size_t offset) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// The shared starting point. It pairs a scored tag whose box is all zeros, meaning the whole
// frame, with a boxed record scored 0, so both kinds of line get printed. The time has more digits
// than either format shows: JSON gives 3.142 and text 3.14. Changing a value here breaks expected
// strings in many tests below.
FrameResult two_records() {
  FrameResult r;
  r.file = "dir/pic.png";
  r.frame = 4;
  r.width = 640;
  r.height = 480;
  r.executed = 1;
  r.execute_ms = 3.14159;
  r.format = "nv21";
  r.orientation = 90;
  r.mode = "frame";
  r.model_version = iudl::V8;
  r.records = {{32, "Sky_Blue", 48, 0, 0, 0, 0}, {3, "Person", 0, 10, 20, 100, 200}};
  return r;
}

}  // namespace

TEST(BenchStats, CountMeanDeviationMinMedianMax) {
  // The runs are given unsorted, so taking the middle element without sorting would yield 1
  // instead of 3.
  const BenchStats odd = bench_stats({5, 1, 3});
  EXPECT_EQ(odd.runs, 3);
  EXPECT_DOUBLE_EQ(odd.min_ms, 1);
  EXPECT_DOUBLE_EQ(odd.median_ms, 3);
  EXPECT_DOUBLE_EQ(odd.max_ms, 5);
  EXPECT_DOUBLE_EQ(odd.mean_ms, 3);
  // The deviation divides by the number of runs, not by one less: the distances from the mean 3
  // are 2, 2 and 0, so 8 / 3 under the root.
  EXPECT_DOUBLE_EQ(odd.std_ms, std::sqrt(8.0 / 3.0));
  const BenchStats even = bench_stats({4, 1, 2, 10});
  EXPECT_DOUBLE_EQ(even.median_ms, 3);  // mean of the middle two
  EXPECT_DOUBLE_EQ(even.mean_ms, 4.25);
  // Dividing by the number of runs also keeps a single run at 0, where dividing by one less would
  // be 0 / 0.
  EXPECT_DOUBLE_EQ(bench_stats({7}).std_ms, 0);
  EXPECT_EQ(bench_stats({}).runs, 0);
}

TEST(ResultPrinter, JsonObjectShape) {
  FrameResult r = two_records();
  r.has_bench = true;
  r.bench = bench_stats({1, 2, 3});
  r.warmup_ms = {9.5};
  r.networks = {{"ovx_classifier", 0.75, 2}};
  r.open_ms = 42.25;
  r.peak_rss_mib = 80.04;
  // The second argument limits the records shown, as --top does; 0 means no limit.
  const std::string line = format_json(r, 0);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per frame";
  // The parsed value is const, and operator[] on a const json object must not be given a missing
  // key. Checks that a member is absent therefore use contains().
  const auto j = nlohmann::json::parse(line);
  EXPECT_EQ(j["file"], "dir/pic.png");
  EXPECT_EQ(j["frame"], 4);
  EXPECT_EQ(j["width"], 640);
  EXPECT_EQ(j["height"], 480);
  EXPECT_EQ(j["executed"], 1);
  // Times are rounded to three decimals: 3.14159 becomes 3.142.
  EXPECT_DOUBLE_EQ(j["execute_ms"].get<double>(), 3.142);
  EXPECT_EQ(j["format"], "nv21");
  EXPECT_EQ(j["orientation"], 90);
  EXPECT_EQ(j["mode"], "frame");
  EXPECT_EQ(j["model_version"], "V8");
  ASSERT_EQ(j["records"].size(), 2u);
  const auto& p = j["records"][1];
  EXPECT_EQ(p["category"], 3);
  // The name is looked up from category 3, while the text is the record's own label, so the two
  // can differ.
  EXPECT_EQ(p["name"], "SCENE_PERSON");
  EXPECT_EQ(p["text"], "Person");
  EXPECT_EQ(p["score"], 0);
  EXPECT_EQ(p["box"], (nlohmann::json{{"x", 10}, {"y", 20}, {"width", 100}, {"height", 200}}));
  EXPECT_EQ(j["records"][0]["name"], "SCENE_SKY_BLUE");
  EXPECT_EQ(j["bench"]["runs"], 3);
  EXPECT_DOUBLE_EQ(j["bench"]["median_ms"].get<double>(), 2);
  EXPECT_DOUBLE_EQ(j["bench"]["mean_ms"].get<double>(), 2);
  // Runs 1, 2, 3 give sqrt(2 / 3) = 0.81649..., rounded to 0.816.
  EXPECT_DOUBLE_EQ(j["bench"]["std_ms"].get<double>(), 0.816);
  EXPECT_EQ(j["bench"]["warmup_ms"], nlohmann::json::array({9.5}));
  EXPECT_EQ(j["bench"]["networks"][0]["name"], "ovx_classifier");
  EXPECT_DOUBLE_EQ(j["bench"]["networks"][0]["median_ms"].get<double>(), 0.75);
  EXPECT_DOUBLE_EQ(j["bench"]["open_ms"].get<double>(), 42.25);
  // Memory keeps one decimal, unlike the times: 80.04 becomes 80.0.
  EXPECT_DOUBLE_EQ(j["bench"]["peak_rss_mib"].get<double>(), 80.0);

  const auto top1 = nlohmann::json::parse(format_json(r, 1));
  EXPECT_EQ(top1["records"].size(), 1u);
  EXPECT_FALSE(nlohmann::json::parse(format_json(two_records(), 0)).contains("bench"));
}

TEST(ResultPrinter, ErrorObjectAndUnprintableNames) {
  const auto j = nlohmann::json::parse(format_json_error("bad.png", "not a picture"));
  EXPECT_EQ(j, (nlohmann::json{{"file", "bad.png"}, {"error", "not a picture"}}));
  FrameResult r = two_records();
  r.file = "bad\xff.png";  // not UTF-8: replaced, not thrown
  // Two things could throw here: nlohmann's dump() rejects invalid UTF-8 by default, and parse()
  // would reject the raw byte if it were written through.
  EXPECT_NO_THROW(nlohmann::json::parse(format_json(r, 0)));
}

TEST(ResultPrinter, TextBlock) {
  FrameResult r = two_records();
  // Without this flag the heading names only the file; with it, the frame number follows in
  // brackets.
  r.multi_frame = true;
  const std::string t = format_text(r, 1);
  // rfind with position 0 is a starts-with test. The heading counts both records even though the
  // limit of 1 prints just one of them.
  EXPECT_EQ(t.rfind("dir/pic.png [frame 4]: 2 records, execute 3.14 ms\n", 0), 0u) << t;
  EXPECT_NE(t.find("1. Sky_Blue"), std::string::npos);
  EXPECT_NE(t.find("SCENE_SKY_BLUE"), std::string::npos);
  EXPECT_EQ(t.find("Person"), std::string::npos) << "--top 1 shows one record";
  EXPECT_NE(t.find("(1 more)"), std::string::npos);
  const std::string all = format_text(two_records(), 0);
  EXPECT_NE(all.find("box 10,20 100x200"), std::string::npos) << all;
  FrameResult dark = two_records();
  // Not executed but not refused either: the return value is noted in the text. The next test
  // covers the refused case, which has its own heading.
  dark.executed = 0;
  EXPECT_NE(format_text(dark, 0).find("(execute returned 0)"), std::string::npos);
}

TEST(ResultPrinter, RefusedFramesShowNoRecords) {
  // The library still holds the previous frame's records; none of them may be shown as this one's.
  FrameResult r = two_records();
  r.width = 1;
  r.height = 100;
  r.format = "bgr";
  r.executed = 0;
  r.refused = true;
  r.refusal = "Execute called with an empty image";
  // The records are still in r, so leaving them out is the formatter's work and does not rely on
  // the caller clearing them. The whole text is compared, which rules out a stray record line
  // after the heading.
  const std::string t = format_text(r, 0);
  EXPECT_EQ(t, "dir/pic.png: refused (1x100 bgr; the library: Execute called with an empty image), execute 3.14 ms\n");
  const auto j = nlohmann::json::parse(format_json(r, 0));
  EXPECT_EQ(j["refused"], true);
  EXPECT_EQ(j["refusal"], "Execute called with an empty image");
  EXPECT_EQ(j["records"], nlohmann::json::array());
  EXPECT_EQ(j["executed"], 0);
  const auto fine = nlohmann::json::parse(format_json(two_records(), 0));
  // "refused" is written for accepted frames too, so a reader can test it directly; "refusal"
  // appears with a reason to report.
  EXPECT_EQ(fine["refused"], false);
  EXPECT_FALSE(fine.contains("refusal"));
}

TEST(ResultPrinter, ModesWithoutScoresShowNone) {
  FrameResult r = two_records();
  r.scores = false;
  const std::string t = format_text(r, 0);
  // Searches the whole block, so neither a number nor an empty score column may remain.
  EXPECT_EQ(t.find("score"), std::string::npos) << t;
  // With neither score nor box the line ends right after the name, without trailing padding.
  EXPECT_NE(t.find("  1. Sky_Blue           category 32 SCENE_SKY_BLUE\n"), std::string::npos) << t;
  // A box keeps its column: after the name padded to 24 characters.
  EXPECT_NE(t.find("  2. Person             category  3 SCENE_PERSON" + std::string(12, ' ') + "  box 10,20 100x200\n"),
            std::string::npos)
      << t;
  // In JSON the score member stays and becomes null, which keeps "no score" distinct from a real
  // 0.
  const auto j = nlohmann::json::parse(format_json(r, 0));
  for (const auto& rec : j["records"]) EXPECT_TRUE(rec["score"].is_null()) << rec.dump();
  // With scores, a 0 is a score like any other.
  const auto scored = nlohmann::json::parse(format_json(two_records(), 0));
  EXPECT_EQ(scored["records"][0]["score"], 48);
  EXPECT_EQ(scored["records"][1]["score"], 0);
  EXPECT_NE(format_text(two_records(), 0).find("SCENE_SKY_BLUE           score  48"), std::string::npos);
}

TEST(ResultPrinter, DecoderWarningsGoWithTheirPicture) {
  FrameResult r = two_records();
  r.warnings = {"Premature end of JPEG file", "Corrupt JPEG data: 3 extraneous bytes"};
  const std::string t = format_text(r, 1);
  // One string spans the end of the heading, both warnings and the start of the first record, so
  // it fixes their order as well as their wording.
  EXPECT_NE(t.find("\n  decoder warning: Premature end of JPEG file\n  decoder warning: Corrupt JPEG data: 3 "
                   "extraneous bytes\n  1. Sky_Blue"),
            std::string::npos)
      << t;
  const auto j = nlohmann::json::parse(format_json(r, 0));
  EXPECT_EQ(j["warnings"], nlohmann::json(r.warnings));
  // The member is present without warnings too, as an empty list.
  EXPECT_EQ(nlohmann::json::parse(format_json(two_records(), 0))["warnings"], nlohmann::json::array());
}

TEST(ResultPrinter, BenchPercentilesHistogramAndPacing) {
  FrameResult r = two_records();
  r.has_bench = true;
  // Ten runs with one outlier, so interpolated percentiles are easy to work out. p90 sits at
  // position 0.9 * 9 = 8.1, a tenth of the way from 1 to 11, giving 2.0. p99 sits at 8.91, giving
  // 1 + 0.91 * 10 = 10.1.
  const std::vector<double> runs = {1, 1, 1, 1, 1, 1, 1, 1, 1, 11};
  r.bench = bench_stats(runs);
  // The range 1 to 11 in two bins makes each 5 ms wide. The slowest run lies exactly on the upper
  // end and has to count in the last bin, hence 9 and 1.
  r.histogram = LatencyHistogram::of(runs, 2);
  // Rate, frames due and frames dropped. The 10 executed in the text agrees with both 12 - 2 and
  // the number of runs, so keep these consistent when changing either.
  r.pacing = {30, 12, 2};
  const std::string t = format_text(r, 0);
  EXPECT_NE(t.find("median 1.00 ms, p90 2.00 ms, p99 10.10 ms, max 11.00 ms\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\n  histogram 1.000..11.000 ms in 2 bins of 5.000 ms: "), std::string::npos) << t;
  EXPECT_NE(t.find(" (9 1)\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\n  paced at 30 fps: 12 frames due, 10 executed, 2 dropped\n"), std::string::npos) << t;
  const auto j = nlohmann::json::parse(format_json(r, 0))["bench"];
  EXPECT_DOUBLE_EQ(j["p90_ms"].get<double>(), 2.0) << "rounded to microseconds";
  EXPECT_DOUBLE_EQ(j["p99_ms"].get<double>(), 10.1);
  EXPECT_EQ(j["histogram"], (nlohmann::json{{"from_ms", 1.0}, {"bin_ms", 5.0}, {"counts", {9, 1}}}));
  EXPECT_EQ(j["pacing"], (nlohmann::json{{"fps", 30.0}, {"due", 12}, {"dropped", 2}}));
  r.pacing = {};
  EXPECT_FALSE(nlohmann::json::parse(format_json(r, 0))["bench"].contains("pacing")) << "only when paced";
}

TEST(SceneCategoryNames, KnownAndUnknown) {
  EXPECT_STREQ(scene_category_name(0), "SCENE_NONE");
  EXPECT_STREQ(scene_category_name(32), "SCENE_SKY_BLUE");
  EXPECT_STREQ(scene_category_name(41), "SCENE_INVALID_TEXT");
  // Category 40 is unknown although 41 is not: the known numbers have a gap, so a plain
  // upper-limit check would not do. An unknown number gives a printable name, not a null pointer.
  EXPECT_STREQ(scene_category_name(40), "SCENE_UNKNOWN");
}

TEST(FaceMetadata, RecordsInTheDetectorsBinaryLayout) {
  FaceMetadata m;
  std::string error;
  ASSERT_TRUE(FaceMetadata::parse(R"({"active_array": [0, 0, 4000, 3000], "image_size": [4000, 3000],
      "crop_region": [10, 20, 3990, 2980], "crop_center": [2000, 1500],
      "faces": [{"box": [100, 200, 300, 400], "score": 87, "left_eye": [150, 250], "mouth": [200, 350]},
                {"box": [1, 2, 3, 4]}]})",
                                  m, error))
      << error;
  const auto& r = m.records();
  // The order of the records is part of the check: array size, image size, crop region, crop
  // centre, then one record for both faces. The indexes below rely on it.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].kind, iudl::ACTIVE_ARRAY_SIZE);
  ASSERT_EQ(r[0].bytes.size(), 16u);
  // bottom, left, right, top
  EXPECT_EQ(i32_at(r[0].bytes, 0), 3000);
  // The file lists left, top, right, bottom, so the packed order is a reshuffle: [0, 0, 4000,
  // 3000] is stored as 3000, 0, 4000, 0. The two zeros cannot reveal a swap of left and top; the
  // crop region, with 10 and 20, helps with that.
  EXPECT_EQ(i32_at(r[0].bytes, 4), 0);
  EXPECT_EQ(i32_at(r[0].bytes, 8), 4000);
  EXPECT_EQ(i32_at(r[0].bytes, 12), 0);
  EXPECT_EQ(r[1].kind, iudl::IMAGE_SIZE);
  ASSERT_EQ(r[1].bytes.size(), 16u);
  // The image size uses 64-bit fields, width first, unlike the 32-bit values elsewhere. memcpy
  // avoids reading a char buffer through a pointer of another type.
  std::uint64_t w = 0;
  std::memcpy(&w, r[1].bytes.data(), 8);
  EXPECT_EQ(w, 4000u);
  EXPECT_EQ(r[2].kind, iudl::CROP_REGION);
  EXPECT_EQ(i32_at(r[2].bytes, 0), 2980);
  EXPECT_EQ(i32_at(r[2].bytes, 12), 20);
  EXPECT_EQ(r[3].kind, iudl::CROP_CENTER);
  ASSERT_EQ(r[3].bytes.size(), 8u);
  EXPECT_EQ(i32_at(r[3].bytes, 4), 1500);
  EXPECT_EQ(r[4].kind, iudl::FACES);
  // For faces the size is the number of faces, not of bytes: 2 faces of 48 bytes make the 96
  // below.
  EXPECT_EQ(r[4].size, 2);
  ASSERT_EQ(r[4].bytes.size(), 96u);
  EXPECT_EQ(i32_at(r[4].bytes, 0), 400);   // bottom
  EXPECT_EQ(i32_at(r[4].bytes, 4), 100);   // left
  EXPECT_EQ(i32_at(r[4].bytes, 16), 87);   // score in percent
  EXPECT_EQ(i32_at(r[4].bytes, 24), 150);  // left eye x
  EXPECT_EQ(i32_at(r[4].bytes, 32), 0);    // right eye defaults to 0, 0
  EXPECT_EQ(i32_at(r[4].bytes, 44), 350);  // mouth y
  // The second face starts at byte 48, and its score is 16 bytes in, just as in the first.
  EXPECT_EQ(i32_at(r[4].bytes, 48 + 16), 100) << "score defaults to 100";
}

TEST(FaceMetadata, BrokenFilesAreRefused) {
  // Each text is paired with a fragment its error must contain, so a refusal for the wrong reason
  // fails too. The entries include a negative size, a fraction, a score above 100 and 4294967296,
  // which is 2^32 and would turn into 0 if cut to 32 bits. The misspelt "face" must be reported,
  // not silently ignored.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{", "not a JSON object"},
      {R"({"active_array": [0, 0, 4000]})", "active_array"},
      {R"({"image_size": [-1, 3]})", "image_size"},
      {R"({"crop_center": [1.5, 2]})", "crop_center"},
      {R"({"faces": {"box": [1, 2, 3, 4]}})", "must be a list"},
      {R"({"faces": [{"score": 50}]})", "face 0"},
      {R"({"faces": [{"box": [1, 2, 3, 4], "score": 101}]})", "score"},
      {R"({"faces": [{"box": [1, 2, 3, 4], "mouth": [1]}]})", "mouth"},
      {R"({"active_array": [0, 0, 4294967296, 1]})", "active_array"},
      {R"({"face": []})", "unknown member"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check.
    FaceMetadata m;
    std::string error;
    EXPECT_FALSE(FaceMetadata::parse(c.text, m, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
  FaceMetadata none;
  std::string error;
  ASSERT_TRUE(FaceMetadata::parse(R"({"faces": []})", none, error));
  EXPECT_TRUE(none.records().empty()) << "no faces sends nothing rather than a zero-size record";
}

TEST(CameraBuffer, SizesOfTheLayouts) {
  // The 4:2:0 layouts take one and a half bytes per pixel: 640 * 480 * 3 / 2 = 460800. RGBA takes
  // four and BGR three.
  EXPECT_EQ(CameraBuffer::frame_bytes(640, 480, iudl::NV21), 460800u);
  EXPECT_EQ(CameraBuffer::frame_bytes(640, 480, iudl::NV12), 460800u);
  EXPECT_EQ(CameraBuffer::frame_bytes(640, 480, iudl::RGBA), 1228800u);
  EXPECT_EQ(CameraBuffer::frame_bytes(640, 480, iudl::BGR), 921600u);
  // 4:2:0 shares one chroma pair among 2x2 pixels, so an odd width has no valid size and 0 reports
  // that. Packed BGR has no such limit, as the 3x3 case shows.
  EXPECT_EQ(CameraBuffer::frame_bytes(641, 480, iudl::NV21), 0u);
  EXPECT_EQ(CameraBuffer::frame_bytes(3, 3, iudl::BGR), 27u);
}

TEST(CameraBuffer, ChromaOrderAndRoundTrip) {
  // Pure red: V (Cr) is high and U (Cb) low, so NV21 starts its chroma with the high byte.
  const cv::Mat red(4, 6, CV_8UC3, cv::Scalar(0, 0, 255));
  int w = 0;
  int h = 0;
  const std::vector<char> nv21 = CameraBuffer::from_bgr(red, iudl::NV21, w, h);
  ASSERT_EQ(nv21.size(), 36u);
  // The luma plane fills 6 * 4 = 24 bytes, so byte 24 is the first of the chroma plane and byte 25
  // its partner.
  const auto v = static_cast<unsigned char>(nv21[24]);
  const auto u = static_cast<unsigned char>(nv21[25]);
  EXPECT_GT(v, 200);
  EXPECT_LT(u, 120);
  // NV12 is in video range, so its bytes differ, but the high one still comes second.
  const std::vector<char> nv12 = CameraBuffer::from_bgr(red, iudl::NV12, w, h);
  EXPECT_LT(static_cast<unsigned char>(nv12[24]), 120);
  EXPECT_GT(static_cast<unsigned char>(nv12[25]), 200);

  for (iudl::ImageFormat f : {iudl::NV21, iudl::NV12, iudl::RGBA, iudl::BGR}) {
    // A single flat colour with even sides: sharing chroma between neighbours loses nothing and no
    // line is dropped, so what remains is conversion rounding, allowed up to 3 per channel.
    const cv::Mat colour(8, 10, CV_8UC3, cv::Scalar(200, 120, 40));
    const std::vector<char> buf = CameraBuffer::from_bgr(colour, f, w, h);
    const cv::Mat back = CameraBuffer::to_bgr(buf.data(), w, h, f);
    // Has to stop the test on failure, because cv::norm throws when the sizes differ.
    ASSERT_EQ(back.size(), colour.size());
    EXPECT_LE(cv::norm(back, colour, cv::NORM_INF), 3) << "format " << f;
  }
}

TEST(CameraBuffer, OddPicturesLoseALineFor420) {
  const cv::Mat odd(5, 7, CV_8UC3, cv::Scalar(1, 2, 3));
  int w = 0;
  int h = 0;
  // 7x5 is cut to 6x4 and the size used comes back through w and h. Callers must go on with those,
  // not with the picture's own size.
  EXPECT_EQ(CameraBuffer::from_bgr(odd, iudl::NV21, w, h).size(), 6u * 4u * 3u / 2u);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  // The same picture in BGR keeps its full size, 7 * 5 * 3 = 105, and w and h are written anew.
  EXPECT_EQ(CameraBuffer::from_bgr(odd, iudl::BGR, w, h).size(), 105u);
  EXPECT_EQ(w, 7);
}

TEST(Annotator, PrepareFindsADirectoryThatCannotTakeTheCopies) {
  sd_test::TempDir d;
  std::string error;
  // Made when missing, and left empty.
  EXPECT_TRUE(Annotator(d.path() + "/new/sub").prepare(error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(d.path() + "/new/sub"));
  EXPECT_TRUE(std::filesystem::is_empty(d.path() + "/new/sub"));
  // Below a file there is no directory to make (file permissions do not stop root, this does).
  const std::string file = d.write("plain", "x");
  EXPECT_FALSE(Annotator(file + "/copies").prepare(error));
  EXPECT_NE(error.find("--annotate: cannot create '" + file + "/copies'"), std::string::npos) << error;
  // The target itself exists but is a file, which is a different failure from a missing parent.
  EXPECT_FALSE(Annotator(file).prepare(error));
}

TEST(Annotator, OutputNamesMirrorTheInputsAndNeverCollide) {
  Annotator a("/out");
  // reserve() gives a base name and remembers it; frame_path() then adds the frame number, if
  // asked for, and the .png ending. That is why a JPEG input ends in .jpg.png.
  const std::string sub_x = a.reserve({"in/sub/x.jpg", "sub/x.jpg", InputKind::Image, true});
  EXPECT_EQ(Annotator::frame_path(sub_x, 0, false), "/out/sub/x.jpg.png");
  const std::string clip = a.reserve({"clip.mp4", "clip.mp4", InputKind::Video, false});
  EXPECT_EQ(Annotator::frame_path(clip, 12, true), "/out/clip.mp4_f000012.png");
  // Extensions keep pictures and dumps of one name apart; one name from two places is numbered.
  const struct {
    InputItem item;
    const char* name;
  } cases[] = {
      {{"a/x.png", "x.png", InputKind::Image, false}, "/out/x.png"},
      {{"b/x.png", "x.png", InputKind::Image, false}, "/out/x.png~2"},
      {{"x.jpg", "x.jpg", InputKind::Image, false}, "/out/x.jpg"},
      {{"c/x.png", "./x.png", InputKind::Image, true}, "/out/x.png~3"},
      {{"home.nv21", "home.nv21", InputKind::Raw, false}, "/out/home.nv21"},
      {{"home.nv12", "home.nv12", InputKind::Raw, false}, "/out/home.nv12"},
  };
  // The order of the entries matters, since one Annotator remembers the names given out: x.png is
  // followed by ~2, then ~3. The third arrives as ./x.png, so names are compared after such
  // prefixes are removed.
  for (const auto& c : cases) EXPECT_EQ(a.reserve(c.item), c.name) << c.item.path;
}

namespace {

// The rows of column 5 that a corner label's black background covers, as (first, last) runs.
std::vector<std::pair<int, int>> label_bands(const cv::Mat& drawn) {
  // Rows 2, 3, 4, 9 and 10 would give (2,4) and (9,10). Labels that touch merge into one run, so
  // counting runs also checks the gap between lines. The picture must have no black of its own in
  // this column.
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < drawn.rows; ++y) {
    if (drawn.at<cv::Vec3b>(y, 5) != cv::Vec3b(0, 0, 0)) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  return bands;
}

// Scores fall from 90, so the 36 records used below all stay above zero (the last has 55). The
// zero boxes make them corner labels, not rectangles.
FrameResult whole_frame_records(int count) {
  FrameResult r;
  for (int i = 0; i < count; ++i) r.records.push_back({i, "Tag" + std::to_string(i), 90 - i, 0, 0, 0, 0});
  return r;
}

}  // namespace

TEST(Annotator, DrawsWhatTopShowsAndWhatFits) {
  const cv::Mat grey(240, 320, CV_8UC3, cv::Scalar(128, 128, 128));
  const FrameResult many = whole_frame_records(36);
  // --top 2: two labels and the line counting the other 34.
  EXPECT_EQ(label_bands(Annotator::draw(grey, many, 2)).size(), 3u);
  // Nothing left out: no counting line.
  EXPECT_EQ(label_bands(Annotator::draw(grey, whole_frame_records(2), 5)).size(), 2u);
  // All 36 do not fit in 240 rows: as many lines as fit, each apart from the next and of full
  // height (none cut off at the bottom).
  for (const cv::Mat& picture : {grey, cv::Mat(grey(cv::Rect(0, 0, 320, 61)))}) {
    const auto bands = label_bands(Annotator::draw(picture, many, 0));
    // bands[0] is read below, so an empty result has to end the test here.
    ASSERT_FALSE(bands.empty());
    EXPECT_LT(bands.size(), 36u);
    for (std::size_t i = 1; i < bands.size(); ++i) {
      // Merged lines would form a taller run and a cut last line a shorter one, so equal heights
      // rule out both.
      EXPECT_EQ(bands[i].second - bands[i].first, bands[0].second - bands[0].first) << "line " << i << " overlaps";
    }
  }
  // A picture too small for one line gets no label rather than one cut off.
  const cv::Mat strip(8, 320, CV_8UC3, cv::Scalar(128, 128, 128));
  // A largest difference of 0 means that not one pixel changed.
  EXPECT_EQ(cv::norm(Annotator::draw(strip, many, 1), strip, cv::NORM_INF), 0);
}

TEST(Annotator, DrawsOnlyWhatTheModeReportsAsFound) {
  const cv::Mat grey(240, 320, CV_8UC3, cv::Scalar(128, 128, 128));
  // A mode with scores lists every tag, most of them at 0: those are not drawn, nor counted as
  // left out. Two found tags of 36: two lines, and with --top 1 one line and "(1 more)".
  FrameResult frame_mode = whole_frame_records(36);
  // Leaves the first two records at 90 and 89.
  for (std::size_t i = 2; i < frame_mode.records.size(); ++i) frame_mode.records[i].score = 0;
  EXPECT_EQ(label_bands(Annotator::draw(grey, frame_mode, 0)).size(), 2u);
  EXPECT_EQ(label_bands(Annotator::draw(grey, frame_mode, 1)).size(), 2u);
  // Two again, for another reason than above: here both are labels, while with a limit of 1 the
  // second line is the count.
  EXPECT_EQ(label_bands(Annotator::draw(grey, frame_mode, 2)).size(), 2u) << "no line counting zero scores";
  // A box scored 0 in such a mode is not drawn either.
  FrameResult box;
  // The scores flag keeps its default, which is on, so the 0 means not found. The last test draws
  // this same box with the flag off.
  box.records = {{3, "Person", 0, 40, 30, 50, 60}};
  EXPECT_EQ(cv::norm(Annotator::draw(grey, box, 0), grey, cv::NORM_INF), 0);
  // Without scores (modes ovx and video) every record is a finding, labelled without a number.
  FrameResult ovx = whole_frame_records(3);
  ovx.scores = false;
  // Zeroed on purpose: with the flag off, a 0 must not hide the record.
  for (Record& rec : ovx.records) rec.score = 0;
  EXPECT_EQ(label_bands(Annotator::draw(grey, ovx, 0)).size(), 3u);
  // The same records with scores of 90 differ only by the labels' "90%".
  FrameResult plain = ovx;
  for (Record& rec : plain.records) rec.text = "Tag";
  FrameResult labelled = plain;
  labelled.scores = true;
  for (Record& rec : labelled.records) rec.score = 90;
  EXPECT_GT(cv::norm(Annotator::draw(grey, labelled, 0), Annotator::draw(grey, plain, 0), cv::NORM_L1), 0);
}

TEST(Annotator, DrawsBoxesAndLabels) {
  const cv::Mat grey(120, 160, CV_8UC3, cv::Scalar(128, 128, 128));
  FrameResult r;
  r.scores = false;  // as in mode ovx, where a box comes with score 0
  r.records = {{3, "Person", 0, 40, 30, 50, 60}};
  const cv::Mat drawn = Annotator::draw(grey, r, 0);
  ASSERT_EQ(drawn.size(), grey.size());
  // Copying a cv::Mat shares its pixels, so drawing without a deep copy would change the caller's
  // picture.
  EXPECT_EQ(cv::norm(grey, cv::Mat(120, 160, CV_8UC3, cv::Scalar(128, 128, 128)), cv::NORM_INF), 0)
      << "the input is left alone";
  // The box's edge carries the colour, the inside far from the label stays grey.
  EXPECT_NE(drawn.at<cv::Vec3b>(60, 40), cv::Vec3b(128, 128, 128));
  // at() takes the row first. The box spans x 40 to 90 and y 30 to 90, so row 60, column 40 is on
  // its left edge, while row 80, column 65 is mid-width and ten rows above the bottom.
  EXPECT_EQ(drawn.at<cv::Vec3b>(80, 65), cv::Vec3b(128, 128, 128));
}
