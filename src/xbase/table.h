#pragma once
// An open table: its ".dbf" records (read through a shared mapping of the file, written
// at offsets), its ".fpt" memos, its locks, and the buffer of appends held back while
// write buffering. Records are numbered from 1.
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/context.h"
#include "xbase/dbf_format.h"
#include "xbase/field.h"
#include "xbase/file_io.h"
#include "xbase/index.h"
#include "xbase/index_gate.h"
#include "xbase/memo_file.h"

namespace xbase {

struct MemoPackRedo;

// What a memo repair found: memos carried over whole, and references emptied because their
// memo did not lie whole in the file (cut off, or a prefix of garbage).
struct MemoRepairReport {
  std::int64_t kept = 0;
  std::int64_t emptied = 0;
  std::vector<std::int64_t> emptiedRecords;  // each record once, in order
};

// The memos given to the current record's columns and not yet written, by field index. The
// texts keep their room from record to record, and forgetting them all is one step while
// none is set: appends of memo-bearing rows come by the thousand in a scan.
class PendingMemos {
 public:
  void Resize(std::size_t fields) {
    texts_.assign(fields, std::string());
    set_.assign(fields, false);
    count_ = 0;
  }
  bool Has(std::size_t i) const { return set_[i]; }
  bool Any() const { return count_ > 0; }
  const std::string& Text(std::size_t i) const { return texts_[i]; }
  void Set(std::size_t i, std::string_view bytes) {
    texts_[i].assign(bytes.data(), bytes.size());
    if (!set_[i]) ++count_;
    set_[i] = true;
  }
  void Reset(std::size_t i) {
    if (set_[i]) --count_;
    set_[i] = false;
  }
  void Clear() {
    if (count_ == 0) return;
    for (std::size_t i = 0; i < set_.size(); ++i) {
      if (!set_[i]) continue;
      set_[i] = false;
      // A large memo's room is given back rather than kept for the next record.
      if (texts_[i].capacity() > kKeptRoom) std::string().swap(texts_[i]);
    }
    count_ = 0;
  }

 private:
  static constexpr std::size_t kKeptRoom = 64 * 1024;
  std::vector<std::string> texts_;
  std::vector<bool> set_;
  std::size_t count_ = 0;
};

// Tables are made and owned by their context: Context::Open and Context::Create hand out
// a handle, and Context::Close (or CloseAll, or the context's end) is the one way to close
// it, which frees it. Every call returns 0, a positive outcome (codes.h), or a negative
// error number that has been raised on the context (kept until ClearError, reported to its
// error hook).
class Table {
 public:
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Context& context() const { return *ctx_; }
  const std::string& Path() const { return dbfPath_; }  // ".dbf" path ("" when temporary)
  const std::string& Alias() const { return alias_; }   // file name without extension, upper case
  void SetAlias(std::string alias) { alias_ = std::move(alias); }
  bool IsTemporary() const { return temporary_; }
  bool IsExclusive() const { return exclusive_; }
  bool IsReadOnly() const { return readOnly_; }
  int RecordLength() const { return header_.recordLength; }
  int HeaderLength() const { return header_.headerLength; }

  // --- Records in record order.
  std::int64_t RecCount();
  std::int64_t RecNo() const { return recno_; }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool Deleted() const { return !rec_.empty() && rec_[0] == '*'; }
  int Go(std::int64_t recno);  // 0, or kErrRecord raised for a number outside the table
  int Top();                   // 0, or kEof on an empty table
  int Bottom();
  int Skip(std::int64_t n = 1);  // 0, kEof past the end, kBof before the start
  void GoBlank();                // past the end, every column blank (a missing related record)

  // --- Changes.
  int AppendStart();  // the current record becomes a new record, memos cleared
  void Blank();       // every column blank
  int Append();       // 0, kUnique, kLocked or an error; the new record becomes current
  int Write();        // stores the current record when changed
  int Flush();        // writes everything held back
  int Delete();       // marks the current record deleted and stores it
  int Recall();
  int DeleteRange(std::int64_t first, std::int64_t last);  // marks records deleted
  bool Changed() const { return changed_; }

