// The native methods of iudl.SceneDetector, over the C interface. Every array, buffer and size
// from Java is checked here or by the C interface; what does not fit is answered with
// SCENE_DETECTOR_BAD_ARGUMENT, never a crash. No C++ exception reaches the virtual machine.
#include <jni.h>

#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "JniDetector.h"
#include "iudl/scene_detector_c.h"

namespace {

JavaVM* g_vm = nullptr;
// iudl.SceneRecord and its constructor (category, name, score, x, y, width, height).
jclass g_record_class = nullptr;
jmethodID g_record_init = nullptr;

JniDetector* peer(jlong handle) { return reinterpret_cast<JniDetector*>(static_cast<std::intptr_t>(handle)); }

// The records of the last frame as a SceneRecord[]; null (with a Java exception pending) when the
// virtual machine is out of memory.
jobjectArray records_of(JNIEnv* env, scene_detector* detector) {
  size_t total = 0, count = 0;
  std::vector<scene_detector_record> records;
  if (scene_detector_get_records(detector, nullptr, 0, &count, &total) == SCENE_DETECTOR_OK && total > 0) {
    records.resize(total);
    if (scene_detector_get_records(detector, records.data(), records.size(), &count, nullptr) != SCENE_DETECTOR_OK) {
      count = 0;
    }
    records.resize(count);
  }
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(records.size()), g_record_class, nullptr);
  if (out == nullptr) return nullptr;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const scene_detector_record& r = records[i];
    jstring name = env->NewStringUTF(r.name);
    if (name == nullptr) return nullptr;
    jobject record =
        env->NewObject(g_record_class, g_record_init, r.category, name, r.score, r.x, r.y, r.width, r.height);
    if (record == nullptr) return nullptr;
    env->SetObjectArrayElement(out, static_cast<jsize>(i), record);
    env->DeleteLocalRef(record);
    env->DeleteLocalRef(name);
  }
  return out;
}

// One plane of a YUV_420_888 image from a direct ByteBuffer and the part [position, position +
// remaining) of it that Java says holds the plane. False when the buffer is not direct or the part
// lies outside it.
bool plane_of(JNIEnv* env, jobject buffer, jint position, jint remaining, jint row_stride, jint pixel_stride,
              scene_detector_plane& plane) {
  if (buffer == nullptr || position < 0 || remaining < 0) return false;
  auto* base = static_cast<const std::uint8_t*>(env->GetDirectBufferAddress(buffer));
  const jlong capacity = env->GetDirectBufferCapacity(buffer);
  if (base == nullptr || capacity < 0 || static_cast<jlong>(position) + remaining > capacity) return false;
  plane = {base + position, static_cast<size_t>(remaining), row_stride, pixel_stride};
  return true;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  jclass record = env->FindClass("iudl/SceneRecord");
  if (record == nullptr) return JNI_ERR;
  g_record_class = static_cast<jclass>(env->NewGlobalRef(record));
  env->DeleteLocalRef(record);
  g_record_init = env->GetMethodID(g_record_class, "<init>", "(ILjava/lang/String;IIIII)V");
  if (g_record_class == nullptr || g_record_init == nullptr) return JNI_ERR;
  g_vm = vm;
  return JNI_VERSION_1_6;
}

JNIEXPORT jlong JNICALL Java_iudl_SceneDetector_nativeCreate(JNIEnv*, jclass) {
  scene_detector* detector = scene_detector_create();
  if (detector == nullptr) return 0;
  JniDetector* native = new (std::nothrow) JniDetector(g_vm, detector);
  if (native == nullptr) {
    scene_detector_destroy(detector);
    return 0;
  }
  return static_cast<jlong>(reinterpret_cast<std::intptr_t>(native));
}

JNIEXPORT void JNICALL Java_iudl_SceneDetector_nativeDestroy(JNIEnv*, jclass, jlong handle) { delete peer(handle); }

JNIEXPORT jint JNICALL Java_iudl_SceneDetector_nativeInitialize(JNIEnv* env, jclass, jlong handle, jstring model_dir,
                                                                jint mode, jobject listener) {
  if (handle == 0 || model_dir == nullptr) return SCENE_DETECTOR_BAD_ARGUMENT;
  const char* dir = env->GetStringUTFChars(model_dir, nullptr);
  if (dir == nullptr) return SCENE_DETECTOR_FAILED;
  const scene_detector_status status = peer(handle)->initialize(env, dir, mode, listener);
  env->ReleaseStringUTFChars(model_dir, dir);
  return status;
}

JNIEXPORT jint JNICALL Java_iudl_SceneDetector_nativeExecute(JNIEnv* env, jclass, jlong handle, jbyteArray nv21,
                                                             jint width, jint height, jint orientation) {
  if (handle == 0 || nv21 == nullptr) return SCENE_DETECTOR_BAD_ARGUMENT;
  const jsize length = env->GetArrayLength(nv21);
  jbyte* bytes = env->GetByteArrayElements(nv21, nullptr);
  if (bytes == nullptr) return SCENE_DETECTOR_FAILED;
  // The C interface checks the sides, the orientation and that the array holds the frame.
  const scene_detector_status status =
      scene_detector_execute(peer(handle)->detector(), bytes, static_cast<size_t>(length), width, height, orientation,
                             SCENE_DETECTOR_FORMAT_NV21);
  env->ReleaseByteArrayElements(nv21, bytes, JNI_ABORT);
  return status;
}

