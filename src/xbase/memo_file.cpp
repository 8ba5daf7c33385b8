#include "xbase/memo_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace xbase {

namespace {
void StoreBE32(unsigned char* p, std::uint32_t v) {
  p[0] = (unsigned char)(v >> 24);
  p[1] = (unsigned char)(v >> 16);
  p[2] = (unsigned char)(v >> 8);
  p[3] = (unsigned char)v;
}
// The bytes a memo read asks for first: the prefix and a short memo with it.
constexpr std::size_t kShortMemoRead = 512;

std::uint32_t LoadBE32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

int MemoFile::Create(const std::string& path, int blockSize, bool mustNotExist) {
  PosixFile f;
  const int flags = O_RDWR | O_CREAT | (mustNotExist ? O_EXCL : O_TRUNC);
  if (const int err = f.Open(path, flags)) return err;
  unsigned char header[kMemoHeaderSize] = {};
  const std::uint32_t firstFree = std::uint32_t((kMemoHeaderSize + blockSize - 1) / blockSize);
  StoreBE32(header, firstFree);
  header[6] = (unsigned char)(blockSize >> 8);
  header[7] = (unsigned char)blockSize;
  if (!f.WriteAt(header, sizeof header, 0)) return errno ? errno : EIO;
  return 0;
}

int MemoFile::Open(const std::string& path, bool readOnly) {
  head_.Reset();
  readOnly_ = readOnly;
  return file_.OpenShared(path, readOnly ? O_RDONLY : O_RDWR);
}

bool MemoFile::LoadHeader() {
  unsigned char header[8];
  if (!file_.ReadAt(header, sizeof header, 0)) return false;
  blockSize_ = header[6] << 8 | header[7];
  if (blockSize_ <= 0) return false;
  head_.Map(file_, sizeof header, !readOnly_);
  return true;
}

bool MemoFile::StoreNextFree(std::uint32_t next) {
  if (unsigned char* head = head_.writable()) {
    StoreBE32(head, next);
    return true;
  }
  unsigned char header[4];
  StoreBE32(header, next);
  return file_.WriteAt(header, sizeof header, 0);
}

std::uint32_t MemoFile::FirstBlock() const {
  return std::uint32_t((kMemoHeaderSize + std::size_t(blockSize_) - 1) / std::size_t(blockSize_));
}

std::int64_t MemoFile::End() const {
  if (buffered_) return tailStart_ + std::int64_t(tail_.size());
  return file_.Length();
}

MemoFile::Room MemoFile::CheckNextFree(std::uint32_t& next) const {
  const std::int64_t end = End();
  if (!NextFree(next) || end < 0) return Room::kDamaged;
  const std::int64_t at = std::int64_t(next) * blockSize_;
  // Into the header, or past the end of the file (the header moves only after the blocks
  // are written, so it never runs ahead of them by itself).
  if (next < FirstBlock() || at >= end + blockSize_) return Room::kDamaged;
  // Blocks beyond it: the tail of a write a crash cut short, or live memos.
  if (at < end) return Room::kSuspect;
  return Room::kSound;
}

std::uint32_t MemoFile::BlocksFor(std::size_t length) const {
  return std::uint32_t((length + 8 + std::size_t(blockSize_) - 1) / std::size_t(blockSize_));
}

void MemoFile::SetBuffered(bool on, std::size_t limit) {
  if (buffered_ == on) {
    limit_ = limit;
    return;
  }
  if (!on) Flush();
  buffered_ = false;
  limit_ = limit;
  // Held-back memos start at the next free block: only when it is a safe place (else the
  // writes go unbuffered, where they are refused).
  std::uint32_t next = 0;
  if (on && CheckNextFree(next) != Room::kDamaged && next >= floor_ && NextFree(nextFree_)) {
    buffered_ = true;
    tailStart_ = std::int64_t(nextFree_) * blockSize_;
    tail_.clear();
  }
}

bool MemoFile::Flush() {
  if (!buffered_) return true;
  if (!tail_.empty()) {
    if (!file_.WriteAt(tail_.data(), tail_.size(), tailStart_)) return false;
    tailStart_ += std::int64_t(tail_.size());
    tail_.clear();
  }
  return StoreNextFree(nextFree_);
}

void MemoFile::DropTail() {
  if (!buffered_) return;
  tail_.clear();
  nextFree_ = std::uint32_t(tailStart_ / blockSize_);
}

bool MemoFile::NextFree(std::uint32_t& next) const {
  if (buffered_) {
    next = nextFree_;
    return true;
  }
  if (head_.data()) {
    next = LoadBE32(head_.data());
    return true;
  }
  unsigned char header[4];
  if (!file_.ReadAt(header, sizeof header, 0)) return false;
  next = LoadBE32(header);
  return true;
}

bool MemoFile::ReadRange(void* buf, std::size_t n, std::int64_t offset) const {
  if (buffered_ && !tail_.empty() && offset >= tailStart_) {
    const std::int64_t rel = offset - tailStart_;
    if (rel + std::int64_t(n) > std::int64_t(tail_.size())) return false;
    std::memcpy(buf, tail_.data() + rel, n);
    return true;
  }
  return file_.ReadAt(buf, n, offset);
}

bool MemoFile::Read(std::uint32_t block, std::string& out, std::uint32_t* type) const {
  out.clear();
  if (block == 0) return true;
  // A memo lies after the header and within the file: its length is checked against the
  // bytes there before anything is allocated for it. (The next free block is not the
  // bound: when it is damaged the memos must stay readable for the compression that
  // repairs it.)
  const std::int64_t pos = std::int64_t(block) * blockSize_;
  if (block < FirstBlock()) return false;
  // A short memo (most are) comes whole with its prefix in one read, the bytes that read
  // got bounding its length as the file's end does: a text search reads thousands.
  if (!buffered_) {
    unsigned char head[kShortMemoRead];
    const std::int64_t got = file_.ReadSome(head, sizeof head, pos);
    if (got < 8) return false;
    const std::uint32_t length = LoadBE32(head + 4);
    if (std::int64_t(length) <= got - 8) {
      if (type) *type = LoadBE32(head);
      out.assign(reinterpret_cast<const char*>(head) + 8, length);
      return true;
    }
    if (got < std::int64_t(sizeof head)) return false;  // the file ends inside the memo
  }
  const std::int64_t end = End();
  if (end < 0 || pos + 8 > end) return false;
  unsigned char prefix[8];
  if (!ReadRange(prefix, sizeof prefix, pos)) return false;
  const std::uint32_t length = LoadBE32(prefix + 4);
  if (type) *type = LoadBE32(prefix);
  if (pos + 8 + std::int64_t(length) > end) return false;
  out.resize(length);
  return length == 0 || ReadRange(out.data(), length, pos + 8);
}

bool MemoFile::HoldsMemoAt(std::uint32_t block) const {
  if (block < FirstBlock()) return false;
  const std::int64_t pos = std::int64_t(block) * blockSize_;
  const std::int64_t end = End();
  unsigned char prefix[8];
  if (end < 0 || pos + 8 > end || !ReadRange(prefix, sizeof prefix, pos)) return false;
  return LoadBE32(prefix) <= kMemoTypeText && pos + 8 + std::int64_t(LoadBE32(prefix + 4)) <= end;
}

std::uint32_t MemoFile::EndBlock(std::uint32_t block) const {
  std::string data;
  if (!Read(block, data)) return block + 1;
  return block + BlocksFor(data.size());
}

std::uint32_t MemoFile::Write(std::uint32_t oldBlock, const std::string& data, std::uint32_t type,
                              bool& ok, bool& damaged) {
  ok = true;
  damaged = false;
  if (data.empty()) return 0;
  std::uint32_t nextFree;
  // A next free block that would overwrite the header or live memos is never written at:
  // the caller checks it against the table's references first (CheckNextFree, floor).
  if (CheckNextFree(nextFree) == Room::kDamaged || nextFree < floor_) {
    ok = false;
    damaged = true;
    return 0;
  }
  std::uint32_t block = 0;
  if (oldBlock != 0 && oldBlock < nextFree &&
      std::int64_t(oldBlock) * blockSize_ < (buffered_ ? tailStart_ : INT64_MAX)) {
    unsigned char prefix[8];
    if (file_.ReadAt(prefix, sizeof prefix, std::int64_t(oldBlock) * blockSize_) &&
        BlocksFor(LoadBE32(prefix + 4)) >= BlocksFor(data.size()))
      block = oldBlock;
  }
  const bool atEnd = block == 0;
  if (atEnd) block = nextFree;
  unsigned char prefix[8];
  StoreBE32(prefix, type);
  StoreBE32(prefix + 4, std::uint32_t(data.size()));
  const std::size_t blocksBytes = std::size_t(BlocksFor(data.size())) * std::size_t(blockSize_);
  if (atEnd && buffered_) {
    // Room for all the tail may hold before it is written, taken once (see Table::Append);
    // the memo goes straight into it, its blocks padded with zeros.
    if (tail_.empty() && tail_.capacity() < limit_) tail_.reserve(limit_ + blocksBytes);
    tail_.append(reinterpret_cast<const char*>(prefix), sizeof prefix);
    tail_.append(data);
    tail_.append(blocksBytes - sizeof prefix - data.size(), '\0');
    nextFree_ = block + BlocksFor(data.size());
    if (tail_.size() >= limit_ && !Flush()) ok = false;
    return ok ? block : 0;
  }
  std::string buf(atEnd ? blocksBytes : sizeof prefix + data.size(), '\0');
  std::memcpy(buf.data(), prefix, sizeof prefix);
  std::memcpy(buf.data() + sizeof prefix, data.data(), data.size());
  if (!file_.WriteAt(buf.data(), buf.size(), std::int64_t(block) * blockSize_)) {
    ok = false;
    return 0;
  }
  if (atEnd) {
    // The header moves only after the blocks are written, so a crash leaves at worst an
    // unreferenced tail that the next write reuses.
    if (!StoreNextFree(block + BlocksFor(data.size()))) {
      ok = false;
      return 0;
    }
  }
  return block;
}

}  // namespace xbase
