#include "StartController.h"

#include <exception>
#include <utility>

#include "model_info/ModeProfile.h"
#include "tagger/factory/tagger_factory.h"
#include "utils/kav_log.h"
#include "utils/thread_self.h"

namespace iudl {

namespace {

// The start is the detector's own work: its lines name the detector's file, as the frame rules' do.
constexpr const char kLogName[] = "SceneDetectorImpl";

StartController::TaggerFactoryMaker default_tagger_factory_maker() {
  return [] {
    auto factory = std::make_shared<TaggerFactory_NX>();
    return StartController::GetTagger([factory](std::shared_ptr<Config> config, std::function<void(bool)> completion) {
      return factory->get_tagger(std::move(config), std::move(completion));
    });
  };
}

}  // namespace

StartController::StartController(std::shared_ptr<Config> config, TurnLock& frame_lock, SceneResultStore& results)
    : config(std::move(config)),
      frame_lock(frame_lock),
      results(results),
      tagger_factory_maker(default_tagger_factory_maker()) {}

int StartController::initialize(void (*callback)(bool, int), const std::string& model_path, Mode mode) {
  KAV_LOG_AS(kLogName, "RX Debug: Creating thread for async.1 %s", model_path.c_str());
  // Every refusal is decided before anything is written: a refused call leaves the running
  // detector, and the frames running on it, exactly as they were. An empty path is refused here
  // too, before it could stop the frames of a detector that is ready.
  if (completion_gate->is_calling_here() || init_in_progress || (init_status && model_base_path == model_path) ||
      model_path.empty()) {
    return 0;
  }

  // The modules and the version are read from the models before anything changes.
  auto next = std::make_shared<Config>(*config);
  next->setModelFilePath(model_path);
  next->setMode(mode);
  list_mode_modules(next);

  user_callback = callback;
  init_in_progress = true;
  model_base_path = model_path;
  {
    // Once no frame runs: a frame reads the mode and the version throughout, and the next frame
    // sees the new configuration together with the cleared ready flag, and refuses.
    const std::lock_guard<TurnLock> frame(frame_lock);
    init_status = false;
    *config = *next;
  }
  {
    // Face results are recomputed per frame only in some modes; those of a previous
    // initialization must not stand in for every frame of the next one.
    results.lock().face_entities().clear();
  }
  KAV_LOG_AS(kLogName, "QK Debug: Creating thread for async.");
  KAV_LOG_AS(kLogName, "QK Debug: Internal init called");

  init_config = next;
  init_report = std::make_shared<InitReport>();

  if (ModeProfile::of(mode).starts_on_own_thread) return start_init_thread();
  initialize_tagger_callback();
  start_tagger(tagger_callback);
  return 1;
}

int StartController::start_init_thread() {
  // The previous thread has reported (nothing is in progress); at most its return from the
  // callback is left to wait for.
  if (init_thread.joinable()) init_thread.join();
  try {
    // The thread waits for this lock before it starts: its callback may destroy the detector,
    // which reads the thread's handle, so the handle must be stored first.
    const SceneResultStore::Locked held = results.lock();
    init_thread = std::thread(&StartController::internal_initialize, this);
  } catch (const std::exception& e) {
    KAV_LOG_AS(kLogName, "QK Debug: Exception - %s", e.what());
    init_in_progress = false;
    return 0;
  }
  return 1;
}

void StartController::start_tagger(const Completion& completion) {
  const std::shared_ptr<Config> cfg = init_config;
  const Mode mode = cfg->getMode();
  // With a completion the networks report once they have opened; without one this call reports.
  const bool networks_report = static_cast<bool>(completion);
  KAV_LOG_AS(kLogName, "QK Debug: Initializing tagger");
  // The previous networks report through their factory: it goes only after their tagger.
  GetTagger previous_factory = std::move(tagger_factory);
  bool built = false;
  try {
    tagger_factory = tagger_factory_maker ? tagger_factory_maker() : GetTagger();
    {
      std::shared_ptr<BaseTagger> made;
      if (tagger_factory) made = tagger_factory(cfg, completion);
      built = static_cast<bool>(made);
      // The detector is the tagger's only owner from here on: a callback that destroys the
      // detector releases the networks before it returns, not this thread after it.
      std::atomic_store(&current_tagger, std::move(made));
    }
    previous_factory = nullptr;
    if (networks_report) {
      on_tagger_stored(built, mode);
    } else if (built) {
      KAV_LOG_AS(kLogName, "RX Debug: Initializing tagger done for %s", cfg->getModeAsString().c_str());
    } else {
      KAV_LOG_AS(kLogName, "RX Debug: Initializing tagger failed for %s", cfg->getModeAsString().c_str());
    }
  } catch (const std::exception& e) {
    KAV_LOG_AS(kLogName, "QK Debug: Exception - %s", e.what());
    previous_factory = nullptr;
    if (networks_report) report_start_failure(mode);
  }
  if (!networks_report) report_built(built, mode);
}

void StartController::report_built(bool ok, Mode mode) {
  auto* const cb = user_callback.load();
  {
    const SceneResultStore::Locked held = results.lock();
    init_status = ok;
    init_in_progress = false;
  }
  // No lock held: the callback may run a frame, query the results or destroy the detector.
  CompletionGate::call(completion_gate, cb, ok, mode);
  KAV_LOG_AS(kLogName, "QK Debug: Initializing tagger done.");
}

void StartController::on_tagger_stored(bool have_tagger, Mode mode) {
  bool early_result = false;
  const bool deliver = init_report->tagger_stored(have_tagger, early_result);
  if (!have_tagger) {
    KAV_LOG_AS(kLogName, "RX Debug: Initializing tagger failed for %s", init_config->getModeAsString().c_str());
    report_start_failure(mode);
  } else if (deliver) {
    on_tagger_initialized(early_result);
  }
}

void StartController::report_start_failure(Mode mode) {
  if (!init_report || !init_report->claim()) return;
  // The initialization is over before the application hears of it: a retry once the callback
  // has returned is never taken for one in progress.
  auto* const cb = user_callback.load();
  init_status = false;
  init_in_progress = false;
  CompletionGate::call(completion_gate, cb, false, mode);
}

void StartController::initialize_tagger_callback() {
  // Bound to this initialization's report: a report that comes after a later initialize has
  // begun cannot take that one's place.
  const std::shared_ptr<InitReport> report = init_report;
  tagger_callback = [this, report](bool ok) {
    if (report && report->networks_reported(ok)) on_tagger_initialized(ok);
  };
}

void StartController::on_tagger_initialized(bool ok) {
  if (!ok) KAV_LOG_AS(kLogName, "QK Debug: Initilization of Tagger is failed");
  init_status = ok;
  const std::string mode_text = init_config->getModeAsString();
  KAV_LOG_AS(kLogName, "RX Debug: Initializing tagger done for %s", mode_text.c_str());
  const Mode mode = init_config->getMode();
  auto* const cb = user_callback.load();
  init_in_progress = false;
  // What the callback throws is caught and logged inside; the detector may be gone afterwards,
  // so only the mode's text, copied before, is used.
  CompletionGate::call(completion_gate, cb, ok, mode);
  KAV_LOG_AS(kLogName, "RX Debug: Initdone tagger callback Sent Mode=[%s]", mode_text.c_str());
}

void StartController::internal_initialize() {
  { const SceneResultStore::Locked started = results.lock(); }
  start_tagger(Completion());
}

void StartController::join_thread() {
  // Destroyed from its own completion callback, the thread ends by itself once the callback
  // returns, without touching this object again.
  if (init_thread.joinable() && !detach_if_current(init_thread)) {
    KAV_LOG_AS(kLogName, "QK Debug: Joining init thread in ~SceneDetectorImpl");
    init_thread.join();
  }
}

void StartController::release_networks() {
  std::atomic_store(&current_tagger, std::shared_ptr<BaseTagger>());
  tagger_factory = nullptr;
}

}  // namespace iudl
