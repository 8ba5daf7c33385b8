#include "ui/page_host.h"

#include <algorithm>

#include "ui/dialog.h"

namespace ui {

PageHost::PageHost(QWidget* parent) : QStackedWidget(parent) {}

int PageHost::AddPage(Dialog* page) {
  if (!page) return -1;
  const int known = GetPageIndex(page);
  if (known >= 0) return known;
  if (!page->IsCreated()) page->Create(this);
  page->setParent(this, Qt::Widget);  // a page is a child area, never a window of its own
  addWidget(page);
  pages_.push_back(page);
  return int(pages_.size()) - 1;
}

bool PageHost::RemovePage(Dialog* page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return false;
  pages_.erase(it);
  removeWidget(page);
  page->hide();
  page->setParent(nullptr);
  return true;
}

Dialog* PageHost::GetPage(int index) const {
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

int PageHost::GetPageIndex(const Dialog* page) const {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : int(it - pages_.begin());
}

bool PageHost::SetActivePage(int index) {
  Dialog* page = GetPage(index);
  if (!page) return false;
  setCurrentWidget(page);
  page->show();
  return true;
}

Dialog* PageHost::GetActivePage() const {
  return dynamic_cast<Dialog*>(currentWidget());
}

int PageHost::GetActiveIndex() const {
  return GetPageIndex(GetActivePage());
}

}  // namespace ui
