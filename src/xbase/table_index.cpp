// The table's side of its index: opening it, keeping every tag current, moving and seeking
// in tag order, and the maintenance that rewrites records (pack, zap). Memo compression
// lives in memo_pack.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "platform/memory.h"
#include "xbase/index_gate.h"
#include "xbase/lock_bytes.h"
#include "xbase/table.h"
#include "xbase/table_files.h"

namespace xbase {

namespace {
enum { kLocIndexOpen = 600, kLocIndexWrite, kLocMaint };

// The machine's memory as the cache sizing sees it, read again at most once a minute: a
// catalog opens dozens of tables at each connection, and the figure (sysinfo and the
// control group's files) moves only when the machine or its limit is changed.
std::size_t PhysicalMemoryForCaches() {
  using Clock = std::chrono::steady_clock;
  static std::mutex lock;
  static std::size_t bytes = 0;
  static Clock::time_point readAt;
  const std::lock_guard hold(lock);
  const Clock::time_point now = Clock::now();
  if (bytes == 0 || now - readAt > std::chrono::minutes(1)) {
    bytes = std::size_t(platform::PhysicalMemoryBytes());
    readAt = now;
  }
  return bytes;
}
}  // namespace

int Table::OpenIndex() {
  auto index = std::make_unique<IndexFile>();
  // Under the index lock, so that no other process is between counting a record and
  // indexing it while the two counts are compared. Writers hold it alone; an open only
  // reads, so it holds it shared: handles opening the same table at once (several
  // connections of one program, or programs starting together) do not refuse each other.
  // Handles of this process queue at the gate first, as every reader does: a writer that
  // takes the byte again and again between its appends would otherwise refuse the open.
  bool took = false;
  if (!exclusive_ && !readOnly_ && !temporary_) {
    const IndexGate::Deadline deadline = BriefLockDeadline();
    if (!Gate().EnterShared(deadline)) return kLocked;
    if (const int rc = WaitForBriefLock(kIndexLockByte, 1, false, deadline)) {
      Gate().LeaveShared();
      return rc;
    }
    took = true;
    indexLock_ = IndexHold::kShared;
  }
  std::string why;
  IndexFile::LoadResult loaded =
      index->Load(*this, indexPath_, readOnly_, std::uint32_t(FileCount()), why);
  // A writer that died between a record change and its keys left the mark on. Only with
  // the index lock (or the table to ourselves) is a mark known to be a dead writer's: a
  // live one holds the index lock alone while it writes, or the whole table while it holds keys
  // back (its append byte shows that).
  if (loaded == IndexFile::LoadResult::kLoaded && index->PendingMarkSeen() && !readOnly_ &&
      (took || exclusive_ || temporary_)) {
    bool writerAlive = false;
    if (!exclusive_) {
      writerAlive = TryLockRange(dbf_.fd(), kAppendLockByte, 1, false) != LockResult::kLocked;
      if (!writerAlive) UnlockRange(dbf_.fd(), kAppendLockByte, 1);
    }
    if (!writerAlive) loaded = IndexFile::LoadResult::kStale;
  }
  IndexUnlock(took);
  // A missing or damaged index is an answer, not an error: the caller rebuilds it.
  if (loaded == IndexFile::LoadResult::kDamaged) return kNoOpen;
  index_ = std::move(index);
  if (loaded == IndexFile::LoadResult::kLoaded) return kSuccess;
  // Tags that may be behind their records, or keys of another case rule: rebuilt from
  // the records now. A read-only handle cannot, and reads the tags as they are.
  if (readOnly_) return kSuccess;
  return Reindex();
}

int Table::IndexLock(bool& took) {
  took = false;
  // Held already by an outer step of this handle: taking it again would change nothing,
  // and giving it back at the inner step's end would free it under the outer one. (Held
  // shared for a read, it is not made exclusive under the read: the write is refused.)
  if (!index_ || exclusive_ || readOnly_ || temporary_ || indexLock_ == IndexHold::kAlone)
    return kSuccess;
  if (indexLock_ == IndexHold::kShared) return kLocked;
  if (!Gate().EnterAlone(BriefLockDeadline())) return kLocked;
  if (const int rc = WaitForBriefLock(kIndexLockByte, 1, true)) {
    Gate().LeaveAlone();
    return rc;
  }
  took = true;
  indexLock_ = IndexHold::kAlone;
  return kSuccess;
}

int Table::IndexLockForChange(bool& took) {
  took = false;
  if (tableLocked_) return kSuccess;
  return IndexLock(took);
}

int Table::IndexReadLock(bool& took) {
  took = false;
  // A handle holding the whole table reads an index nobody else can be writing: every
  // writer holds the table, a record of it or its append byte while it writes keys.
  if (!index_ || exclusive_ || readOnly_ || temporary_ || tableLocked_ ||
      indexLock_ != IndexHold::kNone)
    return kSuccess;
  if (!Gate().EnterShared(BriefLockDeadline())) return kLocked;
  if (const int rc = WaitForBriefLock(kIndexLockByte, 1, false)) {
    Gate().LeaveShared();
    return rc;
  }
  took = true;
  indexLock_ = IndexHold::kShared;
  return kSuccess;
}

void Table::IndexUnlock(bool took) {
  if (!took) return;
  UnlockRange(dbf_.fd(), kIndexLockByte, 1);
  if (indexLock_ == IndexHold::kAlone) Gate().LeaveAlone();
  if (indexLock_ == IndexHold::kShared) Gate().LeaveShared();
  indexLock_ = IndexHold::kNone;
}

IndexGate& Table::Gate() {
  if (!indexGate_) indexGate_ = IndexGate::ForTable(dbfPath_);
  return *indexGate_;
}

int Table::RefreshIndex() {
  if (!index_) return kSuccess;
  std::string why;
  if (index_->NeedsReload()) {
    // A leaf page could not be read as expected: read them all again, which finds damage.
    tagPosValid_ = false;
    if (!index_->Reload(why)) return Fail(kErrIndex, kLocIndexOpen, why);
    return kSuccess;
  }
  if (exclusive_ || temporary_) return kSuccess;
  const std::uint64_t before = index_->changeCounter();
  if (!index_->Refresh(why)) return Fail(kErrIndex, kLocIndexOpen, why);
  if (index_->changeCounter() != before) tagPosValid_ = false;
  return kSuccess;
}

std::uint64_t Table::IndexChangeCounter() {
  if (!index_) return 0;
  // The mapped counter still ours: nothing to catch up with, and no lock to take (a writer
  // midway has not moved it yet).
  if (index_->Unchanged()) return index_->changeCounter();
  const IndexReading reading(*this);
  if (reading.result() != kSuccess || RefreshIndex() != kSuccess) return 0;
  return index_->changeCounter();
}

void Table::KeysOf(std::vector<std::optional<std::string>>& keys) {
  auto& tags = index_->tags();
  keys.resize(tags.size());
  // Made in the strings already there: their room stays from record to record.
  for (std::size_t i = 0; i < tags.size(); ++i) {
    std::optional<std::string>& key = keys[i];
    if (!key) key.emplace();
    if (!tags[i]->KeyOf(*key)) key.reset();
  }
}

int Table::CheckUnique(const std::vector<std::optional<std::string>>& newKeys,
                       const std::vector<std::optional<std::string>>& oldKeys) {
  auto& tags = index_->tags();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = *tags[i];
    if (!t.info_.unique || t.acceptDuplicates_ || !newKeys[i]) continue;
    if (oldKeys[i] && *oldKeys[i] == *newKeys[i]) continue;
    if (t.HasKey(*newKeys[i], std::uint32_t(recno_ > 0 ? recno_ : 0))) return kUnique;
  }
  return kSuccess;
}

