#pragma once
// Catalog change notifications on their way to the program: the handler object the program
// registers, the notification it is given, and the guard every request opens so that, when
// the request ends (also through an exception), the queued changes are handed over on the
// request's own thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace catalog {

class ChangeNotificationQueue;
class ClientMessage;

class CDBNotification {
 public:
  static constexpr int kPlain = 0;   // two int32 values
  static constexpr int kChange = 1;  // a catalog change and its mask

  CDBNotification(int kind, std::string path);
  virtual ~CDBNotification();
  CDBNotification(const CDBNotification&) = delete;
  CDBNotification& operator=(const CDBNotification&) = delete;

  // A notification made from what the catalog queued; null without memory.
  static std::unique_ptr<CDBNotification> FromMessage(const ClientMessage& message);

  // Values into the payload: kind 0 writes its two values (8 bytes), kind 1 its mask (4),
  // little-endian.
  virtual void Pack();
  // Payload into the values; false when the payload is too short for the kind.
  virtual bool Unpack();
  virtual void Reserved() {}

  int GetKind() const { return kind_; }
  const std::string& GetPath() const { return path_; }
  const std::vector<std::uint8_t>& GetPayload() const { return payload_; }
  int GetPayloadSize() const { return int(payload_.size()); }
  void SetPayload(std::vector<std::uint8_t> bytes) { payload_ = std::move(bytes); }

  std::int32_t GetMask() const { return first_; }
  void SetMask(std::int32_t mask) { first_ = mask; }
  std::int32_t GetFirst() const { return first_; }
  std::int32_t GetSecond() const { return second_; }
  void SetValues(std::int32_t first, std::int32_t second) {
    first_ = first;
    second_ = second;
  }

 private:
  int kind_;
  std::string path_;
  std::vector<std::uint8_t> payload_;  // always owned
  std::int32_t first_ = 0;             // kind 1: the change mask
  std::int32_t second_ = 0;
};

class CNotificationHandlers {
 public:
  virtual ~CNotificationHandlers() = default;
  // The base leaves every notification without effect. Always 1.
  virtual int Notify(CDBNotification& notification);
};

// The handler object the protocol registered (null when none).
void SetNotificationHandlers(CNotificationHandlers* handlers);
CNotificationHandlers* GetNotificationHandlers();

// Hands every notification the queue gives now to `handlers` and deletes it; with no
// handlers the notifications stay queued. Returns how many were handed over.
int DrainNotifications(CNotificationHandlers* handlers, ChangeNotificationQueue& queue);
int DrainNotifications(CNotificationHandlers* handlers);

// Opened at the start of every request; drains when it goes out of scope.
class NotificationGuard {
 public:
  explicit NotificationGuard(CNotificationHandlers* handlers) : handlers_(handlers) {}
  NotificationGuard(CNotificationHandlers* handlers, ChangeNotificationQueue& queue)
      : handlers_(handlers), queue_(&queue) {}
  ~NotificationGuard();
  NotificationGuard(const NotificationGuard&) = delete;
  NotificationGuard& operator=(const NotificationGuard&) = delete;

 private:
  CNotificationHandlers* handlers_;
  ChangeNotificationQueue* queue_ = nullptr;
};

}  // namespace catalog
