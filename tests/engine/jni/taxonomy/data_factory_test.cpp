#include <gtest/gtest.h>

#include <functional>

#include "support/log_capture.h"
#include "taxonomy/data/data_factory.h"

namespace {

using nlohmann::json;

TEST(DataFactory, HandsOutTheDocumentOfEachVersion) {
  const std::pair<iudl::Version, std::function<json()>> table[] = {{iudl::V2, get_json_str_v2},
                                                                   {iudl::V3, get_json_str_v3},
                                                                   {iudl::V4, get_json_str_v4},
                                                                   {iudl::V5, get_json_str_v5},
                                                                   {iudl::V5_VIDEO, get_json_str_v5_video},
                                                                   {iudl::V6, get_json_str_v6},
                                                                   {iudl::V7, get_json_str_v7},
                                                                   {iudl::V8, get_json_str_v8}};
  for (const auto& [version, document] : table) {
    const json expected = document();
    EXPECT_EQ(DataFactory::get_data(version), expected) << version;
    // Every mode but the verifier's gives the version's document; one mode per version keeps it quick.
    const iudl::Mode mode = static_cast<int>(version) % 3 == 0   ? iudl::OVX
                            : static_cast<int>(version) % 3 == 1 ? iudl::OVX_VIDEO
                                                                 : iudl::OVX_FRAME;
    EXPECT_EQ(DataFactory::get_data(version, mode), expected) << version << " mode " << mode;
  }
  // The documents themselves are told apart by their sizes.
  EXPECT_EQ(DataFactory::get_data(iudl::V5_VIDEO)["display"].size(), 16u);
  EXPECT_EQ(DataFactory::get_data(iudl::V6)["baseline"].size(), 1132u);
  EXPECT_EQ(DataFactory::get_data(iudl::V7)["display"][28]["threshold"].get<float>(), 0.94f);
  EXPECT_EQ(DataFactory::get_data(iudl::V8)["display"][28]["threshold"].get<float>(), 0.92f);
}

TEST(DataFactory, VersionsWithoutADocumentGiveTheNumberZero) {
  for (int v : {9, 1, 11, -3}) {
    sd_test::LogCapture log;
    const json value = DataFactory::get_data(static_cast<iudl::Version>(v));
    EXPECT_TRUE(value.is_number_integer()) << v;
    EXPECT_FALSE(value.is_null());
    EXPECT_FALSE(value.is_object());
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(log.has("No data found for version: " + std::to_string(v))) << v;
    EXPECT_EQ(log.texts().size(), 1u);
  }
}

TEST(DataFactory, VerifierModeGivesTheVerifierWhateverTheVersion) {
  const json verifier = get_json_str_verifier();
  for (int v : {2, 5, 9, 10, 42}) {
    sd_test::LogCapture log;
    EXPECT_EQ(DataFactory::get_data(static_cast<iudl::Version>(v), iudl::CH), verifier) << v;
    EXPECT_TRUE(log.texts().empty()) << v;
  }
  EXPECT_EQ(verifier["display"][1]["tag_name"], "Others");
  EXPECT_GT(verifier["display"][1]["threshold"].get<float>(), 1.0f);
}

TEST(DataFactory, EveryCallParsesAFreshValue) {
  json first = DataFactory::get_data(iudl::V8);
  const json second = DataFactory::get_data(iudl::V8);
  ASSERT_EQ(first, second);
  first["display"][0]["threshold"] = 0.01;
  first["baseline"].erase(0);
  EXPECT_NE(first, second);
  EXPECT_EQ(DataFactory::get_data(iudl::V8), second);
  EXPECT_EQ(get_json_str_v8()["display"][0]["threshold"].get<float>(), 0.92f);
}

}  // namespace
