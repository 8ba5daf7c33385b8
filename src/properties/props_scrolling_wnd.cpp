/*
 * Stacks the pages that have data for the host's items in one column and scrolls that column with
 * a vertical bar. LayoutPages totals the heights, sets the bar's range and then places the pages.
 * After that, scrolling goes through the bar, whose valueChanged signal reaches OnBarMoved, where
 * position_ is updated and the visible pages are shifted by the difference.
 */
#include "properties/props_scrolling_wnd.h"

#include <QWheelEvent>
#include <algorithm>

CPropsScrollingWnd::CPropsScrollingWnd(CPropertyPageHost& host, QWidget* parent)
    : ui::Wnd(parent), host_(host), bar_(new QScrollBar(Qt::Vertical, this)) {
  ui::SetControlId(this, 100);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  bar_->setSingleStep(kLineStep);
  bar_->setRange(0, 0);
  bar_->hide();
  QObject::connect(bar_, &QScrollBar::valueChanged, this, [this](int value) { OnBarMoved(value); });
}

void CPropsScrollingWnd::AddPage(PropertyPage* page) {
  // Null and already listed pages are ignored. A new page is not placed until the next
  // LayoutPages.
  if (!page || std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
  pages_.push_back(page);
}

// Scrolling to the top comes first, while the pages are still listed and can be moved. The pages
// are hidden and forgotten, not deleted.
void CPropsScrollingWnd::RemovePages() {
  ScrollTo(0);
  for (PropertyPage* page : pages_) page->GetWindow()->hide();
  pages_.clear();
  totalHeight_ = 0;
}

// A page that fills the window counts as -1 here. Alone it makes the total -1, which keeps the
// range at 0 and the bar hidden.
int CPropsScrollingWnd::GetTotalHeight(const CDirRefTable& items) {
  int total = 0;
  for (PropertyPage* page : pages_)
    if (page->HasDataFor(items)) total += page->GetPageHeight();
  return total;
}

int CPropsScrollingWnd::UpdateScrollRange() {
  ++inUpdate_;
  // setRange below may clamp the bar and so change position_ through OnBarMoved, hence the copy
  // taken first.
  const int before = position_;
  const int page = height();
  bar_->setPageStep(std::max(1, page));
  // The range covers the content: the last position shows its bottom at the window's bottom.
  bar_->setRange(0, std::max(0, totalHeight_ - page));
  bar_->setVisible(totalHeight_ > page);
  bar_->setGeometry(width() - bar_->sizeHint().width(), 0, bar_->sizeHint().width(), height());
  bar_->raise();
  --inUpdate_;
  return before;
}

int CPropsScrollingWnd::ClientWidth() const {
  return bar_->isVisible() ? width() - bar_->width() : width();
}

// A filling page gets the window's height less 5, never below 0: 295 in a window of 300.
int CPropsScrollingWnd::HeightOf(PropertyPage* page) {
  const int h = page->GetPageHeight();
  return h == -1 ? std::max(0, height() - 5) : h;
}

void CPropsScrollingWnd::PlacePages(const CDirRefTable& items) {
  // Placement starts above the window by the scrolled distance: at position 40 the first page lies
  // at y = -40.
  int y = -position_;
  for (PropertyPage* page : pages_) {
    QWidget* window = page->GetWindow();
    if (!page->HasDataFor(items)) {
      window->hide();
      continue;
    }
    const int h = HeightOf(page);
    window->setGeometry(0, y, ClientWidth(), h);
    window->show();
    y += page->GetPageHeight() == -1 ? h : page->GetPageHeight();
  }
}

void CPropsScrollingWnd::LayoutPages(int restorePosition) {
  CDirRefTable items;
  host_.CopyItems(items);
  const int total = GetTotalHeight(items);
  const bool changed = total != totalHeight_;
  totalHeight_ = total;
  UpdateScrollRange();
  // A new total sends the column back to the top before the pages are placed, and restorePosition
  // is applied only in that case. With an unchanged total the current position stays.
  if (changed) ScrollTo(0);
  PlacePages(items);
  if (restorePosition != 0 && changed) ScrollTo(restorePosition);
}

void CPropsScrollingWnd::ScrollTo(int position) {
  // The bar clamps the position to its range; the pages follow through OnBarMoved.
  bar_->setValue(position);
}

void CPropsScrollingWnd::OnBarMoved(int value) {
  // Moving the bar from 0 to 36 gives -36, so the pages go up. Hidden pages are skipped, as
  // PlacePages sets their place when it shows them.
  const int delta = position_ - value;
  position_ = value;
  if (delta == 0) return;
  for (PropertyPage* page : pages_) {
    QWidget* window = page->GetWindow();
    if (window->isVisible()) window->move(window->x(), window->y() + delta);
  }
  update();
}

void CPropsScrollingWnd::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  if (inUpdate_) return;
  // A shorter range moves the bar, and the pages with it (OnBarMoved).
  UpdateScrollRange();
  for (PropertyPage* page : pages_) {
    QWidget* window = page->GetWindow();
    if (window->isVisible()) window->resize(ClientWidth(), HeightOf(page));
  }
}

void CPropsScrollingWnd::wheelEvent(QWheelEvent* event) {
  // A wheel notch of 120 gives 3 steps, or 36 pixels; a delta smaller than 40 rounds to 0 steps.
  const int steps = event->angleDelta().y() / 40;
  ScrollTo(position_ - steps * kLineStep);
  event->accept();
}
