package iudl;

/** One result of a frame, copied out of the library. */
public final class SceneRecord {
  /** The scene category, a value of the library's SceneCategory list (38 Face, 10 Sunrise_Sunset, ...). */
  public final int category;
  /** The display tag: "Sky_Blue", "Person", "Invalid", ... */
  public final String name;
  /** Score in percent; 0 for every record in modes OVX and OVX_VIDEO. */
  public final int score;
  /**
   * The box of a result from an object or a face, in pixels of the frame as handed to execute
   * (before the orientation is applied); all 0 for a whole-frame result.
   */
  public final int x;

  public final int y;
  public final int width;
  public final int height;

  SceneRecord(int category, String name, int score, int x, int y, int width, int height) {
    this.category = category;
    this.name = name;
    this.score = score;
    this.x = x;
    this.y = y;
    this.width = width;
    this.height = height;
  }

  @Override
  public String toString() {
    return "category " + category + " text \"" + name + "\" score " + score + " box " + x + " " + y + " " + width
        + " " + height;
  }
}
