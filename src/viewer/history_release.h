#pragma once
// BitmapReleaser: frees the bitmaps the image history lets go of on a thread of its own. A
// full-size photograph is tens of megabytes whose pages the system takes several
// milliseconds to give back; the edit that discards the redo steps or drops old ones should
// not wait for that. The thread starts with the first bitmap handed over and is stopped and
// joined, every bitmap freed, when the releaser goes.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "imaging/dib.h"

namespace viewer {

class BitmapReleaser {
 public:
  BitmapReleaser() = default;
  ~BitmapReleaser();
  BitmapReleaser(const BitmapReleaser&) = delete;
  BitmapReleaser& operator=(const BitmapReleaser&) = delete;

  // `dib` is freed soon, off the calling thread (at once when no thread can be started).
  void Release(std::unique_ptr<imaging::Dib> dib);
  // Returns once every bitmap handed over so far is freed.
  void Flush();

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<std::unique_ptr<imaging::Dib>> queue_;
  bool freeing_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace viewer
