/*
 * Checks how Config and Tagger_Module turn a model's info file into a version, a compute unit, a
 * data type, a path and a latency. Each file-based test writes JSON into a temporary model root,
 * points a Config at it, and then builds a module or calls setVersionFromModule(). The Config
 * keeps what was read for a module, so the order of reading, clearing and changing the root
 * decides which file contents count. Unknown or missing values lead to fixed defaults, not to
 * errors.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model_info/config.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// A model root in a temporary directory holding the given modules' info files.
struct ModelRoot {
  sd_test::TempDir dir;
  // Ends in a slash, as the default model path does; TempDir's own path is joined with one here
  // because module names are appended to the root.
  std::string path() const { return dir.path() + "/"; }
  void module(const std::string& name, const std::string& info_json) const {
    dir.write(name + "/" + name + "_cnn.info", info_json);
  }
};

std::shared_ptr<Config> config_for(const ModelRoot& root, iudl::Mode mode = iudl::OVX) {
  auto config = std::make_shared<Config>();
  config->setModelFilePath(root.path());
  config->setMode(mode);
  return config;
}

}  // namespace

TEST(Config, Defaults) {
  Config c;
  EXPECT_EQ(c.getMode(), iudl::OVX);
  EXPECT_EQ(c.getVersion(), iudl::V5);
  EXPECT_EQ(c.getModelFilePath(), "/system/qelm/image_understanding/db/");
  EXPECT_TRUE(c.getModules().empty());
}

TEST(Config, ModeAsString) {
  Config c;
  const std::pair<int, const char*> table[] = {{0, "OVX"},       {1, "CH"}, {2, "OVX_VIDEO"},
                                               {3, "OVX_FRAME"}, {7, ""},   {-1, ""}};
  for (const auto& row : table) {
    c.setMode(static_cast<iudl::Mode>(row.first));
    EXPECT_EQ(c.getModeAsString(), row.second) << "mode " << row.first;
  }
}

TEST(Config, ModelPathSettersAndNull) {
  Config c;
  c.setModelFilePath(std::string("/a/"));
  EXPECT_EQ(c.getModelFilePath(), "/a/");
  c.setModelFilePath("/b/");
  EXPECT_EQ(c.getModelFilePath(), "/b/");
  // A null pointer is stored as an empty path. Building a std::string straight from null would be
  // undefined behaviour, so this overload needs its own handling.
  c.setModelFilePath(static_cast<const char*>(nullptr));
  EXPECT_EQ(c.getModelFilePath(), "");
}

TEST(Config, ModulesKeepOrderAndClear) {
  Config c;
  c.addModule(Tagger_Module("ovx_classifier", trax::GPU, trax::QASYMM8));
  c.addModule(Tagger_Module("ovx_detector", trax::CPU, trax::FLOAT32));
  auto mods = c.getModules();
  ASSERT_EQ(mods.size(), 2u);
  EXPECT_EQ(mods[0].module_name, "ovx_classifier");
  EXPECT_EQ(mods[0].compute_unit, trax::GPU);
  EXPECT_EQ(mods[0].execution_data_type, trax::QASYMM8);
  EXPECT_EQ(mods[0].model_path, "");
  EXPECT_EQ(mods[0].latency, 0);
  EXPECT_EQ(mods[1].module_name, "ovx_detector");
  // A copy: changing it does not touch the configuration.
  mods[0].latency = 99;
  EXPECT_EQ(c.getModules()[0].latency, 0);
  c.clearModules();
  EXPECT_TRUE(c.getModules().empty());
}

TEST(Config, VersionFromModuleTable) {
  struct Row {
    const char* version_id;
    iudl::Mode mode;
    iudl::Version expected;
  };
  // The mode matters as well as the text: v5 gives V5_VIDEO under OVX_VIDEO but plain V5 under
  // OVX_FRAME. Two texts, v6 and v6mtk, share V6.
  const Row rows[] = {
      {"v2", iudl::OVX, iudl::V2},
      {"v3", iudl::OVX, iudl::V3},
      {"v4", iudl::OVX, iudl::V4},
      {"v5", iudl::OVX, iudl::V5},
      {"v5", iudl::OVX_VIDEO, iudl::V5_VIDEO},
      {"v5", iudl::OVX_FRAME, iudl::V5},
      {"v6", iudl::OVX, iudl::V6},
      {"v6mtk", iudl::OVX, iudl::V6},
      {"v7", iudl::OVX, iudl::V7},
      {"v8", iudl::CH, iudl::V8},
  };
  for (const Row& row : rows) {
    ModelRoot root;
    root.module("ovx_classifier", std::string(R"({"version_id":")") + row.version_id + "\"}");
    auto c = config_for(root, row.mode);
    // Starting from V2 instead of the default V5 makes the v5 rows prove that the version was
    // really set from the file.
    c->setVersion(iudl::V2);
    c->setVersionFromModule("ovx_classifier");
    EXPECT_EQ(c->getVersion(), row.expected) << row.version_id << " mode " << row.mode;
  }
}

TEST(Config, UnknownVersionStringLeavesVersion) {
  for (const char* v : {"v9", "V7", "v7 ", ""}) {
    ModelRoot root;
    root.module("ovx_classifier", std::string(R"({"version_id":")") + v + "\"}");
    auto c = config_for(root);
    // Text outside the version table is no reset to a default: the value set here has to survive
    // the call.
    c->setVersion(iudl::V7);
    c->setVersionFromModule("ovx_classifier");
    EXPECT_EQ(c->getVersion(), iudl::V7) << "'" << v << "'";
  }
}

TEST(TaggerModule, ReadsInfoFile) {
  ModelRoot root;
  root.module("ovx_detector",
              R"({"model_type":"gpu","precision":"qasymm16","model_path":"/d.onnx","latency":"250ms"})");
  sd_test::LogCapture log;
  Tagger_Module m("ovx_detector", config_for(root));
  EXPECT_EQ(m.module_name, "ovx_detector");
  EXPECT_EQ(m.compute_unit, trax::GPU);
  EXPECT_EQ(m.execution_data_type, trax::QASYMM16);
  EXPECT_EQ(m.model_path, "/d.onnx");
  // Parsing stops at the first character that is no digit, so the unit in "250ms" is dropped.
  EXPECT_EQ(m.latency, 250);
  EXPECT_TRUE(log.has("QK Debug: setting COMPUTE UNIT to gpu, qasymm16"));
}

TEST(TaggerModule, ComputeUnitAndPrecisionTables) {
  const std::pair<const char*, trax::ComputeUnit> units[] = {
      {"cpu", trax::CPU}, {"gpu", trax::GPU}, {"dsp", trax::DSP}, {"npu", trax::NPU}};
  const std::pair<const char*, trax::ExecutionDataType> types[] = {
      {"float32", trax::FLOAT32}, {"float16", trax::FLOAT16}, {"qasymm16", trax::QASYMM16}, {"qasymm8", trax::QASYMM8}};
  // Row i of one table is paired with row i of the other, giving four runs and not all sixteen
  // combinations.
  for (int i = 0; i < 4; ++i) {
    ModelRoot root;
    root.module("ovx_classifier",
                std::string(R"({"model_type":")") + units[i].first + R"(","precision":")" + types[i].first + "\"}");
    Tagger_Module m("ovx_classifier", config_for(root));
    EXPECT_EQ(m.compute_unit, units[i].second) << units[i].first;
    EXPECT_EQ(m.execution_data_type, types[i].second) << types[i].first;
  }
}

TEST(TaggerModule, UnknownTextsFallBackWithWarnings) {
  ModelRoot root;
  root.module("ovx_classifier", R"({"model_type":"NPU","precision":"int8","latency":"fast"})");
  sd_test::LogCapture log;
  // Matching is case-sensitive: "NPU" is not "npu" and falls back to CPU. Each bad value has its
  // own fallback and warning, so one of them does not stop the others from being handled.
  Tagger_Module m("ovx_classifier", config_for(root));
  EXPECT_EQ(m.compute_unit, trax::CPU);
  EXPECT_EQ(m.execution_data_type, trax::FLOAT16);
  EXPECT_EQ(m.latency, 0);
  EXPECT_TRUE(
      log.has("QK Debug: Couldn't identify the COMPUTE UNIT from .info file, so setting "
              "COMPUTE UNIT to CPU"));
  EXPECT_TRUE(
      log.has("QK Debug: Couldn't identify the EXECUTION DATA TYPE from .info file, so "
              "setting EXECUTION DATA TYPE to FLOAT16"));
  EXPECT_TRUE(log.contains("QK Debug: unable to read latency .. invalid integer="));
}

TEST(TaggerModule, LatencyParsing) {
  // Leading spaces and a sign are accepted and trailing text is ignored, so "+7x" gives 7, in line
  // with the rules of std::stoi.
  const std::pair<const char*, int> rows[] = {{"  -12", -12}, {"+7x", 7}, {"0", 0}};
  for (const auto& row : rows) {
    ModelRoot root;
    root.module("ovx_classifier", std::string(R"({"latency":")") + row.first + "\"}");
    Tagger_Module m("ovx_classifier", config_for(root));
    EXPECT_EQ(m.latency, row.second) << row.first;
  }
  ModelRoot root;
  // Too large for an int. This takes a different path from text without digits: the latency is 0
  // in both cases, but the message differs.
  root.module("ovx_classifier", R"({"latency":"99999999999999"})");
  sd_test::LogCapture log;
  Tagger_Module m("ovx_classifier", config_for(root));
  EXPECT_EQ(m.latency, 0);
  EXPECT_TRUE(log.has("QK Debug: unknown exception while parsing latency to integer....invalid integer"));
}

TEST(TaggerModule, MissingInfoFileGivesDefaults) {
  ModelRoot root;
  // The module's directory exists but holds no info file, so the root is usable and just the read
  // fails.
  root.dir.mkdir("ovx_classifier");
  sd_test::LogCapture log;
  Tagger_Module m("ovx_classifier", config_for(root));
  EXPECT_EQ(m.compute_unit, trax::CPU);
  EXPECT_EQ(m.execution_data_type, trax::FLOAT16);
  EXPECT_EQ(m.model_path, "");
  EXPECT_EQ(m.latency, 0);
  EXPECT_TRUE(log.has("QK Debug: setting COMPUTE UNIT to cpu, float16"));
}

TEST(Config, ModuleAndVersionComeFromOneReadPerInitialization) {
  ModelRoot root;
  root.module("ovx_classifier", R"({"version_id":"v7","model_type":"gpu"})");
  auto c = config_for(root);
  // The module reads its info file through c, and c keeps that read. The version call further down
  // reuses it, which keeps version and compute unit from coming from two different files.
  c->addModule(Tagger_Module("ovx_classifier", c));
  // Replaced after the module was read: the version still comes from the model that was read.
  root.module("ovx_classifier", R"({"version_id":"v3","model_type":"dsp"})");
  c->setVersionFromModule("ovx_classifier");
  EXPECT_EQ(c->getVersion(), iudl::V7);
  EXPECT_EQ(c->getModules()[0].compute_unit, trax::GPU);

  // The next initialization starts by clearing the modules, and reads the files afresh.
  c->clearModules();
  c->setVersionFromModule("ovx_classifier");
  EXPECT_EQ(c->getVersion(), iudl::V3);

  // So does a configuration pointed at another model root.
  ModelRoot other;
  other.module("ovx_classifier", R"({"version_id":"v8"})");
  // No clearModules() is called here: changing the path is enough to drop the kept read, or the
  // version would stay at V3.
  c->setModelFilePath(other.path());
  c->setVersionFromModule("ovx_classifier");
  EXPECT_EQ(c->getVersion(), iudl::V8);
}
