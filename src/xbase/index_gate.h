#pragma once
// The way handles of one process take turns at a table's index.
//
// Handles on the same table in one process (the catalog's connections on several threads)
// also lock the index through the file, but those byte locks have no queue: a reader or
// writer that finds them taken can only ask again later, and one that keeps asking at
// the wrong moments may be refused for good while others come and go. The gate queues
// them first: readers share it, a writer has it alone, a waiting writer holds new readers
// back and the readers that waited through a writer go before the next one. The byte lock
// taken behind the gate then only meets handles of other processes.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace xbase {

class IndexGate {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // The gate of the table at `path` (any spelling of one file gives one gate), shared by
  // every handle of the process on it.
  static std::shared_ptr<IndexGate> ForTable(const std::string& path);

  // False when the deadline passed first.
  bool EnterShared(Deadline deadline);
  void LeaveShared();
  bool EnterAlone(Deadline deadline);
  void LeaveAlone();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int readers_ = 0, readersWaiting_ = 0, writersWaiting_ = 0;
  bool writer_ = false;
  bool readersTurn_ = false;  // a writer left while readers waited: they go first
};

}  // namespace xbase
