// The tagger factory against the host inference runtime: scripted models record the open call they
// received, so the networks the factory builds are checked by what the runtime was asked to open.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "iudl/ModeDescription.h"
#include "model_info/config.h"
#include "support/file_bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "tagger/base_tagger.h"
#include "tagger/detector/base_detector.h"
#include "tagger/factory/tagger_factory.h"
#include "tagger/filterer/image_tag/BinaryTagFilterer.h"
#include "tagger/filterer/image_tag/FGConstrainedImageTagFilterer.h"
#include "tagger/filterer/roi/PersonTypeConstrainedROIFilterer.h"
#include "tagger/filterer/roi/PersonTypeConstrainedROIFiltererWithTextInvalid.h"
#include "tagger/filterer/roi/PersonVerifiedROIFilterer.h"
#include "tagger/filterer/roi/TypeConstrainedROIFilterer.h"
#include "tagger/tag_mapper/DefaultMapper.h"
#include "tagger/tag_mapper/UnsuppressedMapper.h"
#include "tagger/versions/ovx_tagger_v2.h"
#include "tagger/versions/ovx_tagger_v3.h"
#include "tagger/versions/ovx_tagger_v4.h"
#include "tagger/versions/ovx_tagger_v5.h"
#include "tagger/versions/ovx_tagger_v5_video.h"
#include "tagger/versions/ovx_tagger_v6.h"
#include "tagger/versions/ovx_tagger_v6_frame.h"
#include "tagger/versions/ovx_tagger_v7.h"
#include "tagger/versions/ovx_tagger_v7_frame.h"
#include "tagger/versions/ovx_tagger_v8.h"
#include "tagger/versions/ovx_tagger_v8_frame.h"
#include "tagger/versions/ovx_tagger_verifier.h"
#include "tagger/versions/verified_top_crop_classes.h"
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"

namespace {

// Reads the components a factory wired into a tagger; they are protected because only the
// pipeline steps use them.
struct Peek : BaseTagger {
  static std::shared_ptr<ITagMapper> image_mapper(BaseTagger& t) { return t.*(&Peek::image_tag_mapper); }
  static std::shared_ptr<IROIFilterer> roi_filter(BaseTagger& t) { return t.*(&Peek::roi_filterer); }
  static std::shared_ptr<IDetector> detector(BaseTagger& t) { return t.*(&Peek::roi_detector); }
  static std::shared_ptr<IImageTagFilterer> image_filter(BaseTagger& t) { return t.*(&Peek::image_tag_filterer); }
};

using sd_test::read_file;

// A model directory with one scripted model per module; each writes the open call it received.
// faults: the "faults" object of a module's script ("" for none).
struct Models {
  sd_test::TempDir dir;
  explicit Models(const std::string& classifier_faults = "", const std::string& detector_faults = "") {
    const std::string prob = R"({"input":{"width":8,"height":8},"layers":{"prob":{"shape":[1,4],"values":{"fill":0}}},)"
                             R"("save_open":"open_request.json")";
    dir.write("ovx_classifier/ovx_classifier.json", prob + faults(classifier_faults) + "}");
    dir.write("ovx_verifier/ovx_verifier.json", prob + faults(classifier_faults) + "}");
    dir.write("ovx_detector/ovx_detector.json", R"({"input":{"width":8,"height":8},"layers":{)"
                                                R"("detection_out":{"shape":[1,1,1,7],"values":{"fill":0}},)"
                                                R"("mbox_loc":{"shape":[1,4],"values":{"fill":0}},)"
                                                R"("mbox_conf":{"shape":[1,5],"values":{"fill":0}},)"
                                                R"("output":{"shape":[1,37],"values":{"fill":0}}},)"
                                                R"("save_open":"open_request.json")" +
                                                    faults(detector_faults) + "}");
  }
  static std::string faults(const std::string& f) { return f.empty() ? "" : ",\"faults\":" + f; }
  std::string root() const { return dir.path() + "/"; }
  nlohmann::json opened(const std::string& module) const {
    const std::string text = read_file(dir.path() + "/" + module + "/open_request.json");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }
  std::string file(const std::string& module) const { return dir.path() + "/" + module + "/" + module + ".json"; }
};

std::shared_ptr<Config> config_for(const Models& m, iudl::Version version, iudl::Mode mode) {
  auto config = std::make_shared<Config>();
  config->setModelFilePath(m.root());
  config->setMode(mode);
  config->setVersion(version);
  return config;
}

std::vector<std::string> display_tags(const DataHandler& store) {
  std::vector<std::string> out;
  for (int i = 0; i < store.getDisplayCount(); ++i) out.push_back(store.getDisplayTag(i));
  return out;
}

// Completion reports, waited for with a bound.
struct Reports {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> calls;
  TaggerFactory_NX::Completion completion() {
    return [this](bool ok) {
      std::lock_guard<std::mutex> lock(mutex);
      calls.push_back(ok);
      changed.notify_all();
    };
  }
  bool wait_for(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() >= n; });
  }
  std::vector<bool> get() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};

}  // namespace

