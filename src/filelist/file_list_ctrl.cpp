#include "filelist/file_list_ctrl.h"

#include <map>

#include "filelist/file_list_controller_base.h"
#include "foundation/controls/snake_ctrl.h"

namespace {

std::map<int, CFileListCtrl::NotifyRoute>& NotifyRoutes() {
  static std::map<int, CFileListCtrl::NotifyRoute> routes;
  return routes;
}

std::map<UINT, CFileListCtrl::TimerRoute>& TimerRoutes() {
  static std::map<UINT, CFileListCtrl::TimerRoute> routes;
  return routes;
}

}  // namespace

CFileListCtrl::CFileListCtrl(QWidget* parent) : ui::ListCtrl(parent), ui::Window(this) {}

CFileListCtrl::~CFileListCtrl() = default;

bool CFileListCtrl::RouteNotify(int code, NotifyRoute route) {
  NotifyRoutes()[code] = route;
  return true;
}

bool CFileListCtrl::RouteTimer(UINT id, TimerRoute route) {
  TimerRoutes()[id] = route;
  return true;
}

const ui::MessageMap& CFileListCtrl::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CFileListCtrl>(ui::Window::BaseMap())
                              .Message(WM_RELOAD_ITEMS, &CFileListCtrl::OnReloadItems)
                              .Message(WM_THUMBNAIL_READY, &CFileListCtrl::OnThumbnailReady)
                              .Timer(&CFileListCtrl::OnTimer);
  return map;
}

LRESULT CFileListCtrl::OnReloadItems(WPARAM, LPARAM) {
  ReloadItems(0);
  return 0;
}

LRESULT CFileListCtrl::OnThumbnailReady(WPARAM, LPARAM) {
  return 0;
}

void CFileListCtrl::OnTimer(UINT id) {
  const auto route = TimerRoutes().find(id);
  if (route != TimerRoutes().end()) (this->*route->second)(id);
}

LRESULT CFileListCtrl::Notify(int code, ui::NotifyHeader& header) {
  const auto route = NotifyRoutes().find(code);
  if (route != NotifyRoutes().end()) return (this->*route->second)(code, header);
  return 0;
}

bool CFileListCtrl::ReloadItems(int) {
  return true;
}

bool CFileListCtrl::Create(QWidget* parent, UINT id, CFileListControllerBase* controller, bool) {
  controller_ = controller;
  setParent(parent);
  SetDlgCtrlID(id);
  created_ = true;
  return true;
}

void CFileListCtrl::resizeEvent(QResizeEvent* e) {
  ui::ListCtrl::resizeEvent(e);
}

void CFileListCtrl::contextMenuEvent(QContextMenuEvent* e) {
  ui::ListCtrl::contextMenuEvent(e);
}

void CFileListCtrl::changeEvent(QEvent* e) {
  ui::ListCtrl::changeEvent(e);
}
