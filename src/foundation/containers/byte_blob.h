#pragma once
// Owned byte strings (ByteBlob) and fixed-size arrays of them used as records (ByteBlobArray):
// the requests passed between threads by the request service and the rows of BlobHashTable.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/wintypes.h"

namespace foundation {

class ByteBlob {
 public:
  ByteBlob() = default;
  ByteBlob(const void* bytes, unsigned size);
  // A text blob: the text's bytes and a terminating zero; the size counts the text only.
  // A null text is the empty text.
  explicit ByteBlob(const char* text);
  ByteBlob(const ByteBlob& other);
  ByteBlob(ByteBlob&& other) noexcept;
  ByteBlob& operator=(const ByteBlob& other);
  ByteBlob& operator=(ByteBlob&& other) noexcept;
  ByteBlob& operator=(const char* text);
  ~ByteBlob() = default;

  // New zero-filled bytes when the size differs; 0 (and an empty blob) when allocation fails.
  int Resize(unsigned size);
  bool Equals(const ByteBlob& other) const;
  // A new text blob: this blob's text followed by `text`.
  ByteBlob Concat(const char* text) const;

  unsigned GetSize() const { return size_; }
  const BYTE* GetData() const { return data_.get(); }
  BYTE* GetData() { return data_.get(); }
  // The text of a text blob (the bytes up to the size).
  std::string_view Text() const {
    return data_ ? std::string_view(reinterpret_cast<const char*>(data_.get()), size_)
                 : std::string_view();
  }

  // Fixed-width values stored in native byte order (4-byte ids and counts; pointer-sized
  // addresses). Reading a slot of another size gives 0.
  static ByteBlob FromU32(DWORD value) { return ByteBlob(&value, sizeof value); }
  static ByteBlob FromPtr(std::uintptr_t value) { return ByteBlob(&value, sizeof value); }
  DWORD AsU32() const;
  std::uintptr_t AsPtr() const;

 private:
  void Assign(const void* bytes, unsigned size, unsigned allocated);

  unsigned size_ = 0;
  std::unique_ptr<BYTE[]> data_;
};

class ByteBlobArray {
 public:
  ByteBlobArray() = default;
  explicit ByteBlobArray(unsigned count);
  ByteBlobArray(const ByteBlobArray& other);
  ByteBlobArray(ByteBlobArray&& other) noexcept = default;
  ByteBlobArray& operator=(const ByteBlobArray& other);
  ByteBlobArray& operator=(ByteBlobArray&& other) noexcept = default;
  virtual ~ByteBlobArray() = default;

  unsigned GetCount() const { return count_; }
  // Copies the blob into the slot: 0 for a bad index; 1 when the slot now has the blob's size.
  int SetAt(unsigned index, const ByteBlob& blob);
  // A copy of the slot; an empty blob for a bad index.
  ByteBlob GetAt(unsigned index) const;
  // The slot itself (no copy), or null for a bad index.
  const ByteBlob* SlotAt(unsigned index) const { return index < count_ ? &items_[index] : nullptr; }
  bool IsEmpty() const { return count_ == 0; }

 private:
  unsigned count_ = 0;
  std::unique_ptr<ByteBlob[]> items_;
};

// A request of the request service: slot 0 the argument count, slot 1 the address of the
// arguments (pointer-sized here), slot 2 the client's thread id.
class RequestRecord : public ByteBlobArray {
 public:
  RequestRecord() : ByteBlobArray(3) {}
  void SetArgCount(DWORD n) { SetAt(0, ByteBlob::FromU32(n)); }
  DWORD GetArgCount() const { return SlotAt(0)->AsU32(); }
  void SetArgs(const std::intptr_t* args) { SetAt(1, ByteBlob::FromPtr(std::uintptr_t(args))); }
  const std::intptr_t* GetArgs() const {
    return reinterpret_cast<const std::intptr_t*>(SlotAt(1)->AsPtr());
  }
  void SetClientId(DWORD id) { SetAt(2, ByteBlob::FromU32(id)); }
  DWORD GetClientId() const { return SlotAt(2)->AsU32(); }
};

// A row of the request service's worker table: slot 0 the worker's thread id.
class WorkerRecord : public ByteBlobArray {
 public:
  WorkerRecord() : ByteBlobArray(4) {}
  explicit WorkerRecord(DWORD workerId) : WorkerRecord() { SetWorkerId(workerId); }
  void SetWorkerId(DWORD id) { SetAt(0, ByteBlob::FromU32(id)); }
  DWORD GetWorkerId() const { return SlotAt(0)->AsU32(); }
};

}  // namespace foundation
