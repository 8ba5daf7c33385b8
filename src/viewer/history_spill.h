#pragma once
// HistorySpill: the one file the image history writes the bitmaps it cannot keep in memory
// to, and reads them back from when undo or redo reaches them. The file has no name: it is
// made unlinked in the program's private temporary folder, so it goes with the process
// whatever way the process ends. Each bitmap takes a run of the file (header, colour table,
// rows); a run that is freed gives its blocks back to the file system at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imaging/dib.h"

namespace viewer {

class HistorySpill {
 public:
  // At most this many bytes are spilled, and the file system keeps this much free.
  static constexpr std::uint64_t kMaxBytes = std::uint64_t(8) << 30;
  static constexpr std::uint64_t kFreeReserve = std::uint64_t(1) << 30;

  // Where a bitmap lies in the file.
  struct Slot {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };

  HistorySpill();
  ~HistorySpill();
  HistorySpill(const HistorySpill&) = delete;
  HistorySpill& operator=(const HistorySpill&) = delete;

  // The bytes a bitmap takes in the file.
  static std::uint64_t BytesOf(const imaging::Dib& dib);
  // Whether `bytes` more fit under the cap: the spilled bytes stay within kMaxBytes and the
  // file system keeps kFreeReserve free.
  bool HasRoomFor(std::uint64_t bytes);
  // Writes `dib` and answers where; false with the system's error text (nothing stays
  // written then).
  bool Write(const imaging::Dib& dib, Slot* slot, std::string* error);
  // A new bitmap read from `slot`; null with the error text when it cannot be read whole.
  std::unique_ptr<imaging::Dib> Read(const Slot& slot, std::string* error);
  // The slot's blocks go back to the file system.
  void Free(const Slot& slot);
  // Everything goes; the file is cut to nothing.
  void Clear();
  std::uint64_t GetSpilledBytes() const { return spilled_; }
  bool IsOpen() const { return fd_ >= 0; }

  // ---- for tests and benchmarks
  // The folder the file is made in (default: the program's private temporary folder).
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  // The free bytes of the file system the file lies on (default: statvfs).
  void SetFreeSpaceProbe(std::function<std::uint64_t()> probe) { freeSpace_ = std::move(probe); }
  // A failure to simulate: called before each write (true) or read (false); a non-zero
  // answer is taken as that errno.
  void SetFaultForTesting(std::function<int(bool write)> fault) { fault_ = std::move(fault); }

 private:
  bool Open(std::string* error);
  std::uint64_t FreeSpace() const;

  int fd_ = -1;
  std::string folder_;
  std::uint64_t end_ = 0;      // where the next bitmap goes
  std::uint64_t spilled_ = 0;  // bytes of the live slots
  std::function<std::uint64_t()> freeSpace_;
  std::function<int(bool)> fault_;
};

}  // namespace viewer
