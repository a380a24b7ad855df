/*
 * Checks the tables that names, options and help text are made from, and the collector of run
 * times. The name and option tests walk over a table's entries and compare them with what the
 * lookup, the parser and the usage text make of them, so a new option is covered as soon as it is
 * in the table. The expected error texts are likewise built from the entry's own fields. The
 * enumerations are listed by hand, so a new value has to be added here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "EnumNames.h"
#include "OptionTable.h"
#include "Options.h"
#include "RunTimings.h"
#include "SceneCategoryNames.h"

using namespace scene_detect;

namespace {

// Every name of a table reads back as the value it prints for, and nothing else reads at all.
template <typename T>
void expect_round_trip(const NameTable<T>& table, const std::vector<T>& values) {
  std::set<std::string> seen;
  for (const T value : values) {
    const char* name = table.find(value);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(seen.insert(name).second) << name << " names two values";
    // Starts from a value other than the expected one, so a parse that returns true without
    // storing anything is caught. For the first value that is the last, for the others the first;
    // it takes at least two different values to work.
    T back = values.front() == value ? values.back() : values.front();
    ASSERT_TRUE(table.parse(name, back)) << name;
    EXPECT_EQ(back, value) << name;
  }
  // Tries the empty string and a valid name with an "x" appended, so matching a mere prefix is not
  // enough for parse.
  T untouched = values.front();
  EXPECT_FALSE(table.parse("", untouched));
  EXPECT_FALSE(table.parse(std::string(table.find(values.back())) + "x", untouched));
  EXPECT_EQ(untouched, values.front()) << "a refused name leaves the value as it was";
}

}  // namespace

TEST(NameTable, EveryEnumerationReadsBackWhatItPrints) {
  expect_round_trip(mode_names(), {iudl::OVX, iudl::CH, iudl::OVX_VIDEO, iudl::OVX_FRAME});
  expect_round_trip(format_names(), {iudl::NV21, iudl::NV12, iudl::RGBA, iudl::BGR});
  expect_round_trip(range_names(), {CameraBuffer::Range::Full, CameraBuffer::Range::Video});
  expect_round_trip(version_names(), {int{iudl::V2}, int{iudl::V3}, int{iudl::V4}, int{iudl::V5}, int{iudl::V5_VIDEO},
                                      int{iudl::V6}, int{iudl::V7}, int{iudl::V6_ALT}, int{iudl::V8}});
}

// An unknown format prints as "bgr", an unknown mode as "?", while find itself returns null for a
// value without a name. choices() puts commas between the names and "or" before the last, so two
// names have no comma at all.
TEST(NameTable, NamesAsTheyArePrinted) {
  EXPECT_STREQ(mode_name(iudl::OVX_VIDEO), "video");
  EXPECT_STREQ(format_name(iudl::NV12), "nv12");
  EXPECT_STREQ(format_name(static_cast<iudl::ImageFormat>(7)), "bgr") << "the library takes other values for BGR";
  EXPECT_STREQ(mode_name(static_cast<iudl::Mode>(9)), "?");
  EXPECT_STREQ(version_names().find(iudl::V5_VIDEO), "V5_VIDEO");
  EXPECT_EQ(version_names().find(1), nullptr);
  EXPECT_EQ(mode_names().choices(), "ovx, ch, video or frame");
  EXPECT_EQ(range_names().choices(), "full or video");
}

TEST(NameTable, EveryCategoryHasItsOwnName) {
  // The header numbers its categories from SCENE_NONE to SCENE_FACEWITHTEXT, then skips one.
  std::set<std::string> names;
  for (int category = iudl::SCENE_NONE; category <= iudl::SCENE_INVALID_TEXT; ++category) {
    const std::string name = scene_category_name(category);
    // The one gap in the numbering must give the fallback name. It is skipped before the checks
    // below, which demand that no other category falls back.
    if (category == iudl::SCENE_FACEWITHTEXT + 1) {
      EXPECT_EQ(name, "SCENE_UNKNOWN");
      continue;
    }
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(name.rfind("SCENE_", 0), 0u) << name;
    EXPECT_NE(name, "SCENE_UNKNOWN") << category;
    EXPECT_TRUE(names.insert(name).second) << name << " names two categories";
  }
}

TEST(OptionTable, EverySpellingIsFoundAndUnique) {
  std::set<std::string> names;
  for (const OptionSpec& option : option_table()) {
    ASSERT_FALSE(option.names.empty());
    ASSERT_TRUE(static_cast<bool>(option.apply)) << option.names.front();
    EXPECT_FALSE(option.help.empty()) << option.names.front();
    for (const std::string& name : option.names) {
      EXPECT_TRUE(names.insert(name).second) << name << " is declared twice";
      // Compares addresses, not contents: find_option must return the entry of the very table that
      // option_table() hands out. A copy of the table on either side would fail here.
      EXPECT_EQ(find_option(name), &option) << name;
    }
    // A non-empty placeholder marks an option that takes a value. It then needs the text that the
    // "needs" error is completed with.
    if (!option.placeholder.empty()) {
      EXPECT_FALSE(option.needs.empty()) << option.names.front();
    }
  }
  EXPECT_EQ(find_option("--nothing"), nullptr);
  EXPECT_EQ(find_option("-"), nullptr);
}

TEST(OptionTable, TheHelpTextShowsEveryOptionInItsColumn) {
  const std::string usage = usage_text();
  EXPECT_NE(usage.find(option_help()), std::string::npos);
  for (const OptionSpec& option : option_table()) {
    // Starts with a newline and one space, size 2, so the first name gets the second space of the
    // indent and later names get ", ". The leading newline ties the match to the start of a line,
    // away from mentions of the option elsewhere in the text.
    std::string left = "\n ";
    for (const std::string& name : option.names) left += (left.size() > 2 ? ", " : " ") + name;
    if (!option.placeholder.empty()) left += " " + option.placeholder;
    const auto at = usage.find(left);
    ASSERT_NE(at, std::string::npos) << left;
    // Two spaces, the names in a field of 21 columns, then the first line of the help.
    const std::string first_line = option.help.substr(0, option.help.find('\n'));
    // at is the position of the newline, so 1 steps over it, 2 over the indent and 21 over the
    // names field. An entry whose names and placeholder fill that field pushes its help out of the
    // column and fails.
    EXPECT_EQ(usage.find(first_line, at), at + 1 + 2 + 21) << left;
  }
}

// The picture comes first on every line, so a missing input cannot hide the error under test. In
// the case without a value the option is the last argument, which leaves nothing it could take
// instead. The error repeats the spelling that was used, here the last one in the entry.
TEST(OptionTable, MissingAndRefusedValuesAreReportedAsTheTableSays) {
  for (const OptionSpec& option : option_table()) {
    const std::string& name = option.names.back();
    if (option.placeholder.empty()) {
      const ParseResult r = parse_options({"a.png", name + "=1"});
      EXPECT_FALSE(r.ok) << name;
      EXPECT_EQ(r.error, name + " takes no value");
      continue;
    }
    const ParseResult missing = parse_options({"a.png", name});
    EXPECT_FALSE(missing.ok) << name;
    EXPECT_EQ(missing.error, name + " needs " + option.needs);
    if (option.empty_is_missing) {
      EXPECT_EQ(parse_options({"a.png", name + "="}).error, name + " needs " + option.needs);
    }
    // Without a must_be text there is no refusal message to compare, so the entry is done.
    if (option.must_be.empty()) continue;
    const ParseResult refused = parse_options({"a.png", name + "=no-such-value"});
    EXPECT_FALSE(refused.ok) << name;
    EXPECT_EQ(refused.error, name + " must be " + option.must_be + ", not 'no-such-value'");
  }
}

// The 9.0 and 1.0 recorded before frame_started are forgotten. The runs of 3, 1 and 2 ms then give
// the median 2, and the network's halves 1.5, 0.5 and 1 give 1.
TEST(RunTimings, KeepsTheRunsOfOneFrame) {
  RunTimings timings;
  timings.warmed_up(9.0);
  timings.measured(1.0, {});
  timings.frame_started();  // what came before belongs to another frame
  timings.warmed_up(5.0);
  for (double ms : {3.0, 1.0, 2.0}) timings.measured(ms, {{"ovx_classifier", ms / 2, 1}});
  FrameResult result;
  // Decides what report does: with it the statistics are filled in and execute_ms becomes the
  // median. The second result leaves it unset and keeps its own 7.0.
  result.has_bench = true;
  timings.report(result);
  EXPECT_EQ(result.warmup_ms, std::vector<double>{5.0});
  EXPECT_EQ(result.bench.runs, 3);
  EXPECT_DOUBLE_EQ(result.bench.median_ms, 2.0);
  EXPECT_DOUBLE_EQ(result.execute_ms, 2.0) << "a benchmark's execute time is the median";
  ASSERT_EQ(result.networks.size(), 1u);
  EXPECT_EQ(result.networks[0].name, "ovx_classifier");
  EXPECT_DOUBLE_EQ(result.networks[0].median_ms, 1.0);
  EXPECT_FALSE(result.histogram.empty());

  FrameResult single;
  single.execute_ms = 7.0;
  timings.frame_started();
  timings.report(single);
  EXPECT_TRUE(single.warmup_ms.empty());
  EXPECT_EQ(single.bench.runs, 0) << "a single execute has no statistics";
  EXPECT_DOUBLE_EQ(single.execute_ms, 7.0);
}
