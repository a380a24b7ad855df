#pragma once

#include "iudl/SceneInfo.h"
#include "iudl/SceneTypes.h"

#define IUDL_EXPORT __attribute__((visibility("default")))

namespace iudl {

// What the camera application sees of the detector. Create one with SceneDetector_initialize,
// initialize it, hand it frames with execute, read the records of each frame, and release it with
// SceneDetector_destroy.
//
// No method throws: failures come back as return values (and a line in the log, tag
// "ZazivOrizudUZI_OVX").
//
// Threads. initialize, getSupportedSceneCategory, getIdleTime, getAccThreshold, getModelVersion
// and the destruction belong to the application's control thread. execute and setSceneInfo belong
// to one frame thread (it may be the control thread): one frame at a time, the metadata of a frame
// sent before its execute on the same thread. getTopNSceneInfo and getFrameTagsSceneInfo may be
// called from any thread, also while a frame runs: they copy under the detector's result lock.
// Frames that do come from two threads at once (a frame run from the completion callback while
// the frame thread runs one, say) take turns: the second waits for the first, in the order they
// came, and setSceneInfo waits for a running frame too.
//
// The slot order of the virtual operations is part of the ABI: never reorder, insert or remove.
class IUDL_EXPORT SceneDetectorAbstract {
 public:
  // Waits for a model loading that is still running, and for a completion callback that is
  // running, to end (see SceneDetector_destroy).
  virtual ~SceneDetectorAbstract() = default;

  // Starts loading the models of a mode and returns at once; the outcome arrives through the
  // callback. The two shorter forms use the model path "/system/qelm/image_understanding/db/"
  // and mode OVX.
  //
  // model_path: the model directory, ending in "/" (a module's name is appended to it as it
  // stands: "models" + "ovx_classifier" would look for "modelsovx_classifier"). Each module of the
  // mode is looked for in <model_path><module>/ first, then under the device's fixed roots
  // /system/qelm/image_understanding/db/, /system/etc/qelm/image_understanding/db/,
  // /vendor/qelm/image_understanding/db/ and /vendor/etc/qelm/image_understanding/db/. A relative
  // path is taken relative to the process's working directory, as is a relative "model_path" in
  // a module's info file. The text is copied; a null pointer counts as an empty path.
  //
  // Returns 1 when the loading was started: the callback will be called exactly once for it.
  // Returns 0, calls no callback and leaves the current models in place when refused:
  //   - an initialization is still in progress (a call made from inside the callback counts as
  //     one and is always refused);
  //   - the detector is already initialized successfully for the same model_path (compared byte
  //     for byte; the mode is not compared);
  //   - model_path is empty or null;
  //   - the loading could not be started (no thread, an exception; logged).
  // A refused call changes nothing: the running models, their mode and version, and what
  // getModelVersion and getSupportedSceneCategory answer stay those of the last accepted call.
  // After a success, a call with another path reloads; after a failure, any call starts again.
  // While a new loading runs, frames are refused.
  //
  // callback(ok, mode): ok is true when every model of the mode opened (frames are accepted from
  // then on), false when one failed, timed out or the version has no tagger; mode is the Mode
  // passed to this call, as int. A null callback is allowed: the loading still runs, unreported.
  // Which thread calls it:
  //   - modes OVX, OVX_VIDEO and OVX_FRAME: a thread of the library's, the one whose model open
  //     finished last (or the watchdog of an open that ran past its time budget); if every model
  //     has opened before initialize's own work is done, or the loading fails to start (no tagger
  //     for the version, an exception), the thread that called initialize, before initialize
  //     returns;
  //   - mode CH: the detector's own initialization thread, with no lock of the detector held.
  // From inside the callback the application may call execute, every query and
  // SceneDetector_destroy on this detector; initialize is refused there (returns 0, changes
  // nothing) and accepted again once the callback has returned. Keep the callback short: it
  // holds up the library's thread (or the initialize call) it runs on, and a destroy from another
  // thread waits for it.
  // Whatever the callback throws, a standard exception or not, is caught and logged by the
  // library ("Exception - ..."); it ends no thread, does not change the outcome reported, and an
  // initialize that called the callback itself still returns 1. Better not to throw all the same:
  // whatever the callback had left to do is skipped.
  // A detector destroyed before its callback has been called (modes OVX, OVX_VIDEO, OVX_FRAME;
  // in mode CH destroy waits for the loading and its report) may never call it.
  virtual int initialize(void (*callback)(bool, int)) = 0;
  virtual int initialize(void (*callback)(bool, int), const char* model_path) = 0;
  virtual int initialize(void (*callback)(bool, int), const char* model_path, Mode mode) = 0;

  // Tags one frame and stores its records, replacing those of the previous frame.
  //
  // buffer: width x height pixels in the given format, rows packed (no row stride), read only
  // during the call and not kept: NV21 and NV12 width * height * 3 / 2 bytes (width and height
  // even), RGBA width * height * 4, BGR width * height * 3. Any other format value is taken as
  // BGR.
  // orientation: the clockwise angle, 0, 90, 180 or 270, by which the frame must be turned to be
  // upright (any other value counts as 0). The records' boxes are nevertheless in the coordinates
  // of the frame as handed in.
  //
  // Returns 1 when the frame was tagged; its records can then be read (at least one: a frame
  // where nothing is found gives one "Invalid" record). Returns 0 when:
  //   - the frame cannot be held: null buffer, a side of 0 or less, an odd side for NV21/NV12,
  //     sizes whose bytes do not fit in memory (records unchanged);
  //   - initialization has not reported success (records unchanged);
  //   - the frame is dark: the library's own test, before any network runs; one "Invalid" record
  //     of SCENE_NONE is stored;
  //   - a network's tagging could not be done at all (the pipeline threw; logged): no records.
  // A network that fails its run on the frame (the runtime's execute or an output layer missing)
  // does not make execute return 0: the frame returns 1 with the one "Invalid" record of a frame
  // where nothing is found.
  // The face metadata sent with setSceneInfo is used for this frame and forgotten when it ends,
  // however it ends (refused, failed, dark or tagged).
  virtual int execute(char* buffer, int width, int height, int orientation, ImageFormat format) = 0;

