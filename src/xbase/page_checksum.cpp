#include "xbase/page_checksum.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace xbase {

std::uint32_t Fnv1a(const char* p, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 16777619u;
  }
  return h;
}

namespace {

constexpr std::uint32_t kCastagnoli = 0x82F63B78u;  // reflected

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kCastagnoli : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

#if defined(__x86_64__)
// The instruction's result waits three cycles for its input while a new one may start each
// cycle: three runs over three parts of the buffer keep it busy, and their registers are
// joined after. A raw CRC register moved over n zero bytes is linear in its bits, so that
// move is four table look-ups (one per byte of the register) for a fixed n.
struct ZeroShift {
  std::uint32_t t[4][256];
  std::uint32_t operator()(std::uint32_t c) const {
    return t[0][c & 0xFF] ^ t[1][(c >> 8) & 0xFF] ^ t[2][(c >> 16) & 0xFF] ^ t[3][c >> 24];
  }
};

__attribute__((target("sse4.2"))) std::uint32_t OverZeros(std::uint32_t c, std::size_t n) {
  std::uint64_t r = c;
  for (; n >= 8; n -= 8) r = _mm_crc32_u64(r, 0);
  auto c32 = std::uint32_t(r);
  for (; n > 0; --n) c32 = _mm_crc32_u8(c32, 0);
  return c32;
}

ZeroShift MakeShift(std::size_t n) {
  ZeroShift s{};
  for (int b = 0; b < 4; ++b)
    for (std::uint32_t v = 0; v < 256; ++v) s.t[b][v] = OverZeros(v << (8 * b), n);
  return s;
}

inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Three runs of `part` bytes (a multiple of 8) at a time while the buffer holds them.
template <std::size_t part>
__attribute__((target("sse4.2"))) std::uint32_t ThreeRuns(std::uint32_t c, const char*& p,
                                                          std::size_t& n, const ZeroShift& shift) {
  while (n >= 3 * part) {
    std::uint64_t a = c, b = 0, d = 0;
    for (std::size_t i = 0; i < part; i += 8) {
      a = _mm_crc32_u64(a, Load8(p + i));
      b = _mm_crc32_u64(b, Load8(p + part + i));
      d = _mm_crc32_u64(d, Load8(p + 2 * part + i));
    }
    c = shift(shift(std::uint32_t(a)) ^ std::uint32_t(b)) ^ std::uint32_t(d);
    p += 3 * part;
    n -= 3 * part;
  }
  return c;
}

constexpr std::size_t kLongPart = 1024, kShortPart = 128;

__attribute__((target("sse4.2"))) std::uint32_t Crc32cHardware(std::uint32_t c, const char* p,
                                                               std::size_t n) {
  static const ZeroShift longShift = MakeShift(kLongPart), shortShift = MakeShift(kShortPart);
  c = ThreeRuns<kLongPart>(c, p, n, longShift);
  c = ThreeRuns<kShortPart>(c, p, n, shortShift);
  std::uint64_t r = c;
  for (; n >= 8; n -= 8, p += 8) r = _mm_crc32_u64(r, Load8(p));
  auto c32 = std::uint32_t(r);
  for (; n > 0; --n, ++p) c32 = _mm_crc32_u8(c32, static_cast<unsigned char>(*p));
  return c32;
}

bool HasCrcInstruction() {
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}
#endif

}  // namespace

namespace {
std::uint32_t ExtendByTable(std::uint32_t c, const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    c = kTable[(c ^ static_cast<unsigned char>(p[i])) & 0xFF] ^ (c >> 8);
  return c;
}
}  // namespace

std::uint32_t Crc32cByTable(const char* p, std::size_t n) {
  return ~ExtendByTable(kCrc32cStart, p, n);
}

std::uint32_t Crc32cExtend(std::uint32_t state, const char* p, std::size_t n) {
#if defined(__x86_64__)
  if (HasCrcInstruction()) return Crc32cHardware(state, p, n);
#endif
  return ExtendByTable(state, p, n);
}

std::uint32_t Crc32c(const char* p, std::size_t n) {
  return ~Crc32cExtend(kCrc32cStart, p, n);
}

}  // namespace xbase
