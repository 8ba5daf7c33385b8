#include "xbase/index.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <set>
#include <unordered_map>

#include "xbase/dbf_format.h"
#include "xbase/field.h"
#include "xbase/page_checksum.h"
#include "xbase/table.h"

namespace xbase {

namespace {
constexpr char kMagic[8] = {'X', 'B', 'C', 'D', 'X', '1', 0, 0};
constexpr std::uint32_t kLeafMagic = 0x4641454C;  // "LEAF"
constexpr std::size_t kLeafHeader = 20;
constexpr std::size_t kDirOffset = 64;
constexpr std::size_t kCounterOffset = 16;  // the change counter, a word of eight bytes
// Header fields after the directory's checksum: the case rule the keys were made under,
// and the mark of changes whose keys are not yet written.
constexpr std::size_t kCaseRuleOffset = 40;
constexpr std::size_t kPendingOffset = 44;
// Which checksum the leaf and journal pages carry (PageSum; 0 in older files).
constexpr std::size_t kPageSumOffset = 48;
// The journal page's last four bytes are a checksum of the rest (its slots: index.h).
constexpr std::size_t kJournalSum = kIndexPageSize - 4;

constexpr int kLocIndex = 500;

// The directory's checksum has always been FNV-1a; the pages' follow the file (see
// page_checksum.h).
std::uint32_t Checksum(const char* p, std::size_t n) {
  return Fnv1a(p, n);
}

void PutBE32(char* p, std::uint32_t v) {
  p[0] = char(v >> 24);
  p[1] = char(v >> 16);
  p[2] = char(v >> 8);
  p[3] = char(v);
}
std::uint32_t GetBE32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}
void PutLE(std::string& s, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(char(v >> (8 * i)));
}
void StoreLE(char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = char(v >> (8 * i));
}
std::uint64_t GetLE(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

bool KnownPageSum(std::uint64_t kind) {
  return kind == std::uint64_t(PageSum::kFnv1a) || kind == std::uint64_t(PageSum::kCrc32c);
}

bool JournalIntact(PageSum kind, const std::string& j) {
  return PageChecksum(kind, j.data(), kJournalSum) == GetLE(j.data() + kJournalSum, 4);
}

// Text keys go to disk without their trailing blanks (most names are far shorter than
// their column): per entry a 16-bit length, the key bytes kept, the record number.
char PadByte(const TagInfo& info) {
  return info.descending ? char(~' ') : ' ';
}

// The length of a text key without its trailing pad. Keys are mostly pad (a 240-byte name
// column holds names of a dozen bytes): the pad is passed over eight bytes at a time.
std::size_t KeptLength(const char* key, std::size_t n, char pad) {
  std::uint64_t pads;
  std::memset(&pads, pad, sizeof pads);
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, key + n - 8, sizeof word);
    if (word != pads) break;
    n -= 8;
  }
  while (n > 0 && key[n - 1] == pad) --n;
  return n;
}

// Packs the entries into `out` (room for `room` bytes): the bytes used, or SIZE_MAX when
// they do not fit.
std::size_t PackEntries(ValueType type, const TagInfo& info, int keyLen, std::string_view entries,
                        char* out, std::size_t room) {
  if (type != ValueType::kText) {
    if (entries.size() > room) return SIZE_MAX;
    std::memcpy(out, entries.data(), entries.size());
    return entries.size();
  }
  const std::size_t el = std::size_t(keyLen) + 4;
  const char pad = PadByte(info);
  std::size_t used = 0;
  for (std::size_t at = 0; at < entries.size(); at += el) {
    const std::size_t n = KeptLength(entries.data() + at, std::size_t(keyLen), pad);
    if (used + n + 6 > room) return SIZE_MAX;
    out[used] = char(n >> 8);
    out[used + 1] = char(n);
    std::memcpy(out + used + 2, entries.data() + at, n);
    std::memcpy(out + used + 2 + n, entries.data() + at + std::size_t(keyLen), 4);
    used += n + 6;
  }
  return used;
}

// Unpacks `count` entries from at most `avail` bytes; the bytes used go to `used`.
bool UnpackEntries(ValueType type, const TagInfo& info, int keyLen, const char* p,
                   std::size_t avail, int count, std::string& out, std::size_t& used) {
  const std::size_t el = std::size_t(keyLen) + 4;
  if (type != ValueType::kText) {
    used = std::size_t(count) * el;
    if (used > avail) return false;
    out.assign(p, used);
    return true;
  }
  const char pad = PadByte(info);
  out.clear();
  out.reserve(std::size_t(count) * el);
  std::size_t at = 0;
  for (int k = 0; k < count; ++k) {
    if (at + 2 > avail) return false;
    const std::size_t n =
        std::size_t(static_cast<unsigned char>(p[at]) << 8 | static_cast<unsigned char>(p[at + 1]));
    at += 2;
    if (n > std::size_t(keyLen) || at + n + 4 > avail) return false;
    out.append(p + at, n);
    out.append(std::size_t(keyLen) - n, pad);
    out.append(p + at + n, 4);
    at += n + 4;
  }
  used = at;
  return true;
}
}  // namespace

// ---------------------------------------------------------------- Tag

