#pragma once
// CImageHistory: the viewer's undo and redo store for the image being edited. Every committed
// edit adds its resulting bitmap with a short description; undo and redo move a cursor over
// the stored results. The image as loaded from its file is not stored: it stands before the
// first entry (count 0).
//
// The history owns every bitmap it stores. The bitmaps it answers stay its own: a caller
// that shows one keeps a copy, because a later Add, DropOldest, DiscardRedo or Clear frees it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imaging/dib.h"

class CImageHistory {
 public:
  static constexpr int kEntries = 50;
  // At most this many entries hold a bitmap after an addition.
  static constexpr int kMaxKept = kEntries - 1;
  // Longest description kept, in characters.
  static constexpr std::size_t kMaxDescription = 299;

  CImageHistory();

  // Stores `dib` after the current entry: one oldest entry goes first when free memory is
  // below the new bitmap's size or the history is full, and the redo entries are freed.
  // Always true.
  bool Add(std::unique_ptr<imaging::Dib> dib, const std::string& description);
  // One step back: the bitmap now current, null at the image as loaded (and when there was
  // nothing to undo).
  imaging::Dib* Undo();
  // One step forward when CanRedo: the bitmap now current; otherwise nothing moves and the
  // answer is null.
  imaging::Dib* Redo();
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

  // The free-memory probe of Add; tests put in their own figure.
  void SetFreeMemoryProbe(std::function<std::uint64_t()> probe) { freeMemory_ = std::move(probe); }

 private:
  struct Entry {
    std::unique_ptr<imaging::Dib> dib;
    std::string description;
  };
  std::array<Entry, kEntries> entries_;
  int count_ = 0;
  std::function<std::uint64_t()> freeMemory_;
};
