// A runtime without the latency open: the session falls back to the plain file open.
#include <gtest/gtest.h>

#include <string>

#include "net/NNet.h"
#include "nnet_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

TEST(NNetLatencyFallback, FileOpenWithoutTheLatencyEntryPointUsesTheDirectOpen) {
  sd_test::TempDir dir;
  const std::string record = dir.path() + "/open.json";
  const std::string model = dir.write("cls.json", R"({"input": {"width": 2, "height": 2},
      "layers": {"prob": {"shape": [2], "values": [0.4, 0.6]}}, "save_open": ")" +
                                                      record + "\"}");
  sd_test::LogCapture log;
  nnet_test::CallbackRecorder opened;
  // The recorder is declared before the session, so it outlives the thread that reports to it. The
  // session asks for a latency of 25, which this runtime has no entry point for; the log and the
  // record are read only once the callback has come.
  NNet net(model, "ovx_classifier", {"prob"}, 0, 1, 25, [&opened](bool ok, std::string module) { opened(ok, module); });
  ASSERT_TRUE(opened.wait());
  EXPECT_TRUE(opened.success());
  EXPECT_TRUE(log.has("QK Debug: Dynamic loading of libKelvra successfull from LD DIR"));
  EXPECT_TRUE(log.has("QK Debug: KelvraWrapper_openDLModel_direct_latency symbol not found"));
  EXPECT_TRUE(log.has("QK Debug: failed to pass latency to trax"));
  const nlohmann::json open = nnet_test::read_open_record(record);
  EXPECT_EQ(open.value("entry_point", ""), "openDLModel_direct");
  // The default is true, so this holds only if the record itself says false; a missing key would
  // fail the check.
  EXPECT_FALSE(open.value("has_latency", true));

  // 4 x 4 pixels of three bytes each; 3, 3 below are the last column and row.
  unsigned char frame[4 * 4 * 3] = {};
  ASSERT_TRUE(net.forward_pass(frame, 4, 4, 0, 0, 3, 3));
  int d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  const float* prob = net.get_layer_output("prob", d0, d1, d2, d3);
  ASSERT_NE(prob, nullptr);
  EXPECT_FLOAT_EQ(prob[1], 0.6f);
}

}  // namespace
