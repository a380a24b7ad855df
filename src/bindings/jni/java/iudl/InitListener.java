package iudl;

/**
 * Hears how the initialization of a {@link SceneDetector} ended: once for each {@code initialize}
 * that returned {@link SceneDetector#OK}.
 */
public interface InitListener {
  /**
   * Called on a thread of the library's (attached to the virtual machine for the call), or inside
   * {@code initialize} before it returns. Keep it short. It may call {@code execute}, the queries
   * and {@code close} on the detector; {@code initialize} is refused there. An exception it throws
   * is printed and dropped.
   *
   * @param ok true when every model opened: frames are tagged from now on
   * @param mode the mode passed to {@code initialize}
   */
  void onInitialized(boolean ok, int mode);
}