  // --- Columns.
  Field* GetField(std::string_view name);  // null when unknown (nothing raised)
  std::vector<Field>& Fields() { return fields_; }
  // The `Field` handles (and the pointers into Fields()) hold until the table closes or
  // its columns change (AddFields, DropFields): a restructure rebuilds them. Compiled
  // expressions hold this weakly and stop reading the table once it has ended.
  std::weak_ptr<const void> ColumnsLife() const { return columnsLife_; }
  // Ends only when the handle itself is freed (Context::Close).
  std::weak_ptr<const void> HandleLife() const { return handleLife_; }
  FieldList FieldInfos() const;
  std::int64_t NextAutoValue() const;
  int SetNextAutoValue(std::int64_t next);

  // --- Locks that hold between processes.
  int LockRecord(std::int64_t recno);  // 0 or kLocked after the context's attempts
  int LockAll();                       // whole table
  int Unlock();                        // every lock of this table (after storing changes)
  bool HoldsTableLock() const { return tableLocked_; }

  // --- Buffering.
  void SetReadBuffering(Buffering b) { readBuffering_ = b; }
  void SetWriteBuffering(Buffering b);
  Buffering ReadBufferingMode() const { return readBuffering_; }
  Buffering WriteBufferingMode() const { return writeBuffering_; }

  // --- Index.
  int CreateIndex(const TagList& tags);  // a fresh index file with these tags
  int Reindex();                         // rebuilds every tag from the records
  bool HasIndex() const { return index_ != nullptr; }
  // Index leaf pages this handle holds in memory now.
  std::size_t IndexPagesCached() const { return index_ ? index_->CachedPages() : 0; }
  std::size_t IndexMemoryInUse() const { return index_ ? index_->MemoryInUse() : 0; }
  // Index leaf pages this handle has read from the file.
  std::uint64_t IndexPagesRead() const { return index_ ? index_->PagesRead() : 0; }
  // Times this handle read every index leaf again since the index was loaded.
  std::uint64_t IndexWholeReads() const { return index_ ? index_->WholeReads() : 0; }
  // Bytes of leaf pages this handle's index cache may hold, and the leaf pages of one tag
  // (0 for an unknown tag).
  std::size_t IndexCacheMemory() const;
  std::size_t IndexLeafPages(std::string_view tag);
  // Sizes this handle's index cache to hold the leaves of the tags most used (unknown names
  // count nothing), by the context's rule (IndexCacheForHotPages).
  void SizeIndexCacheFor(std::initializer_list<std::string_view> hotTags);
  Tag* GetTag(std::string_view name);  // null when unknown
  std::vector<Tag*> Tags();
  TagList TagInfos() const;
  int SelectTag(std::string_view name);  // "" selects none (record order); kNoTag when unknown
  Tag* SelectedTag() const { return selected_; }
  // Seek on the selected tag: 0 found, kAfter (positioned on the next key), kEof, kNoTag.
  // Text keys may be partial: only the bytes given are compared.
  int Seek(std::string_view key);
  int Seek(double key);
  // As Seek, but when the current record already has the key, the next record with it:
  // repeated, it walks every record that shares one key (a text key may be partial).
  int SeekNext(double key);
  int SeekNext(std::string_view key);
  // Looks a key up in a tag, leaving the selected tag as it is: 0 found, kAfter, kEof or
  // kNoTag. Without `position` nothing moves; with it, a record found becomes current.
  int Lookup(std::string_view tagName, std::string_view key, bool position = false);
  // The same with a number key (a number tag's key, else the number's text).
  int Lookup(std::string_view tagName, double key, bool position = false);
  // Automatic numbering on append (on by default); off keeps the values given.
  void SetAutoIncrement(bool on) { autoIncrement_ = on; }

  // --- Maintenance (each takes the whole-table lock while it runs).
  int Pack();      // drops deleted records, rebuilds the index
  int PackMemo();  // rewrites the memo file without dead blocks
  // Whether the memo file needs RepairMemo: its next free block points into the header or
  // past the end (a cut file), or would send new memos over live ones; or a record's memo
  // reference names no memo that lies whole in the file (a block in the header or past the
  // end, a prefix of no memo type, a length past the end). Reads the memos' prefixes only.
  bool MemoNeedsRepair();
  // The memo compression of a damaged memo file: every memo that lies whole in the file is
  // kept, every other reference is emptied (counted in `report`). Needs the table to
  // itself (kBusy otherwise); survives a crash as PackMemo does.
  int RepairMemo(MemoRepairReport& report);
  int Zap(std::int64_t first, std::int64_t last);  // removes a range of records
  // Structure change of the open table (rewritten through RestructureTable, then reopened
  // in this same handle with its sharing): columns added at the end, or dropped by name.
  // Not for temporary tables (kErrState).
  int AddFields(const FieldList& fields);
  int DropFields(const std::vector<std::string>& names);
  // Adds tags to the index (created when the table has none) and rebuilds it.
  int AddTags(const TagList& tags);
  // Copies the table's files (records, memos, index) to `path` (".dbf" may be left off),
  // replacing files there unless the context's safety is on. The copy is closed.
  int CopyTo(const std::string& path);

