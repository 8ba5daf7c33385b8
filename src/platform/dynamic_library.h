#pragma once
// Loading plug-in libraries at run time, in place of LoadLibrary/GetProcAddress/FreeLibrary.
// Libraries load with every symbol bound at once and their symbols kept to themselves
// (RTLD_NOW | RTLD_LOCAL), so two plug-ins exporting the same entry names never mix.
#include <string>

#include "platform/wintypes.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;

namespace platform {

// Null on failure, with the last error ERROR_MOD_NOT_FOUND (file missing or not loadable)
// and the loader's explanation in GetLoadErrorText().
HMODULE LoadLibrary(const std::string& path);

// The exported symbol `name` (exact case), or null with ERROR_PROC_NOT_FOUND.
void* GetProcAddress(HMODULE module, const char* name);

template <class Function>
Function GetProcAddressAs(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

// Unloads the library (when no other load of it remains). False for a null module. In
// AddressSanitizer builds the module stays mapped (its statics keep their values) so that the
// leak checker can still read what its threads left.
bool FreeLibrary(HMODULE module);

// Whether FreeLibrary really unmaps a module in this build (false under AddressSanitizer).
bool FreeLibraryUnmaps();

// The loader's text for this thread's last failed LoadLibrary or GetProcAddress.
std::string GetLoadErrorText();

}  // namespace platform
