#pragma once
// The checksums of the index file's pages. Files written before the hardware CRC was
// used carry the byte-wise FNV-1a and keep it for as long as they live; an index written
// afresh uses CRC32C (the Castagnoli polynomial), which the processor computes eight bytes
// at a step where it can (SSE4.2), else a table does, with the same result.
#include <cstddef>
#include <cstdint>

namespace xbase {

enum class PageSum : std::uint32_t {
  kFnv1a = 0,  // the header field is 0 in files that predate the choice
  kCrc32c = 1,
};

std::uint32_t Fnv1a(const char* p, std::size_t n);
std::uint32_t Crc32c(const char* p, std::size_t n);
// The CRC32C register carried over more bytes: Crc32c(p, n) is
// ~Crc32cExtend(kCrc32cStart, p, n), and a register kept after some bytes continues over
// the bytes that follow them as if the whole had been taken at once.
inline constexpr std::uint32_t kCrc32cStart = 0xFFFFFFFFu;
std::uint32_t Crc32cExtend(std::uint32_t state, const char* p, std::size_t n);
// The table-driven CRC32C alone (what Crc32c falls back to without the instruction).
std::uint32_t Crc32cByTable(const char* p, std::size_t n);

inline std::uint32_t PageChecksum(PageSum kind, const char* p, std::size_t n) {
  return kind == PageSum::kCrc32c ? Crc32c(p, n) : Fnv1a(p, n);
}

}  // namespace xbase
