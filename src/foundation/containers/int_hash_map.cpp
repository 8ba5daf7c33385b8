/*
 * Turns a text into a bucket index: with 7 buckets, "ab" goes through 3201 to 822690 and lands in
 * bucket 1.
 */
#include "foundation/containers/int_hash_map.h"

namespace foundation {

std::uint32_t HashString(const char* text, std::uint32_t bucketCount) {
  // Also keeps the modulo below from dividing by zero.
  if (!text || bucketCount == 0) return 0;
  std::uint32_t h = 0;
  for (const char* p = text; *p; ++p) {
    const auto c = std::uint32_t(std::int32_t(static_cast<signed char>(*p)));
    h = h * 256u + c * 33u;
  }
  return h % bucketCount;
}

}  // namespace foundation
