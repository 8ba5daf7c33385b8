/*
 * Runs one picture job at a time on a worker thread. Post stores a job and wakes Run, which
 * executes it without the mutex, stores the picture and reports the ticket; Take then collects it.
 * Raising generation_ makes a running job's result stale, but the job itself is not interrupted,
 * so Post, Abort and Quit wait until it returns.
 */
#include "viewer/slideshow/render_thread.h"

#include "foundation/threads/thread_lib.h"

namespace viewer {

namespace ThreadLib = foundation::ThreadLib;

SlideRenderThread::SlideRenderThread(Done done) : done_(std::move(done)) {}

SlideRenderThread::~SlideRenderThread() {
  Quit();
}

bool SlideRenderThread::Start() {
  if (thread_) return true;
  thread_ = ThreadLib::CreateThread(&SlideRenderThread::Main, this, 1);
  if (!thread_) return false;
  ThreadLib::SetThreadName(thread_, "SlideShowRender");
  ThreadLib::ResumeThread(thread_);
  return true;
}

void SlideRenderThread::Post(int ticket, Job job) {
  std::unique_lock lock(mutex_);
  // Raised before the wait, so that Run drops the picture of the job still running instead of
  // storing it.
  ++generation_;
  idle_.wait(lock, [&] { return !busy_; });
  hasResult_ = false;
  result_ = QImage();
  job_ = std::move(job);
  jobTicket_ = ticket;
  wake_.notify_all();
}

void SlideRenderThread::Abort() {
  std::unique_lock lock(mutex_);
  ++generation_;
  job_ = nullptr;
  idle_.wait(lock, [&] { return !busy_; });
  hasResult_ = false;
  result_ = QImage();
}

bool SlideRenderThread::Take(int ticket, QImage& out) {
  std::lock_guard lock(mutex_);
  if (!hasResult_ || resultTicket_ != ticket) return false;
  out = std::move(result_);
  result_ = QImage();
  hasResult_ = false;
  return true;
}

void SlideRenderThread::Quit() {
  {
    std::unique_lock lock(mutex_);
    if (!thread_) return;
    ++generation_;
    job_ = nullptr;
    quit_ = true;
    wake_.notify_all();
  }
  // The mutex is free here because Run needs it to see quit_ and leave its loop.
  ThreadLib::WaitForThreadExit(thread_, -1);
  std::lock_guard lock(mutex_);
  thread_ = 0;
  result_ = QImage();
  hasResult_ = false;
}

int SlideRenderThread::Main(void* self) {
  static_cast<SlideRenderThread*>(self)->Run();
  return 1;
}

void SlideRenderThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || job_ != nullptr; });
    if (quit_) break;
    Job job = std::move(job_);
    // A moved-from std::function has no specified state; clearing it keeps the wait above from
    // finding the same job again.
    job_ = nullptr;
    const int ticket = jobTicket_;
    const int generation = generation_;
    busy_ = true;
    lock.unlock();
    QImage picture = job();
    lock.lock();
    busy_ = false;
    // If a Post or Abort raised generation_ from 4 to 5 during the job, the picture begun under 4
    // is discarded and not reported.
    const bool current = generation == generation_ && !quit_;
    if (current) {
      result_ = std::move(picture);
      resultTicket_ = ticket;
      hasResult_ = true;
    }
    idle_.notify_all();
    if (current && done_) {
      // The callback runs unlocked, so it can call Take without a deadlock.
      lock.unlock();
      done_(ticket);
      lock.lock();
    }
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace viewer
