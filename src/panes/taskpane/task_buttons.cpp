/*
 * Draws the task pane's buttons and turns clicks on them into commands. Drawing records where a
 * button lies, and HitTest and Execute later judge the mouse point by that rectangle, so a button
 * has to be drawn before it is clicked. Execute either sends the button's command through the host
 * or opens a pop-up and sends what was chosen there. The widths add fixed margins to a text size
 * that must have been measured first.
 */
#include "panes/taskpane/task_buttons.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "foundation/controls/alpha_icons.h"
#include "foundation/controls/theme.h"
#include "foundation/util/ui_helpers.h"
#include "panes/taskpane/picora_states.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/icons.h"
#include "ui/menu.h"

namespace {

// Other offsets rest on the two icon sizes: the text offset 21 is 2 + 16 + 3, and the strip's 12
// and 28 are half of 24 and 24 + 4. They have to change together.
constexpr int kSmallIcon = 16;
constexpr int kNavIcon = 24;

QPen Pen(int sysColor) {
  return QPen(ui::ToQColor(ui::GetSysColor(sysColor)), 1);
}

// For horizontal or vertical lines given from left to right or top to bottom. Qt paints both ends,
// so the end is pulled in by one: x 10 to 15 paints 10 to 14, five pixels.
void Line(QPainter& dc, int x1, int y1, int x2, int y2) {
  // A Windows line leaves out its last point.
  if (x1 == x2)
    dc.drawLine(x1, y1, x2, y2 - 1);
  else
    dc.drawLine(x1, y1, x2 - 1, y2);
}

// The menu the owner frame shows on its own behalf: its placeholders filled first.
UINT TrackForHost(QMenu* menu, const QPoint& screen, QWidget* host) {
  if (auto* frame = dynamic_cast<ui::FrameWnd*>(host)) frame->OnShowPopupMenu(menu);
  return ui::TrackPopupMenu(menu, screen, host, ui::TPM_RETURNCMD);
}

// Restores the cursor when a command has run, however it ends.
struct WaitCursor {
  // Qt stacks override cursors, so each set needs one restore; the destructor gives it on an
  // exception too.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---- icons

QImage CTaskIconPainter::Load(UINT iconId, int size) const {
  QPixmap pixmap;
  // A zero low word goes straight to the fallback icon. If that fails as well, the null image
  // makes Draw paint nothing and the button shows its text alone.
  if (iconId & 0xFFFF) pixmap = ui::LoadIconPixmap(iconId & 0xFFFF, size);
  if (pixmap.isNull()) pixmap = ui::LoadIconPixmap(kFallbackIcon, size);
  if (pixmap.isNull()) return {};
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  // The callers' offsets count on exactly `size` pixels each way, so a 32 by 24 icon is squeezed
  // to 16 by 16, its proportions lost.
  if (image.width() != size || image.height() != size)
    image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

void CTaskIconPainter::Draw(QPainter& dc, const QImage& icon, int x, int y, int look) const {
  if (icon.isNull()) return;
  foundation::DrawBitmapAlphaBlend(dc, 0, 0, 0, 0, x, y, icon, look, false, 255);
}

// ---- the command button

std::string CDDBarButton::RemoveMnemonics(const std::string& text) {
  // Drops single ampersands, also one at the end, and keeps doubled ones as pairs: "A&&&B" becomes
  // "A&&B".
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      out += "&&";
      ++i;
    }
  }
  return out;
}

// The label is the second non-empty line of the command's string, or the first if there is just
// one: the lines "Copies the files" and "Copy" give "Copy".
std::string CDDBarButton::CommandLabel(UINT commandId) {
  if (!commandId) return {};
  const std::string entry = resources::LoadString(commandId);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= entry.size()) {
    const std::size_t end = std::min(entry.find('\n', start), entry.size());
    if (end > start) lines.push_back(entry.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() > 1 && !lines[1].empty()) return lines[1];
  return lines.empty() ? std::string() : lines[0];
}

CDDBarButton::CDDBarButton(UINT commandId, int category)
    : text_(RemoveMnemonics(CommandLabel(commandId))),
      commandId_(commandId),
      iconId_(commandId),
      category_(category) {}

// The text begins at 21, so 26 leaves 5 pixels after it: a text 60 wide makes a button of 86.
int CDDBarButton::GetWidth() const {
  return textSize_.cx + 26;
}

// When pressed, this moves the caller's rc by one pixel down and right, so that the icon and text
// drawn afterwards move along with the background.
void CDDBarButton::DrawHotBackground(QPainter& dc, RECT& rc, bool pressed) const {
  const COLORREF light = foundation::GetLightAccentColor();
  const COLORREF dark = foundation::GetDarkAccentColor();
  if (pressed) {
    rc.left += 1;
    rc.top += 1;
    rc.right += 1;
    rc.bottom += 1;
    foundation::FillGradientRect(dc, rc, dark, light, false);
  } else {
    foundation::FillGradientRect(dc, rc, light, dark, false);
  }
  dc.save();
  dc.setPen(Pen(ui::COLOR_HOTLIGHT));
  dc.setBrush(Qt::NoBrush);
  dc.drawRect(rc.left, rc.top, rc.right - rc.left - 1, rc.bottom - rc.top - 1);
  dc.restore();
}

void CDDBarButton::Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
                        bool storeRect) {
  // Has to come before DrawHotBackground, which may shift rc; otherwise the clickable area would
  // move with the pressed look.
  if (storeRect) rect_ = rc;
  if (hot_ && !disabled_) DrawHotBackground(dc, rc, pressed);
  const QImage icon = painter.Load(iconId_, kSmallIcon);
  const int look = disabled_ ? foundation::kLookGrey
                   : hot_    ? foundation::kLookDark
                             : foundation::kLookNormal;
  painter.Draw(dc, icon, rc.left + 2, (rc.top + rc.bottom - kSmallIcon) / 2, look);
  RECT textRect = rc;
  textRect.left += 21;
  dc.save();
  dc.setPen(Pen(disabled_ ? ui::COLOR_GRAYTEXT : ui::COLOR_BTNTEXT));
  ui::DrawText(dc, text_, textRect, ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX);
  dc.restore();
}

