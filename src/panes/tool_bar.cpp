/*
 * Shapes tool bar buttons from the flags in their command strings and keeps two program-wide
 * tables: which command an image of a loaded resource shows, and the 16 x 16 images added later.
 * LoadToolBar fills the first table; OnReset splits the string of each command, then sets label,
 * text display and drop-down menu. The bar paints its own background only in the classic look with
 * the gradient switched on. Both tables are function-level statics, so all bars share them, and
 * entries are never taken out again.
 */
#include "panes/tool_bar.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <algorithm>

#include "foundation/controls/theme.h"
#include "platform/utf8.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"

namespace {

// A command's string is read at most this many characters long.
constexpr size_t kMaxStringChars = 259;
// More digits than this name no sub-menu of any menu.
constexpr size_t kMaxIndexDigits = 4;

// Keyed by bitmap id, then by image index within that bitmap.
std::map<UINT, std::map<int, UINT>>& ImageCommands() {
  static std::map<UINT, std::map<int, UINT>> maps;
  return maps;
}

std::vector<QPixmap>& Images() {
  static std::vector<QPixmap> images;
  return images;
}

bool IsSplitDropDown(UINT id) {
  return std::find(std::begin(kSplitDropDownCommands), std::end(kSplitDropDownCommands), id) !=
         std::end(kSplitDropDownCommands);
}

}  // namespace

