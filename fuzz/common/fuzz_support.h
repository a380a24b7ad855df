#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "iudl/SceneDetector.h"
#include "iudl/SceneTypes.h"

// What every fuzz target and the soak program share: a silent engine log, waiting for the
// completion callback, and model directories for the host runtime or the fuzz runtime.
namespace sd_fuzz {

// Routes the engine log nowhere (it would dominate the run time) unless SD_FUZZ_LOG is set.
void quiet_engine_log();

// The completion callback handed to initialize, and a bounded wait for its next report.
void record_init(bool ok, int mode);
// Number of reports so far.
int init_reports();
// Waits until more than `seen` reports have arrived; false on timeout. `ok` gets the latest.
bool wait_init_report(int seen, int timeout_ms, bool* ok);

// The tagger version a module version string selects (outside the video mode).
iudl::Version version_of(const std::string& version_string);

// Number of baseline classes in the taxonomy a version and mode use.
int baseline_count(iudl::Version version, iudl::Mode mode);

// Writes a module directory root/module with an info file naming the version.
void write_module(const std::string& root, const std::string& module, const std::string& version);

// Writes scripted models for the host runtime under root: a classifier that puts its weight on
// one baseline class of the version's taxonomy, a detector reporting one person box, a verifier.
// Every network takes an input of input_side x input_side pixels.
void write_scripted_models(const std::string& root, const std::string& version, int input_side = 64);

// Initializes the detector and waits for its report; true when it reported success.
bool initialize_and_wait(iudl::SceneDetector& detector, const std::string& root, iudl::Mode mode);

// Makes the detector's initializations open their networks on the calling thread, through the
// library's own tagger factory, and report as soon as the factory returns: no opening thread and no
// watchdog to wait for, so a fuzz input can initialize a detector cheaply.
void use_synchronous_loading(iudl::SceneDetector& detector);

// Aborts with a message: a violated expectation inside a fuzz target is a finding.
[[noreturn]] void fail(const char* what);

// Reads back every stored record and touches its text, so a dangling pointer shows up.
int check_results(iudl::SceneDetectorAbstract& detector);

}  // namespace sd_fuzz