int CDDBarButton::HitTest(int x, int y) const {
  const bool inside = x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
  return inside ? kHitCommand : kHitOutside;
}

bool CDDBarButton::SendCommand(QWidget* host, UINT id) {
  if (!host || !(id & 0xFFFF)) return false;
  return ui::ExecuteCommand(ui::CommandStart(host), id & 0xFFFF);
}

void CDDBarButton::Execute(QWidget* host, QWidget*, int, int) {
  WaitCursor wait;
  if (!disabled_) SendCommand(host, commandId_);
}

// ---- the menu button

CDDBarMenuButton::CDDBarMenuButton(UINT commandId, int category, resources::MenuItem popup)
    : CDDBarButton(commandId, category), popup_(std::move(popup)) {}

// The base is built with command 0 and so has neither text nor icon; both are set here. commandId_
// stays 0, which marks a button that only opens its pop-up.
CDDBarMenuButton::CDDBarMenuButton(const std::string& text, int category, resources::MenuItem popup,
                                   UINT iconId)
    : CDDBarButton(0, category), popup_(std::move(popup)) {
  text_ = RemoveMnemonics(text);
  iconId_ = iconId;
}

// 8 more than a plain button, for the arrow; Draw and HitTest use the same 8.
int CDDBarMenuButton::GetWidth() const {
  return textSize_.cx + 34;
}

void CDDBarMenuButton::DrawArrow(QPainter& dc, int left, int middle, bool disabled) const {
  dc.save();
  dc.setPen(Pen(disabled ? ui::COLOR_GRAYTEXT : ui::COLOR_BTNTEXT));
  // Rows of 5, 3 and 1 pixels: with left at 100 they cover 100 to 104, 101 to 103 and 102.
  for (int i = 0; i < 3; ++i) {
    const int length = 5 - 2 * i;
    Line(dc, left + i, middle + i, left + i + length, middle + i);
  }
  dc.restore();
}

