#include "browser/viewfilter/view_filter_items.h"

std::mutex& ViewFilterListLock() {
  static std::mutex lock;
  return lock;
}

void CViewFilterItems::SetContext(const Context& context) {
  std::unique_lock guard(alive_);
  context_ = context;
}

void CViewFilterItems::Close() {
  std::unique_lock guard(alive_);
  closed_ = true;
  context_ = {};
}

bool CViewFilterItems::IsClosed() {
  std::shared_lock guard(alive_);
  return closed_;
}

void CViewFilterItems::FilterItems(const CDirRefTable& source, CDirRefTable& out) {
  ApplyFileFilters(source, out, false);
}

void CViewFilterItems::ApplyFileFilters(const CDirRefTable& /*source*/,
                                        CDirRefTable& /*destination*/, bool /*clearDestination*/) {}
void CViewFilterItems::SetItems(const CDirRefTable& /*items*/) {}
void CViewFilterItems::AddItems(const CDirRefTable& /*items*/) {}
void CViewFilterItems::GetItems(CDirRefTable& out) {
  out.clear();
}
void CViewFilterItems::SortItems(bool /*keepCustomOrder*/, bool /*post*/, WPARAM /*wParam*/) {}
void CViewFilterItems::GetSortField(int& code) {
  code = -1;
}
void CViewFilterItems::Clear() {}
void CViewFilterItems::Append(const CDirRefTable& /*items*/) {}
std::vector<std::string> CViewFilterItems::RemoveByPath(const std::vector<std::string>& /*paths*/) {
  return {};
}
std::size_t CViewFilterItems::Count() {
  return 0;
}
DirEntryRefCountPtr CViewFilterItems::First() {
  return {};
}
