/*
 * Stacks collapsible groups in one scrolled column, each a caption button followed by its attached
 * windows. A group's id is its index in the vector, and groups are never removed, so ids stay
 * valid. Clicks and calls change a group's flags first and then bring its widgets in line with
 * them. The layout ends in a stretch that keeps the groups at the top, and new captions must go in
 * before it.
 */
#include "foundation/controls/group_list_wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/draw.h"

namespace foundation {

namespace {

// Gives the "#rrggbb" form that style sheets take.
QString Hex(COLORREF c) {
  return ui::ToQColor(c).name();
}

CGroupListWnd::ColorSet DefaultColors() {
  CGroupListWnd::ColorSet colors{};
  // Entries not set below, the background among them, keep the window colour.
  colors.fill(ui::GetSysColor(ui::COLOR_WINDOW));
  colors[CGroupListWnd::kColorCaption] = ui::GetSysColor(ui::COLOR_BTNFACE);
  colors[CGroupListWnd::kColorCaptionText] = ui::GetSysColor(ui::COLOR_BTNTEXT);
  colors[CGroupListWnd::kColorCaptionHot] = ui::GetSysColor(ui::COLOR_3DLIGHT);
  colors[CGroupListWnd::kColorCaptionHotText] = ui::GetSysColor(ui::COLOR_HOTLIGHT);
  colors[CGroupListWnd::kColorBorder] = ui::GetSysColor(ui::COLOR_BTNSHADOW);
  return colors;
}

}  // namespace

CGroupListWnd::CGroupListWnd(QWidget* parent)
    : QScrollArea(parent),
      content_(new QWidget),
      layout_(new QVBoxLayout(content_)),
      colors_(DefaultColors()),
      captionHeight_(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight)) {
  setWindowTitle("!");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Lets the content follow the viewport's width, which is why no horizontal scroll bar is needed.
  setWidgetResizable(true);
  layout_->setContentsMargins(0, margin_, 0, 0);
  layout_->setSpacing(0);
  layout_->addStretch(1);
  // The scroll area takes ownership of the content widget, which was created without a parent.
  setWidget(content_);
  ApplyColors();
}

const CGroupListWnd::Group* CGroupListWnd::Find(int group) const {
  if (group < 0 || group >= int(groups_.size())) return nullptr;
  return &groups_[std::size_t(group)];
}

// The pointer leads into the vector, so do not keep it across AddGroup, which may move the groups.
CGroupListWnd::Group* CGroupListWnd::Find(int group) {
  if (group < 0 || group >= int(groups_.size())) return nullptr;
  return &groups_[std::size_t(group)];
}

int CGroupListWnd::AddGroup(const std::string& title) {
  const int id = int(groups_.size());
  Group group;
  group.caption = new QToolButton(content_);
  group.caption->setText(QString::fromStdString(title));
  group.caption->setCheckable(true);
  group.caption->setChecked(true);
  group.caption->setAutoRaise(true);
  group.caption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  group.caption->setArrowType(Qt::DownArrow);
  group.caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  group.caption->setFixedHeight(CaptionHeightFor(group.caption));
  // Captures the id, not a Group pointer, because the vector may reallocate. The clicked signal
  // comes from clicks and not from setChecked, so ApplyGroup does not call back into this.
  connect(group.caption, &QToolButton::clicked, this, [this, id](bool on) { ExpandGroup(id, on); });
  // Before the closing stretch.
  layout_->insertWidget(layout_->count() - 1, group.caption);
  groups_.push_back(group);
  // Styles the new caption, which has to be in the vector by now to be reached.
  ApplyColors();
  return id;
}

bool CGroupListWnd::AttachChild(int group, QWidget* child) {
  Group* g = Find(group);
  if (!g || !child) return false;
  child->setParent(content_);
  // After the group's caption and the windows attached before.
  int at = layout_->indexOf(g->caption) + 1 + int(g->children.size());
  // If group 0 has its caption at 0 and windows at 1 and 2, the next goes in at 3, pushing group
  // 1's caption down.
  layout_->insertWidget(at, child);
  g->children.push_back(child);
  // setParent hid the window; this shows it again if the group is visible and open.
  ApplyGroup(*g);
  return true;
}

void CGroupListWnd::ApplyGroup(Group& group) {
  group.caption->setVisible(group.visible);
  group.caption->setChecked(group.expanded);
  group.caption->setArrowType(group.expanded ? Qt::DownArrow : Qt::RightArrow);
  // A window needs both flags, so a hidden group remembers whether it was folded and comes back
  // that way.
  for (QWidget* child : group.children) child->setVisible(group.visible && group.expanded);
  content_->adjustSize();
}

bool CGroupListWnd::SetGroupVisible(int group, bool visible, bool withChildren) {
  Group* g = Find(group);
  if (!g || g->visible == visible) return false;
  g->visible = visible;
  if (withChildren) {
    ApplyGroup(*g);
  } else {
    // The windows stay as they are for now, but the flag is stored, so the next ApplyGroup, as
    // from ExpandGroup, applies it to them too.
    g->caption->setVisible(visible);
  }
  return true;
}

bool CGroupListWnd::IsGroupVisible(int group) const {
  const Group* g = Find(group);
  // Answers the stored flag, which can be true while the list itself is not on screen.
  return g && g->visible;
}

void CGroupListWnd::ExpandGroup(int group, bool expand) {
  Group* g = Find(group);
  if (!g) return;
  g->expanded = expand;
  ApplyGroup(*g);
}

bool CGroupListWnd::IsGroupExpanded(int group) const {
  const Group* g = Find(group);
  return g && g->expanded;
}

QToolButton* CGroupListWnd::GetCaptionButton(int group) const {
  const Group* g = Find(group);
  return g ? g->caption : nullptr;
}

void CGroupListWnd::SetColors(const ColorSet& colors) {
  colors_ = colors;
  ApplyColors();
}

int CGroupListWnd::CaptionHeightFor(const QToolButton* caption) const {
  // The height asked for, unless the caption's bold text needs more (a font covering
  // Chinese is taller than the one the height was chosen for).
  QFont bold = caption->font();
  // The style sheet draws captions bold, so a bold copy of the font is measured. With 20 asked for
  // and bold text 22 high, the caption gets 24.
  bold.setBold(true);
  return std::max(captionHeight_, QFontMetrics(bold).height() + 2);
}

void CGroupListWnd::SetCaptionHeight(int height) {
  // Keeps the height asked for, even where a caption ends up taller.
  captionHeight_ = height;
  for (Group& g : groups_) g.caption->setFixedHeight(CaptionHeightFor(g.caption));
}

void CGroupListWnd::SetMargin(int margin) {
  margin_ = margin;
  layout_->setContentsMargins(0, margin, 0, 0);
}

void CGroupListWnd::ApplyColors() {
  // Without this the palette's window colour would not be painted on the content widget.
  content_->setAutoFillBackground(true);
  QPalette palette = content_->palette();
  palette.setColor(QPalette::Window, ui::ToQColor(colors_[kColorBackground]));
  content_->setPalette(palette);
  const QString style = QString(
                            "QToolButton { background: %1; color: %2; border-bottom: 1px solid %5;"
                            " text-align: left; font-weight: bold; }"
                            "QToolButton:hover { background: %3; color: %4; }")
                            .arg(Hex(colors_[kColorCaption]), Hex(colors_[kColorCaptionText]),
                                 Hex(colors_[kColorCaptionHot]), Hex(colors_[kColorCaptionHotText]),
                                 Hex(colors_[kColorBorder]));
  for (Group& g : groups_) g.caption->setStyleSheet(style);
}

}  // namespace foundation
