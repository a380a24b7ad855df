/*
 * Gathers the camera's face metadata and turns it into face boxes in image coordinates plus a few
 * decisions about them. The setters store sizes, regions, orientation and faces in any order;
 * process then converts each face, picks the salient one and raises the face, person and people
 * checks. The getters and the person box tests read what process left behind. Conversion
 * overwrites the stored bounds, so process is meant to run once per set of faces. clear drops the
 * faces and decisions but keeps the sizes and regions.
 */
#include "face_info.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>

#include "utils/kav_log.h"

namespace {

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();

// Metadata comes from outside: a garbage box must not overflow into undefined behaviour, so results
// that leave the int range stop at its ends.
int32_t saturate(__int128 v) {
  if (v > kIntMax) return static_cast<int32_t>(kIntMax);
  if (v < kIntMin) return static_cast<int32_t>(kIntMin);
  return static_cast<int32_t>(v);
}

// Truncation toward zero; out-of-range values saturate and NaN gives 0.
int32_t truncate(double v) {
  // NaN goes first: it fails both comparisons below and would reach the cast, which is undefined
  // for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0) return static_cast<int32_t>(kIntMax);
  // Values between -2147483649 and -2147483648 still truncate to the smallest int, so the bound
  // lies one further out.
  if (v <= -2147483649.0) return static_cast<int32_t>(kIntMin);
  return static_cast<int32_t>(v);
}

// size * coord / extent in wide integers, 0 for a zero extent.
int32_t scale_to_image(uint64_t size, int32_t coord, int64_t extent) {
  if (extent == 0) return 0;
  // Multiplying before dividing keeps the precision, and 128 bits hold a 64-bit size times a
  // 32-bit coordinate. Size 1000, coordinate 250 and extent 500 give 500; the division truncates
  // toward zero.
  return saturate(static_cast<__int128>(size) * coord / extent);
}

// Rectangle works out width and height (and its area) in int; coordinates beyond this bound would
// overflow there.
constexpr int32_t kRectangleLimit = (1 << 30) - 1;

// With both ends at the limit a difference reaches at most 2 * (2^30 - 1) = 2147483646, which
// still fits an int.
int32_t to_rectangle_range(int32_t v) { return std::min(std::max(v, -kRectangleLimit), kRectangleLimit); }

// A null result tells getEntity that a face cannot be reported under this category.
const char* category_display(iudl::SceneCategory category) {
  switch (category) {
    case iudl::SCENE_PERSON:
      return "Person";
    case iudl::SCENE_PEOPLE:
      return "People";
    case iudl::SCENE_FACE:
      return "Face";
    default:
      return nullptr;
  }
}

// The face's extent from top to bottom, and the frame's height, as they lie with the frame turned
// upright.
struct UprightSpan {
  // Edge of the face nearest the upright frame's top, measured down from it.
  int64_t start;
  int64_t end;
  // Height of the upright frame, which is the stored width at 90 and 270.
  int64_t extent;
};

// At 180 with height 480, a face from top 100 to bottom 200 spans 280 to 380. The subtractions are
// done in 64 bits because the corners may hold extreme values.
UprightSpan upright_span(const kav::Rect& f, int orientation, int width, int height) {
  switch (orientation) {
    case 90:
      return {f.left, f.right, width};
    case 180:
      return {static_cast<int64_t>(height) - f.bottom, static_cast<int64_t>(height) - f.top, height};
    case 270:
      return {static_cast<int64_t>(width) - f.right, static_cast<int64_t>(width) - f.left, width};
    default:
      return {f.top, f.bottom, height};
  }
}

}  // namespace

FaceInfo::FaceInfo() = default;

void FaceInfo::image_extent(uint64_t& width, uint64_t& height) const {
  // A missing size reads as 0 x 0, which callers treat as an empty image.
  width = image_size ? image_size->width : 0;
  height = image_size ? image_size->height : 0;
}

