/*
 * Keeps in memory which shares a visitor has unlocked, keyed by a random token. Grant first drops
 * expired sessions, then adds the share under the visitor's token or a new one; Allows looks the
 * token up later and renews it. Both hold lock_ while they use the map.
 */
#include "sessions.h"

#include <sys/random.h>

namespace picora_share {
namespace {

// More sessions than this and the least recently used go first.
constexpr std::size_t kMaxSessions = 10000;

std::string NewToken() {
  unsigned char bytes[32];
  std::size_t got = 0;
  // getrandom may fill only a part or be interrupted by a signal, so the loop runs until all 32
  // bytes are there.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += std::size_t(n);
  }
  static const char* const kHex = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

}  // namespace

Sessions::Sessions(std::chrono::seconds lifetime) : lifetime_(lifetime) {}

void Sessions::DropExpired(Clock::time_point now) {
  for (auto it = sessions_.begin(); it != sessions_.end();)
    it = now - it->second.lastUse >= lifetime_ ? sessions_.erase(it) : std::next(it);
  // Stops one below the cap, leaving room for the session Grant may add next.
  while (sessions_.size() >= kMaxSessions) {
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    sessions_.erase(oldest);
  }
}

std::string Sessions::Grant(const std::optional<std::string>& token, std::int64_t shareId) {
  std::lock_guard lock(lock_);
  const Clock::time_point now = Clock::now();
  DropExpired(now);
  auto it = token ? sessions_.find(*token) : sessions_.end();
  // An unknown or expired token is not adopted: the visitor gets a fresh one.
  if (it == sessions_.end()) it = sessions_.emplace(NewToken(), Session{}).first;
  it->second.lastUse = now;
  it->second.shares.insert(shareId);
  return it->first;
}

bool Sessions::Allows(const std::optional<std::string>& token, std::int64_t shareId) {
  if (!token) return false;
  std::lock_guard lock(lock_);
  const auto it = sessions_.find(*token);
  if (it == sessions_.end()) return false;
  const Clock::time_point now = Clock::now();
  if (now - it->second.lastUse >= lifetime_) {
    sessions_.erase(it);
    return false;
  }
  // The lookup renews the session even when the share asked for is not in it.
  it->second.lastUse = now;
  return it->second.shares.count(shareId) != 0;
}

std::string Sessions::CookieFor(const std::string& token) {
  return std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace picora_share
