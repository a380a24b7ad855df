#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CompletionGate.h"
#include "InitReport.h"
#include "SceneResultStore.h"
#include "TurnLock.h"
#include "iudl/SceneTypes.h"
#include "model_info/config.h"
#include "tagger/base_tagger.h"

namespace iudl {

// The detector's start: an accepted initialize builds the tagger of the configuration it was
// given (on the calling thread with the networks opening in the background, or wholly on a thread
// of its own), stores it where frames find it, and reports the outcome to the application once.
// Its lines are the detector's own and carry its name.
class StartController {
 public:
  using Completion = std::function<void(bool)>;
  // One get_tagger call on a tagger factory: builds the tagger for a configuration and, given a
  // completion function, reports through it once every network has opened (or failed).
  using GetTagger = std::function<std::shared_ptr<BaseTagger>(std::shared_ptr<Config>, Completion)>;
  // Makes a new factory for each initialization. The GetTagger it returns owns that factory and is
  // kept until the next initialization, because the networks report through the factory.
  using TaggerFactoryMaker = std::function<GetTagger()>;

  // config is the detector's live configuration; frame_lock is taken while it is rewritten, and
  // results' mutex guards the flags' writes on the initialization thread.
  StartController(std::shared_ptr<Config> config, TurnLock& frame_lock, SceneResultStore& results);
  StartController(const StartController&) = delete;
  StartController& operator=(const StartController&) = delete;

  void set_tagger_factory_maker(TaggerFactoryMaker maker) { tagger_factory_maker = std::move(maker); }

  // Initializes for model_path and mode; a refused call changes nothing and returns 0.
  int initialize(void (*callback)(bool, int), const std::string& model_path, Mode mode);
  // The body of the initialization thread (mode CH).
  void internal_initialize();
  // Binds the networks' completion to the current initialization's report.
  void initialize_tagger_callback();

  bool ready() const { return init_status.load(); }
  bool in_progress() const { return init_in_progress.load(); }
  // Read by frames while an initialization may store a new one.
  std::shared_ptr<BaseTagger> tagger() const { return std::atomic_load(&current_tagger); }

  // The three steps of the detector's destruction, in their order: wait for the initialization
  // thread (unless destroyed from it), let no report begin and wait for one that is running, and
  // release the networks while everything they report into is still alive.
  void join_thread();
  void close_reports() { completion_gate->close(); }
  void release_networks();

 private:
  // Starts the initialization thread (mode CH); 0 when it cannot be started.
  int start_init_thread();
  // The one start of both paths: a new factory builds the tagger of init_config and the tagger is
  // stored. Given a completion, the networks report through it once they have opened; without
  // one the factory has loaded them when it returns, and this reports.
  void start_tagger(const Completion& completion);
  // Reports the outcome of a start whose networks were loaded by the factory call.
  void report_built(bool ok, Mode mode);
  // The end of model loading in the modes whose networks open in the background.
  void on_tagger_initialized(bool ok);
  // Called once the factory call has returned: delivers a result that came in before.
  void on_tagger_stored(bool have_tagger, Mode mode);
  // Reports a failed start (exception, no tagger) unless the loading has already reported.
  void report_start_failure(Mode mode);

  std::shared_ptr<Config> config;
  TurnLock& frame_lock;
  SceneResultStore& results;
  // The factory of the last initialization, behind its get_tagger call.
  GetTagger tagger_factory;
  // Accessed atomically: frames read it while an initialization stores a new one.
  std::shared_ptr<BaseTagger> current_tagger;
  std::thread init_thread;
  std::atomic<bool> init_in_progress{false};
  std::atomic<bool> init_status{false};
  std::atomic<void (*)(bool, int)> user_callback{nullptr};
  std::string model_base_path;
  Completion tagger_callback;
  TaggerFactoryMaker tagger_factory_maker;
  // The configuration an initialization started with; its loading reads this copy, never the one
  // that a later (refused) initialize rewrites.
  std::shared_ptr<Config> init_config;
  std::shared_ptr<InitReport> init_report;
  // Every call of the application's callback goes through here; destruction closes it.
  std::shared_ptr<CompletionGate> completion_gate = std::make_shared<CompletionGate>();
};

}  // namespace iudl