TEST(TaggerFactoryTraxConfig, FirstModuleOfTheNameGivesTheRecord) {
  auto config = std::make_shared<Config>();
  Tagger_Module detector("ovx_detector", trax::GPU, trax::QASYMM8);
  detector.latency = 30;
  detector.model_path = "/models/det.onnx";
  Tagger_Module second("ovx_detector", trax::NPU, trax::FLOAT32);
  second.latency = 99;
  config->addModule(Tagger_Module("ovx_classifier", trax::DSP, trax::FLOAT32));
  config->addModule(detector);
  config->addModule(second);

  const ModuleRuntimeConfig d = TaggerFactory_NX::get_trax_config(config, "ovx_detector");
  EXPECT_EQ(d.compute_unit, trax::GPU);
  EXPECT_EQ(d.execution_data_type, trax::QASYMM8);
  EXPECT_EQ(d.latency, 30);
  EXPECT_EQ(d.model_path, "/models/det.onnx");

  const ModuleRuntimeConfig c = TaggerFactory_NX::get_trax_config(config, "ovx_classifier");
  EXPECT_EQ(c.compute_unit, trax::DSP);
  EXPECT_EQ(c.execution_data_type, trax::FLOAT32);
  EXPECT_EQ(c.latency, 0);
  EXPECT_EQ(c.model_path, "");

  // Exact names only; a missing module is the CPU in FLOAT16 without latency or path.
  for (const char* name : {"ovx_verifier", "OVX_DETECTOR", "ovx_detector "}) {
    const ModuleRuntimeConfig m = TaggerFactory_NX::get_trax_config(config, name);
    EXPECT_EQ(m.compute_unit, trax::CPU) << name;
    EXPECT_EQ(m.execution_data_type, trax::FLOAT16) << name;
    EXPECT_EQ(m.latency, 0) << name;
    EXPECT_EQ(m.model_path, "") << name;
  }
}

TEST(TaggerFactoryModelPath, ModulePathWinsOverDefault) {
  EXPECT_EQ(TaggerFactory_NX::get_model_path("/db/", "ovx_classifier", "/own/model.onnx"), "/own/model.onnx");
  EXPECT_EQ(TaggerFactory_NX::get_model_path("/db/", "ovx_classifier", ""), "/db/");
  EXPECT_EQ(TaggerFactory_NX::get_model_path("", "ignored", ""), "");
}

// Every version and mode: the tagger class, the networks opened (module name and output layers),
// the taxonomy document behind the tagger, and the log line of versions 7 to 10.
struct BuildCase {
  iudl::Version version;
  iudl::Mode mode;
  const std::type_info* tagger;
  std::vector<std::string> detector_layers;  // empty: no detector opened
  int document;                              // the version whose document backs the store; -1 none
  bool creating_log;
};