// Stores one block of metadata in the member that its kind selects. The result is true even when
// parsing fails or the kind is unknown, so success shows only in the members: the parsed pointers,
// which are tested before use, and faces_valid.
bool FaceInfo::setFaceInfo(char* data, int size, iudl::MetaInfo kind) {
  datatype = kind;
  switch (kind) {
    case iudl::ACTIVE_ARRAY_SIZE:
      parse_kav_rect_shared(data, size, active_array_size);
      if (active_array_size) {
        KAV_LOG("Face Debug: active_array_size (L,T x R,B) = %d, %d x %d, %d", active_array_size->left,
                active_array_size->top, active_array_size->right, active_array_size->bottom);
      }
      break;
    case iudl::IMAGE_SIZE:
      parse_kav_size_shared(data, size, image_size);
      if (image_size) {
        KAV_LOG("Face Debug: image_size->width = %d || image_size->height = %d", static_cast<int>(image_size->width),
                static_cast<int>(image_size->height));
      }
      break;
    case iudl::CROP_REGION:
      parse_kav_rect_shared(data, size, crop_region);
      if (crop_region) {
        KAV_LOG("Face Debug: crop_region (L,T x R,B) = %d, %d x %d, %d", crop_region->left, crop_region->top,
                crop_region->right, crop_region->bottom);
        // A crop region also sets the crop centre, so of a region and an explicit centre the one
        // that arrives last decides. Left 100 and right 301 give x = 200. If the allocation
        // throws, the previous centre stays.
        try {
          auto centre = std::make_shared<kav::Point>();
          // Halves of 64-bit sums: each lies between its two int32 ends, so it fits.
          centre->x = static_cast<int32_t>((static_cast<int64_t>(crop_region->left) + crop_region->right) / 2);
          centre->y = static_cast<int32_t>((static_cast<int64_t>(crop_region->top) + crop_region->bottom) / 2);
          crop_center = centre;
          KAV_LOG("Face Debug: crop_center->x = %d || crop_region->y = %d", crop_center->x, crop_center->y);
        } catch (const std::exception& e) {
          KAV_LOG("QK Debug: Exception occured during parsing metadata, %s", e.what());
        }
      }
      break;
    case iudl::CROP_CENTER:
      parse_kav_point_shared(data, size, crop_center);
      if (crop_center) {
        KAV_LOG("Face Debug: crop_center->x = %d || crop_region->y = %d", crop_center->x, crop_center->y);
      }
      break;
    case iudl::FACES:
      // For faces, size is their number. It is stored whether or not parsing succeeds, so n_faces
      // may exceed faces.size() and readers have to check both.
      n_faces = size;
      faces_valid = parse_kav_faces(data, size, faces);
      break;
    default:
      KAV_LOG("Face Debug: switch(datatype) default:.....");
      break;
  }
  return true;
}

bool FaceInfo::setImageSize(int width, int height) {
  // An existing size object is updated in place rather than replaced.
  if (!image_size) image_size = std::make_shared<kav::Size>();
  // A negative extent would wrap to an enormous unsigned size; it is no size at all.
  image_size->width = width > 0 ? static_cast<uint64_t>(width) : 0;
  image_size->height = height > 0 ? static_cast<uint64_t>(height) : 0;
  KAV_LOG("Face Debug: image_size (W x H) is %zu x %zu", static_cast<size_t>(image_size->width),
          static_cast<size_t>(image_size->height));
  return true;
}

bool FaceInfo::setImageOrientation(int orientation) {
  image_orientation = orientation;
  return true;
}

