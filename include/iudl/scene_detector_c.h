/* The scene detector for C callers (C99 and later, and C++): an opaque handle, result codes instead
 * of 0/1, records copied into the caller's storage, and a completion callback that carries the
 * caller's own pointer. It sits on top of the C++ facade (SceneDetectorAbstract.h) and behaves as
 * that facade does except where this header says otherwise; the two may be used side by side, but
 * a handle is reached through these functions only.
 *
 * Every function checks what it is given: a null handle or pointer, a negative or zero size, sizes
 * whose byte counts do not fit in memory, a value outside its list. Such a call changes nothing and
 * returns SCENE_DETECTOR_BAD_ARGUMENT; nothing crashes and no exception leaves the library (a
 * failure of the library's own, such as memory running out, is SCENE_DETECTOR_FAILED).
 *
 * Threads (as for the C++ facade):
 *   - control thread: scene_detector_create, scene_detector_initialize,
 *     scene_detector_supported_categories, scene_detector_idle_time, scene_detector_model_version,
 *     scene_detector_destroy;
 *   - one frame thread (it may be the control thread), one frame at a time:
 *     scene_detector_set_metadata and scene_detector_execute, a frame's metadata before its execute;
 *   - any thread, also while a frame runs: scene_detector_get_records (it waits for a running
 *     execute to end), scene_detector_library_version and scene_detector_pack_yuv420_888.
 * Destroy a handle only when no other call on it is running or can still start.
 *
 * Log lines go to Android's log, tag "ZazivOrizudUZI_OVX", as for the C++ facade.
 */
#ifndef IUDL_SCENE_DETECTOR_C_H
#define IUDL_SCENE_DETECTOR_C_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define SCENE_DETECTOR_API __attribute__((visibility("default")))
#else
#define SCENE_DETECTOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A detector. Made by scene_detector_create, released by scene_detector_destroy. */
typedef struct SceneDetectorHandle scene_detector;

/* What a call did. Every function that returns a status returns one of these. */
typedef enum scene_detector_status {
  /* Done. For scene_detector_execute: the frame was tagged and has at least one record (a frame
   * where nothing is found has one "Invalid" record). */
  SCENE_DETECTOR_OK = 0,
  /* scene_detector_execute: the frame is too dark to tag (the library's own test, before any
   * network runs). It has one record: "Invalid", category SCENE_DETECTOR_CATEGORY_NONE. */
  SCENE_DETECTOR_DARK_FRAME = 1,
  /* scene_detector_execute: the frame was well formed but could not be tagged (a network failed
   * on it). It has no records. */
  SCENE_DETECTOR_FRAME_REFUSED = 2,
  /* scene_detector_execute: no models are ready: initialization has not been started, has not
   * reported yet, has failed, or a new one is running. The records of the last frame stay. */
  SCENE_DETECTOR_NOT_READY = 3,
  /* A null handle or pointer, a size of zero or below, a size too large, a buffer too short, or a
   * value outside its list. Nothing was done. */
  SCENE_DETECTOR_BAD_ARGUMENT = 4,
  /* scene_detector_initialize: refused; no callback will come and the current models stay. An
   * initialization is still running or its report is still due (a call from inside the callback
   * counts as one), the detector is already initialized for the same model directory, or the
   * loading could not be started (no thread; logged). */
  SCENE_DETECTOR_REFUSED = 5,
  /* The library could not do it for a reason of its own (no memory, no thread); logged. */
  SCENE_DETECTOR_FAILED = 6
} scene_detector_status;

/* Working modes (scene_detector_initialize); the values of iudl::Mode. */
enum {
  SCENE_DETECTOR_MODE_OVX = 0, /* classifier and detector; scores reported as 0 */
  SCENE_DETECTOR_MODE_CH = 1,  /* verifier only */
  /* classifier and detector, of which only the classifier's info file is read; scores reported as 0 */
  SCENE_DETECTOR_MODE_OVX_VIDEO = 2,
  SCENE_DETECTOR_MODE_OVX_FRAME = 3 /* every tag of the frame with its score; no face results */
};

/* Frame layouts (scene_detector_execute); the values of iudl::ImageFormat. Rows are packed.
 *   NV21  width x height bytes of Y, then height / 2 rows of width bytes of interleaved V, U
 *         pairs. Decoded as full range (Y, U, V over 0..255, BT.601), as camera previews deliver
 *         it.
 *   NV12  the same with U before V in each pair, but decoded as video range (Y 16..235, U and V
 *         16..240, BT.601): a full-range NV12 frame comes out with stretched contrast and may be
 *         tagged differently from the same frame as NV21. Swap the chroma bytes and pass NV21 for
 *         full-range data.
 *   RGBA  4 bytes a pixel (alpha ignored).   BGR  3 bytes a pixel.
 * Width and height must be even for NV21 and NV12. */
