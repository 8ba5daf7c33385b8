/*
 * Tests a client's address against a list of addresses and networks. Both sides are brought to the
 * same 16-byte form with a prefix length, so a single bitwise comparison serves IPv4 and IPv6
 * alike.
 */
#include "ip_restrictions.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace picora_share {
namespace {

// An address as 16 bytes (IPv4 as mapped IPv6) with the prefix length that counts.
struct Network {
  std::array<unsigned char, 16> bytes{};
  int prefix = 128;
};

std::optional<Network> ParseAddress(const std::string& text) {
  Network network;
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    // The bytes become ::ffff:a.b.c.d. inet_pton writes in network order, so the first part of the
    // address lands in byte 12.
    network.bytes[10] = network.bytes[11] = 0xFF;
    std::memcpy(network.bytes.data() + 12, &v4, 4);
    return network;
  }
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    std::memcpy(network.bytes.data(), &v6, 16);
    return network;
  }
  return std::nullopt;
}

bool IsMappedV4(const Network& network) {
  for (int i = 0; i < 10; ++i)
    if (network.bytes[std::size_t(i)] != 0) return false;
  return network.bytes[10] == 0xFF && network.bytes[11] == 0xFF;
}

std::optional<Network> ParseEntry(const std::string& entry) {
  const std::size_t slash = entry.find('/');
  std::optional<Network> network = ParseAddress(entry.substr(0, slash));
  // Without a slash the prefix stays 128, so the entry matches that one address.
  if (!network || slash == std::string::npos) return network;
  const std::string length = entry.substr(slash + 1);
  int prefix = -1;
  const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), prefix);
  const int most = IsMappedV4(*network) ? 32 : 128;
  if (length.empty() || error != std::errc() || end != length.data() + length.size() ||
      prefix < 0 || prefix > most)
    return std::nullopt;
  network->prefix = IsMappedV4(*network) ? prefix + 96 : prefix;
  return network;
}

bool Contains(const Network& network, const Network& address) {
  int bits = network.prefix;
  // Whole bytes are compared first, then the rest under a mask: an IPv4 /20 is 116 bits, 14 full
  // bytes and 4 bits with the mask 0xF0. An IPv4 /0 still compares the 96 leading bits, so it
  // matches IPv4 addresses and no others.
  for (std::size_t i = 0; i < 16 && bits > 0; ++i, bits -= 8) {
    const unsigned mask = bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu;
    if ((network.bytes[i] & mask) != (address.bytes[i] & mask)) return false;
  }
  return true;
}

}  // namespace

bool IsAddressDenied(const std::string& client, const std::vector<std::string>& deny) {
  if (deny.empty()) return false;
  const std::optional<Network> address = ParseAddress(client);
  if (!address) return false;
  for (const std::string& entry : deny)
    if (const std::optional<Network> network = ParseEntry(entry);
        network && Contains(*network, *address))
      return true;
  return false;
}

}  // namespace picora_share
