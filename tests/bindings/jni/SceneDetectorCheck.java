import iudl.InitListener;
import iudl.SceneDetector;
import iudl.SceneRecord;
import iudl.SceneResult;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The Java binding as an application uses it, on the demo models: initialize with a listener, a
 * packed NV21 frame and the same frame as YUV_420_888 planes, the queries, bad arguments, close.
 *
 * <p>java -Djava.library.path=LIBDIR -cp JARS SceneDetectorCheck MODEL_DIR FRAME.nv21 WIDTH HEIGHT
 * VERSION
 */
public final class SceneDetectorCheck {
  private static int failures = 0;

  private static void check(boolean condition, String what) {
    if (!condition) {
      System.err.println("check failed: " + what);
      ++failures;
    }
  }

  /** Waits for the one report of an initialization. */
  private static final class Waiter implements InitListener {
    final CountDownLatch done = new CountDownLatch(1);
    final AtomicInteger calls = new AtomicInteger();
    volatile boolean ok;

    @Override
    public void onInitialized(boolean ok, int mode) {
      this.ok = ok;
      calls.incrementAndGet();
      done.countDown();
    }

    boolean await() throws InterruptedException {
      return done.await(30, TimeUnit.SECONDS) && ok;
    }
  }

  private static String describe(SceneRecord[] records) {
    final StringBuilder out = new StringBuilder();
    for (SceneRecord r : records) {
      out.append(r).append('\n');
    }
    return out.toString();
  }

  /**
   * The frame as a camera's ImageReader hands it out: a Y plane with padded rows, and one
   * interleaved V/U buffer with padded rows whose V and U planes are views one byte apart, each
   * ending at its last sample.
   */
  private static ByteBuffer[] planes(byte[] nv21, int width, int height, int stride) {
    final ByteBuffer y = ByteBuffer.allocateDirect(stride * (height - 1) + width);
    for (int row = 0; row < height; ++row) {
      y.position(row * stride);
      y.put(nv21, row * width, width);
    }
    y.position(0);
    final ByteBuffer vu = ByteBuffer.allocateDirect(stride * (height / 2 - 1) + width);
    for (int row = 0; row < height / 2; ++row) {
      vu.position(row * stride);
      vu.put(nv21, width * height + row * width, width);
    }
    vu.position(0);
    vu.limit(vu.capacity() - 1);
    final ByteBuffer v = vu.slice();
    vu.position(1);
    vu.limit(vu.capacity());
    final ByteBuffer u = vu.slice();
    return new ByteBuffer[] {y, u, v};
  }

