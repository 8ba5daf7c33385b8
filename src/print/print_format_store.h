#pragma once
// The print formats in the settings store, below the print options key:
// "\FullPage", "\ContactSheet" and, for contact sheets written to files,
// "\OutputContactSheet". Loading starts from the record's defaults and takes each stored
// value that is usable; anything missing, of the wrong size or out of range leaves the
// default.
#include <string>

#include "print/print_formats.h"

namespace print {

inline constexpr const char* kFullPageKey = "\\FullPage";
inline constexpr const char* kContactSheetKey = "\\ContactSheet";
inline constexpr const char* kOutputContactSheetKey = "\\OutputContactSheet";

// The unit a fresh user sees: millimetres where the locale measures metric.
bool LocaleIsMetric();

void LoadFullPageFormat(const std::string& optionsKey, FullPageFormat& format);
// Sets the printer settings' copies to 1 in `format` itself before writing them.
void SaveFullPageFormat(const std::string& optionsKey, FullPageFormat& format);

// `toFile`: the contact sheet written to image files (its own key, pixel lengths).
// `fullPageUnit`: the unit of the full-page record loaded before in the same dialog, or null.
void LoadContactSheetFormat(const std::string& optionsKey, bool toFile, const LONG* fullPageUnit,
                            ContactSheetFormat& format);
void SaveContactSheetFormat(const std::string& optionsKey, bool toFile, ContactSheetFormat& format);

// Only "CustomFormats" of the full-page record (what Cancel keeps).
void SaveCustomFormats(const std::string& optionsKey, const std::string& customFormats);

// Floats as stored: four decimals in the C locale.
std::string FormatStoredFloat(float value);

}  // namespace print
