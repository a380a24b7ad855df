#pragma once

#include <cstdint>

// Values exchanged with the camera application. Their numbers are part of the ABI.
namespace iudl {

enum SceneCategory : int32_t {
  SCENE_NONE = 0,
  SCENE_FOOD = 1,
  SCENE_TEXT = 2,
  SCENE_PERSON = 3,
  SCENE_FLOWER = 4,
  SCENE_TREE = 5,
  SCENE_MOUNTAIN = 6,
  SCENE_MOUNTAIN_GREEN = 7,
  SCENE_MOUNTAIN_FALL = 8,
  SCENE_ANIMAL = 9,
  SCENE_SUNRISE_SUNSET = 10,
  SCENE_BEACH = 11,
  SCENE_SKY = 12,
  SCENE_SNOW = 13,
  SCENE_NIGHTVIEW = 14,
  SCENE_WATERFALL = 15,
  SCENE_BIRD = 16,
  SCENE_CITYSTREET = 17,
  SCENE_HOMEINDOOR = 18,
  SCENE_WATERSIDE = 19,
  SCENE_SCENERY = 20,
  SCENE_GREENERY = 21,
  SCENE_BABY = 22,
  SCENE_CAT = 23,
  SCENE_DOG = 24,
  SCENE_CLOTHING = 25,
  SCENE_DRINK = 26,
  SCENE_PEOPLE = 27,
  SCENE_RESTAURANT_INDOOR = 28,
  SCENE_STAGE = 29,
  SCENE_VEHICLE = 30,
  SCENE_TREE_GREEN = 31,
  SCENE_SKY_BLUE = 32,
  SCENE_SKY_GREY = 33,
  SCENE_SKYSCRAPER = 34,
  SCENE_CITY = 35,
  SCENE_SHOE_DISP = 36,
  SCENE_SHOE_ON = 37,
  SCENE_FACE = 38,
  SCENE_FACEWITHTEXT = 39,
  SCENE_INVALID_TEXT = 41,
};

// No version may list more supported categories than this.
constexpr int SCENE_CATEGORY_COUNT = 39;

enum ImageFormat : int32_t {
  NV21 = 0,
  RGBA = 1,
  BGR = 2,
  NV12 = 3,
};

enum Mode : int32_t {
  OVX = 0,
  CH = 1,
  OVX_VIDEO = 2,
  OVX_FRAME = 3,
};

enum Version : int32_t {
  V2 = 2,
  V3 = 3,
  V4 = 4,
  V5 = 5,
  V5_VIDEO = 6,
  V6 = 7,
  V7 = 8,
  V6_ALT = 9,
  V8 = 10,
};

enum MetaInfo : int32_t {
  ACTIVE_ARRAY_SIZE = 0,
  IMAGE_SIZE = 1,
  CROP_REGION = 2,
  CROP_CENTER = 3,
  FACES = 4,
};

}  // namespace iudl
