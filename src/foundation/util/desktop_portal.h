#pragma once
// Requests to the desktop portal over the session bus. A portal request answers at once with
// a request object and later sends the real answer as that object's Response signal; the
// call here waits for it, so run it where waiting is allowed (the wallpaper's short request,
// or a worker thread for a picture the user picks).
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace foundation {

struct PortalOption {
  std::string key;
  std::variant<bool, std::string> value;
};

struct PortalAnswer {
  // 1 the portal answered success, 0 it refused, failed or did not answer in time, -1 no
  // portal runs or it has no such call (another way may still serve).
  int status = -1;
  bool answered = false;
  unsigned response = 2;  // the portal's code: 0 success, 1 cancelled by the user, 2 other
  std::map<std::string, std::string> results;  // the answer's string values
  std::string error;
};

// Calls `method` of the portal `interface` with the string `arguments` followed by the
// options (a request token is added) and waits up to `timeoutMs` for the answer.
PortalAnswer CallDesktopPortal(const std::string& interface, const std::string& method,
                               const std::vector<std::string>& arguments,
                               const std::vector<PortalOption>& options, unsigned timeoutMs);

}  // namespace foundation
