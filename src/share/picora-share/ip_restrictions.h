#pragma once
// The visitors the server turns away ("IP-Restrictions\Deny"): each entry an address
// ("192.168.1.20", "fe80::1") or a network in prefix form ("10.0.0.0/8", "2001:db8::/32").
// An IPv4 visitor reaching a server that listens on every interface shows as an IPv4-mapped
// IPv6 address; it is matched as the IPv4 address it is. An entry that is neither form
// matches nobody.
#include <string>
#include <vector>

namespace picora_share {

bool IsAddressDenied(const std::string& client, const std::vector<std::string>& deny);

}  // namespace picora_share
