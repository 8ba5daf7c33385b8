// The viewer as the image editor's host: edit mode entered and left (the image window gives
// way to the editor's view-tab manager, the edit panel and preview bar dock beside it, the
// bars and layouts switch and come back), the editor's calls through IHostAppCB, and the
// effect commands that open a filter group straight from the menus.
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/util/format_helpers.h"
#include "frames/help_file.h"
#include "frames/product_name.h"
#include "model/data_manager.h"
#include "model/data_manager_host.h"
#include "model/db_notification_handlers.h"
#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/property_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/image_view_wnd.h"
#include "viewer/page_view.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_editor.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/zoom_steps.h"

using namespace viewer;

namespace {

constexpr UINT kStringEditInProgress = 661;
constexpr UINT kStringCatalogUnavailable = 1537;
constexpr int kEditorHelpContext = 554;
constexpr int kProgressPane = 6;
constexpr int kProgressFull = 10000;
constexpr const char* kEditModeLayoutSection = "EditMode";

// The two edit cursors: a cross for pointing, a cross in a ring for painting over the image.
QCursor MakeEditCursor(bool ring) {
  QPixmap pixmap(17, 17);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  for (const auto& [colour, width] : {std::pair{Qt::white, 3}, std::pair{Qt::black, 1}}) {
    p.setPen(QPen(colour, width));
    p.drawLine(8, 1, 8, 15);
    p.drawLine(1, 8, 15, 8);
    if (ring) p.drawEllipse(QPoint(8, 8), 5, 5);
  }
  return QCursor(pixmap, 8, 8);
}

}  // namespace

// ---------------------------------------------------------------- the editor

bool Viewer::MakeEditor() {
  if (editor_) return true;
  // The program's own editor unless a maker of another one stands in the slot.
  static ViewerEditorFactory ownEditor;
  EditorFactory* factory = EditorFactorySlot() ? EditorFactorySlot() : &ownEditor;
  editor_ = factory->NewEditor(this);
  return editor_ != nullptr;
}

bool Viewer::CanEditImage() const {
  return GetCurrentItem() && !items_.pluginViewShown;
}

void Viewer::CreateEditBars() {
  // Made once; both live until the window is destroyed.
  if (!editPanel_) {
    editPanel_ = new CEditPanel(this, editor_->GetEditPanel(), GetEditPanelWidth());
    AddPane(editPanel_, ui::CBRS_ALIGN_RIGHT);
    editPanel_->hide();
    editor_->SetPanelCaptionWindow(editPanel_);
  }
  if (!previewBar_) {
    previewBar_ = new CPreviewWnd(this, editor_->GetPreviewBar(), [this](bool shown) {
      if (editor_) editor_->PreviewWindowShown(shown);
    });
    AddPane(previewBar_, ui::CBRS_ALIGN_BOTTOM);
    previewBar_->hide();
  }
}

void Viewer::LoadEditCursors() {
  if (editCursors_[0]) return;
  editCursors_[0] = MakeEditCursor(false);
  editCursors_[1] = MakeEditCursor(true);
}

// The bars edit mode hides, in the order of barsBeforeEdit_.
std::array<QWidget*, 7> Viewer::EditModeBars() const {
  return {histogramPane_, navigatorPane_, magnifierPane_, propertiesPane_,
          menuBar_,       statusBar_,     pageViewPane_};
}

void Viewer::RememberBarsBeforeEditMode() {
  const std::array<QWidget*, 7> bars = EditModeBars();
  for (std::size_t i = 0; i < bars.size(); ++i)
    barsBeforeEdit_[i] = bars[i] && !bars[i]->isHidden();
  mainToolBarBeforeEdit_ = !mainToolBar_->isHidden();
}

void Viewer::RestoreBarsAfterEditMode() {
  if (modeToolBar_) modeToolBar_->hide();
  const std::array<QWidget*, 7> bars = EditModeBars();
  for (std::size_t i = 0; i < bars.size(); ++i)
    if (bars[i]) bars[i]->setVisible(barsBeforeEdit_[i]);
  mainToolBar_->setVisible(mainToolBarBeforeEdit_);
}

