/*
 * Carries results and progress from a producer to a consumer through a bounded queue that blocks
 * both ways: Push waits while it is full, Pop while it is empty. A message holds a data pointer, a
 * status and a percentage. The data belongs to the queue from a successful Insert until Remove
 * hands it over or the queue frees it. A nonzero status or EndProducer marks the producer ended;
 * Pop then drains what is left and returns null instead of waiting. QueryHandle closes a queue
 * left idle, and a later Remove reopens it unless the producer has ended.
 */
#include "catalog/storage/query_result_queue.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <new>

#include "catalog/storage/date_count_map.h"
#include "platform/thread.h"
#include "resources/strings.h"

namespace catalog {
namespace {

// Each signal is released once per thread counted as waiting; the maximum only has to be
// above any number of threads that can wait at once.
constexpr int kMaxWaiters = INT_MAX / 2;

void DeleteObject(void* p) {
  delete static_cast<QueryResultData*>(p);
}
void DeleteText(void* p) {
  delete static_cast<std::string*>(p);
}
void DeleteTexts(void* p) {
  delete static_cast<QueryTextsRecord*>(p);
}
void DeleteDateCounts(void* p) {
  delete static_cast<DateCountMap*>(p);
}

// The cast to DWORD and back keeps negative values: -1 is held as 0xFFFFFFFF and read as -1.
foundation::ByteBlob IntBlob(int v) {
  return foundation::ByteBlob::FromU32(static_cast<DWORD>(v));
}

}  // namespace

// Data travels as `void*`, so this number must match what the producer inserts: deleting through
// an unrelated type is undefined. An unlisted number gives null, and the queue then frees messages
// without touching their data, unless it was constructed with a deleter of its own.
QueryDataDeleter DeleterForDataType(int dataType) {
  switch (dataType) {
    case 0:
    case 1:
    case 2:
    case 10:
      return DeleteObject;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
      return DeleteText;
    case 8:
      return DeleteTexts;
    case 11:
      return DeleteDateCounts;
    default:
      return nullptr;
  }
}

bool IsTextDataType(int dataType) {
  return DeleterForDataType(dataType) == DeleteText;
}

std::string JobText(int job, const std::string& text) {
  return std::to_string(job) + "," + text;
}

std::string TextWithName(unsigned id, const std::string& name) {
  std::string text = resources::LoadString(id);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

bool PostJobText(QueryResultQueue* queue, int job, unsigned id, const std::string& name) {
  if (!queue) return true;
  // A queue whose messages carry no text gets the step without one.
  std::string* text = IsTextDataType(queue->DataType())
                          ? new std::string(JobText(job, TextWithName(id, name)))
                          : nullptr;
  if (queue->Insert(text, 0, 0) != 0) return true;
  std::fputs("pQueryResultQueue->Insert fail\r\n", stderr);
  delete text;
  return false;
}

// ---------------------------------------------------------------- message

bool QueryResultMessage::Set(void* data, int status, int progress) {
  return SetAt(0, foundation::ByteBlob::FromPtr(reinterpret_cast<std::uintptr_t>(data))) &&
         SetAt(1, IntBlob(status)) && SetAt(2, IntBlob(progress));
}

void* QueryResultMessage::Data() const {
  return reinterpret_cast<void*>(SlotAt(0)->AsPtr());
}
int QueryResultMessage::Status() const {
  return static_cast<int>(SlotAt(1)->AsU32());
}
int QueryResultMessage::Progress() const {
  return static_cast<int>(SlotAt(2)->AsU32());
}

// ---------------------------------------------------------------- queue

QueryResultQueue::QueryResultQueue(int dataType, QueryDataDeleter deleter)
    : foundation::BlockingQueue(kMaxWaiters),
      dataType_(dataType),
      deleter_(deleter ? deleter : DeleterForDataType(dataType)),
      space_(0, kMaxWaiters) {
  lock_.Lock();
  open_ = 1;
  waiting_ = 0;
  waitingProducers_ = 0;
  lock_.Unlock();
}

QueryResultQueue::~QueryResultQueue() {
  // Nobody waits on a queue being destroyed; what is still pending would otherwise leak.
  lock_.Lock();
  open_ = 0;
  std::vector<QueryResultMessage*> pending = TakePendingLocked();
  lock_.Unlock();
  Free(pending);
  space_.Close();
}

int QueryResultQueue::Insert(void* data, int status, int progress) {
  lock_.Lock();
  const bool open = open_ != 0;
  // The refusal is recorded so that Reopen does not later leave a consumer waiting for a producer
  // that has given up.
  if (!open) producerEnded_ = true;
  lock_.Unlock();
  if (!open) return 0;
  auto* message = new (std::nothrow) QueryResultMessage;
  if (!message || message->GetCount() != 3 || !message->Set(data, status, progress)) {
    delete message;
    return 0;
  }
  if (Push(message) == 0) {
    delete message;  // the data stays the caller's
    return 0;
  }
  return 1;
}

int QueryResultQueue::Push(QueryResultMessage* message) {
  lock_.Lock();
  while (open_) {
    if (items_.GetCount() < kCapacity) {
      const int appended = items_.Append(message);
      // Set in the same locked step as the append, so a consumer that empties the queue also sees
      // that nothing follows.
      if (appended && message->Status() != 0) producerEnded_ = true;
      // The release is counted off here, under the lock, so each waiter gets exactly one.
      if (appended && waiting_ > 0) {
        --waiting_;
        signal_.Unlock();
      }
      lock_.Unlock();
      return appended;
    }
    // Counted before the lock is dropped, so a Pop or Close in between already releases this
    // thread. The loop then tests everything again, as another producer may have taken the free
    // place.
    ++waitingProducers_;
    lock_.Unlock();
    space_.Lock();
    lock_.Lock();
  }
  producerEnded_ = true;
  lock_.Unlock();
  return 0;
}

QueryResultMessage* QueryResultQueue::Pop() {
  lock_.Lock();
  while (open_) {
    // Messages are looked for before producerEnded_ is tested, so those sent before the end are
    // still delivered.
    if (!items_.IsEmpty()) {
      auto* message = static_cast<QueryResultMessage*>(items_.PopHead());
      if (waitingProducers_ > 0) {
        --waitingProducers_;
        space_.Unlock();
      }
      lock_.Unlock();
      return message;
    }
    if (producerEnded_) break;  // nothing more can come
    ++waiting_;
    lock_.Unlock();
    signal_.Lock();
    lock_.Lock();
  }
  lock_.Unlock();
  return nullptr;
}

void QueryResultQueue::Reopen() {
  lock_.Lock();
  // A queue closed while its producer was still working opens again and accepts new messages;
  // those Close freed are not brought back. Once the producer has ended or been refused, it stays
  // closed and Remove returns 0.
  if (!open_ && !producerEnded_) {
    open_ = 1;
    waiting_ = 0;
    waitingProducers_ = 0;
    closed_.store(false, std::memory_order_relaxed);
  }
  lock_.Unlock();
}

bool QueryResultQueue::Refuses() {
  // A quick test without the lock, used only as a hint: the answer comes from open_ under the
  // lock, since Remove may have reopened the queue meanwhile.
  if (!closed_.load(std::memory_order_relaxed)) return false;
  lock_.Lock();
  const bool open = open_ != 0;
  if (!open) producerEnded_ = true;
  lock_.Unlock();
  return !open;
}

int QueryResultQueue::Remove(void*& outData, int& outStatus, int& outProgress) {
  Reopen();
  QueryResultMessage* message = Pop();
  if (!message) return 0;
  outData = message->Data();
  outStatus = message->Status();
  outProgress = message->Progress();
  // Only the message is freed; its data is now the caller's.
  delete message;
  return 1;
}

std::vector<QueryResultMessage*> QueryResultQueue::TakePendingLocked() {
  std::vector<QueryResultMessage*> out;
  while (!items_.IsEmpty()) out.push_back(static_cast<QueryResultMessage*>(items_.PopHead()));
  return out;
}

void QueryResultQueue::Free(std::vector<QueryResultMessage*>& messages) {
  for (QueryResultMessage* m : messages) {
    if (void* data = m->Data(); data && deleter_) deleter_(data);
    delete m;
  }
  messages.clear();
}

int QueryResultQueue::Close() {
  lock_.Lock();
  if (!open_) {
    lock_.Unlock();
    return 0;
  }
  open_ = 0;
  closed_.store(true, std::memory_order_relaxed);
  // Messages are taken out and all counted waiters released under one lock, so no thread can slip
  // in between and be left waiting.
  std::vector<QueryResultMessage*> pending = TakePendingLocked();
  for (; waiting_ > 0; --waiting_) signal_.Unlock();
  for (; waitingProducers_ > 0; --waitingProducers_) space_.Unlock();
  lock_.Unlock();
  // Payload destructors run outside the lock: they may be arbitrary objects.
  Free(pending);
  return 1;
}

void QueryResultQueue::EndProducer() {
  lock_.Lock();
  producerEnded_ = true;
  // Only an empty queue has waiting consumers; each finds the producer ended and leaves.
  for (; waiting_ > 0; --waiting_) signal_.Unlock();
  lock_.Unlock();
}

int QueryResultQueue::PendingCount() {
  lock_.Lock();
  const int n = items_.GetCount();
  lock_.Unlock();
  return n;
}

// ---------------------------------------------------------------- query handle

QueryHandle::QueryHandle(QueryResultQueue* queue, std::shared_ptr<platform::Thread> worker)
    : queue_(queue), worker_(std::move(worker)) {
  lock_.Unlock();
}

void QueryHandle::SetCountdown(int value) {
  lock_.Lock();
  countdown_ = value;
  lock_.Unlock();
}

int QueryHandle::Countdown() {
  lock_.Lock();
  const int v = countdown_;
  lock_.Unlock();
  return v;
}

int QueryHandle::Remove(void*& outData, int& outStatus, int& outProgress) {
  if (!queue_) return 0;
  // -1 stops Tick from counting while this call waits for a message; the full idle count starts
  // again afterwards.
  SetCountdown(-1);
  const int rc = queue_->Remove(outData, outStatus, outProgress);
  SetCountdown(kIdleTicks);
  return rc;
}

bool QueryHandle::Tick() {
  lock_.Lock();
  bool expired = false;
  // Fires once: from 2, the first call leaves 1, the second reaches 0 and closes the queue, and
  // later ones do nothing until the count is set again.
  if (countdown_ > 0 && --countdown_ == 0) expired = true;
  lock_.Unlock();
  return expired && queue_ && queue_->Close() != 0;
}

void HandleMessage::SetHandle(QueryHandle* handle) {
  SetAt(0, foundation::ByteBlob::FromPtr(reinterpret_cast<std::uintptr_t>(handle)));
}

QueryHandle* HandleMessage::GetHandle() const {
  const foundation::ByteBlob* slot = SlotAt(0);
  if (!slot || slot->GetSize() != sizeof(std::uintptr_t)) return nullptr;
  return reinterpret_cast<QueryHandle*>(slot->AsPtr());
}

// ---------------------------------------------------------------- progress

ResultQueueProgress::~ResultQueueProgress() {
  // Leaving the scope sends a last message; with a nonzero finalStatus_, Push also marks the
  // producer ended.
  Post(finalStatus_, 100);
}

void ResultQueueProgress::Start(int first, int offset, int last, int step) {
  start_ = first;
  end_ = last;
  step_ = step;
  position_ = first + offset;
}

int ResultQueueProgress::Percent() const {
  // Worked in double so that neither the range nor the product overflows int. From 0 to 8 at
  // position 3, 37.5 is cut to 37. The result is clamped because converting a double outside int's
  // range is undefined.
  const double range = double(end_) - double(start_);
  if (range == 0) return 0;
  const double p = std::trunc(double(position_) * 100.0 / range);
  if (p >= double(INT_MAX)) return INT_MAX;
  if (p <= double(INT_MIN)) return INT_MIN;
  return int(p);
}

bool ResultQueueProgress::Post(int status, int percent) {
  // Without a queue the post counts as delivered, so the work goes on unreported.
  if (!queue_) return true;
  // Texts travel as strings; a queue whose data is something else gets none, since Close
  // would free a string as that other kind.
  std::string* data = nullptr;
  if (!text_.empty() && IsTextDataType(queue_->DataType()))
    data = new (std::nothrow) std::string(text_);
  if (queue_->Insert(data, status, percent) != 0) return true;
  delete data;
  return false;
}

bool ResultQueueProgress::Report() {
  return Post(0, Percent());
}

bool ResultQueueProgress::SetText(const std::string& text) {
  // An unchanged text posts nothing, so true here does not show that the queue is open.
  if (text == text_) return true;
  text_ = text;
  return Report();
}

bool ResultQueueProgress::SetTextAndStep(const std::string& text, int steps) {
  text_ = text;
  position_ += steps * step_;
  return Report();
}

bool ResultQueueProgress::Step(int amount) {
  position_ += amount * step_;
  return Report();
}

void ResultQueueProgress::Finish() {
  // Reported with status 0, so this does not end the producer; the destructor's message still
  // follows.
  position_ = end_;
  Report();
}

}  // namespace catalog
