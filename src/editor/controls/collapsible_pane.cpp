/*
 * Draws a scrolling column of captioned, collapsible groups that hold hosted widgets, and handles
 * mouse, wheel and keyboard for them. Groups and window items live in one tree, are addressed by
 * id and are laid out in content coordinates, from which scrollPos is subtracted to get widget
 * coordinates. Painting is also the layout step: paintEvent walks the tree, each Draw records the
 * rectangle that HitTest reads later, and window items move their widgets into place. A change of
 * height must be followed by UpdateScrollBar, and the hot, pressed and focus ids must name live
 * items or kNone.
 */
#include "editor/controls/collapsible_pane.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "editor/controls/drawing_helpers.h"
#include "foundation/controls/alpha_icons.h"
#include "foundation/util/dialog_font.h"
#include "foundation/util/window_helpers.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/messages.h"

namespace editor {

namespace {

constexpr UINT kCollapsedIcon = 3600;
constexpr UINT kExpandedIcon = 3601;

int Height(const RECT& r) {
  return r.bottom - r.top;
}

// Each channel round(f x a + (1 - f) x b), at most 255.
COLORREF Mix(COLORREF a, COLORREF b, double f) {
  // f is the weight of the first colour: channels 100 and 0 with f = 0.7 give 70. Only the upper
  // end is limited, so f has to stay within 0 to 1.
  const auto channel = [f](int x, int y) {
    return BYTE(std::min(255L, std::lround(f * x + (1.0 - f) * y)));
  };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

PaneColorBlock Block(int twoTone, COLORREF start, COLORREF end, COLORREF body, COLORREF c5,
                     COLORREF c6, COLORREF caption, COLORREF hot) {
  PaneColorBlock b;
  b.twoTone = twoTone;
  b.gradientStart = start;
  b.gradientEnd = end;
  b.body = body;
  b.colour5 = c5;
  b.colour6 = c6;
  // A fixed grey for every block made here; the system colour scheme replaces it afterwards.
  b.greyText = RGB(127, 127, 127);
  b.caption = caption;
  b.hotCaption = hot;
  return b;
}

// The fixed schemes 1 to 3: the background's ends, the ordinary block and the special
// block's colours (one tone, a white caption).
struct FixedScheme {
  // The rows below are filled by position, so a field added or moved here must be moved in each
  // row as well.
  COLORREF top, bottom;
  int twoTone;
  COLORREF start, end, body, colour5, colour6, caption, hotCaption;
  COLORREF specialStart, specialEnd, specialBody, specialHotCaption;
};

constexpr FixedScheme kFixedSchemes[] = {
    {RGB(123, 162, 231), RGB(99, 117, 214), 1, RGB(255, 255, 255), RGB(198, 211, 247),
     RGB(214, 223, 247), RGB(33, 93, 198), RGB(66, 142, 255), RGB(33, 93, 198), RGB(66, 142, 255),
     RGB(0, 73, 181), RGB(41, 93, 206), RGB(239, 243, 254), RGB(67, 142, 255)},
    {RGB(203, 216, 172), RGB(165, 189, 132), 0, RGB(255, 252, 236), RGB(224, 231, 184),
     RGB(246, 246, 236), RGB(86, 102, 45), RGB(114, 146, 29), RGB(86, 102, 45), RGB(114, 146, 29),
     RGB(119, 140, 64), RGB(150, 168, 103), RGB(246, 246, 236), RGB(224, 231, 184)},
    {RGB(196, 200, 212), RGB(177, 179, 200), 0, RGB(255, 255, 255), RGB(214, 215, 224),
     RGB(240, 241, 245), RGB(63, 61, 61), RGB(126, 124, 124), RGB(63, 61, 61), RGB(126, 124, 124),
     RGB(119, 119, 146), RGB(180, 182, 199), RGB(240, 241, 245), RGB(230, 230, 230)},
};

}  // namespace

// ---- items
// ---------------------------------------------------------------------------------------

PaneItem::PaneItem(CCollapsiblePane* owner, const PaneColorBlock& block)
    : pane(owner),
      focusable(owner->ItemsFocusable()),
      visible(owner->ChildrenShown()),
      colours(block),
      noBody(owner->GetNoBody()) {}

// Returns whether the state changed; PaneWindowItem relies on that to touch its widget only on a
// real change.
bool PaneItem::SetVisible(bool on) {
  if (IsVisible() == on) return false;
  visible = on ? 1 : 0;
  return true;
}

// Works in content coordinates on the rectangle of the last Draw, with right and bottom excluded.
// Children of a collapsed group may keep an old rectangle, which is why the pane's HitTest skips
// such groups.
bool PaneItem::HitTest(int x, int y) const {
  return focusable && visible && x >= rect.left && x < rect.right && y >= rect.top &&
         y < rect.bottom;
}

PaneGroup::PaneGroup(CCollapsiblePane* owner, const PaneColorBlock& block, std::string text,
                     const QImage& picture)
    : PaneItem(owner, block),
      caption(std::move(text)),
      expandedIcon(ui::LoadAlphaIconImage(kExpandedIcon, 16, 16)),
      collapsedIcon(ui::LoadAlphaIconImage(kCollapsedIcon, 16, 16)),
      image(picture) {}

// The height by which a tall picture pushes the header down. With a header of 25 and a picture of
// 32 it is 8: the header covers rows 8 to 32 of the group, and Draw puts the picture at row 1, so
// both end on the same row.
int PaneGroup::ImageShift() const {
  const int h = pane->GetHeaderHeight();
  return !image.isNull() && image.height() > h ? image.height() - h + 1 : 0;
}

RECT PaneGroup::GetSize() const {
  int height = pane->GetHeaderHeight() + ImageShift();
  if (expanded) {
    for (const int child : pane->ChildrenOf(id)) height += Height(pane->ItemOf(child)->GetSize());
    // One more row for the body's lower border. A header of 25 with children of 40 and 60 gives
    // 126 when expanded and 25 when collapsed.
    height += 1;
  }
  return RECT{0, 0, pane->ClientWidth(), height};
}

// Walks the node's full child list rather than ChildrenOf, which leaves out hidden items and so
// could never bring them back. Only a repaint is requested here; the callers update the scroll
// bar, because the group's height has changed.
void PaneGroup::SetExpanded(bool on) {
  expanded = on ? 1 : 0;
  if (const PaneNode* node = pane->GetTree().Find(id))
    for (const int child : node->children)
      if (PaneItem* item = pane->ItemOf(child)) item->SetVisible(on && pane->ChildrenShown());
  pane->update();
}

void PaneGroup::Activate() {
  if (collapsible) SetExpanded(!expanded);
}

// Rounds the two upper corners only. The clip joins a rounded rectangle of radius c / 2 with a
// plain one that starts c rows lower and squares off the bottom, so the header meets the body
// without notches.
void PaneGroup::DrawHeader(QPainter& dc, const RECT& header) {
  const int c = pane->GetCorner();
  QPainterPath clip;
  clip.addRoundedRect(
      QRectF(header.left, header.top, header.right + 1 - header.left, header.bottom - header.top),
      c / 2.0, c / 2.0);
  QPainterPath square;
  square.addRect(QRectF(header.left, header.top + c, header.right - header.left,
                        header.bottom - header.top - c));
  dc.save();
  dc.setClipPath(clip.united(square));
  if (colours.twoTone) {
    // The left half is solid and the gradient starts in the middle from that same colour, so no
    // seam shows. For a header from 10 to 210 the gradient begins at 110.
    const int middle = (header.left + header.right) / 2;
    ui::FillSolidRect(dc, RECT{header.left, header.top, middle, header.bottom},
                      colours.gradientStart);
    ui::GradientFill(dc, RECT{middle, header.top, header.right, header.bottom},
                     colours.gradientStart, colours.gradientEnd);
  } else {
    ui::GradientFill(dc, header, colours.gradientStart, colours.gradientEnd);
  }
  dc.restore();
}

void PaneGroup::Draw(QPainter& dc, int left, int top, int right, int bottom) {
  DCSelectionSaver saver;
  saver.Save(dc);
  const int h = pane->GetHeaderHeight();
  const int c = pane->GetCorner();
  const int shift = ImageShift();
  RECT header{left, top + shift, right, top + shift + h};
  const RECT inner{header.left + c, header.top, header.right - c, header.bottom};
  // Only the header without its corner columns takes the mouse; the part of a tall picture above
  // it and the body do not. The children need this, since a rectangle over the whole group would
  // win over theirs in HitTest.
  rect = inner;
  const bool hot = (flags & kFlagHot) != 0;

  const std::vector<int> children = pane->ChildrenOf(id);
  if (expanded && !children.empty() && !noBody) {
    dc.setPen(QPen(Qt::white, 1));
    dc.setBrush(ui::ToQColor(colours.body));
    // The outline starts on the header's last row, which DrawHeader then paints over, and ends on
    // row bottom - 1, the extra row counted in GetSize. The body therefore has to be drawn before
    // the header.
    dc.drawRect(QRect(left, inner.bottom - 1, right - left - 1, bottom - inner.bottom));
  }
  DrawHeader(dc, header);

  const int middle = (header.top + header.bottom) / 2;
  if (collapsible) {
    const QImage& mark = expanded ? expandedIcon : collapsedIcon;
    // The 16-pixel mark ends 5 pixels before the right edge and is centred on the header by the
    // offset of 8.
    if (!mark.isNull())
      foundation::DrawAlphaBitmap(dc, 0, 0, 16, 16, right - 21, middle - 8, mark,
                                  foundation::kLookNormal, false);
  }

  RECT text = inner;
  // The extra 24 pixels keep the caption clear of the picture at the header's left end.
  text.left += 2 * c + (image.isNull() ? 0 : 24);
  dc.setFont(pane->CaptionFont());
  // A group that cannot collapse does not react to a click, so it gets no hot colour either.
  dc.setPen(ui::ToQColor(hot && collapsible ? colours.hotCaption : colours.caption));
  ui::DrawText(dc, caption, text,
               ui::DT_END_ELLIPSIS | ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX);

  if ((flags & kFlagFocused) && collapsible)
    ui::DrawFocusRect(dc, RECT{inner.left - 2, inner.top + 2, inner.right + 2, inner.bottom - 2});

  if (!image.isNull()) {
    // A picture taller than the header stands on the header's bottom edge and rises above it; a
    // smaller one is centred.
    const int y = image.height() > h ? header.bottom - image.height() : middle - image.height() / 2;
    foundation::DrawAlphaBitmap(
        dc, 0, 0, 0, 0, header.left, y, image,
        hot && collapsible ? foundation::kLookDark : foundation::kLookNormal, false);
  }
  saver.Restore();

  int y = header.bottom;
  for (const int child : children) {
    PaneItem* item = pane->ItemOf(child);
    const int height = Height(item->GetSize());
    // The children sit one pixel inside the side borders. A collapsed group can still have visible
    // children, because a window added while it is collapsed keeps its item visible; OnHidden then
    // keeps the widget off the screen.
    if (expanded)
      item->Draw(dc, left + 1, y, right - 1, y + height);
    else
      item->OnHidden();
    y += height;
  }
}

PaneWindowItem::PaneWindowItem(CCollapsiblePane* owner, const PaneColorBlock& block,
                               QWidget* hosted)
    : PaneItem(owner, block), window(hosted) {}

// Touches the widget only when the item's state changes, so repeated calls do not undo what Draw
// or OnHidden did to it.
bool PaneWindowItem::SetVisible(bool on) {
  if (!PaneItem::SetVisible(on)) return false;
  if (window) window->setVisible(on);
  return true;
}

void PaneWindowItem::Draw(QPainter&, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  if (!window) return;
  // The painter's translation does not move child widgets, so the scroll offset is subtracted by
  // hand: an item at content row 300 with a scroll of 120 is placed at 180. The rectangle stored
  // above stays in content coordinates for HitTest.
  const QRect place(left, top - pane->ScrollPosForItems(), right - left, bottom - top);
  if (window->geometry() != place) window->setGeometry(place);
  // Needed for a window added to a collapsed group: its item already counts as visible, so
  // expanding changes nothing in SetVisible and the widget is first shown here.
  if (!window->isVisible()) window->show();
}

void PaneWindowItem::OnHidden() {
  if (window) window->hide();
}

// The height comes from the widget itself and Draw gives the same height back, so resizing the
// widget resizes its row; the width is replaced by the pane's.
RECT PaneWindowItem::GetSize() const {
  return window ? RECT{0, 0, window->width(), window->height()} : RECT{};
}

// ---- the pane -----------------------------------------------------------------------------------

CCollapsiblePane::CCollapsiblePane(QWidget* parent)
    : QWidget(parent),
      ui::Window(this),
      headerHeight(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight)),
      captionFont(foundation::DefaultGuiFont()),
      scrollBar(new QScrollBar(Qt::Vertical, this)) {
  captionFont.setWeight(QFont::Bold);
  // Qt no longer clears the background, so paintEvent has to fill the area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, Qt reports moves only while a button is down and captions would not light up
  // under the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  scrollBar->hide();
  ui::ForwardVerticalScroll(scrollBar, this, [this] { return scrollPos; });
  // Ends in Refresh, which uses the scroll bar, so the bar must already exist. Scheme 0 selects
  // the system colours.
  SetColorScheme(0);
}

CCollapsiblePane::~CCollapsiblePane() {
  // Every item goes with the pane; the hosted windows are the pane's children and go with it.
  if (const PaneNode* root = tree.Find(PaneItemTree::kRootId))
    while (!root->children.empty()) tree.Remove(root->children.back());
}

const ui::MessageMap& CCollapsiblePane::BaseMap() {
  static const auto map = ui::MessageMap::For<CCollapsiblePane>(ui::Window::BaseMap())
                              .Message(ui::WM_VSCROLL, &CCollapsiblePane::OnVScroll);
  return map;
}

bool CCollapsiblePane::Create(QWidget* parent) {
  setParent(parent);
  setObjectName(QStringLiteral("!"));
  SetDlgCtrlID(kControlId);
  setGeometry(0, 0, 0, 0);
  // Changing the parent hides a Qt widget, so it is shown again explicitly. Its size stays zero
  // until the owner lays it out.
  show();
  return true;
}

PaneGroup* CCollapsiblePane::GroupOf(int id) const {
  PaneItem* item = tree.ItemOf(id);
  // The kind is checked before the cast, so an unknown id or a window item's id gives null and
  // callers need no test of their own.
  return item && item->GetKind() == PaneItem::kKindGroup ? static_cast<PaneGroup*>(item) : nullptr;
}

int CCollapsiblePane::AddGroup(const std::string& caption, bool isSpecial, const QImage& image,
                               int afterId) {
  auto group = std::make_unique<PaneGroup>(this, isSpecial ? special : ordinary, caption, image);
  PaneGroup* made = group.get();
  const int id = tree.Add(PaneItemTree::kRootId, std::move(group), afterId);
  // The id is known only after the tree has taken ownership, hence the raw pointer kept from
  // before the move. It must be set before UpdateScrollBar, because the group finds its own
  // children through it when it is measured.
  made->SetId(id);
  UpdateScrollBar();
  return id;
}

int CCollapsiblePane::AddGroup(UINT stringId, bool isSpecial, const QImage& image, int afterId) {
  return AddGroup(resources::LoadString(stringId), isSpecial, image, afterId);
}

int CCollapsiblePane::AddWindow(int groupId, QWidget* window) {
  PaneGroup* group = GroupOf(groupId);
  if (!group || !window) return 0;
  // Reparenting comes first because it hides the widget; the visibility set below would be lost
  // otherwise. The pane owns the widget from here on.
  window->setParent(this);
  auto item = std::make_unique<PaneWindowItem>(this, ordinary, window);
  // Read while item still owns the object; after the move into the tree the pointer is empty.
  window->setVisible(item->IsVisible() && group->IsExpanded());
  const int id = tree.Add(groupId, std::move(item), 0);
  UpdateScrollBar();
  update();
  return id;
}

// Visible children only, in tree order. Code that must also reach hidden items reads the node's
// child list directly.
std::vector<int> CCollapsiblePane::ChildrenOf(int id) const {
  std::vector<int> shown;
  if (const PaneNode* node = tree.Find(id))
    for (const int child : node->children)
      if (const PaneItem* item = tree.ItemOf(child); item && item->IsVisible())
        shown.push_back(child);
  return shown;
}

bool CCollapsiblePane::ShowItem(int id, bool visible, bool withChildren) {
  PaneItem* item = tree.ItemOf(id);
  if (!item) return false;
  // The children's changes do not count in the result: showing a group that is already visible
  // returns false even if some of its children appeared.
  if (withChildren && item->GetKind() == PaneItem::kKindGroup)
    for (const int child : tree.Find(id)->children)
      if (PaneItem* c = tree.ItemOf(child)) c->SetVisible(visible);
  const bool changed = item->SetVisible(visible);
  Refresh();
  return changed;
}

bool CCollapsiblePane::IsItemVisible(int id) const {
  const PaneItem* item = tree.ItemOf(id);
  return item && item->IsVisible();
}

void CCollapsiblePane::SetGroupExpanded(int id, bool expanded) {
  if (PaneGroup* group = GroupOf(id)) {
    group->SetExpanded(expanded);
    UpdateScrollBar();
  }
}

bool CCollapsiblePane::IsGroupExpanded(int id) const {
  const PaneGroup* group = GroupOf(id);
  return group && group->IsExpanded();
}

void CCollapsiblePane::RemoveItem(int id) {
  const PaneNode* node = tree.Find(id);
  if (!node || id == PaneItemTree::kRootId) return;
  // The hot, pressed and focus ids must not outlive their items (the next key would use them).
  std::vector<int> gone{id};
  // Collects the whole subtree, with the vector serving as its own queue. The loop uses an index
  // because insert may reallocate and would invalidate iterators.
  for (std::size_t i = 0; i < gone.size(); ++i)
    if (const PaneNode* n = tree.Find(gone[i]))
      gone.insert(gone.end(), n->children.begin(), n->children.end());
  for (const int removed : gone) {
    if (hotId == removed) hotId = kNone;
    if (pressedId == removed) pressedId = kNone;
    if (focusId == removed) focusId = kNone;
    // The widget is a child of the pane, not of the item, so it would stay on screen after its
    // item has gone.
    if (auto* window = dynamic_cast<PaneWindowItem*>(tree.ItemOf(removed)))
      if (window->GetWindow()) window->GetWindow()->hide();
  }
  tree.Remove(id);
  // Refresh does nothing while the pane is frozen, so the scroll range is brought up to date
  // separately.
  UpdateScrollBar();
  Refresh();
}

void CCollapsiblePane::Refresh() {
  if (frozen) return;
  update();
  UpdateScrollBar();
}

// ---- colours ----------------------------------------------------------------------------------

void CCollapsiblePane::SetColorScheme(int scheme) {
  gradientBackground = 1;
  noBody = 0;
  switch (scheme) {
    case 1:
    case 2:
    case 3: {
      const FixedScheme& f = kFixedSchemes[scheme - 1];
      backgroundTop = f.top;
      backgroundBottom = f.bottom;
      ordinary =
          Block(f.twoTone, f.start, f.end, f.body, f.colour5, f.colour6, f.caption, f.hotCaption);
      // Starts as a copy, so whatever is not set below, such as colour5, colour6 and greyText, is
      // shared with the ordinary block.
      special = ordinary;
      special.twoTone = 0;
      special.gradientStart = f.specialStart;
      special.gradientEnd = f.specialEnd;
      special.body = f.specialBody;
      special.caption = RGB(255, 255, 255);
      special.hotCaption = f.specialHotCaption;
      break;
    }
    // Every number other than 1 to 3 ends up here and derives its colours from the system palette
    // as it is now; a later palette change needs another call.
    default: {
      using foundation::LightenColor;
      const COLORREF desktop = ui::GetSysColor(ui::COLOR_BACKGROUND);
      const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
      const COLORREF text = Mix(highlight, ui::GetSysColor(ui::COLOR_WINDOWTEXT), 0.7);
      backgroundTop = LightenColor(desktop, 0.5);
      backgroundBottom = LightenColor(desktop, 0.25);
      ordinary = Block(1, RGB(255, 255, 255),
                       LightenColor(ui::GetSysColor(ui::COLOR_GRADIENTACTIVECAPTION), 0.25),
                       LightenColor(desktop, 0.75), text, highlight, text, highlight);
      ordinary.greyText = ui::GetSysColor(ui::COLOR_GRAYTEXT);
      special = ordinary;
      special.twoTone = 0;
      const COLORREF inactive =
          LightenColor(ui::GetSysColor(ui::COLOR_GRADIENTINACTIVECAPTION), 0.25);
      special.gradientStart = Mix(desktop, inactive, 0.5);
      special.gradientEnd = Mix(desktop, inactive, 0.75);
      special.body = LightenColor(desktop, 0.9);
      special.caption = RGB(255, 255, 255);
      special.hotCaption = highlight;
      break;
    }
  }
  Refresh();
}

void CCollapsiblePane::SetColors(const std::array<DWORD, 26>& v) {
  gradientBackground = int(v[0]);
  backgroundTop = v[1];
  backgroundBottom = v[2];
  noBody = int(v[3]);
  // Each block takes eleven values in a row after the four for the background: the ordinary one 4
  // to 14, the special one 15 to 25, 26 in all. The special caption, for example, is v[15 + 8],
  // that is v[23].
  const auto block = [&v](std::size_t at) {
    PaneColorBlock b;
    b.image = int(v[at]);
    b.twoTone = int(v[at + 1]);
    b.gradientStart = v[at + 2];
    b.gradientEnd = v[at + 3];
    b.body = v[at + 4];
    b.colour5 = v[at + 5];
    b.colour6 = v[at + 6];
    b.greyText = v[at + 7];
    b.caption = v[at + 8];
    b.hotCaption = v[at + 9];
    b.reserved = int(v[at + 10]);
    return b;
  };
  ordinary = block(4);
  special = block(15);
  Refresh();
}

// ---- layout and painting ------------------------------------------------------------------------

int CCollapsiblePane::ClientWidth() const {
  return width() - (scrollBar->isVisible() ? scrollBar->width() : 0);
}

int CCollapsiblePane::GetContentHeight() const {
  // One margin above the first item and one after each. With a margin of 10, items of 100 and 50
  // give 10 + 110 + 60 = 180.
  int height = margin;
  for (const int id : ChildrenOf(PaneItemTree::kRootId))
    height += Height(tree.ItemOf(id)->GetSize()) + margin;
  return height;
}

void CCollapsiblePane::paintEvent(QPaintEvent*) {
  // While frozen, hosted windows are not moved either, since placing them is part of painting.
  if (frozen) return;
  QPainter dc(this);
  const RECT client{0, 0, ClientWidth(), height()};
  dc.translate(0, -scrollPos);
  // Covers the whole content, not just the visible part, so the gradient scrolls along with the
  // items; short content still fills the window.
  const RECT area{0, 0, client.right, std::max(height(), GetContentHeight())};
  if (gradientBackground)
    ui::GradientFill(dc, area, backgroundTop, backgroundBottom, true);
  else
    ui::FillSolidRect(dc, area, backgroundTop);
  int y = margin;
  const PaneNode* root = tree.Find(PaneItemTree::kRootId);
  // Uses the full child list instead of ChildrenOf, because hidden items need their OnHidden call
  // as well.
  for (const int id : root->children) {
    PaneItem* item = tree.ItemOf(id);
    if (!item->IsVisible()) {
      item->OnHidden();
      continue;
    }
    const int h = Height(item->GetSize());
    item->Draw(dc, margin, y, client.right - margin, y + h);
    y += h + margin;
  }
}

void CCollapsiblePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateScrollBar();
}