void CDDBarMenuButton::Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
                            bool storeRect) {
  // The base gets a copy of rc, so its pressed shift doesn't come back here and the arrow has to
  // be moved separately below.
  CDDBarButton::Draw(dc, rc, pressed, painter, storeRect);
  int left = rc.right - 8;
  int middle = (rc.top + rc.bottom) / 2 - 1;
  if (!disabled_) {
    if (commandId_ && hot_) {
      if (pressed) {
        ++left;
        ++middle;
      } else {
        dc.save();
        dc.setPen(Pen(ui::COLOR_HOTLIGHT));
        Line(dc, rect_.right - 11, rect_.top, rect_.right - 11, rect_.bottom);
        dc.restore();
      }
    } else if (pressed && hot_) {
      ++left;
      ++middle;
    }
  }
  DrawArrow(dc, left, middle, disabled_);
}

int CDDBarMenuButton::HitTest(int x, int y) const {
  if (CDDBarButton::HitTest(x, y) == kHitOutside) return kHitOutside;
  return x >= rect_.right - 8 ? kHitArrow : kHitCommand;
}

// With a null parent the menu belongs to the caller; with one, Qt deletes it along with the
// parent.
QMenu* CDDBarMenuButton::BuildPopup(QWidget* host, QWidget* parent) const {
  QMenu* menu = ui::BuildMenu(popup_.items, host, parent);
  if (menu) menu->setTitle(QString::fromStdString(RemoveMnemonics(popup_.text)));
  return menu;
}

void CDDBarMenuButton::Execute(QWidget* host, QWidget* list, int x, int y) {
  if (disabled_) return;
  const int part = HitTest(x, y);
  // A split button runs its command on the text part and does nothing for a point outside. A
  // button with command 0 passes this test by and opens its pop-up from either part.
  if (part != kHitArrow && commandId_) {
    if (part == kHitCommand) CDDBarButton::Execute(host, list, x, y);
    return;
  }
  const QPoint corner =
      list ? list->mapToGlobal(QPoint(rect_.left, rect_.bottom)) : QPoint(rect_.left, rect_.bottom);
  // A widget still holding the mouse from the press would keep the events the pop-up needs.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  std::unique_ptr<QMenu> menu(BuildPopup(host, nullptr));
  if (!menu) return;
  const UINT chosen = TrackForHost(menu.get(), corner, host);
  // Deleted before the command runs, so the menu isn't kept alive for as long as the command
  // takes.
  menu.reset();
  if (chosen) SendCommand(host, chosen);
}

// ---- the overflow button

CDDBarCustomizeButton::CDDBarCustomizeButton(QWidget* ownerList)
    : CDDBarButton(0, 0), ownerList_(ownerList) {}

void CDDBarCustomizeButton::DrawCustomize(QPainter& dc, RECT rc, bool pressed,
                                          const CTaskIconPainter&) {
  rect_ = rc;
  if (!hot_ || disabled_)
    ui::FillSolidRect(dc, rc, foundation::GetPaneBackgroundColor());
  else
    DrawHotBackground(dc, rc, pressed);
  dc.save();
  dc.setPen(QPen(Qt::black, 1));
  const int left = (rc.left + rc.right) / 2 - 2;
  const int middle = (rc.top + rc.bottom) / 2;
  for (int i = 0; i < 3; ++i) Line(dc, left + i, middle + i, left + i + 5 - 2 * i, middle + i);
  dc.restore();
}

