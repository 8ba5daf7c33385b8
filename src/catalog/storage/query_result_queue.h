#pragma once
// The queue that carries the results and progress of one asynchronous catalog request from
// the thread that runs it (the producer) to the client thread that asked for it (the
// consumer). It holds at most two messages, so a producer never runs far ahead of its
// consumer; a closed queue makes the producer stop as cancelled (kDbCancelled).
//
// A message is (data, status, progress): data is a pointer handed over with the message
// (null allowed), status 0 for progress and, on the final message, kQueryStatusDone or the
// request's result code; progress is the percentage. After Remove the consumer owns the
// data; what Close finds still pending is freed by the queue's data type.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/queue_progress.h"
#include "foundation/containers/byte_blob.h"
#include "foundation/threads/blocking_queue.h"
#include "foundation/threads/semaphore.h"

namespace platform {
class Thread;
}

namespace catalog {

// The status of a final message of a request that succeeded.
inline constexpr int kQueryStatusDone = 513;

// Data types of a queue, saying what the data of its messages owns:
//   0, 1, 2, 10      an object derived from QueryResultData
//   3-7, 9           a std::string
//   8                a QueryTextsRecord (a text and a list of texts)
//   11               a DateCountMap
//   above 11         nothing (the data is not owned)
inline constexpr int kQueueDataObject = 0;
inline constexpr int kQueueDataText = 3;
inline constexpr int kQueueDataTexts = 8;
inline constexpr int kQueueDataDateCounts = 11;
inline constexpr int kQueueDataNotOwned = 12;

// The base of object payloads: freed through its virtual destructor.
class QueryResultData {
 public:
  virtual ~QueryResultData() = default;
};

// An object payload holding any value.
template <class T>
class QueryResultBox : public QueryResultData {
 public:
  explicit QueryResultBox(T v) : value(std::move(v)) {}
  T value;
};

// Payload of data type 8: a text with a list of texts; freeing it frees the list.
struct QueryTextsRecord {
  QueryTextsRecord() = default;
  QueryTextsRecord(const QueryTextsRecord&) = delete;
  QueryTextsRecord& operator=(const QueryTextsRecord&) = delete;
  ~QueryTextsRecord() { delete texts; }
  std::string text;
  std::vector<std::string>* texts = nullptr;
};

// Frees the data of a message that nobody will take any more.
using QueryDataDeleter = void (*)(void* data);
// The deleter of a data type (null for types whose data is not owned).
QueryDataDeleter DeleterForDataType(int dataType);
// Whether the data of `dataType` is a std::string (what progress texts are posted as).
bool IsTextDataType(int dataType);

// One message: three slots holding the data pointer (pointer-sized), the status and the
// progress.
class QueryResultMessage : public foundation::ByteBlobArray {
 public:
  QueryResultMessage() : foundation::ByteBlobArray(3) {}
  // False when a slot could not be stored (no memory).
  bool Set(void* data, int status, int progress);
  void* Data() const;
  int Status() const;
  int Progress() const;
};

class QueryResultQueue : public foundation::BlockingQueue {
 public:
  static constexpr int kCapacity = 2;

  // `deleter` replaces the data type's own deleter (a payload kind of the caller's own).
  explicit QueryResultQueue(int dataType, QueryDataDeleter deleter = nullptr);
  ~QueryResultQueue() override;

  // 1 when the message was queued; 0 when the queue is closed (also when it closes while
  // the producer waits for space) or no message could be made. On 0 the caller still owns
  // `data`. A producer that gets 0 ends its request as cancelled.
  int Insert(void* data, int status, int progress);
  // 1 with the oldest message's values; 0 when the queue closed while waiting, or when the
  // producer has ended (its final message taken, or an Insert refused) and nothing is
  // pending, since then nothing more can come. A closed queue whose producer may still
  // post is opened again first. Blocks while the queue is open and empty.
  int Remove(void*& outData, int& outStatus, int& outProgress);
  // 1 when it closed an open queue, 0 when it was closed already. Frees the data of every
  // pending message by the data type and wakes every waiting producer and consumer.
  int Close();
  // The producer will post nothing more (its work returned, with or without a final
  // message): a consumer waiting on an empty queue wakes and Remove answers 0.
  void EndProducer();

  int DataType() const { return dataType_; }
  int PendingCount();
  // For a producer between its messages: whether the queue is closed, so that its next
  // Insert would be refused (the producer counts as ended then, as on that refusal). Costs
  // one atomic read while the queue is open: a search asks it of every record it delivers.
  bool Refuses();

