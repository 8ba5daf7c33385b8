// The server's block list on its own: addresses and networks of both families, IPv4 visitors
// seen through a dual-stack socket, and entries that are no address.
#include "ip_restrictions.h"

#include <gtest/gtest.h>

namespace picora_share {
namespace {

TEST(IpRestrictions, AddressesAndNetworksOfBothFamilies) {
  const std::vector<std::string> deny = {
      "10.0.0.7",       "192.168.1.0/24", "2001:db8::/32", "fe80::1",
      "not an address", "10.9.0.0/33",    "172.16.0.0/x",  ""};
  const std::vector<std::pair<std::string, bool>> cases = {
      {"10.0.0.7", true},
      {"10.0.0.8", false},
      {"192.168.1.200", true},
      {"192.168.2.1", false},
      {"::ffff:192.168.1.9", true},  // IPv4 through a dual-stack socket
      {"::ffff:10.0.0.7", true},
      {"2001:db8:1::5", true},
      {"2001:db9::5", false},
      {"fe80::1", true},
      {"fe80::2", false},
      {"10.9.1.1", false},  // a prefix longer than the family has matches nobody
      {"172.16.0.1", false},
      {"garbage", false},
      {"", false},
  };
  for (const auto& [client, denied] : cases)
    EXPECT_EQ(IsAddressDenied(client, deny), denied) << client;
  EXPECT_FALSE(IsAddressDenied("10.0.0.7", {}));
  EXPECT_TRUE(IsAddressDenied("8.8.8.8", {"0.0.0.0/0"}));
  EXPECT_TRUE(IsAddressDenied("::1", {"::/0"}));
}

}  // namespace
}  // namespace picora_share
