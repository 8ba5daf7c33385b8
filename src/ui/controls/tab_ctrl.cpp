/*
 * Combines a tab bar with a display area and reports tab changes to the parent, which may refuse
 * them. Qt moves the bar before it signals, so current_ separately holds the tab that counts as
 * selected until the parent agrees. Calls that alter the bar from code raise quiet_, and the
 * signal handler then only records the index.
 */
#include "ui/controls/tab_ctrl.h"

#include <QGridLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "ui/messages.h"
#include "ui/window.h"

namespace ui {

TabCtrl::TabCtrl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  bar_ = new QTabBar(this);
  bar_->setDrawBase(true);
  bar_->setExpanding(false);
  area_ = new QWidget(this);
  areaLayout_ = new QGridLayout(area_);
  areaLayout_->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(bar_);
  layout->addWidget(area_, 1);
  connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
    if (quiet_) {
      current_ = index;
      return;
    }
    OnUserChange(index);
  });
}

void TabCtrl::OnUserChange(int index) {
  // The bar has moved already; the notification must still see the old tab as current.
  if (NotifyParent(this, TCN_SELCHANGING) != 0) {
    // Putting the bar back emits currentChanged again; without quiet_ the parent would be asked
    // about that move too.
    ++quiet_;
    bar_->setCurrentIndex(current_);
    --quiet_;
    return;
  }
  current_ = index;
  NotifyParent(this, TCN_SELCHANGE);
}

int TabCtrl::InsertItem(int index, const std::string& text) {
  ++quiet_;
  const int at = bar_->insertTab(index < 0 ? bar_->count() : index, QString::fromStdString(text));
  // The first tab becomes current by itself, and a tab inserted before the current one shifts it:
  // with tab 2 current, inserting at 0 makes it 3.
  current_ = bar_->currentIndex();
  --quiet_;
  return at;
}

bool TabCtrl::DeleteItem(int index) {
  if (index < 0 || index >= bar_->count()) return false;
  ++quiet_;
  bar_->removeTab(index);
  // Qt picks a neighbour when the current tab goes, and gives -1 once no tab is left.
  current_ = bar_->currentIndex();
  --quiet_;
  return true;
}

void TabCtrl::DeleteAllItems() {
  while (bar_->count()) DeleteItem(0);
}

int TabCtrl::GetItemCount() const {
  return bar_->count();
}

int TabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= bar_->count()) return -1;
  const int old = current_;
  ++quiet_;
  bar_->setCurrentIndex(index);
  current_ = index;
  --quiet_;
  return old;
}

std::string TabCtrl::GetItemText(int index) const {
  return bar_->tabText(index).toStdString();
}
void TabCtrl::SetItemText(int index, const std::string& text) {
  bar_->setTabText(index, QString::fromStdString(text));
}

void TabCtrl::AddToDisplayArea(QWidget* page) {
  page->setParent(area_);
  // Pages share one grid cell and so lie on top of each other; nothing here shows or hides them
  // when the tab changes.
  areaLayout_->addWidget(page, 0, 0);
}

}  // namespace ui
