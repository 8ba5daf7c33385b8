#pragma once
// The ".fpt" memo file: a 512-byte header (next free block, big-endian, at 0; block size,
// big-endian, at 6), then blocks. A memo starts at a block with an 8-byte big-endian
// prefix (type: 1 text, 0 binary; length) followed by its bytes. Block 0 means "no memo".
#include <cstdint>
#include <string>

#include "xbase/file_io.h"

namespace xbase {

inline constexpr std::uint32_t kMemoTypeBinary = 0;
inline constexpr std::uint32_t kMemoTypeText = 1;
inline constexpr std::size_t kMemoHeaderSize = 512;

class MemoFile {
 public:
  // Creates an empty memo file with the given block size (64 or more, a divisor of 512
  // or a multiple of it). Returns 0 or errno.
  static int Create(const std::string& path, int blockSize, bool mustNotExist);

  int Open(const std::string& path, bool readOnly);
  void Adopt(PosixFile file) {
    head_.Reset();
    file_ = std::move(file);
  }
  bool IsOpen() const { return file_.IsOpen(); }
  int Close() {
    head_.Reset();
    return file_.Close();
  }
  PosixFile& file() { return file_; }

  // Reads the header (and maps it, so that the next free block is read and stored without
  // a system call); false when it is damaged.
  bool LoadHeader();
  int blockSize() const { return blockSize_; }

  // Whether a memo lies whole at `block`: after the header, its prefix of a known type and
  // its bytes within the file. Reads the prefix only.
  bool HoldsMemoAt(std::uint32_t block) const;

  // Reads the memo at `block` into `out`; false when the block lies outside the file.
  bool Read(std::uint32_t block, std::string& out, std::uint32_t* type = nullptr) const;

  // Writes `data` and returns its block (0 for empty data). When `oldBlock` holds a memo
  // whose blocks can take the new data, it is rewritten in place; otherwise new blocks are
  // taken at the end. The caller serialises writers between processes. 0 with ok=false
  // on a write failure.
  // `damaged` (with ok=false) when the next free block is not a safe place to write.
  std::uint32_t Write(std::uint32_t oldBlock, const std::string& data, std::uint32_t type, bool& ok,
                      bool& damaged);

  // What the header's next free block says about the room for new memos: kDamaged when
  // it points into the header or past the end of the file; kSuspect when the file holds
  // blocks beyond it (whether they are live memos only the records can tell); kSound.
  enum class Room { kSound, kSuspect, kDamaged };
  Room CheckNextFree(std::uint32_t& next) const;
  // The block after the last one of the memo at `block` (block + 1 when unreadable).
  std::uint32_t EndBlock(std::uint32_t block) const;
  // New memos never go below this block: the end of the live memos the table found.
  void SetFloor(std::uint32_t block) { floor_ = block; }
  std::uint32_t FirstBlock() const;

  // Blocks a memo of `length` bytes occupies.
  std::uint32_t BlocksFor(std::size_t length) const;

  // While buffered (the table is ours alone), new memos collect in memory up to `limit`
  // bytes and the header's next free block is kept here; Flush writes both.
  void SetBuffered(bool on, std::size_t limit);
  bool Flush();
  // Forgets the held-back memos that could not be written (their records go too).
  void DropTail();

 private:
  bool ReadRange(void* buf, std::size_t n, std::int64_t offset) const;
  std::int64_t End() const;  // bytes of memo file, the held-back tail included
  bool NextFree(std::uint32_t& next) const;
  bool StoreNextFree(std::uint32_t next);

  PosixFile file_;
  bool readOnly_ = false;
  MappedHead head_;  // the next free block word, when mapped
  int blockSize_ = 64;
  std::uint32_t floor_ = 0;
  bool buffered_ = false;
  std::size_t limit_ = 0;
  std::uint32_t nextFree_ = 0;  // valid while buffered
  std::int64_t tailStart_ = 0;  // file offset of tail_[0]
  std::string tail_;            // unwritten new blocks
};

}  // namespace xbase
