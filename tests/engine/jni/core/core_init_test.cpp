/*
 * Checks a detector from construction to destruction, with a scripted factory supplying its
 * taggers. Info files in a temporary directory give the version and module settings; initialize
 * combines them with the mode, asks the factory for a tagger, and the outcome arrives through a
 * plain function callback that fills a process-wide log. The OVX modes hand the factory a
 * completion, which may run inside initialize or later, while CH and unknown modes load on a
 * thread that a test has to wait for or join by destruction. Since the log outlives a test, it
 * must be emptied before a new start's reports are counted. The last tests cover result queries,
 * box rotation and the facade around the detector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/SceneDetectorImpl.h"
#include "core_fakes.h"
#include "iudl/SceneDetector.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

using core_test::CallbackLog;
using core_test::FakeFactory;
using core_test::Impl;

namespace {

// A model root holding info files for the modules, with the given version string.
class Models {
 public:
  // Writes one info file per module, so a single root serves the modes that load different
  // modules. With "v7" a file holds {"version_id":"v7","model_type":"gpu","latency":"5"}. The
  // version is pasted in unescaped, so it must not contain a quote or a backslash.
  explicit Models(const std::string& version_id = "v5") {
    for (const char* m : {"ovx_classifier", "ovx_detector", "ovx_verifier"}) {
      dir_.write(std::string(m) + "/" + m + "_cnn.info",
                 R"({"version_id":")" + version_id + R"(","model_type":"gpu","latency":"5"})");
    }
  }
  // The trailing slash is part of the value: tests compare this exact string with the configured
  // path and with the logged one.
  std::string path() const { return dir_.path() + "/"; }

 private:
  sd_test::TempDir dir_;
};

class Initialization : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reports left by an earlier test would be counted as this one's, and the checks for exactly
    // one call would fail.
    CallbackLog::instance().take();
    factory.tagger = std::make_shared<core_test::ScriptedTagger>();
    // The maker captures the address of the fixture's factory, so a test can change report, tagger
    // or throw_error after this line and the next start sees it.
    impl.set_tagger_factory_maker(factory.maker());
  }
  // Names path and mode in the call itself. Tests that use the one-argument initialize put them
  // into the configuration first.
  int init(const std::string& path, iudl::Mode mode) { return impl.initialize(&CallbackLog::record, path, mode); }

  Models models;
  // Must stay declared before impl. Members are destroyed in reverse order, so the detector goes
  // first and joins its loading thread while the factory that thread calls still exists.
  FakeFactory factory;
  Impl impl;
};

}  // namespace

TEST(Construction, LogsBuildAndVersion) {
  sd_test::LogCapture log;
  Impl impl;
  EXPECT_EQ(impl.versionLog(), "OVX Code Version: v8.0.1, Type: 64 bit, CXX: Clang");
  const std::string when = impl.current_date_time();
  // The substr needs at least four characters. Together with the size check, this pins the layout,
  // 24 characters ending in the zone, without fixing the moment itself.
  EXPECT_EQ(when.substr(when.size() - 4), " IST");
  EXPECT_EQ(when.size(), std::string("Sep 15 2022 17:57:13 IST").size());
  // The constructor logged this line before the test asked for the string, so the two agree only
  // if the value does not move with the clock.
  EXPECT_TRUE(log.has("QK Debug: Using OVX Version Built: " + when));
  EXPECT_TRUE(log.has("QK Debug: OVX Code Version: v8.0.1, Type: 64 bit, CXX: Clang"));
  EXPECT_TRUE(log.has("QK Debug: OVX version built: OVX Code Version: v8.0.1, Type: 64 bit, CXX: Clang"));
  EXPECT_FALSE(impl.is_initialized());
  // No info file has been read yet, so V5 is the version a detector starts out with.
  EXPECT_EQ(impl.get_config()->getVersion(), iudl::V5);
}

TEST_F(Initialization, OvxSuccessReportsOnceAndReadies) {
  sd_test::LogCapture log;
  EXPECT_EQ(init(models.path(), iudl::OVX), 1);
  // The factory's default report is kNow: it runs the completion before its own call returns, so
  // the report is made on this thread, during initialize.
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].ok);
  EXPECT_EQ(calls[0].mode, 0);
  EXPECT_TRUE(impl.is_initialized());
  EXPECT_FALSE(impl.is_init_in_progress());
  EXPECT_TRUE(factory.had_completion);
  EXPECT_TRUE(log.has("RX Debug: Creating thread for async.1 " + models.path()));
  EXPECT_TRUE(log.has("QK Debug: Initializing tagger"));
  EXPECT_TRUE(log.has("RX Debug: Initializing tagger done for OVX"));
  EXPECT_TRUE(log.has("RX Debug: Initdone tagger callback Sent Mode=[OVX]"));

  // The factory saw the modules of the mode, with the info files' settings.
  const auto modules = factory.seen_config->getModules();
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].module_name, "ovx_classifier");
  EXPECT_EQ(modules[1].module_name, "ovx_detector");
  // Both settings come from the info file: "gpu" became trax::GPU and the text "5" became the
  // number 5.
  EXPECT_EQ(modules[0].compute_unit, trax::GPU);
  EXPECT_EQ(modules[0].latency, 5);
  EXPECT_EQ(factory.seen_config->getVersion(), iudl::V5);
  EXPECT_EQ(factory.seen_config->getModelFilePath(), models.path());
}

// The start is written in a file of its own, but its lines are the detector's and name it, as the
// frame rules' lines do: each line of a start, in both threading models, and of the destruction.
TEST(StartLines, CarryTheDetectorsName) {
  // Pairs a mode with the beginnings of the lines it must log. The OVX row ends with the callback
  // line; the CH row also lists the join and the end of the destruction, because that mode has a
  // thread to join.
  const struct {
    iudl::Mode mode;
    std::vector<std::string> lines;  // the beginning of each line's text
  } rows[] = {
      {iudl::OVX,
       {"RX Debug: Creating thread for async.1 ", "QK Debug: Creating thread for async.",
        "QK Debug: Internal init called", "QK Debug: Initializing tagger", "RX Debug: Initializing tagger done for OVX",
        "RX Debug: Initdone tagger callback Sent Mode=[OVX]"}},
      {iudl::CH,
       {"RX Debug: Creating thread for async.1 ", "QK Debug: Internal init called", "QK Debug: Initializing tagger",
        "RX Debug: Initializing tagger done for CH", "QK Debug: Initializing tagger done.",
        "QK Debug: Joining init thread in ~SceneDetectorImpl", "QK Debug: Destruct of SceneDetectorImpl completed"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    CallbackLog::instance().take();
    Models models;
    FakeFactory factory;
    factory.tagger = std::make_shared<core_test::ScriptedTagger>();
    sd_test::LogCapture log;
    {
      // The inner scope destroys the detector before the log is read below, so the lines of the
      // destruction are there to be found.
      Impl impl;
      impl.set_tagger_factory_maker(factory.maker());
      ASSERT_EQ(impl.initialize(&CallbackLog::record, models.path(), row.mode), 1);
      ASSERT_EQ(CallbackLog::instance().take_after(1).size(), 1u);
      ASSERT_TRUE(core_test::wait_until_idle(impl));
      // The last line of a start comes after the callback has returned.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // Either text ends the wait, because the last line differs by mode. The full stop in
      // "Initializing tagger done." matters: without it the earlier line "Initializing tagger done
      // for CH" would match too and end the wait early.
      while (!log.contains("Initdone tagger callback Sent") && !log.contains("Initializing tagger done.") &&
             std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    const auto lines = log.lines();
    for (const std::string& text : row.lines) {
      const auto it = std::find_if(lines.begin(), lines.end(), [&](const sd_test::LogCapture::Line& line) {
        // rfind with position 0 can match only at the start, so this is a starts-with test on the
        // text after the prefix.
        return sd_test::LogCapture::strip_prefix(line.message).rfind(text, 0) == 0;
      });
      ASSERT_NE(it, lines.end()) << text;
      // Looks at the unstripped message, where the detector's name has to stand at the very front.
      EXPECT_EQ(it->message.rfind("SceneDetectorImpl: ", 0), 0u) << it->message;
    }
  }
}

TEST_F(Initialization, ModulesAndVersionByMode) {
  struct Row {
    iudl::Mode mode;
    std::vector<std::string> modules;
    iudl::Version version;
  };
  // The info files say v5 for each row, so the differences come from the mode: OVX_VIDEO turns the
  // version into V5_VIDEO and drops the detector module, and CH loads the verifier alone.
  const Row rows[] = {
      {iudl::OVX, {"ovx_classifier", "ovx_detector"}, iudl::V5},
      {iudl::OVX_VIDEO, {"ovx_classifier"}, iudl::V5_VIDEO},
      {iudl::OVX_FRAME, {"ovx_classifier", "ovx_detector"}, iudl::V5},
      {iudl::CH, {"ovx_verifier"}, iudl::V5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    // A new detector per row is needed because the rows share one model path, and a detector that
    // is ready refuses a start with the path it already has.
    Impl fresh;
    FakeFactory f;
    f.tagger = std::make_shared<core_test::ScriptedTagger>();
    fresh.set_tagger_factory_maker(f.maker());
    fresh.get_config()->setModelFilePath(models.path());
    fresh.get_config()->setMode(row.mode);
    EXPECT_EQ(fresh.initialize(&CallbackLog::record), 1);
    // The CH row loads on its own thread, so its modules and version are read only once that
    // loading has ended.
    ASSERT_TRUE(core_test::wait_until_idle(fresh));
    std::vector<std::string> names;
    for (const auto& m : fresh.get_config()->getModules()) names.push_back(m.module_name);
    EXPECT_EQ(names, row.modules);
    EXPECT_EQ(fresh.get_config()->getVersion(), row.version);
    const auto calls = CallbackLog::instance().take_after(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].ok);
    EXPECT_EQ(calls[0].mode, static_cast<int>(row.mode));
  }
}

TEST_F(Initialization, UnknownModeAddsNoModuleAndRunsOnThread) {
  // Planted so that the empty module list below proves the start cleared the old entries, and not
  // merely that it added none.
  impl.get_config()->addModule(Tagger_Module("stale", trax::CPU, trax::FLOAT16));
  // 7 is not one of the modes. The start is accepted even so, takes the threaded route that CH
  // takes, and the number reaches the callback unchanged.
  EXPECT_EQ(init(models.path(), static_cast<iudl::Mode>(7)), 1);
  ASSERT_TRUE(core_test::wait_until_idle(impl));
  EXPECT_TRUE(impl.get_config()->getModules().empty());
  EXPECT_FALSE(factory.had_completion);  // the thread path loads synchronously
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mode, 7);
}

TEST_F(Initialization, SecondCallWhileLoadingIsRefused) {
  // With kLater the factory keeps the completion in pending and returns a tagger, so initialize
  // comes back with 1 while the loading still counts as in progress.
  factory.report = FakeFactory::Report::kLater;
  EXPECT_EQ(init(models.path(), iudl::OVX), 1);
  EXPECT_TRUE(impl.is_init_in_progress());
  EXPECT_FALSE(impl.is_initialized());
  Models other("v7");
  // The path differs from the one being loaded, so this refusal can only come from the start in
  // progress and not from the rule about a repeated path.
  EXPECT_EQ(init(other.path(), iudl::OVX), 0);
  EXPECT_TRUE(CallbackLog::instance().take().empty());
  EXPECT_EQ(factory.calls, 1);

  // Plays the part of networks that finish late: the completion runs here, on the test's thread,
  // and makes the start's single report.
  factory.pending(true);
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].ok);
  EXPECT_TRUE(impl.is_initialized());
  EXPECT_FALSE(impl.is_init_in_progress());
}

TEST_F(Initialization, SamePathRefusedOtherPathReloads) {
  ASSERT_EQ(init(models.path(), iudl::OVX), 1);
  CallbackLog::instance().take();
  // The detector is ready with this path, so the call returns 0, makes no report and does not
  // reach the factory.
  EXPECT_EQ(init(models.path(), iudl::OVX), 0);
  EXPECT_TRUE(CallbackLog::instance().take().empty());
  EXPECT_EQ(factory.calls, 1);

  Models other("v7");
  EXPECT_EQ(init(other.path(), iudl::OVX), 1);
  EXPECT_EQ(factory.calls, 2);
  // An accepted start asks the maker for a new factory. Two in total after three calls shows that
  // the refused one did not get as far as making one.
  EXPECT_EQ(factory.factories_made, 2);
  EXPECT_EQ(CallbackLog::instance().take().size(), 1u);
  // Even a refused call rebuilds the configuration: here it took the new model's version.
  EXPECT_EQ(impl.get_config()->getVersion(), iudl::V7);
}

TEST_F(Initialization, EmptyPathRefusedButLaterInitializeWorks) {
  // A refusal is told by the return value alone. The callback stays silent, so a caller that waits
  // for a report after a 0 would wait forever.
  EXPECT_EQ(init("", iudl::OVX), 0);
  EXPECT_TRUE(CallbackLog::instance().take().empty());
  EXPECT_FALSE(impl.is_initialized());
  EXPECT_FALSE(impl.is_init_in_progress());
  EXPECT_EQ(factory.calls, 0);
  auto frame = core_test::bgr_frame(64, 48);
  EXPECT_EQ(impl.execute(frame.data(), 64, 48, iudl::BGR, 0), 0);

  // The earlier refusal left no start marked as in progress, otherwise this call would be refused
  // as well.
  EXPECT_EQ(init(models.path(), iudl::OVX), 1);
  EXPECT_EQ(CallbackLog::instance().take().size(), 1u);
  EXPECT_TRUE(impl.is_initialized());
}

// Every refusal is decided before anything changes: the ready detector keeps its models, its
// configuration and its frames, whatever the refused call named.
TEST_F(Initialization, RefusedCallsChangeNothing) {
  // V2 is used because its values differ from those of the default V5: 22 categories against 37
  // and an idle time of 1000 against 0. A configuration that had been reset or rebuilt would show
  // in the checks below.
  Models v2("v2");
  ASSERT_EQ(init(v2.path(), iudl::OVX), 1);
  ASSERT_EQ(CallbackLog::instance().take().size(), 1u);
  ASSERT_EQ(impl.get_config()->getVersion(), iudl::V2);
  struct Row {
    const char* what;
    std::string path;
    iudl::Mode mode;
  };
  // The third row shows that a new mode alone does not make a new start: while the detector is
  // ready, the same path is refused whichever mode is named.
  const Row rows[] = {
      {"empty path", "", iudl::CH},
      {"empty path, same mode", "", iudl::OVX},
      {"same path, other mode", v2.path(), iudl::OVX_VIDEO},
  };
  auto frame = core_test::bgr_frame(64, 48);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(init(row.path, row.mode), 0);
    EXPECT_TRUE(CallbackLog::instance().take().empty());
    EXPECT_TRUE(impl.is_initialized());
    EXPECT_FALSE(impl.is_init_in_progress());
    EXPECT_EQ(impl.get_config()->getVersion(), iudl::V2);
    EXPECT_EQ(impl.get_config()->getMode(), iudl::OVX);
    EXPECT_EQ(impl.get_config()->getModelFilePath(), v2.path());
    EXPECT_EQ(impl.get_config()->getModules().size(), 2u);
    EXPECT_EQ(impl.getIdleTime(), 1000);
    int cats[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
    EXPECT_EQ(impl.getSupportedSceneCategory(cats), 22);
    // The tagger has no scripted answers and returns an empty list, so the 1 shows that frames are
    // still taken, not that something was found.
    EXPECT_EQ(impl.execute(frame.data(), 64, 48, iudl::BGR, 0), 1);
  }
  EXPECT_EQ(factory.calls, 1);

  // One in progress: the call is refused and the loading under way keeps its own configuration.
  factory.report = FakeFactory::Report::kLater;
  Models v7("v7");
  // A new path is accepted by the ready detector, and kLater holds this start open while the next
  // call tries to interrupt it.
  ASSERT_EQ(init(v7.path(), iudl::OVX_FRAME), 1);
  EXPECT_EQ(init(v2.path(), iudl::CH), 0);
  EXPECT_EQ(impl.get_config()->getMode(), iudl::OVX_FRAME);
  EXPECT_EQ(impl.get_config()->getVersion(), iudl::V7);
  // Read through the configuration object that the factory was given, so this checks what the
  // running loading sees as well as what the detector reports.
  EXPECT_EQ(factory.seen_config->getMode(), iudl::OVX_FRAME);
  factory.pending(true);
  EXPECT_EQ(CallbackLog::instance().take().size(), 1u);
  EXPECT_TRUE(impl.is_initialized());
}

namespace {

// Callbacks that throw, a standard exception or anything else, after recording their report.
void throw_standard(bool ok, int mode) {
  CallbackLog::record(ok, mode);
  throw std::runtime_error("thrown by the application");
}
void throw_other(bool ok, int mode) {
  CallbackLog::record(ok, mode);
  // An int does not derive from std::exception, so a handler for standard exceptions would let it
  // through; only a catch-all stops it.
  throw 42;
}

}  // namespace

// Whatever the application's callback throws stays in the library and is logged: no thread ends,
// and an initialize that reported from inside itself still returns 1.
TEST_F(Initialization, ThrowingCallbacksAreCaughtAndLogged) {
  struct Row {
    const char* what;
    iudl::Mode mode;
    FakeFactory::Report report;
    bool ok;
    void (*callback)(bool, int);
    const char* logged;
  };
  // The rows cover the three places the callback is called from: inside initialize, from a
  // completion run later, and on the initialization thread. Both kinds of exception are tried in
  // each place.
  const Row rows[] = {
      {"reported inside initialize", iudl::OVX, FakeFactory::Report::kNow, true, &throw_standard,
       "QK Debug: Exception - thrown by the application"},
      {"reported inside initialize, not standard", iudl::OVX_VIDEO, FakeFactory::Report::kNow, true, &throw_other,
       "QK Debug: Exception - not a standard exception"},
      {"failure reported inside initialize", iudl::OVX_FRAME, FakeFactory::Report::kNow, false, &throw_other,
       "QK Debug: Exception - not a standard exception"},
      {"reported later", iudl::OVX, FakeFactory::Report::kLater, true, &throw_other,
       "QK Debug: Exception - not a standard exception"},
      {"failure reported later", iudl::OVX, FakeFactory::Report::kLater, false, &throw_standard,
       "QK Debug: Exception - thrown by the application"},
      {"initialization thread", iudl::CH, FakeFactory::Report::kNow, true, &throw_other,
       "QK Debug: Exception - not a standard exception"},
      {"initialization thread, standard", iudl::CH, FakeFactory::Report::kNow, true, &throw_standard,
       "QK Debug: Exception - thrown by the application"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Impl fresh;
    FakeFactory f;
    f.tagger = std::make_shared<core_test::ScriptedTagger>();
    f.report = row.report;
    f.report_ok = row.ok;
    fresh.set_tagger_factory_maker(f.maker());
    sd_test::LogCapture log;
    // For a kNow row in an OVX mode, an exception that escaped would come out of this call in
    // place of the 1. In a CH row it would leave the thread's function, and std::terminate would
    // end the whole test program.
    EXPECT_EQ(fresh.initialize(row.callback, models.path(), row.mode), 1);
    // In a kLater row the callback runs inside this call, so an exception that escaped would
    // surface here.
    if (row.report == FakeFactory::Report::kLater) f.pending(row.ok);
    ASSERT_TRUE(core_test::wait_until_idle(fresh));
    // The thread's report may still be on its way out of the callback (up to 10 s, for emulated runs on a busy
    // machine).
    for (int i = 0; i < 5000 && !log.has(row.logged); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto calls = CallbackLog::instance().take_after(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ok, row.ok);
    EXPECT_TRUE(log.has(row.logged));
    // The report stands: a success is still ready for frames.
    EXPECT_EQ(fresh.is_initialized(), row.ok);
  }
}

TEST_F(Initialization, FailedLoadingReportsFalse) {
  // The factory still returns a tagger. The false given to the completion is enough to make the
  // start fail.
  factory.report_ok = false;
  sd_test::LogCapture log;
  // The return value says that the start was accepted, not that it worked; the outcome comes
  // through the callback.
  EXPECT_EQ(init(models.path(), iudl::OVX_FRAME), 1);
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
  EXPECT_EQ(calls[0].mode, 3);
  EXPECT_TRUE(log.has("QK Debug: Initilization of Tagger is failed"));
  EXPECT_FALSE(impl.is_initialized());
  EXPECT_FALSE(impl.is_init_in_progress());
  // After a failure the same path may be tried again.
  factory.report_ok = true;
  EXPECT_EQ(init(models.path(), iudl::OVX_FRAME), 1);
  EXPECT_TRUE(impl.is_initialized());
}

TEST_F(Initialization, FactoryExceptionReportsFalseAndStillAccepts) {
  // The factory throws before it touches the completion, so the one false report below comes from
  // the detector's own handling of the exception.
  factory.throw_error = true;
  sd_test::LogCapture log;
  EXPECT_EQ(init(models.path(), iudl::OVX), 1);
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
  EXPECT_TRUE(log.has("QK Debug: Exception - factory failure"));
  EXPECT_FALSE(impl.is_initialized());
  EXPECT_FALSE(impl.is_init_in_progress());
}

TEST_F(Initialization, EmptyTaggerInBackgroundModesReportsFalseOnce) {
  // Two signals disagree here: the factory returns no tagger, which fails the start at once, while
  // its completion waits in pending and will later say true.
  factory.tagger = nullptr;
  factory.report = FakeFactory::Report::kLater;
  sd_test::LogCapture log;
  EXPECT_EQ(init(models.path(), iudl::OVX), 1);
  auto calls = CallbackLog::instance().take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
  EXPECT_TRUE(log.has("RX Debug: Initializing tagger failed for OVX"));
  // The networks' late report is not passed on a second time.
  factory.pending(true);
  EXPECT_TRUE(CallbackLog::instance().take().empty());
  EXPECT_FALSE(impl.is_initialized());
  EXPECT_FALSE(impl.is_init_in_progress());
}

TEST_F(Initialization, LateReportOfAnEarlierStartIsIgnored) {
  factory.tagger = nullptr;
  factory.report = FakeFactory::Report::kLater;
  ASSERT_EQ(init(models.path(), iudl::OVX), 1);
  // Keeps the first start's completion, because the second start overwrites factory.pending with
  // its own.
  auto stale = factory.pending;
  ASSERT_EQ(CallbackLog::instance().take().size(), 1u);  // the failed start

  factory.tagger = std::make_shared<core_test::ScriptedTagger>();
  ASSERT_EQ(init(models.path(), iudl::OVX), 1);
  EXPECT_TRUE(impl.is_init_in_progress());
  // If a completion were not tied to its start, this success would mark the detector ready while
  // the second start's networks are still loading.
  stale(true);
  EXPECT_TRUE(CallbackLog::instance().take().empty());
  EXPECT_FALSE(impl.is_initialized());
  EXPECT_TRUE(impl.is_init_in_progress());
  // The current start's own completion still counts after the stale one was dropped, and it alone
  // decides the outcome.
  factory.pending(false);
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
}

namespace {

// The callback is a plain function pointer and cannot capture, so the detector and the frame's
// result pass through globals.
Impl* g_ready_impl = nullptr;
// Starts at -1, which is neither the 0 of a refused frame nor the 1 of an accepted one, so a
// callback that fed no frame can be told apart.
int g_frame_in_callback = -1;

// An application that feeds a frame as soon as it hears that the detector is ready.
void execute_when_ready(bool ok, int mode) {
  CallbackLog::record(ok, mode);
  if (!ok) return;
  auto frame = core_test::bgr_frame(64, 48);
  g_frame_in_callback = g_ready_impl->execute(frame.data(), 64, 48, iudl::BGR, 0);
}

}  // namespace

TEST_F(Initialization, ReadyReportComesWithTheTaggerInPlace) {
  // The networks finish before the factory call has returned.
  factory.report = FakeFactory::Report::kNow;
  g_ready_impl = &impl;
  g_frame_in_callback = -1;
  impl.get_config()->setModelFilePath(models.path());
  // The factory runs the completion before it returns the tagger, so the detector has to hold the
  // success back until it has the return value. The frame is then fed from inside the callback,
  // with initialize still on the stack.
  ASSERT_EQ(impl.initialize(&execute_when_ready), 1);
  ASSERT_EQ(CallbackLog::instance().take().size(), 1u);
  EXPECT_EQ(g_frame_in_callback, 1);
}

TEST_F(Initialization, EarlySuccessWithoutTaggerReportsFailure) {
  factory.tagger = nullptr;
  // The completion says true first and the empty pointer comes back afterwards. Passing the
  // success on at once would announce a detector without a tagger, or lead to two reports.
  factory.report = FakeFactory::Report::kNow;
  EXPECT_EQ(init(models.path(), iudl::OVX), 1);
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
  EXPECT_FALSE(impl.is_initialized());
  EXPECT_FALSE(impl.is_init_in_progress());
}

TEST_F(Initialization, NoFactoryReportsFalse) {
  // Leaves the detector without a maker. The start is still accepted with 1, and the failure is
  // told through the callback.
  impl.set_tagger_factory_maker(nullptr);
  EXPECT_EQ(init(models.path(), iudl::OVX), 1);
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
}

TEST_F(Initialization, NullCallbackIsNotCalled) {
  impl.get_config()->setModelFilePath(models.path());
  // Without a callback the start runs as usual, and is_initialized() is the way to learn its
  // outcome.
  EXPECT_EQ(impl.initialize(nullptr), 1);
  EXPECT_TRUE(impl.is_initialized());
}

TEST_F(Initialization, ChModeEmptyTaggerGivesOneFalse) {
  // In CH mode the factory gets no completion, so its report setting plays no part: the returned
  // pointer alone decides between success and failure.
  factory.tagger = nullptr;
  sd_test::LogCapture log;
  EXPECT_EQ(init(models.path(), iudl::CH), 1);
  ASSERT_TRUE(core_test::wait_until_idle(impl));
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
  EXPECT_EQ(calls[0].mode, 1);
  EXPECT_TRUE(log.has("RX Debug: Initializing tagger failed for CH"));
  // This line closes the thread's work after a failure too, so it does not mean that the tagger
  // was loaded.
  EXPECT_TRUE(log.has("QK Debug: Initializing tagger done."));
  EXPECT_FALSE(impl.is_initialized());
}

TEST_F(Initialization, ChModeSuccessAndReinitializeJoinsOldThread) {
  EXPECT_EQ(init(models.path(), iudl::CH), 1);
  ASSERT_TRUE(core_test::wait_until_idle(impl));
  auto calls = CallbackLog::instance().take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].ok);
  EXPECT_EQ(calls[0].mode, 1);
  EXPECT_TRUE(impl.is_initialized());
  EXPECT_FALSE(factory.had_completion);

  Models other("v8");
  // The first start's thread has finished but still needs joining: assigning over a std::thread
  // that is joinable calls std::terminate.
  EXPECT_EQ(init(other.path(), iudl::CH), 1);
  ASSERT_TRUE(core_test::wait_until_idle(impl));
  calls = CallbackLog::instance().take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].ok);
  EXPECT_EQ(factory.calls, 2);
}

TEST_F(Initialization, ChModeExceptionGivesFalse) {
  // The factory throws on the loading thread here, so the exception has to be caught there and
  // turned into a false report; no caller is above it to do so.
  factory.throw_error = true;
  sd_test::LogCapture log;
  EXPECT_EQ(init(models.path(), iudl::CH), 1);
  ASSERT_TRUE(core_test::wait_until_idle(impl));
  const auto calls = CallbackLog::instance().take_after(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].ok);
  EXPECT_TRUE(log.has("QK Debug: Exception - factory failure"));
  EXPECT_FALSE(impl.is_initialized());
}

TEST(Destruction, WaitsForLoadingThread) {
  CallbackLog::instance().take();
  Models models;
  FakeFactory factory;
  factory.tagger = std::make_shared<core_test::ScriptedTagger>();
  // Makes the factory sleep, so that the detector normally goes out of scope while its thread is
  // still inside the factory call.
  factory.delay = std::chrono::milliseconds(100);
  sd_test::LogCapture log;
  {
    Impl impl;
    impl.set_tagger_factory_maker(factory.maker());
    impl.get_config()->setModelFilePath(models.path());
    impl.get_config()->setMode(iudl::CH);
    ASSERT_EQ(impl.initialize(&CallbackLog::record), 1);
  }
  // No waiting is needed: the join has ended the thread before the destructor returned, so its
  // report is already in the log.
  EXPECT_EQ(CallbackLog::instance().take().size(), 1u);
  EXPECT_TRUE(log.has("QK Debug: Joining init thread in ~SceneDetectorImpl"));
  EXPECT_TRUE(log.has("QK Debug: Destruct of SceneDetectorImpl completed"));
}

TEST(Destruction, LateNetworkReportDuringShutdownIsSafe) {
  // A tagger whose networks report while they are being released.
  struct ReportingTagger : BaseTagger {
    std::function<void(bool)> report;
    ~ReportingTagger() override {
      // The check matters in a destructor: calling an empty std::function throws, and an exception
      // leaving a destructor ends the program.
      if (report) report(true);
    }
  };
  CallbackLog::instance().take();
  Models models;
  FakeFactory factory;
  auto t = std::make_shared<ReportingTagger>();
  factory.tagger = t;
  factory.report = FakeFactory::Report::kLater;
  sd_test::LogCapture log;
  {
    Impl impl;
    impl.set_tagger_factory_maker(factory.maker());
    impl.get_config()->setModelFilePath(models.path());
    ASSERT_EQ(impl.initialize(&CallbackLog::record), 1);
    // Gives the completion to the tagger, then drops the test's own references to both. The tagger
    // is left to the detector, so its destructor, and with it the report of true, runs while the
    // detector is being destroyed.
    t->report = factory.pending;
    factory.pending = nullptr;
    factory.tagger = nullptr;
    t.reset();
  }
  // Once the destruction has begun no callback begins: the application would be handed a detector
  // that is going away.
  EXPECT_TRUE(CallbackLog::instance().take().empty());
  EXPECT_TRUE(log.has("QK Debug: Completion not reported: the detector is being destroyed"));
}

// ---- Result queries -------------------------------------------------------------------------

TEST(Queries, BeforeInitializationNothingIsReported) {
  Impl impl;
  iudl::SceneInfo info{};
  // A marker value: it is still 77 after the call, so a query that returns 0 leaves the caller's
  // record untouched.
  info.score = 77;
  EXPECT_EQ(impl.getTopNSceneInfo(1, info), 0);
  EXPECT_EQ(info.score, 77);
  iudl::SceneInfo infos[4];
  // count goes in as the room in the array and comes out as the number of records. Having none is
  // a success here, with 1 returned and count 0, whereas getTopNSceneInfo returns 0.
  int count = 4;
  EXPECT_EQ(impl.getFrameTagsSceneInfo(count, infos), 1);
  EXPECT_EQ(count, 0);
  // A negative size must be neither kept nor used as a length; it comes back as 0.
  count = -1;
  EXPECT_EQ(impl.getFrameTagsSceneInfo(count, infos), 1);
  EXPECT_EQ(count, 0);
}

TEST(Queries, SupportedCategoriesByVersion) {
  Impl impl;
  // Pairs of version number and category count. 9 and 0 are not supported versions and give 0
  // categories.
  const std::pair<int, int> counts[] = {{2, 22}, {3, 22}, {4, 36},  {5, 37}, {6, 14},
                                        {7, 37}, {8, 37}, {10, 37}, {9, 0},  {0, 0}};
  for (const auto& row : counts) {
    impl.get_config()->setVersion(static_cast<iudl::Version>(row.first));
    int out[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
    EXPECT_EQ(impl.getSupportedSceneCategory(out), row.second) << "version " << row.first;
  }
  int out[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  impl.get_config()->setVersion(iudl::V5_VIDEO);
  // An ASSERT, because the next line reads 14 entries and a shorter result would leave some of
  // them unset.
  ASSERT_EQ(impl.getSupportedSceneCategory(out), 14);
  EXPECT_EQ(std::vector<int>(out, out + 14), (std::vector<int>{0, 1, 3, 4, 6, 7, 8, 10, 11, 15, 19, 20, 21, 27}));
  impl.get_config()->setVersion(iudl::V4);
  ASSERT_EQ(impl.getSupportedSceneCategory(out), 36);
  const std::set<int> v4(out, out + 36);
  for (int missing : {12, 16, 17, 39}) EXPECT_EQ(v4.count(missing), 0u) << missing;
  EXPECT_EQ(v4.count(38), 1u);
  impl.get_config()->setVersion(iudl::V8);
  ASSERT_EQ(impl.getSupportedSceneCategory(out), 37);
  // The entry at index 36 is category 39, so the list has gaps and an index must not be taken for
  // a category number.
  EXPECT_EQ(out[36], 39);
}

TEST(Queries, IdleTimeAndThreshold) {
  Impl impl;
  // Versions 2 and 3 have an idle time; the others give 0, including 1 and 11, which lie outside
  // the range of versions.
  const std::pair<int, int> rows[] = {{2, 1000}, {3, 1000}, {4, 0}, {5, 0}, {10, 0}, {1, 0}, {11, 0}};
  for (const auto& row : rows) {
    impl.get_config()->setVersion(static_cast<iudl::Version>(row.first));
    EXPECT_EQ(impl.getIdleTime(), row.second) << "version " << row.first;
  }
  EXPECT_EQ(impl.getAccThreshold(), 1);
}

TEST(Queries, SetSceneInfoRefusalsAndUnknownKind) {
  Impl impl;
  // Points at the detector's own face data, so the checks below see later changes without fetching
  // it again.
  auto faces = impl.get_face_info();
  auto rec = core_test::face_record(10, 10, 50, 50, 90);
  ASSERT_EQ(impl.setSceneInfo(rec.data(), 1, iudl::FACES), 1);
  EXPECT_EQ(faces->n_faces, 1);
  EXPECT_TRUE(faces->faces_valid);

  // An unknown kind is accepted with 1 but ignored: the face stored before it and its datatype
  // stay as they were.
  EXPECT_EQ(impl.setSceneInfo(rec.data(), 1, static_cast<iudl::MetaInfo>(7)), 1);
  EXPECT_EQ(faces->n_faces, 1);
  EXPECT_EQ(faces->datatype, static_cast<int>(iudl::FACES));

  sd_test::LogCapture log;
  // A count of 0 is refused, and the refusal also clears the faces stored earlier, so old faces do
  // not carry over.
  EXPECT_EQ(impl.setSceneInfo(rec.data(), 0, iudl::FACES), 0);
  EXPECT_TRUE(log.has("QK Debug: datasize is NULL"));
  EXPECT_EQ(faces->n_faces, 0);

  // Stores a face again, so that the zero after the null call shows a clearing by that call and
  // not a leftover of the previous step.
  ASSERT_EQ(impl.setSceneInfo(rec.data(), 1, iudl::FACES), 1);
  EXPECT_EQ(impl.setSceneInfo(nullptr, 1, iudl::FACES), 0);
  EXPECT_TRUE(log.has("QK Debug: Metadata value NULL"));
  EXPECT_EQ(faces->n_faces, 0);
  EXPECT_TRUE(faces->faces.empty());
  EXPECT_FALSE(faces->faces_valid);
}

TEST(RotationCorrectedRoi, Table) {
  const Rectangle box(10, 20, 110, 220);  // left, top, right, bottom
  struct Row {
    int orientation;
    Rectangle expected;
  };
  const int W = 1920, H = 1080;
  // At 90 degrees the box becomes left 20, top 1080 - 110 = 970, right 220, bottom 1080 - 10 =
  // 1070: the 100 x 200 box turns into 200 x 100 with left still below right. At 270 it is 1700,
  // 10, 1900, 110. An angle such as 45 leaves the box alone.
  const Row rows[] = {
      {90, Rectangle(20, H - 110, 220, H - 10)},
      {180, Rectangle(W - 110, H - 220, W - 10, H - 20)},
      {270, Rectangle(W - 220, 10, W - 20, 110)},
      {0, box},
      {45, box},
  };
  for (const Row& row : rows) {
    const Rectangle got = iudl::rotation_corrected_roi(box, W, H, row.orientation);
    EXPECT_EQ(got.left, row.expected.left) << row.orientation;
    EXPECT_EQ(got.top, row.expected.top) << row.orientation;
    EXPECT_EQ(got.right, row.expected.right) << row.orientation;
    EXPECT_EQ(got.bottom, row.expected.bottom) << row.orientation;
  }
  // The 90 degree formula would give this box a top and bottom of 1080 - 0 = 1080. An all-zero box
  // is therefore a case of its own and stays zero.
  const Rectangle zero = iudl::rotation_corrected_roi(Rectangle(0, 0, 0, 0), W, H, 90);
  EXPECT_EQ(zero.left, 0);
  EXPECT_EQ(zero.top, 0);
  EXPECT_EQ(zero.right, 0);
  EXPECT_EQ(zero.bottom, 0);
}

// ---- Facade ---------------------------------------------------------------------------------

TEST(Facade, ForwardsPathModeAndVersion) {
  CallbackLog::instance().take();
  // v7 differs from the default V5, so getModelVersion() below can return V7 only if the info file
  // was read.
  Models models("v7");
  FakeFactory factory;
  auto tagger = std::make_shared<core_test::ScriptedTagger>();
  factory.tagger = tagger;
  iudl::SceneDetector detector;
  detector.impl()->set_tagger_factory_maker(factory.maker());
  EXPECT_EQ(detector.initialize(&CallbackLog::record, models.path().c_str(), iudl::OVX_FRAME), 1);
  EXPECT_EQ(detector.impl()->get_config()->getModelFilePath(), models.path());
  EXPECT_EQ(detector.impl()->get_config()->getMode(), iudl::OVX_FRAME);
  EXPECT_EQ(detector.getModelVersion(), iudl::V7);
  ASSERT_EQ(CallbackLog::instance().take().size(), 1u);

  // Orientation is the fourth argument of the facade: a 640 x 480 frame turned by 90 degrees
  // reaches the tagger upright (portrait) and cropped to 3:4.
  tagger->answers[ROI_AND_SCENE] = {core_test::tag("Food", 0.9f)};
  auto frame = core_test::bgr_frame(640, 480);
  EXPECT_EQ(detector.execute(frame.data(), 640, 480, 90, iudl::BGR), 1);
  ASSERT_FALSE(tagger->sizes_seen.empty());
  // The turned frame is 480 wide and 640 high, which is already 3:4, so the crop takes nothing
  // off.
  EXPECT_EQ(tagger->sizes_seen.back(), cv::Size(480, 640));
  iudl::SceneInfo info{};
  EXPECT_EQ(detector.getTopNSceneInfo(1, info), 1);
  EXPECT_EQ(info.scene_category, iudl::SCENE_FOOD);
  // 0.9f is 0.899999976...: the percentage is truncated, not rounded.
  EXPECT_EQ(info.score, 89);
  EXPECT_EQ(detector.getIdleTime(), 0);
  EXPECT_EQ(detector.getAccThreshold(), 1);
  int cats[iudl::SCENE_SUPPORTED_CATEGORIES_MAX];
  EXPECT_EQ(detector.getSupportedSceneCategory(cats), 37);
}

TEST(Facade, DefaultsAndNullPath) {
  iudl::SceneDetector detector;
  FakeFactory factory;
  factory.tagger = std::make_shared<core_test::ScriptedTagger>();
  detector.impl()->set_tagger_factory_maker(factory.maker());
  // A null path reads as empty and is refused.
  EXPECT_EQ(detector.initialize(&CallbackLog::record, nullptr), 0);
  // The call leaves the mode out, and OVX is what the configuration holds after the refusal.
  EXPECT_EQ(detector.impl()->get_config()->getMode(), iudl::OVX);
  EXPECT_EQ(factory.calls, 0);
}

TEST(Facade, CEntryPoints) {
  // Destroying a null pointer has to be harmless, as with delete.
  SceneDetector_destroy(nullptr);
  iudl::SceneDetectorAbstract* d = SceneDetector_initialize();
  ASSERT_NE(d, nullptr);
  // The C function hands out the abstract interface; the cast confirms that a full SceneDetector
  // stands behind it.
  EXPECT_NE(dynamic_cast<iudl::SceneDetector*>(d), nullptr);
  iudl::SceneInfo info{};
  EXPECT_EQ(d->getTopNSceneInfo(1, info), 0);
  // The caller owns what SceneDetector_initialize returned and gives it back through this
  // function.
  SceneDetector_destroy(d);
}
