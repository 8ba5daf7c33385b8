#pragma once
// The printers the print spooler (CUPS) offers: their queue names, which one is the default,
// their state and why, read from the scheduler each time they are asked for. With no
// scheduler to talk to (none installed, none running) there are simply no printers.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What a printer's state amounts to for someone about to print, in the order a status line
// names them.
enum class PrinterStatus {
  kReady,         // idle and able to take a job
  kBusy,          // printing
  kOffline,       // the device does not answer
  kNotAvailable,  // stopped, paused or refusing jobs
  kError,         // another fault the scheduler reports
  kUnknown,       // no such printer
};

struct PrinterInfo {
  std::string name;  // the queue's name ("queue/instance" for an instance)
  bool isDefault = false;
  int state = 0;  // "printer-state": 3 idle, 4 processing, 5 stopped; 0 when not given
  std::vector<std::string> stateReasons;  // "printer-state-reasons" keywords, "none" left out
  bool acceptingJobs = true;              // "printer-is-accepting-jobs"
  std::string makeAndModel;               // "printer-make-and-model"
  std::string info;                       // "printer-info": the queue's description
};

// Every printer of the scheduler, in its order; empty when there is none or no scheduler.
std::vector<PrinterInfo> ListPrinters();
// The printer of that name (compared ignoring case), read again now.
std::optional<PrinterInfo> FindPrinter(const std::string& name);
// The default printer's name; empty without one.
std::string GetDefaultPrinterName();

PrinterStatus StatusOf(const PrinterInfo& printer);
// Able to take a job: not offline, stopped, paused or refusing jobs.
bool IsReady(const PrinterInfo& printer);

}  // namespace platform
