#pragma once
// A module's product version shown in a dialog control whose own text holds a "%s" for it
// ("版號 %s" becomes "版號 7.0 (Build 12)").
#include <string>

#include "platform/wintypes.h"

namespace ui {
class Dialog;
}

namespace foundation {

class VersionInfo;

// The longest control text read as the version's format, in characters.
inline constexpr int kVersionFormatChars = 80;

// "%d.%d (" the product version's major and minor, the extra text (null: none), " %d)" the
// build: "2.1 (Release 5)", or "2.1 ( 5)" without extra text. Empty when the version cannot
// be read.
std::string FormatVersionText(VersionInfo& module, const char* extra);

// The first "%s" of `controlText` (cut to kVersionFormatChars characters) replaced by
// `versionText`. The text is taken as plain text, never as a format: any other '%' stays.
std::string InsertVersionText(const std::string& controlText, const std::string& versionText);

// Puts the product version of `module` into control `controlId` of the dialog, the control's
// own text serving as the format. False when the control is missing or the version cannot be
// read (the control is then left alone).
bool SetDlgItemVersionText(VersionInfo& module, ui::Dialog& dialog, UINT controlId,
                           const char* extra);

}  // namespace foundation
