// Memo compression: the live memos compacted into a redo file beside the memo file, then
// copied back over the memo file in place, then the records whose blocks moved updated.
// See memo_pack.h for why the redo file makes this safe against a crash.
#include "xbase/memo_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "xbase/lock_bytes.h"
#include "xbase/table.h"

namespace xbase {

namespace {
constexpr int kLocMemoPack = 900;

// Trailer, little-endian: magic, memo length (u64), moves (u32), header length (u32), record
// length (u32), reserved (u32), memo file inode (u64), checksum of all bytes before it (u64).
constexpr char kTrailerMagic[8] = {'X', 'B', 'M', 'P', 'A', 'C', 'K', '1'};
constexpr std::size_t kTrailerSize = 48;
constexpr std::size_t kMoveSize = 16;
constexpr std::size_t kChunk = std::size_t(1) << 20;

testing::PackMemoStageHook stageHook = nullptr;

void Stage(int stage) {
  if (stageHook) stageHook(stage);
}

void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
void Put64(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
std::uint32_t Get32(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
std::uint64_t Get64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// FNV-1a over the first `length` bytes: enough to tell a redo file whose last writes never
// reached the disk from a whole one.
bool Checksum(const PosixFile& f, std::int64_t length, std::uint64_t& sum) {
  sum = 14695981039346656037ull;
  std::string buf(kChunk, '\0');
  for (std::int64_t at = 0; at < length; at += std::int64_t(kChunk)) {
    const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(kChunk), length - at));
    if (!f.ReadAt(buf.data(), n, at)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      sum ^= static_cast<unsigned char>(buf[i]);
      sum *= 1099511628211ull;
    }
  }
  return true;
}

std::uint64_t InodeOf(const PosixFile& f) {
  struct stat st {};
  return ::fstat(f.fd(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

enum class RedoState { kComplete, kIncomplete, kStale, kError };

// Reads a redo file's trailer and moves. Incomplete: cut short before it was synced, so the
// memo file was never touched. Stale: whole, but written for other files than these.
RedoState LoadRedo(const PosixFile& f, std::uint64_t memoInode, int headerLength, int recordLength,
                   MemoPackRedo& redo) {
  const std::int64_t size = f.Length();
  if (size < 0) return RedoState::kError;
  if (size < std::int64_t(kTrailerSize)) return RedoState::kIncomplete;
  unsigned char t[kTrailerSize];
  if (!f.ReadAt(t, sizeof t, size - std::int64_t(kTrailerSize))) return RedoState::kError;
  if (std::memcmp(t, kTrailerMagic, sizeof kTrailerMagic) != 0) return RedoState::kIncomplete;
  const std::uint64_t memoLength = Get64(t + 8);
  const std::uint32_t count = Get32(t + 16);
  if (memoLength > std::uint64_t(size) ||
      std::uint64_t(size) - memoLength != std::uint64_t(count) * kMoveSize + kTrailerSize)
    return RedoState::kIncomplete;
  std::uint64_t sum = 0;
  if (!Checksum(f, size - 8, sum)) return RedoState::kError;
  if (sum != Get64(t + 40)) return RedoState::kIncomplete;
  if (Get32(t + 20) != std::uint32_t(headerLength) ||
      Get32(t + 24) != std::uint32_t(recordLength) || Get64(t + 32) != memoInode)
    return RedoState::kStale;
  std::string moves(std::size_t(count) * kMoveSize, '\0');
  if (!moves.empty() && !f.ReadAt(moves.data(), moves.size(), std::int64_t(memoLength)))
    return RedoState::kError;
  redo.memoLength = std::int64_t(memoLength);
  redo.moves.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* p =
        reinterpret_cast<const unsigned char*>(moves.data()) + std::size_t(i) * kMoveSize;
    redo.moves[i] = {Get32(p), Get32(p + 4), Get32(p + 8), Get32(p + 12)};
  }
  return RedoState::kComplete;
}
}  // namespace

std::string MemoPackRedoPath(const std::string& memoPath) {
  return memoPath + ".pack";
}

void testing::SetPackMemoStageHook(PackMemoStageHook hook) {
  stageHook = hook;
}

// The compacted memo file goes to the start of the redo file; the moves and the trailer
// follow. Synced, with its folder, before anything of the table is touched.
// With `salvage`, a memo that does not lie whole in the file (or whose prefix names no memo
// type) is not copied: its reference moves to 0, and the report counts it.
int Table::WriteMemoPackRedo(const std::string& path, PosixFile& file, MemoPackRedo& redo,
                             MemoRepairReport* salvage) {
  MemoFile fresh;
  if (const int err = MemoFile::Create(path, memo_.blockSize(), true))
    return Fail(kErrCreate, kLocMemoPack, path, std::strerror(err));
  if (fresh.Open(path, false) != 0 || !fresh.LoadHeader())
    return Fail(kErrCreate, kLocMemoPack, path, std::strerror(errno));
  // A temporary table does not outlive the process: its redo file needs no name.
  if (temporary_) ::unlink(path.c_str());
  const std::int64_t n = RecCount();
  std::string rec, data;
  for (std::int64_t r = 1; r <= n; ++r) {
    if (!ReadRecord(r, rec)) return Fail(kErrRead, kLocMemoPack, "record " + std::to_string(r));
    for (const Field& f : fields_) {
      if (!f.IsMemo()) continue;
      std::uint32_t block;
      std::memcpy(&block, rec.data() + f.Offset(), 4);
      if (block == 0 || block == 0x20202020u) continue;
      std::uint32_t type = kMemoTypeText;
      const bool whole = memo_.Read(block, data, &type);
      if (salvage && (!whole || type > kMemoTypeText)) {
        ++salvage->emptied;
        if (salvage->emptiedRecords.empty() || salvage->emptiedRecords.back() != r)
          salvage->emptiedRecords.push_back(r);
        redo.moves.push_back({std::uint32_t(r), std::uint32_t(f.Offset()), block, 0});
        continue;
      }
      if (!whole) return Fail(kErrMemo, kLocMemoPack, memoPath_, "record " + std::to_string(r));
      if (salvage) ++salvage->kept;
      bool ok = true, damaged = false;
      const std::uint32_t nb = fresh.Write(0, data, type, ok, damaged);
      if (!ok) return Fail(kErrWrite, kLocMemoPack, path, std::strerror(errno));
      if (nb != block)
        redo.moves.push_back({std::uint32_t(r), std::uint32_t(f.Offset()), block, nb});
    }
  }
  Stage(testing::kPackMemoRedoPartial);
  redo.memoLength = fresh.file().Length();
  std::string tail(redo.moves.size() * kMoveSize + kTrailerSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(tail.data());
  for (const MemoPackMove& m : redo.moves) {
    Put32(p, m.recno);
    Put32(p + 4, m.offset);
    Put32(p + 8, m.oldBlock);
    Put32(p + 12, m.newBlock);
    p += kMoveSize;
  }
  std::memcpy(p, kTrailerMagic, sizeof kTrailerMagic);
  Put64(p + 8, std::uint64_t(redo.memoLength));
  Put32(p + 16, std::uint32_t(redo.moves.size()));
  Put32(p + 20, std::uint32_t(header_.headerLength));
  Put32(p + 24, std::uint32_t(header_.recordLength));
  Put64(p + 32, InodeOf(memo_.file()));
  std::uint64_t sum = 0;
  file = std::move(fresh.file());
  if (redo.memoLength < 0 || !file.WriteAt(tail.data(), tail.size() - 8, redo.memoLength) ||
      !Checksum(file, redo.memoLength + std::int64_t(tail.size()) - 8, sum))
    return Fail(kErrWrite, kLocMemoPack, path, std::strerror(errno));
  Put64(p + 40, sum);
  if (!file.WriteAt(p + 40, 8, redo.memoLength + std::int64_t(tail.size()) - 8) || !file.Sync() ||
      (!temporary_ && !SyncParentDirectory(path)))
    return Fail(kErrWrite, kLocMemoPack, path, std::strerror(errno));
  Stage(testing::kPackMemoRedoSynced);
  return kSuccess;
}

// Copies the compacted memo file over the memo file in place and moves the records to their
// new blocks. Doing it again changes nothing: a reference already moved is left, and so is
// one someone has since pointed elsewhere (or a record a pack has since taken away).
int Table::ApplyMemoPack(const PosixFile& file, const MemoPackRedo& redo) {
  std::string buf(kChunk, '\0');
  for (std::int64_t at = 0; at < redo.memoLength; at += std::int64_t(kChunk)) {
    const std::size_t n =
        std::size_t(std::min<std::int64_t>(std::int64_t(kChunk), redo.memoLength - at));
    if (!file.ReadAt(buf.data(), n, at))
      return Fail(kErrRead, kLocMemoPack, MemoPackRedoPath(memoPath_), std::strerror(errno));
    if (!memo_.file().WriteAt(buf.data(), n, at))
      return Fail(kErrWrite, kLocMemoPack, memoPath_, std::strerror(errno));
    Stage(testing::kPackMemoCopying);
  }
  if (!memo_.file().SetLength(redo.memoLength))
    return Fail(kErrLength, kLocMemoPack, memoPath_, std::strerror(errno));
  Stage(testing::kPackMemoCopied);
  const std::int64_t count = FileCount();
  for (const MemoPackMove& m : redo.moves) {
    if (m.recno < 1 || m.recno > count || std::int64_t(m.offset) + 4 > header_.recordLength)
      continue;
    const std::int64_t at =
        header_.headerLength + (std::int64_t(m.recno) - 1) * header_.recordLength + m.offset;
    std::uint32_t current = 0;
    if (!dbf_.ReadAt(&current, 4, at))
      return Fail(kErrRead, kLocMemoPack, "record " + std::to_string(m.recno));
    if (current != m.oldBlock) continue;
    if (!dbf_.WriteAt(&m.newBlock, 4, at))
      return Fail(kErrWrite, kLocMemoPack, std::strerror(errno));
    Stage(testing::kPackMemoUpdating);
  }
  ++changeStamp_;
  if (!memo_.file().Sync()) return Fail(kErrWrite, kLocMemoPack, memoPath_, std::strerror(errno));
  if (!dbf_.Sync()) return Fail(kErrWrite, kLocMemoPack, std::strerror(errno));
  Stage(testing::kPackMemoApplied);
  return kSuccess;
}

int Table::RemoveMemoPackRedo(const std::string& path) {
  if (temporary_) return kSuccess;  // it never had a name
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return Fail(kErrRemove, kLocMemoPack, path, std::strerror(errno));
  if (!SyncParentDirectory(path)) return Fail(kErrWrite, kLocMemoPack, path, std::strerror(errno));
  return kSuccess;
}

// Called on open and when a compression starts. Only a handle that can shut every other
// writer out (the whole-table lock, or an exclusive open) may act on a redo file: only then
// is its writer known to be gone rather than at work.
int Table::RecoverMemoPack() {
  const std::string path = MemoPackRedoPath(memoPath_);
  if (temporary_ || ::access(path.c_str(), F_OK) != 0) return kSuccess;
  const bool mayWrite = !readOnly_;
  bool took = false;
  if (mayWrite && !exclusive_ && !tableLocked_) {
    if (const int rc = TryWithAttempts(kTableLockStart, kTableLockLength)) {
      // Another handle holds the whole table: a compression at work there, most likely.
      if (rc == kLocked) return kBusy;
      return rc;
    }
    took = true;
  }
  int rc = kSuccess;
  PosixFile file;
  if (file.Open(path, O_RDONLY) != 0) {
    // Removed meanwhile by the compression that wrote it, now finished.
    if (errno != ENOENT) rc = Fail(kErrOpen, kLocMemoPack, path, std::strerror(errno));
  } else {
    MemoPackRedo redo;
    switch (
        LoadRedo(file, InodeOf(memo_.file()), header_.headerLength, header_.recordLength, redo)) {
      case RedoState::kError:
        rc = Fail(kErrRead, kLocMemoPack, path, std::strerror(errno));
        break;
      case RedoState::kComplete:
        // A read-only handle can neither finish the compression nor keep a compression
        // at work elsewhere away: the memos cannot be trusted until a writer finishes it.
        if (!mayWrite) {
          rc = Fail(kErrMemo, kLocMemoPack, memoPath_,
                    "an interrupted memo compression waits to be finished");
          break;
        }
        rc = ApplyMemoPack(file, redo);
        if (rc == 0) rc = RemoveMemoPackRedo(path);
        break;
      case RedoState::kIncomplete:
      case RedoState::kStale:
        if (mayWrite) rc = RemoveMemoPackRedo(path);
        break;
    }
  }
  if (took) UnlockRange(dbf_.fd(), kTableLockStart, kTableLockLength);
  return rc;
}

int Table::PackMemo() {
  return CompressMemos(nullptr);
}

bool Table::MemoNeedsRepair() {
  if (!hasMemo_ || !memo_.IsOpen()) return false;
  if (!MemoRoomSound()) return true;
  std::string rec;
  const std::int64_t n = RecCount();
  for (std::int64_t r = 1; r <= n; ++r) {
    if (!ReadRecord(r, rec)) continue;
    for (const Field& f : fields_) {
      if (!f.IsMemo()) continue;
      std::uint32_t block;
      std::memcpy(&block, rec.data() + f.Offset(), 4);
      if (block != 0 && block != 0x20202020u && !memo_.HoldsMemoAt(block)) return true;
    }
  }
  return false;
}

int Table::RepairMemo(MemoRepairReport& report) {
  report = {};
  const int rc = CompressMemos(&report);
  if (rc != 0) report = {};
  return rc;
}

int Table::CompressMemos(MemoRepairReport* salvage) {
  if (!hasMemo_) return kSuccess;
  if (readOnly_) return Fail(kErrReadOnly, kLocMemoPack);
  bool sole = false, hadLock = false;
  if (const int rc = TakeForMaintenance(sole, hadLock)) return rc;
  // Held-back memos are written and the next free block read from the file again, since
  // the copy changes it under the memo file's buffer.
  memo_.SetBuffered(false, ctx_->settings.memoryLimit);
  int rc = RecoverMemoPack();
  const std::string path = MemoPackRedoPath(memoPath_);
  PosixFile file;
  MemoPackRedo redo;
  if (rc == 0) {
    rc = WriteMemoPackRedo(path, file, redo, salvage);
    if (rc != 0) {
      // Nothing of the table was touched yet.
      file.Close();
      if (!temporary_) ::unlink(path.c_str());
    }
  }
  // A failure from here on leaves the redo file for the next open or compression to finish.
  if (rc == 0) rc = ApplyMemoPack(file, redo);
  file.Close();
  if (rc == 0) rc = RemoveMemoPackRedo(path);
  if (rc == 0) {
    // The compacted file ends with its last live memo: nothing below the end to guard.
    memo_.SetFloor(0);
    memoScannedAt_ = 0;
  }
  UpdateMemoBuffering();
  return EndMaintenance(rc, sole, hadLock);
}

}  // namespace xbase