std::string Viewer::EditModeLayoutKey() const {
  return RootKey() + "\\Settings2\\" + kEditModeLayoutSection;
}

// ---------------------------------------------------------------- entering

bool Viewer::OpenCatalogLayer() {
  DataManager* hub = parts_.dataManager;
  if (!hub) return false;
  DataManagerHost* host = DataManagerHostSlot();
  if (host && !host->IsDatabaseLayerLoaded()) {
    // Opened here rather than by the hub, which closes the main window when it fails.
    CDBNotificationHandlers* handlers = host->OpenDatabaseLayer(*hub);
    if (!handlers) return false;
    SetNotificationHandlers(handlers);
    handlers->AddHandler(this);
  }
  return hub->GetMetadataManager() != nullptr;
}

bool Viewer::EnterEditMode() {
  if (saving_ || editMode_ || !MakeEditor()) return false;
  // A catalog that cannot be opened is reported; the window and the user's work stay.
  if (!OpenCatalogLayer()) {
    std::string catalog;
    if (parts_.dataManager) parts_.dataManager->GetCatalogPath(catalog);
    ui::MessageBox(this, foundation::FormatResString(kStringCatalogUnavailable, catalog.c_str()),
                   app::kProductName, ui::MB_OK | ui::MB_ICONSTOP);
    return false;
  }
  editMode_ = true;
  // The selection made in the image window is the editing tools' to start from.
  const RECT selection = view_ ? view_->GetSelectionRect(1) : RECT{};
  // A quarter of what is free now, so that a long session of edits cannot exhaust memory.
  history_.UpdateMemoryBudget();
  CreateEditBars();
  // Taken before the edit-mode layout is loaded, which has bars of its own.
  RememberBarsBeforeEditMode();
  SaveLayout(platform::HKEY_CURRENT_USER, LayoutKey());
  LoadLayout(platform::HKEY_CURRENT_USER, EditModeLayoutKey());

  editor_->Reset();
  editor_->Attach(this, 0, this, app::kHelpFileName, kEditorHelpContext);
  editor_->SelectTab(0);
  editor_->ShowEditTab(false);
  editor_->SetGamma(ReadItemSettings().gamma);

  // The edit tool bar in the main tool bar's place: saving and leaving edit mode stay at hand
  // while the menu bar is hidden.
  mainToolBar_->hide();
  if (modeToolBar_) {
    insertToolBar(mainToolBar_, modeToolBar_);
    modeToolBar_->show();
  }

  // The image window waits in the preview bar, its image detached and its painting stopped.
  if (view_) {
    view_->StopBackgroundDecode();
    view_->SetImage(nullptr, plugins::kKeepOldPages | plugins::kNoRepaint);
    view_->hide();
  }
  takeCentralWidget();
  imageWnd_->setEnabled(false);
  imageWnd_->setParent(previewBar_->GetClient());
  imageWnd_->hide();
  if (QWidget* tabs = editor_->GetViewTabManager()) {
    setCentralWidget(tabs);
    tabs->show();
  }

  for (QWidget* bar : EditModeBars())
    if (bar) bar->hide();

  if (!editPanelPlacement_.known) {
    ShowEditPanel(true);
    // Docked the first time at the system's panel width.
    if (!editPanel_->IsAutoHide() && !editPanel_->isFloating())
      resizeDocks({editPanel_}, {GetEditPanelWidth()}, Qt::Horizontal);
    const int left = width() - editPanel_->width() - 200;
    FloatPane(previewBar_, QRect(mapToGlobal(QPoint(left, 200)), QSize(200, 300)));
    previewBar_->hide();
  } else {
    for (auto [bar, placement] :
         {std::pair<ui::DockPane*, BarPlacement*>{editPanel_, &editPanelPlacement_},
          std::pair<ui::DockPane*, BarPlacement*>{previewBar_, &previewBarPlacement_}}) {
      if (placement->floating && !bar->IsAutoHide()) FloatPane(bar, placement->rect);
    }
    previewBar_->setVisible(previewBarPlacement_.shown);
  }
  ShowEditPanel(true);
  statusBar_->show();
  statusBar_->EnablePaneProgressBar(kProgressPane, kProgressFull);
  statusBar_->SetPaneProgress(kProgressPane, kProgressFull);
  // The view tabs get their area now: the picture is fitted into it.
  if (layout()) layout()->activate();

  DisplayInEditor();
  editor_->SetSelection(selection);
  // The zoom the user set by hand, else the zoom type (a fit, or the actual size) as its
  // command would apply it: a big picture opens whole, as it showed before.
  if (zoomChangedByUser_ && view_)
    editor_->SetZoomSlider(int(std::lround(view_->GetZoom() * 10)));
  else
    ApplyZoomType();

  LoadEditCursors();
  progressInDialog_ = false;
  if (history_.GetUndoCount() == 0) editor_->SetCurrentTabText({});
  return true;
}

