/*
 * Constant tables that state what a parsed taxonomy document has to contain, for checks that load
 * a document and compare it with them. Display tables list the tags with their thresholds, while
 * count tables and the v8 listing describe the class rows that refer to those tags. Documents are
 * columns: a names array gives the order, and the same index selects a value in the row's array,
 * with nullptr where the document lacks the entry. The tables overlap, so an edit to one usually
 * needs matching edits in the others. Being constexpr at namespace scope, the arrays have internal
 * linkage and can be included from several source files.
 */
#pragma once

// Expected contents of the embedded taxonomy documents, row by row and count by count.

#include <cstddef>

namespace taxonomy_expected {

// Display rows shared by v4, v5, v6, v7 and v8; thresholds per document (nullptr: row absent).
struct CommonDisplayRow {
  // Equals the row's position in kCommonDisplay, running from 0 to 41 without gaps. Inserting a
  // row in the middle therefore means renumbering all those after it. The same tag can have
  // another id elsewhere: Beach is 3 here and 0 in kVideoDisplay.
  int id;
  // The spelling must match the tag column of kCommonTagCounts, which lists the same 42 names in
  // the same order. The pointers refer to C strings, so compare the text; == would compare
  // addresses.
  const char* name;
  // One value per document because two tags change sides: HomeIndoor and Skyscraper are BG in v4
  // and v5 and FG from v6 on. The slots are filled even where the tag is absent, as for
  // TextInvalid in v4, so presence cannot be read from here.
  const char* type[5];
  // Groups tags under the name of one of the rows. Most rows name themselves; Mountain_bk names
  // Mountain, so ids 14 and 17 form one cluster. Renaming a tag that others point to means
  // changing their cluster as well.
  const char* cluster;
  // Either 1 or 2 in this table. Where two rows share a cluster, the row named after the cluster
  // has 1 and the _bk row has 2. Greenery and Scenery have 2 as well although each is alone in its
  // cluster, so 2 does not imply a partner row.
  int priority;
  // Indexed like kCommonDocs, and the only member that tells whether the document has the row.
  // Test for nullptr before building a std::string or calling strcmp, since both are undefined on
  // a null pointer. The values are text, so "1" and "1.0" would count as different unless they are
  // converted first.
  const char* threshold[5];
};
// Gives the column order for type and threshold in kCommonDisplay. Other tables use other orders:
// v6 is index 2 here, 3 in kCommonTagCountsDocs and 5 in kSuppressDocs, so an index must not be
// carried from one table to another. v5_video has no column here because its tags are in
// kVideoDisplay.
constexpr const char* kCommonDocs[5] = {"v4", "v5", "v6", "v7", "v8"};
// A document's expected number of display rows is the number of non-null thresholds in its column:
// 41 for v4, v5 and v6, and 42 for v7 and v8, which add TextInvalid. Leaving a value out of a
// threshold list still compiles, because the remaining slots become nullptr, and the last document
// then appears to lack the tag.
constexpr CommonDisplayRow kCommonDisplay[] = {
    {0, "Animal", {"FG", "FG", "FG", "FG", "FG"}, "Animal", 1, {"0.6", "0.6", "0.92", "0.92", "0.92"}},
    {1, "Animal_bk", {"FG", "FG", "FG", "FG", "FG"}, "Animal", 2, {"0.5", "0.5", "0.5", "0.5", "0.5"}},
    {2, "Baby", {"FG", "FG", "FG", "FG", "FG"}, "Baby", 1, {"0.84", "0.84", "0.85", "0.85", "0.85"}},
    {3, "Beach", {"BG", "BG", "BG", "BG", "BG"}, "Beach", 1, {"0.6", "0.6", "0.49", "0.49", "0.49"}},
    {4, "Cat", {"FG", "FG", "FG", "FG", "FG"}, "Cat", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {5, "City", {"BG", "BG", "BG", "BG", "BG"}, "City", 1, {"0.69", "0.8", "0.85", "0.85", "0.85"}},
    {6, "Clothing", {"FG", "FG", "FG", "FG", "FG"}, "Clothing", 1, {"0.3", "0.3", "0.31", "0.31", "0.31"}},
    {7, "Dog", {"FG", "FG", "FG", "FG", "FG"}, "Dog", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {8, "Drink", {"FG", "FG", "FG", "FG", "FG"}, "Drink", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {9, "Flowers", {"FG", "FG", "FG", "FG", "FG"}, "Flowers", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {10, "Food", {"FG", "FG", "FG", "FG", "FG"}, "Food", 1, {"0.4", "0.35", "0.3", "0.15", "0.15"}},
    {11, "Greenery", {"BG", "BG", "BG", "BG", "BG"}, "Greenery", 2, {"0.32", "0.5", "0.5", "0.5", "0.5"}},
    {12, "HomeIndoor", {"BG", "BG", "FG", "FG", "FG"}, "HomeIndoor", 1, {"0.25", "0.25", "0.63", "0.63", "0.63"}},
    {13, "HomeIndoor_bk", {"BG", "BG", "BG", "BG", "BG"}, "HomeIndoor", 2, {"1", "1", "1", "1", "1"}},
    {14, "Mountain", {"BG", "BG", "BG", "BG", "BG"}, "Mountain", 1, {"0.3", "0.3", "0.7", "0.7", "0.7"}},
    {15, "Mountain_Fall", {"BG", "BG", "BG", "BG", "BG"}, "Mountain_Fall", 1, {"0.3", "0.3", "0.46", "0.46", "0.46"}},
    {16,
     "Mountain_Green",
     {"BG", "BG", "BG", "BG", "BG"},
     "Mountain_Green",
     1,
     {"0.59", "0.59", "0.95", "0.95", "0.95"}},
    {17, "Mountain_bk", {"BG", "BG", "BG", "BG", "BG"}, "Mountain", 2, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {18, "Nightview", {"BG", "BG", "BG", "BG", "BG"}, "Nightview", 1, {"0.5", "0.6", "0.77", "0.77", "0.77"}},
    {19, "Others", {"BG", "BG", "BG", "BG", "BG"}, "Others", 1, {"0.99", "0.99", "0.99", "0.99", "0.99"}},
    {20, "Others_CH", {"BG", "BG", "BG", "BG", "BG"}, "Others_CH", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {21, "People", {"BG", "BG", "BG", "BG", "BG"}, "People", 1, {"0.2", "0.2", "0.3", "0.3", "0.3"}},
    {22, "Person", {"BG", "BG", "BG", "BG", "BG"}, "Person", 1, {"0.5", "0.5", "0.4", "0.4", "0.4"}},
    {23,
     "Restaurant_Indoor",
     {"BG", "BG", "BG", "BG", "BG"},
     "Restaurant_Indoor",
     1,
     {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {24, "Scenery", {"BG", "BG", "BG", "BG", "BG"}, "Scenery", 2, {"0.55", "0.55", "0.55", "0.55", "0.55"}},
    {25, "Shoe_disp", {"FG", "FG", "FG", "FG", "FG"}, "Shoe_disp", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {26, "Shoe_on", {"FG", "FG", "FG", "FG", "FG"}, "Shoe_on", 1, {"0.3", "0.3", "0.53", "0.53", "0.53"}},
    {27, "Sky_Blue", {"BG", "BG", "BG", "BG", "BG"}, "Sky_Blue", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {28, "Sky_Grey", {"BG", "BG", "BG", "BG", "BG"}, "Sky_Grey", 1, {"0.3", "0.3", "0.92", "0.94", "0.92"}},
    {29, "Sky_Grey_bk", {"BG", "BG", "BG", "BG", "BG"}, "Sky_Grey", 2, {"0.5", "0.5", "0.5", "0.5", "0.5"}},
    {30, "Skyscraper", {"BG", "BG", "FG", "FG", "FG"}, "Skyscraper", 1, {"0.63", "0.63", "0.85", "0.85", "0.85"}},
    {31, "Skyscraper_bk", {"BG", "BG", "BG", "BG", "BG"}, "Skyscraper", 2, {"0.5", "0.5", "0.5", "0.5", "0.5"}},
    {32, "Snow", {"BG", "BG", "BG", "BG", "BG"}, "Snow", 1, {"0.72", "0.7", "0.63", "0.63", "0.63"}},
    {33, "Stage", {"BG", "BG", "BG", "BG", "BG"}, "Stage", 1, {"0.3", "0.3", "0.3", "0.37", "0.37"}},
    {34, "Sunrise_Sunset", {"BG", "BG", "BG", "BG", "BG"}, "Sunrise_Sunset", 1, {"0.55", "0.55", "0.3", "0.3", "0.3"}},
    {35, "Text", {"FG", "FG", "FG", "FG", "FG"}, "Text", 1, {"0.4", "0.4", "0.3", "0.3", "0.3"}},
    {36, "Tree", {"FG", "FG", "FG", "FG", "FG"}, "Tree", 1, {"0.31", "0.31", "0.75", "0.75", "0.75"}},
    {37, "Tree_Green", {"FG", "FG", "FG", "FG", "FG"}, "Tree_Green", 1, {"0.35", "0.35", "0.85", "0.85", "0.85"}},
    {38, "Vehicle", {"FG", "FG", "FG", "FG", "FG"}, "Vehicle", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {39, "Waterfall", {"BG", "BG", "BG", "BG", "BG"}, "Waterfall", 1, {"0.3", "0.3", "0.3", "0.3", "0.3"}},
    {40, "Waterside", {"BG", "BG", "BG", "BG", "BG"}, "Waterside", 1, {"0.33", "0.33", "0.72", "0.72", "0.72"}},
    {41, "TextInvalid", {"FG", "FG", "FG", "FG", "FG"}, "TextInvalid", 1, {nullptr, nullptr, nullptr, "0.3", "0.3"}},
};

// Separate from CommonDisplayRow because these rows carry a tag_id beside the id, and because type
// is a single value that holds for both columns. Initialisation is by position and several
// neighbouring members are C strings, so swapping two of them would compile and silently exchange
// their contents.
struct EarlyDisplayRow {
  // Position in kEarlyDisplay, from 0 to 26 without gaps. It must not be used in place of tag_id,
  // because the two part company at id 5.
  int id;
  // Skips the value 5. It equals id for ids 0 to 4 and id + 1 from there on, so Flowers is 4 and 4
  // while Food is 5 and 6, and the last row is 26 and 27. An array indexed by tag_id needs 28
  // slots for these 27 rows.
  int tag_id;
  // Some spellings differ from the later tables: this one has "Sunrise/Sunset" with a slash, where
  // kCommonDisplay has "Sunrise_Sunset". A lookup across the two sets by exact text will miss such
  // tags.
  const char* name;
  const char* type;
  // Names another row in four cases besides the self-named ones: Group_Mountain and Mountain_bk
  // belong to Mountain, HomeIndoor_obj to HomeIndoor, Sky_new to Sky and Tree_Scene to Tree.
  // Members may differ in type, as Tree is FG and Tree_Scene is BG.
  const char* cluster;
  // Reaches 3 here, for Greenery and Scenery, while the other display tables stop at 2. It does
  // not order a cluster uniquely: Mountain and Group_Mountain both have 1, as do Tree and
  // Tree_Scene, so cluster plus priority is no key.
  int priority;
  // Two columns, and no null entries, so each row is present in both documents. The values are
  // text and often differ between the columns: CityStreet goes from "0.74" to "0.3", and Sky from
  // "0.3" to "0.74".
  const char* threshold[2];
};
// Holds the same 27 names in the same order as the first 27 rows of kEarlyTagCounts, whose columns
// are v2 and v3. That table has one tag more, "Dim Light Scene", for which there is no display row
// here.
constexpr EarlyDisplayRow kEarlyDisplay[] = {
    {0, 0, "Animal", "FG", "Animal", 1, {"0.3", "0.3"}},
    {1, 1, "Beach", "BG", "Beach", 1, {"0.5", "0.3"}},
    {2, 2, "Bird", "FG", "Bird", 1, {"0.3", "0.3"}},
    {3, 3, "CityStreet", "BG", "CityStreet", 1, {"0.74", "0.3"}},
    {4, 4, "Flowers", "FG", "Flowers", 1, {"0.3", "0.3"}},
    {5, 6, "Food", "FG", "Food", 1, {"0.3", "0.4"}},
    {6, 7, "Greenery", "BG", "Greenery", 3, {"0.32", "0.32"}},
    {7, 8, "Group_Mountain", "BG", "Mountain", 1, {"0.3", "0.3"}},
    {8, 9, "HomeIndoor", "BG", "HomeIndoor", 1, {"0.67", "0.64"}},
    {9, 10, "HomeIndoor_obj", "BG", "HomeIndoor", 2, {"0.67", "0.64"}},
    {10, 11, "Mountain", "BG", "Mountain", 1, {"0.42", "0.48"}},
    {11, 12, "Mountain_Fall", "BG", "Mountain_Fall", 1, {"0.61", "0.64"}},
    {12, 13, "Mountain_Green", "BG", "Mountain_Green", 1, {"0.88", "0.76"}},
    {13, 14, "Nightview", "BG", "Nightview", 1, {"0.6", "0.4"}},
    {14, 15, "Others", "FG", "Others", 1, {"0.99", "0.99"}},
    {15, 16, "Scenery", "BG", "Scenery", 3, {"0.5", "0.5"}},
    {16, 17, "Sky", "BG", "Sky", 1, {"0.3", "0.74"}},
    {17, 18, "Sky_new", "BG", "Sky", 2, {"0.3", "0.74"}},
    {18, 19, "Snow", "BG", "Snow", 1, {"0.5", "0.43"}},
    {19, 20, "Sunrise/Sunset", "BG", "Sunrise/Sunset", 1, {"0.36", "0.48"}},
    {20, 21, "Text", "FG", "Text", 1, {"0.4", "0.3"}},
    {21, 22, "Tree", "FG", "Tree", 1, {"0.5", "0.38"}},
    {22, 23, "Tree_Scene", "BG", "Tree", 1, {"0.57", "0.57"}},
    {23, 24, "Waterfall", "BG", "Waterfall", 1, {"0.3", "0.3"}},
    {24, 25, "Waterside", "BG", "Waterside", 1, {"0.35", "0.4"}},
    {25, 26, "Mountain_bk", "BG", "Mountain", 2, {"0.3", "0.3"}},
    {26, 27, "Person", "BG", "Person", 1, {"0.5", "0.5"}},
};

// Describes a display table that belongs to a single document, so threshold is one value instead
// of an array. It also comes before type, unlike in the other two display structs. Rows copied
// from those tables have to be rearranged; a threshold pasted into the type position would still
// compile, as both are C strings.
struct SimpleDisplayRow {
  // Position within its own table, starting at 0 in each. Ids from kVideoDisplay and
  // kVerifierDisplay therefore collide, and neither matches kCommonDisplay: Others is 8, 1 and 19
  // in the three.
  int id;
  const char* name;
  // Never null in the two tables that use this struct, as a row exists only where the document has
  // the tag. The upper end is not 1: the verifier's Others row has "1.1", so code that reads these
  // values must not assume a limit of 1.
  const char* threshold;
  const char* type;
  const char* cluster;
  // Is 2 for Greenery, Mountain_bk and Scenery in the video table and 1 for the remaining rows of
  // both tables.
  int priority;
};
// The 16 names are exactly those with a non-null v5_video entry in kCommonTagCounts, in the same
// order, so adding or removing a tag means changing both. Thresholds match the v4 column of
// kCommonDisplay except for Scenery ("0.5" against "0.55") and Sunrise_Sunset ("0.4" against
// "0.55"). They must not be taken from the v5 column, where Food is "0.35" and not "0.4".
constexpr SimpleDisplayRow kVideoDisplay[] = {
    {0, "Beach", "0.6", "BG", "Beach", 1},
    {1, "Flowers", "0.3", "FG", "Flowers", 1},
    {2, "Food", "0.4", "FG", "Food", 1},
    {3, "Greenery", "0.32", "BG", "Greenery", 2},
    {4, "Mountain", "0.3", "BG", "Mountain", 1},
    {5, "Mountain_Fall", "0.3", "BG", "Mountain_Fall", 1},
    {6, "Mountain_Green", "0.59", "BG", "Mountain_Green", 1},
    {7, "Mountain_bk", "0.3", "BG", "Mountain", 2},
    {8, "Others", "0.99", "BG", "Others", 1},
    {9, "Others_CH", "0.3", "BG", "Others_CH", 1},
    {10, "People", "0.2", "BG", "People", 1},
    {11, "Person", "0.5", "BG", "Person", 1},
    {12, "Scenery", "0.5", "BG", "Scenery", 2},
    {13, "Sunrise_Sunset", "0.4", "BG", "Sunrise_Sunset", 1},
    {14, "Waterfall", "0.3", "BG", "Waterfall", 1},
    {15, "Waterside", "0.33", "BG", "Waterside", 1},
};
// Only two tags, and the first is plain "CH", not the "Others_CH" of the other tables. None of the
// count tables has a column for this document, so these rows are the whole expectation for it in
// this header.
constexpr SimpleDisplayRow kVerifierDisplay[] = {
    {0, "CH", "0.3", "BG", "CH", 1},
    {1, "Others", "1.1", "BG", "Others", 1},
};

// Unlike the display rows, a label has neither type nor priority, and it identifies its cluster by
// number as well as by name. A check written for the display structs cannot be reused here without
// changes.
struct DetectorLabelRow {
  // Starts at 1, not at 0 as the display ids do, so row i of kDetectorLabels has tag_id i + 1.
  // Using it directly as an array index would skip the first row and run one past the last.
  int tag_id;
  const char* name;
  // Text like the other thresholds, and "0.3" in all five rows. A check of this column therefore
  // cannot notice rows that were swapped; the ids and names have to do that.
  const char* threshold;
  // Repeats name in each of the five rows, so a label forms a cluster of its own.
  const char* cluster_name;
  // Equal to tag_id in each of the five rows. A parser that mixed up the two fields would still
  // pass against this data.
  int cluster_id;
};
// The order is by tag_id, from 1 to 5 without gaps. Text and its invalid counterpart are separate
// labels with separate clusters (4 and 5), spelled in lower case with an underscore, whereas the
// display tables write "Text" and "TextInvalid".
constexpr DetectorLabelRow kDetectorLabels[] = {
    {1, "object", "0.3", "object", 1},
    {2, "person", "0.3", "person", 2},
    {3, "head", "0.3", "head", 3},
    {4, "text", "0.3", "text", 4},
    {5, "text_invalid", "0.3", "text_invalid", 5},
};

// Rows per suppress_th value; documents in the order of kSuppressDocs (nullptr: no such row).
constexpr const char* kSuppressDocs[8] = {"v2", "v3", "v4", "v5", "v5_video", "v6", "v7", "v8"};
// One line of a histogram: how many class rows of each document have the given suppress_th. Since
// the counts are C strings, they must be converted before they are added up.
struct SuppressCount {
  // The suppress_th as text, with one exception: the last row holds the word "rows" and carries
  // the document totals. Code that parses this member as a number has to treat that row
  // separately.
  const char* value;
  // Indexed like kSuppressDocs. A missing value is nullptr and not "0", so a count taken from a
  // document has to be mapped to "absent" when it is zero. An initialiser list with fewer than
  // eight entries compiles and fills the end with nullptr, which would read as "no such row" for
  // v8.
  const char* count[8];
};
// In each column the counts above the "rows" line add up to that line. For v2 this is 1002 + 7 + 3
// + 18 + 83 + 10 + 8 + 2 + 1 + 8 = 1142. Moving a class to another threshold thus changes two
// lines, while adding a class changes one line and the total. The v8 column also has to agree with
// the bracketed values in kV8Listing: "0.05" counts 1, which is g_giraffe.
constexpr SuppressCount kSuppressCounts[] = {
    {"0", {"1002", "985", "1044", "1031", "1045", "1063", "1063", "1063"}},
    {"0.05", {nullptr, nullptr, nullptr, nullptr, nullptr, "1", "1", "1"}},
    {"0.1", {nullptr, nullptr, nullptr, "2", nullptr, "2", "2", "2"}},
    {"0.2", {"7", "7", nullptr, "8", nullptr, "9", "8", "8"}},
    {"0.25", {nullptr, nullptr, nullptr, nullptr, nullptr, "6", "6", "6"}},
    {"0.3", {"3", "2", "1", "9", "1", "15", "19", "19"}},
    {"0.32", {nullptr, nullptr, nullptr, "1", nullptr, nullptr, nullptr, nullptr}},
    {"0.35", {nullptr, nullptr, "1", "1", nullptr, "2", "2", "2"}},
    {"0.4", {"18", "17", "26", "24", "26", "5", "6", "6"}},
    {"0.5", {"83", "84", "15", "15", "16", "9", "8", "9"}},
    {"0.55", {nullptr, nullptr, nullptr, "1", nullptr, nullptr, nullptr, nullptr}},
    {"0.6", {"10", "11", "11", "12", "11", "3", "4", "3"}},
    {"0.65", {nullptr, nullptr, "1", "1", "1", nullptr, nullptr, nullptr}},
    {"0.7", {"8", "8", "7", "8", "7", "5", "4", "4"}},
    {"0.75", {nullptr, nullptr, nullptr, nullptr, nullptr, "1", "1", "1"}},
    {"0.8", {"2", "2", "1", "2", "1", "2", "1", "1"}},
    {"0.9", {"1", "1", "1", "1", nullptr, nullptr, nullptr, nullptr}},
    {"0.95", {nullptr, nullptr, "1", "1", "1", "1", "1", "1"}},
    {"1", {"8", "7", "13", "15", "13", "8", "7", "7"}},
    {"rows", {"1142", "1124", "1122", "1132", "1122", "1132", "1133", "1133"}},
};

// Baseline rows per display tag: "own" or "own + listed in add_display_tags"; nullptr: tag absent.
constexpr const char* kCommonTagCountsDocs[6] = {"v4", "v5", "v5_video", "v6", "v7", "v8"};
// A type, despite the k prefix that the constants here share; the array of these rows is
// kCommonTagCounts, without the Row suffix.
struct kCommonTagCountsRow {
  // Matches CommonDisplayRow::name by text. The v5_video column uses these names too, although its
  // display rows are in kVideoDisplay with ids of their own, so join by name and not by position.
  const char* tag;
  // Indexed like kCommonTagCountsDocs, with v5_video at index 2. Three states must be kept apart:
  // nullptr means the tag does not exist, "0" means it exists without any row, and "0 + 9" means
  // it is reached only through add_display_tags. When nothing is listed the second part is
  // dropped, so a formatter must produce "92" and not "92 + 0", with single spaces around the
  // plus.
  const char* count[6];
};
// The first numbers of a column add up to the document's "rows" entry in kSuppressCounts, for
// instance 1133 for v8. The second numbers must stay out of that sum, as they count rows already
// owned by some tag. For v8 the first number is also the bracketed total of the tag's line in
// kV8Listing. The second can be derived there: HomeIndoor_bk is 100 because 94 of the 96
// HomeIndoor rows and 6 of the 7 Restaurant_Indoor rows list it.
constexpr kCommonTagCountsRow kCommonTagCounts[] = {
    {"Animal", {"92", "92", nullptr, "92", "92", "92"}},
    {"Animal_bk", {"0 + 165", "0 + 165", nullptr, "0 + 165", "0 + 165", "0 + 165"}},
    {"Baby", {"4", "4", nullptr, "4", "4", "4"}},
    {"Beach", {"2", "2", "2", "2", "2", "2"}},
    {"Cat", {"11", "11", nullptr, "11", "11", "11"}},
    {"City", {"9", "13", nullptr, "13", "13", "13"}},
    {"Clothing", {"86", "86", nullptr, "86", "86", "86"}},
    {"Dog", {"62", "62", nullptr, "62", "62", "62"}},
    {"Drink", {"14", "14", nullptr, "14", "14", "14"}},
    {"Flowers", {"40", "40", "40", "40", "40", "40"}},
    {"Food", {"91", "91", "91", "91", "91", "91"}},
    {"Greenery", {"0 + 45", "0 + 45", "0 + 44", "0 + 45", "0 + 45", "0 + 45"}},
    {"HomeIndoor", {"95", "95", nullptr, "96", "96", "96"}},
    {"HomeIndoor_bk", {"0 + 100", "0 + 100", nullptr, "0 + 100", "0 + 100", "0 + 100"}},
    {"Mountain", {"6", "6", "6", "6", "6", "6"}},
    {"Mountain_Fall", {"1", "1", "1", "1", "1", "1"}},
    {"Mountain_Green", {"2", "2", "2", "2", "2", "2"}},
    {"Mountain_bk", {"0 + 9", "0 + 9", "0 + 9", "0 + 9", "0 + 9", "0 + 9"}},
    {"Nightview", {"5", "5", nullptr, "5", "5", "5"}},
    {"Others", {"424", "420", "944 + 283", "419", "418", "418"}},
    {"Others_CH", {"1", "1", "1", "1", "1", "1"}},
    {"People", {"2", "2", "2", "2", "2", "2"}},
    {"Person", {"6", "6", "6", "6", "6", "6"}},
    {"Restaurant_Indoor", {"7", "7", nullptr, "7", "7", "7"}},
    {"Scenery", {"0 + 71", "0 + 71", "0 + 71", "0 + 71", "1 + 70", "1 + 70"}},
    {"Shoe_disp", {"19", "19", nullptr, "19", "19", "19"}},
    {"Shoe_on", {"18", "18", nullptr, "18", "18", "18"}},
    {"Sky_Blue", {"3", "3", nullptr, "3", "3", "3"}},
    {"Sky_Grey", {"2", "2", nullptr, "2", "2", "2"}},
    {"Sky_Grey_bk", {"0 + 5", "0 + 5", nullptr, "0 + 5", "0 + 5", "0 + 5"}},
    {"Skyscraper", {"3", "3", nullptr, "3", "3", "3"}},
    {"Skyscraper_bk", {"0 + 12", "0", nullptr, "0", "0", "0"}},
    {"Snow", {"9", "9", nullptr, "9", "9", "9"}},
    {"Stage", {"3", "3", nullptr, "3", "3", "3"}},
    {"Sunrise_Sunset", {"4", "4", "4", "4", "4", "4"}},
    {"Text", {"14", "24", nullptr, "24", "24", "24"}},
    {"Tree", {"5", "5", nullptr, "5", "5", "5"}},
    {"Tree_Green", {"7", "7", nullptr, "7", "7", "7"}},
    {"Vehicle", {"52", "52", nullptr, "52", "52", "52"}},
    {"Waterfall", {"2", "2", "2", "2", "2", "2"}},
    {"Waterside", {"21", "21", "21", "21", "21", "21"}},
    {"TextInvalid", {nullptr, nullptr, nullptr, nullptr, "1", "1"}},
};

// Baseline rows per display tag: "own" or "own + listed in add_display_tags"; nullptr: tag absent.
constexpr const char* kEarlyTagCountsDocs[2] = {"v2", "v3"};
// Same layout as kCommonTagCountsRow but with two columns. The array size differs, so the two are
// unrelated types and a helper for both has to be a template or take the members separately.
struct kEarlyTagCountsRow {
  // Spelled as in EarlyDisplayRow::name, including the slash in "Sunrise/Sunset". One tag, "Dim
  // Light Scene", contains spaces, so the text must not be split at blanks.
  const char* tag;
  // Indexed like kEarlyTagCountsDocs, v2 first. There are no null entries here; a tag without any
  // rows is "0", as Group_Mountain and Person are in both documents.
  const char* count[2];
};
// The first numbers add up to 1142 for v2 and 1124 for v3, the same totals as in kSuppressCounts.
// "Dim Light Scene" comes last and has no row in kEarlyDisplay, so a check that loops over the
// display rows alone would pass over it; in v3 it is listed by 4 rows while owning none.
constexpr kEarlyTagCountsRow kEarlyTagCounts[] = {
    {"Animal", {"61", "61"}},
    {"Beach", {"2", "2"}},
    {"Bird", {"47", "46"}},
    {"CityStreet", {"8", "8"}},
    {"Flowers", {"40", "40"}},
    {"Food", {"77", "78"}},
    {"Greenery", {"0 + 44", "0 + 44"}},
    {"Group_Mountain", {"0", "0"}},
    {"HomeIndoor", {"56", "56"}},
    {"HomeIndoor_obj", {"38", "41"}},
    {"Mountain", {"7", "7"}},
    {"Mountain_Fall", {"1", "1"}},
    {"Mountain_Green", {"2", "2"}},
    {"Nightview", {"4", "4"}},
    {"Others", {"739", "719"}},
    {"Scenery", {"0 + 70", "0 + 70"}},
    {"Sky", {"3", "3"}},
    {"Sky_new", {"0 + 3", "0 + 3"}},
    {"Snow", {"9", "9"}},
    {"Sunrise/Sunset", {"3", "3"}},
    {"Text", {"11", "11"}},
    {"Tree", {"7", "6"}},
    {"Tree_Scene", {"4", "4"}},
    {"Waterfall", {"2", "2"}},
    {"Waterside", {"21", "21"}},
    {"Mountain_bk", {"0 + 10", "0 + 10"}},
    {"Person", {"0", "0"}},
    {"Dim Light Scene", {"0", "0 + 4"}},
};

// Differences from v8 over the names both documents contain.
struct Difference {
  // The document compared with v8, spelled as in kSuppressDocs. v8 itself has no row, since it is
  // the reference.
  const char* doc;
  // Names found in this document but not in v8. Together with common it gives the document's row
  // total: for v2, 277 + 865 = 1142.
  int only_in_doc;
  // The opposite direction: names v8 has and this document does not. Together with common it gives
  // the 1133 rows of v8, as in 268 + 865 for v2 and 12 + 1121 for v4.
  int lacked;
  // Shared names that also keep their id. It equals common from v4 on, but is 0 for v2 and 1 for
  // v3, so classes of those two documents must be matched with v8 by name; matching by id would
  // pair unrelated classes.
  int same_id;
  // Size of the intersection by name, and the upper limit for same_id and for the three counters
  // that follow, which look only at these names.
  int common;
  // Shared names whose display tag is not the one v8 gives them. The 1 for v6 fits
  // kCommonTagCounts, where Others drops from 419 to 418 and Scenery rises from 0 to 1 between v6
  // and v8.
  int display;
  // Shared names with another suppress_th than in v8. The 1 for v7 fits kSuppressCounts: v7 has 8
  // rows at "0.5" and 4 at "0.6", v8 has 9 and 3, so a single class accounts for it.
  int suppress;
  // Shared names whose additional display tags differ. A class can be counted here and under
  // display and suppress at once, so the three must not be added up to get the number of changed
  // classes.
  int add;
};
// The totals tie these rows to kSuppressCounts, so a class added to v8 alters lacked or common in
// each row, not just in one. v7 has the same names, ids and tags as v8 and differs in one
// suppress_th only. v5_video is far from v8 in display (525) although it shares 1120 names,
// because it has only 16 tags and puts 944 classes under Others.
constexpr Difference kDifferences[] = {
    {"v2", 277, 268, 0, 865, 232, 143, 215},
    {"v3", 249, 258, 1, 875, 233, 146, 218},
    {"v4", 1, 12, 1121, 1121, 6, 88, 13},
    {"v5", 1, 2, 1131, 1131, 2, 72, 1},
    {"v5_video", 2, 13, 1120, 1120, 525, 89, 284},
    {"v6", 1, 2, 1131, 1131, 1, 4, 1},
    {"v7", 0, 0, 1133, 1133, 0, 1, 0},
};

// Every baseline class of v8 by display tag: "(x)" is a suppress_th other than 0, "+Tag" a
// listed Scenery or Greenery, "(no HomeIndoor_bk)" a HomeIndoor or Restaurant_Indoor row without it.
constexpr const char* kV8Listing[] = {
    R"(Animal (92): african_crowned_bird, american_cliff_swallow, asian_koel, bird_flying, black_and_white_hawk_eagle, blue_jay, crane_bird, crested_owl, crow, cuckoos, fregatidae, g_anteater (0.3), g_arctic_fox (0.3), g_bear, g_beaver, g_bison, g_bulbul, g_camel, g_camel_ride, g_chameleon, g_cheetah, g_cockatoo, g_cougar, g_cow, g_coyote, g_deer, g_duck, g_eagle, g_elephant, g_ferret, g_fox, g_giraffe (0.05), g_goat, g_goose, g_guinea_pig (0.25), g_hen, g_heron, g_hornbill, g_horse, g_ibex, g_jaguar, g_kangaroo, g_kingfisher, g_koala, g_lemur, g_leopard, g_lesser_panda, g_lion, g_llama, g_macaw, g_marmot, g_mink, g_ostrich, g_owl, g_panda (0.3), g_parrot, g_peacock (1), g_penguin (0.3), g_pig, g_pigeon, g_polar_bear (0.3), g_polecat, g_porcupine, g_quail, g_rabbit (0.7), g_rat, g_seagull, g_sheep (0.3), g_skunk, g_sloth, g_squirrel, g_tiger, g_vulture, g_weasel, g_wolf, g_zebra, grouse_total, guinea_fowl, humming_bird, paradise_flycatcher, pelican, plover, rail_bird, red_turtle_dove, ruddy_duck, sandpiper_bird, secretary_bird, spectacled_owl, spoonbill, toucan, turaco, woodpecker)",
    R"(Baby (4): baby, g_kid, g_toddler, toddler)",
    R"(Beach (2): beach +Scenery, thatched_hut_beach +Scenery)",
    R"(Cat (11): abyssinian_cat, bombay_cat, g_cats, g_lynx, maine_coon_cat, manx_cat, persian_cat, ragdoll_cat, siamese_cat, tabby_cat, tortoiseshell_cat)",
    R"(City (13): alley, city_view, crosswalk, downtown_citystreet, g_church, g_mosque, general_store_outdoor, library_outdoor, promenade, residential_neighborhood, road_in_city, street, street_building)",
    R"(Clothing (86): accessory_scarf_display, accessory_socks_display, accessory_tie_display, bath_robe, bibs, blazer, bomber_jacket, bottom_clothing_jeans_display, bottom_clothing_leggings_display, bottom_clothing_miniskirt_display, bottom_clothing_pants_display, bottom_clothing_shorts_display, bottom_clothing_stocking_display, bottom_clothing_sweatpants_display, bottom_clothing_underwear_display, bow_tie, burkha, business_skirt_midi, cloak_coat, convocation_robe, crop_top, culottes, dhoti_1, dhoti_2, dhoti_total, doctor's_coat, frock, full_body_clothing_jumpsuit_display, full_body_clothing_romper_display, full_body_clothing_suspender_pants_display, full_body_swim_suit, fullbodyclothes_skirt, gagra_choli, hanbok, hoodie, indian_blouse, indian_skirt, jeans_hippie, jersey, kaftan, kids_romper, kimono, knickers, ladies_gown, long_skirt, long_sleeved_polo_shirt, long_sleeved_shirt, long_sleeved_t_shirt, medieval_cloak, monk's_robe, one_piece_swimsuit, pajama_kids, pajama_pants, parachute_pant, printed_leggings, puffer_jacket, rain_coat, ripped_jeans, robe, salwar, saree, sarong, shawls, shervani, short_sleeved_polo_shirt, short_sleeved_shirt, short_sleeved_t_shirt, skirt, suit, sweater_cardigan_hq, swimming_trunks, tank, thobe, trunks, upper_clothing_apron_display, upper_clothing_bra_display, upper_clothing_coat_display, upper_clothing_flannel_display, upper_clothing_jacket_display, upper_clothing_parka_display, upper_clothing_sleeveless_shirt_display, upper_clothing_sweater_cardigan_display, upper_clothing_waistcoat_display, waist_coat, wedding_veil_b, winter_coat)",
    R"(Dog (62): afghan_hound, alaskan_malamute, appenzeller, basenji, basset, beagle, belgian_sheepdog, bernese_mountain_dog, bloodhound, borzoi, bouvier_des_flandres, boxer, briard, brittany, bulldog, bullterrier, cheaspake_bay_retriever, chihuahua, chow, collie, dalmatian, english_setter, flat_coated_retriever, g_cairn, g_collie, g_doberman, g_dog_breed, g_dog_like_mammal (0.4), g_husky (0.3), g_labrador, g_lhasa, g_pomeranian (0.4), g_pug, g_puppy, g_sheepdog, german_shepherd, golden_retriever, gordon_setter, great_dane, great_pyrenees, groenendael, irish_setter, kelpie, komondor, kuvasz, labrador, maltese_dog, manchester_terrier, norwegian_elkhound, old_english_sheepdog, papillon, pekinese, pug, rhodesian_ridgeback, rottweiler, saint_bernard, schipperke, scottish_deerhound, sennenhunde, shetland_sheepdog, staffordshire_bull_terrier, tibetan_mastiff)",
    R"(Drink (14): beer_glass_b, coffee, drink_fruit_slice, drink_in_cup_glass_mug_b, drink_top_view (1), g_soup, goblet_glass_drink_visible, hobakjuk, juice_b, kheer, milkshake, mug_drink_visible, red_wine_glass_b, tea_bag_dipped)",
    R"(Flowers (40): alstromeria, anthurium, birds_of_paradise_flower, botanical_garden +Greenery, bouquets, carnations, chrysanthemum, field_wild +Greenery, filed_wild +Greenery, flower_carpet_decoration, flower_cases, flower_garden +Greenery, flower_meadow +Greenery, flower_pot_top_view, formal_garden +Greenery, g_wildflower, ginger_flower, gladiolas, gypsophila, heliconia_flower, lavender_flower, leucadendrons_flower, lilies, limonium, lotus_flower, novelty_asters, orchids, pink_lotus, pink_rose, pot_mum, proteas_flower, rose_flower, spray_asters, sunflower, tulip_flower, vessel_flower_decoration, white_lotus, white_rose, yellow_rose, yellow_sunflower)",
    R"(Food (91): arepas, baked_beans, bento, bibimap, bossam, bulgogi, bunny_chow, chapati, chickpeas, chinese_noodles, chuncheon_dakgalbi, couscous, croissant, crunchy_noodles, delicatessen, dimsum, dosa, fishcake_soup, fruit_on_plate, g_bacon, g_bagel, g_bread, g_burger, g_burrito, g_cake, g_cheese, g_cheeseburger, g_chips, g_chocolate, g_chocolate_sauce, g_cookie, g_cupcake, g_doughnut, g_egg, g_french_fries, g_fried_food, g_guacamole, g_ham, g_hamburger, g_hotdog, g_icecream, g_jelly, g_loaf, g_mashed_potato, g_meat, g_meatloaf, g_muffin, g_noodle, g_pancake, g_pasta, g_pastry, g_pepperoni, g_pie, g_pizza, g_rice (0.3), g_salad, g_sandwich, g_sausage, g_snack, g_stew, g_toast, g_waffle, galbi, gimbap, goi_cuon, gulab_jamun, gyeranjjim, haemul_pajeon, hummus, jaleebi, japchae, jjajangmyeon, kalguksu, kimchi, kongguksu, kongnamul_soup, korean_sundae, macaroni, momo, naengmyeon, pastel_de_nata, pho, pierogi, popcorn, samgyeopsal, samgyetang, sashimi_food, sundubu_jjigae, sweets_on_plate, tteokguk, vegetable_on_plate)",
    R"(HomeIndoor (96): airplane_cabin, airport_terminal, art_studio, assembly_line, atrium_public, auditorium, ballroom, basement, basketball_court_indoor, bath_tub, bathroom, beauty_salon, bedchamber, bedroom, billiard_table, book_shelf, bowling_alley, bubble_chair, bungee_chair, bus_interior, cabinet, childs_room, church_indoor, coffee_maker, conference_center, conference_room, cradle, cradle_b, dining_hall, dining_room, dorm_room, elevator_lobby, empty_shelf, entrance_hall, ethnic_indian_home_decor_b (no HomeIndoor_bk), furniture_beanbag_display, furniture_bed_display, furniture_blanket_display, furniture_bunk_bed_display, furniture_canopy_bed_display, furniture_chair_display, furniture_chaise_lounge_display, furniture_coffee_table_display, furniture_curtain_blind_display (0.4), furniture_desk_display, furniture_dining_table_display, furniture_drawer_display, furniture_dressing_table_display, furniture_folding_chair_display, furniture_low_cabinet_display, furniture_rocking_chair_display, furniture_shelf_display, furniture_sofa_display, furniture_stool_display, galley, gift_shop, home_appliance_air_conditioner_display, home_appliance_dishwasher_display, home_appliance_electric_sewing_machine_display, home_appliance_refrigerator_display, home_appliance_washing_machine_dryer_display, home_indoor_lighting (no HomeIndoor_bk), home_office, home_theater, hospital_room, hotel_room, jacuzzi_indoor, jewelry_shop, kindergarden_classroom, kitchen, lecture_room, legislative_chamber, library_indoor, living_room, lobby, movie_theater_indoor, museum_indoor, music_studio, nursery, office, parking_garage_indoor, playroom, repair_shop, restaurant_kitchen (0.2), shelf_with_objects, shoe_shop, shopping_mall_indoor, shower, step_stool_b, storage_bin_b, storage_room, swing_chair_, television_room, toilet, waiting_room, youth_hostel)",
    R"(Mountain (6): badlands +Scenery, butte +Scenery, canyon +Scenery, g_rock +Scenery, mountain_path +Scenery, rock_arch +Scenery)",
    R"(Mountain_Fall (1): mountain_fall +Scenery)",
    R"(Mountain_Green (2): green_mountain_oi +Scenery +Greenery, mountain_green +Scenery +Greenery)",
    R"(Nightview (5): city_nightscape, firework, night_city_street, street_light_night, water_nightview)",
    R"(Others (418): accessory_belt_display, accessory_comb_display, accessory_earrings_display, accessory_gloves_display (0.4), accessory_handkerchief_towel_display, accessory_necklace_display, accessory_ring_display, accessory_toothbrush_display, accessory_umbrella_display, action_cam_b, airfield, aloe_cactus_plants +Greenery, amphitheater, amusement_arcade, angel_fish, aquarium, aqueduct, archaelogical_excavation, archery_bow, areca_palm +Greenery, arm_protection_b, art_gallery, athletic_field_outdoor, auto_harp, bag_backpack, bag_clutch_bag_display, bag_ice_box_display, bag_traveling_bag_display, bag_waistbag_display, balcony_exterior, ball_pit, banggai_cardinalfish, bangles_b, bare_foot, barn +Greenery, bead_braclets_b, beard_closeup, beauty_cosmetic_powder_display, beauty_lipstick_display, beauty_mask_pack_display, beauty_perfume_display, beetle_insect, binoculars, black_board_b, bleeding_heart_tetra, boater_hat, body_lotion, bottled_drink, bowl (0.3), bp_machine, bracelet, brooch_b, brown_asphalt, brush, bullring, button_battery, cactus_plants +Greenery, camcoder_b, can_drink, cap, car_seat_cover, carousal, cassette, cat_fish, cd_dvd, ceiling_fan, cemetery, chain_ornament, charging_pad, chips_pack, chromecast_b, clutch_bag, concrete_asphalt, confectionery (0.3), cooler_bag, corkscrew_cfl_lamp, cottage, courthouse, courtyard, cowfish, crockery_plate_b (0.7), crockery_set (0.6), croton_red_plants +Greenery, croton_yellow_plants +Greenery, crown_b, cylindrical_beauty_bottle_flat_top_b, dam +Scenery, dart_board, deodrant_spray_b, desert_road +Scenery, digital_product_battery_display, digital_product_cable_display, digital_product_camera_display, digital_product_camera_lens_display, digital_product_earphone_display, digital_product_flash_display, digital_product_headset_display, digital_product_home_theater_speaker_display, digital_product_microphone_display, digital_product_mobile_power_hard_drive_display, digital_product_mobile_protection_shell_display, digital_product_printer_display, digital_product_remote_control_display, digital_product_selfportrait_lever_display, digital_product_tablet_display (1), digital_product_tripod_display, digital_product_webcam_display, dinner_knife, discotheque, document_tray, doll, doorlock_b, dumb_cane +Greenery, dwarf_arborvitae +Greenery, dwarf_gourami, ear_piercing, elbow_crutch, electric_blue_hap, electric_fan, electric_grill, english_ivy +Greenery, eye_shadow_brush_b, eyebrow_pencil_b, farm +Scenery +Greenery, feature_phone, field_cultivated +Scenery +Greenery, field_road +Scenery, file_holder (0.4), firemouth_cichlid, fitness_band, flower_soft_toy, football_field +Greenery, forest_road +Scenery +Greenery, fountain, fountain_pen_b, fruit_on_branch +Greenery, furniture_cushion_product_display, furniture_flower_pot_display, furniture_tuffet_display, g_abacus, g_axe, g_basket (0.5), g_bucket, g_can, g_cartoon, g_cello, g_chainsaw, g_clownfish, g_electric_ray (0.5), g_flagpole (0.8), g_greenhouse (0.3), g_hammerhead, g_handsaw, g_hourglass, g_kite, g_knife, g_mallet, g_monastery, g_piggybank, g_screenshot (1), g_sculpture, g_shark, g_sitar, g_smooth_plane, g_stingray, g_table_knife (0.2), g_tyre, g_wood_raft (0.5), game_machine, gas_station, gazebo_exterior, gig_bag, glass_tumbler_b, glasses, glasses_sunglasses_display, glasses_swimming_goggles_display, glue_stick_b, goblet_glass_drink_not_visible, goggles, goldfish_animal, goldjewelry, golf_bag, golf_course +Scenery +Greenery, gps_b, grape_bunch, grape_plant, green_leaves +Greenery, greenery +Greenery, greenery_pot_top_view (0.3) +Greenery, greenhouse_outdoor_total, guppy, gym_air_bike_b, gym_stationery_bike_b, hair_closeup, hair_pin_b, hair_slide_b, hand_shower_head, handbag, harlequin_barb_fish, hat_fedora_display, hat_party_hat_display, hatchet_fish, hayfield +Scenery, highway +Scenery, home_appliance_air_fryer_display, home_appliance_blender_juice_maker_display, home_appliance_computer_mouse_display, home_appliance_electric_shaver_display, home_appliance_gasfired_water_heater_display, home_appliance_hairdryer_display, home_appliance_hand_held_vacuum_cleaner_display, home_appliance_keyboard_display, home_appliance_laptop_display, home_appliance_motherboard_display, home_appliance_ram_display, home_appliance_razor_display, home_appliance_robot_cleaner_display, home_appliance_toaster_display, home_appliance_tv_monitor_display (0.6), home_appliance_u_disk_display, home_appliance_videoboard_display, hotel_outdoor, human_statue, humphead_cichlid, ice_floe +Scenery, ice_skating_rink_outdoor +Scenery, immersion_heater, induction_stove, industrial_area (1), inn_outdoor, instrument_accordion_display, instrument_cornet_trumpet_display, instrument_flute_display, instrument_guitar_display, instrument_horn_display, instrument_trombone_display, instrument_violin_display, ipod (0.7), ironing_board, jaguar_cichlid, jar, julidochromis, ketchup, kitchen_steel_container, kitchen_utensil_frying_pan_display, kneepad_b, knife_b, knifefish, lacy_tree_philodendron +Greenery, ladybug_insect, landfill, landing_deck, laptop_charger, latern, laundromat, lawn +Greenery, leaf_plant +Greenery, lionfish, liquor_bottle, man_on_horse_sculpture, manufactured_home, marker_pen_b (0.5), mask_b, mausoleum, mercury_thermometer, microscope, mitten, motel, mug_cup_glass_hq, mug_drink_not_visible, museum_outdoor, nursing_cream, nut_b, octopus_soft_toy, odometer, office_supply_calculator_display, office_supply_glue_display, office_supply_pen_display, office_supply_postit_memo_display (0.7), office_supply_scissors_display, office_supply_stapler_display, oil_color_set_b, package_package_product_display, packaged_food_oil_sauce_seasoning, packet, paint_brush, paint_color_box_b, painting_pallet_and_paintbrush_b (0.3), paper_clip_b, pasture +Scenery +Greenery, pavilion, perfume_1, phone_booth, picnic_area +Scenery +Greenery, picture_frame_b (1), plastic_bag_b, plastic_toys, playground, polaroid_camera, pot_top_view, power_bank, printer_cable, raceway, radio, railroad_track, ram_cichlid, red_leaves, rice_paddy +Scenery +Greenery, road_not_in_city_greenery +Greenery, road_sky +Scenery, road_surface (0.35), rock_cliff, rock_landscaping, round_plate_decoration (0.5), rubik's_cubes_plastic, ruin, rummy_nose_tetra, sailfish, sand_scenery +Scenery, sauce, school_bags, schoolhouse, screw, screwdriver, scrunchies_b, sculpture_b, selfie (1), shopfront, shopping_bag, siamese_fighting_fish, single_ladder, single_shoulder_bag, smart_lock_total, smart_phone, snap_cutter_knife_b, soccer_net, soft_toy_collection (0.3), soft_toy_total, sombrero, spanner_b, spinach_farm +Greenery, spoon_&_forks (0.1), sports_badminton_racket_display, sports_baseball_bat_display, sports_baseball_display, sports_board_(skate)_display, sports_chess_board_display, sports_cricket_ball_display, sports_cricket_pads_display, sports_dumbbell_display, sports_elliptical_trainer_display, sports_golf_ball_display, sports_helmet_display, sports_hockey_stick_display, sports_inverted_machine_display, sports_shuttlecock_display, sports_soccer_ball_display, sports_table_tennis_racket_display, sports_tennis_squash_racket_display, stadium_baseball, stadium_football, stadium_soccer, steel_crockery_b, steel_plate_b, stopwatch, suitcase, switch_socket_total, table_clock, tea_bag_loose, teddy_bear_b, temple_asia_total, tetrapack, texas_cichlid, ticto_barb, tie_clip_total, tiger_barb, topiary_garden +Greenery, torch_b, towel_b, towel_rod, tower_electric_fan, toy_actionfigure_display, toy_drone, toy_gun, toy_wooden_toy_display, train_station_platform, travel_bag, tree_root, typewriter, usb_car_charger, usb_stick_b, village +Scenery, vineyard +Scenery +Greenery, volcano +Scenery, walkman, wallet, wallet_purse, watch, watch_digital_watch_display, watch_on_hand, watch_strap, watch_watch_display, water_park, water_tower_total, watering_can, weighing_scale, wheat_field, white_board_b (0.6), white_land +Scenery, wind_farm +Scenery, windmill, wine, wrist_care_b, yard +Greenery, yoga_mat_b, yoyo_toy, zebrafish, zen_garden +Greenery)",
    R"(Others_CH (1): charts)",
    R"(People (2): group_photo, group_selfie)",
    R"(Person (6): boy (0.25), g_senior_citizen, girl (0.25), man (0.25), senior_citizen (0.25), woman (0.25))",
    R"(Restaurant_Indoor (7): banquet_hall (0.2), bar (0.2), cafeteria (0.2), food_court (0.2), restaurant (0.2), restaurant_indoor_lighting (0.3) (no HomeIndoor_bk), sushi_bar)",
    R"(Scenery (1): partial_sky (0.5))",
    R"(Shoe_disp (19): ballet_flats_without_foot, brothel_creeper_without_foot, canvas_shoes_without_foot, crocs_without_foot, gladiator_sandals_without_foot, high_heels_without_foot, huarache_without_foot, jelly_shoes_without_foot, leather_shoes_without_foot, loafer_without_foot, pointed_stiletto_without_foot, sandals_without_foot, shoes_baby_shoes_display_without_foot, shoes_boots_display_without_foot, shoes_flip_flops_display_without_foot, shoes_indoor_slippers_display_without_foot, shoes_running_shoes_display_without_foot, stilletoes_without_foot, wedges_without_foot)",
    R"(Shoe_on (18): ballet_flats_with_foot, canvas_shoes_with_foot, crocs_with_foot, gladiator_sandals_with_foot, high_heels_with_foot, huarache_with_foot, jelly_shoes_with_foot, leather_shoes_with_foot, loafer_with_foot, pointed_stiletto_with_foot, sandals_with_foot, shoes_baby_shoes_display_with_foot, shoes_boots_display_with_foot, shoes_flip_flops_display_with_foot, shoes_indoor_slippers_display_with_foot, shoes_running_shoes_display_with_foot, stilletoes_with_foot, wedges_with_foot)",
    R"(Sky_Blue (3): cloud_blue_sky (0.35), sky, sun_in_blue_sky)",
    R"(Sky_Grey (2): grey_sky, partial_grey_sky +Scenery)",
    R"(Skyscraper (3): skyscraper_total, tower_low_angle_shot, tower_total)",
    R"(Snow (9): city_street_snow, crevasse +Scenery, flat_snow_land +Scenery, ice_shelf +Scenery, mountain_snowy +Scenery, ski_resort +Scenery, ski_slope +Scenery, snowfield +Scenery, trees_snow +Scenery)",
    R"(Stage (3): stage_indoor, stage_light_performance, stage_outdoor)",
    R"(Sunrise_Sunset (4): backlit_silhouette +Scenery, cloud_sunrise_sunset +Scenery, red_sky_at_morning +Scenery, sunrise +Scenery)",
    R"(Text (24): business_cards, colour_document, credit_debit_card_back, debit_card, design_text_on_bag_pillow, document_b, face_magazine_cover (0.4), g_documents, g_documents_form, g_letter, g_menu (0.1), g_newspaper, g_receipt, g_sheet, id_card, illustrative_text, korean_text (0.3), magazine_covers (0.3), other_receipt, small_receipt, text_on_book_cover (0.2), text_presentation, text_whiteboard, ticket_sinks)",
    R"(Tree (5): red_maple_tree, tree_in_city_not_green, tree_total_not_green, tree_without_leaves, trees_in_fall +Scenery)",
    R"(Tree_Green (7): bamboo_forest +Greenery, coconut_tree +Greenery, forest_broadleaf +Greenery, forest_path +Scenery +Greenery, rainforest +Greenery, tree_in_city_green (0.3) +Greenery, tree_total_green +Greenery)",
    R"(Vehicle (52): g_aeroplane, g_ambulance, g_bike, g_boat (0.5), g_bus, g_cab, g_canoe, g_car_interior, g_convertible, g_cycle, g_fire_engine, g_garbage_truck, g_gokart, g_harvestor, g_helicopter, g_horsecart, g_hot_air_balloon, g_houseboat (0.95), g_jeep, g_jetplane, g_lawn_mower, g_limousine, g_lorry, g_luxury_vehicle, g_mast (0.5), g_moped, g_motorbike, g_oxcart, g_parachute, g_polo_car, g_raft, g_rickshaw, g_sailboat, g_school_bus, g_scooter, g_sedan, g_ship, g_speedboat, g_sportscar, g_submarine (0.75), g_suv, g_tow_truck, g_tractor, g_trailer, g_train (0.5), g_truck, g_van, g_vintage_car, g_warplane, plastic_car_toy, toy_babystroller_display, trolley)",
    R"(Waterfall (2): cascade +Scenery, waterfall +Scenery)",
    R"(Waterside (21): boathouse +Scenery, bridge +Scenery, canal_natural +Scenery, canal_urban +Scenery, city_lake +Scenery, cliff +Scenery, coast +Scenery, creek +Scenery, fishpond +Scenery, foggy_waterside +Scenery, grotto +Scenery, harbor +Scenery, lake_natural +Scenery, large_lake +Scenery, lighthouse +Scenery, marsh +Scenery, mountain_lake +Scenery, pier +Scenery, pond +Scenery, ripples_lake +Scenery, river +Scenery)",
    R"(TextInvalid (1): scene_text (0.3))",
};

}  // namespace taxonomy_expected
