#pragma once
// The printer list of printers.h is read in the module "printer_list" (platform/modules.h),
// the one part of the program that links libcups: this is the table of calls it hands the
// program. Without the module there are no printers, as without a scheduler.
#include <vector>

#include "platform/printers.h"

namespace platform {

struct PrinterListCalls {
  std::vector<PrinterInfo> (*listPrinters)();
};

inline constexpr const char* kPrinterListModule = "printer_list";
inline constexpr const char* kPrinterListEntry = "picora_printer_list_calls";

}  // namespace platform