void CCollapsiblePane::UpdateScrollBar() {
  const int content = GetContentHeight();
  scrollMax = std::max(0, content - 1);
  scrollPage = height();
  // True exactly when the content is higher than the window: content 180 in a height of 180 needs
  // no bar, since 180 <= 179 fails, while 181 does.
  const bool needed = scrollPage <= scrollMax;
  if (!needed) {
    scrollPos = 0;
  } else {
    // Collapsing a group can leave the position past the new end: at 300 with a height of 200,
    // content shrinking from 500 to 350 pulls it back to 150.
    scrollPos = std::clamp(scrollPos, 0, std::max(0, content - scrollPage));
  }
  const int barWidth = scrollBar->sizeHint().width();
  scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
  // The range holds top positions, not content rows, so its maximum is the content height less one
  // page. scrollPos is already final here, as changing the bar can emit signals at once.
  scrollBar->setRange(0, std::max(0, content - scrollPage));
  scrollBar->setPageStep(std::max(1, scrollPage));
  scrollBar->setValue(scrollPos);
  scrollBar->setVisible(needed);
}

void CCollapsiblePane::ScrollTo(int position) {
  const int top = std::max(0, GetContentHeight() - height());
  // Callers may pass a position outside the content, such as one line above the top; it is brought
  // into range here.
  scrollPos = std::clamp(position, 0, top);
  scrollBar->setValue(scrollPos);
  update();
}

