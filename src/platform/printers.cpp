#include "platform/printers.h"

#include <strings.h>

#include <algorithm>

#include "platform/modules.h"
#include "platform/printers_calls.h"

namespace platform {
namespace {

// The IPP "printer-state" values (RFC 8011) the status tells apart.
constexpr int kStateProcessing = 4;
constexpr int kStateStopped = 5;

// A reason keyword, with or without the severity the scheduler may append ("-report",
// "-warning", "-error").
bool HasReason(const PrinterInfo& printer, const std::string& keyword) {
  return std::any_of(printer.stateReasons.begin(), printer.stateReasons.end(),
                     [&](const std::string& reason) { return reason.rfind(keyword, 0) == 0; });
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<PrinterInfo> ListPrinters() {
  const auto* calls = ModuleCalls<PrinterListCalls>(kPrinterListModule, kPrinterListEntry);
  return calls ? calls->listPrinters() : std::vector<PrinterInfo>();
}

std::optional<PrinterInfo> FindPrinter(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (PrinterInfo& printer : ListPrinters())
    if (strcasecmp(printer.name.c_str(), name.c_str()) == 0) return std::move(printer);
  return std::nullopt;
}

std::string GetDefaultPrinterName() {
  for (const PrinterInfo& printer : ListPrinters())
    if (printer.isDefault) return printer.name;
  return {};
}

PrinterStatus StatusOf(const PrinterInfo& printer) {
  if (HasReason(printer, "offline")) return PrinterStatus::kOffline;
  if (printer.state == kStateStopped || !printer.acceptingJobs || HasReason(printer, "paused") ||
      HasReason(printer, "shutdown") || HasReason(printer, "stopped"))
    return PrinterStatus::kNotAvailable;
  if (std::any_of(printer.stateReasons.begin(), printer.stateReasons.end(),
                  [](const std::string& reason) { return EndsWith(reason, "-error"); }))
    return PrinterStatus::kError;
  if (printer.state == kStateProcessing) return PrinterStatus::kBusy;
  return PrinterStatus::kReady;
}

bool IsReady(const PrinterInfo& printer) {
  // A printer that reports some other fault (out of paper, say) still takes the job and
  // holds it until the fault is mended, as the spooler would.
  const PrinterStatus status = StatusOf(printer);
  return status != PrinterStatus::kOffline && status != PrinterStatus::kNotAvailable &&
         status != PrinterStatus::kUnknown;
}

}  // namespace platform
