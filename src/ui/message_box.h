#pragma once
// Message boxes by text or string id, with a caption, an icon and one of the standard
// button sets; the answer is the id of the button pressed (IDOK, IDYES, ...). A hook set
// by tests answers instead of showing the box.
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/wintypes.h"
#include "ui/messages.h"

class QWidget;

namespace ui {

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;

struct MessageBoxRequest {
  QWidget* owner = nullptr;
  std::string text;
  std::string caption;
  UINT type = MB_OK;
};

// Answers a message box without showing it; installed by tests. Returns the previous one.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// An empty caption shows the program's title.
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption = {},
               UINT type = MB_OK);
int MessageBox(QWidget* owner, UINT textId, UINT captionId = 0, UINT type = MB_OK);

// A box owned by a window given by its handle (null or a gone window: no owner).
int MessageBoxByHandle(HWND owner, const std::string& text, const std::string& caption, UINT type);

// Fills a message-box hook of the shape lower layers offer (a setter taking a function of
// a request with owner handle, text, caption and type) with ui::MessageBox, so that their
// boxes are shown by this layer (and answered by the test hook in tests). The application
// calls it at start-up, e.g. FillMessageBoxHook(foundation::SetMessageBoxHook).
template <class Setter>
void FillMessageBoxHook(Setter&& setHook) {
  setHook([](const auto& request) {
    return MessageBoxByHandle(request.owner, request.text, request.caption, request.type);
  });
}

// The button ids of a type's button set, in the order shown.
std::vector<int> MessageBoxButtons(UINT type);

}  // namespace ui
