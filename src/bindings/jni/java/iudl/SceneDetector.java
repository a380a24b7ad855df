package iudl;

import java.nio.ByteBuffer;

/**
 * The scene detector for a Java or Kotlin application: create, {@link #initialize}, hand it
 * preview frames with {@link #execute} or {@link #executeYuv420888}, {@link #close}.
 *
 * <p>Threads: {@code initialize}, the queries and {@code close} belong to one control thread;
 * {@code execute}, {@code executeYuv420888} and {@code setMetadata} to one frame thread, one frame
 * at a time. Close only when no frame runs any more; {@code close} waits for a model loading that is
 * still running. Calls on a closed detector answer {@link #BAD_ARGUMENT} (or nothing).
 *
 * <p>The native library is {@code libscene_detector_jni.so}, beside {@code libscene_detector.so}.
 */
public final class SceneDetector implements AutoCloseable {
  /** Working modes. */
  public static final int MODE_OVX = 0;
  public static final int MODE_CH = 1;
  public static final int MODE_OVX_VIDEO = 2;
  public static final int MODE_OVX_FRAME = 3;

  /** Status codes, as the C interface's (scene_detector_c.h says what each means). */
  public static final int OK = 0;
  public static final int DARK_FRAME = 1;
  public static final int FRAME_REFUSED = 2;
  public static final int NOT_READY = 3;
  public static final int BAD_ARGUMENT = 4;
  public static final int REFUSED = 5;
  public static final int FAILED = 6;

  /** Metadata kinds for {@link #setMetadata}. */
  public static final int META_ACTIVE_ARRAY_SIZE = 0;
  public static final int META_IMAGE_SIZE = 1;
  public static final int META_CROP_REGION = 2;
  public static final int META_CROP_CENTER = 3;
  public static final int META_FACES = 4;

  /** What {@link #modelVersion} answers while no models are in use. */
  public static final int VERSION_NONE = 0;

  static {
    System.loadLibrary("scene_detector_jni");
  }

  private long handle;

  /** A detector without models; {@link #initialize} next. */
  public SceneDetector() {
    handle = nativeCreate();
    if (handle == 0) {
      throw new IllegalStateException("the scene detector could not be created");
    }
  }

  /**
   * Starts loading the models of a mode from a directory holding one subdirectory per module; the
   * listener (may be null) hears the outcome once if this returns {@link #OK}. Also {@link
   * #REFUSED} (a loading still running, or the directory already in use), {@link #BAD_ARGUMENT}.
   */
  public int initialize(String modelDirectory, int mode, InitListener listener) {
    return nativeInitialize(handle(), modelDirectory, mode, listener);
  }

  /**
   * Tags one packed NV21 frame (width * height * 3 / 2 bytes at least; width and height even),
   * turned clockwise by orientation (0, 90, 180, 270) to be upright.
   */
  public SceneResult execute(byte[] nv21, int width, int height, int orientation) {
    final long h = handle();
    return result(h, nativeExecute(h, nv21, width, height, orientation));
  }

  /**
   * Tags one YUV_420_888 image given as its three planes (as {@code Image.getPlanes()} hands them
   * out: direct buffers with their row and pixel strides). The planes are packed into NV21 in
   * native code, reading only the bytes between each buffer's position and its limit.
   */
  public SceneResult executeYuv420888(ByteBuffer y, int yRowStride, int yPixelStride, ByteBuffer u, int uRowStride,
      int uPixelStride, ByteBuffer v, int vRowStride, int vPixelStride, int width, int height, int orientation) {
    if (y == null || u == null || v == null) {
      return new SceneResult(BAD_ARGUMENT, new SceneRecord[0]);
    }
    final long h = handle();
    return result(h,
        nativeExecuteYuv420888(h, y, y.position(), y.remaining(), yRowStride, yPixelStride, u, u.position(),
            u.remaining(), uRowStride, uPixelStride, v, v.position(), v.remaining(), vRowStride, vPixelStride, width,
            height, orientation));
  }

  /**
   * Hands in one camera metadata record for the next frame (byte layouts as in the C interface);
   * {@code setMetadata(META_FACES, null)} forgets the faces sent for the frame.
   */
  public int setMetadata(int kind, byte[] data) {
    return nativeSetMetadata(handle(), kind, data);
  }

  /** The version of the models in use (the library's Version values), or {@link #VERSION_NONE}. */
  public int modelVersion() {
    return nativeModelVersion(handle());
  }

  /** Milliseconds to leave between frames. */
  public int idleTimeMillis() {
    return nativeIdleTime(handle());
  }

  /** The categories the models in use can report (empty while none are in use). */
  public int[] supportedCategories() {
    return nativeSupportedCategories(handle());
  }

  /** The native library's version, "MAJOR.MINOR.PATCH". */
  public static String libraryVersion() {
    return nativeLibraryVersion();
  }

  /** Releases the native detector; waits for a model loading still running. Safe to call twice. */
  @Override
  public void close() {
    final long h;
    synchronized (this) {
      h = handle;
      handle = 0;
    }
    // Not under the lock: the listener of a loading that is still running may call back in.
    if (h != 0) {
      nativeDestroy(h);
    }
  }

  private synchronized long handle() {
    return handle;
  }

  private static SceneResult result(long h, int status) {
    final boolean hasRecords = status == OK || status == DARK_FRAME;
    return new SceneResult(status, hasRecords ? nativeRecords(h) : new SceneRecord[0]);
  }

  private static native long nativeCreate();

  private static native void nativeDestroy(long handle);

  private static native int nativeInitialize(long handle, String modelDirectory, int mode, InitListener listener);

  private static native int nativeExecute(long handle, byte[] nv21, int width, int height, int orientation);

  private static native int nativeExecuteYuv420888(long handle, ByteBuffer y, int yPosition, int yRemaining,
      int yRowStride, int yPixelStride, ByteBuffer u, int uPosition, int uRemaining, int uRowStride, int uPixelStride,
      ByteBuffer v, int vPosition, int vRemaining, int vRowStride, int vPixelStride, int width, int height,
      int orientation);

  private static native SceneRecord[] nativeRecords(long handle);

  private static native int nativeSetMetadata(long handle, int kind, byte[] data);

  private static native int nativeModelVersion(long handle);

  private static native int nativeIdleTime(long handle);

  private static native int[] nativeSupportedCategories(long handle);

  private static native String nativeLibraryVersion();
}
