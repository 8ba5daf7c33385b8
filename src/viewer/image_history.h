#pragma once
// CImageHistory: the viewer's undo and redo store for the image being edited. Every committed
// edit adds its resulting bitmap with a short description; undo and redo move a cursor over
// the stored results. The image as loaded from its file is not stored: it stands before the
// first entry (count 0).
//
// Memory: besides the entry limit and the low-memory rule of Add, the bitmaps held in memory
// stay within a byte budget (min(1 GiB, a quarter of the memory available when it is set)).
// The current entry and its two neighbours, what the next undo and redo show, always stay in
// memory; the others, oldest first, go to a spill file beyond the budget and come back when
// undo or redo reaches them. When the spill cannot take an entry (a write error, the file
// system short of room, the spill's own cap) that entry and the older ones are dropped.
// The next edit's result is made in memory before it reaches the history: the viewer names its
// likely size (SetNextEditBytes) and the budget keeps room for it, so that the history and the
// result in the making stay within the budget together.
//
// The history owns every bitmap it stores. The bitmaps it answers stay its own: a caller
// that shows one keeps a copy, because a later Add, DropOldest, DiscardRedo or Clear frees it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imaging/dib.h"
#include "viewer/history_release.h"
#include "viewer/history_spill.h"

class CImageHistory {
 public:
  static constexpr int kEntries = 50;
  // At most this many entries hold a bitmap after an addition.
  static constexpr int kMaxKept = kEntries - 1;
  // Longest description kept, in characters.
  static constexpr std::size_t kMaxDescription = 299;
  static constexpr std::uint64_t kMaxMemoryBudget = std::uint64_t(1) << 30;

  CImageHistory();

  // Stores `dib` after the current entry: one oldest entry goes first when free memory is
  // below the new bitmap's size or the history is full, and the redo entries are freed.
  // Always true: a spill that fails drops older entries, never this one.
  bool Add(std::unique_ptr<imaging::Dib> dib, const std::string& description);
  // One step back: the bitmap now current, null at the image as loaded (and when there was
  // nothing to undo). When the step's bitmap cannot be read back from the spill, nothing
  // moves, the answer is null and `error` (when given) holds the reason.
  imaging::Dib* Undo(std::string* error = nullptr);
  // One step forward when CanRedo: the bitmap now current; otherwise nothing moves and the
  // answer is null (with `error` set as for Undo when the read-back failed).
  imaging::Dib* Redo(std::string* error = nullptr);
  int GetUndoCount() const { return count_; }
  imaging::Dib* GetCurrentDib() const;
  bool CanRedo() const;
  std::string GetUndoDescription() const;
  std::string GetRedoDescription() const;
  // Frees the entries from the current count on.
  void DiscardRedo();
  // With two entries or more: frees the first and moves the others down by one.
  void DropOldest();
  void Clear();

  // ---- memory
  // The budget from the memory available now, unless SetMemoryBudget fixed it.
  void UpdateMemoryBudget();
  // Fixes the budget (tests, benchmarks).
  void SetMemoryBudget(std::uint64_t bytes);
  // The bytes of the result the next edit will make; the bitmaps in memory leave room for it
  // beside them (still never fewer than the current entry and its two neighbours).
  void SetNextEditBytes(std::uint64_t bytes);
  std::uint64_t GetMemoryBudget() const { return budget_; }
  // Bytes of the bitmaps held in memory.
  std::uint64_t GetBytesInMemory() const;
  // Whether entry `index` (0 the oldest) lies in the spill file.
  bool IsSpilled(int index) const;
  // True once per image (until Clear) after older steps were dropped because the spill
  // could not take them.
  bool TakeDroppedNotice();
  viewer::HistorySpill& GetSpill() { return spill_; }
  // Returns once the bitmaps let go of so far are freed (tests measuring memory).
  void FlushReleases() { releaser_.Flush(); }

  // The free-memory probe of Add and of the budget; tests put in their own figure.
  void SetFreeMemoryProbe(std::function<std::uint64_t()> probe) { freeMemory_ = std::move(probe); }

 private:
  struct Entry {
    std::unique_ptr<imaging::Dib> dib;
    std::string description;
    bool spilled = false;
    viewer::HistorySpill::Slot slot;
  };
  bool Present(int index) const;
  void Release(Entry& entry);
  // Brings entry `index` back into memory; false with the error text.
  bool Load(int index, std::string* error);
  // Sends entries beyond the budget to the spill.
  void Balance();
  // The first `n` entries go and the others move down.
  void RemoveFront(int n);
  // Entries from `index` on go.
  void RemoveFrom(int index);

  std::array<Entry, kEntries> entries_;
  int count_ = 0;
  std::function<std::uint64_t()> freeMemory_;
  std::uint64_t budget_ = kMaxMemoryBudget;
  std::uint64_t nextEditBytes_ = 0;
  bool budgetFixed_ = false;
  bool droppedNotice_ = false;
  bool droppedReported_ = false;
  viewer::HistorySpill spill_;
  // Bitmaps let go of are freed off the editing thread.
  viewer::BitmapReleaser releaser_;
};
