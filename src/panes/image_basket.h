#pragma once
// The image basket the Image basket pane hosts: a list that collects items and follows the
// browser's events. It stands in for the basket until it is built: it keeps the events it
// is told of.
#include "foundation/threads/observer.h"
#include "model/dir_entry.h"
#include "trees/stand_in_wnd.h"

class IBrowser;

class CImageBasket : public CStandInWnd, public foundation::Observer {
 public:
  explicit CImageBasket(IBrowser* host) : host_(host) {}

  bool Create(QWidget* parent, UINT id, const char* name);
  IBrowser* GetHost() const { return host_; }
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;
  // The basket's list: items are added once and removed by identity.
  void AddItems(const CDirRefTable& items);
  void RemoveItems(const CDirRefTable& items);
  bool Contains(const DirEntryRefCountPtr& item) const;
  const CDirRefTable& GetItems() const { return items_; }

 private:
  IBrowser* host_;
  CDirRefTable items_;
};
