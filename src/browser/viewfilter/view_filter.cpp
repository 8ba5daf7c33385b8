#include "browser/viewfilter/view_filter.h"

#include "browser/viewfilter/view_filter_ctrl.h"
#include "browser/viewfilter/view_filter_items.h"

CHistoryItem::CHistoryItem(const CDirRefTable& folders_, unsigned categoryFlags_,
                           const std::vector<CCategory>& categories,
                           const std::vector<int>& ratings_,
                           const std::vector<catalog::CCalendarDateRange>& dateRanges_,
                           unsigned mode_)
    : folders(folders_),
      categoryFlags(categoryFlags_),
      ratings(ratings_),
      dateRanges(dateRanges_),
      mode(mode_) {
  for (const CCategory& category : categories) categoryIds.push_back(category.id);
}

CViewFilter::CViewFilter() : items_(std::make_shared<CViewFilterItems>()) {}

CViewFilter::~CViewFilter() {
  items_->Close();
}

void CViewFilter::Create(IBrowser* browser, ui::FrameWnd* frame, bool /*createStrip*/,
                         IViewFilterWindow* window) {
  browser_ = browser;
  frameWnd_ = frame;
  window_ = window;
}

int CViewFilter::BrowsePath(const std::string& /*path*/) {
  ready_ = 1;
  return 1;
}

void CViewFilter::SetFolders(const CDirRefTable& /*folders*/, int /*value*/) {}
void CViewFilter::SetCategories(const std::vector<CCategory>* /*categories*/,
                                unsigned /*categoryFlags*/, const std::vector<int>* /*ratings*/,
                                int /*value*/) {}
void CViewFilter::SetCalendarRanges(const std::vector<catalog::CCalendarDateRange>& /*ranges*/) {}
void CViewFilter::SetSelectiveScope(const CHistoryItem& /*scope*/,
                                    const std::vector<CCategory>& /*categories*/) {}
void CViewFilter::RemoveFolders(const std::vector<std::string>& /*paths*/) {}
void CViewFilter::RemoveCategories(const std::vector<CCategory>& /*categories*/) {}
void CViewFilter::AddItemsToScope(const DirEntryRefCountPtr& /*folder*/,
                                  const CDirRefTable& /*items*/, int /*value*/) {}
void CViewFilter::Browse(bool /*dropCustomOrder*/, bool /*forceRefresh*/) {}
void CViewFilter::Rebrowse(bool /*dropCustomOrder*/) {}
void CViewFilter::ToggleModeBit(unsigned /*bit*/, bool /*on*/) {}
void CViewFilter::ToggleSelectiveBrowsing(bool /*apply*/) {}
bool CViewFilter::CanGoUp() const {
  return false;
}
void CViewFilter::GoUp() {}

void CViewFilter::ApplyFileFilters(const CDirRefTable& source, CDirRefTable& destination,
                                   bool clearDestination) {
  items_->ApplyFileFilters(source, destination, clearDestination);
}
void CViewFilter::SetItems(const CDirRefTable& items) {
  items_->SetItems(items);
}
void CViewFilter::AddItems(const CDirRefTable& items) {
  items_->AddItems(items);
}
void CViewFilter::SortItems(bool keepCustomOrder, bool post, WPARAM wParam) {
  items_->SortItems(keepCustomOrder, post, wParam);
}
void CViewFilter::GetItems(CDirRefTable& out) {
  items_->GetItems(out);
}
void CViewFilter::GetBrowseSortMode(int& code) {
  items_->GetSortField(code);
}
void CViewFilter::SetCustomOrderActive(int value) {
  items_->SetFolderFlag(value);
}
void CViewFilter::SetBrowseRunning(bool running) {
  items_->SetBusy(running);
}
IBrowseTarget* CViewFilter::GetBrowseTarget() {
  return items_.get();
}

void CViewFilter::GetFolders(CDirRefTable& out, bool /*force*/) const {
  out = scopeFolders_;
}
void CViewFilter::GetCategories(std::vector<CCategory>& out) const {
  out = scopeCategories_;
}
void CViewFilter::GetDateRanges(std::vector<catalog::CCalendarDateRange>& out) const {
  out = scopeDateRanges_;
}
int CViewFilter::GetFolderCount() const {
  return int(scopeFolders_.size());
}
int CViewFilter::GetDateRangeCount() const {
  return items_->dateRangeCount.load();
}
unsigned CViewFilter::GetMode() const {
  return items_->mode.load();
}
bool CViewFilter::IsMode(unsigned bits) const {
  return (GetMode() & bits) == bits;
}
bool CViewFilter::IsSingleFolder() const {
  return false;
}
bool CViewFilter::HasCategoryScope() const {
  return false;
}
int CViewFilter::GetCategoryScopeCount() const {
  return 0;
}
bool CViewFilter::IsFolderInScope(const DirEntryRefCountPtr& /*item*/) const {
  return false;
}
bool CViewFilter::IsCustomOrderActive() const {
  return items_->customOrderActive.load() != 0;
}
bool CViewFilter::IsBrowseRunning() const {
  return items_->browseRunning.load();
}
std::string CViewFilter::GetScopeText(int* icon) const {
  if (icon) *icon = -1;
  return {};
}
std::string CViewFilter::GetFoldersText() const {
  return {};
}
int CViewFilter::GetEmptyListTextId() const {
  return 1319;
}
void CViewFilter::SetCustomSortOption(bool /*on*/) {}
void CViewFilter::DeleteCustomSort() {}
bool CViewFilter::IsPathBoxFocused() const {
  return strip_ && strip_->HasTextFocus();
}
void CViewFilter::NotifyPhotoDiscDrives(const CDirRefTable& /*newFolders*/,
                                        const CDirRefTable& /*oldFolders*/) {}
void CViewFilter::PushHistory() {}
int CViewFilter::OnNotify(foundation::Observable* /*source*/,
                          foundation::ObserverEvent* /*event*/) {
  return 0;
}
