/*
 * Collects a movie's bytes in memory and writes them out with the spliced files in their places.
 * All integers and strings go through WriteBits, which commits a byte once its eight bits are
 * filled. Records are built in buffers of their own, so that their length is known before the
 * header, and are then appended to an outer buffer. Splices keep their place as an offset into the
 * committed bytes, which is why Append shifts them and Length adds their counts. Only WriteToFile
 * opens the spliced files.
 */
#include "create/swf/flash_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "create/swf/flash_build_error.h"
#include "platform/new_file.h"
#include "platform/regular_file.h"

namespace create {

namespace {

// The longest tag length the format's u32 field holds.
constexpr std::uint64_t kMaxTagLength = 0xFFFFFFFFu;

std::string ErrorText(int error) {
  return std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Errors of a copy that belong to the file written rather than to the one read.
bool IsOutputError(int error) {
  return error == ENOSPC || error == EFBIG || error == EDQUOT || error == EPIPE;
}

// The splice's bytes from its file, measured and read through one descriptor: a file that
// went missing, or that is (or becomes) shorter than the count the movie's lengths were
// computed from, fails the write instead of leaving a file whose lengths lie.
void CopySplice(const FlashFileSplice& splice, int out, const std::string& outputName,
                platform::ByteCopier& copier) {
  struct stat facts {};
  Descriptor in{platform::OpenRegularFile(splice.path, &facts)};
  if (in.fd < 0) throw FlashBuildErrorException(splice.path, "cannot be read: " + ErrorText(errno));
  if (std::uint64_t(facts.st_size) < splice.count)
    throw FlashBuildErrorException(splice.path, "holds " + std::to_string(facts.st_size) +
                                                    " bytes, fewer than the " +
                                                    std::to_string(splice.count) + " measured");
  ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // A negative result is an error with errno set; a count below the one asked for means that the
  // file ended early.
  const std::int64_t copied = copier.Copy(in.fd, out, splice.count);
  if (copied < 0) {
    // Kept at once, because building the messages below may change errno.
    const int error = errno;
    if (IsOutputError(error))
      throw FlashBuildErrorException(outputName, "cannot be written: " + ErrorText(error));
    // Any error not listed as an output error is put down to the file being read.
    throw FlashBuildErrorException(splice.path, "cannot be read: " + ErrorText(error));
  }
  if (std::uint64_t(copied) < splice.count)
    throw FlashBuildErrorException(splice.path, "ended after " + std::to_string(copied) +
                                                    " of the " + std::to_string(splice.count) +
                                                    " bytes measured");
}

}  // namespace

int BitWidth(std::uint64_t value, int extra) {
  return int(std::bit_width(value)) + extra;
}

std::uint64_t MaxAbs4(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  const auto abs = [](std::int64_t v) {
    // Negating as unsigned keeps the lowest 64-bit value defined: -2^63 gives 2^63, where a signed
    // negation would overflow.
    return v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
  };
  return std::max({abs(a), abs(b), abs(c), abs(d)});
}

// For -5 and 3 the largest magnitude is 5, three digits, so the width is 4 and the field holds -8
// to 7. A value of -8 itself gets 5 bits, one more than two's complement needs.
int SignedWidth(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  return BitWidth(MaxAbs4(a, b, c, d), 1);
}

int CheckedWidth(int bits, int maxBits, const char* what) {
  if (bits > maxBits)
    throw FlashBuildErrorException({}, std::string(what) + " needs " + std::to_string(bits) +
                                           " bits; the format allows " + std::to_string(maxBits));
  return bits;
}

void FlashBuffer::WriteBits(std::int64_t value, int bits) {
  if (bits < 0 || bits > 32)
    throw std::logic_error("a bit field of " + std::to_string(bits) + " bits");
  const std::uint64_t v = std::uint64_t(value);
  // Each round moves the highest bits still to write into the free top of the partial byte. With 5
  // bits free, an 8-bit value puts its upper 5 bits there and its lower 3 at the top of the next
  // byte.
  while (bits > 0) {
    const int take = std::min(bits, freeBits_);
    const std::uint32_t chunk = std::uint32_t(v >> (bits - take)) & ((1u << take) - 1);
    partial_ = std::uint8_t(partial_ | (chunk << (freeBits_ - take)));
    freeBits_ -= take;
    bits -= take;
    // freeBits_ is therefore between 1 and 8 outside this loop, and 8 means that nothing is
    // pending.
    if (freeBits_ == 0) {
      bytes_.push_back(partial_);
      partial_ = 0;
      freeBits_ = 8;
    }
  }
}

// An aligned buffer is left alone, so calling this twice adds no extra zero byte.
void FlashBuffer::Align() {
  if (freeBits_ == 8) return;
  bytes_.push_back(partial_);
  partial_ = 0;
  freeBits_ = 8;
}

// WriteU8 keeps the low 8 bits, so anything above 16 bits is dropped: 0x12345 goes out as 45 23.
// Nothing here aligns first; after bit fields the caller must call Align if the integer has to
// start on a byte.
void FlashBuffer::WriteU16(std::uint32_t value) {
  WriteU8(value);
  WriteU8(value >> 8);
}

void FlashBuffer::WriteU32(std::uint32_t value) {
  WriteU16(value);
  WriteU16(value >> 16);
}

void FlashBuffer::WriteString(std::string_view text, bool terminate) {
  for (const char c : text) WriteU8(std::uint8_t(c));
  if (terminate) WriteU8(0);
}

// Pending bits are not part of the offset, so the buffer should be aligned first. Committed bytes
// only grow, which keeps the splices in ascending order, as WriteToFile needs.
void FlashBuffer::AddSplice(std::uint64_t count, std::string path) {
  splices_.push_back({bytes_.size(), count, std::move(path)});
}

std::uint64_t FlashBuffer::Length() const {
  std::uint64_t length = bytes_.size();
  for (const FlashFileSplice& splice : splices_) length += splice.count;
  return length;
}

void FlashBuffer::Append(FlashBuffer& other) {
  // Taken before the insert, while it is still the place where the other buffer's first byte will
  // land: with 10 bytes here, a splice at 4 moves to 14.
  const std::uint64_t base = bytes_.size();
  bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
  for (FlashFileSplice& splice : other.splices_) {
    splice.offset += base;
    splices_.push_back(std::move(splice));
  }
  other.splices_.clear();
}

void FlashBuffer::WriteTagHeader(int code, std::uint64_t length, FlashBuffer* payload) {
  if (length > kMaxTagLength)
    throw FlashBuildErrorException(
        {}, "a tag of " + std::to_string(length) + " bytes is longer than the format allows");
  // The low six bits hold the length, and 63 in them announces a u32 length instead. Code 2 with
  // length 5 gives 2 x 64 + 5 = 133; length 63 already takes the long form.
  const bool longForm = length > 62;
  WriteU16(std::uint32_t(code) << 6 | (longForm ? 63u : std::uint32_t(length)));
  if (longForm) WriteU32(std::uint32_t(length));
  if (payload) Append(*payload);
}

void FlashBuffer::WriteToFile(int fd, const std::string& outputName) const {
  platform::ByteCopier copier;
  const auto put = [&](std::uint64_t from, std::uint64_t to) {
    if (!platform::WriteAll(fd, bytes_.data() + from, std::size_t(to - from)))
      throw FlashBuildErrorException(outputName, "cannot be written: " + ErrorText(errno));
  };
  // With 20 bytes and a splice at 8, bytes 0 to 7 go out, then the file, then bytes 8 to 19. Two
  // splices at one offset have an empty range between them and follow each other in the order they
  // were added.
  std::uint64_t position = 0;
  for (const FlashFileSplice& splice : splices_) {
    put(position, splice.offset);
    CopySplice(splice, fd, outputName, copier);
    position = splice.offset;
  }
  put(position, bytes_.size());
}

void FlashBuffer::Overwrite(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
  // Subtracting after the first test avoids a sum of offset and size that could wrap around.
  if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset)
    throw std::logic_error("an overwrite past the committed bytes");
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(offset));
}

}  // namespace create
