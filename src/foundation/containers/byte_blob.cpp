/*
 * Implements blobs that own a heap buffer and arrays that own a fixed number of blobs. Allocation
 * uses nothrow new, so the sized constructor, Resize and copying report failure through an empty
 * result rather than an exception. Assign always replaces the buffer, while Resize keeps it when
 * the size already fits, which copy assignment uses.
 */
#include "foundation/containers/byte_blob.h"

#include <cstring>
#include <new>
#include <string>

namespace foundation {

ByteBlob::ByteBlob(const void* bytes, unsigned size) {
  Assign(bytes, size, size);
}

ByteBlob::ByteBlob(const char* text) {
  *this = text;
}

// Copies only the counted bytes, so the copy of a text blob has no terminating zero; read it
// through Text(), which goes by the size.
ByteBlob::ByteBlob(const ByteBlob& other) {
  Assign(other.data_.get(), other.size_, other.size_);
}

ByteBlob::ByteBlob(ByteBlob&& other) noexcept : size_(other.size_), data_(std::move(other.data_)) {
  other.size_ = 0;
}

ByteBlob& ByteBlob::operator=(const ByteBlob& other) {
  if (this == &other) return *this;
  if (!Resize(other.size_)) return *this;
  if (size_) std::memcpy(data_.get(), other.data_.get(), size_);
  return *this;
}

ByteBlob& ByteBlob::operator=(ByteBlob&& other) noexcept {
  if (this != &other) {
    size_ = other.size_;
    data_ = std::move(other.data_);
    // The moved-from blob has lost its buffer, so its size must drop to 0 with it.
    other.size_ = 0;
  }
  return *this;
}

ByteBlob& ByteBlob::operator=(const char* text) {
  if (!text) text = "";
  const auto length = unsigned(std::strlen(text));
  Assign(text, length, length + 1);
  size_ = length;
  return *this;
}

void ByteBlob::Assign(const void* bytes, unsigned size, unsigned allocated) {
  data_.reset();
  size_ = 0;
  if (allocated == 0) return;
  data_.reset(new (std::nothrow) BYTE[allocated]());
  if (!data_) return;
  if (bytes && size) std::memcpy(data_.get(), bytes, size);
  if (allocated > size) std::memset(data_.get() + size, 0, allocated - size);
  size_ = size;
}

int ByteBlob::Resize(unsigned size) {
  // An unchanged size keeps the old bytes; any other size discards them, even when growing.
  if (size == size_ && (size == 0 || data_)) return 1;
  data_.reset();
  size_ = 0;
  if (size == 0) return 1;
  data_.reset(new (std::nothrow) BYTE[size]());
  if (!data_) return 0;
  size_ = size;
  return 1;
}

bool ByteBlob::Equals(const ByteBlob& other) const {
  if (size_ != other.size_) return false;
  if (data_ && other.data_) return std::memcmp(data_.get(), other.data_.get(), size_) == 0;
  return !data_ && !other.data_;
}

ByteBlob ByteBlob::Concat(const char* text) const {
  std::string joined(Text());
  if (text) joined += text;
  // Goes through a C string, so the result ends at the first zero byte of the joined text.
  return ByteBlob(joined.c_str());
}

DWORD ByteBlob::AsU32() const {
  DWORD value = 0;
  // Copying bytes avoids any alignment demand on the buffer.
  if (size_ == sizeof value) std::memcpy(&value, data_.get(), sizeof value);
  return value;
}

std::uintptr_t ByteBlob::AsPtr() const {
  std::uintptr_t value = 0;
  if (size_ == sizeof value) std::memcpy(&value, data_.get(), sizeof value);
  return value;
}

ByteBlobArray::ByteBlobArray(unsigned count) {
  if (count == 0) return;
  items_.reset(new (std::nothrow) ByteBlob[count]);
  if (items_) count_ = count;
}

ByteBlobArray::ByteBlobArray(const ByteBlobArray& other) : ByteBlobArray(other.count_) {
  // count_ is the new array's own count: it is 0 after a failed allocation, and then nothing is
  // copied.
  for (unsigned i = 0; i < count_; ++i) items_[i] = other.items_[i];
}

ByteBlobArray& ByteBlobArray::operator=(const ByteBlobArray& other) {
  if (this == &other) return *this;
  // The full copy is built before the old items are released.
  ByteBlobArray copy(other);
  count_ = copy.count_;
  items_ = std::move(copy.items_);
  return *this;
}

int ByteBlobArray::SetAt(unsigned index, const ByteBlob& blob) {
  if (index >= count_) return 0;
  items_[index] = blob;
  // A failed copy leaves the slot empty, so the sizes differ and the result is 0; storing an empty
  // blob gives 1.
  return items_[index].GetSize() == blob.GetSize() ? 1 : 0;
}

ByteBlob ByteBlobArray::GetAt(unsigned index) const {
  return index < count_ ? items_[index] : ByteBlob();
}

}  // namespace foundation
