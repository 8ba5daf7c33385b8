#pragma once
// The hold over a name test and the append that follows it. Two windows of one program, or
// two programs sharing a catalog, may add the same name at once: each must find the other's
// row before it appends its own, so the test and the append run under one lock that holds
// between threads (a process mutex, shared by every object of the table class) and between
// processes (the engine's whole-table lock of the table).
//
// The hold nests: an inner hold on a table already locked by an outer one (or by an
// optimisation bracket) takes and releases nothing of the engine's. While it holds, the
// table's own unlocks (CDBTableBase::UnlockAll, after each row it adds or writes) keep the
// engine's lock: the rows are stored, and others see them, when the hold ends.
#include <mutex>

namespace xbase {
class Table;
}

namespace catalog {

class CDBTableBase;

class TableNameLock {
 public:
  TableNameLock(std::recursive_mutex& mutex, CDBTableBase& table);
  ~TableNameLock();
  TableNameLock(const TableNameLock&) = delete;
  TableNameLock& operator=(const TableNameLock&) = delete;

  // kDbOk while held; kDbLocked when another user kept the table locked past the wait
  // (then nothing is held); kDbNotOpen for a closed table.
  int Result() const { return result_; }
  // Ends the hold now, storing what the table held back: the unlock's answer (kDbOk when
  // this hold took no engine lock).
  int Release();

  // How long a hold waits for another user's lock before it gives up.
  static constexpr int kWaitMilliseconds = 20000;
  // The engine's whole-table lock, asked for often until that wait ends: the engine's answer.
  static int LockWaiting(xbase::Table& table);

 private:
  std::unique_lock<std::recursive_mutex> process_;
  CDBTableBase& table_;
  bool tookEngineLock_ = false;
  bool counted_ = false;  // counted among the table's name holds
  int result_;
};

}  // namespace catalog
