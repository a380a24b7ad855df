#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "face/face_info.h"
#include "support/log_capture.h"
#include "support/record_bytes.h"

namespace {

struct Box {
  int32_t left, top, right, bottom;
};

struct GarbageCase {
  const char* name;
  bool send_array;
  Box array;
  bool send_crop;
  Box crop;
  // Sent as a metadata record (64-bit) rather than through setImageSize.
  uint64_t width, height;
  int face_count;
  std::vector<Box> faces;
};

void send_rect(FaceInfo& fi, iudl::MetaInfo kind, Box b) {
  std::vector<char> buf = RecordBytes().rect(b.left, b.top, b.right, b.bottom).take();
  fi.setFaceInfo(buf.data(), 1, kind);
}

const Box kArray{0, 0, 4000, 3000};
const Box kHuge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
const Box kInverted{900, 900, 100, 100};

// Records an application could send by mistake. Each must leave FaceInfo in a state the frame loop
// can use: a salient id that is -1 or names a face held, and boxes that can be handed out.
const std::vector<GarbageCase> kCases = {
    {"HugeFaceWithZoom", true, kArray, true, {1000, 750, 3000, 2250}, 2000, 1500, 1, {kHuge}},
    {"HugeFaceNoZoom", true, kArray, true, kArray, 2000, 1500, 1, {kHuge}},
    {"HugeFaceNoArray", false, kArray, false, kArray, 2000, 1500, 1, {kHuge}},
    {"HugeArrayTinyImage", true, {0, 0, INT_MAX, INT_MAX}, true, {0, 0, 1, 1}, 1, 1, 1, {kHuge, {5, 5, 6, 6}}},
    {"TinyCropInHugeArray",
     true,
     {0, 0, INT_MAX, INT_MAX},
     true,
     {0, 0, 1, 1},
     4000,
     3000,
     1,
     {{INT_MAX, 0, INT_MAX, 1}}},
    {"InvertedFace", true, kArray, true, kArray, 2000, 1500, 1, {kInverted}},
    {"InvertedFaceNoArray", false, kArray, false, kArray, 1000, 1000, 1, {kInverted}},
    {"ZeroImage", true, kArray, true, kArray, 0, 0, 1, {{1000, 1000, 2000, 2000}}},
    {"ZeroWidth", true, kArray, true, kArray, 0, 1500, 2, {{1000, 1000, 2000, 2000}, {10, 10, 20, 20}}},
    {"EnormousImage", true, kArray, true, kArray, UINT64_MAX, UINT64_MAX, 1, {{1000, 1000, 2000, 2000}}},
    {"ImageAreaOverflowsInt", true, kArray, true, kArray, 70000, 70000, 1, {{1000, 1000, 2000, 2000}}},
    {"WideImage", true, kArray, true, kArray, 1ull << 40, 2, 1, {{1000, 1000, 2000, 2000}}},
    {"CropOutsideArray", true, kArray, true, {50000, 40000, 52000, 41500}, 2000, 1500, 1, {{1000, 1000, 2000, 2000}}},
    {"CropOnArrayEdge", true, kArray, true, {3999, 2999, 4000, 3000}, 2000, 1500, 1, {{1000, 1000, 2000, 2000}}},
    {"NegativeCrop", true, kArray, true, {-4000, -3000, -1, -1}, 2000, 1500, 1, {{1000, 1000, 2000, 2000}}},
    {"InvertedArray", true, {4000, 3000, 0, 0}, true, kArray, 2000, 1500, 1, {{1000, 1000, 2000, 2000}}},
    {"NegativeFaceCount", true, kArray, true, kArray, 2000, 1500, -5, {}},
    {"ZeroFaceCount", true, kArray, true, kArray, 2000, 1500, 0, {}},
    {"ManyHugeFaces",
     true,
     kArray,
     true,
     {1, 1, 2, 2},
     2000,
     1500,
     3,
     {kHuge, kInverted, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}}},
};

const int kOrientations[] = {0, 90, 180, 270, -90, 45, 360, INT_MIN, INT_MAX};

}  // namespace