LRESULT CCollapsiblePane::OnVScroll(WPARAM wParam, LPARAM) {
  // The low word holds the scroll code and, for thumb tracking, the high word the position, which
  // therefore cannot exceed 65535. Other codes are ignored.
  switch (LOWORD(DWORD(wParam))) {
    case ui::SB_LINEUP:
      ScrollTo(scrollPos - kLineStep);
      break;
    case ui::SB_LINEDOWN:
      ScrollTo(scrollPos + kLineStep);
      break;
    case ui::SB_PAGEUP:
      ScrollTo(scrollPos - height());
      break;
    case ui::SB_PAGEDOWN:
      ScrollTo(scrollPos + height());
      break;
    case ui::SB_THUMBTRACK:
      ScrollTo(HIWORD(DWORD(wParam)));
      break;
    default:
      break;
  }
  return 0;
}

void CCollapsiblePane::wheelEvent(QWheelEvent* event) {
  // One line per message, whatever the delta.
  const int delta = event->angleDelta().y();
  // The wheel goes through the same message as the bar, so both share the clamping in ScrollTo. A
  // negative delta scrolls down.
  if (delta != 0) SendMessage(ui::WM_VSCROLL, delta < 0 ? ui::SB_LINEDOWN : ui::SB_LINEUP, 0);
  event->accept();
}

