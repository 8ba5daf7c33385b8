#pragma once
// BitmapReleaser: frees the bitmaps the image history lets go of, and the pictures the viewer
// stops showing, on a thread of its own. A full-size photograph is tens of megabytes whose
// pages the system takes several milliseconds to give back (tens on a busy machine); the edit
// that discards the redo steps or drops old ones, or the step to the next picture, should not
// wait for that. The thread starts with the first object handed over and is stopped and
// joined, everything freed, when the releaser goes.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace viewer {

class BitmapReleaser {
 public:
  BitmapReleaser() = default;
  ~BitmapReleaser();
  BitmapReleaser(const BitmapReleaser&) = delete;
  BitmapReleaser& operator=(const BitmapReleaser&) = delete;

  // The caller's hold on `object` is let go of soon, off the calling thread (at once when no
  // thread can be started); the last hold frees it there, so only objects that may end on any
  // thread are handed over.
  void Release(std::shared_ptr<const void> object);
  // Returns once every object handed over so far is let go of.
  void Flush();

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<std::shared_ptr<const void>> queue_;
  bool freeing_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace viewer
