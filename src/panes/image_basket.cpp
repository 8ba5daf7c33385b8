#include "panes/image_basket.h"

bool CImageBasket::Create(QWidget* parent, UINT id, const char* name) {
  setParent(parent);
  SetDlgCtrlID(id);
  setObjectName(name);
  setVisible(true);
  log.Record("Create");
  return true;
}

int CImageBasket::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  log.Record("OnNotify " + std::to_string(event ? event->code : -1));
  return 1;
}