// ---- mouse
// ---------------------------------------------------------------------------------------

int CCollapsiblePane::HitTest(int x, int y) const {
  // From widget to content coordinates, in which the item rectangles are stored: row 180 with a
  // scroll of 120 is looked up as 300.
  y += scrollPos;
  const PaneNode* root = tree.Find(PaneItemTree::kRootId);
  for (const int id : root->children)
    if (const PaneItem* item = tree.ItemOf(id); item->IsVisible() && item->HitTest(x, y)) return id;
  // Children are searched only after all top-level items have missed, and only in visible,
  // expanded groups.
  for (const int id : root->children) {
    const PaneGroup* group = GroupOf(id);
    if (!group || !group->IsVisible() || !group->IsExpanded()) continue;
    for (const int child : ChildrenOf(id))
      if (tree.ItemOf(child)->HitTest(x, y)) return child;
  }
  return kNone;
}

void CCollapsiblePane::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const int hit = HitTest(at.x(), at.y());
  // Repaints only when the pointer crosses to another item, not on each move. After
  // ClearHotAndFocus the next move over an item makes it hot again.
  if (hit != hotId) {
    if (PaneItem* old = tree.ItemOf(hotId)) old->SetFlag(PaneItem::kFlagHot, false);
    hotId = hit;
    if (PaneItem* now = tree.ItemOf(hotId)) now->SetFlag(PaneItem::kFlagHot, true);
    Refresh();
  }
  const PaneGroup* group = GroupOf(hotId);
  if (group && group->IsCollapsible())
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

