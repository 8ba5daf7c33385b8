#pragma once
// The application's message boxes (captioned with the product name) and its string ids.
#include <string>

#include "platform/wintypes.h"
#include "ui/message_box.h"

class QWidget;

namespace app {

inline constexpr UINT kStringBusy = 11;
inline constexpr UINT kStringFatalError = 659;
inline constexpr UINT kStringSyncNeedsFolder = 1078;
inline constexpr UINT kStringPrintNeedsImages = 1079;
inline constexpr UINT kStringCannotOpen = 1080;
inline constexpr UINT kStringSyncFolderMissing = 1081;
inline constexpr UINT kStringCatalogUnreachable = 1537;
inline constexpr UINT kStringOpenWithoutCatalog = 22905;

// The string with its first "%s" replaced by `argument` (the text is not a format: an
// argument holding '%' stays as it is).
std::string FormatString(UINT id, const std::string& argument);

// A message box captioned "Picora"; the button pressed.
int ShowMessage(UINT id, UINT type = ui::MB_OK);
int ShowMessage(const std::string& text, UINT type = ui::MB_OK);

// Restores a minimised window, shows it and makes it the active window at the top.
void ActivateWindow(QWidget* window);

}  // namespace app