TEST(TaggerFactoryGetTagger, EveryVersionAndMode) {
  using V = iudl::Version;
  const std::vector<std::string> ssd = {"detection_out"};
  std::vector<BuildCase> cases;
  for (iudl::Mode mode : {iudl::OVX, iudl::OVX_VIDEO, iudl::OVX_FRAME}) {
    const bool frame = mode == iudl::OVX_FRAME;
    cases.push_back({iudl::V2, mode, &typeid(OvxTaggerV2), ssd, iudl::V2, false});
    cases.push_back({iudl::V3, mode, &typeid(OvxTaggerV3), ssd, iudl::V3, false});
    cases.push_back({iudl::V4, mode, &typeid(OvxTaggerV4), ssd, iudl::V4, false});
    cases.push_back({iudl::V5, mode, &typeid(OvxTaggerV5), ssd, iudl::V5, false});
    cases.push_back({iudl::V5_VIDEO, mode, &typeid(OvxTaggerV5Video), ssd, iudl::V5_VIDEO, false});
    cases.push_back({iudl::V6, mode, frame ? &typeid(OvxTaggerV6Frame) : &typeid(OvxTaggerV6), ssd, iudl::V6, true});
    cases.push_back({iudl::V7, mode, frame ? &typeid(OvxTaggerV7Frame) : &typeid(OvxTaggerV7), ssd, iudl::V7, true});
    cases.push_back(
        {iudl::V8, mode, frame ? &typeid(OvxTaggerV8Frame) : &typeid(OvxTaggerV8), {"output"}, iudl::V8, true});
  }
  for (V version : {iudl::V2, iudl::V5, iudl::V7, iudl::V8, static_cast<V>(11)}) {
    cases.push_back({version, iudl::CH, &typeid(OvxTaggerVerifier), {}, -2, false});
  }

  for (const BuildCase& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " mode " + std::to_string(c.mode));
    Models models;
    sd_test::LogCapture log;
    TaggerFactory_NX factory;
    std::shared_ptr<BaseTagger> tagger = factory.get_tagger(config_for(models, c.version, c.mode), nullptr);
    ASSERT_TRUE(tagger);
    EXPECT_EQ(typeid(*tagger), *c.tagger) << typeid(*tagger).name();

    const std::string creating =
        "QK Debug: Creating Tagger  mode=[" + std::to_string(c.mode) + "], version=[" + std::to_string(c.version) + "]";
    EXPECT_EQ(log.count(creating), c.creating_log ? 1 : 0);
    EXPECT_EQ(log.contains("Creating Tagger"), c.creating_log);

    if (c.mode == iudl::CH) {
      const nlohmann::json v = models.opened("ovx_verifier");
      ASSERT_TRUE(v.is_object());
      EXPECT_EQ(v["module_name"], "ovx_verifier");
      EXPECT_EQ(v["layer_names"], nlohmann::json({"prob"}));
      EXPECT_TRUE(models.opened("ovx_classifier").is_null());
      EXPECT_TRUE(models.opened("ovx_detector").is_null());
      EXPECT_FALSE(Peek::detector(*tagger));
      EXPECT_FALSE(Peek::roi_filter(*tagger));
      EXPECT_EQ(typeid(*Peek::image_mapper(*tagger)), typeid(UnsuppressedMapper));
      EXPECT_EQ(typeid(*Peek::image_filter(*tagger)), typeid(BinaryTagFilterer));
      EXPECT_EQ(display_tags(*Peek::image_mapper(*tagger)->data_handler),
                display_tags(DataHandler(get_json_str_verifier())));
      continue;
    }

    const nlohmann::json cls = models.opened("ovx_classifier");
    const nlohmann::json det = models.opened("ovx_detector");
    ASSERT_TRUE(cls.is_object());
    ASSERT_TRUE(det.is_object());
    EXPECT_EQ(cls["module_name"], "ovx_classifier");
    EXPECT_EQ(cls["layer_names"], nlohmann::json({"prob"}));
    EXPECT_EQ(det["module_name"], "ovx_detector");
    EXPECT_EQ(det["layer_names"], nlohmann::json(c.detector_layers));
    EXPECT_TRUE(models.opened("ovx_verifier").is_null());
    // A directory model path: the runtime is asked for the module inside the directory.
    EXPECT_EQ(cls["entry_point"], "openDLModel");
    ASSERT_TRUE(Peek::detector(*tagger));
    EXPECT_EQ(typeid(*Peek::detector(*tagger)), typeid(BaseDetector));

    const DataHandler& store = *Peek::image_mapper(*tagger)->data_handler;
    EXPECT_EQ(typeid(*Peek::image_mapper(*tagger)), typeid(DefaultMapper));
    const DataHandler expected(DataFactory::get_data(static_cast<iudl::Version>(c.document)));
    EXPECT_EQ(display_tags(store), display_tags(expected));
    EXPECT_EQ(store.getBaseCount(), expected.getBaseCount());
    EXPECT_GT(store.getBaseCount(), 0);
  }
}