void Table::ApplyKeys(const std::vector<std::optional<std::string>>& newKeys,
                      const std::vector<std::optional<std::string>>& oldKeys, std::uint32_t recno) {
  auto& tags = index_->tags();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    Tag& t = *tags[i];
    if (oldKeys[i] == newKeys[i]) continue;
    if (oldKeys[i]) t.Remove(*oldKeys[i], recno);
    if (newKeys[i]) {
      // A unique tag that accepts duplicates keeps the record already there.
      if (t.info_.unique && t.acceptDuplicates_ && t.HasKey(*newKeys[i], recno)) continue;
      t.Insert(*newKeys[i], recno);
    }
    tagPosValid_ = false;
  }
}

int Table::MarkIndexPending() {
  if (!index_ || temporary_) return kSuccess;
  if (!index_->MarkPending())
    return Fail(IsNoRoom(errno) ? kErrNoRoom : kErrWrite, kLocIndexWrite, indexPath_,
                std::strerror(errno));
  return kSuccess;
}

int Table::ReserveIndexRoom(bool change) {
  if (!index_) return kSuccess;
  if (!index_->ReserveRoom(change ? std::uint32_t(index_->tags().size()) : 0))
    return Fail(IsNoRoom(errno) ? kErrNoRoom : kErrWrite, kLocIndexWrite, indexPath_,
                std::strerror(errno));
  return kSuccess;
}

