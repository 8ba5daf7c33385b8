#pragma once
// CViewTabManager: the image area of the viewer's edit mode. A tab strip over three edit views
// showing the same image in three states: "保存" as it was saved, "當前" with the committed
// edits, and "預覽", the edit manager's view in which the filter previews appear. Flipping
// between the tabs keeps the zoom and the place shown, so the states can be compared.
#include <string>

#include "editor/views/edit_dib_view.h"
#include "imaging/dib.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/window.h"

namespace editor {

class CViewTabManager : public QWidget, public ui::Window {
 public:
  static constexpr UINT kTabControlId = 26510;
  static constexpr UINT kPaneId = 59648;
  static constexpr int kStripHeight = 30;
  static constexpr int kSavedTab = 0;
  static constexpr int kCurrentTab = 1;
  static constexpr int kPreviewTab = 2;

  explicit CViewTabManager(QWidget* parent = nullptr);
  ~CViewTabManager() override;

  const ui::MessageMap& GetMessageMap() const override;

  void CreateChildren();
  void SelectTab(int index, int force);
  void SetCurrentTabText(const std::string& text);
  void SetPreviewTabText(const std::string& text);
  void ShowPreviewTab(int show);
  void SetSavedImage(imaging::Dib* image) { savedPane->SetImage(image, true); }
  void SetCurrentImage(imaging::Dib* image) { currentViewPane->SetImage(image, true); }
  void SetPreviewImage(imaging::Dib* image) { previewPane->SetImage(image, true); }
  void SetZoom(int num, int den, int flag, int refresh);
  int GetZoomPercent() const;
  void SetSmoothReduce(int on);
  // Left and right in the tab strip; true when the key was taken.
  bool OnTabKeyDown(int key);

  // ---- the panes
  CEditDIBView* GetPreviewPane() const { return previewPane; }
  CEditDIBView* GetSavedPane() const { return savedPane; }
  CEditDIBView* GetCurrentStatePane() const { return currentViewPane; }
  // The pane of the selected tab; null before CreateChildren.
  CEditDIBView* GetCurrentPane() const { return currentPane; }
  CEditDIBView* PaneOfTab(int index) const;
  ui::TabCtrl* GetTabCtrl() const { return tabCtrl; }
  int GetCurrentTab() const { return currentTab; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTabChanged(ui::NotifyHeader&, LRESULT& result);
  void Layout();

  // ---- fields, in the order of the design
  ui::TabCtrl* tabCtrl = nullptr;
  CEditDIBView* previewPane = nullptr;
  CEditDIBView* savedPane = nullptr;
  CEditDIBView* currentViewPane = nullptr;
  CEditDIBView* currentPane = nullptr;
  int tabHeight = 1;
  int currentTab = -1;
};

}  // namespace editor
