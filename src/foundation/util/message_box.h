#pragma once
// Message boxes whose texts come from the string table, and the system's text of an error.
// Every box goes through one hook: the user-interface layer installs the one that shows it;
// until then (and in tests) the installed hook answers instead, and without any hook the box
// is not shown and the answer is 0.
#include <functional>
#include <string>

#include "foundation/util/string_ids.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

namespace foundation {

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = MB_OK;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
// Installs the hook that shows (or answers) every box; returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

// Text and caption from the string table (or given).
int ResMessageBoxText(HWND owner, UINT textId, const std::string& caption, UINT type);
int ResMessageBoxCaption(HWND owner, const std::string& text, UINT captionId, UINT type);
int ResMessageBox(HWND owner, UINT textId, UINT captionId, UINT type);

// The system's text of an error number (the program's Win32-style numbers), from the errno
// kept beside it when it is the last error; a generic text for a number without one; empty
// only for ERROR_SUCCESS, which reports nothing.
std::string SystemErrorText(DWORD error);
// The text of the last error in a box with the information icon; false, showing nothing,
// when there is no text for it (the last error is ERROR_SUCCESS).
bool ShowLastErrorMessage(HWND owner, const std::string& caption);
// String 3002 for ERROR_INVALID_NAME, else ShowLastErrorMessage, with the caption loaded.
bool ReportFileError(HWND owner, UINT captionId);

}  // namespace foundation
