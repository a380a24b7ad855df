// The library's own log lines as the tool reads them (texts as the engine's network code writes them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogReader.h"
#include "ResultPrinter.h"

using namespace scene_detect;

// Traces one classifier entry through a run. The 9.000 ms logged before start_run is dropped, the
// passes of 1.500 and 0.500 ms after it add up to 2.0 with a pass count of 2, and the open time of
// 12.500 ms stays outside the run's list. Entries stand in the order in which their names first
// appear, so the detector comes before the classifier.
TEST(LogReader, NetworkTimesOfARun) {
  LogReader reader;
  reader.observe("NNet: 155: QK Debug: engine-compute: Open time taken: 12.500 ms for module ovx_classifier");
  reader.observe("NNet: 216: QK Debug: engine-compute: Execute time taken: 9.000 ms for module ovx_classifier");
  // Clears the execute times but not the open times: opens() still returns the classifier's entry
  // below, although its line came before this call.
  reader.start_run();
  const char* const lines[] = {
      "NNet: 198: QK Debug: NNet forward pass called",
      "NNet: 216: QK Debug: engine-compute: Execute time taken: 0.250 ms for module ovx_detector",
      "ObjectDetector: 118: QK Debug: Time taken for decode + nms with Ridediri decoder: 0.040 ms",
      "NNet: 216: QK Debug: engine-compute: Execute time taken: 1.500 ms for module ovx_classifier",
      "NNet: 216: QK Debug: engine-compute: Execute time taken: 0.500 ms for module ovx_classifier",
      // Not timing lines: no number, another unit text, a truncated line.
      "NNet: 216: QK Debug: engine-compute: Execute time taken: fast ms for module ovx_classifier",
      "NNet: 216: QK Debug: engine-compute: Execute time taken: 2.0 s for module ovx_classifier",
      "NNet: 216: QK Debug: engine-compute: Execute time taken: 2.0 ms for module ",
  };
  for (const char* line : lines) reader.observe(line);
  const std::vector<NetworkTime> run = reader.run();
  // Three entries also prove that the malformed lines left nothing behind. It has to be an ASSERT,
  // since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run[0].name, "ovx_detector");
  EXPECT_DOUBLE_EQ(run[0].ms, 0.25);
  EXPECT_EQ(run[1].name, "decode + nms");
  EXPECT_DOUBLE_EQ(run[1].ms, 0.04);
  EXPECT_EQ(run[2].name, "ovx_classifier");
  EXPECT_DOUBLE_EQ(run[2].ms, 2.0) << "the passes of one run add up; the earlier run is forgotten";
  EXPECT_EQ(run[2].passes, 2);
  const std::vector<NetworkTime> opens = reader.opens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].name, "ovx_classifier");
  EXPECT_DOUBLE_EQ(opens[0].ms, 12.5);
}

// Both lines name a module and differ only in "completed" or "failed", so the reader must tell
// them apart by that word. The spelling "Contructor" is part of the text being matched and has to
// stay as it is.
TEST(LogReader, ModulesThatDidNotOpen) {
  LogReader reader;
  reader.observe("NNet: 153: QK Debug: NNet Contructor completed for module ovx_classifier");
  reader.observe("NNet: 153: QK Debug: NNet Contructor failed for module ovx_detector");
  EXPECT_EQ(reader.failed_modules(), std::vector<std::string>{"ovx_detector"});
}

TEST(LogReader, TellsARefusedFrameFromOneThatReachedTheRecords) {
  // The texts as the detector logs them for each way out of execute.
  const struct {
    // Needs at least one line per case, because lines[0] serves as the failure message below.
    std::vector<const char*> lines;
    bool reached;
    // The expected refusal is the text after the debug prefix, up to but without the full stop
    // that precedes "Execute aborted !". Empty means no refusal was logged, which holds for a
    // reached run and for the look-alikes alike, so neither verdict can be derived from the other.
    const char* refusal;
  } cases[] = {
      {{"SceneDetectorImpl: 274: QK Debug: Execute called.", "SceneDetectorImpl: 290: QK Debug: Calling Tagger"},
       true,
       ""},
      // Dark: execute returns 0 as for a refusal, but the records are the frame's.
      {{"SceneDetectorImpl: 274: QK Debug: Execute called.", "SceneDetectorImpl: 330: QK Debug: Image is dark."},
       true,
       ""},
      {{"SceneDetectorImpl: 270: QK Debug: Execute called with an empty image. Execute aborted !"},
       false,
       "Execute called with an empty image"},
      {{"SceneDetectorImpl: 229: QK Debug: Execute called with an unusable frame (buffer set, 1 x 3, format 0). "
        "Execute aborted !"},
       false,
       "Execute called with an unusable frame (buffer set, 1 x 3, format 0)"},
      {{"SceneDetectorImpl: 255: QK Debug: Execute called without proper init completion. Execute aborted !"},
       false,
       "Execute called without proper init completion"},
      // Look-alikes: not the line that opens the records.
      {{"SceneDetectorImpl: 274: QK Debug: Execute called. Later", "x: 1: QK Debug: Execute called without"},
       false,
       ""},
  };
  for (const auto& c : cases) {
    LogReader reader;
    // An earlier run's verdict does not carry over.
    reader.observe("SceneDetectorImpl: 274: QK Debug: Execute called.");
    // The line above has just set the reached verdict. If start_run kept it, the refused cases
    // would still report true.
    reader.start_run();
    for (const char* line : c.lines) reader.observe(line);
    EXPECT_EQ(reader.run_reached_records(), c.reached) << c.lines[0];
    EXPECT_EQ(reader.run_refusal(), c.refusal) << c.lines[0];
  }
}

// The classifier's times 1, 3 and 2 give the median 2, and its passes average (1 + 2 + 1) / 3. The
// detector's times count as 4, 0 and 6, so its median is 4; leaving the missing run out would take
// the median of 4 and 6 alone.
TEST(BenchStats, NetworkMediansOverRuns) {
  // The detector ran in two of three runs: its median counts the third as 0.
  const std::vector<std::vector<NetworkTime>> runs = {
      {{"ovx_classifier", 1.0, 1}, {"ovx_detector", 4.0, 1}},
      {{"ovx_classifier", 3.0, 2}},
      {{"ovx_classifier", 2.0, 1}, {"ovx_detector", 6.0, 1}},
  };
  const std::vector<NetworkStat> stats = network_stats(runs);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0].name, "ovx_classifier");
  EXPECT_DOUBLE_EQ(stats[0].median_ms, 2.0);
  EXPECT_DOUBLE_EQ(stats[0].passes, 4.0 / 3.0);
  EXPECT_EQ(stats[1].name, "ovx_detector");
  EXPECT_DOUBLE_EQ(stats[1].median_ms, 4.0);
  // With no runs there is nothing to divide by or take a median of, and the result is an empty
  // list.
  EXPECT_TRUE(network_stats({}).empty());
}