imaging::Dib* Viewer::FullResolutionPage(plugins::Image& image, imaging::Dib& wrapper) {
  // Never the screen-size decode: an edit of it would be saved smaller than the file.
  if (!EnsureFullResolution(image, -1, true, true)) return nullptr;
  if (imaging::Dib* wide = image.GetPageDib()) return wide;
  wrapper.Free();
  imaging::HBITMAP bitmap = image.GetPageBitmap();
  if (!bitmap) return nullptr;
  wrapper.AttachBitmap(bitmap, 0);
  return wrapper.IsEmpty() ? nullptr : &wrapper;
}

void Viewer::DisplayInEditor() {
  if (!editMode_ || !editor_) return;
  const imaging::Dib* image = GetEditImage();
  if (!image) return;
  plugins::Image* current = GetCurrentImage();
  editor_->SetImage(image, nullptr, current ? int(current->GetFormatId()) : 0);
  editor_->SetViewImage(image);
  editor_->SetCurrentTabText(history_.GetUndoCount() > 0 ? history_.GetUndoDescription()
                                                         : std::string());
  // The images beside the current one give their memory to the editor.
  EndAheadSession();
  for (viewer::CachedImage* cached : {&items_.ahead, &items_.behind})
    if (cached->image && !cached->image->IsDecoding()) cached->image->FreePage();
  if (savedInEditMode_)
    editor_->SetSecondImage(savedInEditMode_.get());
  else if (current)
    editor_->SetSecondImage(FullResolutionPage(*current, secondWrapper_));
  if (!zoomChangedByUser_) ApplyZoomType();
}

void Viewer::ApplyZoomType() {
  if (IsFitMode(zoomMode_))
    ApplyFitZoom();
  else if (zoomMode_ == kZoomActualSize)
    SetZoomFactor(1.0, false);
}

// ---------------------------------------------------------------- leaving

bool Viewer::LeaveEditMode() {
  if (!editMode_) return false;
  if (items_.openInEditMode) {
    bool cancelled = false;
    ConfirmDiscardEdits(&cancelled);
    if (cancelled) return false;
  }
  const double panelZoom = editor_->GetZoom();
  const bool edited = history_.GetUndoCount() > 0 || history_.CanRedo();
  if (edited) {
    if (const imaging::Dib* result = editor_->GetResult(); result && view_)
      view_->SetImage(ImageFromDib(*result), plugins::kKeepOldPages | plugins::kOwnImage);
    modified_ = true;
    editor_->SetViewImage(nullptr);
  } else {
    modified_ = false;
  }

  editor_->SetImage(nullptr, nullptr, 0);
  editor_->Reset();
  editor_->SetSecondImage(nullptr);
  editor_->ClearViews();
  secondWrapper_.Free();
  savedInEditMode_.reset();

  if (QWidget* tabs = takeCentralWidget()) {
    tabs->hide();
    tabs->setParent(this);
  }
  for (auto [bar, placement] :
       {std::pair<ui::DockPane*, BarPlacement*>{editPanel_, &editPanelPlacement_},
        std::pair<ui::DockPane*, BarPlacement*>{previewBar_, &previewBarPlacement_}}) {
    *placement = BarPlacement{true, bar->isFloating(), bar->geometry(), bar->IsPaneVisible()};
  }
  // Hidden, not destroyed: the next edit session shows the same two bars again.
  ShowEditPanel(false);
  previewBar_->hide();

  SaveLayout(platform::HKEY_CURRENT_USER, EditModeLayoutKey());
  LoadLayout(platform::HKEY_CURRENT_USER, LayoutKey());

  imageWnd_->setParent(this);
  setCentralWidget(imageWnd_);
  imageWnd_->setEnabled(true);
  imageWnd_->show();
  if (view_) view_->show();
  RestoreBarsAfterEditMode();

  editMode_ = false;
  leaveWhenDone_ = false;
  if (items_.openInEditMode) {
    suppressEditPrompts_ = true;
    SendCommand(VIEWER_FILE_BROWSER);
    suppressEditPrompts_ = false;
  } else if (!edited) {
    ReloadImage(false, true);
    UpdatePageView();
  }
  editOperationOpen_ = false;
  if (!zoomChangedByUser_) {
    ApplyZoomType();
  } else if (panelZoom > 0) {
    SetZoomFactor(panelZoom, false);
  }
  if (navigatorPane_ && !navigatorPane_->isHidden()) SetTimer(kNavigatorTimer, 100);
  if (magnifierPane_ && !magnifierPane_->isHidden()) magnifierPane_->RefreshMagnifier();
  UpdateStatusBar();
  return true;
}