// The old flag is cleared before the new one is set, so passing the item that already has the
// focus leaves it set.
void CCollapsiblePane::SetFocusItem(int id) {
  if (PaneItem* old = tree.ItemOf(focusId)) old->SetFlag(PaneItem::kFlagFocused, false);
  focusId = id;
  if (PaneItem* now = tree.ItemOf(focusId)) now->SetFlag(PaneItem::kFlagFocused, true);
}

void CCollapsiblePane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // Stored even when nothing was hit, so a press on empty space followed by a release over a
  // caption does not activate it.
  pressedId = HitTest(at.x(), at.y());
  const PaneItem* item = tree.ItemOf(pressedId);
  if (item && item->IsFocusable() && pressedId == hotId) {
    SetFocusItem(pressedId);
    setFocus(Qt::MouseFocusReason);
    Refresh();
  }
}

void CCollapsiblePane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  PaneItem* item = tree.ItemOf(hotId);
  // Acts only if the pointer is still on the item that was pressed; dragging away before the
  // release cancels the click.
  if (item && hotId == pressedId && item->IsFocusable()) {
    item->Activate();
    UpdateScrollBar();
  }
  Refresh();
}

// Shared by the mouse leaving and the loss of keyboard focus, so either one ends both states.
// Without a focus item, Tab goes back to Qt's normal focus chain.
void CCollapsiblePane::ClearHotAndFocus() {
  if (PaneItem* hot = tree.ItemOf(hotId)) hot->SetFlag(PaneItem::kFlagHot, false);
  if (PaneItem* focus = tree.ItemOf(focusId)) focus->SetFlag(PaneItem::kFlagFocused, false);
  hotId = focusId = kNone;
  Refresh();
}

