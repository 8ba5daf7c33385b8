/*
 * Sends message boxes through one replaceable hook, with texts given by the caller or loaded from
 * the string table. Error reports start from the platform's last error, turn it into text and end
 * in the same ShowMessageBox call, so they have to run before anything else changes that error.
 */
#include "foundation/util/message_box.h"

#include <mutex>

#include "platform/last_error.h"
#include "resources/strings.h"

namespace foundation {
namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(g_hookLock);
  // After the swap the parameter holds the previous hook. Passing an empty function removes the
  // current one.
  std::swap(g_hook, hook);
  return hook;
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  // The hook is copied under the lock and called after its release. Called with the lock held, a
  // hook that opens another box or installs a hook would block on the same mutex.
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
  // The errno kept beside the last error names the cause more exactly than the number.
  const int err = error == platform::GetLastError() ? platform::GetLastErrno() : 0;
  return platform::ErrorText(error, err);
}

bool ShowLastErrorMessage(HWND owner, const std::string& caption) {
  const std::string text = SystemErrorText(platform::GetLastError());
  if (text.empty()) return false;
  ShowMessageBox(owner, text, caption, MB_ICONINFORMATION);
  // True means that there was a text to report; the box's own answer is dropped.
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
