/*
 * Maps a category number to its enumerator's spelling through one switch, with a fixed fallback,
 * for the text and JSON printers.
 */
#include "SceneCategoryNames.h"

#include "iudl/SceneTypes.h"

namespace scene_detect {

// Every return is a string literal, so the pointer is never null, stays valid for the whole run
// and must not be freed. The printers rely on this when they pass it straight to a %s format or a
// JSON value.
const char* scene_category_name(int category) {
  switch (category) {
    // Each enumerator needs its own case: one added to the enumeration but not here would print as
    // unknown. Two enumerators with the same value could not both be listed, since duplicate case
    // labels do not compile.
    case iudl::SCENE_NONE:
      return "SCENE_NONE";
    case iudl::SCENE_FOOD:
      return "SCENE_FOOD";
    case iudl::SCENE_TEXT:
      return "SCENE_TEXT";
    case iudl::SCENE_PERSON:
      return "SCENE_PERSON";
    case iudl::SCENE_FLOWER:
      return "SCENE_FLOWER";
    case iudl::SCENE_TREE:
      return "SCENE_TREE";
    case iudl::SCENE_MOUNTAIN:
      return "SCENE_MOUNTAIN";
    case iudl::SCENE_MOUNTAIN_GREEN:
      return "SCENE_MOUNTAIN_GREEN";
    case iudl::SCENE_MOUNTAIN_FALL:
      return "SCENE_MOUNTAIN_FALL";
    case iudl::SCENE_ANIMAL:
      return "SCENE_ANIMAL";
    case iudl::SCENE_SUNRISE_SUNSET:
      return "SCENE_SUNRISE_SUNSET";
    case iudl::SCENE_BEACH:
      return "SCENE_BEACH";
    case iudl::SCENE_SKY:
      return "SCENE_SKY";
    case iudl::SCENE_SNOW:
      return "SCENE_SNOW";
    case iudl::SCENE_NIGHTVIEW:
      return "SCENE_NIGHTVIEW";
    case iudl::SCENE_WATERFALL:
      return "SCENE_WATERFALL";
    case iudl::SCENE_BIRD:
      return "SCENE_BIRD";
    case iudl::SCENE_CITYSTREET:
      return "SCENE_CITYSTREET";
    case iudl::SCENE_HOMEINDOOR:
      return "SCENE_HOMEINDOOR";
    case iudl::SCENE_WATERSIDE:
      return "SCENE_WATERSIDE";
    case iudl::SCENE_SCENERY:
      return "SCENE_SCENERY";
    case iudl::SCENE_GREENERY:
      return "SCENE_GREENERY";
    case iudl::SCENE_BABY:
      return "SCENE_BABY";
    case iudl::SCENE_CAT:
      return "SCENE_CAT";
    case iudl::SCENE_DOG:
      return "SCENE_DOG";
    case iudl::SCENE_CLOTHING:
      return "SCENE_CLOTHING";
    case iudl::SCENE_DRINK:
      return "SCENE_DRINK";
    case iudl::SCENE_PEOPLE:
      return "SCENE_PEOPLE";
    // At 23 characters this is the longest name, and it still fits the 24-wide column of
    // format_text; a longer one would push the score out of line.
    case iudl::SCENE_RESTAURANT_INDOOR:
      return "SCENE_RESTAURANT_INDOOR";
    case iudl::SCENE_STAGE:
      return "SCENE_STAGE";
    case iudl::SCENE_VEHICLE:
      return "SCENE_VEHICLE";
    case iudl::SCENE_TREE_GREEN:
      return "SCENE_TREE_GREEN";
    case iudl::SCENE_SKY_BLUE:
      return "SCENE_SKY_BLUE";
    case iudl::SCENE_SKY_GREY:
      return "SCENE_SKY_GREY";
    case iudl::SCENE_SKYSCRAPER:
      return "SCENE_SKYSCRAPER";
    case iudl::SCENE_CITY:
      return "SCENE_CITY";
    case iudl::SCENE_SHOE_DISP:
      return "SCENE_SHOE_DISP";
    case iudl::SCENE_SHOE_ON:
      return "SCENE_SHOE_ON";
    case iudl::SCENE_FACE:
      return "SCENE_FACE";
    case iudl::SCENE_FACEWITHTEXT:
      return "SCENE_FACEWITHTEXT";
    case iudl::SCENE_INVALID_TEXT:
      return "SCENE_INVALID_TEXT";
  }
  // Reached for any number without a case, negative ones included; the printers show the number
  // beside the name, so it is not lost.
  return "SCENE_UNKNOWN";
}

}  // namespace scene_detect
