#pragma once
// The slide show's render thread: it draws the coming slide (decoding it at the show's size)
// while the current one is on screen, so a step never waits for a decode it could have done
// earlier. It touches nothing but the job it is given and the picture it makes, which it
// hands over under its mutex; it reports a finished job through `done`, which the show turns
// into a queued call on its own thread.
#include <QImage>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/wintypes.h"

namespace viewer {

class SlideRenderThread {
 public:
  using Job = std::function<QImage()>;
  using Done = std::function<void(int ticket)>;

  explicit SlideRenderThread(Done done);
  SlideRenderThread(const SlideRenderThread&) = delete;
  SlideRenderThread& operator=(const SlideRenderThread&) = delete;
  ~SlideRenderThread();

  bool Start();
  // Abandons any job (waiting until the thread is idle), then starts this one.
  void Post(int ticket, Job job);
  // Abandons any job and waits until the thread is idle: afterwards nothing it was given is
  // in use and no earlier result will be handed over.
  void Abort();
  // The picture of a finished job with this ticket, once.
  bool Take(int ticket, QImage& out);
  // Abort, quit, and wait for the thread to end. Safe to call more than once.
  void Quit();

 private:
  static int Main(void* self);
  void Run();

  Done done_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  Job job_;
  int jobTicket_ = 0;
  bool busy_ = false;
  bool quit_ = false;
  int generation_ = 0;  // bumped by every abort; a result of an older generation is dropped
  QImage result_;
  int resultTicket_ = 0;
  bool hasResult_ = false;
  DWORD thread_ = 0;
};

}  // namespace viewer
