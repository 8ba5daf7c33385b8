#pragma once
// The sheet a printer prints on, read from the printer: its whole page and the part it can
// print in device pixels, and its resolution.
#include "print/page_layout.h"

class QPrinter;

namespace print {

PageMetrics PageMetricsOf(QPrinter& printer);
// The printer named in `settings` (the system's default when it names none, a PDF file when
// there is no such printer), set up as the settings say.
void ApplyPrinterSettings(const PrinterSettings& settings, QPrinter& printer);

}  // namespace print
