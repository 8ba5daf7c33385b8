#pragma once
// The search window the Search pane hosts. It stands in for the search pane until it is
// built: it keeps the searches it is asked to prepare.
#include "model/data_manager.h"
#include "trees/stand_in_wnd.h"

class IBrowser;
class CCategoryTreeNode;

class CSearchMainWnd : public CStandInWnd {
 public:
  explicit CSearchMainWnd(IBrowser* host) : host_(host) {}

  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }
  void StartSearch(int mode);
  void SearchCategory(CCategoryTreeNode* category);
  void SearchItem(const DirEntryRefCountPtr& item);

 private:
  IBrowser* host_;
};