enum {
  SCENE_DETECTOR_FORMAT_NV21 = 0,
  SCENE_DETECTOR_FORMAT_RGBA = 1,
  SCENE_DETECTOR_FORMAT_BGR = 2,
  SCENE_DETECTOR_FORMAT_NV12 = 3
};

/* Camera metadata kinds (scene_detector_set_metadata); the values of iudl::MetaInfo. */
enum {
  SCENE_DETECTOR_META_ACTIVE_ARRAY_SIZE = 0, /* 16 bytes: a rectangle */
  SCENE_DETECTOR_META_IMAGE_SIZE = 1,        /* 16 bytes: uint64 width, uint64 height */
  SCENE_DETECTOR_META_CROP_REGION = 2,       /* 16 bytes: a rectangle */
  SCENE_DETECTOR_META_CROP_CENTER = 3,       /* 8 bytes: int32 x, int32 y */
  SCENE_DETECTOR_META_FACES = 4              /* 48 bytes per face */
};
/* Bytes of one face record of SCENE_DETECTOR_META_FACES. */
#define SCENE_DETECTOR_FACE_RECORD_SIZE 48

/* Result categories (scene_detector_record.category); the values of iudl::SceneCategory. */
enum {
  SCENE_DETECTOR_CATEGORY_NONE = 0,
  SCENE_DETECTOR_CATEGORY_FOOD = 1,
  SCENE_DETECTOR_CATEGORY_TEXT = 2,
  SCENE_DETECTOR_CATEGORY_PERSON = 3,
  SCENE_DETECTOR_CATEGORY_FLOWER = 4,
  SCENE_DETECTOR_CATEGORY_TREE = 5,
  SCENE_DETECTOR_CATEGORY_MOUNTAIN = 6,
  SCENE_DETECTOR_CATEGORY_MOUNTAIN_GREEN = 7,
  SCENE_DETECTOR_CATEGORY_MOUNTAIN_FALL = 8,
  SCENE_DETECTOR_CATEGORY_ANIMAL = 9,
  SCENE_DETECTOR_CATEGORY_SUNRISE_SUNSET = 10,
  SCENE_DETECTOR_CATEGORY_BEACH = 11,
  SCENE_DETECTOR_CATEGORY_SKY = 12,
  SCENE_DETECTOR_CATEGORY_SNOW = 13,
  SCENE_DETECTOR_CATEGORY_NIGHTVIEW = 14,
  SCENE_DETECTOR_CATEGORY_WATERFALL = 15,
  SCENE_DETECTOR_CATEGORY_BIRD = 16,
  SCENE_DETECTOR_CATEGORY_CITYSTREET = 17,
  SCENE_DETECTOR_CATEGORY_HOMEINDOOR = 18,
  SCENE_DETECTOR_CATEGORY_WATERSIDE = 19,
  SCENE_DETECTOR_CATEGORY_SCENERY = 20,
  SCENE_DETECTOR_CATEGORY_GREENERY = 21,
  SCENE_DETECTOR_CATEGORY_BABY = 22,
  SCENE_DETECTOR_CATEGORY_CAT = 23,
  SCENE_DETECTOR_CATEGORY_DOG = 24,
  SCENE_DETECTOR_CATEGORY_CLOTHING = 25,
  SCENE_DETECTOR_CATEGORY_DRINK = 26,
  SCENE_DETECTOR_CATEGORY_PEOPLE = 27,
  SCENE_DETECTOR_CATEGORY_RESTAURANT_INDOOR = 28,
  SCENE_DETECTOR_CATEGORY_STAGE = 29,
  SCENE_DETECTOR_CATEGORY_VEHICLE = 30,
  SCENE_DETECTOR_CATEGORY_TREE_GREEN = 31,
  SCENE_DETECTOR_CATEGORY_SKY_BLUE = 32,
  SCENE_DETECTOR_CATEGORY_SKY_GREY = 33,
  SCENE_DETECTOR_CATEGORY_SKYSCRAPER = 34,
  SCENE_DETECTOR_CATEGORY_CITY = 35,
  SCENE_DETECTOR_CATEGORY_SHOE_DISP = 36,
  SCENE_DETECTOR_CATEGORY_SHOE_ON = 37,
  SCENE_DETECTOR_CATEGORY_FACE = 38,
  SCENE_DETECTOR_CATEGORY_FACEWITHTEXT = 39,
  SCENE_DETECTOR_CATEGORY_INVALID_TEXT = 41
};
/* Room, in int32_t, that scene_detector_supported_categories may need. */
#define SCENE_DETECTOR_SUPPORTED_CATEGORIES_MAX 39

