/*
 * Lends a request its connection, copies asset records into caller rows, and holds the
 * process-wide fault settings. A connection goes from the manager through Obtain and back through
 * Release, which also decides whether it is disconnected first.
 */
#include "catalog/client/request_frame.h"

namespace catalog {

// The function-local static gives all callers one shared atomic, starting at 0; the two settings
// below work alike.
std::atomic<int>& FrameFaults::NextServiceCode() {
  static std::atomic<int> code{0};
  return code;
}

std::atomic<int>& FrameFaults::ServiceCallsBeforeFault() {
  static std::atomic<int> calls{0};
  return calls;
}

std::atomic<bool>& FrameFaults::FailNextRowArray() {
  static std::atomic<bool> fail{false};
  return fail;
}

int RequestConnection::Obtain(const CLocalDatabase& database) {
  // Returning any held connection first means that connection_ is not overwritten while still on
  // loan.
  Release(0);
  return manager_.ObtainConnection(database.GetPath(), connection_, database.GetTicket());
}

void RequestConnection::Release(int code) {
  if (!connection_) return;
  // Disconnect must come before the hand-back, while the connection is still held here.
  if (code == kDbEngineError) connection_->Disconnect();
  manager_.ReleaseConnection(connection_);
  connection_ = nullptr;
}

int CopyBasicRowsOut(const RecordPtrVector<CDBAssetBasicRec>& found, CDBAssetBasicRec** rows,
                     std::int32_t* rowCount, bool withPath) {
  return CopyRowsOut(found.GetCount(), rows, rowCount, [&](CDBAssetBasicRec* out) {
    for (int i = 0; i < found.GetCount(); ++i) {
      const CDBAssetBasicRec& from = *found.GetAt(i);
      CDBAssetBasicRec& row = out[i];
      row.id = from.id;
      row.folderId = from.folderId;
      row.name = from.name;
      // Without withPath, fullPath keeps whatever value the new row started with.
      if (withPath) row.fullPath = from.fullPath;
      row.sortOrder = from.sortOrder;
      row.ts = from.ts;
      row.basicValue = from.basicValue;
      row.basicDate1 = from.basicDate1;
      row.basicDate2 = from.basicDate2;
      row.categorisedFlag = from.categorisedFlag;
      row.hasExtraValues = from.hasExtraValues;
      row.basicText = from.basicText;
      for (int n = 0; n < 7; ++n) row.basicNumbers[n] = from.basicNumbers[n];
    }
  });
}

}  // namespace catalog
