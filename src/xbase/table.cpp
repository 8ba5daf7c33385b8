#include "xbase/table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "xbase/lock_bytes.h"
#include "xbase/restructure.h"
#include "xbase/table_files.h"

namespace xbase {

namespace {
enum Location {
  kLocOpen = 100,
  kLocHeader,
  kLocRead,
  kLocWrite,
  kLocAppend,
  kLocGo,
  kLocLock,
  kLocMemo,
  kLocClose,
  kLocAuto,
};

// Rounds of brief waits for the index lock before what a held table lock kept back is
// given up (see Unlock).
constexpr int kHeldBackFlushTries = 50;

void StoreHeaderDate(BYTE* p) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  p[0] = BYTE(std::min(tm.tm_year, 255));
  p[1] = BYTE(tm.tm_mon + 1);
  p[2] = BYTE(tm.tm_mday);
}
}  // namespace

Table::Table(Context* ctx) : ctx_(ctx) {}

Table::~Table() {
  CloseFiles();
}

int Table::Fail(int error, int location, std::string_view t2, std::string_view t3) {
  return ctx_->Raise(error, location, dbfPath_, t2, t3);
}

// ---------------------------------------------------------------- open and close

int Table::OpenFiles(const std::string& path) {
  dbfPath_ = DbfPath(path);
  const std::string base = TableBase(dbfPath_);
  memoPath_ = base + ".fpt";
  indexPath_ = base + ".cdx";
  alias_ = TableAlias(dbfPath_);
  readOnly_ = ctx_->settings.readOnly;
  exclusive_ = ctx_->settings.sharing == Sharing::kExclusive;

  // A column change that a process left half way through is finished first, so that the
  // records file opened below and its companions belong together.
  if (const int err = FinishColumnChange(dbfPath_))
    return Fail(kErrOpen, kLocOpen, "finishing a column change", std::strerror(err));
  if (dbf_.Open(dbfPath_, readOnly_ ? O_RDONLY : O_RDWR) != 0)
    return Fail(kErrOpen, kLocOpen, std::strerror(errno));
  // The sharing mode is a lock on the open byte: shared handles hold it shared, an
  // exclusive handle holds it exclusively, so each kind refuses the other.
  const bool exclusiveLock = exclusive_ && !readOnly_;
  bool locked = false;
  const int attempts = std::max(1, ctx_->settings.lockAttempts);
  for (int i = 0; i < attempts && !locked; ++i) {
    locked = TryLockRange(dbf_.fd(), kOpenLockByte, 1, exclusiveLock) == LockResult::kLocked;
    if (!locked && i + 1 < attempts)
      std::this_thread::sleep_for(std::chrono::milliseconds(ctx_->settings.lockRetryDelayMs));
  }
  if (!locked) {
    // Held elsewhere: an answer for the caller (try later), not damage to report.
    dbf_.Close();
    return kBusy;
  }

  // Header.
  BYTE head[kDbfHeaderSize];
  if (!dbf_.ReadAt(head, sizeof head, 0)) {
    dbf_.Close();
    return Fail(kErrData, kLocHeader, "header unreadable");
  }
  std::string block(LoadLE16(head + 8), '\0');
  std::string why;
  std::optional<DbfHeader> parsed;
  if (block.size() >= kDbfHeaderSize && dbf_.ReadAt(block.data(), block.size(), 0))
    parsed = ParseHeaderBlock(block, why);
  else
    why = "header unreadable";
  if (!parsed) {
    dbf_.Close();
    return Fail(kErrData, kLocHeader, why);
  }
  header_ = std::move(*parsed);

  // The stored count must agree with the length: fewer bytes than the count needs, or a
  // whole record beyond it (an append cut short before counting), calls for the header
  // repair. A partial record at the end is harmless: the next append overwrites it. A shared
  // file is checked again under the append lock, since another process may be between
  // writing a record and counting it.
  auto lengthAgrees = [&](std::uint32_t count) {
    const std::int64_t len = dbf_.Length();
    const std::int64_t need =
        std::int64_t(header_.headerLength) + std::int64_t(count) * header_.recordLength;
    return len >= need && len - need < std::int64_t(header_.recordLength);
  };
  if (!lengthAgrees(header_.recordCount)) {
    bool agrees = false;
    if (!exclusive_) {
      bool took = false;
      if (const int rc = LockAppendToCount(took)) {
        // Appends went on all the while: an answer (try later), not damage.
        dbf_.Close();
        return rc;
      }
      BYTE c[4];
      if (dbf_.ReadAt(c, 4, kDbfCountOffset)) header_.recordCount = LoadLE32(c);
      agrees = lengthAgrees(header_.recordCount);
      UnlockAppend(took);
    }
    if (!agrees) {
      dbf_.Close();
      return Fail(kErrData, kLocHeader, "record count and file length disagree");
    }
  }
  fileCount_ = header_.recordCount;
  if (!readOnly_) head_.Map(dbf_, header_.headerLength, true);
  if (!EnsureMapped(header_.headerLength)) {
    head_.Reset();
    dbf_.Close();
    return Fail(kErrRead, kLocOpen, "cannot map the file");
  }

  fields_.clear();
  columnsLife_ = std::make_shared<char>();  // expressions on the old columns end here
  autoFields_.clear();
  stampFields_.clear();
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    fields_.emplace_back(this, header_.fields[i], int(i));
    if (fields_.back().IsMemo()) hasMemo_ = true;
    const int attribute = header_.fields[i].info.attribute;
    if (attribute == kAttrAutoIncrement) autoFields_.push_back(i);
    if (attribute == kAttrAutoTimeStamp) stampFields_.push_back(i);
  }
  pendingMemo_.Resize(fields_.size());
  blank_.clear();  // made again for these columns

  if (hasMemo_) {
    if (memo_.Open(memoPath_, readOnly_) != 0) {
      CloseFiles();
      return Fail(kErrMemo, kLocMemo, memoPath_);
    }
    // A memo compression cut short by a crash is finished before any memo is read.
    if (const int rc = RecoverMemoPack()) {
      CloseFiles();
      return rc;
    }
    if (!memo_.LoadHeader()) {
      CloseFiles();
      return Fail(kErrMemo, kLocMemo, memoPath_);
    }
  }

  readBuffering_ = ctx_->settings.readBuffering;
  writeBuffering_ = ctx_->settings.writeBuffering;
  LoadBlank();
  recno_ = 0;
  // A next free block that would overwrite live memos is repaired now by compressing the
  // memos, when this handle may and can have the table to itself; otherwise memo writes
  // are refused as damage until a compression runs. Reads go on either way.
  if (hasMemo_ && !readOnly_ && !temporary_ && !MemoRoomSound()) {
    const int error = ctx_->Error();
    PackMemo();
    if (error == 0 && MemoRoomSound()) ctx_->ClearError();
  }
  if ((header_.flags & kDbfFlagHasIndex) && ctx_->settings.autoOpenIndex) {
    if (const int rc = OpenIndex()) {
      CloseFiles();
      return rc;
    }
  }
  UpdateMemoBuffering();
  return kSuccess;
}

