/*
 * Translates a scene category number into the spelling of its enumerator for the text and JSON
 * output. The pairs are listed by hand and wrapped in a lookup table. A call hands the table the
 * number together with a fallback name, so a category the list lacks still gets something
 * printable.
 */
#include "SceneCategoryNames.h"

#include "NameTable.h"
#include "iudl/SceneTypes.h"

namespace scene_detect {
namespace {

// The numbers come from the header by enumerator, so a renumbering there needs no change here. A
// new enumerator must be added by hand: the compiler does not notice its absence, and its records
// would print as SCENE_UNKNOWN. The strings reach the "name" field of the JSON records, so
// changing one changes what programs read. The longest, SCENE_RESTAURANT_INDOOR with 23
// characters, fits the 24 columns record_line allows; a longer one would push score and box out of
// line.
constexpr NameTable<int>::Entry kCategories[] = {{iudl::SCENE_NONE, "SCENE_NONE"},
                                                 {iudl::SCENE_FOOD, "SCENE_FOOD"},
                                                 {iudl::SCENE_TEXT, "SCENE_TEXT"},
                                                 {iudl::SCENE_PERSON, "SCENE_PERSON"},
                                                 {iudl::SCENE_FLOWER, "SCENE_FLOWER"},
                                                 {iudl::SCENE_TREE, "SCENE_TREE"},
                                                 {iudl::SCENE_MOUNTAIN, "SCENE_MOUNTAIN"},
                                                 {iudl::SCENE_MOUNTAIN_GREEN, "SCENE_MOUNTAIN_GREEN"},
                                                 {iudl::SCENE_MOUNTAIN_FALL, "SCENE_MOUNTAIN_FALL"},
                                                 {iudl::SCENE_ANIMAL, "SCENE_ANIMAL"},
                                                 {iudl::SCENE_SUNRISE_SUNSET, "SCENE_SUNRISE_SUNSET"},
                                                 {iudl::SCENE_BEACH, "SCENE_BEACH"},
                                                 {iudl::SCENE_SKY, "SCENE_SKY"},
                                                 {iudl::SCENE_SNOW, "SCENE_SNOW"},
                                                 {iudl::SCENE_NIGHTVIEW, "SCENE_NIGHTVIEW"},
                                                 {iudl::SCENE_WATERFALL, "SCENE_WATERFALL"},
                                                 {iudl::SCENE_BIRD, "SCENE_BIRD"},
                                                 {iudl::SCENE_CITYSTREET, "SCENE_CITYSTREET"},
                                                 {iudl::SCENE_HOMEINDOOR, "SCENE_HOMEINDOOR"},
                                                 {iudl::SCENE_WATERSIDE, "SCENE_WATERSIDE"},
                                                 {iudl::SCENE_SCENERY, "SCENE_SCENERY"},
                                                 {iudl::SCENE_GREENERY, "SCENE_GREENERY"},
                                                 {iudl::SCENE_BABY, "SCENE_BABY"},
                                                 {iudl::SCENE_CAT, "SCENE_CAT"},
                                                 {iudl::SCENE_DOG, "SCENE_DOG"},
                                                 {iudl::SCENE_CLOTHING, "SCENE_CLOTHING"},
                                                 {iudl::SCENE_DRINK, "SCENE_DRINK"},
                                                 {iudl::SCENE_PEOPLE, "SCENE_PEOPLE"},
                                                 {iudl::SCENE_RESTAURANT_INDOOR, "SCENE_RESTAURANT_INDOOR"},
                                                 {iudl::SCENE_STAGE, "SCENE_STAGE"},
                                                 {iudl::SCENE_VEHICLE, "SCENE_VEHICLE"},
                                                 {iudl::SCENE_TREE_GREEN, "SCENE_TREE_GREEN"},
                                                 {iudl::SCENE_SKY_BLUE, "SCENE_SKY_BLUE"},
                                                 {iudl::SCENE_SKY_GREY, "SCENE_SKY_GREY"},
                                                 {iudl::SCENE_SKYSCRAPER, "SCENE_SKYSCRAPER"},
                                                 {iudl::SCENE_CITY, "SCENE_CITY"},
                                                 {iudl::SCENE_SHOE_DISP, "SCENE_SHOE_DISP"},
                                                 {iudl::SCENE_SHOE_ON, "SCENE_SHOE_ON"},
                                                 {iudl::SCENE_FACE, "SCENE_FACE"},
                                                 {iudl::SCENE_FACEWITHTEXT, "SCENE_FACEWITHTEXT"},
                                                 {iudl::SCENE_INVALID_TEXT, "SCENE_INVALID_TEXT"}};

// Built from kCategories, so it has to follow it. Being constexpr, it is ready before static
// objects that need run-time construction.
constexpr NameTable<int> kCategoryNames(kCategories);

}  // namespace

// record_line passes the result straight to %s and format_json makes a string of it, so the
// fallback has to be a real string and not null. Both print the number as well, which still tells
// one unknown category from another.
const char* scene_category_name(int category) { return kCategoryNames.name(category, "SCENE_UNKNOWN"); }

}  // namespace scene_detect