int Table::WriteIndex() {
  if (!index_) return kSuccess;
  if (!index_->WriteChanges(std::uint32_t(FileCount())))
    return Fail(IsNoRoom(errno) ? kErrNoRoom : kErrWrite, kLocIndexWrite, indexPath_,
                std::strerror(errno));
  return kSuccess;
}

bool Table::EnsureTagPos(bool& exact) {
  exact = true;
  if (tagPosValid_) return true;
  if (recno_ < 1 || eof_) return false;
  std::string key;
  if (selected_->KeyOf(key)) {
    tagPos_ = selected_->FindEntry(key, std::uint32_t(recno_));
    exact = !selected_->AtEnd(tagPos_) && selected_->EntryRecno(tagPos_) == std::uint32_t(recno_) &&
            selected_->EntryKey(tagPos_) == std::string_view(key);
  } else {
    // The record is not in the tag (its filter leaves it out): moving goes on from where
    // its key would stand.
    selected_->key_->Key(key);
    key.resize(std::size_t(selected_->keyLen_), ' ');
    if (selected_->info_.descending)
      for (char& c : key) c = char(~c);
    key.resize(std::size_t(selected_->keyLen_) + 4, '\0');
    for (int i = 0; i < 4; ++i)
      key[std::size_t(selected_->keyLen_ + i)] = char(std::uint32_t(recno_) >> (24 - 8 * i));
    tagPos_ = selected_->LowerBound(key);
    exact = false;
  }
  tagPosValid_ = exact;
  return true;
}

Tag* Table::GetTag(std::string_view name) {
  return index_ ? index_->Find(name) : nullptr;
}

std::vector<Tag*> Table::Tags() {
  std::vector<Tag*> out;
  if (index_)
    for (auto& t : index_->tags()) out.push_back(t.get());
  return out;
}

TagList Table::TagInfos() const {
  TagList out;
  if (index_)
    for (auto& t : index_->tags()) out.push_back(t->Info());
  return out;
}

std::size_t Table::IndexCacheMemory() const {
  return index_ ? index_->CacheLimit() * kIndexPageSize : 0;
}

std::size_t Table::IndexLeafPages(std::string_view tag) {
  Tag* t = GetTag(tag);
  return t ? t->leaves_.size() : 0;
}

void Table::SizeIndexCacheFor(std::initializer_list<std::string_view> hotTags) {
  if (!index_) return;
  std::size_t pages = 0;
  for (std::string_view name : hotTags) pages += IndexLeafPages(name);
  const std::size_t bytes =
      IndexCacheForHotPages(pages, context().settings.indexCacheMemory, PhysicalMemoryForCaches());
  index_->SetCacheLimit(bytes / kIndexPageSize);
}

