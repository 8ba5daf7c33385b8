/*
 * Open fills either bytes_ or a mapped file and points data_ at the result, so a non-null data_
 * marks the source as open; EnsureAvailable opens it on demand, and Close drops both stores so
 * that a later Open reads the member again.
 */
#include "model/archive_image_source.h"

ArchiveImageSource::ArchiveImageSource(std::shared_ptr<ArchiveContents> contents,
                                       std::string memberPath)
    : contents_(std::move(contents)), memberPath_(std::move(memberPath)) {}

ArchiveImageSource::~ArchiveImageSource() {
  Close();
}

int ArchiveImageSource::Open() {
  if (data_) return 1;
  std::string extracted;
  if (!ArchiveContentsRead(contents_, memberPath_, bytes_, &extracted)) return 0;
  if (!extracted.empty()) {
    file_ = std::make_unique<plugins::MappedFileImageSource>(extracted.c_str());
    if (!file_->Open()) {
      file_.reset();
      return 0;
    }
    data_ = file_->data();
    size_ = available_ = file_->size();
    return 1;
  }
  // The session checked that the member delivered exactly the bytes it listed.
  static const std::uint8_t kNone = 0;
  // An empty member still needs a non-null data_, or Open and EnsureAvailable would take the
  // source for closed and read the archive again.
  data_ = bytes_.empty() ? &kNone : bytes_.data();
  size_ = available_ = bytes_.size();
  return 1;
}

int ArchiveImageSource::EnsureAvailable(std::uint64_t n) {
  if (!data_ && !Open()) return 0;
  return available_ >= n ? 1 : 0;
}

void ArchiveImageSource::Close() {
  if (file_) file_->Close();
  file_.reset();
  bytes_.clear();
  bytes_.shrink_to_fit();
  data_ = nullptr;
  size_ = available_ = 0;
}

const char* ArchiveImageSource::GetName(int* isLabel) {
  if (isLabel) *isLabel = 1;
  return memberPath_.c_str();
}
