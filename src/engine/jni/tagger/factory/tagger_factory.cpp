/*
 * Opens the networks that a configuration's version and mode call for and hands them, with a
 * taxonomy store, to the matching tagger class. With a completion, get_tagger wraps it in adapters
 * that the networks call once they have opened; without one, build asks each network for its open
 * status itself. The classifier's and detector's reports meet in module_status, guarded by
 * status_mutex, and the one that leaves no zero there triggers the completion. The verifier mode
 * has a single network, whose report goes straight through.
 */
#include "tagger/factory/tagger_factory.h"

#include <utility>
#include <vector>

#include "model_info/ModeProfile.h"
#include "model_info/VersionProfile.h"
#include "model_info/config.h"
#include "net/Classifier.h"
#include "net/ObjectDetector.h"
#include "tagger/base_tagger.h"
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
#include "taxonomy/data/data_factory.h"
#include "taxonomy/data_handler.h"
#include "utils/kav_log.h"

namespace {
// These names select a module's entry in the configuration, label its log lines and key
// module_status. The keys seeded in get_tagger must match the names the networks report under, or
// a seeded zero would stay and the completion would not run.
constexpr const char* kClassifier = "ovx_classifier";
constexpr const char* kDetector = "ovx_detector";
constexpr const char* kVerifier = "ovx_verifier";

const char* outcome(bool ok) { return ok ? "completed" : "failed"; }

// Without a completion function the networks have opened (or not) by the time they are built, and
// nothing else would tell the caller: a tagger over a network that failed to open could never tag a
// frame, so no tagger is the answer.
bool opened_synchronously(NNet& net, const char* module_name) {
  if (net.get_open_status()) return true;
  KAV_LOG("QK Debug: %s module net initialization was %s", module_name, outcome(false));
  return false;
}
}  // namespace

TaggerFactory_NX::TaggerFactory_NX() = default;
TaggerFactory_NX::~TaggerFactory_NX() = default;

ModuleRuntimeConfig TaggerFactory_NX::get_trax_config(std::shared_ptr<Config> config, std::string module_name) {
  // The comparison is exact, and the first entry wins if the list holds a name twice.
  for (const Tagger_Module& m : config->getModules()) {
    if (m.module_name == module_name) return m;
  }
  // A module the configuration does not list runs on the defaults.
  return Tagger_Module(std::move(module_name), trax::CPU, trax::FLOAT16);
}

std::string TaggerFactory_NX::get_model_path(std::string default_path, std::string, std::string module_path) {
  // A path set on the module itself wins over the configuration-wide one, so each network can come
  // from its own file. The middle argument plays no part in the choice.
  return module_path.empty() ? default_path : module_path;
}

std::map<std::string, int> TaggerFactory_NX::get_module_status() {
  // The caller gets a copy, so it can read the result without the lock while reports still arrive.
  // In it 0 means not yet reported, 1 opened and -1 failed.
  std::lock_guard<std::mutex> lock(status_mutex);
  return module_status;
}

void TaggerFactory_NX::all_modules_callback(bool ok, const std::string& module_name, const Completion& completion) {
  bool done = true;
  bool all_opened = true;
  {
    std::lock_guard<std::mutex> lock(status_mutex);
    module_status[module_name] = ok ? 1 : -1;
    // The whole map is judged again on each report. If the classifier opens first the values are 1
    // and 0, so done is false and nothing is passed on; if the detector then fails they are 1 and
    // -1, so done is true, all_opened is false and the completion receives false.
    for (const auto& entry : module_status) {
      done = done && entry.second != 0;
      all_opened = all_opened && entry.second == 1;
    }
    KAV_LOG("QK Debug: taggerinitdone=[%u], taggerinitstatus[%u], %s module net initialization was %s", done ? 1u : 0u,
            all_opened ? 1u : 0u, module_name.c_str(), outcome(ok));
    if (!done) return;
  }
  // Outside the lock: the completion may start work of its own (the detector core's ready step).
  completion(all_opened);
}

void TaggerFactory_NX::single_module_callback(bool ok, const std::string& module_name, const Completion& completion) {
  KAV_LOG("QK Debug: %s module net initialization was %s", module_name.c_str(), outcome(ok));
  // One network means nothing to wait for, so its result is the final one and module_status is
  // left alone.
  completion(ok);
}

std::shared_ptr<BaseTagger> TaggerFactory_NX::get_tagger(std::shared_ptr<Config> config, Completion completion) {
  // The empty adapters go with reporting = false, which makes build check the open status before
  // it creates a tagger.
  if (!completion) return build(config, NNetCallback(), NNetCallback(), false);
  {
    // Both zeros must be in place before build creates a network, because a network may report
    // during its construction. Without them the first report would find only itself in the map and
    // complete too early. Clearing also drops the results of an earlier call.
    std::lock_guard<std::mutex> lock(status_mutex);
    module_status.clear();
    module_status[kClassifier] = 0;
    module_status[kDetector] = 0;
  }
  // The completion is captured by value because a report can arrive after this call has returned.
  NNetCallback all_modules = [this, completion](bool ok, std::string name) {
    all_modules_callback(ok, name, completion);
  };
  NNetCallback single_module = [this, completion](bool ok, std::string name) {
    single_module_callback(ok, name, completion);
  };
  return build(config, all_modules, single_module, true);
}

