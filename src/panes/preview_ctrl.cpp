#include "panes/preview_ctrl.h"

bool CPreviewCtrl::Create(QWidget* parent, UINT id, const char* name) {
  return CreateStandIn(parent, id, name);
}

void CPreviewCtrl::ShowItem(const DirEntryRefCountPtr& item) {
  log.Record(item ? "ShowItem" : "ShowItem none");
}
void CPreviewCtrl::ClearPreview() {
  log.Record("ClearPreview");
}
void CPreviewCtrl::RefreshPreview() {
  log.Record("RefreshPreview");
}
int CPreviewCtrl::ReloadPreview() {
  log.Record("ReloadPreview");
  return 1;
}
void CPreviewCtrl::OnShowWindow(bool show) {
  log.Record(show ? "OnShowWindow 1" : "OnShowWindow 0");
}