// ---------------------------------------------------------------- commands

void Viewer::OnEditMode() {
  if (!editMode_) EnterEditMode();
}

void Viewer::OnUpdateEditMode(ui::CmdUI& cmd) {
  cmd.Enable(CanEditImage());
}

void Viewer::OnExitEditMode() {
  if (editMode_) LeaveEditMode();
}

void Viewer::OnEscape() {
  if (editMode_) {
    // An open filter group is cancelled first, as its own Cancel does; then edit mode is
    // left, as its command leaves it.
    if (editOperationOpen_ && editor_) {
      editor_->CancelFilter();
      return;
    }
    ui::CmdUI state(VIEWER_EXITEDITMODE);
    OnUpdateExitEditMode(state);
    if (state.IsEnabled()) LeaveEditMode();
    return;
  }
  if (IsFullScreen()) OnToggleFullScreen();
}

void Viewer::OnUpdateExitEditMode(ui::CmdUI& cmd) {
  cmd.Enable(!items_.pluginViewShown && !editOperationOpen_);
}

void Viewer::OpenFilterGroup(UINT id) {
  const FilterGroupCommand* command = FindFilterGroupCommand(id);
  if (!command) return;
  const bool entered = !editMode_;
  if (entered && !EnterEditMode()) return;
  leaveWhenDone_ = true;
  editor_->Reset();
  if (!editor_->OpenFilterGroup(command->group, command->page)) {
    // Nothing opened, so no operation will end edit mode later.
    leaveWhenDone_ = false;
    if (entered) LeaveEditMode();
  }
}

void Viewer::OnEffectCommand(UINT id) {
  OpenFilterGroup(id);
}

void Viewer::OnUpdateEffectCommand(ui::CmdUI& cmd) {
  const FilterGroupCommand* command = FindFilterGroupCommand(cmd.Id());
  cmd.Enable(command && !items_.pluginViewShown && !IsEditorBusy() &&
             AcceptsFormat(command->needs, GetEditPixelFormat()));
}

// ---------------------------------------------------------------- IHostAppCB

int Viewer::ReportProgress(int, int done, int total) {
  if (editProgress_) {
    if (editProgress_->IsCancelled()) {
      EndProgress();
      return 0;
    }
    editProgress_->SetPos(done, total);
    editProgress_->PumpMessages();
    return 1;
  }
  if (statusBar_->isHidden() || total <= 0) return 1;
  const int p = int(std::int64_t(done) * kProgressFull / total);
  const QProgressBar* bar = statusBar_->GetPaneProgressBar(kProgressPane);
  const int now = bar ? bar->value() : 0;
  if (p < kProgressFull && (p == 0 || p > now + 200)) statusBar_->SetPaneProgress(kProgressPane, p);
  return 1;
}