// The caller owns the menu and, through it, the sub-menus, which get it as parent. Entries without
// a button are passed over.
QMenu* CDDBarCustomizeButton::BuildMenu(QWidget* host) const {
  auto* menu = new QMenu();
  for (CPicoraCommand* entry : items_) {
    if (!entry || !entry->button) continue;
    CDDBarButton* button = entry->button;
    if (auto* menuButton = dynamic_cast<CDDBarMenuButton*>(button)) {
      QMenu* sub = menuButton->BuildPopup(host, menu);
      if (!sub) continue;
      // Replaces the title BuildPopup set, since a split button's text comes from its command and
      // may differ from the pop-up's.
      sub->setTitle(QString::fromStdString(button->GetText()));
      QAction* action = menu->addMenu(sub);
      ui::SetCommandOf(action, button->GetCommandId());
      continue;
    }
    ui::AppendMenuItem(menu, button->GetCommandId(), button->GetText(), host);
  }
  return menu;
}

void CDDBarCustomizeButton::Execute(QWidget* host, QWidget*, int x, int y) {
  std::unique_ptr<QMenu> menu(BuildMenu(host));
  const QPoint screen = ownerList_ ? ownerList_->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  const UINT chosen = TrackForHost(menu.get(), screen, host);
  menu.reset();
  if (chosen) SendCommand(host, chosen);
}

// ---- the navigation strip's buttons

int CNavBarButton::GetWidth() const {
  return std::max(textSize_.cx + 8, 32);
}

// Takes the button as an argument so that CNavBarMenuButton, which doesn't derive from this class,
// can share it. The icon's height allows for the text: in a button 52 high with text 16 high it
// starts at (52 - 16) / 2 - 12 = 6.
void CNavBarButton::DrawNavFace(const CDDBarButton& button, QPainter& dc, const RECT& rc,
                                const CTaskIconPainter& painter) {
  const QImage icon = painter.Load(button.GetIconId(), kNavIcon);
  const int look = button.IsDisabled() ? foundation::kLookGrey
                   : button.IsHot()    ? foundation::kLookDark
                                       : foundation::kLookNormal;
  painter.Draw(dc, icon, (rc.left + rc.right) / 2 - 12,
               (rc.top + rc.bottom - button.GetTextSize().cy) / 2 - 12, look);
  RECT textRect = rc;
  textRect.top += 28;
  dc.save();
  dc.setPen(Pen(button.IsDisabled() ? ui::COLOR_GRAYTEXT : ui::COLOR_BTNTEXT));
  ui::DrawText(dc, button.GetText(), textRect,
               ui::DT_SINGLELINE | ui::DT_CENTER | ui::DT_VCENTER | ui::DT_NOPREFIX);
  dc.restore();
}

void CNavBarButton::Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
                         bool storeRect) {
  if (storeRect) rect_ = rc;
  if (hot_ && !disabled_) DrawHotBackground(dc, rc, pressed);
  DrawNavFace(*this, dc, rc, painter);
}

CNavBarMenuButton::CNavBarMenuButton(UINT id, resources::MenuItem popup)
    : CDDBarMenuButton(id, 0, std::move(popup)) {
  // The id was needed for label and icon; clearing it now makes Execute open the pop-up instead of
  // treating the button as split.
  commandId_ = 0;
}

int CNavBarMenuButton::GetWidth() const {
  return std::max(textSize_.cx + 16, 40);
}

void CNavBarMenuButton::Draw(QPainter& dc, RECT rc, bool pressed, const CTaskIconPainter& painter,
                             bool storeRect) {
  if (storeRect) rect_ = rc;
  if (hot_ && !disabled_) DrawHotBackground(dc, rc, pressed);
  CNavBarButton::DrawNavFace(*this, dc, rc, painter);
  int left = rc.right - 8;
  int middle = (rc.top + rc.bottom) / 2;
  if (pressed && hot_) {
    ++left;
    ++middle;
  }
  DrawArrow(dc, left, middle, disabled_);
}

// Leaves rect_ alone, so drawing the separator gives HitTest no area to find.
void CNavBarSeperator::Draw(QPainter& dc, RECT rc, bool, const CTaskIconPainter&, bool) {
  dc.save();
  dc.setPen(Pen(ui::COLOR_GRAYTEXT));
  Line(dc, rc.left, rc.top, rc.left, rc.bottom);
  dc.restore();
}
