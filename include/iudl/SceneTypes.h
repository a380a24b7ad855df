#pragma once

#include <cstdint>

// Values exchanged with the camera application. Their numbers are part of the ABI and never change.
namespace iudl {

// The category of a result record (SceneInfo::scene_category). Each is named after the display tag
// that maps to it ("Food" is SCENE_FOOD, "Sunrise_Sunset" and "Sunrise/Sunset" are
// SCENE_SUNRISE_SUNSET, "TextInvalid" is SCENE_INVALID_TEXT; SceneInfo::display_string carries the
// tag itself). SCENE_NONE (0) stands for every tag without a category of its own, for example
// "Invalid" (a dark frame, or a frame where nothing was found) and "Others". 40 is not used.
// Which categories a model can report: SceneDetectorAbstract::getSupportedSceneCategory.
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

// Room, in ints, for the list getSupportedSceneCategory writes: no tagger version supports more
// categories than this. It is not the number of SceneCategory values (those run from 0 to 41).
constexpr int SCENE_SUPPORTED_CATEGORIES_MAX = 39;
// The former name of SCENE_SUPPORTED_CATEGORIES_MAX, with the same value, kept only so that code
// written against it still compiles; the library and its tools use SCENE_SUPPORTED_CATEGORIES_MAX,
// and so should new code (the log line of a list that would not fit still quotes the former name).
constexpr int SCENE_CATEGORY_COUNT = SCENE_SUPPORTED_CATEGORIES_MAX;

// Layout of the pixel buffer handed to execute. Rows are packed: no padding between rows or
// planes (see SceneDetectorAbstract::execute for the byte counts).
//   NV21  YUV 4:2:0: width x height bytes of Y, then height/2 rows of width bytes holding
//         interleaved V, U pairs (V first). Full range (Y, U and V all 0..255, BT.601 matrix, as
//         the camera's preview frames and JPEG use): video-range YUV (Y 16..235), as most video
//         encoders write it, comes out with shifted colours and different tags. Width and height
//         must be even. An Android YUV_420_888 image must be packed into this layout first (see
//         the example application that comes with the library).
//   RGBA  4 bytes a pixel, R, G, B, A (alpha ignored).
//   BGR   3 bytes a pixel, B, G, R.
//   NV12  as NV21 with U before V in each pair.
// Any other value is taken as BGR.
enum ImageFormat : int32_t {
  NV21 = 0,
  RGBA = 1,
  BGR = 2,
  NV12 = 3,
};

// Working mode, chosen at initialize. Which model modules it opens under the model directory (the
// table is iudl::ModeDescription), and what it reports:
//   OVX        "ovx_classifier" and "ovx_detector": the standard mode; every score reported as 0;
//              face metadata turns into Person, People and Face results.
//   CH         "ovx_verifier" only (verifier taxonomy); the models open on the detector's own
//              initialization thread.
//   OVX_VIDEO  "ovx_classifier" and "ovx_detector", of which only the classifier's info file is
//              read (the detector runs on the CPU in FLOAT16); scores reported as 0; face metadata
//              used as in OVX.
//   OVX_FRAME  "ovx_classifier" and "ovx_detector" with the frame taggers: every tag of the frame
//              with its score, no thresholds; face metadata not used.
enum Mode : int32_t {
  OVX = 0,
  CH = 1,
  OVX_VIDEO = 2,
  OVX_FRAME = 3,
};

// Tagger version, read at initialize from the "version_id" of the classifier's info file (the
// verifier's in mode CH): "v2" V2, "v3" V3, "v4" V4, "v5" V5 (V5_VIDEO in mode OVX_VIDEO), "v6" and
// "v6mtk" V6, "v7" V7, "v8" V8. A module without a readable info file counts as "v4"; any other
// string leaves the version as it was. A detector that has never been initialized reports V5.
// V6_ALT is not selected by any version string.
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

// Kind of camera metadata record handed to setSceneInfo; SceneDetectorAbstract::setSceneInfo gives
// the byte layout of each and the meaning of its size argument.
enum MetaInfo : int32_t {
  ACTIVE_ARRAY_SIZE = 0,
  IMAGE_SIZE = 1,
  CROP_REGION = 2,
  CROP_CENTER = 3,
  FACES = 4,
};

}  // namespace iudl
