#include "viewer/image_history.h"

#include <algorithm>
#include <utility>

#include "platform/memory.h"
#include "platform/utf8.h"

CImageHistory::CImageHistory() : freeMemory_(platform::AvailablePhysicalMemoryBytes) {
  UpdateMemoryBudget();
}

bool CImageHistory::Add(std::unique_ptr<imaging::Dib> dib, const std::string& description) {
  const std::int64_t size = dib ? dib->GetImageSize() : 0;
  const std::uint64_t available = freeMemory_ ? freeMemory_() : 0;
  // Short of memory the history gives up one old result per edit, never the last one.
  if (available < std::uint64_t(size) || count_ >= kMaxKept) DropOldest();
  DiscardRedo();
  Entry& entry = entries_[std::size_t(count_)];
  entry.dib = std::move(dib);
  entry.description = std::string(platform::utf8::Left(description, kMaxDescription));
  ++count_;
  Balance();
  return true;
}

imaging::Dib* CImageHistory::Undo(std::string* error) {
  if (count_ == 0) return nullptr;
  // The step before must be readable before the cursor moves onto it.
  std::string reason;
  if (count_ >= 2 && !Load(count_ - 2, &reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  --count_;
  Balance();
  return GetCurrentDib();
}

imaging::Dib* CImageHistory::Redo(std::string* error) {
  // Without a stored result ahead the cursor would point past what is kept, and the viewer
  // would count an edit while showing the image as loaded.
  if (!CanRedo()) return nullptr;
  std::string reason;
  if (!Load(count_, &reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  ++count_;
  Balance();
  return GetCurrentDib();
}

imaging::Dib* CImageHistory::GetCurrentDib() const {
  return count_ > 0 ? entries_[std::size_t(count_ - 1)].dib.get() : nullptr;
}

bool CImageHistory::Present(int index) const {
  if (index < 0 || index >= kEntries) return false;
  const Entry& entry = entries_[std::size_t(index)];
  return entry.dib != nullptr || entry.spilled;
}

bool CImageHistory::CanRedo() const {
  return count_ < kEntries && Present(count_);
}

std::string CImageHistory::GetUndoDescription() const {
  return count_ > 0 ? entries_[std::size_t(count_ - 1)].description : std::string();
}

std::string CImageHistory::GetRedoDescription() const {
  return count_ < kEntries ? entries_[std::size_t(count_)].description : std::string();
}

void CImageHistory::Release(Entry& entry) {
  if (entry.spilled) spill_.Free(entry.slot);
  releaser_.Release(std::move(entry.dib));
  entry = Entry{};
}

void CImageHistory::DiscardRedo() {
  RemoveFrom(count_);
}

void CImageHistory::RemoveFrom(int index) {
  for (int i = std::max(index, 0); i < kEntries; ++i) Release(entries_[std::size_t(i)]);
}

void CImageHistory::RemoveFront(int n) {
  n = std::clamp(n, 0, count_);
  if (n == 0) return;
  for (int i = 0; i < n; ++i) Release(entries_[std::size_t(i)]);
  for (int i = 0; i + n < kEntries; ++i)
    entries_[std::size_t(i)] = std::move(entries_[std::size_t(i + n)]);
  for (int i = kEntries - n; i < kEntries; ++i) entries_[std::size_t(i)] = Entry{};
  count_ -= n;
}

void CImageHistory::DropOldest() {
  if (count_ < 2) return;
  RemoveFront(1);
}

void CImageHistory::Clear() {
  for (Entry& entry : entries_) {
    releaser_.Release(std::move(entry.dib));
    entry = Entry{};
  }
  count_ = 0;
  nextEditBytes_ = 0;
  spill_.Clear();
  droppedNotice_ = droppedReported_ = false;
}

// ---------------------------------------------------------------- memory

void CImageHistory::UpdateMemoryBudget() {
  if (budgetFixed_) return;
  const std::uint64_t available = freeMemory_ ? freeMemory_() : 0;
  budget_ = available == 0 ? kMaxMemoryBudget : std::min(kMaxMemoryBudget, available / 4);
  Balance();
}

void CImageHistory::SetMemoryBudget(std::uint64_t bytes) {
  budget_ = bytes;
  budgetFixed_ = true;
  Balance();
}

void CImageHistory::SetNextEditBytes(std::uint64_t bytes) {
  nextEditBytes_ = bytes;
}

std::uint64_t CImageHistory::GetBytesInMemory() const {
  std::uint64_t bytes = 0;
  for (const Entry& entry : entries_)
    if (entry.dib) bytes += std::uint64_t(entry.dib->GetImageSize());
  return bytes;
}

bool CImageHistory::IsSpilled(int index) const {
  return index >= 0 && index < kEntries && entries_[std::size_t(index)].spilled;
}

bool CImageHistory::TakeDroppedNotice() {
  if (!std::exchange(droppedNotice_, false) || droppedReported_) return false;
  droppedReported_ = true;
  return true;
}

bool CImageHistory::Load(int index, std::string* error) {
  Entry& entry = entries_[std::size_t(index)];
  if (entry.dib || !entry.spilled) return entry.dib != nullptr;
  std::unique_ptr<imaging::Dib> dib = spill_.Read(entry.slot, error);
  if (!dib) return false;
  spill_.Free(entry.slot);
  entry.spilled = false;
  entry.slot = {};
  entry.dib = std::move(dib);
  return true;
}

void CImageHistory::Balance() {
  // The current entry and what the next undo and redo show stay.
  const auto kept = [this](int i) { return i >= count_ - 2 && i <= count_; };
  // Room for the next edit's result, which lives beside these bitmaps while it is made.
  const std::uint64_t room = budget_ > nextEditBytes_ ? budget_ - nextEditBytes_ : 0;
  while (GetBytesInMemory() > room) {
    int oldest = -1;
    for (int i = 0; i < kEntries && oldest < 0; ++i)
      if (entries_[std::size_t(i)].dib && !kept(i)) oldest = i;
    if (oldest < 0) return;
    Entry& entry = entries_[std::size_t(oldest)];
    const std::uint64_t fileBytes = viewer::HistorySpill::BytesOf(*entry.dib);
    // Past the spill's cap the oldest spilled steps make room first.
    int index = oldest;
    while (!spill_.HasRoomFor(fileBytes) && index > 0 && index < count_ && entries_[0].spilled) {
      RemoveFront(1);
      --index;
    }
    Entry& moving = entries_[std::size_t(index)];
    std::string error;
    if (spill_.HasRoomFor(fileBytes) && spill_.Write(*moving.dib, &moving.slot, &error)) {
      moving.spilled = true;
      // Freed on the releaser's thread while the step goes on to the screen.
      releaser_.Release(std::move(moving.dib));
    } else if (index < count_) {
      // The step and every older one go; the current image and the newer steps stay.
      RemoveFront(index + 1);
      droppedNotice_ = true;
    } else {
      // A redo step beyond the budget: it and the steps after it go.
      RemoveFrom(index);
      droppedNotice_ = true;
    }
  }
}
