#pragma once
// The base of every catalog table class: one engine table of an open catalog with name maps
// of its columns and tags, creation and opening with repair, typed access by column name,
// look-ups by ID, record locks and buffering. Derived classes add the schema and the
// table's own operations; they keep the virtual slots below in this order.
//
// Table conventions: three files "<name>.dbf/.cdx/.fpt" in the catalog folder; an ID column
// (double, auto-increment) and "TS" (date-time, auto-time-stamp); the unique tags "ID_TAG"
// and "ID_ND_TAG" (the latter without deleted records); 64-bit IDs travel as doubles.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "catalog/storage/db_datetime.h"
#include "catalog/storage/result_codes.h"
#include "foundation/containers/collection.h"
#include "xbase/codes.h"
#include "xbase/expr.h"
#include "xbase/field_info.h"

namespace xbase {
class Context;
class Field;
class Table;
class Tag;
}  // namespace xbase

namespace catalog {

class CDBConnectionCore;
enum class TableSlot : int;
class QueueProgress;
class QueryResultQueue;
class xmlCatalog;
class xmlTable;
class xmlRecord;
class xmlField;

// CreateTable flags.
inline constexpr int kCreateNoId = 0x01;         // no ID column and no ID tags
inline constexpr int kCreateIdNoAuto = 0x02;     // ID without auto-increment
inline constexpr int kCreateNoTs = 0x04;         // no "TS"
inline constexpr int kCreateTsNoAuto = 0x08;     // "TS" without auto-time-stamp
inline constexpr int kCreateMemoBlock64 = 0x10;  // memo blocks of 64 bytes (else 512)
inline constexpr int kCreateMemoCompress = 0x20;

inline constexpr const char* kIdTag = "ID_TAG";
inline constexpr const char* kIdNdTag = "ID_ND_TAG";
inline constexpr const char* kTsColumn = "TS";

// Text pasted into an expression goes through this: it stays a literal, whatever it holds.
using xbase::QuoteXBaseString;

// A seek's outcomes: the key found, or not there (the first key after it, or none).
inline bool SeekFound(int engineResult) {
  return engineResult == xbase::kSuccess;
}
inline bool SeekMissed(int engineResult) {
  return engineResult == xbase::kAfter || engineResult == xbase::kEof;
}

// Hands `rec` to the owning collection `out` under `id`: false, the record freed, when the
// collection holds that ID already.
template <class Collection, class Key, class Rec>
bool AddOwned(Collection& out, Key id, std::unique_ptr<Rec> rec) {
  if (!out.Add(id, rec.get())) return false;
  static_cast<void>(rec.release());
  return true;
}

class CDBTableBase {
 public:
  explicit CDBTableBase(CDBConnectionCore* core);
  CDBTableBase(const CDBTableBase&) = delete;
  CDBTableBase& operator=(const CDBTableBase&) = delete;

