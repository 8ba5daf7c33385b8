#pragma once
// Direct access to a file's bytes with the context's sharing, for repairs that must touch
// a table file the table layer refuses to open.
#include <cstdint>
#include <string>

#include "xbase/file_io.h"

namespace xbase {

class Context;

class RawFile {
 public:
  ~RawFile() { Close(); }
  // Bytes read (fewer at the end of the file), or a raised error.
  std::int64_t Read(std::int64_t offset, void* buf, std::size_t n);
  int Write(std::int64_t offset, const void* buf, std::size_t n);  // 0 or a raised error
  std::int64_t Length();                                           // or a raised error
  int SetLength(std::int64_t length);
  int Close();
  const std::string& Path() const { return path_; }

 private:
  friend class Context;
  RawFile(Context* ctx, std::string path) : ctx_(ctx), path_(std::move(path)) {}
  Context* ctx_;
  std::string path_;
  PosixFile file_;
};

}  // namespace xbase