// Rewrites one face's bounds from active array coordinates to image coordinates. It first undoes
// the zoom of the crop region, then removes the margins the image does not cover, and finally
// scales to the image size. The result is false when there is no active array or no such face box.
// With an invalid array, image size or crop region it is true, but the bounds stay unconverted.
bool FaceInfo::convertRectActiveArrayBaseToImageBase(int face_index) {
  if (!active_array_size) return false;
  if (face_index < 0 || static_cast<std::size_t>(face_index) >= faces.size() || !faces[face_index].bounds) return false;
  uint64_t W = 0;
  uint64_t H = 0;
  image_extent(W, H);
  const bool array_bad = active_array_size->isInvalid();
  const bool image_bad = W == 0 || H == 0;
  const bool crop_bad = !crop_region || crop_region->isInvalid();
  if (array_bad || image_bad || crop_bad) {
    KAV_LOG("Face Debug: active_array_size->Invalid() || image_size->isEmpty() || crop_region->Invalid()...");
    if (array_bad) KAV_LOG("Face Debug: active_array_size->isInvalid()");
    if (image_bad) KAV_LOG("Face Debug: image_size->isEmpty()");
    if (crop_bad) KAV_LOG("Face Debug: crop_region->isInvalid()");
    return true;
  }

  kav::Rect& f = *faces[face_index].bounds;
  const kav::Rect& A = *active_array_size;
  const kav::Rect& C = *crop_region;
  KAV_LOG("Face Debug: (before conversion) before faces[%d](L,T:R,B) is %d , %d x %d , %d", face_index, f.left, f.top,
          f.right, f.bottom);
  // Both rectangles are valid, so every extent here is positive and fits an int.
  const int32_t aw = A.right - A.left;
  const int32_t ah = A.bottom - A.top;
  const int32_t cw = C.right - C.left;
  const int32_t ch = C.bottom - C.top;

  // A crop as wide or as high as the array counts as not zoomed, and this step is skipped.
  if (aw != cw && ah != ch) {
    const float zoom =
        std::min(static_cast<float>(aw) / static_cast<float>(cw), static_cast<float>(ah) / static_cast<float>(ch));
    KAV_LOG("Face Debug: zoomLevel = %0.4f", zoom);
    KAV_LOG("Face Debug: (activaArray != crop_region) before faces[%d](L,T:R,B) is %d , %d x %d , %d", face_index,
            f.left, f.top, f.right, f.bottom);
    // The centre always follows the crop region; should it be missing all the same, the region's
    // own centre is the one it would have carried.
    const int64_t px = crop_center ? crop_center->x : (static_cast<int64_t>(C.left) + C.right) / 2;
    const int64_t py = crop_center ? crop_center->y : (static_cast<int64_t>(C.top) + C.bottom) / 2;
    const float half_w = static_cast<float>(aw) * 0.5f;
    const float half_h = static_cast<float>(ah) * 0.5f;
    // Moves a coordinate relative to the crop's centre, enlarges it and puts it back around the
    // middle of the array. With an array 4000 wide, a crop centred at 2000 and zoom 2, the
    // coordinate 2500 becomes 2 * 500 + 2000 = 3000.
    auto zoomed = [zoom](int32_t v, int64_t centre, float half) {
      return truncate(zoom * static_cast<float>(v - centre) + half);
    };
    f.left = zoomed(f.left, px, half_w);
    f.right = zoomed(f.right, px, half_w);
    f.top = zoomed(f.top, py, half_h);
    f.bottom = zoomed(f.bottom, py, half_h);
    KAV_LOG("Face Debug: (activaArray != crop_region) after faces[%d](L,T:R,B) is %d , %d x %d , %d", face_index,
            f.left, f.top, f.right, f.bottom);
  }

  // Array units per image pixel. The smaller ratio makes the scaled image fit inside the array on
  // both axes, and what is left over is split into equal margins. An array of 4000 x 3000 and an
  // image of 2000 x 1000 give ratios 2 and 3, so scale is 2, the top margin (3000 - 2000) / 2 =
  // 500 and the left margin 0.
  const float scale =
      std::min(static_cast<float>(aw) / static_cast<float>(W), static_cast<float>(ah) / static_cast<float>(H));
  const int32_t top_margin = truncate((static_cast<float>(ah) - scale * static_cast<float>(H)) * 0.5f);
  const int32_t left_margin = truncate((static_cast<float>(aw) - scale * static_cast<float>(W)) * 0.5f);
  KAV_LOG("Face Debug: scaleRatio = %0.4f | topMargin = %d | leftMargin = %d", scale, top_margin, left_margin);
  f.left = saturate(static_cast<int64_t>(f.left) - left_margin);
  f.right = saturate(static_cast<int64_t>(f.right) - left_margin);
  f.top = saturate(static_cast<int64_t>(f.top) - top_margin);
  f.bottom = saturate(static_cast<int64_t>(f.bottom) - top_margin);
  KAV_LOG("Face Debug: (after margin) faces[%d](L,T:R,B) is %d , %d x %d , %d", face_index, f.left, f.top, f.right,
          f.bottom);

  // The part of the array the image covers, with the margin taken off both sides. In the example
  // above dh is 3000 - 1000 = 2000, so a top of 1500 is 1000 after the margin and 1000 * 1000 /
  // 2000 = 500 in the image. Should rounding leave no extent, scale_to_image gives 0.
  const int64_t dw = static_cast<int64_t>(A.right) - 2 * static_cast<int64_t>(left_margin) - A.left;
  const int64_t dh = static_cast<int64_t>(A.bottom) - 2 * static_cast<int64_t>(top_margin) - A.top;
  f.left = scale_to_image(W, f.left, dw);
  f.right = scale_to_image(W, f.right, dw);
  f.top = scale_to_image(H, f.top, dh);
  f.bottom = scale_to_image(H, f.bottom, dh);
  KAV_LOG("Face Debug: (conversion is completed!) faces[%d](L,T:R,B) is %d , %d x %d , %d", face_index, f.left, f.top,
          f.right, f.bottom);
  return true;
}