void CCollapsiblePane::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  ClearHotAndFocus();
}

void CCollapsiblePane::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  ClearHotAndFocus();
}

// ---- keyboard -----------------------------------------------------------------------------------

bool CCollapsiblePane::Qualifies(int id) const {
  const PaneItem* item = tree.ItemOf(id);
  return item && item->IsVisible() && item->IsFocusable() && item->CanFocus();
}

// The first qualifying top-level item from index `from` on in direction `step`; 0 when none.
int CCollapsiblePane::NextGroup(int from, int step) const {
  const std::vector<int>& top = tree.Find(PaneItemTree::kRootId)->children;
  // An index outside the list ends the loop at once, so callers may pass topIndex - 1 or topIndex
  // + 1 unchecked.
  for (int i = from; i >= 0 && i < int(top.size()); i += step)
    if (Qualifies(top[std::size_t(i)])) return top[std::size_t(i)];
  return 0;
}

// With last set, searches from the end, for moving backwards into a group. The id must exist, as
// the node is not tested.
int CCollapsiblePane::FirstChild(int groupId, bool last) const {
  const std::vector<int>& children = tree.Find(groupId)->children;
  if (last) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (Qualifies(*it)) return *it;
  } else {
    for (const int child : children)
      if (Qualifies(child)) return child;
  }
  return 0;
}

