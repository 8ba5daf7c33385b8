#pragma once
// The byte and bit buffer every SWF record is written into. Bit fields are packed most
// significant bit first, integers little-endian, as the format has them. A spliced file (a
// slide's JPEG) is only a record of its path and byte count until the buffer is written out:
// picture data never passes through memory while a movie is built.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace create {

// The number of binary digits of `value` (0 for 0) plus `extra`.
int BitWidth(std::uint64_t value, int extra);
// The largest of the four absolute values.
std::uint64_t MaxAbs4(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d);
// The width of a signed bit field holding every one of the values: one bit more than the
// largest magnitude needs, so 0 still gets 1 bit.
int SignedWidth(std::int64_t a, std::int64_t b = 0, std::int64_t c = 0, std::int64_t d = 0);
// Refuses (FlashBuildErrorException) a bit width wider than the field that states it allows.
int CheckedWidth(int bits, int maxBits, const char* what);

// The first `count` bytes of a file, placed before committed byte `offset`.
struct FlashFileSplice {
  std::uint64_t offset = 0;
  std::uint64_t count = 0;
  std::string path;
};

class FlashBuffer {
 public:
  FlashBuffer() { bytes_.reserve(1024); }

  // The low `bits` bits of `value` (0 to 32), most significant first; a negative value goes
  // in two's complement of that width. Wider counts are a caller's mistake (logic_error).
  void WriteBits(std::int64_t value, int bits);
  // Commits a pending partial byte with its unused low bits 0.
  void Align();
  void WriteU8(std::uint32_t value) { WriteBits(value & 0xFF, 8); }
  void WriteU16(std::uint32_t value);
  void WriteU32(std::uint32_t value);
  void WriteString(std::string_view text, bool terminate);
  // Stands for the first `count` bytes of the file at `path`, at the current committed end.
  void AddSplice(std::uint64_t count, std::string path);
  // Committed bytes plus the bytes of every splice.
  std::uint64_t Length() const;
  // Moves `other`'s committed bytes and splices to the end of this (aligned) buffer; a
  // pending partial byte of `other` is not taken.
  void Append(FlashBuffer& other);
  // The tag header, short (length up to 62) or long, then `payload` when given.
  void WriteTagHeader(int code, std::uint64_t length, FlashBuffer* payload);
  // Writes the committed bytes to `fd` with each spliced file's bytes in its place, every
  // file measured and copied through one open descriptor. Throws FlashBuildErrorException
  // naming the spliced file that is missing or shorter than its splice, or `outputName` when
  // a write fails.
  void WriteToFile(int fd, const std::string& outputName) const;

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  const std::vector<FlashFileSplice>& Splices() const { return splices_; }
  bool IsAligned() const { return freeBits_ == 8; }
  // Overwrites committed bytes from `offset` (the header's room at the start of a movie).
  void Overwrite(std::size_t offset, const std::vector<std::uint8_t>& bytes);

 private:
  std::vector<std::uint8_t> bytes_;  // the committed bytes
  int freeBits_ = 8;                 // bits still free in the partial byte
  std::uint8_t partial_ = 0;
  std::vector<FlashFileSplice> splices_;
};

}  // namespace create
