#include "platform/printers.h"

#include <cups/cups.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

PrinterInfo InfoOf(const cups_dest_t& dest) {
  PrinterInfo info;
  info.name = dest.name ? dest.name : "";
  if (dest.instance && *dest.instance) info.name += std::string("/") + dest.instance;
  info.isDefault = dest.is_default != 0;
  info.state = std::atoi(Option(dest, "printer-state").c_str());
  std::istringstream reasons(Option(dest, "printer-state-reasons"));
  for (std::string reason; std::getline(reasons, reason, ',');)
    if (!reason.empty() && reason != "none") info.stateReasons.push_back(reason);
  info.acceptingJobs = Option(dest, "printer-is-accepting-jobs") != "false";
  info.makeAndModel = Option(dest, "printer-make-and-model");
  info.info = Option(dest, "printer-info");
  return info;
}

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
  // The library keeps the server it found first for the rest of the thread's life; asking
  // it to look again finds a scheduler started, or pointed to (CUPS_SERVER), since then.
  cupsSetServer(nullptr);
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<PrinterInfo> printers;
  for (int i = 0; i < count && dests; ++i) printers.push_back(InfoOf(dests[i]));
  cupsFreeDests(count, dests);
  return printers;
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
  if (printer.state == IPP_PSTATE_STOPPED || !printer.acceptingJobs ||
      HasReason(printer, "paused") || HasReason(printer, "shutdown") ||
      HasReason(printer, "stopped"))
    return PrinterStatus::kNotAvailable;
  if (std::any_of(printer.stateReasons.begin(), printer.stateReasons.end(),
                  [](const std::string& reason) { return EndsWith(reason, "-error"); }))
    return PrinterStatus::kError;
  if (printer.state == IPP_PSTATE_PROCESSING) return PrinterStatus::kBusy;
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