/* Model versions (scene_detector_model_version): the values of iudl::Version, or this one. */
#define SCENE_DETECTOR_VERSION_NONE 0

/* Bytes of scene_detector_record.name, its terminating NUL included. */
#define SCENE_DETECTOR_NAME_SIZE 32

/* One result of a frame, copied out of the detector: nothing in it points into the library. */
typedef struct scene_detector_record {
  int32_t category; /* a SCENE_DETECTOR_CATEGORY_ value, as stored (INVALID_TEXT included) */
  int32_t score;    /* percent, 0..100; 0 for every record in modes OVX and OVX_VIDEO */
  /* The box of a result from an object or a face, in pixels of the frame as it was handed to
   * scene_detector_execute (before the orientation is applied); all 0 for a whole-frame result. */
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  /* The display tag ("Sky_Blue", "Person", "Invalid", ...), NUL-terminated; a longer tag would be
   * cut to SCENE_DETECTOR_NAME_SIZE - 1 bytes (no tag of a shipped taxonomy is that long). */
  char name[SCENE_DETECTOR_NAME_SIZE];
} scene_detector_record;

/* Called once for each scene_detector_initialize that returned SCENE_DETECTOR_OK: ok is 1 when
 * every model of the mode opened (frames are tagged from then on), 0 when one failed or timed
 * out; mode is the mode passed; user is the pointer passed. It runs on a thread of the library's,
 * or inside scene_detector_initialize before it returns; from it the application may call
 * scene_detector_execute, every query and scene_detector_destroy on this handle (then it must not
 * use the handle after), but scene_detector_initialize is refused there. Keep it short. */
typedef void (*scene_detector_callback)(scene_detector* detector, int ok, int mode, void* user);

/* A new detector, not yet initialized, or NULL when it cannot be made (no memory, or 64 handles
 * are alive at once: the callbacks are told apart through a table of that size). */
SCENE_DETECTOR_API scene_detector* scene_detector_create(void);

/* Releases a detector and everything it holds; NULL is ignored. Waits for a running model loading
 * to end first (a report still due may come, on a library thread, before this returns; none comes
 * after). May be called from inside the completion callback. Records copied out stay valid: they
 * are the caller's. */
SCENE_DETECTOR_API void scene_detector_destroy(scene_detector* detector);

/* Starts loading the models of a mode from model_dir and returns at once; the callback reports the
 * outcome. model_dir is the directory holding one subdirectory per module (ovx_classifier/,
 * ovx_detector/, or ovx_verifier/ in mode CH); a missing trailing "/" is added. The text is
 * copied. callback may be NULL (the loading still runs, unreported); user is handed to it as is.
 * Returns SCENE_DETECTOR_OK (the callback will come exactly once), SCENE_DETECTOR_REFUSED (see
 * there) or SCENE_DETECTOR_BAD_ARGUMENT (null handle, null or empty model_dir, mode outside the
 * four). */
SCENE_DETECTOR_API scene_detector_status scene_detector_initialize(scene_detector* detector, const char* model_dir,
                                                                   int mode, scene_detector_callback callback,
                                                                   void* user);

/* Hands in one camera metadata record for the next frame; the bytes are copied. The layouts are
 * those of SceneDetectorAbstract::setSceneInfo (little-endian, packed; a rectangle is int32
 * bottom, left, right, top). size is in bytes: exactly 16 (8 for CROP_CENTER), or for FACES a
 * multiple of SCENE_DETECTOR_FACE_RECORD_SIZE. FACES with size 0 (data may be NULL) forgets the
 * faces sent so far for the frame. Faces are forgotten after every frame; the geometry stays.
 * Returns SCENE_DETECTOR_OK or SCENE_DETECTOR_BAD_ARGUMENT. */
SCENE_DETECTOR_API scene_detector_status scene_detector_set_metadata(scene_detector* detector, int kind,
                                                                     const void* data, size_t size);

