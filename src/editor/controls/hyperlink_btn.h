#pragma once
// CHyperlinkBtn: an owner-drawn push button that looks like a link with an icon: a 32-bit
// alpha icon at the left, one line of text, a solid or gradient background, another text
// colour and an underlined (or bold) font while the pointer is over the text, a one-pixel
// pressed offset, and a posted note to the parent when the pointer enters or leaves the text.
// Only the text is sensitive (x from 20 to the text's extent) unless the button is bold.
#include <QFont>
#include <QImage>
#include <string>

#include "platform/wintypes.h"
#include "ui/controls/buttons.h"
#include "ui/messages.h"
#include "ui/owner_draw.h"

namespace editor {

// Posted to the parent window with wParam 0 and lParam = the button.
inline constexpr UINT WM_HYPERLINK_HOVER = ui::WM_USER + 1;
inline constexpr UINT WM_HYPERLINK_LEAVE = ui::WM_USER + 2;

class CHyperlinkBtn : public ui::Button {
 public:
  explicit CHyperlinkBtn(QWidget* parent = nullptr);

  // The text from the string table, then SetupText.
  void Setup(UINT iconId, UINT textId, int iconSize, int bold);
  // Text, icon (the program's alpha icon of exactly iconSize pixels, none otherwise), fonts
  // and the text's extent.
  void SetupText(UINT iconId, const std::string& text, int iconSize, int bold);
  void SetText(const std::string& text);
  void SetBackground(COLORREF a, COLORREF b);
  void SetTextColor(COLORREF colour) { textColor = colour; }
  void SetHoverColor(COLORREF colour) { hoverColor = colour; }

  virtual void DrawItem(const ui::DRAWITEMSTRUCT& item);

  const std::string& GetText() const { return text; }
  int GetTextExtent() const { return textExtent; }
  int GetIconSize() const { return iconSize; }
  bool HasIcon() const { return !icon.isNull(); }
  bool IsHovering() const { return hovering != 0; }
  bool IsPressed() const { return pressed != 0; }
  const QFont& GetNormalFont() const { return normalFont; }
  // Where the text starts: after the icon, or at x = 20 without one.
  int GetTextLeft() const { return HasIcon() ? iconSize + 25 : 20; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool InSensitiveArea(int x, int y) const;
  void MeasureText();
  void StopHovering();
  void Notify(UINT message);

  std::string text;
  COLORREF backgroundA, backgroundB;
  COLORREF textColor;
  COLORREF hoverColor = 0;
  QImage icon;
  QFont normalFont, hoverFont;
  int pressed = 0;
  int hovering = 0;
  int textExtent = 0;
  int bold = 0;
  int iconSize = 16;
};

}  // namespace editor
