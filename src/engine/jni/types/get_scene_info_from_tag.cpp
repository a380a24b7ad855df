/*
 * Translates a tag through a fixed hash table in which several spellings can share one category,
 * so the category does not tell which spelling came in.
 */
#include "types/get_scene_info_from_tag.h"

#include <unordered_map>

iudl::SceneCategory get_scene_info_from_tag(const std::string& tag) {
  using namespace iudl;
  // Built on the first call, which the language makes thread-safe, and only read afterwards, so
  // concurrent callers need no lock. Keys must stay unique, as only one entry of a repeated key
  // would be kept.
  static const std::unordered_map<std::string, SceneCategory> table = {
      {"Food", SCENE_FOOD},
      {"Text", SCENE_TEXT},
      {"Person", SCENE_PERSON},
      {"Flower", SCENE_FLOWER},
      {"Flowers", SCENE_FLOWER},
      {"Flower_BG", SCENE_FLOWER},
      {"Flower_FG", SCENE_FLOWER},
      {"Tree", SCENE_TREE},
      {"Mountain", SCENE_MOUNTAIN},
      {"Mountain_Green", SCENE_MOUNTAIN_GREEN},
      {"Mountain_Fall", SCENE_MOUNTAIN_FALL},
      {"Animal", SCENE_ANIMAL},
      {"Sunrise/Sunset", SCENE_SUNRISE_SUNSET},
      {"Sunrise_Sunset", SCENE_SUNRISE_SUNSET},
      {"Beach", SCENE_BEACH},
      {"Sky", SCENE_SKY},
      {"Snow", SCENE_SNOW},
      {"Nightview", SCENE_NIGHTVIEW},
      {"Waterfall", SCENE_WATERFALL},
      {"Bird", SCENE_BIRD},
      {"CityStreet", SCENE_CITYSTREET},
      {"HomeIndoor", SCENE_HOMEINDOOR},
      {"Waterside", SCENE_WATERSIDE},
      {"Scenery", SCENE_SCENERY},
      {"Greenery", SCENE_GREENERY},
      {"Baby", SCENE_BABY},
      {"Cat", SCENE_CAT},
      {"Dog", SCENE_DOG},
      {"Clothing", SCENE_CLOTHING},
      {"Drink", SCENE_DRINK},
      {"People", SCENE_PEOPLE},
      {"Restaurant_Indoor", SCENE_RESTAURANT_INDOOR},
      {"Stage", SCENE_STAGE},
      {"Vehicle", SCENE_VEHICLE},
      {"Tree_Green", SCENE_TREE_GREEN},
      {"Sky_Blue", SCENE_SKY_BLUE},
      {"Sky_Grey", SCENE_SKY_GREY},
      {"Skyscraper", SCENE_SKYSCRAPER},
      {"City", SCENE_CITY},
      {"Shoe_disp", SCENE_SHOE_DISP},
      {"Shoe_on", SCENE_SHOE_ON},
      {"Face", SCENE_FACE},
      {"FaceWithText", SCENE_FACEWITHTEXT},
      {"TextInvalid", SCENE_INVALID_TEXT},
  };
  // For example, "Flower_BG" and "Flowers" both give SCENE_FLOWER, but "flower" matches no key and
  // gives SCENE_NONE, as does an empty tag.
  auto it = table.find(tag);
  return it == table.end() ? SCENE_NONE : it->second;
}