  // Loads a record without storing changes or moving in a tag (index building).
  int LoadForIndex(std::int64_t recno) { return PositionAt(recno); }

  // Grows with every change this handle makes to its records (relations use it to know
  // when the rows they found are out of date).
  std::uint64_t ChangeStamp() const { return changeStamp_; }
  // The index file's change counter after catching up with other processes: it grows with
  // every index write by any handle, so a cache of rows can tell that another process
  // deleted or renamed one even when the record count stayed. 0 without an index.
  std::uint64_t IndexChangeCounter();

  // The raw bytes of the current record (deletion flag first).
  const std::string& RecordBuffer() const { return rec_; }

 private:
  friend class Context;
  friend class Field;
  Table(Context* ctx);

  int OpenFiles(const std::string& dbfPath);
  int CloseFiles();
  int Fail(int error, int location, std::string_view t2 = {}, std::string_view t3 = {});

  // Header and mapping.
  bool ReadHeaderCount(std::uint32_t& count);
  std::int64_t FileCount();  // the count as the file holds it now
  bool EnsureMapped(std::int64_t end);
  void Unmap();
  bool ReadRecord(std::int64_t recno, std::string& out);
  // Asks the processor for the mapped bytes of a record about to be read (a hint; nothing
  // when it lies outside the mapping).
  void PrefetchRecord(std::int64_t recno) const;
  static constexpr int kRecordsAhead = 2;
  int StoreRecord(std::int64_t recno, const std::string& rec);
  int WriteHeaderCount(std::uint32_t count);
  int WriteAutoValues();
  bool RefreshAutoValues();

  // Locks.
  // One try: kSuccess when taken, kLocked while another holds it, else the failure.
  int TryLockOnce(std::int64_t start, std::int64_t length, bool exclusive);
  int TryWithAttempts(std::int64_t start, std::int64_t length, bool exclusive = true);
  // As TryWithAttempts, for a lock every holder keeps for one short step only (the index
  // lock, the append byte): asked again after short, growing pauses within the same overall wait,
  // so that the handles of a program cataloguing on several threads do not each sleep a whole retry
  // pause for a lock that is free again within microseconds.
  int WaitForBriefLock(std::int64_t start, std::int64_t length, bool exclusive);
  int WaitForBriefLock(std::int64_t start, std::int64_t length, bool exclusive,
                       IndexGate::Deadline deadline);
  bool HoldsRecordLock(std::int64_t recno) const;
  int TakeSole(bool& took);  // 0, or kBusy while another handle has the table open
  void ReleaseSole(bool took);
  // The start of a pack and of a memo compression: held-back changes written, the table
  // taken for this handle alone (`sole`) and locked whole (`hadLock`: locked before); the
  // sole hold is given back when the lock is refused.
  int TakeForMaintenance(bool& sole, bool& hadLock);
  // Its end: no current record, the table unlocked unless it was locked before, the sole
  // hold given back; `rc` unless it is 0 and the unlock fails.
  int EndMaintenance(int rc, bool sole, bool hadLock);
  int LockAppend(bool& took);
  // The append byte for reading a count another process may be between writing a record
  // and counting it: held across one append, which may sit inside another process's
  // whole-table hold, so it is waited out (kAppendHoldWait at most).
  int LockAppendToCount(bool& took);
  void UnlockAppend(bool took);

