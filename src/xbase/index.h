#pragma once
// The compound index (".cdx"): named tags, each a B+tree of (key, record number) entries
// in key order. Leaves are fixed-size pages on disk, chained per tag and checked by a
// checksum; the upper level lives in memory, rebuilt from the leaves when the file is
// loaded, while the leaves themselves are read on demand through a bounded page cache.
// A change counter in the file header tells other processes to reload.
//
// File layout: page 0.. holds the header (magic, page size, change counter, record count
// at the last write, next free page) followed by the tag directory (name, flags, key
// length, expression, filter, first leaf page); then leaf pages:
//   u32 magic 'LEAF', u32 tag, u32 next leaf page (0 = last), u16 count, u16 0,
//   u32 checksum of the entries, entries (key bytes, then the record number big-endian;
//   a text key is led by its length and stored without trailing blanks). Which checksum
//   the pages carry, the header says (page_checksum.h).
// The last page of the header region is a journal of the leaf pages written lately, each
// with the change counter of its last write (a page written again keeps its one slot), so
// that another process catches up by reading only those pages and splicing them into its
// tags where they stand; one that fell behind the journal reads every leaf again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr.h"
#include "xbase/field_info.h"
#include "xbase/file_io.h"
#include "xbase/page_checksum.h"

namespace xbase {

class Table;
class IndexFile;

inline constexpr std::uint32_t kIndexPageSize = 4096;

// The version of the case rule text keys are made under (UPPER and every key builder).
// Stored in each index file; an index made under another version is rebuilt on open.
// Raise it whenever the rule changes what a key looks like.
inline constexpr std::uint32_t kCaseRuleVersion = 1;

class Tag {
 public:
  const TagInfo& Info() const { return info_; }
  const std::string& Name() const { return info_.name; }
  int KeyLength() const { return keyLen_; }
  ValueType KeyType() const { return keyType_; }
  std::int64_t EntryCount() const { return count_; }
  // A unique tag that accepts duplicates keeps the first record of a key and leaves later
  // ones out of the tag instead of refusing them.
  void SetAcceptDuplicates(bool on) { acceptDuplicates_ = on; }

 private:
  friend class IndexFile;
  friend class Table;
  friend class Relation;

  // What the upper level keeps of a leaf: its page, its place in the chain, its entry
  // count and its last entry, enough to choose a leaf without reading any. The entries
  // themselves are read on demand through the index file's page cache.
  struct Leaf {
    std::uint32_t page = 0;
    std::uint32_t next = 0;  // the following leaf's page as the file holds it
    int count = 0;
    // The first 16 bytes of the last entry, big-endian: the upper level of the tree,
    // searched without touching the entries. Refit after every change of the entries.
    std::uint64_t lastHi = 0, lastLo = 0;
    // Entries longer than 16 bytes: the whole last entry, its key without trailing pad.
    std::string lastRest;
  };
  struct Pos {
    std::size_t leaf = 0;
    int entry = 0;
  };

  int EntryLen() const { return keyLen_ + 4; }
  void Refit(Leaf& leaf, std::string_view entries) const;
  // The upper level's copy of `last`, which has become the leaf's last entry.
  void SetLast(Leaf& leaf, std::string_view last) const;
  // Whether the leaf's count and last entry agree with these entries.
  bool Describes(const Leaf& leaf, std::string_view entries) const;
  // The leaf's last entry < prefix, when their first 16 bytes are alike.
  bool LastBelow(const Leaf& leaf, std::string_view prefix) const;
  // Whether a whole entry (key and record number) goes after every entry of the tag.
  bool AfterLast(std::string_view entry) const;
  // Entries a leaf page holds at most, worked out once when the tag is defined: a division
  // at every key added costs more than the rest of adding it at a leaf's end.
  int LeafCapacity() const { return leafCapacity_; }

  // The key of the current record (complemented for descending tags), or false when the
  // filter leaves the record out.
  bool KeyOf(std::string& key);
  // Converts a caller's search key to stored form (a prefix for partial text keys).
  bool SearchKey(std::string_view text, std::string& out) const;
  void SearchKey(double v, std::string& out) const;