// A missing active array or crop region is logged here, but neither stops process on its own; the
// faces then keep their coordinates.
void FaceInfo::log_unusable(bool area_unusable) const {
  KAV_LOG("Face Debug: Process FaceInfo -  image_orientation %d, n_faces is %d", image_orientation, n_faces);
  if (faces.empty()) KAV_LOG("Face Debug: Process FaceInfo -  faces is NULL");
  if (!active_array_size) KAV_LOG("Face Debug: Process FaceInfo -  active_array_size is NULL");
  if (!image_size) KAV_LOG("Face Debug: Process FaceInfo -  image_size is NULL");
  if (area_unusable) KAV_LOG("Face Debug: Process FaceInfo -  image_size is too large");
  if (!crop_region) KAV_LOG("Face Debug: Process FaceInfo -  crop_region is NULL");
  KAV_LOG("Face Debug: the result of condition check for Process FaceInfo -  is false...");
}

// Converts the faces and selects the smallest one whose centre lies inside the margins. The result
// is always true; the outcome is in the three checks and salient_face_id. The checks are only ever
// raised here, so clear has to run before the next frame's faces. An unusable frame returns early
// and leaves all of them untouched.
bool FaceInfo::process() {
  uint64_t W = 0;
  uint64_t H = 0;
  image_extent(W, H);
  // The checks work on the frame area as an int; a size too large for it would overflow, so such a
  // frame is treated as one without a size. A zero extent fits and simply lets no face be chosen.
  const bool area_unusable = image_size && (W > static_cast<uint64_t>(kIntMax) || H > static_cast<uint64_t>(kIntMax) ||
                                            W * H > static_cast<uint64_t>(kIntMax));
  if (n_faces < 1 || faces.empty() || !image_size || area_unusable) {
    log_unusable(area_unusable);
    return true;
  }

  KAV_LOG("Face Debug: Process FaceInfo -  is called");
  const int width = static_cast<int>(W);
  const int height = static_cast<int>(H);
  // area_unusable has already ruled out products beyond the int range.
  const int area_all = width * height;
  const int mx = static_cast<int>(margin_ratio * static_cast<float>(width));
  const int my = static_cast<int>(margin_ratio * static_cast<float>(height));
  const Rectangle selection(mx, my, width - mx, height - my);
  // Starting from the whole frame means that a face must be smaller than the frame to be chosen.
  // Among equal areas the earlier face wins, as the comparison is strict.
  int smallest = area_all;
  int chosen = -1;

  // The count comes from the message and the list from the parser; they differ only when parsing
  // failed, and then only the faces actually held can be read.
  const std::size_t count = std::min(static_cast<std::size_t>(n_faces), faces.size());
  for (std::size_t idx = 0; idx < count; ++idx) {
    const int i = static_cast<int>(idx);
    // A reference to the stored pointer, so after the conversion below it shows the converted
    // corners.
    const std::shared_ptr<kav::Rect>& b = faces[idx].bounds;
    if (b) {
      KAV_LOG("Face Debug: Process FaceInfo -  faces[%d](L,T:R,B) is %d , %d x %d , %d", i, b->left, b->top, b->right,
              b->bottom);
    }
    // The result is not needed: a face that could not be converted is judged by its corners as
    // they are, and one without bounds is skipped next.
    convertRectActiveArrayBaseToImageBase(i);
    if (!b) {
      KAV_LOG("Face Debug: Skipping faces index %d due to active region filtering", i);
      continue;
    }
    const int cx = static_cast<int>((static_cast<int64_t>(b->left) + b->right) / 2);
    const int cy = static_cast<int>((static_cast<int64_t>(b->top) + b->bottom) / 2);
    if (!selection.contains(cx, cy)) {
      KAV_LOG("Face Debug: Skipping faces index %d due to active region filtering", i);
      continue;
    }
    const int64_t fw = static_cast<int64_t>(b->right) - b->left;
    const int64_t fh = static_cast<int64_t>(b->bottom) - b->top;
    // Worked out wide so that garbage corners cannot overflow. The area is the product of the two
    // extents as they stand: a box inverted on both axes measures like its upright twin.
    const __int128 face_area = static_cast<__int128>(fw) * fh;
    // A box that is empty or inverted on one axis has an area of zero or less and is passed over.
    // Being below smallest also guarantees that the area fits the int it is cast to.
    if (face_area > 0 && face_area < smallest) {
      KAV_LOG("Face Debug: minFaceSize is %d", static_cast<int>(face_area));
      smallest = static_cast<int>(face_area);
      chosen = i;
    }
  }

  KAV_LOG("Face Debug: minFaceSize is %d(%0.3f) on %d * %0.4f", smallest,
          static_cast<float>(smallest) / static_cast<float>(area_all), area_all, people_ratio);

  // Without a chosen face, smallest still holds the frame area, which says nothing about a face.
  if (chosen >= 0 && faces.size() == 1) {
    // chosen >= 0 proves that this only face has bounds, so the dereference holds.
    const UprightSpan span = upright_span(*faces[0].bounds, image_orientation, width, height);
    const int64_t s = span.start;
    const int64_t e = span.end;
    // With an extent of 480, a face from 100 to 220 leaves 260 below it, less than 3 * 120 + 3 =
    // 363, and passes. A face from 100 to 160 leaves 320 against 183 and does not.
    const int64_t extent = span.extent;
    // Upright, less than three face heights (plus a little) of frame remain below the face.
    if (smallest >= static_cast<int>(face_ratio * static_cast<float>(area_all)) && extent - e < 3 * (e - s) + 3) {
      face_check = true;
    }
    // The person check looks at the area alone, wherever the face lies in the frame.
    if (smallest >= static_cast<int>(person_ratio * static_cast<float>(area_all))) person_check = true;
  }

  const int threshold = static_cast<int>(people_ratio * static_cast<float>(area_all));
  // smallest is the least area among the faces considered, so when it reaches the threshold they
  // all do.
  if (chosen >= 0 && n_faces > 1 && smallest >= threshold) people_check = true;
  // A chosen face that is too small leaves no salient face. With none chosen the value is -1 on
  // either branch.
  salient_face_id = smallest >= threshold ? chosen : -1;
  return true;
}