int Table::CloseFiles() {
  if (!dbf_.IsOpen()) return kSuccess;
  int rc = FlushCurrent();
  const int frc = Flush();
  if (rc == 0) rc = frc;
  if (!exclusive_ && (tableLocked_ || !lockedRecords_.empty()))
    UnlockRange(dbf_.fd(), kTableLockStart, kTableLockLength);
  tableLocked_ = false;
  lockedRecords_.clear();
  Unmap();
  head_.Reset();
  memo_.Close();
  if (index_) index_->Close();
  index_.reset();
  selected_ = nullptr;
  if (dbf_.Close() != 0 && rc == 0) rc = Fail(kErrClose, kLocClose);
  return rc;
}

// ---------------------------------------------------------------- mapping and header

bool Table::EnsureMapped(std::int64_t end) {
  if (end <= std::int64_t(mapLength_)) return true;
  const std::int64_t len = dbf_.Length();
  if (len < end) return false;
  // The file grew within the mapping: the pages past the old end show what was written.
  if (map_ && std::size_t(len) <= mapSize_) {
    mapLength_ = std::size_t(len);
    return true;
  }
  // Mapped afresh rather than moved with mremap, which the thread checker cannot follow:
  // it would take reads of the moved pages for races with whatever was mapped there before.
  // A quarter more than the file (at least 1 MiB) is mapped, never read before the file
  // reaches it: a table filled record by record is not mapped again for every record.
  Unmap();
  constexpr std::size_t kPage = 4096, kLeastSlack = std::size_t(1) << 20;
  std::size_t size = std::size_t(len) + std::max(std::size_t(len) / 4, kLeastSlack);
  size = (size + kPage - 1) / kPage * kPage;
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, dbf_.fd(), 0);
  if (p == MAP_FAILED) return false;
  map_ = static_cast<const char*>(p);
  mapLength_ = std::size_t(len);
  mapSize_ = size;
  return true;
}

void Table::Unmap() {
  if (map_) ::munmap(const_cast<char*>(map_), mapSize_);
  map_ = nullptr;
  mapLength_ = 0;
  mapSize_ = 0;
}

std::int64_t Table::FileCount() {
  if (!exclusive_ && !tableLocked_ && map_) {
    // One load of the whole word: another handle may be storing it just now.
    fileCount_ = LoadWord32(reinterpret_cast<const unsigned char*>(map_) + kDbfCountOffset);
  }
  return fileCount_;
}

std::int64_t Table::RecCount() {
  // Asked at every read of a record: the division only while appends are held back.
  if (appendBuf_.empty()) return FileCount();
  return FileCount() + std::int64_t(appendBuf_.size() / header_.recordLength);
}

bool Table::RefreshAutoValues() {
  for (DbfField& f : header_.fields) {
    if (f.info.attribute != kAttrAutoIncrement) continue;
    BYTE b[8];
    const std::size_t at =
        kDbfHeaderSize + kDbfDescriptorSize * std::size_t(f.descriptorIndex) + 24;
    // Read from the mapping when it reaches that far (it maps the header block at least).
    if (map_ && at + sizeof b <= mapLength_)
      std::memcpy(b, map_ + at, sizeof b);
    else if (!dbf_.ReadAt(b, sizeof b, std::int64_t(at)))
      return false;
    f.nextAutoValue = std::int64_t(std::uint64_t(LoadLE32(b + 4)) << 32 | LoadLE32(b));
  }
  return true;
}

int Table::WriteHeaderCount(std::uint32_t count) {
  BYTE date[3];
  StoreHeaderDate(date);
  // Other handles read the count from their mappings without a lock: it is stored as one
  // word, never copied in byte by byte.
  if (unsigned char* head = head_.writable()) {
    if (std::memcmp(head + 1, date, sizeof date) != 0) std::memcpy(head + 1, date, sizeof date);
    StoreWord32(head + kDbfCountOffset, count);
    return kSuccess;
  }
  if (!dbf_.WriteAt(date, sizeof date, 1)) return Fail(kErrWrite, kLocHeader, std::strerror(errno));
  BYTE b[4];
  StoreLE32(b, count);
  if (!dbf_.WriteAt(b, sizeof b, kDbfCountOffset))
    return Fail(kErrWrite, kLocHeader, std::strerror(errno));
  return kSuccess;
}

