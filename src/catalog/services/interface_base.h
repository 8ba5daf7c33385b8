#pragma once
// The base of the catalog's eleven service objects and the frame every public service
// method follows:
//   1. a scoped timer on the service timing log ("Class::Method");
//   2. the working code starts as kDbOk, and each later step runs only while it is;
//   3. argument checks (kDbInvalidArg);
//   4. writes refused on a read-only connection (kDbReadOnly) before any table work;
//   5. the tables taken from the connection's catalog (kDbNoTable when one is absent);
//   6. the table work;
//   7. change notifications, mostly raised by the tables themselves;
//   8. the code returned through FinishResult with the codes that are ordinary outcomes.
// A service object lives while its connection is connected; callers fetch it again after
// every Connect.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/function_timer.h"
#include "catalog/storage/result_codes.h"

namespace catalog {

// The timer text of a list read: the method name and the size class of its element count,
// "Name(==1)", "Name(<=10)" ... "Name(<=4000)", or "Name(4001)" above the last bound. The
// count is compared as a signed number, so 0 and negative counts fall in "<=10".
std::string SizeClassText(const char* method, std::int32_t count);

// The frame's timer on the service timing log; `text` is "Class::Method".
inline FunctionTimer MethodTimer(const char* text, int flag = 1) {
  return FunctionTimer(&ServiceTimingLog(), text, flag);
}
inline FunctionTimer MethodTimer(const std::string& text, int flag = 1) {
  return FunctionTimer(&ServiceTimingLog(), text, flag);
}

// Keeps a connection's change notifications silent for a scope (a compound change that
// reports itself once, or not at all) and gives the flag its old value back on every way out.
class SilentNotifications {
 public:
  explicit SilentNotifications(CDBConnectionCore* core)
      : core_(core), previous_(core->notificationsSuppressed) {
    core_->notificationsSuppressed = 1;
  }
  ~SilentNotifications() { core_->notificationsSuppressed = previous_; }
  SilentNotifications(const SilentNotifications&) = delete;
  SilentNotifications& operator=(const SilentNotifications&) = delete;

 private:
  CDBConnectionCore* core_;
  int previous_;
};

class CDBInterfaceBase {
 public:
  explicit CDBInterfaceBase(CDBConnectionCore* core) : core_(core) {}
  virtual ~CDBInterfaceBase() = default;
  CDBInterfaceBase(const CDBInterfaceBase&) = delete;
  CDBInterfaceBase& operator=(const CDBInterfaceBase&) = delete;

  CDBConnectionCore* Core() const { return core_; }

  // The last step: the code unchanged. The method name and the codes that are ordinary
  // outcomes of the method (1017 for a lookup, say) tell failures from outcomes.
  static int FinishResult(int code) { return catalog::FinishResult(code); }
  static int FinishResult(CDBConnectionCore* core, int code, const char* method,
                          std::initializer_list<int> ordinary = {});

  // Argument checks: kDbOk or kDbInvalidArg.
  static int CheckArgument(bool valid) { return valid ? kDbOk : kDbInvalidArg; }
  static int CheckPointer(const void* p) { return CheckArgument(p != nullptr); }
  static int CheckID(std::int64_t id) { return CheckArgument(id != 0); }
  static int CheckName(const char* name) { return CheckArgument(name && *name); }
  static int CheckName(const std::string& name) { return CheckArgument(!name.empty()); }
  static int CheckCount(std::int64_t count, std::int64_t listCount) {
    return CheckArgument(count == listCount);
  }
  // The method of a timer's "Class::Method".
  static const char* MethodName(const char* text);

  // kDbReadOnly on a read-only connection, else kDbOk.
  int CheckWritable() const;
  // The connection's open catalog, or null.
  CDBCatalog* GetCatalog() const;
  // The table of `slot` as its class, or kDbNoTable (table null) when the catalog has none.
  template <class T>
  int GetTable(TableSlot slot, T*& table) const {
    CDBCatalog* catalog = GetCatalog();
    table = catalog ? static_cast<T*>(catalog->GetTable(slot)) : nullptr;
    return table ? kDbOk : kDbNoTable;
  }