int FaceInfo::getSalientFaceId() { return salient_face_id; }

Rectangle FaceInfo::getFaceBounds(int face_index) {
  // Both counts are tested because n_faces can exceed the faces held; a face without bounds gives
  // the zero box as well.
  if (face_index < 0 || face_index >= n_faces || static_cast<std::size_t>(face_index) >= faces.size() ||
      !faces[face_index].bounds) {
    return Rectangle(0, 0, 0, 0);
  }
  const kav::Rect& b = *faces[face_index].bounds;
  return Rectangle(to_rectangle_range(b.left), to_rectangle_range(b.top), to_rectangle_range(b.right),
                   to_rectangle_range(b.bottom));
}

// Builds an entity from a face under the requested category. Both failures are "Invalid" with
// score 0, but a bad index has a zero box while an unsupported category keeps the face's box.
Entity FaceInfo::getEntity(int face_id, iudl::SceneCategory category) {
  if (face_id < 0 || face_id >= n_faces) return Entity(iudl::SCENE_NONE, "Invalid", 0.0f, Rectangle(0, 0, 0, 0));
  const Rectangle box = getFaceBounds(face_id);
  const char* display = category_display(category);
  if (display == nullptr) return Entity(iudl::SCENE_NONE, "Invalid", 0.0f, box);
  const bool held = static_cast<std::size_t>(face_id) < faces.size();
  const int32_t score = held ? faces[face_id].score : 0;
  // The stored score is a percentage: 87 becomes 0.87.
  return Entity(category, display, static_cast<float>(score / 100.0), box);
}