int Table::WriteAutoValues() {
  for (const DbfField& f : header_.fields) {
    if (f.info.attribute != kAttrAutoIncrement) continue;
    const std::string v = AutoValueBytes(f.nextAutoValue);
    const std::size_t at = kDbfHeaderSize + kDbfDescriptorSize * std::size_t(f.descriptorIndex) +
                           kAutoValueOffsetInDescriptor;
    if (unsigned char* head = head_.writable(); head && at + v.size() <= head_.length())
      std::memcpy(head + at, v.data(), v.size());
    else if (!dbf_.WriteAt(v.data(), v.size(), std::int64_t(at)))
      return Fail(kErrWrite, kLocAuto, std::strerror(errno));
  }
  autoValuesDirty_ = false;
  return kSuccess;
}

std::int64_t Table::NextAutoValue() const {
  for (const DbfField& f : header_.fields)
    if (f.info.attribute == kAttrAutoIncrement) return f.nextAutoValue;
  return 0;
}

int Table::SetNextAutoValue(std::int64_t next) {
  if (readOnly_) return Fail(kErrReadOnly, kLocAuto);
  bool took = false;
  if (const int rc = LockAppend(took)) return rc;
  for (DbfField& f : header_.fields)
    if (f.info.attribute == kAttrAutoIncrement) f.nextAutoValue = next;
  const int rc = WriteBufferingActive() ? (autoValuesDirty_ = true, 0) : WriteAutoValues();
  UnlockAppend(took);
  return rc;
}

// ---------------------------------------------------------------- records

bool Table::ReadRecord(std::int64_t recno, std::string& out) {
  const std::size_t len = header_.recordLength;
  if (recno < 1) return false;
  if (!appendBuf_.empty() && recno > std::int64_t(fileCount_)) {
    const std::size_t at = std::size_t(recno - std::int64_t(fileCount_) - 1) * len;
    if (at + len > appendBuf_.size()) return false;
    out.assign(appendBuf_, at, len);
    return true;
  }
  // Another process may have packed the table since this handle last looked: a record
  // beyond the count it wrote first may lie beyond the end of the file now.
  if (!exclusive_ && !tableLocked_ && recno > FileCount()) return false;
  const std::int64_t off = header_.headerLength + (recno - 1) * std::int64_t(len);
  if (!EnsureMapped(off + std::int64_t(len))) return false;
  out.assign(map_ + off, len);
  return true;
}

void Table::PrefetchRecord(std::int64_t recno) const {
  if (!map_ || recno < 1) return;
  const std::size_t len = header_.recordLength;
  const std::size_t off = std::size_t(header_.headerLength) + std::size_t(recno - 1) * len;
  if (off + len > mapLength_) return;
  // A hint only: it never faults, whatever became of the file meanwhile.
  for (std::size_t at = 0; at < len; at += 64) __builtin_prefetch(map_ + off + at);
  __builtin_prefetch(map_ + off + len - 1);
}

int Table::StoreRecord(std::int64_t recno, const std::string& rec) {
  ++changeStamp_;
  const std::size_t len = header_.recordLength;
  if (!appendBuf_.empty() && recno > std::int64_t(fileCount_)) {
    const std::size_t at = std::size_t(recno - std::int64_t(fileCount_) - 1) * len;
    std::memcpy(appendBuf_.data() + at, rec.data(), len);
    return kSuccess;
  }
  const std::int64_t off = header_.headerLength + (recno - 1) * std::int64_t(len);
  if (!dbf_.WriteAt(rec.data(), len, off)) return Fail(kErrWrite, kLocWrite, std::strerror(errno));
  return kSuccess;
}

const std::string& Table::BlankRecord() {
  if (blank_.size() == std::size_t(header_.recordLength)) return blank_;
  // Text columns hold blanks, every other column (numbers, dates, memo references) zeros.
  blank_.assign(std::size_t(header_.recordLength), '\0');
  if (!blank_.empty()) blank_[0] = ' ';
  for (const Field& f : fields_)
    if (f.Type() == kTypeText)
      std::memset(blank_.data() + f.Offset(), ' ', std::size_t(f.Length()));
  return blank_;
}

void Table::LoadBlank() {
  rec_.assign(BlankRecord());
  oldPending_ = true;
  changed_ = false;
  pendingMemo_.Clear();
}

int Table::PositionAt(std::int64_t recno) {
  uniqueRefused_ = false;
  if (!ReadRecord(recno, rec_)) {
    LoadBlank();
    return Fail(kErrRead, kLocRead, "record " + std::to_string(recno));
  }
  oldPending_ = true;
  recno_ = recno;
  eof_ = bof_ = false;
  changed_ = false;
  pendingMemo_.Clear();
  return kSuccess;
}

int Table::FlushCurrent() {
  if (appending_) {
    // An append that was started but never finished is dropped, as moving away says.
    appending_ = false;
    changed_ = false;
    pendingMemo_.Clear();
    return kSuccess;
  }
  if (changed_ && recno_ >= 1 && !eof_) {
    // A change a unique tag refused is dropped on moving, as a refused append is: it can
    // never be stored as it stands. (A change refused by a lock is kept and tried again.)
    if (uniqueRefused_) {
      uniqueRefused_ = false;
      return PositionAt(recno_);
    }
    return Write();
  }
  changed_ = false;
  return kSuccess;
}

int Table::Go(std::int64_t recno) {
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  tagPosValid_ = false;
  if (recno < 1 || recno > RecCount())
    return Fail(kErrRecord, kLocGo, "record " + std::to_string(recno));
  return PositionAt(recno);
}