// The alternative detector generation opens its networks with the two SSD layers, but it has no
// taxonomy document: the store cannot be built from the number standing in for it, and the JSON
// library's type error passes through get_tagger to the caller (the detector core reports it).
TEST(TaggerFactoryGetTagger, AlternativeDetectorVersionHasNoDocument) {
  for (iudl::Mode mode : {iudl::OVX, iudl::OVX_FRAME}) {
    Models models;
    sd_test::LogCapture log;
    TaggerFactory_NX factory;
    EXPECT_THROW(factory.get_tagger(config_for(models, iudl::V6_ALT, mode), nullptr), nlohmann::json::type_error);
    EXPECT_EQ(models.opened("ovx_classifier")["layer_names"], nlohmann::json({"prob"}));
    EXPECT_EQ(models.opened("ovx_detector")["layer_names"], nlohmann::json({"mbox_loc", "mbox_conf"}));
  }
}

// The ROI filterers wired per generation; the frame classes run on the detector's boxes unfiltered.
TEST(TaggerFactoryGetTagger, RoiFiltererOfEachGeneration) {
  struct Case {
    iudl::Version version;
    iudl::Mode mode;
    const std::type_info* filterer;  // null: none
  };
  const std::vector<Case> cases = {
      {iudl::V2, iudl::OVX, &typeid(PersonVerifiedROIFilterer)},
      {iudl::V3, iudl::OVX, &typeid(PersonVerifiedROIFilterer)},
      {iudl::V4, iudl::OVX, &typeid(TypeConstrainedROIFilterer)},
      {iudl::V5, iudl::OVX_FRAME, &typeid(TypeConstrainedROIFilterer)},
      {iudl::V5_VIDEO, iudl::OVX, &typeid(TypeConstrainedROIFilterer)},
      {iudl::V6, iudl::OVX, &typeid(PersonTypeConstrainedROIFilterer)},
      {iudl::V7, iudl::OVX_VIDEO, &typeid(PersonTypeConstrainedROIFiltererWithTextInvalid)},
      {iudl::V8, iudl::OVX, &typeid(PersonTypeConstrainedROIFiltererWithTextInvalid)},
      {iudl::V6, iudl::OVX_FRAME, nullptr},
      {iudl::V7, iudl::OVX_FRAME, nullptr},
      {iudl::V8, iudl::OVX_FRAME, nullptr},
  };
  Models models;
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + " mode " + std::to_string(c.mode));
    TaggerFactory_NX factory;
    auto tagger = factory.get_tagger(config_for(models, c.version, c.mode), nullptr);
    ASSERT_TRUE(tagger);
    auto filterer = Peek::roi_filter(*tagger);
    if (c.filterer == nullptr) {
      EXPECT_FALSE(filterer);
    } else {
      ASSERT_TRUE(filterer);
      EXPECT_EQ(typeid(*filterer), *c.filterer);
    }
    EXPECT_EQ(typeid(*Peek::image_filter(*tagger)), typeid(FGConstrainedImageTagFilterer));
  }
}

TEST(TaggerFactoryGetTagger, UnknownVersionBuildsNoTaggerButOpensBothNetworks) {
  for (int v : {0, 1, 11}) {
    SCOPED_TRACE(v);
    Models models;
    sd_test::LogCapture log;
    TaggerFactory_NX factory;
    EXPECT_FALSE(factory.get_tagger(config_for(models, static_cast<iudl::Version>(v), iudl::OVX), nullptr));
    EXPECT_EQ(models.opened("ovx_classifier")["module_name"], "ovx_classifier");
    EXPECT_EQ(models.opened("ovx_detector")["layer_names"], nlohmann::json({"detection_out"}));
    EXPECT_FALSE(log.contains("Creating Tagger"));
  }
}