bool FaceInfo::checkRoiSizePerson(const Entity& entity, float ratio) {
  uint64_t W = 0;
  uint64_t H = 0;
  image_extent(W, H);
  const float area = entity.box.Area();
  const double frame = static_cast<double>(W) * static_cast<double>(H);
  KAV_LOG("Face Debug: checkRoiSizePerson() ROI() is %0.3f", frame > 0.0 ? area / frame : 0.0);
  // Compared in double, since the product of two 64-bit extents may not fit an integer. Without an
  // image size the required area is 0, which a box of zero area meets too.
  return static_cast<double>(ratio) * static_cast<double>(W) * static_cast<double>(H) <= static_cast<double>(area);
}

bool FaceInfo::assertPersonBoxSize(Entity entity) {
  if (entity.scene_category != iudl::SCENE_PERSON) return false;
  return checkRoiSizePerson(entity, person_box_ratio);
}

// The box has to be in the same coordinates as the stored faces, unlike in assertPersonBoxSize,
// where only its area counts. It must first reach its own minimum share of the image, and then
// meeting one face is enough.
bool FaceInfo::assertPersonBoxOverlap(Entity entity) {
  if (entity.scene_category != iudl::SCENE_PERSON) return false;
  if (!checkRoiSizePerson(entity, person_overlap_ratio)) return false;
  const Rectangle& box = entity.box;
  for (const kav::Face& face : faces) {
    if (!face.bounds) continue;
    const kav::Rect& f = *face.bounds;
    // Shared edges count as meeting: a box ending at x = 100 meets a face starting at 100 if their
    // heights overlap.
    if (f.left <= box.right && f.right >= box.left && f.bottom >= box.top && f.top <= box.bottom) return true;
  }
  return false;
}

// Resets what belongs to one frame. The image size, active array, crop region and crop centre stay
// for the next one, whereas the orientation returns to 0 and has to be set again.
bool FaceInfo::clear() {
  faces.clear();
  faces_valid = false;
  face_check = false;
  person_check = false;
  people_check = false;
  n_faces = 0;
  // 0 is also a valid index, so after clear only faces_valid and n_faces tell that no face is
  // known.
  salient_face_id = 0;
  image_orientation = 0;
  return true;
}