  // ----- Virtual slots, in order.
  virtual ~CDBTableBase();
  virtual int Create();
  virtual int CreateEmptyCopy(const std::string& path, bool closeAfter);
  virtual int OpenTable(const std::string& name, bool rebuildRequest);
  virtual int Open(bool rebuildRequest);
  virtual int Close();
  virtual int CreateDefaultRecords();
  virtual int DeleteByID(std::int64_t id);
  virtual int UndeleteByID(std::int64_t id);
  virtual void ReservedHook() {}
  virtual int StartOptimization(bool lockTable);
  virtual int EndOptimization();
  // Export and import (table_transfer.cpp). ExportXml appends a table element of the live
  // rows in ID order; ExportTable copies the table's files (an empty copy for an empty table
  // or with `empty`) to folder + name; RestoreFrom replaces every row by the source's live
  // rows (refused whole, kDbLocked, while another handle has the table); ImportFromTable
  // walks the source's live rows through the import hooks, filling the ID remap (option 1:
  // existing rows are left unchanged); ImportXml makes an empty copy at `path` and appends
  // the records, a record whose field cannot be stored (bad Base64: kDbInvalidArg) failing.
  virtual int ExportXml(xmlCatalog* catalog, int job, QueryResultQueue* queue);
  virtual int ExportTable(const std::string& folder, const char* name, QueueProgress* progress,
                          bool empty);
  virtual int ExportTableTo(const std::string& folder, int ignored, const char* name,
                            QueueProgress* progress, bool empty);
  virtual int RestoreFrom(CDBTableBase* source, int job, QueryResultQueue* queue);
  virtual int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress);
  virtual int ImportXml(const std::string& path, const std::vector<xmlRecord*>& records, int job,
                        QueryResultQueue* queue);
  virtual int Pack();
  virtual int PackMemo();
  virtual int Reindex();
  virtual int PoundTable(const std::string& tagName);
  virtual int Flush();
  virtual int ImportMatch(CDBTableBase* source, std::int64_t& matchedId);
  virtual int ImportUpdate(CDBTableBase* source, std::int64_t id);
  virtual int ImportAdd(CDBTableBase* source, std::int64_t& newId);
  virtual int AcceptImportRow(CDBTableBase* source, int& accept);
  virtual int AppendFromRecord(CDBTableBase* source, std::int64_t& newId);
  virtual int AppendFromXml(xmlRecord* record, xbase::Table* target);
  virtual int FieldFromXml(xmlField* field, xbase::Table* target);
  // Adds the table's own tags to `tags` and names its ID column (index rebuild).
  virtual int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name);

  // ----- Export and import (table_transfer.cpp).
  // A record element of the current row into `table`: blank text and empty date-times left
  // out, binary memos as Base64, and a last field `extraName` = `extraValue` when named.
  int DumpRecordXml(xmlTable* table, const char* extraName, const std::string& extraValue);

  // ----- Exports of some rows (tables/row_exports.cpp).
  // What becomes of a row in a partial export, by the value of its key column (an asset ID):
  // nothing (left out), or the value its copy holds in that column.
  using RowPick = std::function<std::optional<std::int64_t>(std::int64_t)>;
  // Every row kept as it is, or only the rows of the listed keys when `keys` is not empty.
  static RowPick KeepKeys(const std::vector<std::int64_t>& keys);
  // The rows of the keys `map` holds, their copies holding the mapped values.
  static RowPick MapKeys(const std::map<std::int64_t, std::int64_t>& map);
  // Only the rows of the listed keys: none for an empty set.
  static RowPick KeepOnlyKeys(std::set<std::int64_t> keys);
  // Makes this object an open temporary table with the columns and tags of `like`. With
  // `numbered` the ID column numbers new rows and "TS" stamps them; without, a copy keeps the
  // values it is given.
  int CreateTemporaryLike(const CDBTableBase& like, bool numbered);
  // The live rows `pick` keeps by `keyColumn`, in ID order, copied into a temporary table
  // that is then exported to folder + name (this table's own name when empty).
  int ExportPickedRows(const std::string& folder, const std::string& name,
                       std::string_view keyColumn, const RowPick& pick, QueueProgress* progress);
  // The same rows, unchanged, as a table element of `catalog` (text 22507 posted first).
  int ExportPickedRowsXml(xmlCatalog* catalog, std::string_view keyColumn, const RowPick& pick,
                          int job, QueryResultQueue* queue);

  // ----- Repair, warm-up and maintenance (table_repair.cpp).
  // Recounts a ".dbf" whose stored record count disagrees with its length and cuts a
  // partial record off its end. 1013; 1054 (file untouched) for a header that cannot
  // describe records; 1056 when another handle holds the file; 1027, 1025, 1039, 1015.
  int FixDBFHeader(const std::string& path);
  // 1013, or 1056 when the file cannot be opened with the connection's sharing (another
  // process holds it exclusively).
  int FixDBFIsFileAccessible(const std::string& path);
  // Repairs the header, then builds a new index from the table's own tags and the ID tags.
  int FixDBFIndex(const std::string& path);
  // Pack, memo compression and reindex with a progress step "<job>,<text>" each (texts
  // 22504, 22505 and 22506 with the table's name). The failure of the operation is the
  // answer; 1059 when the client cancelled through the progress.
  int Pack(int job, QueueProgress* progress);
  int PackMemo(int job, QueueProgress* progress);
  int Reindex(int job, QueueProgress* progress);

  // The import of a table whose rows belong to the catalog that made them: another
  // catalog's rows are never merged, only the progress steps on.
  static int ImportNothing(const char* name, QueueProgress* progress);

  // ----- Engine and state.
  CDBConnectionCore* Core() const { return core_; }
  xbase::Context* GetCodeBase() const;
  xbase::Table* GetDataHandle() const { return HandleAlive() ? handle_ : nullptr; }
  bool IsOpen() const { return HandleAlive(); }
  bool IsOptimised() const { return optimised_; }
  // Rows appended from now on keep the IDs their records carry instead of being numbered
  // (a converted catalog keeps its rows' IDs); the engine's counter moves past each given
  // ID, so rows numbered later never meet them. Off again with false.
  void KeepGivenIds(bool keep);
  bool KeepsGivenIds() const { return keepGivenIds_; }
  // The table's name as it was opened or created ("" before).
  const std::string& TableName() const { return name_; }
  // The engine's answer to an operation as a result code (engine_results.h): a negative
  // one goes through the core's CheckError (1015, error stored).
  int MapResult(int engineResult) const;

  int CreateTable(const std::string& idColumn, const xbase::FieldList* fields,
                  const xbase::TagList* tags, const char* path, int flags);

  xbase::Field* GetField(std::string_view name) const;
  xbase::Field* GetMemoField(std::string_view name) const;
  xbase::Tag* GetTag(std::string_view name) const;
  // Column names in the engine's order (memo columns included).
  const std::vector<std::string>& ColumnOrder() const { return columnOrder_; }

  // ----- Typed access to the current record by column name. A missing column reads as 0
  // or empty; a setter answers kDbInvalidArg for it.
  std::int64_t GetInt64(std::string_view column) const;
  int SetInt64(std::string_view column, std::int64_t v);
  std::int32_t GetInt(std::string_view column) const;
  int SetInt(std::string_view column, std::int32_t v);
  double GetDouble(std::string_view column) const;
  int SetDouble(std::string_view column, double v);
  std::string GetString(std::string_view column) const;  // trailing blanks removed
  int SetString(std::string_view column, std::string_view v);
  std::string GetMemo(std::string_view column) const;
  int SetMemo(std::string_view column, std::string_view bytes);
  // "TS" when no column is named. Always true; an unreadable value reads as empty.
  bool GetDateTime(DBDateTime& out, std::string_view column = {}) const;
  bool GetDateTimeAsSystemTime(SYSTEMTIME& out, std::string_view column = {}) const;
  // The same reads from a column found once (null reads as 0 or empty): a walk over many
  // rows looks its columns up before the first row, not at every one.
  static std::int64_t Int64Of(const xbase::Field* f);
  static std::int32_t IntOf(const xbase::Field* f);
  static std::string StringOf(const xbase::Field* f);
  static void DateTimeOf(const xbase::Field* f, DBDateTime& out);
  static void SystemTimeOf(const xbase::Field* f, SYSTEMTIME& out);
  // With `now` the value is first set to the current time. 1013 or 1053.
  int SetDateTime(DBDateTime& value, std::string_view column = {}, bool now = false);
  // -1, 0 or 1 of `value` against the record's "TS" (as CompareFileTime).
  int CompareDateTime(const DBDateTime& value) const;
  static int FormatDateTime(const DBDateTime& value, std::string& out);

  // ----- IDs.
  int FindByID(std::int64_t id, bool& found, bool seek);
  int CheckReference(CDBTableBase* referenced, std::int64_t id);
  // A row's reference to the catalog's table of `slot`, checked only `when` it holds.
  struct Reference {
    TableSlot slot;
    std::int64_t id;
    bool when = true;
  };
  // Checks each reference in turn (CheckReference); the first failure.
  int CheckReferences(std::initializer_list<Reference> references);
  int SeekID(std::int64_t id);      // the engine's answer, unmapped
  int SeekNextID(std::int64_t id);  // the same, past the current record when it has the key

  // ----- Locks and writing.
  int LockRecord(std::int64_t recno);
  int UnlockAll(int previous);
  // Holds the whole table over several calls that make one change (an asset with its side
  // rows): their unlocks keep the lock, and what they held back reaches the files together
  // when the hold ends. Waits as a name hold does. kDbOk or the mapped failure (nothing
  // held). Holds nest; each HoldWrites that answered kDbOk is ended by one ReleaseWrites,
  // which answers as the unlock does.
  int HoldWrites();
  int ReleaseWrites();
  int WriteRecord();
  int DeleteAllRecords();
  // The rows whose key in `tag` is the number `key`, in tag order, walked before anything
  // changes them (a deleted row leaves a filtered tag, so deleting during the walk would
  // skip rows); with `liveOnly` rows marked deleted are left out. kDbNoTag without the tag.
  int RowsOfKey(std::string_view tag, double key, std::vector<std::int64_t>& recnos, bool liveOnly);
  // Locks and marks deleted each row of `recnos` in turn, releasing the locks after each
  // with `unlockEach`. The first failure ends the walk; the locks still held are released.
  int DeleteRecNos(const std::vector<std::int64_t>& recnos, bool unlockEach);
  int AppendCopy(CDBTableBase* source);
  // AppendCopy, the copy then changed by `fill` and written when one is given; `newId` the
  // new row's `idColumn`. The lock is released on every path.
  int AppendCopyOf(CDBTableBase* source, std::string_view idColumn, std::int64_t& newId,
                   const std::function<int()>& fill = {});

  // Whether the engine numbers `column` of the table's rows itself on append: catalog
  // tables number their rows, restored and temporary copies keep the IDs they are given.
  bool NumbersColumn(std::string_view column) const;
  // Sets the current row's `column` to `id` unless the engine numbers it.
  int SetIdUnlessNumbered(std::string_view column, std::int64_t id);
  // The record's own ID into `column` while the table keeps given IDs (and the ID is one).
  int SetGivenId(std::string_view column, std::int64_t id);

  // ----- Rows of the derived tables' records. `fill` sets the current row's columns (the
  // first failure its answer); `stored` reads back what the engine gave the stored row.
  // Appends a blank row, fills and stores it; `stored` may change the stored row further
  // (its failure the answer). The lock is released on every path.
  int AppendRow(const std::function<int()>& fill, const std::function<int()>& stored = {});
  // The same, the locks kept for the caller to release.
  int AppendFilled(const std::function<int()>& fill);
  // The live row of `id` made current and locked: kDbNotFound when there is none.
  int LockLiveRow(std::int64_t id);
  // The same, refused (kDbChanged, unlocked) when someone wrote it since `ts` was read.
  int LockUnchangedRow(std::int64_t id, const DBDateTime& ts);
  // Fills and writes the locked current row; the lock is released on every path.
  int RewriteRow(const std::function<int()>& fill, const std::function<void()>& stored = {});
  // The live row of `id` handed to `read`: kDbNotFound when there is none.
  int ReadLiveRow(std::int64_t id, const std::function<void()>& read);
  // A record added as a new row: its ID (`idColumn`) and "TS" read back into it, then
  // `stored` run.
  template <class Rec>
  int AddRecordRow(Rec& rec, std::string_view idColumn, const std::function<int()>& fill,
                   const std::function<void()>& stored = {}) {
    auto filled = [&] {
      const int rc = fill();
      return rc == kDbOk ? SetGivenId(idColumn, rec.id) : rc;
    };
    return AppendRow(filled, [&] {
      rec.id = GetInt64(idColumn);
      GetDateTime(rec.ts);
      if (stored) stored();
      return kDbOk;
    });
  }
  // A record written over its row, which nobody may have written since `rec.ts` was read;
  // its new "TS" read back, then `stored` run.
  template <class Rec>
  int EditRecordRow(Rec& rec, const std::function<int()>& fill,
                    const std::function<void()>& stored = {}) {
    if (const int rc = LockUnchangedRow(rec.id, rec.ts); rc != kDbOk) return rc;
    return RewriteRow(fill, [&] {
      GetDateTime(rec.ts);
      if (stored) stored();
    });
  }
  // Each live row that satisfies `filter` (see ForEachWhere) read by `read` into a new
  // record of `out`, keyed by its ID. A row whose ID `out` holds already is passed over
  // with `skipKnown`, else it stops the walk with kDbUniqueViolation.
  template <class Rec>
  int CollectWhere(std::string_view filter, foundation::CollectionClass<Rec>& out,
                   const std::type_identity_t<std::function<void(Rec&)>>& read,
                   bool skipKnown = false) {
    return CollectRows(
        [&](const std::function<bool()>& each) { return ForEachWhere(filter, each); }, out, read,
        skipKnown);
  }
  // The same over the rows another walk visits: `walk` calls its argument on each current
  // row until it answers false, and answers a result code.
  template <class Rec, class Walk>
  static int CollectRows(Walk&& walk, foundation::CollectionClass<Rec>& out,
                         const std::type_identity_t<std::function<void(Rec&)>>& read,
                         bool skipKnown = false) {
    int result = kDbOk;
    const int rc = walk([&] {
      auto rec = std::make_unique<Rec>();
      read(*rec);
      const std::int64_t id = rec->id;
      if (AddOwned(out, id, std::move(rec)) || skipKnown) return true;
      result = kDbUniqueViolation;
      return false;
    });
    return rc != kDbOk ? rc : result;
  }

  // ----- Queries. Walks the live rows in ID order that satisfy `filter` (an expression of
  // this table; every outside value in it quoted), calling `each` on each current row
  // until it answers false. kDbOk, or the engine's error mapped.
  int ForEachWhere(std::string_view filter, const std::function<bool()>& each);
  // The `column` of each live row that satisfies `filter`, in ID order, added to `out`.
  template <class Ids>
  int CollectIDs(std::string_view filter, std::string_view column, Ids& out) {
    return ForEachWhere(filter, [&] {
      out.Add(GetInt64(column));
      return true;
    });
  }
  // Makes each row of `recnos` current in turn, calling `each` until it answers false:
  // kDbOk, or the engine's failure to go to a row mapped.
  int ForEachRecNo(const std::vector<std::int64_t>& recnos, const std::function<bool()>& each);
  // The first live row that satisfies `filter`, handed to `read`: kDbOk, kDbNotFound when
  // no row does, or the engine's error mapped.
  int FindFirstWhere(std::string_view filter, const std::function<void()>& read);
  // The ID a source row got in this table during an import (0 when none).
  std::int64_t RemappedID(std::int64_t sourceId) const {
    auto it = idRemap_.find(sourceId);
    return it == idRemap_.end() ? 0 : it->second;
  }
  void ClearRemap() { idRemap_.clear(); }
  void SetRemappedID(std::int64_t sourceId, std::int64_t newId) { idRemap_[sourceId] = newId; }
  // Each (source ID, new ID) pair of the last import, in source-ID order.
  template <class F>
  void ForEachRemap(F each) const {
    for (const auto& [from, to] : idRemap_) each(from, to);
  }

 protected:
  // Rebuilds the column and tag maps from the open handle.
  int BuildMaps();
  void ClearMaps();
  bool WholeTableLocked() const;
  bool HandleAlive() const;
  // A reference column of a join table and the catalog table whose IDs it holds.
  struct JoinReference {
    TableSlot table;
    const char* column;
  };
  // Import of a join row whose two references are remapped into this catalog first: the
  // existing row holding both, or a copy of the source row appended with them.
  int ImportMatchJoin(CDBTableBase* source, JoinReference a, JoinReference b,
                      std::int64_t& matchedId);
  int ImportAddJoin(CDBTableBase* source, JoinReference a, JoinReference b, std::int64_t& newId);
  // Opens the ".dbf" at `dbf` with the repairs the connection allows.
  int OpenWithRepair(const std::string& dbf, bool& opened);
  // The open table's columns for a copy: with no `numberedId` none numbers or stamps itself
  // (the copy keeps the values it is given); else that column numbers and "TS" stamps.
  xbase::FieldList CopyColumns(std::string_view numberedId) const;
  // CreateEmptyCopy with the numbering of CopyColumns.
  int CreateEmptyCopyNumbered(const std::string& path, bool closeAfter,
                              std::string_view numberedId);
  int RebuildIndex(const std::string& dbf);
  // Blanks the started row, fills and appends it.
  int FillAndAppend(const std::function<int()>& fill);
  // Another table of this table's catalog, or null while not connected to one.
  CDBTableBase* Catalogued(TableSlot slot) const;

  std::map<std::int64_t, std::int64_t> idRemap_;  // source ID → new ID while importing
  // Columns an XML dump never holds (secrets).
  std::set<std::string, std::less<>> xmlHidden_;
  // A tag that lookups use as much as the ID (the asset table's folder tag), or empty. With
  // the ID tag it sizes the table's index cache when the table opens, so the cache grows with
  // the catalog instead of holding a fixed share of a large one.
  std::string hotTag_;

 private:
  CDBConnectionCore* core_;
  bool optimised_ = false;
  int heldWrites_ = 0;         // HoldWrites not yet released
  bool heldTookLock_ = false;  // the outermost of them took the engine's lock
  // Name holds (TableNameLock) on the table now: the engine's lock stays with them, so a row
  // added or written under one is stored when the hold ends, not by the step's own unlock.
  int nameHolds_ = 0;
  friend class TableNameLock;
  xbase::Table* handle_ = nullptr;
  bool keepGivenIds_ = false;
  std::uint64_t handleSerial_ = 0;
  std::string name_;
  // Columns and tags by name, looked up by a view without a copy: every column read and
  // write of the tables' code goes through them. Open addressing over a power-of-two
  // table with a hash of the name's few bytes, as names of the engine are short.
  template <typename T>
  class NameMap {
   public:
    T& operator[](std::string_view name) {
      if ((count_ + 1) * 2 > slots_.size()) Grow();
      Slot& s = slots_[Probe(slots_, name)];
      if (!s.used) {
        s.used = true;
        s.name.assign(name);
        ++count_;
      }
      return s.value;
    }
    // The value of `name`, or null.
    const T* Find(std::string_view name) const {
      if (slots_.empty()) return nullptr;
      const Slot& s = slots_[Probe(slots_, name)];
      return s.used ? &s.value : nullptr;
    }
    void clear() {
      slots_.clear();
      count_ = 0;
    }
    template <typename F>
    void ForEach(F&& f) const {
      for (const Slot& s : slots_)
        if (s.used) f(s.name, s.value);
    }

   private:
    struct Slot {
      bool used = false;
      std::string name;
      T value{};
    };
    // The first and last eight bytes (all of a column name of the engine) mixed once.
    static std::size_t Hash(std::string_view s) {
      std::uint64_t a = 0, b = 0;
      if (s.size() >= 8) {
        std::memcpy(&a, s.data(), 8);
        std::memcpy(&b, s.data() + s.size() - 8, 8);
      } else {
        std::memcpy(&a, s.data(), s.size());
      }
      std::uint64_t h = (a * 0x9e3779b97f4a7c15ull) ^ (b * 0xc2b2ae3d27d4eb4full) ^ s.size();
      h ^= h >> 33;
      h *= 0xff51afd7ed558ccdull;
      return std::size_t(h ^ (h >> 33));
    }
    // The slot holding `name`, or the free one where it would go.
    static std::size_t Probe(const std::vector<Slot>& table, std::string_view name) {
      const std::size_t mask = table.size() - 1;
      for (std::size_t i = Hash(name) & mask;; i = (i + 1) & mask) {
        const Slot& s = table[i];
        if (!s.used || s.name == name) return i;
      }
    }
    void Grow() {
      std::vector<Slot> bigger(std::max<std::size_t>(16, slots_.size() * 2));
      for (Slot& s : slots_)
        if (s.used) bigger[Probe(bigger, s.name)] = std::move(s);
      slots_ = std::move(bigger);
    }
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
  };
  NameMap<xbase::Field*> columns_;
  NameMap<xbase::Field*> memos_;
  NameMap<xbase::Tag*> tags_;
  std::vector<std::string> columnOrder_;
};