// The networks a mode opens are those its public description names, no more and no fewer: the
// table integrators and the tool read is the one the factory builds from.
TEST(TaggerFactoryGetTagger, OpensTheModulesTheModeDescriptionNames) {
  for (int m = -1; m <= 5; ++m) {
    SCOPED_TRACE(m);
    const iudl::Mode mode = static_cast<iudl::Mode>(m);
    Models models;
    TaggerFactory_NX factory;
    EXPECT_TRUE(factory.get_tagger(config_for(models, iudl::V5, mode), nullptr));
    const iudl::ModeDescription d = iudl::ModeDescription::of(mode);
    std::vector<std::string> expected(d.opened, d.opened + d.opened_count);
    std::vector<std::string> opened;
    for (const char* module : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) {
      if (!models.opened(module).is_null()) opened.push_back(module);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
  }
}

// Video mode opens the detector as the other modes do, but the configuration does not read its info
// file: it runs on the defaults, where mode OVX runs it as its info file says.
TEST(TaggerFactoryGetTagger, VideoModeOpensTheDetectorOnItsDefaults) {
  for (iudl::Mode mode : {iudl::OVX, iudl::OVX_VIDEO}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Models models;
    models.dir.write("ovx_classifier/ovx_classifier_cnn.info", R"({"version_id":"v5"})");
    models.dir.write("ovx_detector/ovx_detector_cnn.info",
                     R"({"version_id":"v5","model_type":"dsp","precision":"qasymm8"})");
    auto config = config_for(models, iudl::V2, mode);
    list_mode_modules(config);
    TaggerFactory_NX factory;
    EXPECT_TRUE(factory.get_tagger(config, nullptr));
    const nlohmann::json d = models.opened("ovx_detector");
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["compute_unit"], mode == iudl::OVX ? 2 : 0);
    EXPECT_EQ(d["execution_data_type"], mode == iudl::OVX ? 3 : 1);
  }
}

// Runtime settings from the modules: the detector runs with the classifier module's latency; a
// module path of its own is opened as a file, an empty one falls back to the model directory.
TEST(TaggerFactoryGetTagger, ModuleSettingsReachTheRuntime) {
  Models models;
  auto config = config_for(models, iudl::V5, iudl::OVX);
  Tagger_Module cls("ovx_classifier", trax::CPU, trax::FLOAT32);
  cls.latency = 0;
  cls.model_path = models.file("ovx_classifier");
  Tagger_Module det("ovx_detector", trax::DSP, trax::QASYMM8);
  det.latency = 30;
  config->addModule(cls);
  config->addModule(det);

  Reports reports;
  TaggerFactory_NX factory;
  auto tagger = factory.get_tagger(config, reports.completion());
  ASSERT_TRUE(tagger);
  ASSERT_TRUE(reports.wait_for(1));
  EXPECT_EQ(reports.get(), std::vector<bool>{true});

  const nlohmann::json c = models.opened("ovx_classifier");
  EXPECT_EQ(c["entry_point"], "openDLModel_direct_latency");
  EXPECT_EQ(c["model_file"], models.file("ovx_classifier"));
  EXPECT_EQ(c["compute_unit"], 0);
  EXPECT_EQ(c["execution_data_type"], 0);
  EXPECT_EQ(c["latency"], 0);

  const nlohmann::json d = models.opened("ovx_detector");
  EXPECT_EQ(d["entry_point"], "openDLModel");
  EXPECT_EQ(d["module_name"], "ovx_detector");
  EXPECT_EQ(d["compute_unit"], 2);
  EXPECT_EQ(d["execution_data_type"], 3);

  // With the detector's own file: the latency passed is still the classifier module's.
  Models again;
  auto config2 = config_for(again, iudl::V5, iudl::OVX);
  Tagger_Module cls2("ovx_classifier", trax::CPU, trax::FLOAT16);
  cls2.latency = 7;
  Tagger_Module det2("ovx_detector", trax::CPU, trax::FLOAT16);
  det2.latency = 30;
  det2.model_path = again.file("ovx_detector");
  config2->addModule(cls2);
  config2->addModule(det2);
  Reports reports2;
  TaggerFactory_NX factory2;
  ASSERT_TRUE(factory2.get_tagger(config2, reports2.completion()));
  ASSERT_TRUE(reports2.wait_for(1));
  EXPECT_EQ(again.opened("ovx_detector")["entry_point"], "openDLModel_direct_latency");
  EXPECT_EQ(again.opened("ovx_detector")["latency"], 7);
  EXPECT_EQ(again.opened("ovx_detector")["has_latency"], true);
}

TEST(TaggerFactoryGetTagger, WithoutCompletionTheNetworksAreOpenOnReturn) {
  Models models;
  auto config = config_for(models, iudl::V7, iudl::OVX);
  Tagger_Module cls("ovx_classifier", trax::CPU, trax::FLOAT16);
  cls.latency = 40;
  cls.model_path = models.file("ovx_classifier");
  config->addModule(cls);
  TaggerFactory_NX factory;
  ASSERT_TRUE(factory.get_tagger(config, nullptr));
  // Opened synchronously: the records are there at once, and without a report the hint is dropped.
  EXPECT_EQ(models.opened("ovx_classifier")["latency"], 0);
  EXPECT_TRUE(models.opened("ovx_detector").is_object());
  EXPECT_TRUE(factory.get_module_status().empty());
}

