/*
 * Moves a dialog's controls when its client size changes, working from positions recorded
 * beforehand. Panes form a chain from the root, whose id is 0, and a layout walks down it,
 * shrinking each pane by its child's band before placing the pane's own controls. Call Init first,
 * then add panes, then controls: a control is measured against its pane's rectangle of that
 * moment, and a child cut later does not measure it again. Control windows are held as plain
 * pointers, so they must outlive the last resize.
 */
#include "foundation/controls/dialog_anchor.h"

#include <QWidget>
#include <algorithm>

#include "ui/window.h"

namespace foundation {
namespace {

// Truncates, so a round trip can lose a pixel: 50 of 300 gives 166, and 166 per mille of 300 is
// 49. An empty extent gives 0 instead of a division by zero.
int PerMille(int offset, int extent) {
  return extent > 0 ? offset * 1000 / extent : 0;
}

}  // namespace

DialogAnchor::DialogAnchor() = default;
DialogAnchor::~DialogAnchor() = default;

void DialogAnchor::Init(QWidget* dialog, int clientWidth, int clientHeight) {
  dialog_ = dialog;
  root_.rc = RECT{0, 0, clientWidth, clientHeight};
}

DialogAnchor::Pane* DialogAnchor::Find(int id) const {
  for (const Pane* p = &root_; p; p = p->child.get())
    if (p->id == id) return const_cast<Pane*>(p);
  return nullptr;
}

int DialogAnchor::AddPane(int parentId, int size, unsigned flags) {
  Pane* parent = Find(parentId);
  // A pane can be cut only once. New ids start at 1, which leaves 0 free to report failure.
  if (!parent || parent->child) return 0;
  auto pane = std::make_unique<Pane>();
  pane->parent = parent;
  pane->id = nextId_++;
  pane->flags = flags;
  pane->size = size;
  if (flags & kPanePerMille) {
    const int h = parent->rc.bottom - parent->rc.top;
    const int w = parent->rc.right - parent->rc.left;
    if (flags & (kPaneTop | kPaneBottom))
      pane->size = PerMille(size, h);
    else if (flags & (kPaneLeft | kPaneRight))
      pane->size = PerMille(size, w);
  }
  parent->child = std::move(pane);
  // The parent's rectangle is still uncut here, so this gives the child its band and shrinks the
  // parent; controls stay put until the next Resize.
  Layout(*parent, parent->rc, false);
  return parent->child->id;
}

bool DialogAnchor::AddControl(UINT controlId, int paneId, unsigned flags) {
  Pane* pane = Find(paneId);
  QWidget* window = dialog_ ? ui::FindControl(dialog_, controlId) : nullptr;
  if (!pane || !window) return false;
  const QPoint at =
      window->parentWidget() == dialog_ ? window->pos() : window->mapTo(dialog_, QPoint(0, 0));
  const RECT c{at.x(), at.y(), at.x() + window->width(), at.y() + window->height()};
  const RECT& p = pane->rc;
  const int w = p.right - p.left, h = p.bottom - p.top;
  // Far offsets count from the far edge, per mille values from the near one. In a pane spanning 0
  // to 400, a control from 100 to 200 records offsets 100 and -200, per mille 250 and 500.
  pane->controls.push_back(Control{controlId, window, flags, c.left - p.left, c.top - p.top,
                                   c.right - p.right, c.bottom - p.bottom,
                                   PerMille(c.left - p.left, w), PerMille(c.top - p.top, h),
                                   PerMille(c.right - p.left, w), PerMille(c.bottom - p.top, h),
                                   window->width(), window->height()});
  return true;
}

void DialogAnchor::Resize(int clientWidth, int clientHeight) {
  Layout(root_, RECT{0, 0, clientWidth, clientHeight}, true);
}

RECT DialogAnchor::GetPaneRect(int paneId) const {
  const Pane* pane = Find(paneId);
  return pane ? pane->rc : RECT{};
}

void DialogAnchor::Layout(Pane& pane, const RECT& rc, bool moveControls) {
  pane.rc = rc;
  if (Pane* child = pane.child.get()) {
    RECT cut = pane.rc;
    const int h = rc.bottom - rc.top, w = rc.right - rc.left;
    const unsigned f = child->flags;
    const bool opposite = f & kPaneFromOpposite;
    auto thickness = [&](int extent) {
      return (f & kPanePerMille) ? child->size * extent / 1000 : child->size;
    };
    // The child takes the band at the side's near edge (`step` points inward from it) up to
    // the line, the pane keeps the rest; "from opposite" measures the line from the far edge.
    using Edge = decltype(&RECT::top);
    struct Side {
      unsigned flag;
      Edge nearEdge, farEdge;
      int step;
      bool across;  // measured along the width
    };
    static constexpr Side kSides[] = {{kPaneTop, &RECT::top, &RECT::bottom, 1, false},
                                      {kPaneBottom, &RECT::bottom, &RECT::top, -1, false},
                                      {kPaneLeft, &RECT::left, &RECT::right, 1, true},
                                      {kPaneRight, &RECT::right, &RECT::left, -1, true}};
    const auto side = std::find_if(std::begin(kSides), std::end(kSides),
                                   [&](const Side& s) { return (f & s.flag) != 0; });
    // With height 300, a top pane of size 60 sets the line at 60: the child gets 0 to 59, the pane
    // 60 to 300. From the opposite edge the line is 240. Without a side flag both get the whole
    // rectangle.
    if (side != std::end(kSides)) {
      const int t = thickness(side->across ? w : h) * side->step;
      const int line = opposite ? rc.*side->farEdge - t : rc.*side->nearEdge + t;
      pane.rc.*side->nearEdge = line;
      cut.*side->farEdge = line - side->step;
    }
    Layout(*child, cut, moveControls);
  }
  if (moveControls)
    for (const Control& c : pane.controls) Place(pane, c);
}

void DialogAnchor::Place(const Pane& pane, const Control& c) const {
  const int L = pane.rc.left, T = pane.rc.top, R = pane.rc.right, B = pane.rc.bottom;
  const int W = R - L, H = B - T;
  // One direction: near edge, far edge, their flags, offsets, per mille and kept size.
  auto axis = [](unsigned flags, unsigned nearFlag, unsigned farFlag, unsigned keepFlag, int lo,
                 int hi, int extent, int offNear, int offFar, int pmNear, int pmFar, int size,
                 int& a, int& b) {
    const bool keep = flags & keepFlag;
    a = lo;
    b = hi;
    if (flags & nearFlag) {
      a = lo + offNear;
      if (keep) b = a + size;
    } else if (!keep) {
      a = lo + extent * pmNear / 1000;
    }
    // Runs after the near edge, so with both anchors and a kept size the far edge wins.
    if (flags & farFlag) {
      b = hi + offFar;
      if (keep) a = b - size;
    } else if (!keep) {
      b = lo + extent * pmFar / 1000;
    }
    // Centres on the recorded middle: per mille 250 and 500 give 375, which in a pane 800 wide is
    // 300, so a control 100 wide spans 250 to 350.
    if (!(flags & nearFlag) && !(flags & farFlag) && keep) {
      a = lo + extent * ((pmNear + pmFar) / 2) / 1000 - size / 2;
      b = a + size;
    }
  };
  int x1, x2, y1, y2;
  axis(c.flags, kAnchorLeft, kAnchorRight, kKeepWidth, L, R, W, c.offLeft, c.offRight, c.pmLeft,
       c.pmRight, c.width, x1, x2);
  axis(c.flags, kAnchorTop, kAnchorBottom, kKeepHeight, T, B, H, c.offTop, c.offBottom, c.pmTop,
       c.pmBottom, c.height, y1, y2);
  // Clips to the pane; the size is held at 0 or more below for a control that falls wholly
  // outside.
  x1 = std::max(x1, L);
  y1 = std::max(y1, T);
  x2 = std::min(x2, R);
  y2 = std::min(y2, B);
  QPoint at(x1, y1);
  if (c.window->parentWidget() && c.window->parentWidget() != dialog_)
    at = c.window->parentWidget()->mapFrom(dialog_, at);
  c.window->setGeometry(at.x(), at.y(), std::max(0, x2 - x1), std::max(0, y2 - y1));
}

}  // namespace foundation
