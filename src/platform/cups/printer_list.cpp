// The printers of the print spooler read through libcups: the one caller of the library, in
// the module "printer_list" (platform/modules.h), so that the program starts without it.
#include <cups/cups.h>

#include <cstdlib>
#include <sstream>

#include "platform/printers_calls.h"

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

std::vector<PrinterInfo> ReadPrinters() {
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

constexpr PrinterListCalls kCalls{&ReadPrinters};

}  // namespace
}  // namespace platform

extern "C" __attribute__((visibility("default"))) const void* picora_printer_list_calls() {
  return &platform::kCalls;
}
