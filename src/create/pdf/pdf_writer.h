#pragma once
// The output of a PDF document: bytes go through a buffer to the file, every byte counted
// into the running offset and into the size of the object being written. The first failure
// (a short write, a JPEG that went missing or shrank) is kept; everything after it is dropped,
// and the document's Export then fails instead of leaving a file whose offsets lie.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/new_file.h"

namespace create {

class PDFWriter {
 public:
  explicit PDFWriter(int fd) : fd_(fd) {}

  void Put(std::string_view bytes);
  void Line(std::string_view text) {
    Put(text);
    Put("\r\n");
  }
  // Copies `size` bytes from the start of the file at `path` unchanged.
  void CopyFile(const std::string& path, std::int32_t size);
  // Counts what follows into `counter` (null: into no object).
  void CountInto(std::int32_t* counter) { counter_ = counter; }
  std::int64_t Offset() const { return offset_; }
  // Writes out what is buffered; false once anything failed.
  bool Flush();
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  void Fail(std::string why);
  void Count(std::int64_t bytes);

  int fd_;
  std::string buffer_;
  std::int64_t offset_ = 0;
  std::int32_t* counter_ = nullptr;
  std::string error_;
  platform::ByteCopier copier_;
};

}  // namespace create