// Opened synchronously, a network that failed would leave a tagger that can never tag a frame and
// nothing to tell the caller so: no tagger is built.
TEST(TaggerFactoryGetTagger, WithoutCompletionAFailedOpenBuildsNoTagger) {
  struct Case {
    iudl::Mode mode;
    const char* classifier_faults;
    const char* detector_faults;
  };
  const Case cases[] = {
      {iudl::CH, R"({"open":"fail"})", ""},
      {iudl::CH, R"({"open":"throw"})", ""},
      {iudl::OVX, R"({"open":"fail"})", ""},
      {iudl::OVX, "", R"({"open":"fail"})"},
  };
  for (const Case& c : cases) {
    Models models(c.classifier_faults, c.detector_faults);
    sd_test::LogCapture log;
    TaggerFactory_NX factory;
    EXPECT_FALSE(factory.get_tagger(config_for(models, iudl::V8, c.mode), nullptr)) << c.mode;
    EXPECT_TRUE(log.contains("module net initialization was failed")) << c.mode;
  }
  Models healthy;
  TaggerFactory_NX factory;
  EXPECT_TRUE(factory.get_tagger(config_for(healthy, iudl::V8, iudl::CH), nullptr));
}

std::vector<std::string> status_lines(const sd_test::LogCapture& log) {
  std::vector<std::string> out;
  for (const std::string& t : log.texts()) {
    if (t.rfind("QK Debug: taggerinitdone=", 0) == 0) out.push_back(t);
  }
  return out;
}

// A call that builds no tagger still passes on what its networks said, once: they are released
// before it returns, so their reports arrive during the call. That no tagger came of it is the
// detector core's to report (it holds every report until it has stored the tagger).
TEST(TaggerFactoryAdapters, NoTaggerPassesTheNetworksReportOnce) {
  struct Case {
    iudl::Version version;
    bool throws;
  };
  for (const Case& c : {Case{static_cast<iudl::Version>(11), false}, Case{static_cast<iudl::Version>(1), false},
                        Case{iudl::V6_ALT, true}}) {
    SCOPED_TRACE(c.version);
    Models models;
    sd_test::LogCapture log;
    Reports reports;
    TaggerFactory_NX factory;
    std::shared_ptr<BaseTagger> tagger;
    if (c.throws) {
      EXPECT_THROW(tagger = factory.get_tagger(config_for(models, c.version, iudl::OVX), reports.completion()),
                   nlohmann::json::type_error);
    } else {
      tagger = factory.get_tagger(config_for(models, c.version, iudl::OVX), reports.completion());
    }
    EXPECT_FALSE(tagger);
    // Delivered before get_tagger returned: nothing is left running that could report later.
    EXPECT_EQ(reports.get(), std::vector<bool>{true});
    EXPECT_EQ(status_lines(log).size(), 2u);
    const std::map<std::string, int> both_opened = {{"ovx_classifier", 1}, {"ovx_detector", 1}};
    EXPECT_EQ(factory.get_module_status(), both_opened);
  }
}

// Networks that open while get_tagger is still building the tagger: their completion says true,
// once, whenever it comes.
TEST(TaggerFactoryAdapters, ReportsDuringTheCallArePassedOnOnce) {
  Models models;
  Reports reports;
  TaggerFactory_NX factory;
  // Version 5's taxonomy takes far longer to build than the scripted models take to open.
  auto tagger = factory.get_tagger(config_for(models, iudl::V5, iudl::OVX), reports.completion());
  ASSERT_TRUE(tagger);
  ASSERT_TRUE(reports.wait_for(1));
  tagger.reset();
  EXPECT_EQ(reports.get(), std::vector<bool>{true});
}

