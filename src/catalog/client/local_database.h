#pragma once
// The database handle: one catalog folder and the ticket of the exclusive or optimized
// connection its requests use (0: pooled connections). Handles are cheap and hold no open
// catalog; dropping one never closes a connection, also not the one its ticket names.
// Threads share a handle: its ticket may change while their requests read it.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace catalog {

class CLocalProtocols;

// The request protocol every handle calls; the protocol fills the slot when it starts.
inline CLocalProtocols*& LocalProtocolsSlot() {
  static CLocalProtocols* protocols = nullptr;
  return protocols;
}

class CLocalDatabase {
 public:
  explicit CLocalDatabase(std::string path)
      : protocol_(LocalProtocolsSlot()), path_(std::move(path)), ownPath_(path_) {}
  virtual ~CLocalDatabase() = default;
  CLocalDatabase(const CLocalDatabase&) = default;
  CLocalDatabase& operator=(const CLocalDatabase&) = default;

  std::string GetPath() const { return path_; }
  // Always 1.
  int SetTicket(std::int32_t ticket) {
    ticket_.value = ticket;
    return 1;
  }
  void ClearTicket() { ticket_.value = 0; }
  std::int32_t GetTicket() const { return ticket_.value; }
  int GetKind() const { return kind_; }
  CLocalProtocols* GetProtocols() const { return protocol_; }
  const std::string& GetClassName() const { return className_; }
  const std::string& GetOwnPath() const { return ownPath_; }

 private:
  std::int32_t kind_ = 1;
  CLocalProtocols* protocol_;
  std::string path_;
  std::string className_ = "CLocalDatabase";
  std::string ownPath_;
  // The window's thread opens and closes the optimized connection while the background
  // threads' requests read which connection they take; a copy takes the value.
  struct Ticket {
    std::atomic<std::int32_t> value{0};
    Ticket() = default;
    Ticket(const Ticket& other) : value(other.value.load()) {}
    Ticket& operator=(const Ticket& other) {
      value = other.value.load();
      return *this;
    }
  };
  Ticket ticket_;
};

}  // namespace catalog
