// The benchmark's arithmetic: camera pacing, percentiles, the histogram and the run's summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchSummary.h"
#include "CameraPacer.h"
#include "LatencyHistogram.h"
#include "ModeScores.h"
#include "ModuleCheck.h"
#include "ResultPrinter.h"

using namespace scene_detect;

TEST(CameraPacer, AFrameDueWhileExecuteRunsIsDropped) {
  // 10 fps: frames due at 0, 0.1, 0.2, ... s.
  const CameraPacer pacer(10);
  const struct {
    long current;
    double end_s;
    long next;
  } cases[] = {
      {0, 0.05, 1},    // done before the next frame: nothing dropped
      {0, 0.1, 1},     // done exactly when it is due: taken
      {0, 0.1001, 2},  // still running when frame 1 came: dropped
      {0, 0.35, 4},    // frames 1, 2 and 3 dropped
      {4, 0.41, 5},    // started late (frame 4 at 0.4 s): only later frames count
      {7, 0.0, 8},     // never an earlier frame
  };
  for (const auto& c : cases) EXPECT_EQ(pacer.next_frame(c.current, c.end_s), c.next) << c.current << " " << c.end_s;
  EXPECT_DOUBLE_EQ(pacer.due_s(3), 0.3);
  // Frames due before a time: 1 s at 30 fps is frames 0..29; a moment more lets frame 30 in.
  EXPECT_EQ(CameraPacer(30).frames_within(1.0), 30);
  EXPECT_EQ(CameraPacer(30).frames_within(1.01), 31);
  EXPECT_EQ(CameraPacer(30).frames_within(0.001), 1);
  // A rate whose period is no exact binary fraction still counts each due time once.
  const CameraPacer ntsc(29.97);
  for (long k = 1; k < 1000; ++k) EXPECT_EQ(ntsc.next_frame(k - 1, ntsc.due_s(k)), k) << k;
}

TEST(BenchStats, PercentilesBetweenClosestRanks) {
  std::vector<double> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(i);
  const BenchStats s = bench_stats(hundred);
  EXPECT_DOUBLE_EQ(s.median_ms, 50.5);
  EXPECT_DOUBLE_EQ(s.p90_ms, 90.1);
  EXPECT_DOUBLE_EQ(s.p99_ms, 99.01);
  const BenchStats one = bench_stats({4});
  EXPECT_DOUBLE_EQ(one.p90_ms, 4);
  EXPECT_DOUBLE_EQ(one.p99_ms, 4);
  // One slow run among nine fast ones moves p99 and max, not the median or p90 much.
  const BenchStats tail = bench_stats({1, 1, 1, 1, 1, 1, 1, 1, 1, 11});
  EXPECT_DOUBLE_EQ(tail.median_ms, 1);
  EXPECT_NEAR(tail.p90_ms, 2, 1e-9);
  EXPECT_NEAR(tail.p99_ms, 10.1, 1e-9);
}

TEST(LatencyHistogram, EqualBinsFromFastestToSlowest) {
  const LatencyHistogram h = LatencyHistogram::of({1.0, 1.1, 1.2, 1.9, 3.0, 3.0, 9.0}, 4);
  EXPECT_DOUBLE_EQ(h.from_ms(), 1.0);
  EXPECT_DOUBLE_EQ(h.bin_ms(), 2.0);
  EXPECT_EQ(h.counts(), (std::vector<int>{4, 2, 0, 1})) << "the slowest in the last bin";
  EXPECT_EQ(h.text(), "1.000..9.000 ms in 4 bins of 2.000 ms: \u2588\u2584 \u2582 (4 2 0 1)");
  const LatencyHistogram same = LatencyHistogram::of({2.5, 2.5, 2.5});
  EXPECT_EQ(same.counts(), std::vector<int>{3});
  EXPECT_EQ(same.text(), "2.500..2.500 ms in 1 bin of 0.000 ms: \u2588 (3)");
  EXPECT_TRUE(LatencyHistogram::of({}).empty());
  EXPECT_EQ(LatencyHistogram::of({}).text(), "");
}

TEST(ModeScores, OnlyFrameAndChStoreScores) {
  EXPECT_FALSE(ModeScores::reported(iudl::OVX));
  EXPECT_FALSE(ModeScores::reported(iudl::OVX_VIDEO));
  EXPECT_TRUE(ModeScores::reported(iudl::OVX_FRAME));
  EXPECT_TRUE(ModeScores::reported(iudl::CH));
}

// The modules the tool checks after a failed start: every mode but CH opens the detector as well,
// video mode included.
TEST(ModuleCheck, ModulesOfEachMode) {
  const std::vector<std::string> both = {"ovx_classifier", "ovx_detector"};
  EXPECT_EQ(ModuleCheck::modules(iudl::OVX), both);
  EXPECT_EQ(ModuleCheck::modules(iudl::OVX_VIDEO), both);
  EXPECT_EQ(ModuleCheck::modules(iudl::OVX_FRAME), both);
  EXPECT_EQ(ModuleCheck::modules(iudl::CH), std::vector<std::string>{"ovx_verifier"});
}

TEST(BenchSummary, OverTheFramesOfARun) {
  BenchSummary summary;
  const double medians[] = {2.0, 4.0, 1.0, 3.0};
  for (double ms : medians) {
    FrameResult r;
    r.execute_ms = ms;
    r.pacing = {30, 10, 2};
    summary.add(r);
  }
  FrameResult refused;
  refused.refused = true;
  refused.execute_ms = 0.01;
  summary.add(refused);
  RunFacts facts;
  facts.open_ms = 12.5;
  facts.opens = {{"ovx_classifier", 1.25, 1}};
  facts.before_init = {40.0, 41.0};
  facts.after_init = {50.5, 52.0};
  facts.at_end = {55.0, 60.0};
  const std::string text = summary.text(facts);
  // The refused frame is counted apart and is not among the times: mean 2.5 ms, 400 frames a second.
  EXPECT_NE(text.find("summary: 4 frames, execute median 2.50 ms, p90 3.70 ms, 400.0 frames per second, 1 refused, "
                      "8 of 40 camera frames dropped at 30 fps\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("memory: resident 40.0 MiB before initialize, 50.5 MiB after it (+10.5 MiB), 55.0 MiB at the "
                      "end; peak 52.0 MiB by the end of initialize, 60.0 MiB overall\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.rfind("benchmark: models opened in 12.50 ms (initialize to callback; as logged: ovx_classifier 1.25 "
                       "ms), peak resident memory 60.0 MiB\n",
                       0),
            0u)
      << text;

  const std::string line = summary.json(facts);
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  const auto j = nlohmann::json::parse(line)["summary"];
  EXPECT_EQ(j["frames"], 4);
  EXPECT_EQ(j["refused"], 1);
  EXPECT_DOUBLE_EQ(j["median_ms"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(j["p90_ms"].get<double>(), 3.7);
  EXPECT_DOUBLE_EQ(j["frames_per_second"].get<double>(), 400.0);
  EXPECT_EQ(j["pacing"], (nlohmann::json{{"fps", 30.0}, {"due", 40}, {"dropped", 8}}));
  EXPECT_DOUBLE_EQ(j["memory_mib"]["after_init"].get<double>(), 50.5);
  EXPECT_DOUBLE_EQ(j["memory_mib"]["peak"].get<double>(), 60.0);
}