TEST(FaceInfoGarbage, EveryRecordAndOrientationGivesAUsableState) {
  for (const GarbageCase& c : kCases) {
    for (int orientation : kOrientations) {
      SCOPED_TRACE(std::string(c.name) + " orientation " + std::to_string(orientation));
      sd_test::LogCapture log;
      FaceInfo fi;
      if (c.send_array) send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, c.array);
      if (c.send_crop) send_rect(fi, iudl::CROP_REGION, c.crop);
      std::vector<char> size = RecordBytes().size(c.width, c.height).take();
      EXPECT_TRUE(fi.setFaceInfo(size.data(), 1, iudl::IMAGE_SIZE));
      fi.setImageOrientation(orientation);
      RecordBytes faces;
      for (const Box& f : c.faces) faces.face(f.left, f.top, f.right, f.bottom, INT_MIN);
      std::vector<char> buf = faces.take();
      buf.resize(buf.size() + 1);  // a non-null buffer even for no faces
      EXPECT_TRUE(fi.setFaceInfo(buf.data(), c.face_count, iudl::FACES));
      EXPECT_EQ(fi.faces_valid, c.face_count >= 1);

      EXPECT_TRUE(fi.process());
      const int sid = fi.getSalientFaceId();
      EXPECT_GE(sid, -1);
      EXPECT_LT(sid, static_cast<int>(fi.faces.size()) > 0 ? static_cast<int>(fi.faces.size()) : 1);
      // Without a usable size process() leaves the salient id as it was (0 after construction).
      const bool selected = log.has("Face Debug: Process FaceInfo -  is called");
      if (selected && sid >= 0) {
        // A salient face has a box of positive area, (right - left) x (bottom - top), whose centre
        // lies on the image.
        const Rectangle r = fi.getFaceBounds(sid);
        EXPECT_GT((static_cast<int64_t>(r.right) - r.left) * (static_cast<int64_t>(r.bottom) - r.top), 0);
        EXPECT_GE(r.getCenterX(), 0);
        EXPECT_GE(r.getCenterY(), 0);
        EXPECT_LE(static_cast<uint64_t>(r.getCenterX()), c.width);
        EXPECT_LE(static_cast<uint64_t>(r.getCenterY()), c.height);
      } else {
        EXPECT_FALSE(fi.face_check);
        EXPECT_FALSE(fi.person_check);
        EXPECT_FALSE(fi.people_check);
      }
      for (int i = -1; i <= static_cast<int>(c.faces.size()); ++i) {
        const Entity e = fi.getEntity(i, iudl::SCENE_PERSON);
        const Rectangle& b = e.box;
        // Boxes handed out keep width and height inside the int range.
        for (int64_t extent :
             {static_cast<int64_t>(b.right) - b.left + 1, static_cast<int64_t>(b.bottom) - b.top + 1}) {
          EXPECT_GE(extent, INT_MIN);
          EXPECT_LE(extent, INT_MAX);
        }
      }
      Entity person(iudl::SCENE_PERSON, "Person", 0.9f, Rectangle(0, 0, 99, 99));
      fi.assertPersonBoxSize(person);
      fi.assertPersonBoxOverlap(person);
      EXPECT_TRUE(fi.clear());
      EXPECT_TRUE(fi.faces.empty());
    }
  }
}

TEST(FaceInfoGarbage, HugeFaceSaturatesInsteadOfWrapping) {
  FaceInfo fi;
  send_rect(fi, iudl::ACTIVE_ARRAY_SIZE, kArray);
  send_rect(fi, iudl::CROP_REGION, {1000, 750, 3000, 2250});
  fi.setImageSize(2000, 1500);
  std::vector<char> buf = RecordBytes().face(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 50).take();
  fi.setFaceInfo(buf.data(), 1, iudl::FACES);
  ASSERT_TRUE(fi.convertRectActiveArrayBaseToImageBase(0));
  // Zoomed by 2 the edges leave the int range and stop at its ends; scaling by 2000 / 4000 then
  // halves them.
  const kav::Rect& f = *fi.faces[0].bounds;
  EXPECT_EQ(f.left, INT_MIN / 2);
  EXPECT_EQ(f.right, INT_MAX / 2);
  EXPECT_EQ(f.top, INT_MIN / 2);
  EXPECT_EQ(f.bottom, INT_MAX / 2);
  // Handed out within the range where the box's own width and height arithmetic holds.
  const Rectangle r = fi.getFaceBounds(0);
  EXPECT_EQ(r.left, -((1 << 30) - 1));
  EXPECT_EQ(r.right, (1 << 30) - 1);
  EXPECT_EQ(r.width, INT_MAX);
}