int Table::SelectTag(std::string_view name) {
  if (name.empty()) {
    selected_ = nullptr;
    return kSuccess;
  }
  Tag* t = GetTag(name);
  if (!t) return kNoTag;
  if (t != selected_) tagPosValid_ = false;
  selected_ = t;
  return kSuccess;
}

namespace {
// The record number an entry ends with (big-endian, after the key).
std::uint32_t RecnoAt(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// Found when the entry begins with the key sought (all of it for a whole key).
int SeekResult(const Tag&, std::string_view entryKey, std::string_view search) {
  return entryKey.substr(0, search.size()) == search ? kSuccess : kAfter;
}

}  // namespace

void Table::FindIn(const Tag& tag, std::string_view sk, Found& found) {
  found.pos = tag.LowerBound(sk);
  if (tag.AtEnd(found.pos)) return;
  found.recno = tag.EntryRecno(found.pos);
  found.key.assign(tag.EntryKey(found.pos));
  // A walk through the records of a key reads the records after this one next, scattered
  // over the file: their bytes are asked for now, while this one is read and used. A
  // unique tag's key has no records after this one.
  if (tag.Info().unique) return;
  const int count = tag.leaves_[found.pos.leaf].count;
  for (int ahead = 1; ahead <= kRecordsAhead && found.pos.entry + ahead < count; ++ahead)
    PrefetchRecord(tag.EntryRecno(Tag::Pos{found.pos.leaf, found.pos.entry + ahead}));
}

int Table::Find(const Tag& tag, std::string_view sk, Found& found) {
  if (FromCachedPages([&] { FindIn(tag, sk, found); })) return kSuccess;
  const IndexReading reading(*this);
  if (const int rc = reading.result()) return rc;
  if (const int rc = RefreshIndex()) return rc;
  FindIn(tag, sk, found);
  return kSuccess;
}

int Table::PositionFound(const Found& found, std::string_view sk) {
  if (selected_->AtEnd(found.pos)) return PositionTag(found.pos, kEof);
  // A record number from the index file is checked before it reaches the records.
  if (found.recno < 1 || found.recno > RecCount())
    return Fail(kErrIndex, kLocIndexOpen, indexPath_, "index entry names no record");
  if (const int rc = PositionAt(found.recno)) return rc;
  tagPos_ = found.pos;
  tagPosValid_ = true;
  return SeekResult(*selected_, found.key, sk);
}

template <class Key>
int Table::SeekBy(Key key, int (Table::*position)(const std::string&)) {
  if (!selected_) return kNoTag;
  if (const int rc = FlushCurrent(); rc != 0) return rc;
  std::string sk;
  if constexpr (std::is_same_v<Key, double>) {
    selected_->SearchKey(key, sk);
  } else if (!selected_->SearchKey(key, sk)) {
    return Fail(kErrParameter, kLocIndexOpen, "key does not fit the tag");
  }
  return (this->*position)(sk);
}

int Table::Seek(std::string_view key) {
  return SeekBy(key, &Table::SeekStored);
}

int Table::Seek(double key) {
  return SeekBy(key, &Table::SeekStored);
}

int Table::SeekNext(double key) {
  return SeekBy(key, &Table::SeekNextStored);
}

int Table::SeekNext(std::string_view key) {
  return SeekBy(key, &Table::SeekNextStored);
}

// The first entry with the key, or the one after where it would stand: found from the
// cached pages where that is sound, else under the index lock.
int Table::SeekStored(const std::string& sk) {
  Found found;
  if (const int rc = Find(*selected_, sk, found)) return rc;
  return PositionFound(found, sk);
}

// The entry after the current record's when that record has the key (its whole key, or
// for a partial text key the part given), else the first entry with the key. A walk over
// the records of one key steps from the cached pages where that is sound, so that it
// takes no lock per record.
void Table::FindNextIn(std::string_view sk, Found& found) {
  const Tag& tag = *selected_;
  bool exact = false;
  if (EnsureTagPos(exact) && exact && tag.EntryKey(tagPos_).substr(0, sk.size()) == sk) {
    found.pos = tagPos_;
    if (!tag.Advance(found.pos, 1)) found.pos = Tag::Pos{tag.leaves_.size(), 0};
  } else {
    found.pos = tag.LowerBound(sk);
  }
  if (tag.AtEnd(found.pos)) return;
  // The leaf's entries fetched once for the entry and those after it.
  const std::string& entries = tag.Entries(found.pos.leaf);
  const std::size_t el = std::size_t(tag.EntryLen()), kl = std::size_t(tag.KeyLength());
  const char* const entry = entries.data() + std::size_t(found.pos.entry) * el;
  found.recno = RecnoAt(entry + kl);
  found.key.assign(entry, kl);
  // A walk through the records of a key reads the records after this one next, scattered
  // over the file: their bytes are asked for now, while this one is read and used. A
  // unique tag's key has no records after this one.
  if (tag.Info().unique) return;
  const int count = tag.leaves_[found.pos.leaf].count;
  for (int ahead = 1; ahead <= kRecordsAhead && found.pos.entry + ahead < count; ++ahead)
    PrefetchRecord(RecnoAt(entry + std::size_t(ahead) * el + kl));
}

int Table::SeekNextStored(const std::string& sk) {
  Found found;
  if (!FromCachedPages([&] { FindNextIn(sk, found); })) {
    found = Found{};
    const IndexReading reading(*this);
    if (const int rc = reading.result()) return rc;
    if (const int rc = RefreshIndex()) return rc;
    FindNextIn(sk, found);
  }
  return PositionFound(found, sk);
}

int Table::Lookup(std::string_view tagName, std::string_view key, bool position) {
  Tag* t = GetTag(tagName);
  if (!t) return kNoTag;
  std::string sk;
  if (!t->SearchKey(key, sk)) {
    if (position)
      if (const int rc = FlushCurrent(); rc != 0) return rc;
    return kAfter;
  }
  return LookupStored(*t, sk, position);
}

int Table::Lookup(std::string_view tagName, double key, bool position) {
  Tag* t = GetTag(tagName);
  if (!t) return kNoTag;
  std::string sk;
  t->SearchKey(key, sk);
  return LookupStored(*t, sk, position);
}

int Table::LookupStored(const Tag& tag, const std::string& sk, bool position) {
  if (position)
    if (const int rc = FlushCurrent(); rc != 0) return rc;
  Found found;
  if (const int rc = Find(tag, sk, found)) return rc;
  if (tag.AtEnd(found.pos)) return kEof;
  const int result = SeekResult(tag, found.key, sk);
  if (result != kSuccess || !position) return result;
  if (found.recno < 1 || found.recno > RecCount())
    return Fail(kErrIndex, kLocIndexOpen, indexPath_, "index entry names no record");
  if (const int rc = PositionAt(found.recno)) return rc;
  // The selected tag stays; its place is found again from the record when next moved.
  tagPosValid_ = false;
  return kSuccess;
}

int Table::CreateIndex(const TagList& tags) {
  if (readOnly_) return Fail(kErrReadOnly, kLocIndexWrite);
  if (const int rc = Flush()) return rc;
  auto index = std::make_unique<IndexFile>();
  if (const int rc = index->Define(*this, tags)) return rc;
  // Other processes may have the index file open: while the table is shared it is
  // rewritten in place, under the locks, so that they reload it instead of going on with
  // a file that is no longer the table's.
  const bool shared = index_ && !exclusive_ && !temporary_;
  bool hadLock = tableLocked_, tookIndex = false;
  if (shared) {
    if (const int rc = LockAll()) return rc;
    if (const int rc = IndexLock(tookIndex)) {
      if (!hadLock) Unlock();
      return rc;
    }
  }
  PosixFile old;
  std::uint64_t after = 0;
  if (shared) {
    after = index_->changeCounter() + 1;
    old = index_->TakeFile();
  }
  selected_ = nullptr;
  index_.reset();
  int rc = index->Build(*this);
  if (rc == 0)
    rc = index->WriteAll(*this, indexPath_, std::uint32_t(FileCount()), shared ? &old : nullptr,
                         after);
  IndexUnlock(tookIndex);
  if (shared && !hadLock) {
    tableLocked_ = false;
    UnlockRange(dbf_.fd(), kTableLockStart, kTableLockLength);
  }
  if (rc != 0) return rc;
  index_ = std::move(index);
  if (!(header_.flags & kDbfFlagHasIndex)) {
    header_.flags |= kDbfFlagHasIndex;
    const BYTE f = header_.flags;
    if (!dbf_.WriteAt(&f, 1, kDbfFlagsOffset))
      return Fail(kErrWrite, kLocIndexWrite, std::strerror(errno));
  }
  LoadBlank();
  recno_ = 0;
  tagPosValid_ = false;
  return kSuccess;
}

int Table::Reindex() {
  if (!index_) return kSuccess;
  if (readOnly_) return Fail(kErrReadOnly, kLocIndexWrite);
  if (const int rc = Flush()) return rc;
  const std::string selected = selected_ ? selected_->Name() : std::string();
  TagList tags = TagInfos();
  std::vector<bool> accept;
  for (Tag* t : Tags()) accept.push_back(t->acceptDuplicates_);
  if (const int rc = CreateIndex(tags)) return rc;
  auto& fresh = index_->tags();
  for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i]->acceptDuplicates_ = accept[i];
  SelectTag(selected);
  return kSuccess;
}

