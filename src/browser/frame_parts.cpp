/*
 * Sizes a docking bar from its row in the pane table, leaving the size alone when there is no row,
 * and counts the notifications it is sent.
 */
#include "browser/frame_parts.h"

#include "app/settings/options.h"
#include "panes/pane_bars.h"

CPropertyBar2::CPropertyBar2(DataManager* dataManager, IBrowser* browser, QWidget* parent)
    : CPicoraDockingControlBar(kId, PaneBarTitle(kId), parent),
      dataManager_(dataManager),
      browser_(browser) {
  if (const PaneBarInfo* row = FindPaneBarInfo(kId)) resize(row->defaultSize);
}

int CPropertyBar2::OnNotify(foundation::Observable*, foundation::ObserverEvent*) {
  ++events_;
  return 1;
}

void CPropertyBar2::StoreCurrentPage(app::COptions*) {}
