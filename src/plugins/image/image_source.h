#pragma once
// Where an image's bytes come from. Every decoder reads an image from one block of memory;
// an ImageSource makes that block available between Open and Close: a mapped file, a
// resource compiled into the program, or a block the caller already holds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/wintypes.h"

namespace plugins {

class ImageSource {
 public:
  virtual ~ImageSource();

  // 1 when the bytes are there (the base: they already are), 0 on failure.
  virtual int Open() { return 1; }
  // 1 when at least n bytes can be read now; otherwise all bytes become readable and the
  // result says whether that is at least n.
  virtual int EnsureAvailable(uint64_t n);
  virtual void Close() {}
  // The name a decoder picks by; isLabel (when not null) says whether it is only a label
  // (1) or a real file path (0). The base has no name and leaves the flag alone.
  virtual const char* GetName(int* isLabel);
  virtual void SetName(const char* name) { (void)name; }

  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  uint64_t available() const { return available_; }

 protected:
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t available_ = 0;
};

// A file read through a read-only mapping. Symbolic links are followed; sizes are 64-bit.
class MappedFileImageSource : public ImageSource {
 public:
  // Maps `size` bytes from `offset`; size 0 maps to the end of the file.
  MappedFileImageSource(const char* path, uint64_t offset = 0, uint64_t size = 0);
  ~MappedFileImageSource() override;

  int Open() override;
  void Close() override;
  const char* GetName(int* isLabel) override;
  void SetName(const char* name) override;

 private:
  std::string path_;
  int file_ = -1;
  void* view_ = nullptr;
  size_t viewLength_ = 0;
  uint64_t offset_ = 0;
};

// Resources compiled into the program: a module answers the bytes of a resource id.
struct ResourceModule {
  std::span<const uint8_t> (*find)(UINT resource) = nullptr;
};

class ResourceImageSource : public ImageSource {
 public:
  ResourceImageSource(const char* label, const ResourceModule* module, UINT resource);

  int Open() override;
  void Close() override;
  const char* GetName(int* isLabel) override;

 private:
  const ResourceModule* module_;
  UINT resource_;
  std::string label_;
};

// A block the caller holds and keeps alive; the source does not own it.
class MemoryImageSource : public ImageSource {
 public:
  MemoryImageSource(const void* data, uint64_t size, const char* label);
  const char* GetName(int* isLabel) override;

 private:
  std::string label_;
};

// The read-more function handed to a decoder with the source as its context.
int32_t ImageSourceReadMore(void* source, uint64_t n, uint64_t* available);

}  // namespace plugins