// A table's name or one of its columns as a template argument.
template <std::size_t N>
struct TableText {
  constexpr TableText(const char (&text)[N]) {  // NOLINT: made from a literal
    for (std::size_t i = 0; i < N; ++i) value[i] = text[i];
  }
  char value[N] = {};
};

// Where a table keeps the table base's way: rows that belong to the catalog that made them
// (never imported from another catalog: only the progress steps on), what belongs to this
// computer (nothing of it goes into a dump), and a restore that appends no rows.
struct TableRules {
  bool neverMerged = false;
  bool neverDumped = false;
  bool restoresNoRows = false;
};

// A catalog table of the name `Name` and ID column `IdColumn` whose class gives the columns
// (Derived::Columns()) and tags (Derived::OwnTags(), none unless declared) it has besides
// the ID column, "TS" and the ID tags. It is created and opened under its name, tells the
// index rebuild its ID column and tags, and appends a copy of another catalog's row with
// the new ID read back.
template <class Derived, TableText Name, TableText IdColumn, TableRules kRules = TableRules{}>
class NamedTable : public CDBTableBase {
 public:
  static constexpr const char* kName = Name.value;
  static constexpr const char* kIdColumn = IdColumn.value;
  using CDBTableBase::CDBTableBase;

  int Create() override { return CreateSchema(kName, 0); }
  int Open(bool rebuildRequest) override { return OpenTable(kName, rebuildRequest); }
  int ExportXml(xmlCatalog* catalog, int job, QueryResultQueue* queue) override {
    if constexpr (kRules.neverDumped)
      return kDbOk;
    else
      return CDBTableBase::ExportXml(catalog, job, queue);
  }
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override {
    if constexpr (kRules.neverMerged)
      return ImportNothing(kName, progress);
    else
      return CDBTableBase::ImportFromTable(source, options, progress);
  }
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override {
    if constexpr (kRules.restoresNoRows)
      return CDBTableBase::AppendFromRecord(source, newId);
    else
      return AppendCopyOf(source, kIdColumn, newId);
  }
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string&) override {
    for (xbase::TagInfo& t : Derived::OwnTags()) tags.push_back(std::move(t));
    idColumn = kIdColumn;
    return kDbOk;
  }
  // The table's files at `path` (in the catalog folder unless absolute), or a temporary
  // table that stays open for an empty path, made with the CreateTable `flags`.
  int CreateSchema(const std::string& path, int flags) {
    const xbase::FieldList fields = Derived::Columns();
    const xbase::TagList tags = Derived::OwnTags();
    return CreateTable(kIdColumn, &fields, &tags, path.empty() ? nullptr : path.c_str(), flags);
  }
  static xbase::TagList OwnTags() { return {}; }
};

// The rules of tables whose rows never come from another catalog; of those whose rows are
// not restored either; and of those that hold what belongs to this computer.
inline constexpr TableRules kNeverMerged{.neverMerged = true};
inline constexpr TableRules kNeverMergedOrRestored{.neverMerged = true, .restoresNoRows = true};
inline constexpr TableRules kNeverMergedOrDumped{.neverMerged = true, .neverDumped = true};

}  // namespace catalog