int Viewer::BeginProgress(int useDialog) {
  progressInDialog_ = useDialog != 0;
  if (progressInDialog_) {
    if (!editProgress_) {
      editProgress_ = std::make_unique<foundation::ProgressDialog>();
      editProgress_->Create(this, 0, false);
      editProgress_->SetTitleFromId(kStringEditInProgress);
      editProgress_->SetTextFromId(kStringEditInProgress);
      editProgress_->SetSmooth(true);
      editProgress_->ShowCancelButton(true);
      editProgress_->Show();
    }
  } else {
    statusBar_->EnablePaneProgressBar(kProgressPane, kProgressFull);
    statusBar_->SetPaneProgress(kProgressPane, 0);
  }
  if (editMode_) editBusy_ = true;
  return editMode_ ? 1 : 0;
}

void Viewer::EndProgress() {
  if (editProgress_) {
    editProgress_->Destroy();
    editProgress_.reset();
  } else {
    statusBar_->SetPaneProgress(kProgressPane, kProgressFull);
  }
  editBusy_ = false;
}

void Viewer::CommitImage(std::unique_ptr<imaging::Dib> dib, int, const std::string& description,
                         int keepEditing) {
  if (!dib || dib->IsEmpty()) return;
  const imaging::Dib* stored = dib.get();
  // First: the progress bar repaints the whole window at once, and with the new image set a
  // pane at a reduced zoom would read all of it for that paint and again for the next.
  statusBar_->SetPaneProgress(kProgressPane, 0);
  AddToHistory(std::move(dib), description);
  modified_ = true;
  if (editor_) {
    ShowEditResultInEditor(stored);
    editor_->SetCurrentTabText(history_.GetUndoDescription());
    editor_->RefreshPreview();
  }
  if (!keepEditing) CloseEditOperation();
  editBusy_ = false;
  setFocus();
  if (leaveWhenDone_ && !keepEditing) LeaveEditMode();
}

void Viewer::CloseEditOperation() {
  editOperationOpen_ = false;
  if (!editor_) return;
  editor_->SelectTab(0);
  editor_->ShowEditTab(false);
  ShowEditBar(0);
}

void Viewer::EndEditOperation() {
  CloseEditOperation();
  editBusy_ = false;
  setFocus();
  if (leaveWhenDone_) LeaveEditMode();
}

void Viewer::Undo() {
  OnEditUndo();
}

void Viewer::Redo() {
  OnEditRedo();
}

void Viewer::ShowEditResultInEditor(const imaging::Dib* dib) {
  if (!editor_ || !dib) return;
  plugins::Image* current = GetCurrentImage();
  editor_->SetImage(dib, nullptr, current ? int(current->GetFormatId()) : 0);
  editor_->SetViewImage(dib);
}

void Viewer::ShowEditBar(int show) {
  if (previewBar_) previewBar_->setVisible(show != 0);
  if (editor_) editor_->ShowPreviewBar(show != 0);
}

void Viewer::SetEditTabText(const std::string& text) {
  if (!editor_) return;
  editor_->ShowEditTab(true);
  editor_->SelectTab(1);
  editor_->SetEditTabText(text);
  editOperationOpen_ = true;
}

void Viewer::ShowEditTab(const std::string& text) {
  SetEditTabText(text);
  if (editor_)
    if (QWidget* tabs = editor_->GetViewTabManager()) tabs->setFocus();
}

void Viewer::SelectEditTab() {
  if (editor_) editor_->SelectTab(1);
}

void Viewer::SelectViewTab() {
  if (editor_) editor_->SelectTab(0);
}

void Viewer::UpdateCursor(unsigned, int x, int y) {
  if (!editor_ || !editMode_) return;
  const int which = editor_->CursorAt(x, y);
  if (which < 0 || which > 1) return;
  LoadEditCursors();
  if (QWidget* tabs = editor_->GetViewTabManager()) tabs->setCursor(*editCursors_[which]);
}

bool Viewer::IsPreviewPaneEnabled() const {
  return editor_ && previewBar_ && previewBar_->isEnabled();
}

int Viewer::GetZoomLevel() {
  return IsPreviewPaneEnabled() ? editor_->GetPreviewZoomLevel() : 999999;
}

int Viewer::SetZoomLevel(int level) {
  if (!IsPreviewPaneEnabled()) return 0;
  editor_->SetPreviewZoomLevel(level);
  return 1;
}

void Viewer::FitImage() {
  SendCommand(VIEWER_ZOOM_AUTO);
}
