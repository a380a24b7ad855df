// The progress bar as a terminal receives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "ProgressBar.h"

using namespace scene_detect;

namespace {

// A stream in memory, read back as a string.
class MemoryStream {
 public:
  // The stream stores its buffer address and length through these two pointers. data_ and size_
  // are declared before file_ so that their initial values are set first and cannot overwrite what
  // the stream writes.
  MemoryStream() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    // Closing comes first because it may still flush and move the buffer. The buffer then belongs
    // to the caller and has to be freed.
    std::fclose(file_);
    std::free(data_);
  }
  std::FILE* file() { return file_; }
  std::string text() {
    // data_ and size_ are up to date only after a flush or close, so reading them without this
    // could miss recent output.
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

int count(const std::string& text, const std::string& what) {
  int n = 0;
  // Moves on by one character after each match, so overlapping matches would count as well.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(ProgressBar, RedrawsAFewTimesASecondAndEndsAtTheTotal) {
  MemoryStream out;
  {
    ProgressBar bar(out.file(), true);
    // A video of 795 frames processed far faster than the interval.
    for (long done = 0; done < 795; ++done) bar.update(done, 795, "clip.mp4");
    bar.finish(795, 795);
  }
  const std::string text = out.text();
  // 795 updates may cause at most three drawings, which leaves room for one redraw if the machine
  // is slow.
  EXPECT_LE(count(text, "\r["), 3) << "one drawing at the start, one at the end";
  EXPECT_LT(text.size(), 400u);
  EXPECT_NE(text.find("795/795"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n') << "the finished bar stays on its own line";
}

TEST(ProgressBar, RedrawsAgainOnceTheIntervalHasPassed) {
  MemoryStream out;
  ProgressBar bar(out.file(), true, std::chrono::milliseconds(20));
  bar.update(0, 10, "a");
  bar.update(1, 10, "a");
  // Sleeps for twice the 20 ms interval, so the third update is due, while the second came too
  // soon and 1/10 is not drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  bar.update(2, 10, "b");
  const std::string text = out.text();
  EXPECT_EQ(count(text, "\r["), 2);
  EXPECT_NE(text.find("0/10"), std::string::npos);
  EXPECT_EQ(text.find("1/10"), std::string::npos);
  EXPECT_NE(text.find("2/10"), std::string::npos);
}

TEST(ProgressBar, OtherLinesNeverShareTheBarsRow) {
  MemoryStream out;
  ProgressBar bar(out.file(), true);
  bar.update(3, 10, "x.png");
  bar.interrupt([&out] { std::fputs("library line\n", out.file()); });
  // Nothing drawn: the next line is written as it is.
  bar.interrupt([&out] { std::fputs("second line\n", out.file()); });
  const std::string text = out.text();
  // The erase sequence appears once, ahead of the first line. The second line follows directly,
  // since the bar was already gone.
  EXPECT_NE(text.find("\r\033[Klibrary line\nsecond line\n"), std::string::npos) << text;

  MemoryStream off;
  ProgressBar disabled(off.file(), false);
  disabled.update(1, 2, "x");
  disabled.interrupt([&off] { std::fputs("line\n", off.file()); });
  disabled.finish(2, 2);
  EXPECT_EQ(off.text(), "line\n");
}

TEST(ProgressBar, ExclusiveWorkKeepsOtherWritersOutEvenWithoutABar) {
  // While a picture is decoded with standard error caught, a library line from another thread
  // must wait rather than be caught with the decoder's.
  for (const bool enabled : {false, true}) {
    MemoryStream out;
    ProgressBar bar(out.file(), enabled);
    std::string order;
    std::mutex order_mutex;
    std::thread writer;
    bar.exclusive([&] {
      writer = std::thread([&] {
        bar.interrupt([&] {
          std::lock_guard<std::mutex> lock(order_mutex);
          order += "line;";
        });
      });
      // Gives the writer time to reach interrupt while the exclusive work is still running. If it
      // were not held back, "line;" would come first.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard<std::mutex> lock(order_mutex);
      order += "decoded;";
    });
    // The join has to come after exclusive returns: the writer waits for that to end, so joining
    // inside would block both.
    writer.join();
    EXPECT_EQ(order, "decoded;line;") << (enabled ? "with" : "without") << " a bar";
  }
}