void Table::GoBlank() {
  FlushCurrent();
  LoadBlank();
  recno_ = RecCount() + 1;
  eof_ = true;
  tagPosValid_ = false;
}

int Table::PositionTag(const Tag::Pos& p, int atEndResult) {
  if (selected_->AtEnd(p)) {
    LoadBlank();
    recno_ = RecCount() + 1;
    eof_ = true;
    bof_ = selected_->count_ == 0;
    tagPosValid_ = false;
    return atEndResult;
  }
  // A record number from the index file is checked before it reaches the records: a
  // damaged entry (0, or past the end) is damage of the index, not a place to read.
  const std::uint32_t recno = selected_->EntryRecno(p);
  if (recno < 1 || recno > RecCount())
    return Fail(kErrIndex, kLocRead, indexPath_, "index entry names no record");
  if (const int rc = PositionAt(recno)) return rc;
  tagPos_ = p;
  tagPosValid_ = true;
  return kSuccess;
}

int Table::Top() {
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  if (selected_) {
    const IndexReading reading(*this);
    if (const int rc = reading.result()) return rc;
    if (const int rc = RefreshIndex()) return rc;
    return PositionTag(selected_->First(), kEof);
  }
  if (RecCount() == 0) {
    LoadBlank();
    recno_ = 1;
    eof_ = bof_ = true;
    return kEof;
  }
  return PositionAt(1);
}

int Table::Bottom() {
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  if (selected_) {
    const IndexReading reading(*this);
    if (const int rc = reading.result()) return rc;
    if (const int rc = RefreshIndex()) return rc;
    return PositionTag(selected_->Last(), kEof);
  }
  const std::int64_t n = RecCount();
  if (n == 0) {
    LoadBlank();
    recno_ = 1;
    eof_ = bof_ = true;
    return kEof;
  }
  return PositionAt(n);
}

namespace {
// Moving step by step through a tag is a scan: its pages must not flood the cache.
class ScanHint {
 public:
  explicit ScanHint(IndexFile* file) : file_(file) { file_->SetScanning(true); }
  ~ScanHint() { file_->SetScanning(false); }
  ScanHint(const ScanHint&) = delete;
  ScanHint& operator=(const ScanHint&) = delete;

 private:
  IndexFile* file_;
};
}  // namespace

bool Table::SkipForwardCached(std::int64_t n, int& rc) {
  if (!selected_ || !index_ || eof_ || n <= 0) return false;
  const ScanHint scan(index_.get());
  bool onEntry = false, past = false;
  Tag::Pos p;
  const bool stepped = FromCachedPages([&] {
    bool exact = true;
    onEntry = EnsureTagPos(exact) && exact;
    if (!onEntry) return;
    p = tagPos_;
    past = !selected_->Advance(p, n);
  });
  if (!stepped || !onEntry) return false;
  rc = PositionTag(past ? Tag::Pos{selected_->leaves_.size(), 0} : p, kEof);
  // A walk along a tag reads records scattered over the file: the bytes of one a few
  // steps ahead are asked for now (those nearer were asked for by the steps before), from
  // the leaf the step has just read.
  const int ahead = p.entry + kRecordsAhead;
  if (rc == kSuccess && ahead < selected_->leaves_[p.leaf].count)
    PrefetchRecord(selected_->EntryRecno(Tag::Pos{p.leaf, ahead}));
  return true;
}

int Table::Skip(std::int64_t n) {
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  // A walk forward through a tag steps from the cached pages where that is sound, as a
  // key look-up does: no lock per record.
  if (int rc = 0; SkipForwardCached(n, rc)) return rc;
  if (selected_) {
    const IndexReading reading(*this);
    if (const int rc = reading.result()) return rc;
    if (const int rc = RefreshIndex()) return rc;
    const ScanHint scan(index_.get());
    if (eof_) {
      if (n >= 0) return kEof;
      Tag::Pos p = selected_->Last();
      if (selected_->AtEnd(p)) return kBof;  // an empty tag
      if (selected_->Advance(p, n + 1)) return PositionTag(p, kEof);
      if (const int rc = PositionTag(selected_->First(), kEof)) return rc;
      bof_ = true;
      return kBof;
    }
    bool exact = true;
    if (!EnsureTagPos(exact)) return PositionTag(selected_->First(), kEof);
    if (n == 0) return PositionAt(recno_);
    Tag::Pos p = tagPos_;
    std::int64_t steps = n;
    if (!exact) {
      // The record has left the tag (deleted under a filter, say): the entry after its
      // place is the first step forward, the one before it the first step back.
      if (n > 0) steps = n - 1;
      if (selected_->AtEnd(p)) {
        if (n > 0) return PositionTag(p, kEof);
        p = selected_->Last();
        if (selected_->AtEnd(p)) return kBof;
        steps = n + 1;
      }
    }
    if (selected_->Advance(p, steps)) return PositionTag(p, kEof);
    if (n > 0) return PositionTag(Tag::Pos{selected_->leaves_.size(), 0}, kEof);
    const int rc = PositionTag(selected_->First(), kEof);
    if (rc != 0) return rc;
    bof_ = true;
    return kBof;
  }
  const std::int64_t count = RecCount();
  const std::int64_t from = eof_ ? count + 1 : recno_;
  const std::int64_t target = from + n;
  if (target > count) {
    LoadBlank();
    recno_ = count + 1;
    eof_ = true;
    bof_ = count == 0;
    return kEof;
  }
  if (target < 1) {
    if (count == 0) return kBof;
    if (const int rc = PositionAt(1)) return rc;
    bof_ = true;
    return kBof;
  }
  return PositionAt(target);
}