  // Index upkeep.
  int OpenIndex();
  int IndexLock(bool& took);
  void IndexUnlock(bool took);
  // The index lock for a change of keys: none while this handle holds the whole table,
  // since nobody else can change the index then and the change is only written when the
  // lock is released (HoldsBack).
  int IndexLockForChange(bool& took);
  // A seek or move reads the index while other handles (of this process too) may be
  // writing it: it holds the index lock shared, so that it never reads pages half written.
  // Given back by IndexUnlock.
  int IndexReadLock(bool& took);
  // The process's gate to this table's index, taken before the index lock.
  IndexGate& Gate();
  IndexGate::Deadline BriefLockDeadline() const;
  // The index lock held shared for one seek or move, given back at the end of the scope.
  class IndexReading {
   public:
    explicit IndexReading(Table& table) : table_(table), result_(table.IndexReadLock(took_)) {}
    ~IndexReading() { table_.IndexUnlock(took_); }
    IndexReading(const IndexReading&) = delete;
    IndexReading& operator=(const IndexReading&) = delete;
    int result() const { return result_; }

   private:
    Table& table_;
    bool took_ = false;
    int result_;
  };
  int RefreshIndex();
  int CheckUnique(const std::vector<std::optional<std::string>>& newKeys,
                  const std::vector<std::optional<std::string>>& oldKeys);
  void KeysOf(std::vector<std::optional<std::string>>& keys);
  void ApplyKeys(const std::vector<std::optional<std::string>>& newKeys,
                 const std::vector<std::optional<std::string>>& oldKeys, std::uint32_t recno);
  int MarkIndexPending();  // before a record change whose keys follow later
  int WriteIndex();
  // Takes the index's room for the keys of the changes made so far and, with `change`, of
  // one more record change (a new page per tag at most), before any record is stored: a
  // full disk refuses the change while the files still agree, never half way through.
  int ReserveIndexRoom(bool change);
  bool EnsureTagPos(bool& exact);  // false without a current record
  int PositionTag(const Tag::Pos& p, int atEndResult);
  int SeekNextStored(const std::string& storedKey);
  // Where a stored key stands in a tag: its place, and there the record and key found.
  struct Found {
    Tag::Pos pos;
    std::uint32_t recno = 0;
    std::string key;
  };
  int Find(const Tag& tag, std::string_view storedKey, Found& found);
  // Runs `step` (a look at the tags that reads no record) on the cached pages alone,
  // without the index lock; false when that is not sound or a page was missing (the
  // caller then goes the long way, under the lock).
  template <class Step>
  bool FromCachedPages(Step&& step);
  void FindIn(const Tag& tag, std::string_view storedKey, Found& found);
  // Skip(n) forward from a record on its entry, from the cached pages alone: false when
  // that is not sound or a page was missing, else true with Skip's answer in `rc`.
  bool SkipForwardCached(std::int64_t n, int& rc);
  // Where SeekNextStored goes in the selected tag.
  void FindNextIn(std::string_view storedKey, Found& found);
  // Makes the record found in the selected tag current: 0, kAfter, kEof or an error.
  int PositionFound(const Found& found, std::string_view storedKey);
  int SeekStored(const std::string& storedKey);
  int LookupStored(const Tag& tag, const std::string& storedKey, bool position);
  // What every seek does first: a selected tag, the current record stored; then `position`
  // (SeekStored or SeekNextStored) on the tag's search key of `key`.
  template <class Key>
  int SeekBy(Key key, int (Table::*position)(const std::string&));
  int Compact(std::int64_t dropFirst, std::int64_t dropLast, bool dropDeleted);

  // Memo compression through its redo file (memo_pack.cpp).
  int RecoverMemoPack();  // finishes or drops a compression a crash cut short
  int WriteMemoPackRedo(const std::string& path, PosixFile& file, MemoPackRedo& redo,
                        MemoRepairReport* salvage);
  int CompressMemos(MemoRepairReport* salvage);
  int ApplyMemoPack(const PosixFile& file, const MemoPackRedo& redo);
  int RemoveMemoPackRedo(const std::string& path);
  int Restructure(const FieldList& fields);

  // Buffering.
  bool WriteBufferingActive() const;
  // Appends and keys are held back for one write (FlushAppends): in an optimisation
  // bracket, and while this handle holds the whole table, so that a held lock costs one
  // write of each changed index page and one index lock however many records it adds.
  bool HoldsBack() const { return WriteBufferingActive() || (tableLocked_ && !readOnly_); }
  // Writes what is held back once it grows past its bounds.
  int FlushHeldBackWhenFull();
  // Forgets appends and keys held back that could not be written (the index is read again).
  void DropHeldBack();
  int FlushAppends();
  int AppendFailed(std::int64_t offset);
  void UpdateMemoBuffering();