  // What a method does to its table: a write is refused on a read-only connection.
  enum Access { kReads, kWrites };

  // The frame whole for a method whose work is one call on one table: `text`
  // ("Class::Method") times and names it, `valid` is its argument check, a write is refused
  // on a read-only connection, `work` gets the table of `slot`, and the code is finished
  // with the outcomes in `ordinary`.
  template <class T, class Work>
  int OnTable(const char* text, bool valid, Access access, TableSlot slot, Work&& work,
              std::initializer_list<int> ordinary = {}) const {
    const FunctionTimer timer = MethodTimer(text);
    int rc = CheckArgument(valid);
    if (rc == kDbOk && access == kWrites) rc = CheckWritable();
    T* table = nullptr;
    if (rc == kDbOk) rc = GetTable(slot, table);
    if (rc == kDbOk) rc = work(*table);
    return FinishResult(core_, rc, MethodName(text), ordinary);
  }
  // The same frame over several tables: each slot of `tableSlots` is taken in order as the class
  // at its place in `T...` (the first absent one ends the method with kDbNoTable), and
  // `work` gets them all. (Not `slots`: Qt defines that word as a macro.)
  template <class... T, class Work>
  int OnTables(const char* text, bool valid, Access access,
               const std::array<TableSlot, sizeof...(T)>& tableSlots, Work&& work,
               std::initializer_list<int> ordinary = {}) const {
    const FunctionTimer timer = MethodTimer(text);
    int rc = CheckArgument(valid);
    if (rc == kDbOk && access == kWrites) rc = CheckWritable();
    std::tuple<T*...> tables{};
    if (rc == kDbOk) rc = TakeTables(tableSlots, tables, std::index_sequence_for<T...>{});
    if (rc == kDbOk) rc = std::apply([&](T*... table) { return work(*table...); }, tables);
    return FinishResult(core_, rc, MethodName(text), ordinary);
  }
  // The frames of the plainest methods: a record added or edited (a row changed since it was
  // read is an outcome), a record read by its ID (none is an outcome), a row deleted by its
  // ID, and the whole table listed.
  template <class T, class Rec>
  int AddRow(const char* text, TableSlot slot, Rec* rec) const {
    return OnTable<T>(text, rec, kWrites, slot, [&](T& t) { return t.AddRecord(*rec); });
  }
  template <class T, class Rec>
  int EditRow(const char* text, TableSlot slot, Rec* rec) const {
    return OnTable<T>(text, rec, kWrites, slot, [&](T& t) { return t.EditRecord(*rec); },
                      {kDbChanged});
  }
  template <class T, class Rec>
  int ReadRow(const char* text, TableSlot slot, std::int64_t id, Rec* out) const {
    return OnTable<T>(text, out, kReads, slot, [&](T& t) { return t.ReadByID(id, *out); },
                      {kDbNotFound});
  }
  template <class T>
  int DeleteRow(const char* text, TableSlot slot, std::int64_t id) const {
    return OnTable<T>(text, true, kWrites, slot, [&](T& t) { return t.DeleteByID(id); });
  }
  template <class T, class List>
  int ListRows(const char* text, TableSlot slot, List* out) const {
    return OnTable<T>(text, out, kReads, slot, [&](T& t) { return t.GetList(*out); });
  }

 protected:
  CDBConnectionCore* core_;

 private:
  template <class Tables, std::size_t... I>
  int TakeTables(const std::array<TableSlot, sizeof...(I)>& tableSlots, Tables& tables,
                 std::index_sequence<I...>) const {
    int rc = kDbOk;
    ((rc = rc == kDbOk ? GetTable(tableSlots[I], std::get<I>(tables)) : rc), ...);
    return rc;
  }
};

}  // namespace catalog
