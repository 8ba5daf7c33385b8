/*
 * Stacks the filter host and the two main menus over the same client area and switches between
 * them by showing and hiding. OnInitDialog creates the pages hidden and then shows the main menu;
 * SetMode later swaps the menu and the filter host. The size hint depends on the filter host being
 * hidden or not, which is why SetMode ends in updateGeometry.
 */
#include "editor/panels/edit_panel_dlg.h"

#include <QResizeEvent>

namespace editor {

CEditPanelDlg::CEditPanelDlg(QWidget* parent)
    : ui::Dialog(ui::tpl::Template(kTemplateId).Child(), parent),
      filterDlg(this),
      selectionDlg(this),
      altSelectionDlg(this) {}

CEditPanelDlg::~CEditPanelDlg() = default;

bool CEditPanelDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const QRect client = rect();
  for (ui::Dialog* page :
       {static_cast<ui::Dialog*>(&filterDlg), static_cast<ui::Dialog*>(&selectionDlg),
        static_cast<ui::Dialog*>(&altSelectionDlg)}) {
    page->Create(this);
    page->setGeometry(client);
    page->hide();
  }
  selectionDlg.show();
  return true;
}

void CEditPanelDlg::SetMode(int mode) {
  if (mode == kModeFilterHost) {
    filterDlg.show();
    filterDlg.UpdateCaption();
    selectionDlg.hide();
    altSelectionDlg.hide();
  } else if (mode == kModeSelection) {
    filterDlg.hide();
    altSelectionDlg.hide();
    selectionDlg.show();
    selectionDlg.UpdateCaption();
  }
  // Also reached with a mode that is neither of the two, which leaves the pages as they are.
  updateGeometry();
}

QSize CEditPanelDlg::minimumSizeHint() const {
  // isHidden tells whether the page itself was hidden, so the answer is right even while the whole
  // panel is not yet on screen.
  return filterDlg.isHidden() ? QSize(0, 0) : filterDlg.minimumSizeHint();
}

bool CEditPanelDlg::event(QEvent* event) {
  // A page asked for another size: the pane holding the panel hears of it in turn.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return ui::Dialog::event(event);
}

void CEditPanelDlg::resizeEvent(QResizeEvent* event) {
  ui::Dialog::resizeEvent(event);
  const QRect client(0, 0, event->size().width(), event->size().height());
  selectionDlg.setGeometry(client);
  filterDlg.setGeometry(client);
}

}  // namespace editor