JNIEXPORT jint JNICALL Java_iudl_SceneDetector_nativeExecuteYuv420888(
    JNIEnv* env, jclass, jlong handle, jobject y, jint y_position, jint y_remaining, jint y_row_stride,
    jint y_pixel_stride, jobject u, jint u_position, jint u_remaining, jint u_row_stride, jint u_pixel_stride,
    jobject v, jint v_position, jint v_remaining, jint v_row_stride, jint v_pixel_stride, jint width, jint height,
    jint orientation) {
  if (handle == 0 || width <= 0 || height <= 0) return SCENE_DETECTOR_BAD_ARGUMENT;
  scene_detector_plane planes[3];
  if (!plane_of(env, y, y_position, y_remaining, y_row_stride, y_pixel_stride, planes[0]) ||
      !plane_of(env, u, u_position, u_remaining, u_row_stride, u_pixel_stride, planes[1]) ||
      !plane_of(env, v, v_position, v_remaining, v_row_stride, v_pixel_stride, planes[2])) {
    return SCENE_DETECTOR_BAD_ARGUMENT;
  }
  // Both sides are positive ints: their product fits in 64 bits; a frame too large to hold is
  // refused before anything is allocated.
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) / 2 * 3;
  if (static_cast<std::int64_t>(width) * height > INT_MAX || (width | height) % 2 != 0) {
    return SCENE_DETECTOR_BAD_ARGUMENT;
  }
  JniDetector* native = peer(handle);
  std::vector<std::uint8_t>& nv21 = native->nv21();
  try {
    nv21.resize(static_cast<std::size_t>(bytes));
  } catch (const std::bad_alloc&) {
    return SCENE_DETECTOR_FAILED;
  }
  const scene_detector_status packed =
      scene_detector_pack_yuv420_888(width, height, &planes[0], &planes[1], &planes[2], nv21.data(), nv21.size());
  if (packed != SCENE_DETECTOR_OK) return packed;
  return scene_detector_execute(native->detector(), nv21.data(), nv21.size(), width, height, orientation,
                                SCENE_DETECTOR_FORMAT_NV21);
}

JNIEXPORT jobjectArray JNICALL Java_iudl_SceneDetector_nativeRecords(JNIEnv* env, jclass, jlong handle) {
  if (handle == 0) return env->NewObjectArray(0, g_record_class, nullptr);
  return records_of(env, peer(handle)->detector());
}

JNIEXPORT jint JNICALL Java_iudl_SceneDetector_nativeSetMetadata(JNIEnv* env, jclass, jlong handle, jint kind,
                                                                 jbyteArray data) {
  if (handle == 0) return SCENE_DETECTOR_BAD_ARGUMENT;
  scene_detector* detector = peer(handle)->detector();
  if (data == nullptr) return scene_detector_set_metadata(detector, kind, nullptr, 0);
  const jsize length = env->GetArrayLength(data);
  jbyte* bytes = env->GetByteArrayElements(data, nullptr);
  if (bytes == nullptr) return SCENE_DETECTOR_FAILED;
  const scene_detector_status status = scene_detector_set_metadata(detector, kind, bytes, static_cast<size_t>(length));
  env->ReleaseByteArrayElements(data, bytes, JNI_ABORT);
  return status;
}

JNIEXPORT jint JNICALL Java_iudl_SceneDetector_nativeModelVersion(JNIEnv*, jclass, jlong handle) {
  int32_t version = SCENE_DETECTOR_VERSION_NONE;
  if (handle == 0 || scene_detector_model_version(peer(handle)->detector(), &version) != SCENE_DETECTOR_OK) {
    return SCENE_DETECTOR_VERSION_NONE;
  }
  return version;
}

JNIEXPORT jint JNICALL Java_iudl_SceneDetector_nativeIdleTime(JNIEnv*, jclass, jlong handle) {
  int32_t milliseconds = 0;
  if (handle == 0 || scene_detector_idle_time(peer(handle)->detector(), &milliseconds) != SCENE_DETECTOR_OK) return 0;
  return milliseconds;
}

JNIEXPORT jintArray JNICALL Java_iudl_SceneDetector_nativeSupportedCategories(JNIEnv* env, jclass, jlong handle) {
  int32_t categories[SCENE_DETECTOR_SUPPORTED_CATEGORIES_MAX] = {};
  size_t count = 0;
  if (handle != 0) {
    scene_detector_supported_categories(peer(handle)->detector(), categories, SCENE_DETECTOR_SUPPORTED_CATEGORIES_MAX,
                                        &count, nullptr);
  }
  jintArray out = env->NewIntArray(static_cast<jsize>(count));
  if (out != nullptr && count > 0) env->SetIntArrayRegion(out, 0, static_cast<jsize>(count), categories);
  return out;
}

JNIEXPORT jstring JNICALL Java_iudl_SceneDetector_nativeLibraryVersion(JNIEnv* env, jclass) {
  return env->NewStringUTF(scene_detector_library_version());
}

}  // extern "C"