std::shared_ptr<BaseTagger> TaggerFactory_NX::build(const std::shared_ptr<Config>& config,
                                                    const NNetCallback& all_modules, const NNetCallback& single_module,
                                                    bool reporting) {
  const iudl::Version version = config->getVersion();
  const VersionProfile& profile = VersionProfile::of(version);
  const iudl::Mode mode = config->getMode();
  const ModeProfile& mode_profile = ModeProfile::of(mode);
  const std::string default_path = config->getModelFilePath();

  if (mode_profile.verifier) {
    const ModuleRuntimeConfig cfg = get_trax_config(config, kVerifier);
    const std::string path = get_model_path(default_path, kVerifier, cfg.model_path);
    auto verifier = std::make_shared<Classifier>(path, kVerifier, std::vector<std::string>{"prob"}, cfg.compute_unit,
                                                 cfg.execution_data_type, cfg.latency, single_module);
    // The status is asked for only without a completion: a network opening in the background may
    // not have settled yet, and its adapter will report the outcome.
    if (!reporting && !opened_synchronously(*verifier, kVerifier)) return nullptr;
    auto store = std::make_shared<DataHandler>(DataFactory::get_data(version, mode));
    return std::make_shared<OvxTaggerVerifier>(verifier, store);
  }

  const ModuleRuntimeConfig cfg = get_trax_config(config, kClassifier);
  const int latency = cfg.latency;
  const std::string path = get_model_path(default_path, kClassifier, cfg.model_path);
  auto classifier = std::make_shared<Classifier>(path, kClassifier, std::vector<std::string>{"prob"}, cfg.compute_unit,
                                                 cfg.execution_data_type, latency, all_modules);

  const ModuleRuntimeConfig dcfg = get_trax_config(config, kDetector);
  const std::string dpath = get_model_path(default_path, kDetector, dcfg.model_path);
  // The detector runs with the classifier module's latency hint.
  auto detector = std::make_shared<ObjectDetector>(dpath, kDetector, profile.detector_layers, dcfg.compute_unit,
                                                   dcfg.execution_data_type, latency, all_modules);

  // A version without a tagger has no taxonomy document either: building a store from the number
  // that stands in for a missing document would throw instead of answering "no tagger".
  if (profile.tagger == VersionProfile::Tagger::None) return nullptr;
  // The detector is not asked once the classifier has failed, so the log names just the first
  // network that did not open.
  if (!reporting && !(opened_synchronously(*classifier, kClassifier) && opened_synchronously(*detector, kDetector)))
    return nullptr;

  // The store is built after the open check, so a failed network costs no parsing of the taxonomy
  // document. The tagger shares ownership of both networks and the store.
  auto store = std::make_shared<DataHandler>(DataFactory::get_data(version, mode));
  // Both the mode and the version must allow a frame tagger. The flag matters just for V6, V7 and
  // V8; the other versions build the same class either way.
  const bool frame = mode_profile.frame_taggers && profile.frame_tagger;
  if (profile.logs_tagger_creation) {
    KAV_LOG("QK Debug: Creating Tagger  mode=[%d], version=[%d]", static_cast<int>(mode), static_cast<int>(version));
  }
  switch (profile.tagger) {
    case VersionProfile::Tagger::None:
      break;
    case VersionProfile::Tagger::V2:
      return std::make_shared<OvxTaggerV2>(classifier, detector, store);
    case VersionProfile::Tagger::V3:
      return std::make_shared<OvxTaggerV3>(classifier, detector, store);
    case VersionProfile::Tagger::V4:
      return std::make_shared<OvxTaggerV4>(classifier, detector, store);
    case VersionProfile::Tagger::V5:
      return std::make_shared<OvxTaggerV5>(classifier, detector, store);
    case VersionProfile::Tagger::V5Video:
      return std::make_shared<OvxTaggerV5Video>(classifier, detector, store);
    case VersionProfile::Tagger::V6:
      if (frame) return std::make_shared<OvxTaggerV6Frame>(classifier, detector, store);
      return std::make_shared<OvxTaggerV6>(classifier, detector, store);
    case VersionProfile::Tagger::V7:
      if (frame) return std::make_shared<OvxTaggerV7Frame>(classifier, detector, store);
      return std::make_shared<OvxTaggerV7>(classifier, detector, store);
    case VersionProfile::Tagger::V8:
      if (frame) return std::make_shared<OvxTaggerV8Frame>(classifier, detector, store);
      return std::make_shared<OvxTaggerV8>(classifier, detector, store);
  }
  // Reached for a tagger value that has no class to build; the caller sees it as "no tagger".
  return nullptr;
}
