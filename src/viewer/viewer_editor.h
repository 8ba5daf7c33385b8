#pragma once
// ViewerEditor: the image editor as the viewer's edit mode runs it. It owns the edit manager,
// the view-tab manager that takes the image window's place, the edit panel and the preview bar,
// and answers the viewer's EditorHost calls with theirs. The viewer makes it on first entering
// edit mode unless a program or a test put an editor maker of its own into the editor's slot.
#include <QPointer>
#include <memory>
#include <string>

#include "editor/manager/edit_mgr.h"
#include "editor/panels/edit_panel_dlg.h"
#include "editor/views/edit_preview_bar.h"
#include "editor/views/view_tab_manager.h"
#include "frames/editor_host.h"

namespace viewer {

class ViewerEditor : public EditorHost {
 public:
  explicit ViewerEditor(QWidget* owner);
  ~ViewerEditor() override;

  // ---- the edit manager
  void Reset() override;
  void Attach(IHostAppCB* host, int hostKind, QWidget* owner, const std::string& helpFile,
              int helpContext) override;
  void SetImage(const imaging::Dib* image, const imaging::Dib* second, int formatId) override;
  void RefreshPreview() override;
  void SetSelection(const RECT& imageRect) override;
  bool OpenFilterGroup(const std::string& group, int page) override;
  void SetSinglePageMode(int single, int keepBar) override;
  void CloseFilter() override;
  void CancelFilter() override;
  const imaging::Dib* GetResult() const override;
  bool IsBusy() const override;
  bool IsPreviewBarOffered() const override;
  void SetPreviewBarVisible(bool on) override;

  // ---- the windows
  QWidget* GetViewTabManager() override;
  QWidget* GetEditPanel() override;
  QWidget* GetPreviewBar() override;

  // ---- the view-tab manager
  void SelectTab(int tab) override;
  void ShowEditTab(bool show) override;
  void SetEditTabText(const std::string& text) override;
  void SetCurrentTabText(const std::string& text) override;
  void SetViewImage(const imaging::Dib* dib) override;
  void SetSecondImage(const imaging::Dib* dib) override;
  void ClearViews() override;
  void SetGamma(double) override {}
  double GetZoom() const override;
  void SetZoomSlider(int zoomTimesTen) override;
  void SetViewZoom(double factor) override;
  QSize GetViewImageSize() const override;
  QSize GetViewClientSize() const override;
  void ShowPreviewBar(bool) override {}
  void SetPanelCaptionWindow(QWidget* window) override;
  void PreviewWindowShown(bool shown) override;
  int GetPreviewZoomLevel() const override;
  void SetPreviewZoomLevel(int level) override;
  int CursorAt(int x, int y) const override;

  editor::CEditMgr* GetManager() const { return manager_.get(); }
  editor::CViewTabManager* GetTabs() const { return tabs_.data(); }
  editor::CEditPanelDlg* GetPanel() const { return panel_.data(); }
  editor::CEditPreviewBar* GetBar() const { return bar_.data(); }

 private:
  std::unique_ptr<editor::CEditMgr, editor::CEditMgr::Deleter> manager_;
  // Docked into the viewer's bars, which may go first when the window is destroyed.
  QPointer<editor::CViewTabManager> tabs_;
  QPointer<editor::CEditPanelDlg> panel_;
  QPointer<editor::CEditPreviewBar> bar_;
};

// The maker of the editor above.
class ViewerEditorFactory : public EditorFactory {
 public:
  std::unique_ptr<EditorHost> NewEditor(QWidget* owner) override;
};

}  // namespace viewer
