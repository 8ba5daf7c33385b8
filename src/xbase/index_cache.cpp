// The index file's cache of leaf pages: a bounded set of unpacked leaves, read on demand
// and evicted by a clock. Changed pages stay until the file is written: a page written out
// of turn would show other processes a tree half of the old state and half of the new.
#include <algorithm>

#include "xbase/index.h"

namespace xbase {

const std::string& IndexFile::Fetch(const Tag& t, std::size_t leaf) {
  const Tag::Leaf& l = t.leaves_[leaf];
  if (recent_ && recent_->page == l.page) return recent_->entries;
  if (l.page < slotOf_.size() && slotOf_[l.page] != 0) {
    recent_ = &slots_[slotOf_[l.page] - 1];
    // A scan passing a page does not make it worth keeping.
    if (!scanning_) recent_->used = true;
    return recent_->entries;
  }
  if (cachedOnly_) {
    missed_ = true;
    faulted_.assign(std::size_t(l.count) * std::size_t(t.EntryLen()), '\0');
    recent_ = nullptr;
    return faulted_;
  }
  // Every page was checked whole when the file was loaded or caught up with; read again
  // on demand it is only checked against what the upper level knows of it, which is far
  // cheaper than its checksum and enough to catch a page that changed meanwhile.
  CachedPage page;
  if (!ReadPage(t, l.page, page, false) || !t.Describes(l, page.entries)) {
    // Damaged, or rewritten by another process this moment: this move sees blank entries
    // of the expected number, and the next one reads every leaf again (and reports
    // damage if that is what it was).
    pageFault_ = true;
    faulted_.assign(std::size_t(l.count) * std::size_t(t.EntryLen()), '\0');
    recent_ = nullptr;
    return faulted_;
  }
  ++pagesRead_;
  if (scanning_) return KeepScanned(std::move(page)).entries;
  return Keep(std::move(page)).entries;
}

// A page read by a scan takes the slot of the page the scan read before it (once that one
// is unchanged and nobody else has looked at it since), else enters cold: a walk over a
// whole tag passes through the cache without pushing out the pages seeks keep using.
IndexFile::CachedPage& IndexFile::KeepScanned(CachedPage page) {
  if (scanSlot_ < slots_.size()) {
    CachedPage& old = slots_[scanSlot_];
    if (old.page != 0 && !old.dirty && !old.used) {
      slotOf_[old.page] = 0;
      old = CachedPage{};
      --live_;
      freeSlots_.push_back(scanSlot_);
    }
  }
  CachedPage& kept = Keep(std::move(page));
  kept.used = false;
  scanSlot_ = std::size_t(&kept - slots_.data());
  return kept;
}

std::string& IndexFile::Change(const Tag& t, std::size_t leaf, int from) {
  Fetch(t, leaf);
  if (!recent_) return faulted_;  // the fault is reported on the next move
  if (!recent_->dirty) {
    ++dirtyPages_;
    dirtySlots_.push_back(std::size_t(recent_ - slots_.data()));
  }
  recent_->clean = std::min(recent_->clean, std::max(from, 0));
  recent_->dirty = true;
  recent_->next = t.leaves_[leaf].next;
  return recent_->entries;
}

// The cache is a clock: a page used since the hand last passed it is spared once, so
// recently used pages stay, without reordering anything on every hit.
IndexFile::CachedPage& IndexFile::Keep(CachedPage page) {
  std::size_t slot = 0;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else if (slots_.size() < cacheLimit_) {
    slot = slots_.size();
    slots_.emplace_back();  // never reallocates: reserved for the whole cache
  } else {
    // May grow the slots (past the limit, while changed pages fill it).
    slot = Evict();
  }
  if (page.page >= slotOf_.size())
    slotOf_.resize(std::max<std::size_t>(page.page + 1, nextPage_), 0);
  slotOf_[page.page] = std::uint32_t(slot + 1);
  CachedPage& kept = slots_[slot];
  kept = std::move(page);
  kept.used = true;
  ++live_;
  recent_ = &kept;
  return kept;
}

void IndexFile::KeepNew(CachedPage page) {
  page.dirty = true;
  ++dirtyPages_;
  const CachedPage& kept = Keep(std::move(page));
  dirtySlots_.push_back(std::size_t(&kept - slots_.data()));
}

void IndexFile::LeaveBehind() {
  if (!recent_) return;
  recent_->behind = true;
  recent_->used = false;
}

std::size_t IndexFile::MemoryInUse() const {
  std::size_t bytes = 0;
  for (const auto& t : tags_) bytes += t->leaves_.capacity() * sizeof(Tag::Leaf);
  bytes += slots_.capacity() * sizeof(CachedPage) + slotOf_.capacity() * sizeof(std::uint32_t);
  for (const CachedPage& page : slots_) bytes += page.entries.capacity();
  return bytes;
}

void IndexFile::SetCacheLimit(std::size_t pages) {
  // Never fewer pages than a move and a split touch at once.
  pages = std::max<std::size_t>(8, pages);
  if (pages > slots_.capacity()) {
    // The slots move: the page fetched last is found again by its place.
    const std::ptrdiff_t recent = recent_ ? recent_ - slots_.data() : -1;
    slots_.reserve(pages);
    if (recent >= 0) recent_ = slots_.data() + recent;
  }
  cacheLimit_ = pages;
}

std::size_t IndexFile::Evict() {
  // Two turns of the hand find an unchanged page if there is one (the first clears the
  // marks of use); a cache of changed pages only grows past its limit until they are
  // written, which the table sees to (DirtyPages).
  for (std::size_t looked = 0; looked < 2 * slots_.size(); ++looked) {
    const std::size_t slot = hand_;
    hand_ = (hand_ + 1) % slots_.size();
    CachedPage& old = slots_[slot];
    if (old.dirty) continue;
    if (old.used || &old == recent_) {
      old.used = false;
      continue;
    }
    slotOf_[old.page] = 0;
    old = CachedPage{};
    --live_;
    return slot;
  }
  if (slots_.size() == slots_.capacity()) {
    const std::ptrdiff_t recent = recent_ ? recent_ - slots_.data() : -1;
    slots_.reserve(2 * slots_.capacity());
    if (recent >= 0) recent_ = slots_.data() + recent;
  }
  slots_.emplace_back();
  return slots_.size() - 1;
}

void IndexFile::Drop(std::uint32_t page) {
  if (page >= slotOf_.size() || slotOf_[page] == 0) return;
  const std::size_t slot = slotOf_[page] - 1;
  CachedPage& old = slots_[slot];
  if (old.dirty) --dirtyPages_;
  if (recent_ == &old) recent_ = nullptr;
  old = CachedPage{};
  slotOf_[page] = 0;
  freeSlots_.push_back(slot);
  --live_;
}

void IndexFile::DropAll() {
  slots_.clear();
  slots_.reserve(cacheLimit_);
  slotOf_.clear();
  freeSlots_.clear();
  hand_ = 0;
  live_ = 0;
  recent_ = nullptr;
  scanSlot_ = SIZE_MAX;
  dirtyPages_ = 0;
  dirtySlots_.clear();
}

}  // namespace xbase