  // Record state.
  void KeepOld() {
    if (!oldPending_) return;
    old_ = rec_;
    oldPending_ = false;
  }
  void LoadBlank();
  // The record with every column blank, made once for the table's columns.
  const std::string& BlankRecord();
  int FlushCurrent();  // stores a changed record before moving
  int PositionAt(std::int64_t recno);
  bool MemoRoomSound();
  int WriteMemos(std::string& rec, const std::string& old);
  void StampTime(std::string& rec);

  Context* ctx_;
  std::string dbfPath_, memoPath_, indexPath_, alias_;
  bool temporary_ = false, exclusive_ = false, readOnly_ = false;
  PosixFile dbf_;
  MemoFile memo_;
  bool hasMemo_ = false;
  std::uint32_t memoScannedAt_ = 0;  // next free block the records were last checked at
  DbfHeader header_;
  std::vector<Field> fields_;
  std::shared_ptr<const void> columnsLife_;  // replaced whenever fields_ is rebuilt
  std::shared_ptr<const void> handleLife_ = std::make_shared<char>();

  // Mapping of the ".dbf": `mapLength_` bytes of it may be read (the file's length when last
  // looked at), within a mapping of `mapSize_` bytes that reaches past the end, so that a
  // table growing by appends is mapped again only now and then.
  const char* map_ = nullptr;
  std::size_t mapLength_ = 0;
  std::size_t mapSize_ = 0;
  // Its header block mapped writable: the record count is stored through it as one word,
  // and the date and auto-increment values without a system call each (unmapped for a
  // read-only handle, which stores nothing).
  MappedHead head_;

  // Current record.
  std::int64_t recno_ = 0;
  bool eof_ = false, bof_ = false;
  std::string rec_, old_;
  std::string blank_;  // BlankRecord's, empty until asked for
  // The record as read is copied to old_ only when a change begins (KeepOld): a walk that
  // only reads copies each record once.
  bool oldPending_ = false;
  bool changed_ = false, appending_ = false, uniqueRefused_ = false;
  PendingMemos pendingMemo_;

  // Locks held by this handle.
  bool tableLocked_ = false;
  std::vector<std::int64_t> lockedRecords_;

  // Appends held back while write buffering (records count+1 ... of the file).
  Buffering readBuffering_ = Buffering::kOff, writeBuffering_ = Buffering::kOff;
  std::uint32_t fileCount_ = 0;  // count written to the file (exclusive/locked use)
  std::string appendBuf_;
  // The keys of a record being written and of its former state (none for an append): kept
  // from write to write, so that making them allocates nothing once their strings are grown.
  std::vector<std::optional<std::string>> keysNew_, keysOld_, keysNone_;
  // The header's auto-increment and auto-timestamp columns (indices in header_.fields),
  // found at open instead of at every append; the counters an append may have to restore.
  std::vector<std::size_t> autoFields_, stampFields_;
  std::vector<std::int64_t> savedAuto_;
  bool autoValuesDirty_ = false;
  bool autoIncrement_ = true;
  std::uint64_t changeStamp_ = 0;

  // Index.
  std::unique_ptr<IndexFile> index_;
  enum class IndexHold : std::uint8_t { kNone, kShared, kAlone };
  IndexHold indexLock_ = IndexHold::kNone;  // how this handle holds the index lock
  std::shared_ptr<IndexGate> indexGate_;    // made on first use
  Tag* selected_ = nullptr;
  Tag::Pos tagPos_;
  bool tagPosValid_ = false;
};

template <class Step>
bool Table::FromCachedPages(Step&& step) {
  // Only where a look-up would take the index lock: handles that never take it read as
  // they always did.
  if (!index_ || exclusive_ || readOnly_ || temporary_ || tableLocked_ ||
      indexLock_ != IndexHold::kNone || !index_->Unchanged())
    return false;
  // Our pages are the index as it stood at our change counter, which is still the file's:
  // a writer in the midst of its change has not moved it yet, so what we find is what a
  // look-up just before that change finds. A page we would have to read ends the try,
  // and what the step left of the place in the tag is put back.
  const Tag::Pos pos = tagPos_;
  const bool posValid = tagPosValid_;
  index_->SetCachedOnly(true);
  step();
  const bool missed = index_->Missed();
  index_->SetCachedOnly(false);
  if (missed) {
    tagPos_ = pos;
    tagPosValid_ = posValid;
  }
  return !missed;
}

}  // namespace xbase
