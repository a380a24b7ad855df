/*
 * Feeds packed records to FaceInfo and checks what it stores, logs and decides. The helpers build
 * the bytes and pass them through setFaceInfo; the tests then read back fields, face bounds and
 * captured log lines. Geometry and faces have to be set first, because the conversion and process
 * work on what is stored at the time of the call and replace the face bounds with image
 * coordinates. Where a whole log list is compared, the capture starts or is cleared after the
 * setup. Threshold cases use a 1000 x 1000 image, where a ratio of 0.013 is simply 13000 pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "face/face_info.h"
#include "support/log_capture.h"
#include "support/record_bytes.h"

namespace {

struct Box {
  int left, top, right, bottom;
};

// Feeds records through the same entry the application uses.
void send_rect(FaceInfo& fi, iudl::MetaInfo kind, Box b) {
  // A failed ASSERT_TRUE returns from this helper only. The test is marked as failed but carries
  // on, so mismatches that follow may just be the result of a refused record.
  std::vector<char> buf = RecordBytes().rect(b.left, b.top, b.right, b.bottom).take();
  ASSERT_TRUE(fi.setFaceInfo(buf.data(), 1, kind));
}

void send_faces(FaceInfo& fi, const std::vector<Box>& boxes, int score = 90) {
  RecordBytes b;
  for (const Box& f : boxes) b.face(f.left, f.top, f.right, f.bottom, score);
  std::vector<char> buf = b.take();
  // The buffer carries no count of its own, so the number passed here must equal the number of
  // face records appended above.
  ASSERT_TRUE(fi.setFaceInfo(buf.data(), static_cast<int>(boxes.size()), iudl::FACES));
}

// An index without a face yields an all-zero rectangle, so a wanted box of zeros passes for a
// missing face too.
void expect_face(FaceInfo& fi, int i, Box want) {
  const Rectangle r = fi.getFaceBounds(i);
  EXPECT_EQ(r.left, want.left);
  EXPECT_EQ(r.top, want.top);
  EXPECT_EQ(r.right, want.right);
  EXPECT_EQ(r.bottom, want.bottom);
}

const Box kArray{0, 0, 4000, 3000};

}  // namespace

TEST(FaceInfo, StartsWithTheDocumentedDefaults) {
  FaceInfo fi;
  EXPECT_FALSE(fi.faces_valid);
  EXPECT_FALSE(fi.face_check);
  EXPECT_EQ(fi.datatype, 0);
  EXPECT_FALSE(fi.person_check);
  EXPECT_FALSE(fi.people_check);
  EXPECT_EQ(fi.n_faces, 0);
  EXPECT_FALSE(fi.active_array_size);
  EXPECT_FALSE(fi.image_size);
  EXPECT_FALSE(fi.crop_region);
  EXPECT_FALSE(fi.crop_center);
  EXPECT_TRUE(fi.faces.empty());
  EXPECT_EQ(fi.image_orientation, 0);
  EXPECT_FLOAT_EQ(fi.face_ratio, 0.013f);
  EXPECT_FLOAT_EQ(fi.people_ratio, 0.001f);
  EXPECT_FLOAT_EQ(fi.person_ratio, 0.001f);
  EXPECT_FLOAT_EQ(fi.person_box_ratio, 0.11f);
  EXPECT_FLOAT_EQ(fi.person_overlap_ratio, 0.1f);
  // Zero is only the starting value, as there are no faces yet. A selection that ran and kept
  // nothing leaves -1 instead.
  EXPECT_EQ(fi.getSalientFaceId(), 0);
  EXPECT_FLOAT_EQ(fi.margin_ratio, 0.07f);
}

TEST(FaceInfo, RecordsAreStoredAndLoggedByKind) {
  FaceInfo fi;
  sd_test::LogCapture log;
  send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, kArray);
  EXPECT_TRUE(log.has("Face Debug: active_array_size (L,T x R,B) = 0, 0 x 4000, 3000"));
  EXPECT_EQ(fi.datatype, 0);

  std::vector<char> size = RecordBytes().size(2000, 1500).take();
  EXPECT_TRUE(fi.setFaceInfo(size.data(), 1, iudl::IMAGE_SIZE));
  EXPECT_TRUE(log.has("Face Debug: image_size->width = 2000 || image_size->height = 1500"));
  EXPECT_EQ(fi.datatype, 1);

  // The crop record also sets crop_center. The odd right edge shows the rounding: (1000 + 3001) /
  // 2 = 2000.5 is stored as 2000.
  send_rect(fi, iudl::CROP_REGION, {1000, 750, 3001, 2250});
  EXPECT_TRUE(log.has("Face Debug: crop_region (L,T x R,B) = 1000, 750 x 3001, 2250"));
  ASSERT_TRUE(fi.crop_center);
  EXPECT_EQ(fi.crop_center->x, 2000);
  EXPECT_EQ(fi.crop_center->y, 1500);
  EXPECT_TRUE(log.has("Face Debug: crop_center->x = 2000 || crop_region->y = 1500"));

  std::vector<char> centre = RecordBytes().point(1234, 567).take();
  EXPECT_TRUE(fi.setFaceInfo(centre.data(), 1, iudl::CROP_CENTER));
  EXPECT_EQ(fi.crop_center->x, 1234);
  EXPECT_EQ(fi.crop_center->y, 567);
  EXPECT_TRUE(log.has("Face Debug: crop_center->x = 1234 || crop_region->y = 567"));
  EXPECT_EQ(fi.datatype, 3);

  send_faces(fi, {{10, 10, 20, 20}, {30, 30, 40, 40}});
  EXPECT_TRUE(fi.faces_valid);
  EXPECT_EQ(fi.n_faces, 2);
  EXPECT_EQ(fi.datatype, 4);

  EXPECT_TRUE(fi.setFaceInfo(centre.data(), 1, static_cast<iudl::MetaInfo>(7)));
  EXPECT_TRUE(log.has("Face Debug: switch(datatype) default:....."));
  EXPECT_EQ(fi.datatype, 7);
  EXPECT_EQ(fi.crop_center->x, 1234);
}

TEST(FaceInfo, CropRegionReplacesTheCentreWithATruncatedMidpoint) {
  FaceInfo fi;
  std::vector<char> centre = RecordBytes().point(1, 1).take();
  fi.setFaceInfo(centre.data(), 1, iudl::CROP_CENTER);
  // This copy keeps the old point alive, so its address cannot be reused and the pointer
  // comparison below means something.
  auto old_centre = fi.crop_center;
  send_rect(fi, iudl::CROP_REGION, {-3, -5, 0, 0});
  ASSERT_TRUE(fi.crop_center);
  // A new point: an old holder keeps the old centre.
  EXPECT_NE(fi.crop_center.get(), old_centre.get());
  EXPECT_EQ(old_centre->x, 1);
  // -3 / 2 and -5 / 2 truncate toward zero; rounding down would give -2 and -3.
  EXPECT_EQ(fi.crop_center->x, -1);
  EXPECT_EQ(fi.crop_center->y, -2);
}

TEST(FaceInfo, ImageSizeIsWrittenInPlaceAndLogged) {
  FaceInfo fi;
  sd_test::LogCapture log;
  EXPECT_TRUE(fi.setImageSize(1920, 1080));
  // Unlike the crop centre, the size keeps its object: whoever holds this pointer sees 1920 x 1080
  // turn into 640 x 480.
  auto holder = fi.image_size;
  EXPECT_TRUE(fi.setImageSize(640, 480));
  EXPECT_EQ(holder.get(), fi.image_size.get());
  EXPECT_EQ(holder->width, 640u);
  EXPECT_EQ(holder->height, 480u);
  EXPECT_TRUE(log.has("Face Debug: image_size (W x H) is 1920 x 1080"));
  EXPECT_TRUE(log.has("Face Debug: image_size (W x H) is 640 x 480"));
  // A negative extent is no size rather than an enormous unsigned one.
  EXPECT_TRUE(fi.setImageSize(-640, 480));
  EXPECT_EQ(fi.image_size->width, 0u);
  EXPECT_EQ(fi.image_size->height, 480u);
  EXPECT_TRUE(fi.setImageOrientation(270));
  EXPECT_EQ(fi.image_orientation, 270);
}

// Crop and face are in array coordinates, want is in image coordinates. The name becomes the
// test's suffix, so it must be unique and made of letters, digits or underscores.
struct ConversionCase {
  const char* name;
  Box crop;
  int width, height;
  Box face;
  Box want;
};

// The zoomed rows agree with one formula: subtract the crop's left or top, multiply by the zoom,
// subtract the margin, divide by the scale. CropOutsideArray has zoom 4000 / 2000 = 2 and scale 2,
// so its left edge is (1000 - 3000) * 2 / 2 = -2000. Nothing clamps the result to the image.
class FaceConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(FaceConversion, ActiveArrayToImage) {
  const ConversionCase& c = GetParam();
  FaceInfo fi;
  send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, kArray);
  send_rect(fi, iudl::CROP_REGION, c.crop);
  fi.setImageSize(c.width, c.height);
  send_faces(fi, {c.face});
  EXPECT_TRUE(fi.convertRectActiveArrayBaseToImageBase(0));
  expect_face(fi, 0, c.want);
}

// In TopMargin the scale is 4000 / 1920 = 2.083, so the image covers 1080 * 2.083 = 2250 array
// rows. The margin is (3000 - 2250) / 2 = 375 and the top edge becomes (1000 - 375) / 2.083 = 300.
// LeftMargin takes its scale from the height instead: 3000 / 1000 = 3.
INSTANTIATE_TEST_SUITE_P(
    Examples, FaceConversion,
    ::testing::Values(
        // Crop equal to the array: no zoom, scale 2, no margins.
        ConversionCase{"NoZoom", kArray, 2000, 1500, {1000, 1000, 2000, 2000}, {500, 500, 1000, 1000}},
        // Zoom 2.0 about the crop centre (2000, 1500).
        ConversionCase{"Zoom2", {1000, 750, 3000, 2250}, 2000, 1500, {1000, 1000, 2000, 2000}, {0, 250, 1000, 1250}},
        // A crop that matches the array in one extent is no zoom.
        ConversionCase{
            "OneExtentDiffers", {1000, 0, 3000, 3000}, 2000, 1500, {1000, 1000, 2000, 2000}, {500, 500, 1000, 1000}},
        // 16:9 image on a 4:3 array: 375 rows of margin above and below.
        ConversionCase{"TopMargin", kArray, 1920, 1080, {1000, 1000, 2000, 2000}, {480, 300, 960, 780}},
        // Square image: 500 columns of margin left and right; integer division truncates.
        ConversionCase{"LeftMargin", kArray, 1000, 1000, {1000, 1000, 2000, 2000}, {166, 333, 500, 666}},
        // Crop partly outside the array: the face lands left of and above the image.
        ConversionCase{"CropOutsideArray",
                       {3000, 2000, 5000, 3500},
                       2000,
                       1500,
                       {1000, 1000, 2000, 2000},
                       {-2000, -1000, -1000, 0}}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST(FaceInfo, ConversionLogsEachStep) {
  FaceInfo fi;
  send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, kArray);
  send_rect(fi, iudl::CROP_REGION, {1000, 750, 3000, 2250});
  fi.setImageSize(2000, 1500);
  send_faces(fi, {{1000, 1000, 2000, 2000}});
  // Comparing the full list also fixes the order of the steps: zoom first, still in array
  // coordinates, then margins, and the scale last. The top edge goes from 1000 to (1000 - 750) * 2
  // = 500 and then to 500 / 2 = 250.
  sd_test::LogCapture log;
  fi.convertRectActiveArrayBaseToImageBase(0);
  EXPECT_EQ(log.texts(),
            (std::vector<std::string>{
                "Face Debug: (before conversion) before faces[0](L,T:R,B) is 1000 , 1000 x 2000 , 2000",
                "Face Debug: zoomLevel = 2.0000",
                "Face Debug: (activaArray != crop_region) before faces[0](L,T:R,B) is 1000 , 1000 x 2000 , 2000",
                "Face Debug: (activaArray != crop_region) after faces[0](L,T:R,B) is 0 , 500 x 2000 , 2500",
                "Face Debug: scaleRatio = 2.0000 | topMargin = 0 | leftMargin = 0",
                "Face Debug: (after margin) faces[0](L,T:R,B) is 0 , 500 x 2000 , 2500",
                "Face Debug: (conversion is completed!) faces[0](L,T:R,B) is 0 , 250 x 1000 , 1250",
            }));
}

TEST(FaceInfo, ConversionWithoutUsableGeometryLeavesTheFace) {
  struct Case {
    const char* name;
    bool send_array;
    Box array;
    bool send_crop;
    Box crop;
    int width, height;
    // True does not mean converted. In this table just the missing array gives false; an invalid
    // array, an empty image or an unusable crop returns true and leaves the face in array
    // coordinates.
    bool want_result;
    std::vector<std::string> want_logs;
  };
  const std::string head =
      "Face Debug: active_array_size->Invalid() || image_size->isEmpty() || crop_region->Invalid()...";
  // The expected log is the head line plus one line for each failed part, in the order array,
  // image, crop, which AllBad pins down. NoArray logs nothing. FlatCrop, with top and bottom both
  // 100, shows that zero height is enough to make a crop invalid.
  const std::vector<Case> cases = {
      {"NoArray", false, kArray, true, kArray, 2000, 1500, false, {}},
      {"InvertedArray",
       true,
       {4000, 0, 0, 3000},
       true,
       kArray,
       2000,
       1500,
       true,
       {head, "Face Debug: active_array_size->isInvalid()"}},
      {"NegativeArrayOrigin",
       true,
       {-1, 0, 4000, 3000},
       true,
       kArray,
       2000,
       1500,
       true,
       {head, "Face Debug: active_array_size->isInvalid()"}},
      {"ZeroWidth", true, kArray, true, kArray, 0, 1500, true, {head, "Face Debug: image_size->isEmpty()"}},
      {"ZeroHeight", true, kArray, true, kArray, 2000, 0, true, {head, "Face Debug: image_size->isEmpty()"}},
      {"NoCrop", true, kArray, false, kArray, 2000, 1500, true, {head, "Face Debug: crop_region->isInvalid()"}},
      {"FlatCrop",
       true,
       kArray,
       true,
       {0, 100, 4000, 100},
       2000,
       1500,
       true,
       {head, "Face Debug: crop_region->isInvalid()"}},
      {"AllBad",
       true,
       {0, 0, 0, 0},
       true,
       {5, 5, 1, 1},
       0,
       0,
       true,
       {head, "Face Debug: active_array_size->isInvalid()", "Face Debug: image_size->isEmpty()",
        "Face Debug: crop_region->isInvalid()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceInfo fi;
    if (c.send_array) send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, c.array);
    if (c.send_crop) send_rect(fi, iudl::CROP_REGION, c.crop);
    fi.setImageSize(c.width, c.height);
    send_faces(fi, {{1000, 1000, 2000, 2000}});
    sd_test::LogCapture log;
    EXPECT_EQ(fi.convertRectActiveArrayBaseToImageBase(0), c.want_result);
    EXPECT_EQ(log.texts(), c.want_logs);
    expect_face(fi, 0, {1000, 1000, 2000, 2000});
  }
}

TEST(FaceInfo, ConversionOfAMissingFaceIsRefused) {
  FaceInfo fi;
  send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, kArray);
  send_rect(fi, iudl::CROP_REGION, kArray);
  fi.setImageSize(2000, 1500);
  send_faces(fi, {{1000, 1000, 2000, 2000}});
  // The geometry is usable here, so the index alone causes the refusal: one past the last face,
  // then a negative one.
  EXPECT_FALSE(fi.convertRectActiveArrayBaseToImageBase(1));
  EXPECT_FALSE(fi.convertRectActiveArrayBaseToImageBase(-1));
  expect_face(fi, 0, {1000, 1000, 2000, 2000});
}

// One face on a 1000 x 1000 image without an active array, so the face keeps its own coordinates.
struct OrientationCase {
  // Degrees; the value picks the image side that counts as below the face: bottom for 0, top for
  // 180, right for 90, left for 270. At 90 a face ending at x = 800 leaves 200 columns, one ending
  // at 200 leaves 800.
  int orientation;
  Box face;
  bool face_check;
};

class SingleFaceOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(SingleFaceOrientation, FaceCheckLooksBelowTheUprightFace) {
  const OrientationCase& c = GetParam();
  FaceInfo fi;
  // No array or crop is sent. The conversion then refuses, yet process goes on to the checks with
  // the bounds as they came.
  fi.setImageSize(1000, 1000);
  fi.setImageOrientation(c.orientation);
  send_faces(fi, {c.face});
  EXPECT_TRUE(fi.process());
  EXPECT_EQ(fi.face_check, c.face_check);
  EXPECT_TRUE(fi.person_check);
  EXPECT_FALSE(fi.people_check);
  EXPECT_EQ(fi.getSalientFaceId(), 0);
}

// Faces of area 14000 (140 x 100 or 100 x 140), above the face threshold of 13000.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleFaceOrientation,
    ::testing::Values(
        OrientationCase{0, {400, 700, 540, 800}, true}, OrientationCase{0, {400, 100, 540, 200}, false},
        OrientationCase{180, {400, 100, 540, 200}, true}, OrientationCase{180, {400, 700, 540, 800}, false},
        OrientationCase{90, {700, 400, 800, 540}, true}, OrientationCase{90, {100, 400, 200, 540}, false},
        OrientationCase{270, {100, 400, 200, 540}, true}, OrientationCase{270, {700, 400, 800, 540}, false},
        // Any other value reads like 0.
        OrientationCase{45, {400, 700, 540, 800}, true}, OrientationCase{-90, {400, 100, 540, 200}, false},
        OrientationCase{360, {400, 700, 540, 800}, true}, OrientationCase{360, {700, 400, 800, 540}, false}));

TEST(FaceInfo, FaceCheckBoundaries) {
  // The area limit is 0.013 * 1000 * 1000 = 13000, met by 130 x 100 and missed by 129 x 100. Face
  // extents are plain differences, whereas the person boxes further down count both edge pixels.
  // The space is the image height minus the face's bottom: 1000 - 698 = 302.
  struct Case {
    const char* name;
    Box face;
    bool face_check;
  };
  const std::vector<Case> cases = {
      // Area exactly 13000 passes; 12900 does not.
      {"AreaAtThreshold", {400, 700, 530, 800}, true},
      {"AreaBelowThreshold", {400, 700, 529, 800}, false},
      // Space below 302 < 303 passes; 303 does not.
      {"SpaceJustEnough", {400, 598, 540, 698}, true},
      {"SpaceTooLarge", {400, 597, 540, 697}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceInfo fi;
    fi.setImageSize(1000, 1000);
    send_faces(fi, {c.face});
    fi.process();
    EXPECT_EQ(fi.face_check, c.face_check);
    EXPECT_TRUE(fi.person_check);
    EXPECT_EQ(fi.getSalientFaceId(), 0);
  }
}

TEST(FaceInfo, FaceNearTheBorderIsSkipped) {
  // Centres at x = 69 and at y = 931 lie outside the 7 % selection box [70, 930].
  for (Box face : {Box{19, 400, 119, 540}, Box{400, 881, 540, 981}}) {
    FaceInfo fi;
    fi.setImageSize(1000, 1000);
    send_faces(fi, {face});
    sd_test::LogCapture log;
    fi.process();
    EXPECT_TRUE(log.has("Face Debug: Skipping faces index 0 due to active region filtering"));
    // The selection ran and kept no face, so the id moves from its initial 0 to -1. Check for that
    // before indexing faces.
    EXPECT_EQ(fi.getSalientFaceId(), -1);
    EXPECT_FALSE(fi.face_check);
    EXPECT_FALSE(fi.person_check);
    EXPECT_FALSE(fi.people_check);
  }
  // On the selection box's edge (inclusive) the face is kept.
  FaceInfo fi;
  fi.setImageSize(1000, 1000);
  send_faces(fi, {{20, 400, 120, 540}});
  fi.process();
  EXPECT_EQ(fi.getSalientFaceId(), 0);
}

TEST(FaceInfo, PeopleNeedTheSmallestFaceAboveThreshold) {
  // With several faces, the smallest one left after the border filter is compared with 0.001 *
  // 1000 * 1000 = 1000. If it fails, no face is salient, even when a larger one would pass. In
  // SmallFaceSkipped the 20 x 25 face is dropped for its position, so 40 x 50 = 2000 becomes the
  // smallest.
  struct Case {
    const char* name;
    std::vector<Box> faces;
    int salient;
    bool people;
  };
  const std::vector<Case> cases = {
      // Areas 2000 and 500: 500 < 1000.
      {"SmallestTooSmall", {{400, 400, 440, 450}, {600, 600, 620, 625}}, -1, false},
      // Areas 2000 and 1000: the smaller one is salient.
      {"SmallestAtThreshold", {{400, 400, 440, 450}, {600, 600, 640, 625}}, 1, true},
      // The small face sits on the border and is ignored; the remaining one is salient.
      {"SmallFaceSkipped", {{400, 400, 440, 450}, {0, 0, 20, 25}, {600, 600, 650, 650}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceInfo fi;
    fi.setImageSize(1000, 1000);
    send_faces(fi, c.faces);
    fi.process();
    EXPECT_EQ(fi.getSalientFaceId(), c.salient);
    EXPECT_EQ(fi.people_check, c.people);
    // The single-face checks never apply to several faces.
    EXPECT_FALSE(fi.face_check);
    EXPECT_FALSE(fi.person_check);
  }
}

TEST(FaceInfo, ProcessConvertsThenSelects) {
  FaceInfo fi;
  send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, kArray);
  send_rect(fi, iudl::CROP_REGION, kArray);
  fi.setImageSize(2000, 1500);
  // (1000, 1000)-(2000, 2000) on the array becomes (500, 500)-(1000, 1000) on the image.
  send_faces(fi, {{1000, 1000, 2000, 2000}});
  sd_test::LogCapture log;
  EXPECT_TRUE(fi.process());
  expect_face(fi, 0, {500, 500, 1000, 1000});
  EXPECT_EQ(fi.getSalientFaceId(), 0);
  EXPECT_TRUE(fi.person_check);
  // The check passes with 500 rows below a 500-row face, while 303 rows were too many for a
  // 100-row face on the 1000 x 1000 image. The space limit is therefore not a fixed pixel count.
  EXPECT_TRUE(fi.face_check);
  EXPECT_TRUE(log.has("Face Debug: Process FaceInfo -  is called"));
  // The bounds are logged before the conversion, so this line shows array coordinates although the
  // stored face already has image coordinates.
  EXPECT_TRUE(log.has("Face Debug: Process FaceInfo -  faces[0](L,T:R,B) is 1000 , 1000 x 2000 , 2000"));
  EXPECT_TRUE(log.has("Face Debug: minFaceSize is 250000"));
  EXPECT_TRUE(log.has("Face Debug: minFaceSize is 250000(0.083) on 3000000 * 0.0010"));
}

TEST(FaceInfo, ProcessWithoutFacesOrSizeChangesNothing) {
  FaceInfo fi;
  // The missing image size is what stops this call. A missing array and crop are logged too, but
  // SingleFaceOrientation shows that the checks run without them.
  send_faces(fi, {{400, 400, 600, 600}});
  sd_test::LogCapture log;
  EXPECT_TRUE(fi.process());
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "Face Debug: Process FaceInfo -  image_orientation 0, n_faces is 1",
                             "Face Debug: Process FaceInfo -  active_array_size is NULL",
                             "Face Debug: Process FaceInfo -  image_size is NULL",
                             "Face Debug: Process FaceInfo -  crop_region is NULL",
                             "Face Debug: the result of condition check for Process FaceInfo -  is false...",
                         }));
  // Still the initial 0 and not -1, because no selection took place.
  EXPECT_EQ(fi.getSalientFaceId(), 0);
  EXPECT_FALSE(fi.person_check);
  expect_face(fi, 0, {400, 400, 600, 600});

  FaceInfo none;
  none.setImageSize(1000, 1000);
  send_rect(none, iudl::ACTIVE_ARRAY_SIZE, kArray);
  send_rect(none, iudl::CROP_REGION, kArray);
  log.clear();
  none.process();
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "Face Debug: Process FaceInfo -  image_orientation 0, n_faces is 0",
                             "Face Debug: Process FaceInfo -  faces is NULL",
                             "Face Debug: the result of condition check for Process FaceInfo -  is false...",
                         }));
}

TEST(FaceInfo, EntitiesForFaces) {
  FaceInfo fi;
  fi.setImageSize(1000, 1000);
  send_faces(fi, {{100, 200, 300, 400}, {500, 500, 600, 650}}, 87);
  struct Case {
    int id;
    iudl::SceneCategory category;
    iudl::SceneCategory want_category;
    const char* want_display;
    float want_score;
    Box want_box;
  };
  // The refusals differ in the box. An unsupported category such as SCENE_FOOD gives SCENE_NONE
  // and score 0 but keeps the face's bounds, while an index without a face gives a box of zeros.
  // The category, not the box, tells whether an entity is usable.
  const std::vector<Case> cases = {
      {0, iudl::SCENE_PERSON, iudl::SCENE_PERSON, "Person", 0.87f, {100, 200, 300, 400}},
      {1, iudl::SCENE_PEOPLE, iudl::SCENE_PEOPLE, "People", 0.87f, {500, 500, 600, 650}},
      {1, iudl::SCENE_FACE, iudl::SCENE_FACE, "Face", 0.87f, {500, 500, 600, 650}},
      {0, iudl::SCENE_FOOD, iudl::SCENE_NONE, "Invalid", 0.0f, {100, 200, 300, 400}},
      {5, iudl::SCENE_PERSON, iudl::SCENE_NONE, "Invalid", 0.0f, {0, 0, 0, 0}},
      {2, iudl::SCENE_FACE, iudl::SCENE_NONE, "Invalid", 0.0f, {0, 0, 0, 0}},
      {-1, iudl::SCENE_FACE, iudl::SCENE_NONE, "Invalid", 0.0f, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Entity e = fi.getEntity(c.id, c.category);
    EXPECT_EQ(e.scene_category, c.want_category);
    EXPECT_EQ(e.display_string, c.want_display);
    EXPECT_FLOAT_EQ(e.score, c.want_score);
    EXPECT_EQ(e.box.left, c.want_box.left);
    EXPECT_EQ(e.box.top, c.want_box.top);
    EXPECT_EQ(e.box.right, c.want_box.right);
    EXPECT_EQ(e.box.bottom, c.want_box.bottom);
  }
  expect_face(fi, 2, {0, 0, 0, 0});
  expect_face(fi, -1, {0, 0, 0, 0});
}

TEST(FaceInfo, PersonBoxAssertions) {
  FaceInfo fi;
  fi.setImageSize(1000, 1000);
  send_faces(fi, {{600, 100, 700, 200}});
  auto person = [](Box b, iudl::SceneCategory cat = iudl::SCENE_PERSON) {
    return Entity(cat, "Person", 0.9f, Rectangle(b.left, b.top, b.right, b.bottom));
  };
  // 332 x 332 = 110224 covers 11 % of the frame; 331 x 331 = 109561 does not.
  EXPECT_TRUE(fi.assertPersonBoxSize(person({0, 0, 331, 331})));
  EXPECT_FALSE(fi.assertPersonBoxSize(person({0, 0, 330, 330})));
  EXPECT_FALSE(fi.assertPersonBoxSize(person({0, 0, 999, 999}, iudl::SCENE_PEOPLE)));

  sd_test::LogCapture log;
  // The limit comes from the caller here: 500 x 500 is exactly 0.25 of the frame, and 499 x 500 =
  // 249500 falls short.
  EXPECT_TRUE(fi.checkRoiSizePerson(person({0, 0, 499, 499}), 0.25f));
  EXPECT_TRUE(log.has("Face Debug: checkRoiSizePerson() ROI() is 0.250"));
  EXPECT_FALSE(fi.checkRoiSizePerson(person({0, 0, 498, 499}), 0.25f));

  // 10 % is enough when a face touches the box (edges inclusive).
  EXPECT_TRUE(fi.assertPersonBoxOverlap(person({284, 0, 600, 316})));
  EXPECT_FALSE(fi.assertPersonBoxOverlap(person({283, 0, 599, 316})));
  // Meets the face at the corner pixel (700, 200) alone. The part beyond the frame counts as well:
  // cut off at x = 999 the box would be 300 x 317 = 95100, below 10 %.
  EXPECT_TRUE(fi.assertPersonBoxOverlap(person({700, 200, 1016, 516})));
  // Touching the face, but 316 x 316 covers less than 10 % of the frame.
  EXPECT_FALSE(fi.assertPersonBoxOverlap(person({385, 0, 700, 315})));
  EXPECT_FALSE(fi.assertPersonBoxOverlap(person({284, 0, 600, 316}, iudl::SCENE_FACE)));
}

TEST(FaceInfo, ClearEndsTheFrameButKeepsGeometry) {
  FaceInfo fi;
  send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, kArray);
  send_rect(fi, iudl::CROP_REGION, kArray);
  fi.setImageSize(2000, 1500);
  fi.setImageOrientation(90);
  send_faces(fi, {{1000, 1000, 2000, 2000}, {2500, 1000, 3500, 2000}});
  fi.process();
  ASSERT_TRUE(fi.people_check);
  ASSERT_TRUE(fi.faces_valid);
  EXPECT_TRUE(fi.clear());
  EXPECT_TRUE(fi.faces.empty());
  EXPECT_FALSE(fi.faces_valid);
  EXPECT_FALSE(fi.face_check);
  EXPECT_FALSE(fi.person_check);
  EXPECT_FALSE(fi.people_check);
  EXPECT_EQ(fi.n_faces, 0);
  EXPECT_EQ(fi.getSalientFaceId(), 0);
  // The orientation goes with the frame and has to be set again before the next process call,
  // whereas array, crop, centre and size carry over.
  EXPECT_EQ(fi.image_orientation, 0);
  EXPECT_TRUE(fi.active_array_size);
  EXPECT_TRUE(fi.crop_region);
  EXPECT_TRUE(fi.crop_center);
  ASSERT_TRUE(fi.image_size);
  EXPECT_EQ(fi.image_size->width, 2000u);
  EXPECT_EQ(fi.datatype, 4);
}
