/*
 * Checks how raw record bytes become rectangles, sizes, points and faces. The tests lay out a
 * buffer with RecordBytes or by hand, parse it into a shared pointer or a vector, and compare each
 * field. Ownership is the rule to keep in mind: a geometry record is rewritten inside the object
 * the pointer already holds, while a face list is built anew. The parsers get no buffer length, so
 * the caller must supply enough bytes for the count it passes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "face/meta_data_parser.h"
#include "support/log_capture.h"
#include "support/record_bytes.h"

TEST(MetaDataParser, RectangleFieldsComeInWireOrder) {
  // The fields travel as bottom, left, right, top. A parser that assumed left, top, right, bottom
  // would still read sixteen bytes and return plausible numbers.
  std::vector<char> buf = RecordBytes().i32(3000).i32(0).i32(4000).i32(0).take();
  ASSERT_EQ(buf.size(), 16u);
  std::shared_ptr<kav::Rect> r;
  ASSERT_TRUE(parse_kav_rect_shared(buf.data(), 1, r));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bottom, 3000);
  EXPECT_EQ(r->left, 0);
  EXPECT_EQ(r->right, 4000);
  EXPECT_EQ(r->top, 0);
}

TEST(MetaDataParser, ValuesAreLittleEndianAndSigned) {
  const unsigned char raw[16] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F};
  std::vector<char> buf(raw, raw + sizeof raw);
  std::shared_ptr<kav::Rect> r;
  ASSERT_TRUE(parse_kav_rect_shared(buf.data(), 1, r));
  EXPECT_EQ(r->bottom, 0x04030201);
  EXPECT_EQ(r->left, -1);
  EXPECT_EQ(r->right, INT_MIN);
  EXPECT_EQ(r->top, INT_MAX);
}

TEST(MetaDataParser, SizeReadsTwoUnsigned64BitValues) {
  // The width has a bit above the low 32, so a 32-bit read would return 2. The height has all bits
  // set and would be -1 if read as signed.
  std::vector<char> buf = RecordBytes().size(0x0000000100000002ull, 0xFFFFFFFFFFFFFFFFull).take();
  std::shared_ptr<kav::Size> s;
  ASSERT_TRUE(parse_kav_size_shared(buf.data(), 1, s));
  EXPECT_EQ(s->width, 0x0000000100000002ull);
  EXPECT_EQ(s->height, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_FALSE(s->isEmpty());
}

TEST(MetaDataParser, PointReadsEightBytesFromAnUnalignedBuffer) {
  // One leading byte puts the record off any natural alignment.
  std::vector<char> buf(1, 'x');
  std::vector<char> rec = RecordBytes().point(-7, 123456).take();
  buf.insert(buf.end(), rec.begin(), rec.end());
  ASSERT_EQ(buf.size(), 9u);
  std::shared_ptr<kav::Point> p;
  // The record starts at an odd offset, so the parser must not rely on the buffer being aligned
  // for int32_t.
  ASSERT_TRUE(parse_kav_point_shared(buf.data() + 1, 1, p));
  EXPECT_EQ(p->x, -7);
  EXPECT_EQ(p->y, 123456);
}

TEST(MetaDataParser, ExistingRecordIsOverwrittenInPlace) {
  std::shared_ptr<kav::Rect> r;
  std::vector<char> first = RecordBytes().rect(1, 2, 3, 4).take();
  ASSERT_TRUE(parse_kav_rect_shared(first.data(), 1, r));
  // A second owner of the same object. It sees the new values after the next parse, so code that
  // wants to keep the old ones must copy the record.
  std::shared_ptr<kav::Rect> earlier_holder = r;
  std::vector<char> second = RecordBytes().rect(10, 20, 30, 40).take();
  ASSERT_TRUE(parse_kav_rect_shared(second.data(), 1, r));
  EXPECT_EQ(r.get(), earlier_holder.get());
  EXPECT_EQ(earlier_holder->left, 10);
  EXPECT_EQ(earlier_holder->top, 20);
  EXPECT_EQ(earlier_holder->right, 30);
  EXPECT_EQ(earlier_holder->bottom, 40);

  // Starts from an existing object instead of an empty pointer, so the first parse already has to
  // write in place.
  std::shared_ptr<kav::Size> s = std::make_shared<kav::Size>();
  auto size_holder = s;
  std::vector<char> sz = RecordBytes().size(640, 480).take();
  ASSERT_TRUE(parse_kav_size_shared(sz.data(), 1, s));
  EXPECT_EQ(size_holder->width, 640u);
  EXPECT_EQ(size_holder->height, 480u);
}

TEST(MetaDataParser, NullBufferIsRefusedAndLeavesTheRecord) {
  auto r = std::make_shared<kav::Rect>();
  r->left = 5;
  EXPECT_FALSE(parse_kav_rect_shared(nullptr, 1, r));
  EXPECT_EQ(r->left, 5);
  std::shared_ptr<kav::Point> p;
  EXPECT_FALSE(parse_kav_point_shared(nullptr, 1, p));
  std::shared_ptr<kav::Size> s;
  EXPECT_FALSE(parse_kav_size_shared(nullptr, 1, s));
}

TEST(MetaDataParser, TwoFacesAreReadAtTheirOffsets) {
  RecordBytes b;
  // Every 4-byte slot of the 96 bytes carries its own value, so a wrong offset shows.
  for (int32_t slot = 0; slot < 24; ++slot) b.i32(1000 + slot);
  std::vector<char> buf = b.take();
  ASSERT_EQ(buf.size(), 96u);
  sd_test::LogCapture log;
  std::vector<kav::Face> faces;
  ASSERT_TRUE(parse_kav_faces(buf.data(), 2, faces));
  EXPECT_TRUE(log.has("Face Debug: faceNum is 2"));
  ASSERT_EQ(faces.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const kav::Face& f = faces[i];
    // A face takes 12 slots of 4 bytes, 48 bytes in all, so the second face starts at slot 12 with
    // the value 1012 and its mouth ends at slot 23 with 1023.
    const int base = 1000 + 12 * i;
    ASSERT_TRUE(f.bounds && f.leftEye && f.rightEye && f.mouth);
    EXPECT_EQ(f.bounds->bottom, base + 0);
    EXPECT_EQ(f.bounds->left, base + 1);
    EXPECT_EQ(f.bounds->right, base + 2);
    EXPECT_EQ(f.bounds->top, base + 3);
    EXPECT_EQ(f.score, base + 4);
    EXPECT_EQ(f.id, base + 5);
    EXPECT_EQ(f.leftEye->x, base + 6);
    EXPECT_EQ(f.leftEye->y, base + 7);
    EXPECT_EQ(f.rightEye->x, base + 8);
    EXPECT_EQ(f.rightEye->y, base + 9);
    EXPECT_EQ(f.mouth->x, base + 10);
    EXPECT_EQ(f.mouth->y, base + 11);
  }
  // The second face's mouth is the last eight bytes, 88 to 95.
  int32_t mouth_y = 0;
  std::memcpy(&mouth_y, buf.data() + 92, 4);
  EXPECT_EQ(faces[1].mouth->y, mouth_y);
}

TEST(MetaDataParser, FaceCountBelowOneEmptiesTheList) {
  std::vector<char> buf = RecordBytes().face(1, 2, 3, 4, 50).take();
  for (int count : {0, -1, -3, INT_MIN}) {
    SCOPED_TRACE(count);
    sd_test::LogCapture log;
    // Starts with three entries to show that a refused count still clears the list: after a false
    // return the earlier faces are gone, unlike a geometry record after a null buffer.
    std::vector<kav::Face> faces(3);
    EXPECT_FALSE(parse_kav_faces(buf.data(), count, faces));
    EXPECT_TRUE(faces.empty());
    EXPECT_TRUE(log.has("Face Debug: faceNum is " + std::to_string(count)));
  }
}

TEST(MetaDataParser, FacesReplaceAnEarlierList) {
  std::vector<char> two = RecordBytes().face(1, 2, 3, 4, 10).face(5, 6, 7, 8, 20).take();
  std::vector<char> one = RecordBytes().face(9, 9, 19, 19, 30).take();
  std::vector<kav::Face> faces;
  ASSERT_TRUE(parse_kav_faces(two.data(), 2, faces));
  auto old_bounds = faces[0].bounds;
  ASSERT_TRUE(parse_kav_faces(one.data(), 1, faces));
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].score, 30);
  EXPECT_EQ(faces[0].bounds->left, 9);
  // Face records are fresh, unlike the geometry records: an old holder keeps the old face.
  EXPECT_EQ(old_bounds->left, 1);
}
