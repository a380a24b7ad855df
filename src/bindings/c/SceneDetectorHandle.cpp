#include "SceneDetectorHandle.h"

void SceneDetectorHandle::read_records(std::vector<iudl::SceneInfo>& records) {
  // The facade copies at most the room it is given and says nothing of the rest: grow until the
  // copy leaves room over. A frame has a few dozen records at most; the bound only stops a loop.
  constexpr std::size_t kMostRecords = 1 << 16;
  std::size_t room = 64;
  for (;;) {
    records.resize(room);
    int count = static_cast<int>(room);
    detector.getFrameTagsSceneInfo(count, records.data());
    const std::size_t copied = count > 0 ? static_cast<std::size_t>(count) : 0;
    if (copied < room || room >= kMostRecords) {
      records.resize(copied);
      return;
    }
    room *= 2;
  }
}
