#include "trees/stand_in_wnd.h"

bool CStandInWnd::CreateStandIn(QWidget* parent, UINT id, const char* name) {
  setParent(parent);
  SetDlgCtrlID(id);
  if (name) setObjectName(name);
  setVisible(true);
  created_ = true;
  log.Record("Create");
  return true;
}