/* Tags one frame and stores its records, replacing those of the last frame. buffer holds size
 * bytes, at least the frame's (NV21, NV12 width * height * 3 / 2; RGBA width * height * 4; BGR
 * width * height * 3); it is read during the call only. orientation is the clockwise turn, 0, 90,
 * 180 or 270, that makes the frame upright.
 * Returns SCENE_DETECTOR_OK, SCENE_DETECTOR_DARK_FRAME, SCENE_DETECTOR_FRAME_REFUSED,
 * SCENE_DETECTOR_NOT_READY or SCENE_DETECTOR_BAD_ARGUMENT (null handle or buffer, a side of 0 or
 * less, an odd side for NV21 or NV12, a frame too large to hold, size below the frame's bytes, an
 * orientation or format outside its list); see each code for what the records hold after it. */
SCENE_DETECTOR_API scene_detector_status scene_detector_execute(scene_detector* detector, const void* buffer,
                                                                size_t size, int32_t width, int32_t height,
                                                                int32_t orientation, int format);

/* Copies the records of the last frame, best first, into records (room for capacity of them) and
 * sets *count to the number copied and, when total is not NULL, *total to the number the frame
 * has. records may be NULL when capacity is 0 (to ask for the total). Categories are as stored:
 * SCENE_DETECTOR_CATEGORY_INVALID_TEXT is not rewritten. Before any frame the count is 0.
 * Returns SCENE_DETECTOR_OK or SCENE_DETECTOR_BAD_ARGUMENT (null handle or count, records NULL
 * with capacity above 0). */
SCENE_DETECTOR_API scene_detector_status scene_detector_get_records(scene_detector* detector,
                                                                    scene_detector_record* records, size_t capacity,
                                                                    size_t* count, size_t* total);

/* The pause to leave between frames, in milliseconds, into *milliseconds: 1000 for model versions
 * V2 and V3, 0 for the others. Follows the last accepted initialization (V5 before any). */
SCENE_DETECTOR_API scene_detector_status scene_detector_idle_time(scene_detector* detector, int32_t* milliseconds);

/* The version of the models frames are tagged with, an iudl::Version value, into *version; or
 * SCENE_DETECTOR_VERSION_NONE when there are none: before the first initialization has reported
 * success, after one failed, and while a new one runs. */
SCENE_DETECTOR_API scene_detector_status scene_detector_model_version(scene_detector* detector, int32_t* version);

/* The categories the models in use can report: the first min(capacity, number) of them into
 * categories, the number copied into *count and, when total is not NULL, their number into
 * *total (at most SCENE_DETECTOR_SUPPORTED_CATEGORIES_MAX). No models in use (as for
 * scene_detector_model_version): none. categories may be NULL when capacity is 0. */
SCENE_DETECTOR_API scene_detector_status scene_detector_supported_categories(scene_detector* detector,
                                                                             int32_t* categories, size_t capacity,
                                                                             size_t* count, size_t* total);

/* The library's version, "MAJOR.MINOR.PATCH": a static string, never NULL, never to be freed. */
SCENE_DETECTOR_API const char* scene_detector_library_version(void);

/* One plane of an Android YUV_420_888 image, as Image.getPlanes() describes it. */
typedef struct scene_detector_plane {
  const uint8_t* data;  /* the plane's first byte (ByteBuffer position 0) */
  size_t size;          /* bytes readable from data on (the ByteBuffer's remaining bytes) */
  int32_t row_stride;   /* bytes from one row to the next */
  int32_t pixel_stride; /* bytes from one sample to the next in a row: 1 planar, 2 interleaved */
} scene_detector_plane;

/* Packs a YUV_420_888 image of width x height (both even) into packed NV21 (nv21 must hold
 * width * height * 3 / 2 bytes; nv21_size says how many it holds), reading only bytes inside the
 * three planes: the last row of a plane may end right after its last sample, and the U and V
 * planes of an interleaved image may overlap. The planes must not overlap nv21.
 * Returns SCENE_DETECTOR_OK or SCENE_DETECTOR_BAD_ARGUMENT (a null pointer, a bad side or stride,
 * a plane too short for its strides, nv21 too short). */
SCENE_DETECTOR_API scene_detector_status scene_detector_pack_yuv420_888(int32_t width, int32_t height,
                                                                        const scene_detector_plane* y,
                                                                        const scene_detector_plane* u,
                                                                        const scene_detector_plane* v, uint8_t* nv21,
                                                                        size_t nv21_size);

#ifdef __cplusplus
}
#endif

#endif /* IUDL_SCENE_DETECTOR_C_H */
