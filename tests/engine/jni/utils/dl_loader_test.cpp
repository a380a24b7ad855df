// The inference library loader, against the host runtime built beside the tests.
#include "utils/dl_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/log_capture.h"

namespace {

// None of these can be loaded. The bare name has no slash, so the system loader looks for it on
// its search path, while the other three are opened at exactly the path given.
const std::string kMissingBare = "libKelvra_absent_for_tests.so";
const std::string kMissingHidl = "/nonexistent/system/lib64/libKelvra_hidl.camera.corvane.so";
const std::string kMissingAidl = "/nonexistent/system/lib64/libKelvra_aidl.camera.corvane.so";
const std::string kMissingVendor = "/nonexistent/vendor/lib64/libKelvra.camera.corvane.so";

// The position in this list matters as well as the path: it sets the search order, and the log
// lines name the library by slot.
TEST(DlLoader, DefaultCandidatesAreTheFixedDeviceList) {
  const dl_loader::Candidates& c = dl_loader::default_candidates();
  EXPECT_EQ(c[0], "libKelvra.camera.corvane.so");
  EXPECT_EQ(c[1], "/system/lib64/libKelvra_hidl.camera.corvane.so");
  EXPECT_EQ(c[2], "/system/lib64/libKelvra_aidl.camera.corvane.so");
  EXPECT_EQ(c[3], "/vendor/lib64/libKelvra.camera.corvane.so");
}

// This passes only if the host runtime can be found by its bare name, so the library search path
// must include its directory when the tests run.
TEST(DlLoader, BareNameOnTheSearchPathLogsOneLineWithoutAPath) {
  sd_test::LogCapture log;
  void* handle = get_kelvra_lib_handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"QK Debug: Dynamic loading of libKelvra successfull from LD DIR"});
  release_kelvra_lib_handle(handle);
}

// Three candidates fail but only two failure lines appear, because a miss on the bare name is not
// logged by itself.
TEST(DlLoader, OnlyTheVendorCopyPresentFailsThreeTriesFirst) {
  sd_test::LogCapture log;
  void* handle = dl_loader::get_kelvra_lib_handle({kMissingBare, kMissingHidl, kMissingAidl, KELVRA_HOST_LIB});
  ASSERT_NE(handle, nullptr);
  // The library name in each line belongs to the slot and the path comes from the candidate. The
  // host library in the fourth slot is therefore reported as libKelvra.camera.corvane.so, whatever
  // its file is called.
  EXPECT_EQ(
      log.texts(),
      (std::vector<std::string>{
          "QK Debug: Dynamic loading of libKelvra_hidl.camera.corvane.so from " + kMissingHidl + " failed",
          "QK Debug: Dynamic loading of libKelvra_aidl.camera.corvane.so from " + kMissingAidl + " failed",
          std::string("QK Debug: Dynamic loading of libKelvra.camera.corvane.so successful from ") + KELVRA_HOST_LIB,
      }));
  release_kelvra_lib_handle(handle);
}

// The search stops at the first candidate that loads. In the first block the host library sits in
// the second slot, and the single line logged shows that the missing files after it were not
// reported.
TEST(DlLoader, SystemCopiesAreTakenInOrder) {
  {
    sd_test::LogCapture log;
    void* handle = dl_loader::get_kelvra_lib_handle({kMissingBare, KELVRA_HOST_LIB, kMissingAidl, kMissingVendor});
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{std::string("QK Debug: Dynamic loading of libKelvra_hidl.camera.corvane.so "
                                                   "successful from ") +
                                       KELVRA_HOST_LIB});
    release_kelvra_lib_handle(handle);
  }
  {
    // A new capture in its own scope keeps the first block's lines out of this comparison. With
    // the host library one slot later, the failed second slot is logged before the success.
    sd_test::LogCapture log;
    void* handle = dl_loader::get_kelvra_lib_handle({kMissingBare, kMissingHidl, KELVRA_HOST_LIB, kMissingVendor});
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  "QK Debug: Dynamic loading of libKelvra_hidl.camera.corvane.so from " + kMissingHidl + " failed",
                  std::string("QK Debug: Dynamic loading of libKelvra_aidl.camera.corvane.so successful from ") +
                      KELVRA_HOST_LIB}));
    release_kelvra_lib_handle(handle);
  }
}

