#include "catalog/client/request_frame.h"

namespace catalog {

std::atomic<int>& FrameFaults::NextServiceCode() {
  static std::atomic<int> code{0};
  return code;
}

std::atomic<bool>& FrameFaults::FailNextRowArray() {
  static std::atomic<bool> fail{false};
  return fail;
}

int RequestConnection::Obtain(const CLocalDatabase& database) {
  Release(0);
  return manager_.ObtainConnection(database.GetPath(), connection_, database.GetTicket());
}

void RequestConnection::Release(int code) {
  if (!connection_) return;
  if (code == kDbEngineError) connection_->Disconnect();
  manager_.ReleaseConnection(connection_);
  connection_ = nullptr;
}

}  // namespace catalog
