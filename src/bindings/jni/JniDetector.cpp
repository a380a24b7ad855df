#include "JniDetector.h"

namespace {

// The invocation interface differs in one pointer type between the NDK's jni.h and the JDK's.
jint attach(JavaVM* vm, JNIEnv** env) {
#ifdef __ANDROID__
  return vm->AttachCurrentThread(env, nullptr);
#else
  return vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr);
#endif
}

}  // namespace

JniDetector::~JniDetector() {
  // The library's threads have been joined: no report can still read the listener.
  scene_detector_destroy(detector_);
  if (listener_ == nullptr) return;
  JNIEnv* env = nullptr;
  if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) env->DeleteGlobalRef(listener_);
}

scene_detector_status JniDetector::initialize(JNIEnv* env, const char* model_dir, int mode, jobject listener) {
  jobject fresh = listener != nullptr ? env->NewGlobalRef(listener) : nullptr;
  if (listener != nullptr && fresh == nullptr) return SCENE_DETECTOR_FAILED;
  jobject previous = nullptr;
  {
    const std::lock_guard<std::mutex> lock(listener_mutex_);
    previous = listener_;
    listener_ = fresh;
  }
  const scene_detector_status status = scene_detector_initialize(detector_, model_dir, mode, &report, this);
  if (status != SCENE_DETECTOR_OK) {
    // Nothing will report to the new listener; the one before stays (a report may still be due).
    const std::lock_guard<std::mutex> lock(listener_mutex_);
    listener_ = previous;
    previous = fresh;
  }
  if (previous != nullptr) env->DeleteGlobalRef(previous);
  return status;
}

void JniDetector::report(scene_detector*, int ok, int mode, void* user) {
  auto* self = static_cast<JniDetector*>(user);
  JavaVM* const vm = self->vm_;
  JNIEnv* env = nullptr;
  bool attached = false;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED) {
    if (attach(vm, &env) != JNI_OK) return;
    attached = true;
  }
  jobject listener = nullptr;
  {
    const std::lock_guard<std::mutex> lock(self->listener_mutex_);
    if (self->listener_ != nullptr) listener = env->NewLocalRef(self->listener_);
  }
  if (listener != nullptr) {
    jclass type = env->GetObjectClass(listener);
    jmethodID on_initialized = env->GetMethodID(type, "onInitialized", "(ZI)V");
    // The listener may close the detector: nothing of self is touched after this call.
    if (on_initialized != nullptr) env->CallVoidMethod(listener, on_initialized, ok != 0 ? JNI_TRUE : JNI_FALSE, mode);
    if (env->ExceptionCheck()) {
      // Nobody above a library thread could catch it; and initialize's caller did not throw it.
      env->ExceptionDescribe();
      env->ExceptionClear();
    }
    env->DeleteLocalRef(type);
    env->DeleteLocalRef(listener);
  }
  if (attached) vm->DetachCurrentThread();
}
