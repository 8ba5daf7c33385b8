#pragma once
// The message the print dialog sends to the window it was opened from (a browser or a
// viewer) after the user edited the colour settings, and the record the window fills: one
// definition, so that either window reads the record the sender made.
#include <string>

#include "platform/messages.h"

// wParam the dialog's window (a QWidget*), lParam a ColorProfileRecord the window fills;
// the record belongs to the sender.
inline constexpr UINT WM_COLOR_PROFILE_CHANGED = platform::WM_USER + 401;

struct ColorProfileRecord {
  bool enabled = false;
  bool proofing = false;
  int intent = 0;  // the stored rendering intent
  std::string monitorProfile;
  std::string proofProfile;
  std::string printerProfile;
};
