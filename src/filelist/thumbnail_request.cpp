/*
 * Passes range requests to a waiting thread and keeps only the newest, so a request not yet taken
 * is replaced rather than queued.
 */
#include "filelist/thumbnail_request.h"

ThumbnailRequestQueue::~ThumbnailRequestQueue() {
  Quit();
  wake_.Close();
}

void ThumbnailRequestQueue::Post(int first, int last, int perRow, int rowsPerPage) {
  const ThumbnailRequest request{first, last, perRow, rowsPerPage};
  std::lock_guard guard(lock_);
  // The direction is measured against the request the thread would otherwise have walked.
  const ThumbnailRequest& reference = pending_.IsSet() ? pending_ : lastTaken_;
  if (request == reference) return;
  if (pending_.IsSet()) lastTaken_ = pending_;
  // From first 40 to 20 is backward; an equal first with another end counts as forward.
  direction_ = request.first < reference.first ? kBackward : kForward;
  pending_ = request;
  wake_.Unlock();
}

bool ThumbnailRequestQueue::Wait(ThumbnailRequest& request, int& direction) {
  for (;;) {
    {
      std::lock_guard guard(lock_);
      if (pending_.IsSet()) {
        request = pending_;
        direction = direction_;
        lastTaken_ = pending_;
        pending_.Unset();
        return true;
      }
    }
    // Sleeps without holding `lock_`, which Post and Quit need in order to wake it; then
    // `pending_` is looked at again.
    wake_.Lock();
    if (IsQuitting()) return false;
  }
}

bool ThumbnailRequestQueue::HasPending() const {
  std::lock_guard guard(lock_);
  return pending_.IsSet();
}

void ThumbnailRequestQueue::Reset() {
  std::lock_guard guard(lock_);
  quit_.store(0, std::memory_order_release);
  direction_ = kNoDirection;
  pending_.Unset();
  lastTaken_.Unset();
}

void ThumbnailRequestQueue::Quit() {
  std::lock_guard guard(lock_);
  if (quit_.exchange(1, std::memory_order_acq_rel) == 0) wake_.Unlock();
}