int Table::TakeForMaintenance(bool& sole, bool& hadLock) {
  if (const int rc = Flush()) return rc;
  if (const int rc = TakeSole(sole)) return rc;
  hadLock = tableLocked_;
  if (const int rc = LockAll()) {
    ReleaseSole(sole);
    return rc;
  }
  return kSuccess;
}

int Table::EndMaintenance(int rc, bool sole, bool hadLock) {
  LoadBlank();
  recno_ = 0;
  tagPosValid_ = false;
  if (!hadLock) {
    const int urc = Unlock();
    if (rc == 0) rc = urc;
  }
  ReleaseSole(sole);
  return rc;
}

// Moves the records kept to the front: those outside [dropFirst, dropLast] and, when asked,
// not marked deleted. The file keeps its identity, so other handles stay valid.
int Table::Compact(std::int64_t dropFirst, std::int64_t dropLast, bool dropDeleted) {
  if (readOnly_) return Fail(kErrReadOnly, kLocMaint);
  bool sole = false, hadLock = false;
  if (const int rc = TakeForMaintenance(sole, hadLock)) return rc;
  const std::int64_t n = RecCount();
  std::int64_t kept = 0;
  std::string rec;
  int rc = kSuccess;
  // Records that move go out in runs of about a megabyte, not one write each. A run only
  // ever covers places already read: a record moves to the front, never past the reader.
  const std::size_t len = std::size_t(header_.recordLength);
  const std::size_t runRecords = std::max<std::size_t>(1, (std::size_t(1) << 20) / len);
  std::string run;
  std::int64_t runFirst = 0;  // the place of the run's first record
  auto writeRun = [&] {
    if (run.empty()) return kSuccess;
    const std::int64_t off = header_.headerLength + (runFirst - 1) * std::int64_t(len);
    ++changeStamp_;
    const bool ok = dbf_.WriteAt(run.data(), run.size(), off);
    run.clear();
    return ok ? kSuccess : Fail(kErrWrite, kLocMaint, std::strerror(errno));
  };
  for (std::int64_t r = 1; r <= n && rc == 0; ++r) {
    if (!ReadRecord(r, rec)) {
      rc = Fail(kErrRead, kLocMaint, "record " + std::to_string(r));
      break;
    }
    if ((r >= dropFirst && r <= dropLast) || (dropDeleted && rec[0] == '*')) continue;
    ++kept;
    if (kept == r) continue;
    // Held-back appends are not in the file: they are moved in memory, as before.
    if (!appendBuf_.empty() && kept > std::int64_t(fileCount_)) {
      rc = writeRun();
      if (rc == 0) rc = StoreRecord(kept, rec);
      continue;
    }
    if (run.empty()) runFirst = kept;
    run += rec;
    if (run.size() >= runRecords * len) rc = writeRun();
  }
  if (rc == 0) rc = writeRun();
  if (rc == 0 && kept != n) {
    const std::int64_t end = header_.headerLength + kept * header_.recordLength;
    const char marker = kDbfEndMarker;
    rc = WriteHeaderCount(std::uint32_t(kept));
    if (rc == 0) {
      fileCount_ = std::uint32_t(kept);
      Unmap();
      if (!dbf_.SetLength(end + 1) || !dbf_.WriteAt(&marker, 1, end))
        rc = Fail(kErrLength, kLocMaint, std::strerror(errno));
    }
  }
  ++changeStamp_;
  if (rc == 0) rc = Reindex();
  eof_ = bof_ = false;
  return EndMaintenance(rc, sole, hadLock);
}