int CCollapsiblePane::SiblingChild(int childId, int step) const {
  const PaneNode* node = tree.Find(childId);
  const std::vector<int>& siblings = tree.Find(node->parent)->children;
  // Starts next to the child and does not wrap; 0 at either end tells OnKey to leave the group.
  for (int i = node->index + step; i >= 0 && i < int(siblings.size()); i += step)
    if (Qualifies(siblings[std::size_t(i)])) return siblings[std::size_t(i)];
  return 0;
}

bool CCollapsiblePane::OnKey(int key, bool shift) {
  const PaneNode* node = tree.Find(focusId);
  if (!node || !node->item) return false;
  const bool isGroup = node->item->GetKind() == PaneItem::kKindGroup;
  const PaneGroup* group = isGroup ? static_cast<const PaneGroup*>(node->item.get()) : nullptr;
  const bool expanded = group && group->IsExpanded();
  // The top-level index of the focus item, or of its group.
  const int topIndex = isGroup ? node->index : tree.Find(node->parent)->index;
  // Going backwards enters an expanded group at its last qualifying child; a collapsed group, or
  // one with no such child, is entered at its header.
  const auto intoGroup = [this](int id) {
    const PaneGroup* g = GroupOf(id);
    const int last = g && g->IsExpanded() ? FirstChild(id, true) : 0;
    return last ? last : id;
  };
  int target = 0;
  switch (key) {
    case Qt::Key_Tab:
      if (shift) {
        if (isGroup) {
          const int previous = NextGroup(topIndex - 1, -1);
          target = previous ? intoGroup(previous) : 0;
        } else {
          // Shift+Tab from a child goes straight to its group's header, whereas the Up key visits
          // the earlier siblings first.
          target = node->parent;
        }
        break;
      }
      // Tab visits a group's first child and from there the next group, skipping the other
      // children. Past the end it wraps: on the last of three collapsed groups NextGroup(3, 1)
      // gives 0 and NextGroup(0, 1) finds the first.
      if (expanded) target = FirstChild(focusId, false);
      if (!target) target = NextGroup(topIndex + 1, 1);
      if (!target) target = NextGroup(0, 1);
      break;
    case Qt::Key_Down:
      // Down tries the first child, then the next sibling, then the next group, and stays put at
      // the end instead of wrapping.
      if (expanded) target = FirstChild(focusId, false);
      if (!target && !isGroup) target = SiblingChild(focusId, 1);
      if (!target) target = NextGroup(topIndex + 1, 1);
      break;
    case Qt::Key_Up:
      if (isGroup) {
        const int previous = NextGroup(topIndex - 1, -1);
        target = previous ? intoGroup(previous) : 0;
      } else {
        target = SiblingChild(focusId, -1);
        if (!target) target = node->parent;
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      node->item->Activate();
      // Activating a group can change its height, so the scroll range is updated before the
      // repaint.
      UpdateScrollBar();
      Refresh();
      return true;
    default:
      return false;
  }
  // The header of a child's group was taken above without a check, so the target is tested here.
  // With no target the focus stays where it is, and the key still counts as handled.
  if (target && Qualifies(target)) SetFocusItem(target);
  Refresh();
  return true;
}

bool CCollapsiblePane::event(QEvent* e) {
  // Tab and Shift+Tab walk the items instead of leaving the pane while it has a focus item.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // QWidget::event uses Tab to move the focus to another widget before keyPressEvent sees it, so
    // it must be caught here. Qt reports Shift+Tab as Key_Backtab, which becomes Tab with shift
    // for OnKey.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && focusId != kNone) {
      OnKey(Qt::Key_Tab,
            key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0);
      return true;
    }
  }
  return QWidget::event(e);
}

void CCollapsiblePane::keyPressEvent(QKeyEvent* event) {
  // Keys that OnKey does not handle, and all keys while no item has the focus, go on to the base
  // class, which lets the parent see them.
  if (focusId == kNone || !OnKey(event->key(), (event->modifiers() & Qt::ShiftModifier) != 0))
    QWidget::keyPressEvent(event);
}

}  // namespace editor