  Pos LowerBound(std::string_view prefix) const;  // first entry whose key >= prefix
  // The first leaf whose last entry is not below the prefix (leaves_.size() when none),
  // chosen by the upper level alone.
  std::size_t LeafFor(std::string_view prefix) const;
  Pos FindEntry(std::string_view key, std::uint32_t recno) const;  // first entry >= (key, recno)
  bool AtEnd(const Pos& p) const { return p.leaf >= leaves_.size(); }
  std::string_view EntryKey(const Pos& p) const;
  std::uint32_t EntryRecno(const Pos& p) const;
  bool Advance(Pos& p, std::int64_t n) const;  // false when moved off either end
  Pos First() const;
  Pos Last() const;
  bool HasKey(std::string_view key, std::uint32_t exceptRecno) const;
  // The entries of a leaf (count * EntryLen bytes, sorted), valid until the next page is
  // fetched.
  const std::string& Entries(std::size_t leaf) const;

  void Insert(std::string_view key, std::uint32_t recno);
  bool Remove(std::string_view key, std::uint32_t recno);
  void Clear();

  TagInfo info_;
  std::unique_ptr<Expr> key_, filter_;
  ValueType keyType_ = ValueType::kText;
  int keyLen_ = 0;
  int leafCapacity_ = 0;
  bool acceptDuplicates_ = false;
  std::vector<Leaf> leaves_;  // in key order; never empty once built
  std::int64_t count_ = 0;
  std::uint32_t firstPage_ = 0;
  std::uint32_t number_ = 0;  // place in the file's tag list
  // The entries of a freshly built tag until the file is written; empty otherwise.
  std::string built_;
  std::string entryScratch_;          // the entry Insert builds
  mutable std::string probeScratch_;  // the entry HasKey looks past
  IndexFile* file_ = nullptr;
};

class IndexFile {
 public:
  // Compiles the tags against `table`; 0 or the compile error.
  int Define(Table& table, const TagList& tags);
  // Fills every tag from the table's records (the current record changes).
  int Build(Table& table);
  // Writes the whole file afresh (after Define and Build): into `inPlace` when given (the
  // open file others share, whose change counter `after` tells them to reload), else to a
  // new file that replaces `path` when complete.
  int WriteAll(Table& table, const std::string& path, std::uint32_t recordCount,
               PosixFile* inPlace = nullptr, std::uint64_t after = 0);
  PosixFile TakeFile() {
    head_.Reset();
    return std::move(file_);
  }
  // Loads an existing file. kDamaged: missing or damaged in any way checked (closed).
  // kStale: sound, but its keys were made under another case rule; the tags are defined
  // and the file open, for a rebuild in place.
  enum class LoadResult { kLoaded, kDamaged, kStale };
  LoadResult Load(Table& table, const std::string& path, bool readOnly, std::uint32_t recordCount,
                  std::string& why);
  // Whether the loaded file carried the mark of changes pending (see MarkPending).
  bool PendingMarkSeen() const { return markSeen_; }
  // Marks the file before record changes whose keys are held back (false on a write
  // failure); WriteChanges takes the mark off once every key is written.
  bool MarkPending();
  // Re-reads the file when another process changed it since we read or wrote it.
  bool Refresh(std::string& why);
  // Writes changed leaves and the header. On a failure before any page is stored (no room
  // for the new pages) the file is as it was.
  bool WriteChanges(std::uint32_t recordCount);
  // Makes the file hold `more` pages past the next free one, their blocks taken now, so
  // that a write of keys never runs out of room part way: false (errno set) when the disk
  // has no room for them.
  bool ReserveRoom(std::uint32_t more);
  int Close() {
    head_.Reset();
    return file_.Close();
  }
  bool IsOpen() const { return file_.IsOpen(); }
  const PosixFile& file() const { return file_; }

  std::vector<std::unique_ptr<Tag>>& tags() { return tags_; }
  Tag* Find(std::string_view name);
  bool Dirty() const { return headerDirty_ || dirtyPages_ > 0; }
  // Changed leaf pages held in memory until the next WriteChanges.
  std::size_t DirtyPages() const { return dirtyPages_; }
  std::uint32_t AllocatePage() { return nextPage_++; }
  std::uint64_t changeCounter() const { return counter_; }