  // Copies the record of rank n (1 = best) of the last frame into info and returns 1; the category
  // SCENE_INVALID_TEXT is reported as SCENE_TEXT here. Returns 0 and leaves info untouched when n
  // is below 1, the detector is not initialized (or is initializing again), or the frame has fewer
  // than n records.
  virtual int getTopNSceneInfo(int n, SceneInfo& info) = 0;

  // Copies the records of the last frame, best first, into infos. count goes in as the number of
  // records infos has room for and comes back as the number copied: min(room, records stored), 0
  // when it went in below 1 or infos is null. When it comes back equal to the room, there may be
  // more records. Returns 1 (0, with count 0, only if the copy itself failed). Categories are as
  // stored (SCENE_INVALID_TEXT included); the initialization state is not checked.
  virtual int getFrameTagsSceneInfo(int& count, SceneInfo* infos) = 0;

  // Writes the categories the current model version can report into categories (room for
  // SCENE_SUPPORTED_CATEGORIES_MAX ints; null writes nothing) and returns how many, 0 for a
  // version without a list; -1 if a list were longer than SCENE_SUPPORTED_CATEGORIES_MAX (no
  // shipped version's is). Follows the version of the last accepted initialize call. Control
  // thread only.
  virtual int getSupportedSceneCategory(int* categories) = 0;

  // Hands in one record of the camera's metadata for the next frame. Send the records the frame
  // has before its execute, on the thread that calls execute. All values little-endian, packed:
  //
  //   ACTIVE_ARRAY_SIZE  16 bytes: the sensor's active pixel array as a rectangle (below).
  //   IMAGE_SIZE         16 bytes: uint64 width, uint64 height of the camera image. execute
  //                      replaces it with the frame's own width and height.
  //   CROP_REGION        16 bytes: the zoom crop region as a rectangle, in active-array
  //                      coordinates; also sets the crop centre to its middle.
  //   CROP_CENTER        8 bytes: a point, int32 x then int32 y.
  //   FACES              size face records of 48 bytes each, back to back:
  //                        offset  0  the face box, a rectangle in active-array coordinates
  //                        offset 16  int32 score, percent 0..100
  //                        offset 20  int32 face id (kept, not used)
  //                        offset 24  left eye, offset 32 right eye, offset 40 mouth: points
  //                                   (kept, not used)
  //   A rectangle is four int32 in the order bottom, left, right, top (not left, top, right,
  //   bottom): 16 bytes.
  //
  // size: for FACES the number of faces (not bytes: the library reads 48 * size bytes, so a byte
  // count reads far past the buffer); for every other kind any positive number (the record's
  // length is fixed). The bytes are copied; data need not outlive the call.
  //
  // The geometry records (active array, image size, crop region and centre) stay until replaced;
  // the faces are forgotten at the end of every frame, so send them again before each frame.
  // Faces are turned into results in modes OVX and OVX_VIDEO only; the face boxes are converted
  // through the active array, the crop region and the image size, so send the geometry too.
  //
  // Returns 1 when the record was stored, and for any other kind (ignored). Returns 0 for a
  // null data pointer or a size of 0 or less, which also forgets the faces sent so far for the
  // frame (a way to say "no faces").
  virtual int setSceneInfo(char* data, int size, MetaInfo kind) = 0;

  // The pause, in milliseconds, to leave between two frames: 1000 for versions V2 and V3, 0 for
  // every other version. Follows the version of the last accepted initialize call.
  virtual int getIdleTime() = 0;

  // A fixed accuracy threshold kept for compatibility: always 1.
  virtual int getAccThreshold() = 0;

  // The tagger version read from the model at the last accepted initialize call (V5 before the
  // first; see Version for how it is read).
  virtual Version getModelVersion() = 0;
};

}  // namespace iudl

extern "C" {
// Creates a detector, not yet initialized (call initialize next). Returns null when it cannot be
// created. Release it with SceneDetector_destroy, never with delete from another library.
IUDL_EXPORT iudl::SceneDetectorAbstract* SceneDetector_initialize();
// Destroys a detector made by SceneDetector_initialize; a null pointer is ignored. Waits for a
// model loading that is still running to end, and for a completion callback running on another
// thread (a frame it runs included) to return. Copy what you need of the records' display_string
// texts first: they go with the detector.
// May be called from inside the completion callback: the detector, its networks and the inference
// runtime are released before it returns, and after that the callback may do anything that does
// not touch this detector (another detector may be created and initialized). Once the callback
// returns, the library's thread it ran on only returns through the library and ends; that takes
// no time worth waiting for, but the application cannot know when it has happened, so after a
// destroy from inside the callback the library must not be unloaded (dlclose). To unload it,
// destroy every detector from a thread of the application's own, outside any callback: that
// destroy waits for every thread of the library to end.
IUDL_EXPORT void SceneDetector_destroy(iudl::SceneDetectorAbstract* detector);
}