TEST(FaceInfoGarbage, FaceAreaIsTheProductOfItsExtentsAsTheyStand) {
  // The area is (right - left) x (bottom - top): a box inverted on both axes counts like its upright
  // twin, one inverted on a single axis has a negative area and is never chosen.
  struct Case {
    const char* name;
    Box face;
    int salient;
    bool person;
    bool face_shot;
  };
  // The face check asks for less than three face heights below the face: 400 < 3 x 200 + 3 for the
  // upright box, while the inverted box's height is -200.
  const Case cases[] = {
      {"Upright", {400, 400, 600, 600}, 0, true, true},
      {"InvertedOnBothAxes", {600, 600, 400, 400}, 0, true, false},
      {"InvertedHorizontally", {600, 400, 400, 600}, -1, false, false},
      {"InvertedVertically", {400, 600, 600, 400}, -1, false, false},
      {"FlatBox", {400, 500, 600, 500}, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceInfo fi;
    fi.setImageSize(1000, 1000);
    std::vector<char> buf = RecordBytes().face(c.face.left, c.face.top, c.face.right, c.face.bottom, 50).take();
    fi.setFaceInfo(buf.data(), 1, iudl::FACES);
    sd_test::LogCapture log;
    fi.process();
    EXPECT_EQ(fi.getSalientFaceId(), c.salient);
    EXPECT_EQ(fi.person_check, c.person);
    EXPECT_EQ(log.has("Face Debug: minFaceSize is 40000"), c.salient == 0);
    EXPECT_EQ(fi.face_check, c.face_shot);
  }
}

TEST(FaceInfoGarbage, ImageAreaBeyondTheIntRangeTakesTheNoSizePath) {
  for (uint64_t w : {uint64_t{70000}, UINT64_MAX}) {
    SCOPED_TRACE(w);
    FaceInfo fi;
    std::vector<char> size = RecordBytes().size(w, 70000).take();
    fi.setFaceInfo(size.data(), 1, iudl::IMAGE_SIZE);
    std::vector<char> buf = RecordBytes().face(400, 400, 600, 600, 50).take();
    fi.setFaceInfo(buf.data(), 1, iudl::FACES);
    sd_test::LogCapture log;
    EXPECT_TRUE(fi.process());
    EXPECT_TRUE(log.has("Face Debug: Process FaceInfo -  image_size is too large"));
    EXPECT_TRUE(log.has("Face Debug: the result of condition check for Process FaceInfo -  is false..."));
    EXPECT_FALSE(log.has("Face Debug: Process FaceInfo -  is called"));
    EXPECT_EQ(fi.getSalientFaceId(), 0);
  }
}

TEST(FaceInfoGarbage, ZeroImageExtentSelectsNoFace) {
  // A zero extent gives a frame area of 0: the selection runs, but no face area lies below it, so
  // there is no salient face (not the 0 left by construction) and no flag.
  struct Case {
    uint64_t width, height;
  };
  for (const Case& c : {Case{0, 1500}, Case{2000, 0}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    FaceInfo fi;
    std::vector<char> size = RecordBytes().size(c.width, c.height).take();
    fi.setFaceInfo(size.data(), 1, iudl::IMAGE_SIZE);
    std::vector<char> buf = RecordBytes().face(0, 0, 10, 10, 50).face(0, 0, 20, 20, 50).take();
    fi.setFaceInfo(buf.data(), 2, iudl::FACES);
    sd_test::LogCapture log;
    EXPECT_TRUE(fi.process());
    EXPECT_TRUE(log.has("Face Debug: Process FaceInfo -  is called"));
    EXPECT_FALSE(log.contains("image_size is too large"));
    EXPECT_EQ(fi.getSalientFaceId(), -1);
    EXPECT_FALSE(fi.face_check);
    EXPECT_FALSE(fi.person_check);
    EXPECT_FALSE(fi.people_check);
  }
}

TEST(FaceInfoGarbage, NegativeFaceCountIsKeptButReadsNothing) {
  FaceInfo fi;
  fi.setImageSize(1000, 1000);
  char byte = 0;
  sd_test::LogCapture log;
  EXPECT_TRUE(fi.setFaceInfo(&byte, -5, iudl::FACES));
  EXPECT_TRUE(log.has("Face Debug: faceNum is -5"));
  EXPECT_EQ(fi.n_faces, -5);
  EXPECT_FALSE(fi.faces_valid);
  EXPECT_TRUE(fi.faces.empty());
  EXPECT_TRUE(fi.process());
  EXPECT_TRUE(log.has("Face Debug: Process FaceInfo -  image_orientation 0, n_faces is -5"));
  EXPECT_EQ(fi.getEntity(0, iudl::SCENE_FACE).display_string, "Invalid");
}