// Cuts at the first two line breaks and drops whatever follows a third. "Open a file\nOpen\nTD3"
// gives the prompt "Open a file", the label "Open" and the flags "TD3". hasFlags only says that a
// second break was there, so it is true for empty flags too.
ToolBarStringParts SplitToolBarString(const std::string& text) {
  const std::string_view s = platform::utf8::Left(text, kMaxStringChars);
  ToolBarStringParts parts;
  const size_t first = s.find('\n');
  parts.prompt = std::string(s.substr(0, first));
  if (first == std::string_view::npos) return parts;
  const size_t second = s.find('\n', first + 1);
  parts.label = std::string(s.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
  if (second == std::string_view::npos) return parts;
  parts.hasFlags = true;
  const std::string_view rest = s.substr(second + 1);
  parts.flags = std::string(rest.substr(0, rest.find('\n')));
  return parts;
}

// In "TD12" the "D" is at 1 and the digits end before 4, so two digits are read and the answer is
// 12.
int DropDownIndex(const std::string& flags) {
  const size_t d = flags.find('D');
  if (d == std::string::npos) return -1;
  size_t end = d + 1;
  while (end < flags.size() && flags[end] >= '0' && flags[end] <= '9') ++end;
  const size_t digits = end - d - 1;
  // The length is checked before std::stoi, which throws when a number does not fit an int.
  if (digits == 0 || digits > kMaxIndexDigits) return -1;
  return std::stoi(flags.substr(d + 1, digits));
}

CPicoraToolBar::CPicoraToolBar(UINT id, const std::string& caption, QWidget* target,
                               QWidget* parent)
    : ui::ToolBar(id, caption, target, parent), target_(target) {}

bool CPicoraToolBar::LoadToolBar(UINT resourceId) {
  if (!ui::ToolBar::LoadToolBar(resourceId)) return false;
  // Menus find every command's image through these maps (the images themselves are shared
  // by command already).
  const resources::ToolBar* t = resources::FindToolBar(resourceId);
  // When two buttons show the same image, the later one's command stays in the table. Separators
  // and buttons with a negative image index are left out.
  auto& map = ImageCommands()[t->bitmap];
  for (const auto& b : t->buttons)
    if (!(b.style & resources::TBBS_SEPARATOR) && b.image >= 0) map[b.image] = b.command;
  return true;
}

UINT CPicoraToolBar::CommandOfImage(UINT bitmap, int image) {
  // Uses find, because operator[] would add an entry for every unknown bitmap or image asked
  // about.
  const auto& maps = ImageCommands();
  const auto m = maps.find(bitmap);
  if (m == maps.end()) return 0;
  const auto c = m->second.find(image);
  return c == m->second.end() ? 0 : c->second;
}

void CPicoraToolBar::OnReset() {
  ui::ToolBar::OnReset();
  for (QAction* a : actions()) {
    const UINT id = ui::CommandOf(a);
    if (!id) continue;
    const ToolBarStringParts parts = SplitToolBarString(resources::LoadString(id));
    // Without a flags part or a label, the button stays as the base reset left it.
    if (!parts.hasFlags || parts.label.empty()) continue;
    a->setText(QString::fromStdString(parts.label));
    if (parts.flags.find('T') != std::string::npos) ShowTextLabel(id, true);
    if (parts.flags.find('D') == std::string::npos) continue;
    QToolButton* button = GetButton(id);
    const int index = DropDownIndex(parts.flags);
    // Stays null when the "D" has no usable number; SetDropDown is still called then, with no
    // menu.
    QMenu* menu = nullptr;
    // The frame fills a drop-down's placeholders (categories, editors, ...) as it opens.
    QPointer<ui::FrameWnd> frame = dynamic_cast<ui::FrameWnd*>(target_);
    // The hook can outlive the frame. The captured QPointer turns null when the frame is
    // destroyed, and is null from the start when the target is no FrameWnd, so the menu then opens
    // unfilled.
    const ui::PopupFillHook fill = [frame](QMenu* popup) {
      if (frame) frame->OnShowPopupMenu(popup);
    };
    // Tested before the index, so a number after this command's "D" has no effect, though the "D"
    // itself is needed to get here.
    if (id == CREATE)
      menu = ui::LoadPopupMenu(2, 3, target_, button, fill);
    else if (index >= 0)
      menu = ui::LoadPopupMenu(kDropDownMenu, index, target_, button, fill);
    SetDropDown(id, menu, IsSplitDropDown(id));
  }
}

void CPicoraToolBar::SetGradientBackground(int on) {
  gradientBackground_ = on;
  update();
}

int CPicoraToolBar::AddImages(const QPixmap& strip) {
  // A refused strip leaves the earlier offset of this bar unchanged.
  if (strip.isNull() || strip.width() < 16 || strip.height() < 16) return -1;
  auto& images = Images();
  imageOffset_ = int(images.size());
  // Only whole images from the top 16 rows are taken: a strip 40 pixels wide adds two and drops
  // the last 8 pixels. With 10 images already in the list they become 10 and 11, and the answer is
  // 10.
  for (int x = 0; x + 16 <= strip.width(); x += 16) images.push_back(strip.copy(x, 0, 16, 16));
  return imageOffset_;
}

const std::vector<QPixmap>& CPicoraToolBar::SharedImages() {
  return Images();
}

int CPicoraToolBar::IsCursorOnButton(UINT id) const {
  QToolButton* b = GetButton(id);
  if (!b || !b->isVisible()) return 0;
  // The pointer position is in screen coordinates, so it is mapped into the button before the test
  // against the button's own rectangle.
  return b->rect().contains(b->mapFromGlobal(QCursor::pos())) ? 1 : 0;
}

void CPicoraToolBar::MoveCursorToButton(UINT id) const {
  QToolButton* b = GetButton(id);
  if (b && b->isVisible()) QCursor::setPos(b->mapToGlobal(b->rect().center()));
}

void CPicoraToolBar::paintEvent(QPaintEvent* e) {
  // The themed look paints every bar alike (the visual style); the classic look may give a
  // bar a soft gradient of its own.
  if (foundation::IsThemedLook() || !gradientBackground_) {
    ui::ToolBar::paintEvent(e);
    return;
  }
  const QColor face = ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  const QColor light = ui::ToQColor(foundation::BlendColor(
      ui::GetSysColor(ui::COLOR_WINDOW), ui::GetSysColor(ui::COLOR_BTNFACE), 0.85));
  QPainter p(this);
  const QRect r = rect();
  // The lighter colour lies at the left or top edge and fades to the button face at the opposite
  // one.
  QLinearGradient g(r.topLeft(), gradientHorizontal_ ? r.topRight() : r.bottomLeft());
  g.setColorAt(0, light);
  g.setColorAt(1, face);
  p.fillRect(r, g);
}

void CPicoraToolBar::contextMenuEvent(QContextMenuEvent* e) {
  // While customizing, the event is accepted so that it goes no further; ignoring it below lets Qt
  // pass it on to the parent widget.
  if (IsCustomizing()) {
    QApplication::beep();
    e->accept();
    return;
  }
  // The frame offers its bar menu.
  e->ignore();
}