  // Leaf pages held in memory now; more than the cache's capacity only while changed pages
  // fill it.
  std::size_t CachedPages() const { return live_; }
  // Leaf pages read from the file into the cache since the file was opened.
  std::uint64_t PagesRead() const { return pagesRead_; }
  // Times every leaf was read again (another handle's changes not caught up with through
  // the journal, a rewrite, a damaged page) since the file was loaded.
  std::uint64_t WholeReads() const { return wholeReads_; }
  // While on, pages are read as a scan reads them (see KeepScanned).
  void SetScanning(bool on) { scanning_ = on; }
  // Bytes the tags hold in memory: the upper level and the cached pages.
  std::size_t MemoryInUse() const;
  // Leaf pages the cache may hold. Growing takes effect at once; a smaller limit holds from
  // the next time the cache is emptied (pages already held stay until then).
  std::size_t CacheLimit() const { return cacheLimit_; }
  void SetCacheLimit(std::size_t pages);
  // True when a leaf page could not be read as its tag expects (damage, or another process
  // writing it just then): the leaves must be read again before the tags are trusted.
  bool NeedsReload() const { return pageFault_; }
  // Reads every leaf again; false (with the reason) when the file is damaged.
  bool Reload(std::string& why);
  // Whether the file's change counter is still the one this handle caught up with, read
  // from the mapped header without a system call (false when it is not mapped).
  bool Unchanged() const;
  // While on, a page not in the cache is not read: the step that needed it sees blank
  // entries and Missed() tells it to go again the long way (under the index lock).
  void SetCachedOnly(bool on) {
    cachedOnly_ = on;
    missed_ = false;
  }
  bool Missed() const { return missed_; }
  // Forgets changes not yet written and reads every leaf again. A pending mark of ours
  // stays on for good: keys of records already changed may be missing.
  bool DiscardChanges(std::string& why);

 private:
  friend class Tag;
  struct CachedPage {
    std::uint32_t page = 0, tag = 0, next = 0;  // page 0 (never a leaf): a free slot
    bool dirty = false;
    bool used = false;  // looked at since the clock hand last passed
    // Left full behind a run of appends, which go on in the next page: dropped once written
    // unless looked at since, so that filling a tag in order does not fill the cache.
    bool behind = false;
    std::string entries;  // unpacked, count * EntryLen bytes
    // Set once this handle stored the page through the mapping, which holds it as stored
    // since (any other writer's change of it makes the page read again): the next store
    // packs and sums only what follows its `clean` leading entries, unchanged since.
    bool imaged = false;
    int clean = 0;
    std::uint16_t packedUsed = 0;  // the packed entries' bytes as stored
    std::uint32_t storedSum = 0;   // the checksum as stored
    // The CRC32C register after the first `markAt` packed bytes (a multiple of 8).
    std::uint16_t markAt = 0;
    std::uint32_t mark = kCrc32cStart;
  };

  LoadResult LoadFile(Table& table, const std::string& path, bool readOnly,
                      std::uint32_t recordCount, std::string& why);
  bool ClearPending();
  bool StoreCounter();  // writes counter_ to the header
  bool ReadLeaves(std::string& why);
  bool ReadFirstPages(std::string& why);
  // `known` is the next free page as of `from`: pages from it on are new since.
  bool CatchUp(std::uint64_t from, std::uint64_t to, std::uint32_t known, bool& complete);
  // The journal's pages of one tag, read afresh, spliced into its leaves where they stand
  // (found by their keys), without walking the chain: false when they do not fit, and the
  // leaves must be read again.
  struct FreshLeaf {
    std::uint32_t page = 0;
    CachedPage read;
    bool linked = false;  // in the chain once spliced
  };
  bool Splice(Tag& t, std::vector<FreshLeaf>& fresh, std::uint32_t known);
  bool WriteJournal(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pages);
  // Reads one leaf page of `tag`, checking its checksum when asked; false when it is not
  // a sound leaf of it.
  bool ReadPage(const Tag& tag, std::uint32_t page, CachedPage& out, bool verify);
  // `kept`, when given, is the cached page written: it learns what StoreInPlace needs.
  bool WriteLeaf(std::uint32_t tag, std::uint32_t page, std::uint32_t next,
                 std::string_view entries, PosixFile& out, CachedPage* kept = nullptr);
  // A changed page stored over its image in the mapping, packing and summing only what
  // follows its clean entries; false (nothing decided) when it cannot be.
  bool StoreInPlace(CachedPage& page);
  // The checksum of packed entries; with `kept` (CRC32C only) its register after the last
  // whole eight bytes is kept, from where the next store of the page may carry on.
  std::uint32_t LeafSum(const char* packed, std::size_t used, CachedPage* kept) const;
  // Whether page `p` is stored and read through the mapping.
  bool MappedPage(std::uint32_t p) const;
  std::uint32_t JournalPage() const { return dirPages_ - 1; }
  // Journal page: u64 oldest counter still complete, u32 next slot, then slots of
  // (u64 counter, u32 page, u32 tag); its last four bytes are a checksum of the rest.
  static constexpr std::size_t kJournalSlots = (kIndexPageSize - 16) / 16;
  std::string Directory() const;

