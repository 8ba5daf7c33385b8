#include "browser/view_items.h"

#include <QGuiApplication>
#include <algorithm>

#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "frames/viewer.h"
#include "model/virtual_folder.h"
#include "panes/pane_bars.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace browser {

int KeepViewable(CDirRefTable& items, int start,
                 const std::function<bool(const DirEntryRefCountPtr&)>& viewable) {
  const int count = int(items.size());
  start = std::clamp(start, 0, std::max(0, count - 1));
  CDirRefTable kept;
  int keptBefore = 0;  // kept items ahead of the start item
  for (int i = 0; i < count; ++i) {
    if (!items[std::size_t(i)] || !viewable(items[std::size_t(i)])) continue;
    if (i < start) ++keptBefore;
    kept.push_back(items[std::size_t(i)]);
  }
  items = std::move(kept);
  if (items.empty()) return -1;
  // A dropped start item leaves the start on the item after it; when it was the last one,
  // on the new last item rather than past the end.
  return std::min(keptBefore, int(items.size()) - 1);
}

int IndexOfSerial(const CDirRefTable& items, std::int32_t serial, int fallback) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] && items[i]->GetSerial() == serial) return int(i);
  return fallback;
}

bool IsReadableStartItem(const DirEntryRefCountPtr& item, bool* offline) {
  if (offline) *offline = false;
  if (!item) return false;
  const FolderPtr folder = item->GetParentFolder();
  const bool isOffline = folder && folder->IsOfflineMedia();
  if (offline) *offline = isOffline;
  // An archive member is extracted by the viewer when it opens it.
  if (folder && folder->IsArchiveFolder()) return true;
  // Offline media hand out their file through the local path (the disc must be there);
  // whether it exists is the medium's business.
  std::string path;
  if (!item->GetLocalPath(path, false, nullptr, 0) || path.empty()) return false;
  return isOffline || item->Exists(true);
}

}  // namespace browser

// ---------------------------------------------------------------- the window's side

namespace {

constexpr UINT kStringNothingToView = 1060;
constexpr UINT kStringCannotRead = 1433;
constexpr UINT kStringError = 647;

bool ShiftHeld() {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool ViewAllOption(app::COptions* options) {
  return options && options->GetViewerOptions().Access()->viewAll != 0;
}

}  // namespace

ViewerWindow* CBrowser::GetOwnViewer() {
  // The viewer deletes itself when its window goes; the guard sees that.
  if (viewer_ && !viewerFrame_) viewer_ = nullptr;
  return viewer_;
}

ViewerWindow* CBrowser::MakeOwnViewer() {
  if (ViewerWindow* viewer = GetOwnViewer()) return viewer;
  ViewerFactory* factory = ViewerFactorySlot();
  if (!factory) return nullptr;
  const WindowParts parts{dataManager_, handlers_, options_, colorManager_, application_};
  viewer_ = factory->NewViewer(parts);
  if (!viewer_) return nullptr;
  viewerFrame_ = viewer_->GetFrameWnd();
  if (application_) application_->RegisterViewer(viewer_);
  return viewer_;
}

void CBrowser::ShowFloatingPanes(bool show) {
  if (show) {
    for (const QPointer<QWidget>& pane : hiddenFloatingPanes_)
      if (pane) pane->show();
    hiddenFloatingPanes_.clear();
    return;
  }
  for (ui::DockPane* pane : Panes()) {
    if (!pane || !pane->isFloating() || !pane->isVisible()) continue;
    hiddenFloatingPanes_.emplace_back(pane);
    pane->hide();
  }
}

bool CBrowser::OpenInViewer(ViewerWindow* viewer, const CDirRefTable& items, int start,
                            int viewerFlag) {
  return viewer->SetItems(items, start, viewerFlag != 0, true);
}

void CBrowser::ViewItems(CDirRefTable items, int start, bool singleImage, int viewerFlag,
                         bool noViewAll) {
  ui::WaitCursor wait;
  singleImage_ = singleImage;
  const bool newViewer = ShiftHeld();
  if (photoEditors_) photoEditors_->Save();
  RememberSelectedIds();

  // One item stands for the whole active list, starting at it.
  if (!noViewAll && !singleImage && items.size() == 1 && items.front() && ViewAllOption(options_)) {
    const std::int32_t serial = items.front()->GetSerial();
    CDirRefTable all;
    GetSelection(kSelectionActivePart, all, false);
    start = browser::IndexOfSerial(all, serial, start);
    items = std::move(all);
  }

  start = browser::KeepViewable(items, start, [this](const DirEntryRefCountPtr& item) {
    return item->IsImage() || CanShowAsMedia(item);
  });
  if (start < 0) {
    ui::MessageBox(this, kStringNothingToView);
    return;
  }

  if (newViewer) {
    if (ViewerWindow* viewer = application_ ? application_->GetOrCreateViewer(true) : nullptr) {
      viewer->ShowInitial();
      OpenInViewer(viewer, items, start, viewerFlag);
    }
    return;
  }

  bool offline = false;
  if (!browser::IsReadableStartItem(items[std::size_t(start)], &offline)) {
    // An item of a disc that is not in the drive says nothing: the user knows the disc.
    if (!offline) ui::MessageBox(this, kStringCannotRead, kStringError, ui::MB_ICONERROR);
    return;
  }

  ViewerWindow* viewer = MakeOwnViewer();
  if (!viewer) return;
  if (previewBar_) previewBar_->ClearPreview();
  if (dataManager_)
    if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager())
      jobs->CancelAllJobs();
  refocusPane_ = GetFocusedPane();
  viewer->SetPairedBrowser(this);
  if (ui::FrameWnd* frame = viewer->GetFrameWnd()) {
    frame->show();
    frame->raise();
    frame->activateWindow();
  }
  if (app::PhotoEditorList* editors = viewer->GetPhotoEditors()) editors->Load();
  if (!OpenInViewer(viewer, items, start, viewerFlag)) return;
  // Back from the viewer, ReturnFromViewer shows the window and its panes again.
  ShowFloatingPanes(false);
  hide();
}