// The completion adapter with both modules pre-registered: one completion, on the second report,
// true only when both opened. The module that reports second is held back by an open delay.
TEST(TaggerFactoryAdapters, AllModulesCompleteOnceOnTheSecondReport) {
  struct Case {
    bool classifier_ok;
    bool detector_ok;
    bool detector_first;
  };
  const std::vector<Case> cases = {{true, true, false},   {true, false, false}, {false, true, false},
                                   {false, false, false}, {true, true, true},   {true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.classifier_ok) + std::to_string(c.detector_ok) + std::to_string(c.detector_first));
    auto faults = [](bool ok, bool late) {
      std::string f;
      if (!ok) f += R"("open":"fail")";
      if (late) f += std::string(f.empty() ? "" : ",") + R"("open_delay_ms":150)";
      return f.empty() ? std::string() : "{" + f + "}";
    };
    Models models(faults(c.classifier_ok, c.detector_first), faults(c.detector_ok, !c.detector_first));
    sd_test::LogCapture log;
    Reports reports;
    auto factory = std::make_unique<TaggerFactory_NX>();
    std::shared_ptr<BaseTagger> tagger =
        factory->get_tagger(config_for(models, iudl::V5, iudl::OVX), reports.completion());
    ASSERT_TRUE(tagger);
    EXPECT_EQ(factory->get_module_status().size(), 2u);
    ASSERT_TRUE(reports.wait_for(1));
    tagger.reset();  // the networks' threads have ended: no report can follow
    EXPECT_EQ(reports.get(), std::vector<bool>{c.classifier_ok && c.detector_ok});

    const char* first = c.detector_first ? "ovx_detector" : "ovx_classifier";
    const char* second = c.detector_first ? "ovx_classifier" : "ovx_detector";
    const bool first_ok = c.detector_first ? c.detector_ok : c.classifier_ok;
    const bool second_ok = c.detector_first ? c.classifier_ok : c.detector_ok;
    const auto outcome = [](bool ok) { return ok ? "completed" : "failed"; };
    const std::vector<std::string> expected_lines = {
        std::string("QK Debug: taggerinitdone=[0], taggerinitstatus[0], ") + first + " module net initialization was " +
            outcome(first_ok),
        std::string("QK Debug: taggerinitdone=[1], taggerinitstatus[") + (first_ok && second_ok ? "1" : "0") + "], " +
            second + " module net initialization was " + outcome(second_ok)};
    EXPECT_EQ(status_lines(log), expected_lines);
    const std::map<std::string, int> recorded = {{"ovx_classifier", c.classifier_ok ? 1 : -1},
                                                 {"ovx_detector", c.detector_ok ? 1 : -1}};
    EXPECT_EQ(factory->get_module_status(), recorded);
  }
}

// A new call forgets the previous call's reports: the map is rebuilt with both modules pending.
TEST(TaggerFactoryAdapters, EachCallStartsFromPendingModules) {
  TaggerFactory_NX factory;
  Models failing(R"({"open":"fail"})");
  Reports first;
  ASSERT_TRUE(factory.get_tagger(config_for(failing, iudl::V5, iudl::OVX), first.completion()));
  ASSERT_TRUE(first.wait_for(1));

  // Had the first call's reports stayed in the map, the second call's first report would already
  // see every module done (and complete with false).
  Models healthy("", R"({"open_delay_ms":100})");
  Reports second;
  sd_test::LogCapture log;
  auto tagger = factory.get_tagger(config_for(healthy, iudl::V5, iudl::OVX), second.completion());
  ASSERT_TRUE(tagger);
  tagger.reset();
  EXPECT_EQ(second.get(), std::vector<bool>{true});
  EXPECT_EQ(first.get(), std::vector<bool>{false});
  const std::vector<std::string> expected = {
      "QK Debug: taggerinitdone=[0], taggerinitstatus[0], ovx_classifier module net initialization was completed",
      "QK Debug: taggerinitdone=[1], taggerinitstatus[1], ovx_detector module net initialization was completed"};
  EXPECT_EQ(status_lines(log), expected);
}

// A name the map does not hold yet is added, and the report counts as every module when nothing
// else is registered.
TEST(TaggerFactoryAdapters, UnregisteredNameIsAdded) {
  TaggerFactory_NX factory;
  Reports reports;
  const auto completion = reports.completion();
  factory.all_modules_callback(true, "ovx_verifier", completion);
  // Nothing else registered: this one report is every module.
  EXPECT_EQ(reports.get(), std::vector<bool>{true});
  const std::map<std::string, int> expected = {{"ovx_verifier", 1}};
  EXPECT_EQ(factory.get_module_status(), expected);
  factory.all_modules_callback(false, "ovx_classifier", completion);
  EXPECT_EQ(reports.get(), (std::vector<bool>{true, false}));
}

