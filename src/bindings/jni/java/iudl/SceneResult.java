package iudl;

/** What {@code execute} made of a frame: a status (a {@link SceneDetector} code) and the records. */
public final class SceneResult {
  /**
   * {@link SceneDetector#OK} (tagged), {@link SceneDetector#DARK_FRAME} (one "Invalid" record),
   * {@link SceneDetector#FRAME_REFUSED} (no records), {@link SceneDetector#NOT_READY} or
   * {@link SceneDetector#BAD_ARGUMENT} (the records of the last frame are not repeated: none here).
   */
  public final int status;
  /** The frame's records, best first; empty unless the status is OK or DARK_FRAME. */
  public final SceneRecord[] records;

  SceneResult(int status, SceneRecord[] records) {
    this.status = status;
    this.records = records;
  }
}
