// The viewer's image editor: the edit manager with the view tabs, the edit panel and the
// preview bar, set up in the order the manager expects and answering the viewer's calls.
#include "viewer/viewer_editor.h"

#include <QDockWidget>
#include <algorithm>

#include "editor/panels/edit_panel_dlg.h"
#include "editor/views/edit_preview_bar.h"
#include "editor/views/view_tab_manager.h"

using editor::CViewTabManager;

namespace viewer {

namespace {

constexpr int kNoZoomLevel = 999999;

}  // namespace

ViewerEditor::ViewerEditor(QWidget* owner)
    : manager_(new editor::CEditMgr),
      tabs_(new CViewTabManager(owner)),
      panel_(new editor::CEditPanelDlg(owner)),
      bar_(new editor::CEditPreviewBar(owner)) {
  tabs_->CreateChildren();
  tabs_->hide();
  panel_->Create(owner);
  panel_->hide();
  bar_->hide();
  bar_->SetManager(manager_.get());
}

ViewerEditor::~ViewerEditor() {
  // The manager goes first; while a render still runs below, it goes when that returns and
  // the windows it draws into wait for the event queue.
  const bool busy = manager_ && manager_->IsBusy();
  if (bar_) bar_->SetManager(nullptr);
  manager_.reset();
  for (QWidget* window : std::initializer_list<QWidget*>{bar_, panel_, tabs_}) {
    if (!window) continue;
    if (busy)
      window->deleteLater();
    else
      delete window;
  }
}

// ---------------------------------------------------------------- the edit manager

void ViewerEditor::Reset() {
  manager_->Reset();
}

void ViewerEditor::Attach(IHostAppCB* host, int hostKind, QWidget* owner,
                          const std::string& helpFile, int helpContext) {
  manager_->SetSinglePageMode(0, 1);
  manager_->SetHelpFilePath(helpFile);
  manager_->Attach(tabs_->GetPreviewPane(), panel_, bar_, host, hostKind);
  manager_->SetAcceleratorId(helpContext);
  manager_->SetOwner(owner);
  // The bar that holds the panel shows the manager's captions.
  QWidget* caption = panel_;
  while (caption && !qobject_cast<QDockWidget*>(caption)) caption = caption->parentWidget();
  manager_->captionWindow = caption ? caption : panel_.data();
  tabs_->SelectTab(CViewTabManager::kCurrentTab, 0);
  tabs_->ShowPreviewTab(0);
  tabs_->SetSmoothReduce(1);
  for (editor::CEditDIBView* pane :
       {tabs_->GetPreviewPane(), tabs_->GetSavedPane(), tabs_->GetCurrentStatePane()})
    pane->SetForwardToHost(1);
}

void ViewerEditor::SetImage(const imaging::Dib* image, const imaging::Dib*, int formatId) {
  // The groups that estimate a file's size make it in the format of the picture's own file.
  manager_->SetOutputFormat(image ? formatId : 0);
  // The manager reads the image and never writes it; its interface predates const.
  manager_->SetImage(const_cast<imaging::Dib*>(image));
}

void ViewerEditor::SetSelection(const RECT& imageRect) {
  if (editor::CEditDIBView* view = manager_ ? manager_->GetEditView() : nullptr)
    view->SetSelection(&imageRect);
}

void ViewerEditor::RefreshPreview() {
  manager_->UpdatePreview(1, 0, 0, 0);
}

bool ViewerEditor::OpenFilterGroup(const std::string& group, int page) {
  return manager_->OpenFilter(group.c_str(), page) != 0;
}

void ViewerEditor::SetSinglePageMode(int single, int keepBar) {
  manager_->SetSinglePageMode(single, keepBar);
}

void ViewerEditor::CloseFilter() {
  manager_->CloseFilter();
}

void ViewerEditor::CancelFilter() {
  if (panel_)
    panel_->FilterDlg().OnCancel();
  else
    manager_->CloseFilter();
}

const imaging::Dib* ViewerEditor::GetResult() const {
  return tabs_ ? tabs_->GetCurrentStatePane()->GetImage() : nullptr;
}

bool ViewerEditor::IsBusy() const {
  return manager_->IsBusy();
}

bool ViewerEditor::IsPreviewBarOffered() const {
  return manager_->IsPreviewBarOffered() != 0;
}

void ViewerEditor::SetPreviewBarVisible(bool on) {
  manager_->SetPreviewBarVisible(on ? 1 : 0);
  manager_->SavePreviewBarState();
}

// ---------------------------------------------------------------- the windows

QWidget* ViewerEditor::GetViewTabManager() {
  return tabs_;
}

QWidget* ViewerEditor::GetEditPanel() {
  return panel_;
}

QWidget* ViewerEditor::GetPreviewBar() {
  return bar_;
}

void ViewerEditor::SetPanelCaptionWindow(QWidget* window) {
  manager_->captionWindow = window;
  if (!panel_ || !window) return;
  if (manager_->GetFilter())
    panel_->FilterDlg().UpdateCaption();
  else
    panel_->SelectionDlg().UpdateCaption();
}

// ---------------------------------------------------------------- the view tabs

void ViewerEditor::SelectTab(int tab) {
  tabs_->SelectTab(tab == 0 ? CViewTabManager::kCurrentTab : CViewTabManager::kPreviewTab, 0);
}

void ViewerEditor::ShowEditTab(bool show) {
  tabs_->ShowPreviewTab(show ? 1 : 0);
}

void ViewerEditor::SetEditTabText(const std::string& text) {
  tabs_->SetPreviewTabText(text);
}

void ViewerEditor::SetCurrentTabText(const std::string& text) {
  tabs_->SetCurrentTabText(text);
}

void ViewerEditor::SetViewImage(const imaging::Dib* dib) {
  tabs_->SetCurrentImage(const_cast<imaging::Dib*>(dib));
}

void ViewerEditor::SetSecondImage(const imaging::Dib* dib) {
  tabs_->SetSavedImage(const_cast<imaging::Dib*>(dib));
}

void ViewerEditor::ClearViews() {
  for (editor::CEditDIBView* pane :
       {tabs_->GetPreviewPane(), tabs_->GetSavedPane(), tabs_->GetCurrentStatePane()})
    pane->SetImage(nullptr, false);
  bar_->SetBeforeImage(nullptr);
  bar_->SetAfterImage(nullptr);
}

double ViewerEditor::GetZoom() const {
  return tabs_->GetZoomPercent() / 100.0;
}

void ViewerEditor::SetViewZoom(double factor) {
  // A whole percentage over 100, as the viewer's own view takes its zoom.
  const int percent = std::max(1, int(factor * 100 + 0.5));
  if (tabs_) tabs_->SetZoom(percent, 100, 0, 1);
}

QSize ViewerEditor::GetViewImageSize() const {
  const editor::CEditDIBView* pane = tabs_ ? tabs_->GetCurrentPane() : nullptr;
  const imaging::Dib* image = pane ? pane->GetImage() : nullptr;
  return image && !image->IsEmpty() ? QSize(image->GetWidth(), image->GetHeight()) : QSize();
}

QSize ViewerEditor::GetViewClientSize() const {
  const editor::CEditDIBView* pane = tabs_ ? tabs_->GetCurrentPane() : nullptr;
  return pane ? pane->size() : QSize();
}

void ViewerEditor::SetZoomSlider(int zoomTimesTen) {
  if (zoomTimesTen > 0) tabs_->SetZoom(zoomTimesTen, 10, 0, 1);
}

void ViewerEditor::PreviewWindowShown(bool shown) {
  manager_->OnPreviewBarShown(shown ? 1 : 0);
}

int ViewerEditor::GetPreviewZoomLevel() const {
  return bar_ ? bar_->GetZoomLevel() : kNoZoomLevel;
}

void ViewerEditor::SetPreviewZoomLevel(int level) {
  if (bar_) bar_->SetZoomLevel(level);
}

int ViewerEditor::CursorAt(int, int) const {
  // The hand cursors only where the shown pane has somewhere to scroll.
  const editor::CEditDIBView* pane = tabs_ ? tabs_->GetCurrentPane() : nullptr;
  if (!pane) return -1;
  const RECT range = pane->GetScrollRange();
  return range.right > range.left || range.bottom > range.top ? 0 : -1;
}

// ---------------------------------------------------------------- the maker

std::unique_ptr<EditorHost> ViewerEditorFactory::NewEditor(QWidget* owner) {
  return std::make_unique<ViewerEditor>(owner);
}

}  // namespace viewer