// When everything fails the caller gets null and no exception escapes. The four lines are not one
// per candidate: the bare name is silent, the next two log their own failures, and the last miss
// shows up in the loader's error text, followed by the line about the caught exception.
TEST(DlLoader, NoLibraryAnywhereLogsTheLoaderErrorAndReturnsNull) {
  sd_test::LogCapture log;
  void* handle = dl_loader::get_kelvra_lib_handle({kMissingBare, kMissingHidl, kMissingAidl, kMissingVendor});
  EXPECT_EQ(handle, nullptr);
  const std::vector<std::string> texts = log.texts();
  // This has to stop the test on a mismatch, since the checks below index up to the fourth line.
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "QK Debug: Dynamic loading of libKelvra_hidl.camera.corvane.so from " + kMissingHidl + " failed");
  EXPECT_EQ(texts[1], "QK Debug: Dynamic loading of libKelvra_aidl.camera.corvane.so from " + kMissingAidl + " failed");
  // The loader's own error text names the last file it tried.
  EXPECT_EQ(texts[2].rfind("QK Debug: Dynamic loading of libKelvra failed.\nERROR: ", 0), 0u) << texts[2];
  // The wording around the path comes from the system loader and can differ between hosts, so only
  // the fixed start and the path are checked.
  EXPECT_NE(texts[2].find(kMissingVendor), std::string::npos) << texts[2];
  EXPECT_EQ(texts[3], "QK Debug: Caught Std runtime Exception - Dynamic loading of libKelvra failed.");
}

TEST(DlLoader, GettersFindEveryEntryPointSilently) {
  void* handle = dl_loader::get_kelvra_lib_handle({KELVRA_HOST_LIB, "", "", ""});
  ASSERT_NE(handle, nullptr);
  // The capture starts after loading, so the success line from the load does not spoil the check
  // for an empty log.
  sd_test::LogCapture log;
  EXPECT_NE(get_create_fptr(handle), nullptr);
  EXPECT_NE(get_open_fptr(handle), nullptr);
  EXPECT_NE(get_open_fptr_direct(handle), nullptr);
  EXPECT_NE(get_open_fptr_direct_latency(handle), nullptr);
  EXPECT_NE(get_inputDimens_fptr(handle), nullptr);
  EXPECT_NE(get_execute_fptr(handle), nullptr);
  EXPECT_NE(get_output_fptr(handle), nullptr);
  EXPECT_NE(get_destroy_fptr(handle), nullptr);
  EXPECT_TRUE(log.texts().empty());
  release_kelvra_lib_handle(handle);
}

TEST(DlLoader, EachGetterLogsItsOwnLineWhenNothingIsFound) {
  // The getters return different function pointer types. Wrapping each call in a function that
  // only answers whether a pointer came back lets one table hold them all.
  struct Case {
    std::function<bool()> found;
    std::string message;
  };
  // A null handle must not fall back to the global symbol scope.
  void* none = nullptr;
  // The lambdas hold a reference to the local null handle, so they may only run while this test's
  // frame is alive.
  const std::vector<Case> cases = {
      {[&] { return get_create_fptr(none) != nullptr; }, "QK Debug: KelvraWrapper_create symbol not found"},
      {[&] { return get_open_fptr(none) != nullptr; }, "QK Debug: KelvraWrapper_openDLModel symbol not found"},
      {[&] { return get_open_fptr_direct(none) != nullptr; },
       "QK Debug: KelvraWrapper_openDLModel_direct symbol not found"},
      {[&] { return get_open_fptr_direct_latency(none) != nullptr; },
       "QK Debug: KelvraWrapper_openDLModel_direct_latency symbol not found"},
      {[&] { return get_inputDimens_fptr(none) != nullptr; },
       "QK Debug: KelvraWrapper_inputDimens_fptr symbol not found"},
      {[&] { return get_execute_fptr(none) != nullptr; }, "QK Debug: KelvraWrapper_execute symbol not found"},
      {[&] { return get_output_fptr(none) != nullptr; }, "QK Debug: KelvraWrapper_getLayerOutput symbol not found"},
      {[&] { return get_destroy_fptr(none) != nullptr; }, "QK Debug: KelvraWrapper_destroy symbol not found"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each getter proves that it logs exactly one line, and that the line is
    // its own.
    sd_test::LogCapture log;
    EXPECT_FALSE(c.found()) << c.message;
    EXPECT_EQ(log.texts(), std::vector<std::string>{c.message});
  }
}

// This library lacks one entry point. That getter returns null, yet the handle stays usable: the
// next lookup succeeds and adds nothing to the log.
TEST(DlLoader, AMissingSymbolInALoadedLibraryIsReported) {
  void* handle = dl_loader::get_kelvra_lib_handle({KELVRA_HOST_NOLATENCY_LIB, "", "", ""});
  ASSERT_NE(handle, nullptr);
  sd_test::LogCapture log;
  EXPECT_EQ(get_open_fptr_direct_latency(handle), nullptr);
  EXPECT_NE(get_open_fptr_direct(handle), nullptr);
  EXPECT_EQ(log.texts(),
            std::vector<std::string>{"QK Debug: KelvraWrapper_openDLModel_direct_latency symbol not found"});
  release_kelvra_lib_handle(handle);
}

// A caller can hand the result of a failed load straight to release without testing it first.
TEST(DlLoader, ReleasingNullDoesNothing) {
  sd_test::LogCapture log;
  release_kelvra_lib_handle(nullptr);
  EXPECT_TRUE(log.texts().empty());
}

}  // namespace