void Table::Blank() {
  // Each column as Field::Blank leaves it: the blank record copied over this one.
  KeepOld();
  rec_.assign(BlankRecord());
  pendingMemo_.Clear();
  changed_ = true;
}

int Table::AppendStart() {
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  if (readOnly_) return Fail(kErrReadOnly, kLocAppend);
  // The new record starts as a copy of the current one, but never shares its memo blocks.
  KeepOld();
  for (Field& f : fields_)
    if (f.IsMemo()) std::memset(rec_.data() + f.Offset(), 0, 4);
  pendingMemo_.Clear();
  appending_ = true;
  changed_ = true;
  return kSuccess;
}

void Table::StampTime(std::string& rec) {
  if (stampFields_.empty()) return;
  const DateTime now = Now();
  for (std::size_t i : stampFields_) {
    const DbfField& f = header_.fields[i];
    std::memcpy(rec.data() + f.offset, &now.julianDay, 4);
    std::memcpy(rec.data() + f.offset + 4, &now.milliseconds, 4);
  }
}

// Whether new memos may go at the memo file's next free block: never into its header,
// past its end or over a memo a record references. When the file holds blocks beyond the
// next free one, the records tell whether they are live (found once per next free block,
// since writers only move it forward). False when writing there would overwrite.
bool Table::MemoRoomSound() {
  std::uint32_t next = 0;
  switch (memo_.CheckNextFree(next)) {
    case MemoFile::Room::kDamaged:
      return false;
    case MemoFile::Room::kSound:
      return true;
    case MemoFile::Room::kSuspect:
      break;
  }
  if (memoScannedAt_ != 0 && next >= memoScannedAt_) return true;
  std::uint32_t floor = 0;
  std::string rec;
  const std::int64_t n = RecCount();
  for (std::int64_t r = 1; r <= n; ++r) {
    if (!ReadRecord(r, rec)) continue;
    for (const Field& f : fields_) {
      if (!f.IsMemo()) continue;
      std::uint32_t block;
      std::memcpy(&block, rec.data() + f.Offset(), 4);
      if (block == 0 || block == 0x20202020u) continue;
      // A reference past the end of the file is lost already; it guards nothing.
      std::string unused;
      if (block < next || !memo_.Read(block, unused)) continue;
      floor = std::max(floor, memo_.EndBlock(block));
    }
  }
  memo_.SetFloor(floor);
  memoScannedAt_ = next;
  return next >= floor;
}

int Table::WriteMemos(std::string& rec, const std::string& old) {
  if (!pendingMemo_.Any()) return kSuccess;
  bool checked = false;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!pendingMemo_.Has(i)) continue;
    if (!checked && !MemoRoomSound())
      return Fail(kErrMemo, kLocMemo, memoPath_,
                  "the next free block would overwrite memos; a memo compression repairs it");
    checked = true;
    const Field& f = fields_[i];
    std::uint32_t oldBlock = 0;
    if (!old.empty()) std::memcpy(&oldBlock, old.data() + f.Offset(), 4);
    bool ok = true, damaged = false;
    const std::uint32_t type = f.Type() == kTypeBinaryMemo ? kMemoTypeBinary : kMemoTypeText;
    const std::uint32_t block = memo_.Write(oldBlock, pendingMemo_.Text(i), type, ok, damaged);
    if (damaged)
      return Fail(kErrMemo, kLocMemo, memoPath_,
                  "the next free block would overwrite memos; a memo compression repairs it");
    if (!ok)
      return Fail(IsNoRoom(errno) ? kErrNoRoom : kErrWrite, kLocMemo, memoPath_,
                  std::strerror(errno));
    std::memcpy(rec.data() + f.Offset(), &block, 4);
  }
  return kSuccess;
}

