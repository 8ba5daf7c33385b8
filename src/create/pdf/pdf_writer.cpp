/*
 * Collects small pieces in memory and sends them to the descriptor once 65536 bytes have gathered,
 * while picture files are copied to it directly. Both ways advance the same offset and object
 * counter. A recorded error turns the later calls into no-ops, so callers can write a whole
 * document and check once at the end.
 */
#include "create/pdf/pdf_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace create {

namespace {
constexpr std::size_t kFlushAt = 1 << 16;
}

void PDFWriter::Count(std::int64_t bytes) {
  offset_ += bytes;
  if (counter_) *counter_ += static_cast<std::int32_t>(bytes);
}

void PDFWriter::Put(std::string_view bytes) {
  if (Failed()) return;
  buffer_.append(bytes);
  Count(static_cast<std::int64_t>(bytes.size()));
  if (buffer_.size() >= kFlushAt) Flush();
}

void PDFWriter::Fail(std::string why) {
  // Later errors are often consequences of the first, so they do not replace it.
  if (!Failed()) error_ = std::move(why);
}

bool PDFWriter::Flush() {
  if (Failed()) return false;
  if (!buffer_.empty() && !platform::WriteAll(fd_, buffer_.data(), buffer_.size())) {
    Fail(std::string("cannot be written: ") + std::strerror(errno));
    return false;
  }
  buffer_.clear();
  return true;
}

void PDFWriter::CopyFile(const std::string& path, std::int32_t size) {
  if (Failed() || size <= 0) return;
  // The copy bypasses the buffer, so bytes still waiting there must reach the file first or they
  // would land after the picture.
  if (!Flush()) return;
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    Fail("the picture \"" + path + "\" cannot be read: " + std::strerror(errno));
    return;
  }
  const std::int64_t copied = copier_.Copy(in, fd_, static_cast<std::uint64_t>(size));
  // Saved at once, since close may change errno before the message is made.
  const int error = errno;
  ::close(in);
  if (copied < 0) {
    Fail("the picture \"" + path + "\" cannot be copied: " + std::strerror(error));
    return;
  }
  // The size in the image's dictionary was taken when the picture was made; a file that
  // shrank since would leave a stream shorter than its /Length.
  if (copied != size) {
    Fail("the picture \"" + path + "\" is shorter than when it was made");
    return;
  }
  Count(size);
}

}  // namespace create
