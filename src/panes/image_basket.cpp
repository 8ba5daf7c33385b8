#include "panes/image_basket.h"

bool CImageBasket::Create(QWidget* parent, UINT id, const char* name) {
  return CreateStandIn(parent, id, name);
}

int CImageBasket::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  log.Record("OnNotify " + std::to_string(event ? event->code : -1));
  return 1;
}

void CImageBasket::AddItems(const CDirRefTable& items) {
  log.Record("AddItems " + std::to_string(items.size()));
  for (const DirEntryRefCountPtr& item : items)
    if (item && !Contains(item)) items_.push_back(item);
}

void CImageBasket::RemoveItems(const CDirRefTable& items) {
  log.Record("RemoveItems " + std::to_string(items.size()));
  for (const DirEntryRefCountPtr& item : items)
    for (auto at = items_.begin(); at != items_.end(); ++at)
      if ((*at)->IsSameEntry(item)) {
        items_.erase(at);
        break;
      }
}

bool CImageBasket::Contains(const DirEntryRefCountPtr& item) const {
  for (const DirEntryRefCountPtr& held : items_)
    if (held->IsSameEntry(item)) return true;
  return false;
}