TEST(TaggerFactoryAdapters, SingleModulePassesEachReportOn) {
  TaggerFactory_NX factory;
  Reports reports;
  const auto completion = reports.completion();
  sd_test::LogCapture log;
  factory.single_module_callback(true, "ovx_verifier", completion);
  factory.single_module_callback(false, "ovx_verifier", completion);
  EXPECT_EQ(reports.get(), (std::vector<bool>{true, false}));
  EXPECT_EQ(log.count("QK Debug: ovx_verifier module net initialization was completed"), 1);
  EXPECT_EQ(log.count("QK Debug: ovx_verifier module net initialization was failed"), 1);
  EXPECT_TRUE(factory.get_module_status().empty());
}

TEST(TaggerFactoryAdapters, VerifierModeReportsTheVerifiersOwnResult) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    Models models(fails ? R"({"open":"throw"})" : "");
    TaggerFactory_NX factory;
    Reports reports;
    sd_test::LogCapture log;
    auto tagger = factory.get_tagger(config_for(models, iudl::V8, iudl::CH), reports.completion());
    ASSERT_TRUE(tagger);
    EXPECT_EQ(typeid(*tagger), typeid(OvxTaggerVerifier));
    ASSERT_TRUE(reports.wait_for(1));
    tagger.reset();
    EXPECT_EQ(reports.get(), std::vector<bool>{!fails});
    // The two registered modules stay pending: the verifier reports on its own adapter.
    const std::map<std::string, int> expected = {{"ovx_classifier", 0}, {"ovx_detector", 0}};
    EXPECT_EQ(factory.get_module_status(), expected);
    EXPECT_EQ(log.count(std::string("QK Debug: ovx_verifier module net initialization was ") +
                        (fails ? "failed" : "completed")),
              1);
    EXPECT_TRUE(status_lines(log).empty());
  }
}

// Both networks open at once and report at about the same moment, round after round: exactly one
// report sees both done. (The thread sanitizer run watches the same rounds for races.)
TEST(TaggerFactoryAdapters, SimultaneousReportsCompleteExactlyOnce) {
  Models models;
  for (int round = 0; round < 8; ++round) {
    TaggerFactory_NX factory;
    std::atomic<int> calls{0};
    std::atomic<int> trues{0};
    auto tagger = factory.get_tagger(config_for(models, iudl::V7, iudl::OVX), [&](bool ok) {
      ++calls;
      if (ok) ++trues;
    });
    ASSERT_TRUE(tagger);
    tagger.reset();
    ASSERT_EQ(calls.load(), 1) << "round " << round;
    EXPECT_EQ(trues.load(), 1);
  }
}

TEST(VerifiedTopCropClasses, RealDocuments) {
  {
    const DataHandler v4(get_json_str_v4());
    const std::vector<int> classes = verified_top_crop_classes(v4);
    ASSERT_EQ(classes.size(), 13u);
    EXPECT_EQ(classes[0], 455);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(v4.getDisplayTagFromBase(classes[i]), "Skyscraper") << i;
    for (int i = 4; i < 13; ++i) EXPECT_EQ(v4.getDisplayTagFromBase(classes[i]), "City") << i;
    EXPECT_EQ(v4.getBaseTag(455), "partial_sky");
  }
  {
    const DataHandler v5(get_json_str_v5());
    const std::vector<int> classes = verified_top_crop_classes(v5);
    ASSERT_EQ(classes.size(), 17u);
    EXPECT_EQ(classes[0], 455);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(v5.getDisplayTagFromBase(classes[i]), "Skyscraper") << i;
    for (int i = 4; i < 17; ++i) EXPECT_EQ(v5.getDisplayTagFromBase(classes[i]), "City") << i;
    EXPECT_EQ(std::vector<int>(classes.begin() + 1, classes.begin() + 4), v5.getBaseIdsFromDisplay("Skyscraper"));
    EXPECT_EQ(std::vector<int>(classes.begin() + 4, classes.end()), v5.getBaseIdsFromDisplay("City"));
  }
  {
    const DataHandler video(get_json_str_v5_video());
    sd_test::LogCapture log;
    const std::vector<int> classes = verified_top_crop_classes(video);
    EXPECT_EQ(classes, std::vector<int>{video.getBaseId("partial_sky")});
    EXPECT_GE(classes[0], 0);
    EXPECT_EQ(log.count("QK Debug DH: Key display_tag=Skyscraper not found"), 1);
    EXPECT_EQ(log.count("QK Debug DH: Key display_tag=City not found"), 1);
    EXPECT_EQ(log.count("QK Debug DH: Key display_id=-1 not found"), 2);
  }
}
