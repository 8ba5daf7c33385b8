/*
 * Runs the editing session on one image, joining the edit view, the preview bar, the panel's pages
 * and the host to the filter group or tool in use. Attach connects these parts, SetImage supplies
 * the picture, and OpenFilter replaces the open group with a new one that the panel then shows.
 * The scaler, the 24-bit copy and the histograms are derived from the current image and are
 * dropped or rebuilt when it changes. Requests that would disturb running work pass through Defer,
 * which raises the cancel flag and queues them. RunDeferred replays them from the Qt event loop
 * once the work is over, and Release waits in the same way.
 */
#include "editor/manager/edit_mgr.h"

#include <QObject>
#include <QTimer>
#include <cstring>

#include "editor/cached_scaled_image_factory.h"
#include "editor/catalogue/filter_catalogue.h"
#include "editor/layers/dib_layer_content.h"
#include "editor/layers/layers.h"
#include "editor/manager/filter_group_table.h"
#include "frames/host_app_cb.h"
#include "imaging/pixel_format.h"
#include "platform/utf8.h"
#include "ui/message_box.h"

namespace editor {

// postTarget is the context object of the queued continuation: Qt drops a pending single shot when
// its context object is destroyed, so the lambda's `this` is not used after that.
CEditMgr::CEditMgr() : catalogue(std::make_unique<FilterCatalogue>()), postTarget(new QObject) {}

CEditMgr::~CEditMgr() {
  // The views outlive the manager in the viewer: none may call it afterwards.
  for (CEditDIBView* v : {editView.data(), BeforeView(), AfterView()})
    if (v) v->SetManager(nullptr);
  // So do the panel's pages: the preview timer stops, the group's window goes before the
  // group it shows, and no page keeps the manager.
  if (filterDlg) {
    filterDlg->KillPreviewTimer();
    if (filter) filterDlg->DestroyFilterWindow();
    filterDlg->SetEditMgr(nullptr);
  }
  for (IGroupSelectionPage* page : {selectionDlg, altSelectionDlg})
    if (page) page->SetEditMgr(nullptr);
  if (toolLayers && !editView) {
    // The view went first: the list must not reach it.
    toolLayers->view = nullptr;
    if (toolLayers->tracker) toolLayers->tracker->view = nullptr;
  }
  // The layer list goes while the edit view, if there still is one, can be reached through the
  // list's raw view pointer; the branch above has cleared that pointer when the view is gone.
  toolLayers.reset();
  // The view lets go of the tool before the tool is deleted, since it was given only a plain
  // pointer.
  if (editView && tool) editView->SetTool(nullptr);
  tool.reset();
  // The group goes too: nobody else can delete it.
  filter.reset();
  scaler.reset();
  image24.reset();
  FreeHistograms();
  catalogue.reset();
}

// Ends the manager's life, so the caller must not use the pointer afterwards. It must have been
// made with new. When idle it is deleted here; when busy, the running work is still on the stack,
// so RunDeferred deletes it later.
void CEditMgr::Release() {
  if (IsBusy()) {
    // The owner is leaving: nothing else it asked for runs any more.
    cancelled = 1;
    deferred.clear();
    releaseRequested = 1;
    return;
  }
  delete this;
}

// Asking has an effect: a refusal also cancels the running work, so a caller that asks again after
// that work has ended gets true.
bool CEditMgr::CanClose() {
  if (!IsBusy()) return true;
  cancelled = 1;
  return false;
}

CEditDIBView* CEditMgr::AfterView() const {
  return afterView.data();
}

CEditDIBView* CEditMgr::BeforeView() const {
  return beforeView.data();
}

// ---- set-up and image ----------------------------------------------------------------------

int CEditMgr::Attach(CEditDIBView* view, IEditPanel* editPanel, IEditPreviewBar* bar,
                     IHostAppCB* hostApp, int kind) {
  editView = view;
  panel = editPanel;
  previewBar = bar;
  beforeView = bar ? bar->GetBeforeView() : nullptr;
  afterView = bar ? bar->GetAfterView() : nullptr;
  host = hostApp;
  hostKind = kind;
  if (panel) {
    filterDlg = panel->GetFilterDlg();
    selectionDlg = panel->GetSelectionDlg();
    altSelectionDlg = panel->GetAltSelectionDlg();
  }
  if (filterDlg) filterDlg->SetEditMgr(this);
  if (selectionDlg) selectionDlg->SetEditMgr(this);
  if (altSelectionDlg) altSelectionDlg->SetEditMgr(this);
  // The views are given the address of the member viewLink, not the manager itself, which is why
  // the destructor has to reset them before the members go.
  for (CEditDIBView* v : {BeforeView(), AfterView(), editView.data()})
    if (v) v->SetManager(&viewLink);
  if (filterDlg) filterDlg->SetHostKind(hostKind);
  if (selectionDlg) selectionDlg->SetHostKind(hostKind);
  if (altSelectionDlg) altSelectionDlg->SetHostKind(hostKind);
  catalogue->Build();
  if (panel) panel->SetMode(IEditPanel::kModeSelection);
  return 1;
}

void CEditMgr::FreeHistograms() {
  histFull.Clear();
  histA.Clear();
  histB.Clear();
}

int CEditMgr::SetImage(imaging::Dib* newImage) {
  // A deferred call also returns 0, and the queue holds only the bare pointer, so the new image
  // must stay alive until the request has run.
  if (Defer({RequestKind::kSetImage, {}, 0, newImage})) return 0;
  image24.reset();
  FreeHistograms();
  // The views drop what was computed from the image that goes.
  ClearResults();
  // A tool layer list shows the image that goes: it is dropped, and the installed tool makes
  // what it shows afresh from the new image below.
  DropToolLayers();
  // The former image is not deleted here; the manager only points at it. Everything above this
  // line drops what was built from it, and everything below is handed the new one.
  image = newImage;
  scaler = std::make_unique<CCachedScaledImageFactory>(image, 2);
  scaler->SetHighQuality(1);
  if (editView) editView->SetSmoothReduce(true);
  if (previewBar) previewBar->SetSmoothReduce(1);
  if (editView) editView->SetImage(image, true);
  if (previewBar) {
    previewBar->SetBeforeImage(image);
    previewBar->SetAfterImage(image);
  }
  // With a null image the format of the last real one stays, and the selection page is told that
  // one again.
  if (image) imageFormat = image->GetPixelFormat();
  if (selectionDlg) {
    selectionDlg->SetImageFormat(imageFormat);
    selectionDlg->UpdateGroupButtons();
  }
  // An undo or a redo while a tool is installed: the tool re-reads the image.
  if (tool && editView && editView->GetTool() == tool.get()) tool->OnImageChanged();
  // The result is the group's answer to the change, or 0 when no group is open, so 0 alone does
  // not mean that the image was refused.
  return filter ? filter->OnImageChanged() : 0;
}

void CEditMgr::ClearResults() {
  for (CEditDIBView* v : {editView.data(), BeforeView(), AfterView()})
    if (v && v->HasResult()) v->SetResultImage(nullptr, 0, 0, 0, 0);
  lastEditRender.Clear();
  lastBarRender.Clear();
}

// Empties the views and closes the group but keeps the image pointer, so GetImage still returns
// the image afterwards. The scaler is made anew on that image, without its earlier cached sizes.
int CEditMgr::Reset() {
  if (Defer({RequestKind::kReset, {}, 0, nullptr})) return 1;
  ClearResults();
  if (editView) editView->SetImage(nullptr, true);
  if (previewBar) {
    previewBar->SetBeforeImage(nullptr);
    previewBar->SetAfterImage(nullptr);
  }
  DestroyFilter();
  // Nothing computed from the image stays once the viewer left it.
  image24.reset();
  FreeHistograms();
  if (scaler) scaler = std::make_unique<CCachedScaledImageFactory>(image, 2);
  return 1;
}

// ---- groups ----------------------------------------------------------------------------------

std::unique_ptr<IFilterBase> CEditMgr::CreateFilter(const char* name) {
  std::unique_ptr<IFilterBase> group;
  if (name) group = FilterGroupTable::Current().Create(name, imageFormat, this, outputFormat);
  if (!group) ui::MessageBox(nullptr, "Not implemented yet!", {}, ui::MB_OK | ui::MB_ICONWARNING);
  return group;
}

int CEditMgr::IsFilterSupported(const char* name, int format) {
  // A probe: a group that is not installed answers 0 without a word.
  if (!name) return 0;
  // The group is created for the current image's format but asked about `format`, which may be
  // another one. It is never installed or initialized, and it is deleted on return, so the open
  // group is untouched.
  const std::unique_ptr<IFilterBase> group =
      FilterGroupTable::Current().Create(name, imageFormat, this);
  return group && group->SupportsImageFormat(format) ? 1 : 0;
}

void CEditMgr::DestroyFilter() {
  if (!filter) return;
  // Presets are saved while the group and its window both still exist; then the window goes before
  // the group it shows.
  filter->SavePresets();
  if (filterDlg) filterDlg->DestroyFilterWindow();
  filter.reset();
  openName.clear();
}

int CEditMgr::CloseFilter() {
  if (Defer({RequestKind::kCloseFilter, {}, 0, nullptr})) return 0;
  if (filter) {
    if (filterDlg) filterDlg->KillPreviewTimer();
    // The flag stays up while the group is torn down, and is lowered below unless `busy` is set,
    // so that later work does not start out cancelled.
    cancelled = 1;
    DestroyFilter();
  }
  if (editView && editView->HasResult()) editView->SetResultImage(nullptr, 0, 0, 0, 0);
  if (panel) panel->SetMode(IEditPanel::kModeSelection);
  if (!busy) cancelled = 0;
  // The group is already closed at this point: without a host the answer is 0, but the close has
  // still taken place.
  if (!host) return 0;
  host->EndEditOperation();
  return 1;
}

std::string CEditMgr::Description(int flag) const {
  if (!filter) return {};
  const std::string text = filter->GetDescription(flag);
  return std::string(platform::utf8::Cut(text, kDescriptionBytes - 1));
}

int CEditMgr::OpenFilter(const char* name, int page) {
  if (Defer({RequestKind::kOpenFilter, name ? name : "", page, nullptr})) return 0;
  // The former group goes before the image is checked, so a call without an image still closes it
  // and returns 0.
  DestroyFilter();
  if (!GetImage(0)) return 0;
  const int shown = ShowFilter(name, page);
  if (filter && host) host->ShowEditTab(Description(0));
  return shown;
}

void CEditMgr::HidePreviewBarOffer() {
  if (filterDlg) filterDlg->ShowPreviewBarCheck(0);
  previewBarOffered = 0;
  if (host) host->ShowEditBar(0);
}

int CEditMgr::ShowFilter(const char* name, int page) {
  std::unique_ptr<IFilterBase> group = CreateFilter(name);
  if (!group) return 0;
  if (host) host->FilterGroupOpened(name);
  // The group is installed before Initialize because SetFilterState, which a group can call
  // through the manager it receives, acts on `filter`.
  filter = std::move(group);
  openName = name;
  filter->SetImageFormat(imageFormat);
  // Cleared first, so no flags of the former group survive; the preview bar decision below reads
  // what is in `info` after Initialize.
  info = FilterInfo{};
  filter->Initialize(&info, this);
  if (filterDlg) {
    filterDlg->ShowDoneButton(1);
    filterDlg->ShowCancelButton(1);
    filterDlg->ShowApplyButton(1);
    filterDlg->ShowUndoRedoButtons(1);
    filterDlg->UpdateUndoRedoButtons();
    filterDlg->AttachFilter(filter.get());
  }
  // A page of -1 leaves the group on the page it chose itself.
  if (page != -1) filter->SelectPage(page);
  if (panel) panel->SetMode(IEditPanel::kModeFilterHost);
  if (info.flags & kFilterFlagPreviewBar) {
    if (filterDlg) filterDlg->ShowPreviewBarCheck(1);
    previewBarOffered = 1;
    if (filterDlg) filterDlg->RestorePreviewBarState();
  } else {
    HidePreviewBarOffer();
  }
  // This comes after SelectPage, so the page that is kept is the one requested. The bar offered
  // above is withdrawn again unless SetSinglePageMode asked to keep it.
  if (singlePage && filter) {
    filter->KeepOnlyCurrentPage();
    if (!singlePageBar) HidePreviewBarOffer();
  }
  return 1;
}

void CEditMgr::SetSinglePageMode(int single, int keepBar) {
  singlePage = single;
  singlePageBar = keepBar;
}

void CEditMgr::SetFilterState(FilterInfo state, int loadPresets) {
  // Only these two fields are taken over; whatever else `info` holds stays as it was.
  info.flags = state.flags;
  info.renderFlags = state.renderFlags;
  if (filter) {
    if (host) host->SetEditTabText(Description(0));
    // The defaults are loaded only when LoadPresets reports that it loaded nothing under the
    // group's key.
    if (loadPresets && !filter->LoadPresets(filter->GetPresetKeyName()))
      filter->LoadDefaultPresets();
  }
  lastEditRender.Clear();
  lastBarRender.Clear();
  if (filterDlg) filterDlg->ShowApplyButton((info.flags & kFilterFlagApplyButton) ? 1 : 0);
}

void CEditMgr::SavePresets() {
  if (filter) filter->SavePresets();
}

void CEditMgr::SavePreviewBarState() {
  if (filterDlg) filterDlg->SavePreviewBarState();
}

void CEditMgr::RestorePreviewBarState() {
  if (filterDlg) filterDlg->RestorePreviewBarState();
}

void CEditMgr::SelectViewOrEditTab(int edit) {
  if (!host) return;
  if (edit)
    host->SelectEditTab();
  else
    host->SelectViewTab();
}

// ---- image and histograms ------------------------------------------------------------------

imaging::Dib* CEditMgr::GetImage(int for8bit) {
  // With `for8bit` set, 64-bit colour and 16-bit grey images are answered with a converted copy,
  // made once and owned by the manager. That pointer is valid only until the next SetImage or
  // Reset. Other formats, and a null image, come back as they are.
  if (!image || !for8bit) return image;
  const int format = image->GetPixelFormat();
  if (format != imaging::kFormatRgb64 && format != imaging::kFormatGrey16Bit) return image;
  if (!image24) {
    image24.reset(format == imaging::kFormatRgb64 ? image->ConvertRgb64To24()
                                                  : image->ConvertGray16To24());
  }
  return image24.get();
}

imaging::DibHistogram* CEditMgr::GetHistogram(const imaging::Dib* dib) {
  if (!image) return nullptr;
  const int w = image->GetWidth(), h = image->GetHeight();
  if (dib && dib->GetWidth() != w && dib->GetHeight() != h) {
    const int dw = dib->GetWidth(), dh = dib->GetHeight();
    if (histA.IsValidFor(dw, dh, 0)) return &histA;
    if (histB.IsValidFor(dw, dh, 0)) return &histB;
    // Two slots take turns for reduced images. With the toggle at 0 and both slots empty, a first
    // size fills histA, a second fills histB, and a third replaces histA while histB stays. A
    // returned pointer therefore holds its data only until its slot is filled again.
    imaging::DibHistogram& target = histToggle == 0 ? histA : histB;
    histToggle = histToggle == 0 ? 1 : 0;
    target.Clear();
    return target.Compute(dib) ? &target : nullptr;
  }
  if (!histFull.IsValidFor(w, h, 0)) {
    histFull.Clear();
    if (!histFull.Compute(image)) return nullptr;
  }
  return &histFull;
}

// ---- tools ------------------------------------------------------------------------------------

int CEditMgr::SelectTool(ToolGuid guid) {
  // The former tool is taken off the view and deleted before the new one is made, so if creation
  // fails no tool is installed.
  ReleaseTool();
  tool = CreateEditViewTool(guid);
  if (!tool || !editView) return 0;
  return editView->SetTool(tool.get());
}

CEditViewTool* CEditMgr::GetTool() {
  return editView ? editView->GetTool() : nullptr;
}

void CEditMgr::ReleaseTool() {
  if (editView) editView->SetTool(nullptr);
  tool.reset();
}

void CEditMgr::AddToolLayer() {
  if (!editView || !image) return;
  toolLayers = std::make_unique<CLayerList>(editView.data());
  // The canvas size is set before the layer is added, because the list ignores invalidation while
  // it has no canvas and Composite would then have nothing marked to draw.
  toolLayers->SetCanvasSize(image->GetWidth(), image->GetHeight());
  // The layer has no handler, so no tool hears of its moves; the `true` hands the new content
  // object over to the layer.
  toolLayers->AddLayer(new DibLayerContent(image, nullptr), nullptr, true);
  toolLayers->Composite();
}

void CEditMgr::RemoveToolLayer() {
  // The view goes back to the plain image first, so it is not left showing the canvas of a list
  // that is about to be deleted.
  if (editView) editView->SetImage(image, true);
  DropToolLayers();
}

void CEditMgr::DropToolLayers() {
  if (toolLayers && !editView) {
    toolLayers->view = nullptr;
    if (toolLayers->tracker) toolLayers->tracker->view = nullptr;
  }
  toolLayers.reset();
}

// ---- history and zoom --------------------------------------------------------------------------

void CEditMgr::Undo() {
  if (Defer({RequestKind::kUndo, {}, 0, nullptr})) return;
  if (host) host->Undo();
  // The result shown was computed from the image before the step, so it is removed before the
  // group is told of the change.
  if (editView && editView->HasResult()) editView->SetResultImage(nullptr, 0, 0, 0, 0);
  if (filter) filter->OnImageChanged();
}

void CEditMgr::Redo() {
  if (Defer({RequestKind::kRedo, {}, 0, nullptr})) return;
  if (host) host->Redo();
  if (editView && editView->HasResult()) editView->SetResultImage(nullptr, 0, 0, 0, 0);
  if (filter) filter->OnImageChanged();
}

int CEditMgr::GetUndoCount() {
  return host ? host->GetUndoCount() : 0;
}

bool CEditMgr::CanRedo() {
  return host && host->CanRedo();
}

std::string CEditMgr::GetUndoDescription() {
  return host ? host->GetUndoDescription() : std::string();
}

std::string CEditMgr::GetRedoDescription() {
  return host ? host->GetRedoDescription() : std::string();
}

int CEditMgr::GetPreviewBarZoom() {
  return host ? host->GetZoomLevel() : 999999;
}

int CEditMgr::SetPreviewBarZoom(int level) {
  return host ? host->SetZoomLevel(level) : 0;
}

// ---- deferred requests ---------------------------------------------------------------------

bool CEditMgr::Defer(Request request) {
  if (!IsBusy()) return false;
  // The running work stops at its next progress call; the request runs after it.
  cancelled = 1;
  if (releaseRequested) return true;
  // At most one request of each kind waits, and a newer one goes to the end. With undo and open A
  // queued, a request to open B leaves undo, open B; a second undo then leaves open B, undo.
  std::erase_if(deferred, [&](const Request& r) { return r.kind == request.kind; });
  deferred.push_back(std::move(request));
  return true;
}

void CEditMgr::PostContinuation() {
  // At most one continuation is pending at a time. Nothing is posted during work, so whoever ends
  // the work has to call this again for the queue to run.
  if (continuationPosted || IsBusy() || (deferred.empty() && !releaseRequested)) return;
  continuationPosted = 1;
  QTimer::singleShot(0, postTarget.get(), [this] { RunDeferred(); });
}

void CEditMgr::RunDeferred() {
  continuationPosted = 0;
  if (IsBusy()) return;  // posted again when that work returns
  if (releaseRequested) {
    delete this;
    return;
  }
  while (!deferred.empty() && !IsBusy() && !releaseRequested) {
    Request r = std::move(deferred.front());
    // The request is moved out and erased before it runs, because the call below may itself change
    // the queue. The local copy also keeps `r.name` alive for OpenFilter.
    deferred.erase(deferred.begin());
    switch (r.kind) {
      case RequestKind::kCloseFilter:
        CloseFilter();
        break;
      case RequestKind::kOpenFilter:
        OpenFilter(r.name.c_str(), r.number);
        break;
      case RequestKind::kApply:
        Apply(r.number);
        break;
      case RequestKind::kSetImage:
        SetImage(r.image);
        break;
      case RequestKind::kReset:
        Reset();
        break;
      case RequestKind::kUndo:
        Undo();
        break;
      case RequestKind::kRedo:
        Redo();
        break;
    }
  }
  // If the loop stopped for a release, this posts the call that deletes the manager; if it stopped
  // because work began, this does nothing and the rest waits for that work to end.
  PostContinuation();
}

}  // namespace editor