namespace {
// Up to 16 bytes of `p` as two big-endian words, zero beyond `n`.
// Two loads and byte swaps: the upper level is refitted at every key added at a leaf's end.
std::uint64_t BigEndianWord(const unsigned char* b) {
  std::uint64_t v;
  std::memcpy(&v, b, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}
void Words(const char* p, std::size_t n, std::uint64_t& hi, std::uint64_t& lo) {
  unsigned char b[16] = {};
  std::memcpy(b, p, std::min<std::size_t>(n, 16));
  hi = BigEndianWord(b);
  lo = BigEndianWord(b + 8);
}
}  // namespace

void Tag::Refit(Leaf& leaf, std::string_view entries) const {
  const std::size_t el = std::size_t(EntryLen());
  leaf.count = int(entries.size() / el);
  if (entries.empty()) {
    leaf.lastRest.clear();
    leaf.lastHi = leaf.lastLo = 0;
    return;
  }
  SetLast(leaf, entries.substr(entries.size() - el));
}

void Tag::SetLast(Leaf& leaf, std::string_view last) const {
  const std::size_t el = std::size_t(EntryLen());
  leaf.lastRest.clear();
  Words(last.data(), el, leaf.lastHi, leaf.lastLo);
  if (el <= 16) return;
  // The key's trailing pad is implied, which keeps this small for most text keys.
  std::size_t n = std::size_t(keyLen_);
  if (keyType_ == ValueType::kText) n = KeptLength(last.data(), n, PadByte(info_));
  leaf.lastRest.assign(last.substr(0, n));
  leaf.lastRest.append(last.substr(std::size_t(keyLen_)));
}

bool Tag::LastBelow(const Leaf& leaf, std::string_view prefix) const {
  // The entry is its kept key bytes, the implied pad up to the key's length, then the
  // record number: compared a stretch at a time (keys sharing their first 16 bytes, as
  // the combined field-and-item keys do, come here at every step of a search).
  const std::string& r = leaf.lastRest;
  const std::size_t kept = r.size() - 4, key = std::size_t(keyLen_), n = prefix.size();
  auto below = [](int cmp) { return cmp < 0; };
  std::size_t i = 16;
  if (const std::size_t end = std::min(kept, n); i < end) {
    if (const int cmp = std::memcmp(r.data() + i, prefix.data() + i, end - i); cmp != 0)
      return below(cmp);
    i = end;
  }
  i = std::max(i, kept);
  const auto pad = static_cast<unsigned char>(PadByte(info_));
  for (const std::size_t end = std::min(key, n); i < end; ++i) {
    const auto c = static_cast<unsigned char>(prefix[i]);
    if (pad != c) return pad < c;
  }
  i = std::max(i, key);
  if (i < n) return below(std::memcmp(r.data() + kept + (i - key), prefix.data() + i, n - i));
  return false;
}

bool Tag::AfterLast(std::string_view entry) const {
  if (leaves_.empty()) return false;
  const Leaf& l = leaves_.back();
  // Only the first leaf may be empty, and then the whole tag is.
  if (l.count == 0) return leaves_.size() == 1;
  std::uint64_t hi, lo;
  Words(entry.data(), entry.size(), hi, lo);
  if (l.lastHi != hi) return l.lastHi < hi;
  if (l.lastLo != lo) return l.lastLo < lo;
  return entry.size() > 16 && LastBelow(l, entry);
}

bool Tag::Describes(const Leaf& leaf, std::string_view entries) const {
  Leaf seen;
  Refit(seen, entries);
  return seen.count == leaf.count && seen.lastHi == leaf.lastHi && seen.lastLo == leaf.lastLo &&
         seen.lastRest == leaf.lastRest;
}

const std::string& Tag::Entries(std::size_t leaf) const {
  return file_->Fetch(*this, leaf);
}

bool Tag::KeyOf(std::string& key) {
  if (filter_ && !filter_->IsTrue()) return false;
  key_->Key(key);
  if (int(key.size()) != keyLen_) key.resize(std::size_t(keyLen_), ' ');
  if (info_.descending)
    for (char& c : key) c = char(~c);
  return true;
}

bool Tag::SearchKey(std::string_view text, std::string& out) const {
  switch (keyType_) {
    case ValueType::kText:
      // Cut as a stored key is cut, at a character boundary: a name whose character
      // straddles the key's end is then found by the part the key holds.
      out.assign(CutUtf8(text, std::size_t(keyLen_)));
      break;
    case ValueType::kNumber: {
      std::string_view s = text;
      while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
      while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      double v = 0;
      if (!s.empty() && s.front() == '+') s.remove_prefix(1);
      const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
      NumberKey(v, out);
      break;
    }
    case ValueType::kDateTime: {
      const auto dt = ParseDateTimeText(text);
      if (!dt) return false;
      DateTimeKey(*dt, out);
      break;
    }
    case ValueType::kLogical:
      out.assign(1,
                 !text.empty() && (text[0] == 'T' || text[0] == 't' || text[0] == 'Y') ? 'T' : 'F');
      break;
  }
  if (info_.descending)
    for (char& c : out) c = char(~c);
  return true;
}

void Tag::SearchKey(double v, std::string& out) const {
  if (keyType_ == ValueType::kNumber) {
    NumberKey(v, out);
    if (info_.descending)
      for (char& c : out) c = char(~c);
  } else {
    SearchKey(FormatNumber(v), out);
  }
}

std::string_view Tag::EntryKey(const Pos& p) const {
  return std::string_view(Entries(p.leaf))
      .substr(std::size_t(p.entry * EntryLen()), std::size_t(keyLen_));
}

std::uint32_t Tag::EntryRecno(const Pos& p) const {
  return GetBE32(Entries(p.leaf).data() + p.entry * EntryLen() + keyLen_);
}

namespace {
// First index in [0, n) whose entry (compared over `len` bytes) is not below `target`.
int LowerInLeaf(const std::string& entries, int entryLen, std::string_view target) {
  int lo = 0, hi = int(entries.size() / std::size_t(entryLen));
  if (target.size() <= 8 && entryLen >= 8) {
    // One word compared per step, masked to the target's length: the keys of numbers and
    // dates (eight bytes, every look-up of an ID) and short prefixes.
    unsigned char b[8] = {};
    std::memcpy(b, target.data(), target.size());
    const std::uint64_t t = BigEndianWord(b);
    const std::uint64_t mask = target.empty() ? 0 : ~0ull << (8 * (8 - target.size()));
    const auto* base = reinterpret_cast<const unsigned char*>(entries.data());
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if ((BigEndianWord(base + std::size_t(mid) * std::size_t(entryLen)) & mask) < t)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (std::memcmp(entries.data() + mid * entryLen, target.data(), target.size()) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}
}  // namespace

std::size_t Tag::LeafFor(std::string_view prefix) const {
  std::size_t lo = 0, hi = leaves_.size();
  // The prefix as words, masked to its length when shorter than 16 bytes, so that the
  // words alone decide for keys up to 16 bytes.
  std::uint64_t th, tl, mh = ~0ull, ml = ~0ull;
  Words(prefix.data(), prefix.size(), th, tl);
  if (prefix.size() < 16) {
    const std::size_t n = prefix.size();
    mh = n >= 8 ? ~0ull : (n == 0 ? 0 : ~0ull << (8 * (8 - n)));
    ml = n <= 8 ? 0 : ~0ull << (8 * (16 - n));
  }
  auto below = [&](std::size_t i) {  // last entry of the leaf < prefix
    const Leaf& l = leaves_[i];
    if (l.count == 0) return true;
    const std::uint64_t eh = l.lastHi & mh, el2 = l.lastLo & ml;
    if (eh != th) return eh < th;
    if (el2 != tl) return el2 < tl;
    if (prefix.size() <= 16) return false;
    return LastBelow(l, prefix);
  };
  // Keys added in order (new IDs, a scan's names) go past the last leaf: one look decides.
  if (hi > 0 && below(hi - 1)) lo = hi;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (below(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

Tag::Pos Tag::LowerBound(std::string_view prefix) const {
  // The first leaf whose last entry is not below the prefix holds the answer.
  const std::size_t lo = LeafFor(prefix);
  const int el = EntryLen();
  // Empty leaves (only the first may be empty) are stepped over.
  if (lo >= leaves_.size()) return Pos{leaves_.size(), 0};
  Pos p{lo, LowerInLeaf(Entries(lo), el, prefix)};
  if (p.entry >= leaves_[lo].count) {
    ++p.leaf;
    p.entry = 0;
  }
  return p;
}

Tag::Pos Tag::FindEntry(std::string_view key, std::uint32_t recno) const {
  std::string target(key);
  target.resize(std::size_t(keyLen_) + 4);
  PutBE32(target.data() + keyLen_, recno);
  return LowerBound(target);
}

bool Tag::Advance(Pos& p, std::int64_t n) const {
  while (n > 0) {
    if (AtEnd(p)) return false;
    const int left = leaves_[p.leaf].count - p.entry - 1;
    if (n <= left) {
      p.entry += int(n);
      return true;
    }
    n -= left + 1;
    ++p.leaf;
    p.entry = 0;
    while (!AtEnd(p) && leaves_[p.leaf].count == 0) ++p.leaf;
    if (AtEnd(p)) return false;
  }
  while (n < 0) {
    if (AtEnd(p)) {
      p = Last();
      if (AtEnd(p)) return false;
      ++n;
      continue;
    }
    if (-n <= p.entry) {
      p.entry += int(n);
      return true;
    }
    n += p.entry + 1;
    std::size_t leaf = p.leaf;
    do {
      if (leaf == 0) return false;
      --leaf;
    } while (leaves_[leaf].count == 0);
    p.leaf = leaf;
    p.entry = leaves_[leaf].count - 1;
  }
  return true;
}

Tag::Pos Tag::First() const {
  Pos p{0, 0};
  while (!AtEnd(p) && leaves_[p.leaf].count == 0) ++p.leaf;
  return p;
}

Tag::Pos Tag::Last() const {
  for (std::size_t i = leaves_.size(); i-- > 0;) {
    const int c = leaves_[i].count;
    if (c > 0) return Pos{i, c - 1};
  }
  return Pos{leaves_.size(), 0};
}

bool Tag::HasKey(std::string_view key, std::uint32_t exceptRecno) const {
  // A key past the tag's last one (a new ID, most often) is in no entry: the last leaf
  // tells, as the entry of the key with record number 0 would go after every entry.
  if (key.size() == std::size_t(keyLen_)) {
    std::string& probe = probeScratch_;
    probe.assign(key);
    probe.append(4, '\0');
    if (AfterLast(probe)) return false;
  }
  Pos p = LowerBound(key);
  while (!AtEnd(p) && EntryKey(p) == key) {
    if (EntryRecno(p) != exceptRecno) return true;
    if (!Advance(p, 1)) break;
  }
  return false;
}

void Tag::Insert(std::string_view key, std::uint32_t recno) {
  const int el = EntryLen();
  // Built in a buffer the tag keeps: a run of appends allocates nothing per key.
  std::string& entry = entryScratch_;
  const std::size_t kl = std::size_t(keyLen_), n = std::min(key.size(), kl);
  entry.resize(kl + 4);  // the length it keeps from key to key
  std::memcpy(entry.data(), key.data(), n);
  if (n < kl) std::memset(entry.data() + n, 0, kl - n);
  PutBE32(entry.data() + keyLen_, recno);
  // The leaf to take it: the first whose last entry is not below it, else the last leaf.
  // Keys added in order (new IDs, a scan's names) go past the tag's last entry, which one
  // look at the last leaf tells without a search.
  Pos p;
  if (AfterLast(entry) || AtEnd(p = LowerBound(entry))) {
    p.leaf = leaves_.size() - 1;
    p.entry = leaves_[p.leaf].count;
  }
  std::string& entries = file_->Change(*this, p.leaf, p.entry);
  const std::size_t fullPage = std::size_t(LeafCapacity() + 1) * std::size_t(el);
  // A page read or split holds just its entries: it grows once to a full page (and the one
  // entry over it that splits it), not again with every key.
  if (entries.size() + std::size_t(el) > entries.capacity()) entries.reserve(fullPage);
  // Appended, then moved into place: a string's insert costs several times an append, and
  // most keys (new IDs, a scan's names) go at the end of their leaf.
  const std::size_t at = std::size_t(p.entry * el), tail = entries.size() - at;
  entries.append(entry);
  if (tail > 0) {
    char* const data = entries.data();
    std::memmove(data + at + std::size_t(el), data + at, tail);
    std::memcpy(data + at, entry.data(), std::size_t(el));
  }
  Leaf& leaf = leaves_[p.leaf];
  // The last entry decides where the leaf stands in the upper level: only a key that
  // becomes the leaf's last one changes more than its count.
  const bool last = p.entry == leaf.count;
  ++leaf.count;
  if (last) SetLast(leaf, entry);
  ++count_;
  if (leaf.count <= LeafCapacity()) return;
  // Keys added in order (new IDs, a scan's names) go past the tag's last entry: that leaf
  // stays full and the new one starts with the new key alone, so a tag filled in order is
  // made of full leaves instead of half-empty ones. Elsewhere the leaf is split in halves.
  const bool appending = last && p.leaf + 1 == leaves_.size();
  const int half = appending ? leaf.count - 1 : leaf.count / 2;
  IndexFile::CachedPage upper;
  upper.entries.reserve(fullPage);
  upper.entries.assign(entries, std::size_t(half * el));
  upper.page = file_->AllocatePage();
  upper.tag = number_;
  upper.next = leaf.next;
  entries.resize(std::size_t(half * el));
  Leaf summary;
  summary.page = upper.page;
  summary.next = upper.next;
  Refit(summary, upper.entries);
  Refit(leaf, entries);
  leaf.next = upper.page;
  file_->Change(*this, p.leaf, half);  // takes the new link
  if (appending) file_->LeaveBehind();
  file_->KeepNew(std::move(upper));
  leaves_.insert(leaves_.begin() + std::ptrdiff_t(p.leaf + 1), summary);
}

bool Tag::Remove(std::string_view key, std::uint32_t recno) {
  const Pos p = FindEntry(key, recno);
  if (AtEnd(p) || EntryKey(p) != key || EntryRecno(p) != recno) return false;
  const int el = EntryLen();
  std::string& entries = file_->Change(*this, p.leaf, p.entry);
  entries.erase(std::size_t(p.entry * el), std::size_t(el));
  Leaf& leaf = leaves_[p.leaf];
  if (p.entry + 1 == leaf.count)
    Refit(leaf, entries);
  else
    --leaf.count;
  --count_;
  // An emptied leaf leaves the chain, except the tag's first leaf, whose page the
  // directory names.
  if (leaf.count == 0 && p.leaf > 0) {
    leaves_[p.leaf - 1].next = leaf.next;
    file_->Drop(leaf.page);
    file_->Change(*this, p.leaf - 1);
    leaves_.erase(leaves_.begin() + std::ptrdiff_t(p.leaf));
  }
  return true;
}

// Before the file is written (a build): one empty leaf.
void Tag::Clear() {
  leaves_.clear();
  leaves_.push_back(Leaf{});
  leaves_.back().page = firstPage_;
  built_.clear();
  count_ = 0;
}

// ---------------------------------------------------------------- IndexFile

Tag* IndexFile::Find(std::string_view name) {
  // Names are kept in upper case, and callers mostly give them so: compared whole first.
  for (auto& t : tags_)
    if (t->Name() == name) return t.get();
  for (auto& t : tags_) {
    if (t->Name().size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) == t->Name()[i];
    if (same) return t.get();
  }
  return nullptr;
}

int IndexFile::Define(Table& table, const TagList& tags) {
  tags_.clear();
  cacheLimit_ = 0;
  SetCacheLimit(table.context().settings.indexCacheMemory / kIndexPageSize);
  DropAll();
  std::set<std::string> names;
  for (const TagInfo& info : tags) {
    auto tag = std::make_unique<Tag>();
    tag->info_ = info;
    for (char& c : tag->info_.name) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string& name = tag->info_.name;
    if (name.empty() || name.size() > 10 || !names.insert(name).second)
      return table.context().Raise(kErrTagName, kLocIndex, table.Path(),
                                   "invalid or repeated tag name '" + name + "'");
    int rc = 0;
    tag->key_ = Expr::Compile(table, info.expression, &rc);
    if (!tag->key_) return rc;
    if (!info.filter.empty()) {
      tag->filter_ = Expr::Compile(table, info.filter, &rc);
      if (!tag->filter_) return rc;
      if (tag->filter_->Type() != ValueType::kLogical)
        return table.context().Raise(kErrExprType, kLocIndex, info.filter,
                                     "a filter must be logical");
    }
    tag->keyType_ = tag->key_->Type();
    switch (tag->keyType_) {
      case ValueType::kText:
        tag->keyLen_ = tag->key_->Width();
        break;
      case ValueType::kLogical:
        tag->keyLen_ = 1;
        break;
      default:
        tag->keyLen_ = 8;
        break;
    }
    if (tag->keyLen_ <= 0 || tag->keyLen_ > 1000)
      return table.context().Raise(kErrExprType, kLocIndex, info.expression,
                                   "the key has no fixed width up to 1000 bytes");
    // A text key on disk carries two length bytes.
    tag->leafCapacity_ =
        int((kIndexPageSize - 20) /
            std::uint32_t(tag->EntryLen() + (tag->keyType_ == ValueType::kText ? 2 : 0)));
    tag->file_ = this;
    tag->number_ = std::uint32_t(tags_.size());
    tags_.push_back(std::move(tag));
  }
  return kSuccess;
}

int IndexFile::Build(Table& table) {
  for (auto& t : tags_) t->Clear();
  std::string key;
  const std::int64_t n = table.RecCount();
  // Collect every tag's entries, sort, then cut them into full leaves.
  std::vector<std::string> all(tags_.size());
  for (std::int64_t r = 1; r <= n; ++r) {
    if (const int rc = table.LoadForIndex(r)) return rc;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      Tag& t = *tags_[i];
      if (!t.KeyOf(key)) continue;
      key.resize(std::size_t(t.keyLen_) + 4);
      PutBE32(key.data() + t.keyLen_, std::uint32_t(r));
      all[i] += key;
    }
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    Tag& t = *tags_[i];
    const std::size_t el = std::size_t(t.EntryLen());
    const std::size_t count = all[i].size() / el;
    std::vector<std::uint32_t> order(count);
    for (std::size_t k = 0; k < count; ++k) order[k] = std::uint32_t(k);
    const char* base = all[i].data();
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(base + a * el, base + b * el, el) < 0;
    });
    const bool unique = t.info_.unique;
    std::string prevKey;
    t.built_.reserve(all[i].size());
    for (std::size_t k = 0; k < count; ++k) {
      const char* e = base + order[k] * el;
      // A unique tag built over existing records keeps the first record of each key.
      if (unique && k > 0 && std::memcmp(e, prevKey.data(), std::size_t(t.keyLen_)) == 0) continue;
      if (unique) prevKey.assign(e, std::size_t(t.keyLen_));
      t.built_.append(e, el);
    }
    std::string().swap(all[i]);
    // Full leaves, with room to grow; the file writes them and numbers their pages.
    t.leaves_.clear();
    const std::size_t cap = (std::size_t(t.LeafCapacity()) * 3 / 4 + 1) * el;
    for (std::size_t at = 0; at < t.built_.size(); at += cap) {
      Tag::Leaf leaf;
      t.Refit(leaf, std::string_view(t.built_).substr(at, cap));
      t.leaves_.push_back(leaf);
    }
    t.count_ = std::int64_t(t.built_.size() / el);
    if (t.leaves_.empty()) t.Clear();
  }
  return kSuccess;
}

std::string IndexFile::Directory() const {
  std::string d;
  for (const auto& t : tags_) {
    std::string name = t->info_.name;
    name.resize(16, '\0');
    d += name;
    d.push_back(char(t->info_.unique ? 1 : 0));
    d.push_back(char(t->info_.descending ? 1 : 0));
    PutLE(d, std::uint64_t(t->keyLen_), 2);
    PutLE(d, t->firstPage_, 4);
    PutLE(d, t->info_.expression.size(), 2);
    d += t->info_.expression;
    PutLE(d, t->info_.filter.size(), 2);
    d += t->info_.filter;
  }
  return d;
}

int IndexFile::WriteAll(Table& table, const std::string& path, std::uint32_t recordCount,
                        PosixFile* inPlace, std::uint64_t after) {
  if (counter_ <= after) counter_ = after;
  journalAt_ = 0;  // the journal is written afresh below
  // Page numbers: the directory first, then each tag's leaves in order.
  std::string dir;
  std::uint32_t prevDirPages = 0;
  do {  // first pages depend on the directory size, which does not depend on them
    prevDirPages = dirPages_;
    std::uint32_t page = dirPages_;
    for (auto& t : tags_) {
      t->firstPage_ = page;
      for (auto& l : t->leaves_) l.page = page++;
    }
    nextPage_ = page;
    dir = Directory();
    dirPages_ = std::uint32_t((kDirOffset + dir.size() + kIndexPageSize - 1) / kIndexPageSize) + 1;
  } while (dirPages_ != prevDirPages);

  // A fresh file replaces the old one only when complete; in place, a reader that sees
  // the file half written finds it damaged and the index is rebuilt.
  const std::string temp = inPlace ? path : path + ".tmp" + std::to_string(::getpid());
  PosixFile out;
  if (inPlace) {
    out = std::move(*inPlace);
  } else {
    // A leftover of ours from a crash goes; anything put there meanwhile is refused.
    ::unlink(temp.c_str());
    if (out.Open(temp, O_RDWR | O_CREAT | O_EXCL, table.IsTemporary() ? 0600 : 0644) != 0)
      return table.context().Raise(kErrCreate, kLocIndex, temp, std::strerror(errno));
  }
  std::string head(std::size_t(dirPages_) * kIndexPageSize, '\0');
  std::memcpy(head.data(), kMagic, 8);
  std::string fields;
  PutLE(fields, kIndexPageSize, 4);
  PutLE(fields, dirPages_, 4);
  PutLE(fields, ++counter_, 8);
  PutLE(fields, recordCount, 4);
  PutLE(fields, nextPage_, 4);
  PutLE(fields, dir.size(), 4);
  PutLE(fields, Checksum(dir.data(), dir.size()), 4);
  PutLE(fields, kCaseRuleVersion, 4);
  PutLE(fields, 0, 4);  // no changes pending: the leaves hold every key
  sumKind_ = PageSum::kCrc32c;
  PutLE(fields, std::uint32_t(sumKind_), 4);
  std::memcpy(head.data() + 8, fields.data(), fields.size());
  std::memcpy(head.data() + kDirOffset, dir.data(), dir.size());
  // An empty journal: everything up to this counter is in the leaves as written.
  {
    char* jp = head.data() + std::size_t(JournalPage()) * kIndexPageSize;
    std::string j;
    PutLE(j, counter_, 8);
    std::memcpy(jp, j.data(), j.size());
    std::string sum;
    PutLE(sum, PageChecksum(sumKind_, jp, kJournalSum), 4);
    std::memcpy(jp + kJournalSum, sum.data(), 4);
  }
  // In place, the counter others read without a lock keeps its bytes while the file is
  // rewritten, and moves as one word once it is whole (below).
  bool ok = !inPlace || out.ReadAt(head.data() + kCounterOffset, 8, kCounterOffset);
  // In place, room for the whole file is taken before its first page changes.
  ok = ok && (!inPlace || out.Reserve(std::int64_t(nextPage_) * kIndexPageSize));
  ok = ok && out.WriteAt(head.data(), head.size(), 0);
  for (std::size_t ti = 0; ti < tags_.size() && ok; ++ti) {
    Tag& t = *tags_[ti];
    std::size_t at = 0;
    for (std::size_t i = 0; i < t.leaves_.size() && ok; ++i) {
      Tag::Leaf& l = t.leaves_[i];
      l.next = i + 1 < t.leaves_.size() ? t.leaves_[i + 1].page : 0;
      const std::size_t bytes = std::size_t(l.count) * std::size_t(t.EntryLen());
      ok = WriteLeaf(std::uint32_t(ti), l.page, l.next,
                     std::string_view(t.built_).substr(at, bytes), out);
      at += bytes;
    }
    std::string().swap(t.built_);
  }
  DropAll();
  pendingMarked_ = foreignMark_ = markSeen_ = false;
  // In place the file never shrinks: another handle may hold it mapped to its old length,
  // and one that touched a page past a new end before it learnt of the rewrite (a writer
  // killed between the cut and the new counter never tells it) would fault. Pages from
  // nextPage_ on are never read, and the index grows into them again.
  if (ok && inPlace && out.Length() < std::int64_t(nextPage_) * kIndexPageSize)
    ok = out.SetLength(std::int64_t(nextPage_) * kIndexPageSize);
  if (!ok) {
    const int err = errno;
    out.Close();
    if (!inPlace) ::unlink(temp.c_str());
    return table.context().Raise(kErrWrite, kLocIndex, temp, std::strerror(err));
  }
  if (inPlace) {
  } else if (table.IsTemporary()) {
    // A temporary table's files have no names: the index takes the place of the old one
    // by descriptor.
    ::unlink(temp.c_str());
  } else if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return table.context().Raise(kErrRename, kLocIndex, path, std::strerror(err));
  }
  file_ = std::move(out);
  file_.Share();
  MapFile(true);
  if (inPlace && !StoreCounter())
    return table.context().Raise(kErrWrite, kLocIndex, temp, std::strerror(errno));
  headerDirty_ = false;
  return kSuccess;
}

IndexFile::LoadResult IndexFile::Load(Table& table, const std::string& path, bool readOnly,
                                      std::uint32_t recordCount, std::string& why) {
  const LoadResult r = LoadFile(table, path, readOnly, recordCount, why);
  if (r == LoadResult::kDamaged) Close();
  return r;
}

IndexFile::LoadResult IndexFile::LoadFile(Table& table, const std::string& path, bool readOnly,
                                          std::uint32_t recordCount, std::string& why) {
  constexpr LoadResult kDamaged = LoadResult::kDamaged;
  if (file_.OpenShared(path, readOnly ? O_RDONLY : O_RDWR) != 0) {
    why = "index file missing";
    return kDamaged;
  }
  char head[kDirOffset];
  if (!file_.ReadAt(head, sizeof head, 0) || std::memcmp(head, kMagic, 8) != 0 ||
      GetLE(head + 8, 4) != kIndexPageSize) {
    why = "not an index file";
    return kDamaged;
  }
  dirPages_ = std::uint32_t(GetLE(head + 12, 4));
  counter_ = GetLE(head + 16, 8);
  const std::uint32_t storedCount = std::uint32_t(GetLE(head + 24, 4));
  nextPage_ = std::uint32_t(GetLE(head + 28, 4));
  const std::size_t dirLen = std::size_t(GetLE(head + 32, 4));
  const std::uint32_t dirSum = std::uint32_t(GetLE(head + 36, 4));
  const std::uint32_t caseRule = std::uint32_t(GetLE(head + kCaseRuleOffset, 4));
  markSeen_ = GetLE(head + kPendingOffset, 4) != 0;
  if (!KnownPageSum(GetLE(head + kPageSumOffset, 4))) {
    why = "index page checksum unknown";
    return kDamaged;
  }
  sumKind_ = PageSum(GetLE(head + kPageSumOffset, 4));
  // Every length and page number the header claims is held against the file's own length
  // before anything is allocated or read for it.
  const std::int64_t fileLength = file_.Length();
  if (dirPages_ < 2 || dirLen + kDirOffset > std::size_t(dirPages_ - 1) * kIndexPageSize ||
      nextPage_ < dirPages_ || fileLength < 0 ||
      std::int64_t(nextPage_) * kIndexPageSize > fileLength) {
    why = "index header damaged";
    return kDamaged;
  }
  MapFile(!readOnly);
  std::string dir(dirLen, '\0');
  if (!file_.ReadAt(dir.data(), dirLen, kDirOffset) || Checksum(dir.data(), dirLen) != dirSum) {
    why = "index directory damaged";
    return kDamaged;
  }
  TagList list;
  std::vector<std::uint32_t> firstPages;
  std::vector<int> keyLens;
  for (std::size_t at = 0; at < dir.size();) {
    if (at + 28 > dir.size()) {
      why = "index directory damaged";
      return kDamaged;
    }
    TagInfo info;
    info.name.assign(dir.data() + at, strnlen(dir.data() + at, 16));
    info.unique = dir[at + 16] != 0;
    info.descending = dir[at + 17] != 0;
    keyLens.push_back(int(GetLE(dir.data() + at + 18, 2)));
    firstPages.push_back(std::uint32_t(GetLE(dir.data() + at + 20, 4)));
    const std::size_t el = std::size_t(GetLE(dir.data() + at + 24, 2));
    at += 26;
    if (at + el + 2 > dir.size()) {
      why = "index directory damaged";
      return kDamaged;
    }
    info.expression.assign(dir.data() + at, el);
    at += el;
    const std::size_t fl = std::size_t(GetLE(dir.data() + at, 2));
    at += 2;
    if (at + fl > dir.size()) {
      why = "index directory damaged";
      return kDamaged;
    }
    info.filter.assign(dir.data() + at, fl);
    at += fl;
    list.push_back(std::move(info));
  }
  const int saved = table.context().Error();
  if (Define(table, list) != 0) {
    if (saved == 0) table.context().ClearError();
    why = "index expressions do not fit the table";
    return kDamaged;
  }
  for (std::size_t i = 0; i < tags_.size(); ++i) {
    if (tags_[i]->keyLen_ != keyLens[i]) {
      why = "index key length does not fit its expression";
      return kDamaged;
    }
    tags_[i]->firstPage_ = firstPages[i];
  }
  // Keys made under another case rule no longer sort or match as searches are built now.
  if (caseRule != kCaseRuleVersion) {
    why = "index keys made under another case rule";
    return LoadResult::kStale;
  }
  std::string journal(kIndexPageSize, '\0');
  if (!GetPage(JournalPage(), journal.data()) || !JournalIntact(sumKind_, journal)) {
    why = "index journal damaged";
    return kDamaged;
  }
  if (!ReadLeaves(why)) return kDamaged;
  if (storedCount != recordCount) {
    why = "index is older than its table";
    return kDamaged;
  }
  return LoadResult::kLoaded;
}

bool IndexFile::ReadPage(const Tag& t, std::uint32_t p, CachedPage& out, bool verify) {
  // On the stack, not kept per thread: a table may be closed (and its held-back pages
  // written) after the thread's own objects have ended, at a thread's or the program's end.
  std::array<char, kIndexPageSize> page;
  if (p < dirPages_ || p >= nextPage_ || !GetPage(p, page.data()) ||
      GetBE32(page.data()) != kLeafMagic || GetBE32(page.data() + 4) != t.number_)
    return false;
  const int count =
      (static_cast<unsigned char>(page[12]) << 8) | static_cast<unsigned char>(page[13]);
  std::size_t used = 0;
  if (count > t.LeafCapacity() ||
      !UnpackEntries(t.keyType_, t.info_, t.keyLen_, page.data() + kLeafHeader,
                     kIndexPageSize - kLeafHeader, count, out.entries, used) ||
      (verify &&
       PageChecksum(sumKind_, page.data() + kLeafHeader, used) != GetBE32(page.data() + 16)))
    return false;
  out.page = p;
  out.tag = t.number_;
  out.next = GetBE32(page.data() + 8);
  out.dirty = false;
  out.imaged = false;
  return true;
}

bool IndexFile::ReadLeaves(std::string& why) {
  ++wholeReads_;
  DropAll();
  pageFault_ = false;
  // The file may have been written afresh by another process since it was loaded.
  char kind[4];
  if (!file_.ReadAt(kind, sizeof kind, kPageSumOffset) || !KnownPageSum(GetLE(kind, 4))) {
    why = "index page checksum unknown";
    return false;
  }
  sumKind_ = PageSum(GetLE(kind, 4));
  if (!ReadFirstPages(why)) return false;
  // One bit a page: a load of a large index allocates little besides the upper level.
  std::vector<bool> seen(nextPage_, false);
  CachedPage page;
  for (std::size_t ti = 0; ti < tags_.size(); ++ti) {
    Tag& t = *tags_[ti];
    t.leaves_.clear();
    t.count_ = 0;
    const std::size_t el = std::size_t(t.EntryLen());
    std::string last;
    for (std::uint32_t p = t.firstPage_; p != 0;) {
      if (p < dirPages_ || p >= nextPage_ || seen[p]) {
        why = "index page chain damaged in tag " + t.Name();
        return false;
      }
      seen[p] = true;
      if (!ReadPage(t, p, page, true)) {
        why = "index page damaged in tag " + t.Name();
        return false;
      }
      const std::size_t count = page.entries.size() / el;
      for (std::size_t k = 0; k < count; ++k) {
        const char* e = page.entries.data() + k * el;
        if (GetBE32(e + t.keyLen_) == 0) {
          why = "index entry names no record in tag " + t.Name();
          return false;
        }
        if (!last.empty() && std::memcmp(last.data(), e, el) >= 0) {
          why = "index entries out of order in tag " + t.Name();
          return false;
        }
        last.assign(e, el);
      }
      Tag::Leaf leaf;
      leaf.page = p;
      leaf.next = page.next;
      t.Refit(leaf, page.entries);
      t.count_ += leaf.count;
      t.leaves_.push_back(leaf);
      // A tag's first and last leaves stay, as far as the cache has room: the first moves of
      // a walk and of an append find them there. The rest are read again when looked at,
      // so a handle loaded over a large index holds its upper level, not its every leaf.
      if ((p == t.firstPage_ || page.next == 0) && live_ < cacheLimit_) Keep(page);
      p = page.next;
    }
    if (t.leaves_.empty()) {
      why = "index tag without pages: " + t.Name();
      return false;
    }
  }
  return true;
}

// A rebuild in place by another handle lays the tags out afresh: each one's first leaf is
// taken from the directory as the file has it now, not as it was when loaded.
bool IndexFile::ReadFirstPages(std::string& why) {
  char head[kDirOffset];
  if (!file_.ReadAt(head, sizeof head, 0)) {
    why = "index header unreadable";
    return false;
  }
  const std::uint32_t dirPages = std::uint32_t(GetLE(head + 12, 4));
  const std::size_t dirLen = std::size_t(GetLE(head + 32, 4));
  const std::uint32_t dirSum = std::uint32_t(GetLE(head + 36, 4));
  std::string dir;
  if (dirPages != dirPages_ || dirLen + kDirOffset > std::size_t(dirPages_ - 1) * kIndexPageSize) {
    why = "index directory damaged";
    return false;
  }
  dir.resize(dirLen);
  if (!file_.ReadAt(dir.data(), dirLen, kDirOffset) || Checksum(dir.data(), dirLen) != dirSum) {
    why = "index directory damaged";
    return false;
  }
  std::size_t at = 0;
  for (auto& t : tags_) {
    if (at + 26 > dir.size() ||
        std::string_view(dir.data() + at, strnlen(dir.data() + at, 16)) != t->Name() ||
        int(GetLE(dir.data() + at + 18, 2)) != t->keyLen_) {
      why = "index directory damaged";
      return false;
    }
    const std::uint32_t first = std::uint32_t(GetLE(dir.data() + at + 20, 4));
    at += 26 + std::size_t(GetLE(dir.data() + at + 24, 2));  // past the expression
    if (at + 2 > dir.size()) {
      why = "index directory damaged";
      return false;
    }
    at += 2 + std::size_t(GetLE(dir.data() + at, 2));  // past the filter
    t->firstPage_ = first;
  }
  return true;
}

bool IndexFile::Reload(std::string& why) {
  if (dirtyPages_ > 0) {
    // Changes not yet written would be lost with the pages they are on.
    why = "index page unreadable";
    return false;
  }
  char b[16];
  if (!file_.ReadAt(b, sizeof b, 16)) {
    why = "index header unreadable";
    return false;
  }
  counter_ = GetLE(b, 8);
  nextPage_ = std::uint32_t(GetLE(b + 12, 4));
  CountPagesAgain();
  return ReadLeaves(why);
}

bool IndexFile::DiscardChanges(std::string& why) {
  DropAll();
  headerDirty_ = false;
  if (pendingMarked_) foreignMark_ = true;
  return Reload(why);
}

bool IndexFile::Unchanged() const {
  return head_.data() && !pageFault_ && LoadWord64(head_.data() + kCounterOffset) == counter_;
}

bool IndexFile::Refresh(std::string& why) {
  if (pageFault_) return Reload(why);
  char b[16];
  if (head_.data()) {
    std::memcpy(b, head_.data() + 16, sizeof b);
  } else if (!file_.ReadAt(b, sizeof b, 16)) {
    why = "index header unreadable";
    return false;
  }
  const std::uint64_t counter = GetLE(b, 8);
  if (counter == counter_) return true;
  const std::uint32_t known = nextPage_;
  nextPage_ = std::uint32_t(GetLE(b + 12, 4));
  CountPagesAgain();
  bool complete = false;
  if (counter > counter_ && CatchUp(counter_, counter, known, complete) && complete) {
    counter_ = counter;
    return true;
  }
  counter_ = counter;
  return ReadLeaves(why);
}

// Reads the leaves written after `from` up to `to` as the journal lists them, puts them in
// the cache and splices them into their tags where they stand. `complete` is false when the
// journal no longer reaches back to `from` or anything read looks wrong; the caller then
// reads every leaf. A reader following a writer that appends (a catalogue filling a large
// folder) pays for the pages written since it last looked, not for the size of the tags.
bool IndexFile::CatchUp(std::uint64_t from, std::uint64_t to, std::uint32_t known, bool& complete) {
  complete = false;
  std::string j(kIndexPageSize, '\0');
  if (!GetPage(JournalPage(), j.data()) || !JournalIntact(sumKind_, j))
    return true;                               // not complete
  if (GetLE(j.data(), 8) > from) return true;  // fell behind: not complete
  // The pages to read again, per tag.
  std::vector<std::vector<FreshLeaf>> pages(tags_.size());
  for (std::size_t s = 0; s < kJournalSlots; ++s) {
    const char* e = j.data() + 12 + s * 16;
    const std::uint64_t c = GetLE(e, 8);
    const std::uint32_t page = std::uint32_t(GetLE(e + 8, 4)),
                        tag = std::uint32_t(GetLE(e + 12, 4));
    if (c <= from || c > to) continue;
    if (tag >= tags_.size() || page < dirPages_ || page >= nextPage_) return true;
    pages[tag].push_back(FreshLeaf{page, {}});
  }
  for (std::size_t ti = 0; ti < tags_.size(); ++ti) {
    std::vector<FreshLeaf>& fresh = pages[ti];
    if (fresh.empty()) continue;
    Tag& t = *tags_[ti];
    std::sort(fresh.begin(), fresh.end(),
              [](const FreshLeaf& a, const FreshLeaf& b) { return a.page < b.page; });
    fresh.erase(
        std::unique(fresh.begin(), fresh.end(),
                    [](const FreshLeaf& a, const FreshLeaf& b) { return a.page == b.page; }),
        fresh.end());
    for (FreshLeaf& f : fresh)
      if (!ReadPage(t, f.page, f.read, true)) return true;
    if (!Splice(t, fresh, known)) return true;
  }
  complete = true;
  return true;
}

bool IndexFile::Splice(Tag& t, std::vector<FreshLeaf>& fresh, std::uint32_t known) {
  auto freshOf = [&](std::uint32_t page) -> FreshLeaf* {
    auto it = std::lower_bound(fresh.begin(), fresh.end(), page,
                               [](const FreshLeaf& f, std::uint32_t p) { return f.page < p; });
    return it != fresh.end() && it->page == page ? &*it : nullptr;
  };
  const std::size_t el = std::size_t(t.EntryLen());
  // Where each changed page stood: found by its first entry in the upper level as it was
  // (keys only ever enter a leaf above the last entry of the one before it), a few leaves
  // either side, and only failing that by its page number.
  std::vector<std::pair<std::size_t, std::uint32_t>> at;  // old place, page
  at.reserve(fresh.size());
  for (const FreshLeaf& f : fresh) {
    if (f.page >= known) continue;  // new since: linked in behind the page before it
    const std::size_t n = t.leaves_.size();
    std::size_t guess = 0;
    if (!f.read.entries.empty())
      guess = std::min(t.LeafFor(std::string_view(f.read.entries).substr(0, el)), n - 1);
    std::size_t found = SIZE_MAX;
    for (std::size_t d = 0; d <= 4 && found == SIZE_MAX; ++d) {
      if (guess + d < n && t.leaves_[guess + d].page == f.page) found = guess + d;
      if (d > 0 && d <= guess && t.leaves_[guess - d].page == f.page) found = guess - d;
    }
    for (std::size_t i = 0; i < n && found == SIZE_MAX; ++i)
      if (t.leaves_[i].page == f.page) found = i;
    // Not in the chain as we knew it, nor new: a page that left the chain before.
    if (found != SIZE_MAX) at.emplace_back(found, f.page);
  }
  std::sort(at.begin(), at.end());
  // In chain order: each changed leaf takes its entries, then the new leaves its link leads
  // to, then the leaves it no longer leads to leave. Only changed leaves change their
  // links, so the chain can differ from what we knew only right after one of them.
  std::ptrdiff_t shift = 0;
  std::int64_t count = t.count_;
  for (const auto& [old, page] : at) {
    std::size_t k = std::size_t(std::ptrdiff_t(old) + shift);
    // Gone already: it was left behind by a changed leaf before it.
    if (k >= t.leaves_.size() || t.leaves_[k].page != page) continue;
    FreshLeaf& changed = *freshOf(page);
    changed.linked = true;
    const CachedPage& read = changed.read;
    Tag::Leaf& leaf = t.leaves_[k];
    count -= leaf.count;
    leaf.next = read.next;
    t.Refit(leaf, read.entries);
    count += leaf.count;
    std::uint32_t next = leaf.next;
    std::vector<Tag::Leaf> added;
    while (next != 0 && next >= known) {
      FreshLeaf* f = freshOf(next);
      if (!f || f->linked) return false;  // unlisted, or a cycle
      f->linked = true;
      Tag::Leaf l;
      l.page = next;
      l.next = f->read.next;
      t.Refit(l, f->read.entries);
      count += l.count;
      next = l.next;
      added.push_back(std::move(l));
    }
    const std::size_t after = k + 1 + added.size();
    if (!added.empty()) {
      t.leaves_.insert(t.leaves_.begin() + std::ptrdiff_t(k + 1),
                       std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
      shift += std::ptrdiff_t(added.size());
    }
    // The leaves between here and the one the link now names have left the chain.
    std::size_t to = after;
    if (next == 0) {
      to = t.leaves_.size();
    } else {
      while (to < t.leaves_.size() && t.leaves_[to].page != next) ++to;
      if (to == t.leaves_.size()) return false;
    }
    if (to > after) {
      for (std::size_t i = after; i < to; ++i) {
        count -= t.leaves_[i].count;
        Drop(t.leaves_[i].page);
        if (FreshLeaf* f = freshOf(t.leaves_[i].page)) f->linked = false;
      }
      t.leaves_.erase(t.leaves_.begin() + std::ptrdiff_t(after),
                      t.leaves_.begin() + std::ptrdiff_t(to));
      shift -= std::ptrdiff_t(to - after);
    }
  }
  if (t.leaves_.empty() || t.leaves_.front().page != t.firstPage_ || t.leaves_.back().next != 0 ||
      count < 0)
    return false;
  t.count_ = count;
  // The pages read go to the cache in place of what it held of them; those no longer in
  // the chain leave it.
  for (FreshLeaf& f : fresh) {
    Drop(f.page);
    if (f.linked) Keep(std::move(f.read));
  }
  return true;
}

bool IndexFile::WriteLeaf(std::uint32_t tag, std::uint32_t pageNo, std::uint32_t next,
                          std::string_view entries, PosixFile& out, CachedPage* kept) {
  const Tag& t = *tags_[tag];
  const std::size_t count = entries.size() / std::size_t(t.EntryLen());
  std::array<char, kIndexPageSize> page{};  // on the stack, as ReadPage's
  PutBE32(page.data(), kLeafMagic);
  PutBE32(page.data() + 4, tag);
  PutBE32(page.data() + 8, next);
  page[12] = char(count >> 8);
  page[13] = char(count);
  char* packed = page.data() + kLeafHeader;
  const std::size_t used =
      PackEntries(t.keyType_, t.info_, t.keyLen_, entries, packed, kIndexPageSize - kLeafHeader);
  if (used == SIZE_MAX) return false;  // never: capacity allows for it
  const std::uint32_t sum = LeafSum(packed, used, kept);
  PutBE32(page.data() + 16, sum);
  if (kept) {
    kept->imaged = false;
    const bool mapped = &out == &file_ && MappedPage(pageNo) && sumKind_ == PageSum::kCrc32c;
    if (!(&out == &file_
              ? PutPage(pageNo, page.data())
              : out.WriteAt(page.data(), page.size(), std::int64_t(pageNo) * kIndexPageSize)))
      return false;
    kept->imaged = mapped;
    kept->clean = int(count);
    kept->packedUsed = std::uint16_t(used);
    kept->storedSum = sum;
    return true;
  }
  if (&out == &file_) return PutPage(pageNo, page.data());
  return out.WriteAt(page.data(), page.size(), std::int64_t(pageNo) * kIndexPageSize);
}

std::uint32_t IndexFile::LeafSum(const char* packed, std::size_t used, CachedPage* kept) const {
  if (!kept || sumKind_ != PageSum::kCrc32c) return PageChecksum(sumKind_, packed, used);
  const std::size_t whole = used & ~std::size_t(7);
  kept->mark = Crc32cExtend(kCrc32cStart, packed, whole);
  kept->markAt = std::uint16_t(whole);
  return ~Crc32cExtend(kept->mark, packed + whole, used - whole);
}

bool IndexFile::MappedPage(std::uint32_t p) const {
  const std::size_t at = std::size_t(p) * kIndexPageSize;
  return head_.writable() && p < solidPages_ && at + kIndexPageSize <= head_.length();
}

bool IndexFile::StoreInPlace(CachedPage& cp) {
  if (!cp.imaged || sumKind_ != PageSum::kCrc32c || cp.tag >= tags_.size() || !MappedPage(cp.page))
    return false;
  const Tag& t = *tags_[cp.tag];
  char* const pg =
      reinterpret_cast<char*>(head_.writable()) + std::size_t(cp.page) * kIndexPageSize;
  char* const packed = pg + kLeafHeader;
  const std::size_t room = kIndexPageSize - kLeafHeader;
  const std::size_t el = std::size_t(t.EntryLen());
  const std::size_t count = cp.entries.size() / el;
  // The page must still be the one this handle stored: same leaf, same checksum.
  if (GetBE32(pg) != kLeafMagic || GetBE32(pg + 4) != cp.tag || GetBE32(pg + 16) != cp.storedSum ||
      cp.packedUsed > room)
    return false;
  const std::size_t clean = std::min(std::size_t(std::max(cp.clean, 0)), count);
  // Where the first changed entry starts in the stored image.
  std::size_t off = 0;
  if (t.keyType_ != ValueType::kText) {
    off = clean * el;
  } else {
    for (std::size_t k = 0; k < clean; ++k) {
      if (off + 2 > cp.packedUsed) return false;
      off += (std::size_t(static_cast<unsigned char>(packed[off])) << 8 |
              static_cast<unsigned char>(packed[off + 1])) +
             6;
    }
  }
  if (off > cp.packedUsed) return false;
  const std::size_t tail =
      PackEntries(t.keyType_, t.info_, t.keyLen_, std::string_view(cp.entries).substr(clean * el),
                  packed + off, room - off);
  if (tail == SIZE_MAX) {
    cp.imaged = false;  // partly packed over: stored whole below
    return false;
  }
  const std::size_t used = off + tail;
  if (used < cp.packedUsed) std::memset(packed + used, 0, cp.packedUsed - used);
#ifndef NDEBUG
  {
    std::string whole(room, '\0');
    const std::size_t n =
        PackEntries(t.keyType_, t.info_, t.keyLen_, cp.entries, whole.data(), whole.size());
    assert(n == used && std::memcmp(whole.data(), packed, room) == 0);
  }
#endif
  PutBE32(pg + 8, cp.next);
  pg[12] = char(count >> 8);
  pg[13] = char(count);
  // The sum carries on from the register kept before the first changed byte.
  std::uint32_t state = kCrc32cStart;
  std::size_t from = 0;
  if (cp.markAt <= off) {
    state = cp.mark;
    from = cp.markAt;
  }
  const std::size_t whole = used & ~std::size_t(7);
  cp.mark = Crc32cExtend(state, packed + from, whole - from);
  cp.markAt = std::uint16_t(whole);
  const std::uint32_t sum = ~Crc32cExtend(cp.mark, packed + whole, used - whole);
  assert(sum == Crc32c(packed, used));
  PutBE32(pg + 16, sum);
  cp.storedSum = sum;
  cp.packedUsed = std::uint16_t(used);
  cp.clean = int(count);
  return true;
}

void IndexFile::MapFile(bool writable) {
  mapWritable_ = writable;
  const std::int64_t length = file_.Length();
  solidPages_ = length > 0 ? std::uint32_t(std::min<std::int64_t>(length / kIndexPageSize,
                                                                  std::int64_t(UINT32_MAX / 2)))
                           : 0;
  // Room to grow into: as much again as the file holds, so that a growing index is mapped
  // again only now and then.
  constexpr std::size_t kRoomPages = 256;
  const std::size_t span = (std::size_t(solidPages_) * 2 + kRoomPages) * kIndexPageSize;
  head_.Map(file_, span, writable, kIndexPageSize);
}

void IndexFile::CountPagesAgain() {
  const std::int64_t length = file_.Length();
  if (length < 0) {
    solidPages_ = 0;  // nothing touched through the mapping until it is known again
    return;
  }
  const std::int64_t pages = std::min<std::int64_t>(length / kIndexPageSize, UINT32_MAX / 2);
  if (std::size_t(pages) * kIndexPageSize > head_.length())
    MapFile(mapWritable_);
  else
    solidPages_ = std::uint32_t(pages);
}

bool IndexFile::PutPage(std::uint32_t p, const char* bytes) {
  const std::size_t at = std::size_t(p) * kIndexPageSize;
  unsigned char* map = head_.writable();
  if (map && p < solidPages_ && at + kIndexPageSize <= head_.length()) {
    std::memcpy(map + at, bytes, kIndexPageSize);
    return true;
  }
  if (!file_.WriteAt(bytes, kIndexPageSize, std::int64_t(at))) return false;
  // Only a page that extends the pages known whole counts: one written past a gap leaves a
  // hole behind it, which a store through the mapping must not meet.
  if (p == solidPages_) ++solidPages_;
  // Grown past the mapping: mapped again, with as much room again to grow into.
  if (std::size_t(solidPages_) * kIndexPageSize > head_.length() && head_.data()) {
    const std::uint32_t solid = solidPages_;
    MapFile(mapWritable_);
    solidPages_ = std::min(solidPages_, solid);
  }
  return true;
}

bool IndexFile::GetPage(std::uint32_t p, char* bytes) const {
  const std::size_t at = std::size_t(p) * kIndexPageSize;
  // Read through the mapping only by a handle that writes too: it reads under the index lock
  // (or holds the table), so no other handle changes the file's length meanwhile.
  if (head_.data() && mapWritable_ && p < solidPages_ && at + kIndexPageSize <= head_.length()) {
    std::memcpy(bytes, head_.data() + at, kIndexPageSize);
    return true;
  }
  return file_.ReadAt(bytes, kIndexPageSize, std::int64_t(at));
}

bool IndexFile::WriteJournal(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pages) {
  // The journal as this handle wrote it last is the file's while nobody wrote since (the
  // counter has moved by our own step only): it need not be read again.
  std::string& j = journal_;
  const bool current = journalAt_ != 0 && journalAt_ + 1 == counter_ && j.size() == kIndexPageSize;
  journalAt_ = 0;
  if (!current) {
    j.assign(kIndexPageSize, '\0');
    if (!GetPage(JournalPage(), j.data())) return false;
  }
  // Ours, it carries the sum we gave it.
  if (!current && !JournalIntact(sumKind_, j)) {
    // Start it afresh: readers behind this write read every leaf.
    std::fill(j.begin(), j.end(), '\0');
    std::string s;
    PutLE(s, counter_ - 1, 8);
    std::memcpy(j.data(), s.data(), s.size());
  }
  std::uint64_t oldest = GetLE(j.data(), 8);
  std::uint32_t slot = std::uint32_t(GetLE(j.data() + 8, 4)) % kJournalSlots;
  // A page written again takes its slot back with the new counter: a reader reads a page
  // once however often it changed, and a writer appending (the same last leaves over and
  // over) keeps the journal reaching far back, so readers seldom fall behind it and read
  // every leaf. Otherwise the slot of the oldest write goes.
  std::array<std::uint64_t, kJournalSlots> counters;
  std::array<std::uint64_t, kJournalSlots> names;  // page and tag
  for (std::size_t s = 0; s < kJournalSlots; ++s) {
    const char* e = j.data() + 12 + s * 16;
    counters[s] = GetLE(e, 8);
    names[s] = GetLE(e + 8, 8);
  }
  for (const auto& [page, tag] : pages) {
    const std::uint64_t name = std::uint64_t(page) | std::uint64_t(tag) << 32;
    std::size_t at = kJournalSlots;
    for (std::size_t s = 0; s < kJournalSlots && at == kJournalSlots; ++s)
      if (names[s] == name && counters[s] > oldest) at = s;
    if (at == kJournalSlots) {
      // The oldest slot, the next in turn among equals (the empty ones of a new journal).
      at = slot;
      for (std::size_t d = 0; d < kJournalSlots; ++d) {
        const std::size_t s = (slot + d) % kJournalSlots;
        if (counters[s] < counters[at]) at = s;
      }
      // The entry overwritten leaves the journal: readers behind it must read everything.
      oldest = std::max(oldest, counters[at]);
      slot = std::uint32_t((at + 1) % kJournalSlots);
    }
    counters[at] = counter_;
    names[at] = name;
    char* e = j.data() + 12 + at * 16;
    StoreLE(e, counter_, 8);
    StoreLE(e + 8, page, 4);
    StoreLE(e + 12, tag, 4);
  }
  StoreLE(j.data(), oldest, 8);
  StoreLE(j.data() + 8, slot, 4);
  StoreLE(j.data() + kJournalSum, PageChecksum(sumKind_, j.data(), kJournalSum), 4);
  if (!PutPage(JournalPage(), j.data())) return false;
  journalAt_ = counter_;
  return true;
}

bool IndexFile::ReserveRoom(std::uint32_t more) {
  const std::uint64_t pages = std::uint64_t(nextPage_) + more;
  if (pages <= solidPages_) return true;
  // With room to spare, so that a growing index asks the disk only now and then; on a disk
  // nearly full, just what is needed.
  const std::uint64_t spare = std::max<std::uint64_t>(2, pages / 32);
  if (!file_.Reserve(std::int64_t(pages + spare) * kIndexPageSize) &&
      !file_.Reserve(std::int64_t(pages) * kIndexPageSize))
    return false;
  CountPagesAgain();
  return true;
}

bool IndexFile::WriteChanges(std::uint32_t recordCount) {
  // Every changed page once, then the journal naming them, then the header whose counter
  // sends other processes to read them. A page stored in place may link to a new one:
  // the new pages' room is taken first, so that no write is refused once the first page
  // is stored and a full disk leaves the file as it was.
  if (!ReserveRoom(0)) return false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> written;  // page, tag
  written.reserve(dirtyPages_);
  // In page order: new pages extend the file one after the other, without holes.
  std::sort(dirtySlots_.begin(), dirtySlots_.end());
  dirtySlots_.erase(std::unique(dirtySlots_.begin(), dirtySlots_.end()), dirtySlots_.end());
  std::sort(dirtySlots_.begin(), dirtySlots_.end(), [&](std::size_t a, std::size_t b) {
    const std::uint32_t pa = a < slots_.size() ? slots_[a].page : 0;
    const std::uint32_t pb = b < slots_.size() ? slots_[b].page : 0;
    return pa < pb;
  });
  for (std::size_t slot : dirtySlots_) {
    if (slot >= slots_.size()) continue;
    CachedPage& page = slots_[slot];
    if (page.page == 0 || !page.dirty) continue;
    if (!StoreInPlace(page) &&
        !WriteLeaf(page.tag, page.page, page.next, page.entries, file_, &page))
      return false;
    page.dirty = false;
    --dirtyPages_;
    written.emplace_back(page.page, page.tag);
    if (page.behind && !page.used) Drop(page.page);
  }
  dirtySlots_.clear();
  std::sort(written.begin(), written.end());
  if (written.empty() && !headerDirty_) return ClearPending();
  ++counter_;
  if (!WriteJournal(written)) return false;
  std::string fields;
  PutLE(fields, recordCount, 4);
  PutLE(fields, nextPage_, 4);
  headerDirty_ = false;
  // Through the mapping when there is one: stored before the counter that sends readers
  // to them, as the write would be.
  if (unsigned char* head = head_.writable())
    std::memcpy(head + kCounterOffset + 8, fields.data(), fields.size());
  else if (!file_.WriteAt(fields.data(), fields.size(), kCounterOffset + 8))
    return false;
  if (!StoreCounter()) return false;
  return ClearPending();
}

// Other handles read the counter from their mappings without a lock (Unchanged): it is
// stored as one word, never copied in byte by byte.
bool IndexFile::StoreCounter() {
  if (unsigned char* head = head_.writable()) {
    StoreWord64(head + kCounterOffset, counter_);
    return true;
  }
  std::string counter;
  PutLE(counter, counter_, 8);
  return file_.WriteAt(counter.data(), counter.size(), kCounterOffset);
}

// The mark goes on before the first record change whose keys are not yet in the leaves,
// and off once they are. A mark found already on when we set it belongs to a writer that
// died with its changes unwritten (a live one holds the index lock, or the table): it
// stays on, so the next open rebuilds the tags instead of trusting them.
bool IndexFile::MarkPending() {
  if (pendingMarked_) return true;
  unsigned char* head = head_.writable();
  char b[4];
  if (head)
    std::memcpy(b, head + kPendingOffset, 4);
  else if (!file_.ReadAt(b, 4, kPendingOffset))
    return false;
  foreignMark_ = GetLE(b, 4) != 0;
  if (!foreignMark_) {
    std::string on;
    PutLE(on, 1, 4);
    if (head)
      std::memcpy(head + kPendingOffset, on.data(), 4);
    else if (!file_.WriteAt(on.data(), 4, kPendingOffset))
      return false;
  }
  pendingMarked_ = true;
  return true;
}

bool IndexFile::ClearPending() {
  if (!pendingMarked_) return true;
  pendingMarked_ = false;
  if (foreignMark_) return true;
  const char off[4] = {0, 0, 0, 0};
  if (unsigned char* head = head_.writable()) {
    std::memcpy(head + kPendingOffset, off, 4);
    return true;
  }
  return file_.WriteAt(off, 4, kPendingOffset);
}

}  // namespace xbase