int Table::Pack() {
  return Compact(1, 0, true);
}

int Table::Zap(std::int64_t first, std::int64_t last) {
  return Compact(std::max<std::int64_t>(first, 1), last, false);
}

int Table::CopyTo(const std::string& path) {
  if (const int rc = Flush()) return rc;
  const std::string base = TableBase(path);
  // Held still while copied, so the three files agree.
  const bool hadLock = tableLocked_;
  if (!readOnly_)
    if (const int rc = LockAll()) return rc;
  struct Part {
    const PosixFile* from;
    std::string ext;
  };
  std::vector<Part> parts = {{&dbf_, ".dbf"}};
  if (hasMemo_) parts.push_back({&memo_.file(), ".fpt"});
  if (index_) parts.push_back({&index_->file(), ".cdx"});
  int rc = kSuccess;
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    const std::string target = base + ext;
    if (::access(target.c_str(), F_OK) != 0) continue;
    if (ctx_->settings.safety) {
      rc = Fail(kErrExists, kLocMaint, target);
      break;
    }
    if (::unlink(target.c_str()) != 0) {
      rc = Fail(kErrRemove, kLocMaint, target, std::strerror(errno));
      break;
    }
  }
  // Copied under names of their own and given the table's only when all are whole: a copy
  // cut short (a full disk, a kill) leaves no half table behind.
  if (rc == 0) RemoveStagingLeftovers(base);
  const std::string staging = StagingBase(base);
  std::string buf(1 << 20, '\0');
  for (const Part& part : parts) {
    if (rc != 0) break;
    const std::string target = staging + part.ext;
    PosixFile out;
    if (out.Open(target, O_RDWR | O_CREAT | O_EXCL) != 0) {
      rc = Fail(kErrCreate, kLocMaint, target, std::strerror(errno));
      break;
    }
    const std::int64_t len = part.from->Length();
    for (std::int64_t at = 0; at < len && rc == 0; at += std::int64_t(buf.size())) {
      const std::size_t chunk =
          std::size_t(std::min<std::int64_t>(std::int64_t(buf.size()), len - at));
      if (!part.from->ReadAt(buf.data(), chunk, at) || !out.WriteAt(buf.data(), chunk, at))
        rc =
            Fail(IsNoRoom(errno) ? kErrNoRoom : kErrWrite, kLocMaint, target, std::strerror(errno));
    }
  }
  std::vector<std::string> placed;
  for (std::size_t i = parts.size(); i-- > 0 && rc == 0;) {  // the ".dbf" (first) last
    const std::string to = base + parts[i].ext;
    if (const int err = PlaceFile(staging + parts[i].ext, to))
      rc = Fail(err == EEXIST ? kErrExists : kErrRename, kLocMaint, to, std::strerror(err));
    else
      placed.push_back(to);
  }
  if (rc != 0) {
    for (const std::string& p : placed) ::unlink(p.c_str());
    for (const Part& part : parts) ::unlink((staging + part.ext).c_str());
  }
  if (!hadLock && !readOnly_) {
    const int urc = Unlock();
    if (rc == 0) rc = urc;
  }
  return rc;
}

}  // namespace xbase