int Table::Append() {
  if (readOnly_) return Fail(kErrReadOnly, kLocAppend);
  bool took = false;
  if (const int rc = LockAppend(took)) return rc;
  if (!exclusive_ && !tableLocked_) {
    FileCount();
    if (!RefreshAutoValues()) {
      UnlockAppend(took);
      return Fail(kErrRead, kLocAppend, "auto-increment value");
    }
  }
  const std::int64_t recno = RecCount() + 1;
  std::vector<std::int64_t>& savedAuto = savedAuto_;
  savedAuto.clear();
  for (std::size_t i : autoFields_) {
    DbfField& f = header_.fields[i];
    savedAuto.push_back(f.nextAutoValue);
    Field& field = fields_[std::size_t(f.descriptorIndex)];
    if (autoIncrement_) {
      if (field.Type() == kTypeInteger)
        field.AssignInt(std::int32_t(f.nextAutoValue));
      else
        field.AssignDouble(double(f.nextAutoValue));
      ++f.nextAutoValue;
    } else {
      // A number given while numbering is off moves the counter past it, so that the
      // numbers handed out later never meet it.
      const double given = std::round(field.AsDouble());
      if (given >= double(f.nextAutoValue) && given < 9.0e18)
        f.nextAutoValue = std::int64_t(given) + 1;
    }
  }
  bool autoMoved = false;
  for (std::size_t k = 0; k < autoFields_.size(); ++k)
    autoMoved |= header_.fields[autoFields_[k]].nextAutoValue != savedAuto[k];
  StampTime(rec_);
  // Keys of the new record, with RECNO() already its own; a unique tag may refuse it.
  bool tookIndex = false;
  int rc = IndexLockForChange(tookIndex);
  auto& newKeys = keysNew_;
  auto& noKeys = keysNone_;  // never holds a key
  const std::int64_t savedRecno = recno_;
  if (rc == 0 && index_) {
    rc = RefreshIndex();
    recno_ = recno;
    if (rc == 0) KeysOf(newKeys);
    noKeys.resize(newKeys.size());
    if (rc == 0) rc = CheckUnique(newKeys, noKeys);
    recno_ = savedRecno;
    // Held back, the keys' room is taken when the records are written.
    if (rc == 0 && !HoldsBack()) rc = ReserveIndexRoom(true);
  }
  if (rc == 0) rc = WriteMemos(rec_, std::string());
  if (rc == 0) {
    if (HoldsBack()) {
      // Room for all it may hold at once, taken at the first record: grown by doubling, the
      // buffer would copy what it holds and touch fresh memory again at every step.
      if (appendBuf_.empty() && appendBuf_.capacity() < ctx_->settings.memoryLimit)
        appendBuf_.reserve(ctx_->settings.memoryLimit + rec_.size() + 1);
      appendBuf_ += rec_;
      autoValuesDirty_ |= autoMoved;
    } else {
      // The next auto-increment value, then the record and end marker, then the count: a
      // crash in between leaves at worst a number skipped or a whole uncounted record,
      // which the header repair counts again; never a number handed out twice.
      std::string out = rec_;
      out.push_back(kDbfEndMarker);
      const std::int64_t off =
          header_.headerLength + (recno - 1) * std::int64_t(header_.recordLength);
      if (autoMoved) rc = WriteAutoValues();
      if (rc == 0 && !dbf_.WriteAt(out.data(), out.size(), off)) rc = AppendFailed(off);
      if (rc == 0) rc = WriteHeaderCount(std::uint32_t(recno));
      if (rc == 0) fileCount_ = std::uint32_t(recno);
    }
  }
  if (rc != 0)
    for (std::size_t k = 0; k < autoFields_.size(); ++k)
      header_.fields[autoFields_[k]].nextAutoValue = savedAuto[k];
  if (rc == 0 && index_) {
    ApplyKeys(newKeys, noKeys, std::uint32_t(recno));
    if (!HoldsBack()) rc = WriteIndex();
  }
  IndexUnlock(tookIndex);
  UnlockAppend(took);
  if (rc == 0) rc = FlushHeldBackWhenFull();
  if (rc != 0) return rc;
  ++changeStamp_;
  recno_ = recno;
  tagPosValid_ = false;
  oldPending_ = true;
  eof_ = bof_ = false;
  changed_ = appending_ = false;
  pendingMemo_.Clear();
  return kSuccess;
}

int Table::Write() {
  if (appending_) return Append();
  if (!changed_) return kSuccess;
  if (recno_ < 1 || eof_ || recno_ > RecCount())
    return Fail(kErrRecord, kLocWrite, "no current record");
  if (readOnly_) return Fail(kErrReadOnly, kLocWrite);
  // A record no lock of ours covers is locked for the write, so a holder elsewhere is
  // never overwritten.
  bool tookRecord = false;
  if (ctx_->settings.lockEnforce && !exclusive_ && !tableLocked_ && !HoldsRecordLock(recno_)) {
    if (const int rc = TryWithAttempts(kRecordLockBase + recno_, 1)) return rc;
    tookRecord = true;
  }
  const bool anyMemo = pendingMemo_.Any();
  KeepOld();
  StampTime(rec_);
  // Locks are taken in one order everywhere (record or table, append, index), so two
  // processes never each hold what the other waits for.
  bool tookAppend = false, tookIndex = false;
  int rc = anyMemo ? LockAppend(tookAppend) : 0;
  if (rc == 0) rc = IndexLockForChange(tookIndex);
  auto& newKeys = keysNew_;
  auto& oldKeys = keysOld_;
  if (rc == 0 && index_) {
    rc = RefreshIndex();
    if (rc == 0) {
      KeysOf(newKeys);
      rec_.swap(old_);
      KeysOf(oldKeys);
      rec_.swap(old_);
      rc = CheckUnique(newKeys, oldKeys);
    }
    // The record is stored now, held back or not: its keys' room is taken before it.
    if (rc == 0 && newKeys != oldKeys) rc = ReserveIndexRoom(true);
  }
  if (rc == 0) rc = WriteMemos(rec_, old_);
  // A record stored now never names memo blocks still held back.
  if (rc == 0 && anyMemo && recno_ <= std::int64_t(fileCount_) && !memo_.Flush())
    rc = Fail(kErrWrite, kLocMemo, memoPath_, std::strerror(errno));
  UnlockAppend(tookAppend);
  // An append cut short shows in the counts (the index records the count it was written
  // at); a changed record does not, so the index is marked until its keys are written. A
  // record still held back is in neither file yet.
  if (rc == 0 && newKeys != oldKeys && recno_ <= std::int64_t(fileCount_)) rc = MarkIndexPending();
  if (rc == 0) rc = StoreRecord(recno_, rec_);
  if (rc == 0 && index_) {
    ApplyKeys(newKeys, oldKeys, std::uint32_t(recno_));
    if (!HoldsBack()) rc = WriteIndex();
  }
  IndexUnlock(tookIndex);
  if (tookRecord) UnlockRange(dbf_.fd(), kRecordLockBase + recno_, 1);
  if (rc == 0) rc = FlushHeldBackWhenFull();
  uniqueRefused_ = rc == kUnique;
  if (rc != 0) return rc;
  oldPending_ = true;
  changed_ = false;
  pendingMemo_.Clear();
  return kSuccess;
}

int Table::Delete() {
  if (recno_ < 1 || eof_) return Fail(kErrRecord, kLocWrite, "no current record");
  KeepOld();
  rec_[0] = '*';
  changed_ = true;
  return appending_ ? kSuccess : Write();
}