  // The page cache.
  const std::string& Fetch(const Tag& tag, std::size_t leaf);
  // The leaf's entries for a change: fetched, marked dirty, its chain link taken over.
  // The change leaves the entries before `from` as they are.
  std::string& Change(const Tag& tag, std::size_t leaf, int from = 0);
  CachedPage& Keep(CachedPage page);  // adds a page, evicting one when the cache is full
  CachedPage& KeepScanned(CachedPage page);
  void KeepNew(CachedPage page);  // adds a page not yet on disk
  // Marks the page changed last as left behind (CachedPage::behind).
  void LeaveBehind();
  void Drop(std::uint32_t page);
  void DropAll();
  std::size_t Evict();  // frees a slot of an unchanged page, or adds one

  PosixFile file_;
  // The whole of file_ mapped, and room beyond its end to grow into: the header read by every
  // Refresh, and the pages the file holds, read and (mapped writable) stored through it
  // without a system call each.
  MappedHead head_;
  bool mapWritable_ = false;
  // The pages file_ holds as far as this handle knows: only these are touched through the
  // mapping (a touch past the end faults); a page past them is written, and the file grows.
  std::uint32_t solidPages_ = 0;
  // Maps file_ afresh, its pages counted from its length.
  void MapFile(bool writable);
  // After another handle wrote the file: its length counted again (mapped again when it
  // grew past the mapping).
  void CountPagesAgain();
  // The page stored through the mapping where the file holds it, else written.
  bool PutPage(std::uint32_t page, const char* bytes);
  // The page read through the mapping where the file holds it, else read.
  bool GetPage(std::uint32_t page, char* bytes) const;
  std::vector<std::unique_ptr<Tag>> tags_;
  std::uint32_t nextPage_ = 1;
  std::uint32_t dirPages_ = 1;
  std::uint64_t counter_ = 0;
  bool headerDirty_ = false;
  PageSum sumKind_ = PageSum::kCrc32c;  // the checksum of this file's pages
  // The journal page as this handle last wrote it, at change counter journalAt_ (0: none).
  std::string journal_;
  std::uint64_t journalAt_ = 0;

  std::vector<CachedPage> slots_;       // at most cacheLimit_
  std::vector<std::uint32_t> slotOf_;   // by page number: its slot + 1, or 0
  std::vector<std::size_t> freeSlots_;  // slots emptied by dropped pages
  std::size_t hand_ = 0;
  std::size_t live_ = 0;
  CachedPage* recent_ = nullptr;  // the page fetched last, looked at first
  bool scanning_ = false;
  bool cachedOnly_ = false, missed_ = false;
  std::size_t scanSlot_ = SIZE_MAX;  // the slot of the page a scan read last
  std::uint64_t pagesRead_ = 0;
  std::uint64_t wholeReads_ = 0;
  std::size_t cacheLimit_ = 64;
  std::size_t dirtyPages_ = 0;
  // The slots of pages changed since the last write, so that a write looks at them alone,
  // not at every slot of a large cache. A slot may be named twice, or again after its page
  // was dropped: the write takes only pages still marked changed.
  std::vector<std::size_t> dirtySlots_;
  bool pageFault_ = false;
  bool markSeen_ = false;       // the file carried the pending mark when loaded
  bool pendingMarked_ = false;  // we have the mark on (ours or one found on)
  bool foreignMark_ = false;    // the mark was on before we set it: never ours to take off
  std::string faulted_;         // what a page that could not be read yields meanwhile
};

}  // namespace xbase
