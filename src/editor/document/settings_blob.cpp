/*
 * Owns a copy of a block of bytes and an optional name, and keeps having no data distinct from
 * having an empty block.
 */
#include "editor/document/settings_blob.h"

#include <cstring>

namespace editor {

const char* SettingsBlob::GetData(int* size) const {
  if (size) *size = size_;
  return data_.get();
}

void SettingsBlob::SetData(int size, const void* source) {
  // The old block is freed before the copy, so the source must not lie inside it.
  data_.reset();
  size_ = 0;
  if (size < 0 || (!source && size > 0)) return;
  // One byte more than asked, so that an empty block is still data.
  data_ = std::make_unique<char[]>(std::size_t(size) + 1);
  if (size > 0) std::memcpy(data_.get(), source, std::size_t(size));
  size_ = size;
}

void SettingsBlob::SetName(const char* text) {
  if (text)
    name_.emplace(text);
  else
    name_.reset();
}

void SettingsBlob::Free() {
  data_.reset();
  name_.reset();
  size_ = 0;
}

int SettingsBlob::Equals(const SettingsBlob& other) const {
  // Two empty blocks are equal, two blobs without data are not; names play no part.
  if (!data_ || !other.data_ || size_ != other.size_) return 0;
  return std::memcmp(data_.get(), other.data_.get(), std::size_t(size_)) == 0 ? 1 : 0;
}

void SettingsBlob::Assign(const SettingsBlob& other) {
  // Copying from itself would read data already freed.
  if (&other == this) return;
  SetName(other.GetName());
  if (other.data_)
    SetData(other.size_, other.data_.get());
  else
    SetData(-1, nullptr);
}

}  // namespace editor
