#include "foundation/util/message_box.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/last_error.h"
#include "resources/strings.h"

namespace foundation {
namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;

// The C library's error behind a Win32-style number, for its text.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
      return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EWOULDBLOCK;
    case ERROR_NOT_READY:
      return ENODEV;
    default:
      return 0;
  }
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(g_hookLock);
  std::swap(g_hook, hook);
  return hook;
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(g_hookLock);
    hook = g_hook;
  }
  return hook ? hook(MessageBoxRequest{owner, text, caption, type}) : 0;
}

int ResMessageBoxText(HWND owner, UINT textId, const std::string& caption, UINT type) {
  return ShowMessageBox(owner, resources::LoadString(textId), caption, type);
}

int ResMessageBoxCaption(HWND owner, const std::string& text, UINT captionId, UINT type) {
  return ShowMessageBox(owner, text, resources::LoadString(captionId), type);
}

int ResMessageBox(HWND owner, UINT textId, UINT captionId, UINT type) {
  return ShowMessageBox(owner, resources::LoadString(textId), resources::LoadString(captionId),
                        type);
}

std::string SystemErrorText(DWORD error) {
  const int err = ErrnoOf(error);
  if (!err) return {};
  char buffer[256];
  return strerror_r(err, buffer, sizeof buffer);
}

bool ShowLastErrorMessage(HWND owner, const std::string& caption) {
  const std::string text = SystemErrorText(platform::GetLastError());
  if (text.empty()) return false;
  ShowMessageBox(owner, text, caption, MB_ICONINFORMATION);
  return true;
}

bool ReportFileError(HWND owner, UINT captionId) {
  const std::string caption = resources::LoadString(captionId);
  if (platform::GetLastError() == ERROR_INVALID_NAME) {
    ShowMessageBox(owner, resources::LoadString(kStringInvalidNameCharacters), caption,
                   MB_ICONINFORMATION);
    return true;
  }
  return ShowLastErrorMessage(owner, caption);
}

}  // namespace foundation