  public static void main(String[] args) throws Exception {
    final String models = args[0];
    final byte[] frame = Files.readAllBytes(Paths.get(args[1]));
    final int width = Integer.parseInt(args[2]);
    final int height = Integer.parseInt(args[3]);
    check(SceneDetector.libraryVersion().equals(args[4]), "library version " + SceneDetector.libraryVersion());

    try (SceneDetector detector = new SceneDetector()) {
      check(detector.modelVersion() == SceneDetector.VERSION_NONE, "no model version before initialize");
      check(detector.execute(frame, width, height, 0).status == SceneDetector.NOT_READY, "not ready");

      final Waiter waiter = new Waiter();
      check(detector.initialize(models, SceneDetector.MODE_OVX, waiter) == SceneDetector.OK, "initialize");
      check(waiter.await(), "models opened");
      check(detector.initialize(models, SceneDetector.MODE_OVX, new Waiter()) == SceneDetector.REFUSED,
          "the same directory again is refused");
      check(detector.modelVersion() == 10, "model version V8: " + detector.modelVersion());
      check(detector.supportedCategories().length == 37, "37 categories");
      check(detector.idleTimeMillis() == 0, "no idle time");

      final ByteBuffer[] p = planes(frame, width, height, width + 64);
      for (int orientation : new int[] {0, 90}) {
        final SceneResult packed = detector.execute(frame, width, height, orientation);
        check(packed.status == SceneDetector.OK, "tagged, orientation " + orientation);
        check(packed.records.length >= 1 && packed.records[0].name.equals("Sunrise_Sunset"),
            "Sunrise_Sunset first: " + describe(packed.records));
        final SceneResult planar = detector.executeYuv420888(p[0], width + 64, 1, p[1], width + 64, 2, p[2],
            width + 64, 2, width, height, orientation);
        check(planar.status == SceneDetector.OK, "YUV_420_888 tagged");
        check(describe(planar.records).equals(describe(packed.records)),
            "YUV_420_888 gives the NV21 records: " + describe(planar.records));
      }
      System.out.print(describe(detector.execute(frame, width, height, 0).records));

      // Bad arguments: answered with the code, never a crash.
      final List<Integer> bad = new ArrayList<>();
      bad.add(detector.execute(null, width, height, 0).status);
      bad.add(detector.execute(new byte[10], width, height, 0).status);
      bad.add(detector.execute(frame, width + 1, height, 0).status);
      bad.add(detector.execute(frame, width, -height, 0).status);
      bad.add(detector.execute(frame, Integer.MAX_VALUE, Integer.MAX_VALUE, 0).status);
      bad.add(detector.execute(frame, width, height, 45).status);
      final ByteBuffer heap = ByteBuffer.wrap(frame);
      bad.add(detector.executeYuv420888(heap, width, 1, heap, width, 2, heap, width, 2, width, height, 0).status);
      bad.add(detector.executeYuv420888(null, width, 1, p[1], width + 64, 2, p[2], width + 64, 2, width, height, 0)
                  .status);
      final ByteBuffer shortY = p[0].duplicate();
      shortY.limit(shortY.capacity() - 1);
      bad.add(detector.executeYuv420888(shortY, width + 64, 1, p[1], width + 64, 2, p[2], width + 64, 2, width,
                          height, 0)
                  .status);
      bad.add(detector.executeYuv420888(p[0], width + 64, 1, p[1], width + 64, 2, p[2], width + 64, 2,
                          Integer.MAX_VALUE - 1, height, 0)
                  .status);
      bad.add(detector.setMetadata(SceneDetector.META_FACES, new byte[47]));
      bad.add(detector.setMetadata(SceneDetector.META_CROP_CENTER, new byte[16]));
      bad.add(detector.setMetadata(9, new byte[16]));
      bad.add(detector.initialize(null, SceneDetector.MODE_OVX, null));
      bad.add(detector.initialize(models, 7, null));
      for (int i = 0; i < bad.size(); ++i) {
        check(bad.get(i) == SceneDetector.BAD_ARGUMENT, "bad argument case " + i + " answered " + bad.get(i));
      }
      check(detector.setMetadata(SceneDetector.META_FACES, new byte[48]) == SceneDetector.OK, "one face");
      check(detector.setMetadata(SceneDetector.META_FACES, null) == SceneDetector.OK, "no faces");

      detector.close();
      check(detector.execute(frame, width, height, 0).status == SceneDetector.BAD_ARGUMENT, "closed");
      check(detector.modelVersion() == SceneDetector.VERSION_NONE, "closed: no version");
    }

    // A listener that closes its detector from inside the report.
    final SceneDetector closing = new SceneDetector();
    final CountDownLatch closed = new CountDownLatch(1);
    final AtomicBoolean reported = new AtomicBoolean();
    check(closing.initialize(models, SceneDetector.MODE_OVX_FRAME, (ok, mode) -> {
      reported.set(ok && mode == SceneDetector.MODE_OVX_FRAME);
      closing.close();
      closed.countDown();
    }) == SceneDetector.OK, "initialize the detector to close");
    check(closed.await(30, TimeUnit.SECONDS) && reported.get(), "closed from its listener");
    check(closing.execute(frame, width, height, 0).status == SceneDetector.BAD_ARGUMENT, "closed from listener");
    closing.close();

    if (failures != 0) {
      System.err.println(failures + " checks failed");
      System.exit(1);
    }
    System.out.println("all checks passed");
  }
}
