#pragma once
// CEditPanelDlg: the edit panel docked beside the image in the viewer's edit mode. It holds
// the filter host and the two forms of the main menu of filter groups, each filling it, and
// shows one at a time: the edit manager switches to the filter host when a group opens and
// back to the main menu when it closes.
#include "editor/manager/edit_panel_seams.h"
#include "editor/panels/alt_selection_dlg.h"
#include "editor/panels/filter_dlg.h"
#include "editor/panels/selection_dlg.h"
#include "ui/dialog.h"

namespace editor {

class CEditPanelDlg : public ui::Dialog, public IEditPanel {
 public:
  static constexpr UINT kTemplateId = 26013;

  explicit CEditPanelDlg(QWidget* parent = nullptr);
  ~CEditPanelDlg() override;

  bool OnInitDialog() override;

  // ---- IEditPanel
  IFilterHostDlg* GetFilterDlg() override { return &filterDlg; }
  IGroupSelectionPage* GetSelectionDlg() override { return &selectionDlg; }
  IGroupSelectionPage* GetAltSelectionDlg() override { return &altSelectionDlg; }
  void SetMode(int mode) override;

  CFilterDlg& FilterDlg() { return filterDlg; }
  CSelectionDlg& SelectionDlg() { return selectionDlg; }
  CAltSelectionDlg& AltSelectionDlg() { return altSelectionDlg; }

  // The least size of the page shown: the filter host's while a group is open, none for the
  // main menus. The pane holding the panel follows it.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  CFilterDlg filterDlg;
  CSelectionDlg selectionDlg;
  CAltSelectionDlg altSelectionDlg;
};

}  // namespace editor
