#pragma once
// The bytes of an archive member as an image source: read into memory from the open
// archive when the image is opened, without a file on disk. A member that claims more than
// the archive session reads into memory is extracted to the archive's private folder and
// mapped from there instead, so a small archive never makes the program take gigabytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/image/image_source.h"

struct ArchiveContents;

// The member's bytes (`memberPath` with '/' separators); a member above the in-memory limit
// is extracted instead and its file given in `extractedFile`. False when it cannot be read.
bool ArchiveContentsRead(const std::shared_ptr<ArchiveContents>& contents,
                         const std::string& memberPath, std::vector<std::uint8_t>& out,
                         std::string* extractedFile);

class ArchiveImageSource : public plugins::ImageSource {
 public:
  ArchiveImageSource(std::shared_ptr<ArchiveContents> contents, std::string memberPath);
  ~ArchiveImageSource() override;

  int Open() override;
  int EnsureAvailable(std::uint64_t n) override;
  void Close() override;
  // The member's path, a label (no file of its own).
  const char* GetName(int* isLabel) override;
  void SetName(const char*) override {}

 private:
  std::shared_ptr<ArchiveContents> contents_;
  std::string memberPath_;
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<plugins::MappedFileImageSource> file_;  // a member too large for memory
};
