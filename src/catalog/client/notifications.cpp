/*
 * Turns messages queued by the catalog into notifications and hands them to the program's handler
 * object. DrainNotifications takes messages one by one, FromMessage converts each, and Notify runs
 * on the calling thread. NotificationGuard starts the same drain from its destructor. The
 * registered handler pointer is the state shared between requests, so it is atomic.
 */
#include "catalog/client/notifications.h"

#include <new>

#include "catalog/storage/change_notification_queue.h"
#include "catalog/storage/client_message.h"

namespace catalog {
namespace {

std::atomic<CNotificationHandlers*> g_handlers{nullptr};

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto v = std::uint32_t(value);
  // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
}

std::int32_t GetInt32(const std::vector<std::uint8_t>& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(in[at + std::size_t(i)]) << (8 * i);
  return std::int32_t(v);
}

}  // namespace

CDBNotification::CDBNotification(int kind, std::string path)
    : kind_(kind), path_(std::move(path)) {}

CDBNotification::~CDBNotification() = default;

std::unique_ptr<CDBNotification> CDBNotification::FromMessage(const ClientMessage& message) {
  std::unique_ptr<CDBNotification> out(new (std::nothrow)
                                           CDBNotification(message.Kind(), message.Text()));
  if (!out) return nullptr;
  if (const auto* change = dynamic_cast<const ChangeNotification*>(&message)) {
    out->SetMask(std::int32_t(change->Mask()));
  } else {
    const std::string& data = message.Data();
    out->SetPayload(std::vector<std::uint8_t>(data.begin(), data.end()));
    // Data too short for the kind, such as 5 bytes where kind 0 needs 8, falls back to the
    // message's single value with 0 as the second.
    if (!out->Unpack()) out->SetValues(message.Value(), 0);
  }
  // Packing again makes payload and values agree: 12 bytes of kind 0 data shrink to the 8 that
  // were read.
  out->Pack();
  return out;
}

void CDBNotification::Pack() {
  payload_.clear();
  PutInt32(payload_, first_);
  if (kind_ != kChange) PutInt32(payload_, second_);
}

bool CDBNotification::Unpack() {
  const std::size_t need = kind_ == kChange ? 4 : 8;
  if (payload_.size() < need) return false;
  first_ = GetInt32(payload_, 0);
  if (kind_ != kChange) second_ = GetInt32(payload_, 4);
  return true;
}

int CNotificationHandlers::Notify(CDBNotification& /*notification*/) {
  return 1;
}

void SetNotificationHandlers(CNotificationHandlers* handlers) {
  g_handlers.store(handlers);
}

CNotificationHandlers* GetNotificationHandlers() {
  return g_handlers.load();
}

int DrainNotifications(CNotificationHandlers* handlers, ChangeNotificationQueue& queue) {
  if (!handlers) return 0;
  int delivered = 0;
  while (std::unique_ptr<ClientMessage> message = queue.Take()) {
    std::unique_ptr<CDBNotification> notification = CDBNotification::FromMessage(*message);
    if (!notification) continue;
    // The notification dies at the end of this pass, so a handler must copy whatever it wants to
    // keep.
    handlers->Notify(*notification);
    ++delivered;
  }
  return delivered;
}

int DrainNotifications(CNotificationHandlers* handlers) {
  return DrainNotifications(handlers, ChangeNotificationQueue::Instance());
}

NotificationGuard::~NotificationGuard() {
  // A handler that throws must not end the program from a destructor run by unwinding.
  try {
    DrainNotifications(handlers_, queue_ ? *queue_ : ChangeNotificationQueue::Instance());
  } catch (...) {
  }
}

}  // namespace catalog
