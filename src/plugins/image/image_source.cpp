/*
 * Gives decoders one contiguous block of bytes, whether it comes from a mapped file, a resource or
 * the caller's memory. Open publishes the block through the base's pointer and two sizes, and
 * Close clears them for files and resources, so pointers taken from a mapping die with it.
 * Decoders reach a source through the callback at the end, which forwards to EnsureAvailable.
 */
#include "plugins/image/image_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/regular_file.h"

namespace plugins {

ImageSource::~ImageSource() {
  data_ = nullptr;
  size_ = available_ = 0;
}

// With 100 bytes in the block, a request for 150 exposes all 100 and returns 0.
int ImageSource::EnsureAvailable(uint64_t n) {
  if (available_ >= n) return 1;
  available_ = size_;
  return size_ >= n ? 1 : 0;
}

const char* ImageSource::GetName(int*) {
  return nullptr;
}

MappedFileImageSource::MappedFileImageSource(const char* path, uint64_t offset, uint64_t size)
    : path_(path ? path : ""), offset_(offset) {
  size_ = size;
}

// The base destructor only clears fields, so the mapping and descriptor must be released here.
MappedFileImageSource::~MappedFileImageSource() {
  Close();
}

int MappedFileImageSource::Open() {
  if (view_ || file_ >= 0) Close();
  file_ = platform::OpenRegularFile(path_);
  if (file_ < 0) return 0;
  struct stat st {};
  // Rejecting an offset past the end keeps the unsigned subtraction below from wrapping; an offset
  // exactly at the end counts as empty.
  if (::fstat(file_, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < offset_) {
    Close();
    return 0;
  }
  const uint64_t rest = uint64_t(st.st_size) - offset_;
  if (rest == 0) {
    // An empty file is read, not failed: no decoder knows a picture of no bytes, and its
    // answer says so, where a source that cannot be opened would pass for an inner fault.
    static const uint8_t kNoBytes = 0;
    if (size_ != 0) {
      Close();
      return 0;
    }
    // The pointer is non-null although the length is 0, and view_ stays null, so Close never
    // unmaps this static byte.
    data_ = &kNoBytes;
    size_ = available_ = 0;
    return 1;
  }
  const uint64_t want = size_ == 0 || size_ > rest ? rest : size_;
  // The view starts at a page boundary; the image starts `lead` bytes into it.
  const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
  // mmap needs a page-aligned file offset: with 4096-byte pages, offset 5000 gives lead 904, so
  // the view starts at 4096 and 100 wanted bytes need a length of 1004.
  const uint64_t lead = offset_ % page;
  if (want + lead > SIZE_MAX) {
    Close();
    return 0;
  }
  viewLength_ = size_t(want + lead);
  view_ = ::mmap(nullptr, viewLength_, PROT_READ, MAP_SHARED, file_, off_t(offset_ - lead));
  if (view_ == MAP_FAILED) {
    // MAP_FAILED is not null, so without this reset Close would try to unmap it.
    view_ = nullptr;
    Close();
    return 0;
  }
  data_ = static_cast<const uint8_t*>(view_) + lead;
  size_ = available_ = want;
  return 1;
}

void MappedFileImageSource::Close() {
  if (view_) ::munmap(view_, viewLength_);
  view_ = nullptr;
  viewLength_ = 0;
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  data_ = nullptr;
  // The next Open maps to the end of the file again.
  size_ = available_ = 0;
}

const char* MappedFileImageSource::GetName(int* isLabel) {
  if (isLabel) *isLabel = 0;
  return path_.c_str();
}

// Takes effect at the next Open; an existing mapping keeps showing the old file.
void MappedFileImageSource::SetName(const char* name) {
  path_ = name ? name : "";
}

ResourceImageSource::ResourceImageSource(const char* label, const ResourceModule* module,
                                         UINT resource)
    : module_(module), resource_(resource), label_(label ? label : "") {}

int ResourceImageSource::Open() {
  if (!module_ || !module_->find) return 0;
  const std::span<const uint8_t> bytes = module_->find(resource_);
  if (bytes.empty()) return 0;
  data_ = bytes.data();
  size_ = available_ = bytes.size();
  return 1;
}

void ResourceImageSource::Close() {
  data_ = nullptr;
  size_ = available_ = 0;
}

const char* ResourceImageSource::GetName(int* isLabel) {
  if (isLabel) *isLabel = 1;
  return label_.c_str();
}

// The inherited Open and Close do nothing, so the block stays readable even after Close.
MemoryImageSource::MemoryImageSource(const void* data, uint64_t size, const char* label)
    : label_(label ? label : "") {
  data_ = static_cast<const uint8_t*>(data);
  size_ = available_ = size;
}

const char* MemoryImageSource::GetName(int* isLabel) {
  if (isLabel) *isLabel = 1;
  return label_.c_str();
}

int32_t ImageSourceReadMore(void* context, uint64_t n, uint64_t* available) {
  auto* source = static_cast<ImageSource*>(context);
  const int result = source->EnsureAvailable(n);
  // Written on failure too, so the decoder learns how many bytes it can still use.
  if (available) *available = source->available();
  return result;
}

}  // namespace plugins
