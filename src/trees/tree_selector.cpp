#include "trees/tree_selector.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "foundation/controls/theme.h"
#include "resources/icons.h"
#include "trees/base_tree_ctrl.h"
#include "ui/draw.h"
#include "ui/icons.h"

namespace {

constexpr UINT kMarkSelectedIcon = 315;
constexpr UINT kMarkClearIcon = 316;
constexpr int kMarkSize = 16;

void RegisterMarkIcons() {
  static const bool done = [] {
    resources::RegisterIcon(kMarkSelectedIcon, {"", "✓", 0x00208020});
    resources::RegisterIcon(kMarkClearIcon, {"", "○", 0x00A0A0A0});
    return true;
  }();
  (void)done;
}

}  // namespace

CTreeCtrlSelector::CTreeCtrlSelector(QWidget* parent) : ui::Wnd(parent) {
  RegisterMarkIcons();
  marks_.Add(ui::LoadIconPixmap(kMarkClearIcon, kMarkSize));     // 0: not selected
  marks_.Add(ui::LoadIconPixmap(kMarkSelectedIcon, kMarkSize));  // 1: selected
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
}

CTreeCtrlSelector::~CTreeCtrlSelector() = default;

void CTreeCtrlSelector::Attach(CBaseTreeCtrl* tree) {
  tree_ = tree;
  ReadRowHeight();
  update();
}

void CTreeCtrlSelector::ReadRowHeight() {
  if (!tree_) return;
  ui::HTREEITEM first = tree_->GetFirstVisibleItem();
  const int h = first ? tree_->visualItemRect(first).height() : 0;
  rowHeight_ = h > 0 ? h : std::max(kMarkSize, tree_->fontMetrics().height() + 4);
}

int CTreeCtrlSelector::RowsTop() const {
  if (!tree_) return 0;
  const QPoint viewportTop = tree_->viewport()->mapToGlobal(QPoint(0, 0));
  return viewportTop.y() - mapToGlobal(QPoint(0, 0)).y();
}

int CTreeCtrlSelector::RowAt(int y) const {
  const int offset = y - RowsTop();
  return offset < 0 || rowHeight_ <= 0 ? -1 : offset / rowHeight_;
}

void CTreeCtrlSelector::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const COLORREF back = foundation::IsThemedLook() ? foundation::GetThemedCaptionColor()
                                                   : ui::GetSysColor(ui::COLOR_BTNFACE);
  p.fillRect(rect(), ui::ToQColor(back));
  if (!tree_) return;
  const_cast<CTreeCtrlSelector*>(this)->ReadRowHeight();
  int y = RowsTop() + rowHeight_ / 2 - kMarkSize / 2;
  for (ui::HTREEITEM it = tree_->GetFirstVisibleItem(); it && y < height();
       it = tree_->GetNextVisibleItem(it)) {
    if (tree_->CanSelectItem(it))
      p.drawPixmap((width() - kMarkSize) / 2, y, marks_.Get(tree_->IsItemSelected(it) ? 1 : 0));
    y += rowHeight_ * (tree_->HasIntegralHeight(it) ? tree_->GetIntegralHeight(it) : 1);
  }
}

void CTreeCtrlSelector::mousePressEvent(QMouseEvent* e) {
  if (tree_ && e->button() == Qt::LeftButton) {
    ReadRowHeight();
    if (ui::HTREEITEM item = tree_->ItemFromRow(RowAt(e->position().toPoint().y())))
      tree_->SelectItemEx(item, true, e->modifiers());
  }
  update();
  e->accept();
}

bool CTreeCtrlSelector::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    ui::HTREEITEM item = tree_ ? tree_->ItemFromRow(RowAt(help->pos().y())) : nullptr;
    if (tooltipEnabled && item && tree_->CanSelectItem(item)) {
      const int row = RowAt(help->pos().y());
      const QRect rowRect(0, RowsTop() + row * rowHeight_, width(), rowHeight_);
      QToolTip::showText(help->globalPos(), QString::fromStdString(tooltipText_), this, rowRect);
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return ui::Wnd::event(e);
}

void CTreeCtrlSelector::focusInEvent(QFocusEvent*) {
  if (tree_) tree_->setFocus(Qt::OtherFocusReason);
}

void CTreeCtrlSelector::resizeEvent(QResizeEvent*) {
  update();
}
