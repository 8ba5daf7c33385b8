#include "catalog/storage/table_name_lock.h"

#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "xbase/context.h"
#include "xbase/table.h"

namespace catalog {
namespace {

// The engine gives up on a lock after a few tries; a name hold is short and worth waiting
// for, so it asks often for a while.
constexpr int kRetryDelayMs = 1;

}  // namespace

TableNameLock::TableNameLock(std::recursive_mutex& mutex, CDBTableBase& table)
    : process_(mutex), table_(table), result_(kDbOk) {
  xbase::Table* t = table.GetDataHandle();
  if (!t) {
    result_ = kDbNotOpen;
    process_.unlock();
    return;
  }
  if (t->HoldsTableLock()) {
    counted_ = true;
    ++table.nameHolds_;
    return;
  }
  const int rc = LockWaiting(*t);
  if (rc == 0) {
    tookEngineLock_ = counted_ = true;
    ++table.nameHolds_;
    return;
  }
  result_ = table.MapResult(rc);
  process_.unlock();
}

int TableNameLock::LockWaiting(xbase::Table& table) {
  xbase::Context& ctx = table.context();
  xbase::SettingsScope scope(ctx);
  ctx.settings.lockRetryDelayMs = kRetryDelayMs;
  ctx.settings.lockAttempts = kWaitMilliseconds / kRetryDelayMs;
  return table.LockAll();
}

TableNameLock::~TableNameLock() {
  Release();
}

int TableNameLock::Release() {
  int rc = kDbOk;
  if (counted_) {
    counted_ = false;
    --table_.nameHolds_;
  }
  if (tookEngineLock_) {
    tookEngineLock_ = false;
    if (xbase::Table* t = table_.GetDataHandle()) rc = table_.MapResult(t->Unlock());
  }
  if (process_.owns_lock()) process_.unlock();
  return rc;
}

}  // namespace catalog
