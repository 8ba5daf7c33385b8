#pragma once
// Hands the window's scope events to its folder model in the model's own records: the model
// lies below the window contracts and reads its events as BrowserScopeEvent, while the window
// posts the records of frames/browser.h. Events the model does not follow pass it by.
#include "foundation/threads/observer.h"

class CDirEntryTree;

class FolderTreeScopeRelay : public foundation::Observer {
 public:
  explicit FolderTreeScopeRelay(CDirEntryTree* tree) : tree_(tree) {}
  virtual ~FolderTreeScopeRelay() = default;

  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

 private:
  CDirEntryTree* tree_;
};
