#include "viewer/image_history.h"

#include <utility>

#include "platform/memory.h"
#include "platform/utf8.h"

CImageHistory::CImageHistory() : freeMemory_(platform::AvailablePhysicalMemoryBytes) {}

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
  return true;
}

imaging::Dib* CImageHistory::Undo() {
  if (count_ == 0) return nullptr;
  --count_;
  return GetCurrentDib();
}

imaging::Dib* CImageHistory::Redo() {
  // Without a stored result ahead the cursor would point past what is kept, and the viewer
  // would count an edit while showing the image as loaded.
  if (!CanRedo()) return nullptr;
  ++count_;
  return GetCurrentDib();
}

imaging::Dib* CImageHistory::GetCurrentDib() const {
  return count_ > 0 ? entries_[std::size_t(count_ - 1)].dib.get() : nullptr;
}

bool CImageHistory::CanRedo() const {
  return count_ < kEntries && entries_[std::size_t(count_)].dib != nullptr;
}

std::string CImageHistory::GetUndoDescription() const {
  return count_ > 0 ? entries_[std::size_t(count_ - 1)].description : std::string();
}

std::string CImageHistory::GetRedoDescription() const {
  return count_ < kEntries ? entries_[std::size_t(count_)].description : std::string();
}

void CImageHistory::DiscardRedo() {
  for (int i = count_; i < kEntries; ++i) entries_[std::size_t(i)] = Entry{};
}

void CImageHistory::DropOldest() {
  if (count_ < 2) return;
  for (int i = 0; i + 1 < kEntries; ++i)
    entries_[std::size_t(i)] = std::move(entries_[std::size_t(i + 1)]);
  entries_[kEntries - 1] = Entry{};
  --count_;
}

void CImageHistory::Clear() {
  for (Entry& entry : entries_) entry = Entry{};
  count_ = 0;
}
