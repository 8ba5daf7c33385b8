#pragma once
// Visitors who gave a share's password: a random token in a cookie (HttpOnly,
// SameSite=Strict) names the shares they may see, for as long as they keep using it. The
// password itself travels once, in the login form's body, and is never kept.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace picora_share {

inline constexpr const char* kSessionCookie = "picora_session";

class Sessions {
 public:
  explicit Sessions(std::chrono::seconds lifetime);

  // Adds the share to the visitor's session (a new one when the token names none); the
  // token to set in the cookie.
  std::string Grant(const std::optional<std::string>& token, std::int64_t shareId);
  bool Allows(const std::optional<std::string>& token, std::int64_t shareId);
  // The Set-Cookie value for a token.
  static std::string CookieFor(const std::string& token);

 private:
  using Clock = std::chrono::steady_clock;
  struct Session {
    Clock::time_point lastUse;
    std::set<std::int64_t> shares;
  };
  void DropExpired(Clock::time_point now);

  std::chrono::seconds lifetime_;
  std::mutex lock_;
  std::map<std::string, Session> sessions_;
};

}  // namespace picora_share
