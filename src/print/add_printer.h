#pragma once
// Adding a printer: the desktop's printer settings program, started with no arguments of
// ours (no shell, nothing typed by the user passed on) and waited for while the windows keep
// running, so that the printer list can be read again once it is closed.
#include <string>

namespace print {

// The program that adds printers; a test may name another.
std::string& AddPrinterProgram();

// Whether the program is installed.
bool AddPrinterInstalled();

// Runs the program to its end, pumping the user-interface events; false when it is not
// installed or could not be started.
bool RunAddPrinter();

}  // namespace print