int Table::Recall() {
  if (recno_ < 1 || eof_) return Fail(kErrRecord, kLocWrite, "no current record");
  KeepOld();
  rec_[0] = ' ';
  changed_ = true;
  return appending_ ? kSuccess : Write();
}

int Table::DeleteRange(std::int64_t first, std::int64_t last) {
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  const std::int64_t end = std::min(last, RecCount());
  for (std::int64_t r = std::max<std::int64_t>(first, 1); r <= end; ++r) {
    if (const int rc = PositionAt(r)) return rc;
    if (Deleted()) continue;
    if (const int rc = Delete()) return rc;
  }
  return kSuccess;
}

int Table::Flush() {
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  return FlushAppends();
}

// ---------------------------------------------------------------- columns

Field* Table::GetField(std::string_view name) {
  for (Field& f : fields_) {
    if (f.Name().size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) == f.Name()[i];
    if (same) return &f;
  }
  return nullptr;
}

FieldList Table::FieldInfos() const {
  FieldList out;
  for (const Field& f : fields_) out.push_back(f.Info());
  return out;
}

// ---------------------------------------------------------------- locks

int Table::TryLockOnce(std::int64_t start, std::int64_t length, bool exclusive) {
  switch (TryLockRange(dbf_.fd(), start, length, exclusive)) {
    case LockResult::kLocked:
      return kSuccess;
    case LockResult::kError:
      return Fail(kErrLock, kLocLock, std::strerror(errno));
    case LockResult::kBusy:
      break;
  }
  return kLocked;
}

int Table::TryWithAttempts(std::int64_t start, std::int64_t length, bool exclusive) {
  const int attempts = std::max(1, ctx_->settings.lockAttempts);
  for (int i = 0; i < attempts; ++i) {
    if (const int rc = TryLockOnce(start, length, exclusive); rc != kLocked) return rc;
    if (i + 1 < attempts)
      std::this_thread::sleep_for(std::chrono::milliseconds(ctx_->settings.lockRetryDelayMs));
  }
  return kLocked;
}

IndexGate::Deadline Table::BriefLockDeadline() const {
  // The wait TryWithAttempts would allow: its pauses between the tries.
  const int attempts = std::max(1, ctx_->settings.lockAttempts);
  return std::chrono::steady_clock::now() +
         std::chrono::milliseconds(std::int64_t(attempts - 1) *
                                   std::max(0, ctx_->settings.lockRetryDelayMs));
}

int Table::WaitForBriefLock(std::int64_t start, std::int64_t length, bool exclusive) {
  return WaitForBriefLock(start, length, exclusive, BriefLockDeadline());
}

int Table::WaitForBriefLock(std::int64_t start, std::int64_t length, bool exclusive,
                            IndexGate::Deadline deadline) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::microseconds kLongestPause{1000};
  std::chrono::microseconds pause{20};
  for (;;) {
    if (const int rc = TryLockOnce(start, length, exclusive); rc != kLocked) return rc;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return kLocked;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, kLongestPause);
  }
}

bool Table::HoldsRecordLock(std::int64_t recno) const {
  return std::find(lockedRecords_.begin(), lockedRecords_.end(), recno) != lockedRecords_.end();
}

int Table::LockRecord(std::int64_t recno) {
  if (exclusive_ || tableLocked_ || readOnly_ || HoldsRecordLock(recno)) return kSuccess;
  if (const int rc = TryWithAttempts(kRecordLockBase + recno, 1)) return rc;
  lockedRecords_.push_back(recno);
  return kSuccess;
}

int Table::LockAll() {
  if (tableLocked_) return kSuccess;
  if (!exclusive_ && !readOnly_) {
    if (const int rc = TryWithAttempts(kTableLockStart, kTableLockLength)) return rc;
    lockedRecords_.clear();
    FileCount();
    RefreshAutoValues();
  }
  tableLocked_ = true;
  UpdateMemoBuffering();
  return kSuccess;
}

int Table::Unlock() {
  int rc = FlushCurrent();
  int frc = FlushAppends();
  // Readers hold the index lock for one move at a time: what the held lock kept back is
  // worth waiting for a while longer than a brief lock allows.
  for (int tries = 0; frc == kLocked && tries < kHeldBackFlushTries; ++tries) frc = FlushAppends();
  // Never kept past the lock: another handle may append or change keys the moment it is
  // released, so what could not be written is dropped (the caller hears of it).
  if (frc != 0) DropHeldBack();
  if (rc == 0) rc = frc;
  tableLocked_ = false;
  UpdateMemoBuffering();
  if (!exclusive_ && !readOnly_) {
    if (!UnlockRange(dbf_.fd(), kTableLockStart, kTableLockLength) && rc == 0)
      rc = Fail(kErrUnlock, kLocLock, std::strerror(errno));
  }
  lockedRecords_.clear();
  return rc;
}

// Rewriting or cutting the files under another handle would pull its records away: a
// pack, zap, memo compression or structure change needs the table to itself. The open
// byte, held shared by every other open handle, is taken exclusively for the while.
int Table::TakeSole(bool& took) {
  took = false;
  if (exclusive_) return kSuccess;
  const int attempts = std::max(1, ctx_->settings.lockAttempts);
  for (int i = 0; i < attempts; ++i) {
    switch (TryLockRange(dbf_.fd(), kOpenLockByte, 1, true)) {
      case LockResult::kLocked:
        took = true;
        return kSuccess;
      case LockResult::kError:
        return Fail(kErrLock, kLocLock, std::strerror(errno));
      case LockResult::kBusy:
        break;
    }
    if (i + 1 < attempts)
      std::this_thread::sleep_for(std::chrono::milliseconds(ctx_->settings.lockRetryDelayMs));
  }
  return kBusy;
}

