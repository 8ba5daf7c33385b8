/*
 * Searches are not run here: a request leaves a record in the log, and StartSearch also takes the
 * focus.
 */
#include "panes/search_main_wnd.h"

bool CSearchMainWnd::Create(QWidget* parent, UINT id) {
  return CreateStandIn(parent, id);
}

void CSearchMainWnd::StartSearch(int mode) {
  log.Record("StartSearch " + std::to_string(mode));
  setFocus();
}

void CSearchMainWnd::SearchCategory(CCategoryTreeNode*) {
  log.Record("SearchCategory");
}

void CSearchMainWnd::SearchItem(const DirEntryRefCountPtr&) {
  log.Record("SearchItem");
}
