#pragma once
// The common font dialog: a font (as its 60-byte record) and, with effects, its colour,
// chosen by the user. Tests answer it through a hook instead of the real dialog.
#include <functional>

#include "platform/wintypes.h"
#include "ui/logfont.h"

class QWidget;

namespace ui {

inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_EFFECTS = 0x00000100;

struct FontDialogRequest {
  QWidget* owner = nullptr;
  LOGFONT font;
  COLORREF color = 0;
  DWORD flags = 0;
};
struct FontDialogAnswer {
  int result = 2;  // IDOK or IDCANCEL
  LOGFONT font;
  COLORREF color = 0;
};
using FontDialogHook = std::function<FontDialogAnswer(const FontDialogRequest&)>;
// Installs `hook` (empty: the real dialog again) and answers the one it replaces.
FontDialogHook SetFontDialogHook(FontDialogHook hook);

class FontDialog {
 public:
  FontDialog(const LOGFONT& initial, COLORREF color, DWORD flags, QWidget* parent = nullptr);

  // IDOK with the choice taken, IDCANCEL with nothing changed.
  int DoModal();
  const LOGFONT& GetLogFont() const { return font_; }
  // The colour the dialog leaves (the initial one: the desktop's font dialog has none).
  COLORREF GetColor() const { return color_; }

 private:
  QWidget* parent_;
  LOGFONT font_;
  COLORREF color_;
  DWORD flags_;
};

}  // namespace ui