void Table::ReleaseSole(bool took) {
  // Back to the shared hold every open handle keeps (a lock of our own changes in place).
  if (took) TryLockRange(dbf_.fd(), kOpenLockByte, 1, false);
}

int Table::LockAppend(bool& took) {
  took = false;
  if (exclusive_ || tableLocked_ || readOnly_) return kSuccess;
  if (const int rc = WaitForBriefLock(kAppendLockByte, 1, true)) return rc;
  took = true;
  return kSuccess;
}

int Table::LockAppendToCount(bool& took) {
  took = false;
  if (exclusive_ || tableLocked_ || readOnly_) return kSuccess;
  const auto deadline = std::chrono::steady_clock::now() + kAppendHoldWait;
  if (const int rc = WaitForBriefLock(kAppendLockByte, 1, true, deadline)) return rc;
  took = true;
  return kSuccess;
}

void Table::UnlockAppend(bool took) {
  if (took) UnlockRange(dbf_.fd(), kAppendLockByte, 1);
}

// ---------------------------------------------------------------- buffering

bool Table::WriteBufferingActive() const {
  if (!ctx_->BufferingStarted() || readOnly_) return false;
  const bool wanted = writeBuffering_ == Buffering::kOn ||
                      (writeBuffering_ == Buffering::kExclusiveOnly && exclusive_);
  // Holding appends back is only sound while no other process can append.
  return wanted && (exclusive_ || tableLocked_);
}

void Table::SetWriteBuffering(Buffering b) {
  writeBuffering_ = b;
  UpdateMemoBuffering();
}

void Table::UpdateMemoBuffering() {
  if (!HoldsBack()) FlushAppends();
  // New memos are held back with the appends that name them, and reach the file first.
  if (hasMemo_) memo_.SetBuffered(HoldsBack(), ctx_->settings.memoryLimit);
}

void Table::DropHeldBack() {
  appendBuf_.clear();
  autoValuesDirty_ = false;
  tagPosValid_ = false;
  std::string why;
  if (index_ && !index_->DiscardChanges(why)) Fail(kErrIndex, kLocAppend, why);
}

int Table::FlushHeldBackWhenFull() {
  // The index cache keeps changed pages until they are written: it must have room left for
  // the next change, which in each tag may change a leaf, its neighbour, and split one.
  constexpr std::size_t kPagesPerTagChange = 4;
  const bool indexFull =
      index_ && index_->DirtyPages() > 0 &&
      index_->DirtyPages() + kPagesPerTagChange * index_->tags().size() >= index_->CacheLimit();
  if (appendBuf_.size() >= ctx_->settings.memoryLimit || indexFull) return FlushAppends();
  return kSuccess;
}

// Records written from `offset` did not all reach the file. When the disk had no room, the
// file is cut back to the records its header counts (the end marker after them where it
// fits), so that it reads as the header says, here and in any other reader.
int Table::AppendFailed(std::int64_t offset) {
  const int err = errno;
  if (!IsNoRoom(err)) return Fail(kErrWrite, kLocAppend, std::strerror(err));
  if (dbf_.SetLength(offset)) {
    const char marker = kDbfEndMarker;
    if (!dbf_.WriteAt(&marker, 1, offset)) dbf_.SetLength(offset);
  }
  return Fail(kErrNoRoom, kLocAppend, std::strerror(err));
}

int Table::FlushAppends() {
  if (!dbf_.IsOpen()) return kSuccess;
  if (hasMemo_ && !memo_.Flush()) {
    if (!IsNoRoom(errno)) return Fail(kErrWrite, kLocMemo, memoPath_, std::strerror(errno));
    const int err = errno;
    memo_.DropTail();
    DropHeldBack();
    return Fail(kErrNoRoom, kLocMemo, memoPath_, std::strerror(err));
  }
  const bool indexDirty = index_ && index_->Dirty();
  if (appendBuf_.empty() && !autoValuesDirty_ && !indexDirty) return kSuccess;
  // The count and the keys change under the index lock, held alone once for both: another
  // handle compares them (opening) or reads the keys only while it holds the lock shared.
  bool tookIndex = false;
  if (indexDirty || !appendBuf_.empty())
    if (const int rc = IndexLock(tookIndex)) return rc;
  int rc = kSuccess;
  const std::int64_t added = std::int64_t(appendBuf_.size() / header_.recordLength);
  // The held-back keys' room first: without it the records are never counted.
  if (!appendBuf_.empty() && indexDirty) {
    rc = ReserveIndexRoom(false);
    if (rc == kErrNoRoom) DropHeldBack();
  }
  if (rc == 0 && autoValuesDirty_) rc = WriteAutoValues();
  if (rc == 0 && !appendBuf_.empty()) {
    appendBuf_.push_back(kDbfEndMarker);
    const std::int64_t off = header_.headerLength + std::int64_t(fileCount_) * header_.recordLength;
    const bool ok = dbf_.WriteAt(appendBuf_.data(), appendBuf_.size(), off);
    appendBuf_.pop_back();
    if (!ok) {
      rc = AppendFailed(off);
      // Without room the held-back records can never be written: kept, each later flush
      // would fail again. They go with their keys; the caller hears of it.
      if (rc == kErrNoRoom) DropHeldBack();
    }
  }
  if (rc == 0 && added > 0) {
    rc = WriteHeaderCount(std::uint32_t(fileCount_ + added));
    if (rc == 0) fileCount_ += std::uint32_t(added);
  }
  if (rc == 0) appendBuf_.clear();
  if (rc == 0 && index_ && index_->Dirty()) rc = WriteIndex();
  IndexUnlock(tookIndex);
  return rc;
}

}  // namespace xbase
