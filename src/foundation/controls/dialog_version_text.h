#pragma once
// The program's file version shown in a dialog control whose own text holds a "%s" for it
// ("版號 %s" becomes "版號 7.0 (Build 12)").
#include <string>

#include "platform/wintypes.h"

namespace ui {
class Dialog;
}

namespace foundation {

class VersionInfo;

// "%d.%d (" major and minor, the label, " %d)" the build number; empty when the version
// cannot be read.
std::string FormatVersionText(VersionInfo& version, const std::string& label);

// The first "%s" of `controlText` replaced by `versionText`. The control's text is taken as
// plain text, never as a format: any other '%' stays as it is.
std::string InsertVersionText(const std::string& controlText, const std::string& versionText);

// Puts the program's own version into control `controlId` of the dialog. False when the
// control is missing or the version cannot be read (the control is then left alone).
bool SetDialogVersionText(ui::Dialog& dialog, UINT controlId, const std::string& label);

}  // namespace foundation
