/*
 * Checks how sys_utils finds a model's root directory, reads the module's info file there and
 * reports its version and properties. The given base path is searched first, then a list of
 * further roots, which tests pass themselves so that directories on the machine play no part.
 * Version and properties are two views of the same file, each with its own defaults and messages,
 * and both can also be taken from one ModelInfo read earlier. Only regular files up to a size
 * limit are read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model_info/sys_utils.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

std::string root_of(const sd_test::TempDir& dir, const std::string& sub = "") { return dir.path() + "/" + sub; }

std::string info(const std::string& module) { return module + "/" + module + "_cnn.info"; }

}  // namespace

TEST(ModelBasePath, GivenBasePathWinsOverLaterRoots) {
  sd_test::TempDir base, vendor;
  base.mkdir("ovx_classifier");
  vendor.mkdir("ovx_classifier");
  sd_test::LogCapture log;
  // The winning root is returned as it was passed, with its trailing slash and without the module
  // name, so callers can append to it.
  const std::string got = sys_utils::get_final_models_base_path("ovx_classifier", root_of(base), {root_of(vendor)});
  EXPECT_EQ(got, root_of(base));
  EXPECT_TRUE(log.has("QK Debug: Base model parent path: " + root_of(base) + " for ovx_classifier"));
}

TEST(ModelBasePath, FallsBackToRootsInOrderAndAcceptsAnyEntry) {
  sd_test::TempDir base, first, second;
  second.mkdir("ovx_detector");
  // A plain file counts as present too.
  first.write("ovx_detector", "not a directory");
  // The base directory exists but has no entry for the module, so it is passed over; the first
  // root then wins although the second one has a real directory.
  EXPECT_EQ(sys_utils::get_final_models_base_path("ovx_detector", root_of(base), {root_of(first), root_of(second)}),
            root_of(first));
  EXPECT_EQ(sys_utils::get_final_models_base_path("ovx_detector", root_of(base), {root_of(second)}), root_of(second));
}

TEST(ModelBasePath, NoneFoundGivesEmptyWithMessage) {
  sd_test::TempDir base;
  sd_test::LogCapture log;
  // The empty list switches off the search of further roots, so the result depends on the base
  // path alone.
  EXPECT_EQ(sys_utils::get_final_models_base_path("ovx_verifier", root_of(base), {}), "");
  EXPECT_TRUE(log.has("QK Debug: Base model parent path not found for ovx_verifier"));
}

TEST(ModelBasePath, ProductionListIsTheDeviceRoots) {
  const std::vector<std::string> expected = {
      "/system/qelm/image_understanding/db/", "/system/etc/qelm/image_understanding/db/",
      "/vendor/qelm/image_understanding/db/", "/vendor/etc/qelm/image_understanding/db/"};
  // The order is part of the contract, because an earlier root hides a later one.
  EXPECT_EQ(sys_utils::default_model_roots(), expected);
}

TEST(ModelVersion, ReadsVersionAndLogsOtherKeys) {
  sd_test::TempDir base;
  base.write(info("ovx_classifier"), R"({"version_id":"v7","tag":"build-12","latency":"20","complier":"c1.2"})");
  sd_test::LogCapture log;
  // Only the version is returned. The other keys are just logged, with the value of complier
  // appearing under the name Compiler.
  EXPECT_EQ(sys_utils::get_model_version("ovx_classifier", root_of(base), {}), "v7");
  EXPECT_TRUE(log.has("QK Debug: version=v7"));
  EXPECT_TRUE(log.has("QK Debug: tag=build-12"));
  EXPECT_TRUE(log.has("QK Debug: latency=20"));
  EXPECT_TRUE(log.has("QK Debug: Compiler=c1.2"));
}

TEST(ModelVersion, MissingEverythingGivesV4WithMessage) {
  sd_test::TempDir base;
  sd_test::LogCapture log;
  EXPECT_EQ(sys_utils::get_model_version("ovx_classifier", root_of(base), {}), "v4");
  EXPECT_TRUE(log.has("QK Debug: Loading model version from model info file failed, default version_id: v4"));
}

TEST(ModelVersion, DirectoryWithoutInfoFileGivesV4) {
  sd_test::TempDir base;
  base.mkdir("ovx_classifier");
  sd_test::LogCapture log;
  EXPECT_EQ(sys_utils::get_model_version("ovx_classifier", root_of(base), {}), "v4");
  EXPECT_TRUE(log.contains("Loading model version from model info file failed"));
}

TEST(ModelVersion, NumericVersionIsAFailedRead) {
  sd_test::TempDir base;
  base.write(info("ovx_classifier"), R"({"version_id":7,"tag":"t"})");
  sd_test::LogCapture log;
  // A version must be a JSON string; the number 7 is not converted and the result is v4. The
  // failure does not end the reading, since the missing compiler and latency entries are still
  // reported one by one.
  EXPECT_EQ(sys_utils::get_model_version("ovx_classifier", root_of(base), {}), "v4");
  EXPECT_TRUE(log.contains("QK Debug: unable to read version="));
  EXPECT_TRUE(log.contains("QK Debug: Compiler info not found : "));
  EXPECT_TRUE(log.contains("QK Debug: unable to read latency="));
}

TEST(InfoFiles, CorruptOrEmptyFilesGiveDefaults) {
  // Corrupt covers more than broken syntax: valid JSON that is an array, a bare string or an empty
  // object is treated the same way.
  for (const std::string contents : {"", "{not json", "[]", "{}", "\"v7\""}) {
    SCOPED_TRACE("contents: " + contents);
    sd_test::TempDir base;
    base.write(info("ovx_classifier"), contents);
    sd_test::LogCapture log;
    EXPECT_EQ(sys_utils::get_model_version("ovx_classifier", root_of(base), {}), "v4");
    EXPECT_TRUE(log.has("QK Debug: Info file is corrupt"));
    const auto props = sys_utils::get_model_properties("ovx_classifier", root_of(base), {});
    EXPECT_TRUE(log.has("QK Debug: info file is corrupt"));
    // The two views fall back differently: the same unreadable file gives v4 from
    // get_model_version() and v6 here. Code that compares their results has to allow for that.
    EXPECT_EQ(props.at("version_id"), "v6");
    EXPECT_EQ(props.at("model_type"), "cpu");
    EXPECT_EQ(props.at("precision"), "float16");
  }
}

TEST(ModelProperties, AllKeysRead) {
  sd_test::TempDir base;
  base.write(info("ovx_detector"), R"({"version_id":"v8","tag":"x","model_type":"npu","precision":"qasymm8",)"
                                   R"("model_path":"/m/det.onnx","complier":"cc","latency":"35"})");
  const auto props = sys_utils::get_model_properties("ovx_detector", root_of(base), {});
  const std::map<std::string, std::string> expected = {{"version_id", "v8"},
                                                       {"model_type", "npu"},
                                                       {"precision", "qasymm8"},
                                                       {"model_path", "/m/det.onnx"},
                                                       {"latency", "35"}};
  // Comparing whole maps also shows that tag and complier are left out of the properties.
  EXPECT_EQ(props, expected);
}

TEST(ModelProperties, NothingFoundGivesOnlyDefaults) {
  sd_test::TempDir base;
  const auto props = sys_utils::get_model_properties("ovx_detector", root_of(base), {});
  const std::map<std::string, std::string> expected = {
      {"version_id", "v6"}, {"model_type", "cpu"}, {"precision", "float16"}, {"model_path", ""}, {"latency", "0"}};
  EXPECT_EQ(props, expected);
}

TEST(ModelProperties, MissingModelTypeSkipsPrecision) {
  sd_test::TempDir base;
  base.write(info("ovx_detector"), R"({"precision":"float32"})");
  sd_test::LogCapture log;
  auto props = sys_utils::get_model_properties("ovx_detector", root_of(base), {});
  EXPECT_EQ(props.at("model_type"), "cpu");
  // The file says float32, but model_type is looked up first and its absence ends that step, so
  // precision keeps its default. The other way round, a missing precision leaves model_type as
  // read.
  EXPECT_EQ(props.at("precision"), "float16");
  EXPECT_TRUE(log.contains("QK Debug: Exception in reading from info file : "));
  EXPECT_TRUE(log.has("QK Debug: \"model_path\" could not be found in the meta file"));

  base.write(info("ovx_detector"), R"({"model_type":"gpu"})");
  props = sys_utils::get_model_properties("ovx_detector", root_of(base), {});
  EXPECT_EQ(props.at("model_type"), "gpu");
  EXPECT_EQ(props.at("precision"), "float16");
}

namespace {

// Runs fn on a thread of its own and says whether it returned in time. A read that blocks (a pipe
// without a writer) or never ends (an endless device) fails the test instead of hanging it; the
// stuck thread is left behind.
bool returns_within(std::chrono::seconds limit, std::function<void()> fn) {
  // Shared ownership is needed because the thread may outlive this call. A promise on the stack
  // would be gone when a late fn() finishes and sets its value.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // The thread is detached so that a timeout can return at once. A future from std::async would
  // wait in its destructor and bring back the hang.
  std::thread([fn, done] {
    fn();
    done->set_value();
  }).detach();
  return finished.wait_for(limit) == std::future_status::ready;
}

// An info file of each kind of file system entry, all under one model root.
struct InfoEntry {
  const char* kind;
  std::function<void(const sd_test::TempDir&, const std::string&)> make;  // relative path
  bool readable;
};

// Each value differs from the defaults (v4 or v6, cpu, float16), so a result shows whether the
// file was read or a fallback was used.
const std::string kV7 = R"({"version_id":"v7","model_type":"gpu","precision":"float32"})";

const InfoEntry kInfoEntries[] = {
    {"directory", [](const sd_test::TempDir& d, const std::string& rel) { d.mkdir(rel); }, false},
    {"link to /dev/zero",
     [](const sd_test::TempDir& d, const std::string& rel) {
       d.mkdir("ovx_classifier");
       // Opening the link leads to a device that never reports an end of file, so reading until
       // the end would not finish.
       ASSERT_EQ(::symlink("/dev/zero", (d.path() + "/" + rel).c_str()), 0);
     },
     false},
    {"fifo",
     [](const sd_test::TempDir& d, const std::string& rel) {
       d.mkdir("ovx_classifier");
       // Opening a pipe for reading blocks until a writer appears, and none does here.
       ASSERT_EQ(::mkfifo((d.path() + "/" + rel).c_str(), 0600), 0);
     },
     false},
    // Valid JSON naming a version: only its size keeps it from being read.
    {"file over the limit",
     [](const sd_test::TempDir& d, const std::string& rel) {
       // The padding alone is as long as the limit, so the file exceeds it by kV7.size() bytes.
       // Trailing spaces are allowed in JSON and leave the content valid.
       d.write(rel, kV7 + std::string(static_cast<std::size_t>(sys_utils::kMaxInfoFileBytes), ' '));
     },
     false},
    {"file at the limit",
     [](const sd_test::TempDir& d, const std::string& rel) {
       // Padded to exactly kMaxInfoFileBytes, which is still accepted: the limit is inclusive.
       d.write(rel, kV7 + std::string(sys_utils::kMaxInfoFileBytes - kV7.size(), ' '));
     },
     true},
    {"regular file", [](const sd_test::TempDir& d, const std::string& rel) { d.write(rel, kV7); }, true},
};

}  // namespace

TEST(InfoFiles, OnlySmallRegularFilesAreRead) {
  for (const InfoEntry& entry : kInfoEntries) {
    SCOPED_TRACE(entry.kind);
    sd_test::TempDir base;
    entry.make(base, info("ovx_classifier"));
    sd_test::LogCapture log;
    std::string version;
    std::map<std::string, std::string> props;
    ASSERT_TRUE(returns_within(std::chrono::seconds(10), [&] {
      version = sys_utils::get_model_version("ovx_classifier", root_of(base), {});
      props = sys_utils::get_model_properties("ovx_classifier", root_of(base), {});
    }));
    EXPECT_EQ(version, entry.readable ? "v7" : "v4");
    // Compared in both directions: the fallback message must appear for unreadable entries and
    // must be absent for readable ones.
    EXPECT_EQ(log.has("QK Debug: Loading model version from model info file failed, default "
                      "version_id: v4"),
              !entry.readable);
    EXPECT_EQ(props.at("version_id"), entry.readable ? "v7" : "v6");
    EXPECT_EQ(props.at("model_type"), entry.readable ? "gpu" : "cpu");
    EXPECT_EQ(props.at("precision"), entry.readable ? "float32" : "float16");
  }
}

TEST(InfoFiles, OneReadServesBothViewsWithTheirOwnMessages) {
  sd_test::TempDir base;
  base.write(info("ovx_classifier"), R"({"version_id":"v8","tag":"t1","model_type":"dsp"})");
  // The read is kept as a value and later passed to both views, so they cannot disagree when the
  // file changes between the two calls.
  const ModelInfo read = sys_utils::read_model_info("ovx_classifier", root_of(base), {});
  // Whatever happens to the file afterwards, the views report the read.
  base.write(info("ovx_classifier"), "{not json");
  sd_test::LogCapture log;
  EXPECT_EQ(sys_utils::get_model_version(read), "v8");
  const auto props = sys_utils::get_model_properties(read);
  EXPECT_EQ(props.at("model_type"), "dsp");
  EXPECT_EQ(props.at("precision"), "float16");
  // Each view repeats the path and tag messages for itself, hence two of each from a single read.
  EXPECT_EQ(log.count("QK Debug: Base model parent path: " + root_of(base) + " for ovx_classifier"), 2);
  EXPECT_EQ(log.count("QK Debug: tag=t1"), 2);
  EXPECT_TRUE(log.contains("QK Debug: Compiler info not found : "));
  EXPECT_TRUE(log.contains("QK Debug: Exception in reading from info file : "));
}

TEST(Overrides, NothingIsOverridden) {
  EXPECT_EQ(get_custom_adb_int_val("vendor.distance_th"), 0);
  EXPECT_EQ(get_custom_adb_str_val("vendor.anything"), "");
}