 private:
  // 1 when queued; 0 when the queue is or becomes closed.
  int Push(QueryResultMessage* message);
  QueryResultMessage* Pop();
  void Reopen();
  // Unlinks every pending message (under the lock) so that they can be freed after it.
  std::vector<QueryResultMessage*> TakePendingLocked();
  void Free(std::vector<QueryResultMessage*>& messages);

  const int dataType_;
  const QueryDataDeleter deleter_;
  foundation::Semaphore space_;  // released once per producer counted as waiting
  int waitingProducers_ = 0;
  // The producer will post nothing more: its final message was queued, or it was refused.
  bool producerEnded_ = false;
  // Set by Close, cleared as the queue opens again: Refuses' look without the lock.
  std::atomic<bool> closed_{false};
};

// The client side's record of one asynchronous request: its queue, its worker thread and
// an idle countdown in seconds. The countdown is -1 while the client waits in Remove and
// 60 after each Remove; the time-out thread ticks it once a second and closes the queue
// when it reaches 0, so a client that stopped fetching cancels its request.
class QueryHandle {
 public:
  static constexpr int kIdleTicks = 60;
  static constexpr int kTickMilliseconds = 1000;

  QueryHandle(QueryResultQueue* queue, std::shared_ptr<platform::Thread> worker);
  QueryHandle(const QueryHandle&) = delete;
  QueryHandle& operator=(const QueryHandle&) = delete;

  QueryResultQueue* Queue() const { return queue_; }
  const std::shared_ptr<platform::Thread>& Worker() const { return worker_; }
  // Remove through the handle: no countdown while waiting, a fresh one afterwards.
  int Remove(void*& outData, int& outStatus, int& outProgress);
  // One tick of the time-out thread; true when this tick closed the queue.
  bool Tick();
  int Countdown();

 private:
  void SetCountdown(int value);

  QueryResultQueue* queue_;
  std::shared_ptr<platform::Thread> worker_;
  int countdown_ = kIdleTicks;
  foundation::Semaphore lock_;
};

// A query handle passed between the client's threads: one pointer-sized slot.
class HandleMessage : public foundation::ByteBlobArray {
 public:
  HandleMessage() : foundation::ByteBlobArray(1) {}
  explicit HandleMessage(QueryHandle* handle) : HandleMessage() { SetHandle(handle); }
  void SetHandle(QueryHandle* handle);
  // Null unless the slot holds exactly one pointer.
  QueryHandle* GetHandle() const;
};

// Progress of a long catalog operation posted to a result queue (or kept, without a
// queue). Each post carries the current text (a new std::string, or null when empty) with
// status 0 and the percentage; destruction posts the final message with the final status
// and 100. A refused post means the client cancelled: the call answers false.
class ResultQueueProgress : public QueueProgress {
 public:
  explicit ResultQueueProgress(QueryResultQueue* queue) : queue_(queue) {}
  ~ResultQueueProgress() override;

  // The range from `first` to `last` in units of `step`; the position starts at
  // first + offset. Posts nothing.
  void Start(int first, int offset, int last, int step) override;
  // Posts only when the text changes.
  bool SetText(const std::string& text) override;
  bool SetTextAndStep(const std::string& text, int steps) override;
  bool Step(int amount) override;
  // Moves to the end of the range and posts.
  void Finish() override;

  // The status of the final message (kQueryStatusDone until set).
  void SetFinalStatus(int status) { finalStatus_ = status; }
  int Percent() const;
  const std::string& Text() const { return text_; }
  int Position() const { return position_; }

 private:
  bool Report();
  bool Post(int status, int percent);

  QueryResultQueue* queue_;
  int start_ = 0, end_ = 1, step_ = 1, position_ = 0;
  std::string text_;
  int finalStatus_ = kQueryStatusDone;
};

// "%d,%s" of a job number and a text: how the catalog's long operations label their steps.
std::string JobText(int job, const std::string& text);
// A string-table text with its "%s" replaced by `name` (a table or item worked on).
std::string TextWithName(unsigned id, const std::string& name);
// Posts JobText(job, TextWithName(id, name)) as a progress message of a new text; false
// when the queue refused it (the client cancelled). No queue: true.
bool PostJobText(QueryResultQueue* queue, int job, unsigned id, const std::string& name);

}  // namespace catalog
