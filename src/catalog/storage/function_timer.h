#pragma once
// Timing hooks of the catalog's services and client. Every service method opens a scoped
// FunctionTimer on a timing log, and each window's hub keeps a table of client function
// times. Timing output is not written by this program: the hooks keep their call sites'
// shape and cost one empty string, with no clock read, no lock taken and no file written.
#include <cstdint>
#include <string>

#include "foundation/containers/table.h"

namespace catalog {

// A log of timing lines that stays empty. It does not keep the file name it is made with.
class TimingLog {
 public:
  explicit TimingLog(const char* fileName);
  TimingLog(const TimingLog&) = delete;
  TimingLog& operator=(const TimingLog&) = delete;
  ~TimingLog() = default;

  int GetCount() const { return entries_.GetCount(); }

 private:
  foundation::Table<char> entries_;  // owned texts, freed with the log
  std::string header_, footer_;
};

// The four logs of the run, built at program start and never written.
TimingLog& ClientTimingLog();         // "Client_BAS_HiRes.txt"
TimingLog& LocalServerTimingLog();    // "DBLocalServerHiRes.txt"
TimingLog& ServiceTimingLog();        // "DBBizHiRes.txt"
TimingLog& CommunicationTimingLog();  // "DBBizCommunicationLayer.txt"

// Scoped timing of one operation ("CDBAssetInterface::EditAsset", say). Its inputs are not
// stored.
class FunctionTimer {
 public:
  FunctionTimer(TimingLog* /*log*/, const char* /*text*/, int /*flag*/ = 0) {}
  FunctionTimer(TimingLog* /*log*/, const std::string& /*text*/, int /*flag*/ = 0) {}
  FunctionTimer(const FunctionTimer&) = delete;
  FunctionTimer& operator=(const FunctionTimer&) = delete;

 private:
  std::string text_;
};

// One client function's timing, as a hub's table holds it.
class CFunctionTime {
 public:
  virtual ~CFunctionTime() = default;
  std::string name;
};

// The client function times a window's hub keeps for its lifetime; it stays empty.
class CFunctionTimeTable {
 public:
  CFunctionTimeTable();
  CFunctionTimeTable(const CFunctionTimeTable&) = delete;
  CFunctionTimeTable& operator=(const CFunctionTimeTable&) = delete;

  int GetCount() const { return entries_.GetCount(); }

 private:
  foundation::Table<CFunctionTime> entries_;
  std::string text_;
};

// Scoped timing of a client step (the date queries of the date manager).
class ClientFunctionTimer {
 public:
  explicit ClientFunctionTimer(const char* /*text*/) {}
  ClientFunctionTimer(const ClientFunctionTimer&) = delete;
  ClientFunctionTimer& operator=(const ClientFunctionTimer&) = delete;

 private:
  std::string text_;
};

}  // namespace catalog
