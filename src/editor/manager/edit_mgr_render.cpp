// The edit manager's previews: when to render (UpdatePreview and the render cache), what to
// render from (ComputeRenderRect), the render itself, timer 1 and the progress callback.
#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "editor/cached_scaled_image_factory.h"
#include "editor/manager/edit_mgr.h"
#include "frames/host_app_cb.h"
#include "imaging/resize.h"

namespace editor {

namespace {

double ViewZoom(const CLayerView* view) {
  int num = 1, den = 1;
  view->GetZoomRatio(&num, &den);
  return double(num) / double(den);
}

// (trunc(width x zoom), trunc(height x zoom)), at least one pixel each way.
void ScaledSize(const imaging::Dib* image, double zoom, int* width, int* height) {
  *width = std::max(1, int(std::trunc(image->GetWidth() * zoom)));
  *height = std::max(1, int(std::trunc(image->GetHeight() * zoom)));
}

// The visible rectangle `r` (right and bottom the last visible pixel) on the copy scaled by
// `zoom`, right and bottom exclusive: the last visible pixel stays inside the render.
RECT ScaleRect(const RECT& r, double zoom, int scaledWidth, int scaledHeight) {
  auto at = [zoom](LONG v) { return LONG(std::trunc(v * zoom)); };
  return RECT{std::clamp<LONG>(at(r.left), 0, scaledWidth),
              std::clamp<LONG>(at(r.top), 0, scaledHeight),
              std::clamp<LONG>(at(r.right + 1), 0, scaledWidth),
              std::clamp<LONG>(at(r.bottom + 1), 0, scaledHeight)};
}

// Left and top into [0, width] and [0, height]; right and bottom made exclusive likewise.
RECT ClampRect(const RECT& r, int width, int height) {
  return RECT{std::clamp<LONG>(r.left, 0, width), std::clamp<LONG>(r.top, 0, height),
              std::clamp<LONG>(r.right + 1, 0, width), std::clamp<LONG>(r.bottom + 1, 0, height)};
}

}  // namespace

// ---- when to render ----------------------------------------------------------------------------

int CEditMgr::OnSettingsChanged(int force) {
  if (host) host->SelectEditTab();
  UpdatePreview(1, 1, 0, force);
  return 1;
}

void CEditMgr::RefreshView() {
  if (editView && editView->HasResult()) editView->SetResultImage(nullptr, 0, 0, 0, 0);
}

void CEditMgr::UpdatePreview(int edit, int bar, int invalidate, int force) {
  if (!filter) return;
  if (force) cancelled = 0;
  if (filterDlg) filterDlg->EnableApplyButton(filter->IsModified() ? 1 : 0);
  const int clip = (info.renderFlags & kRenderVisibleOnly) ? 1 : 0;
  const int scaleDown = (info.renderFlags & kRenderScaledCopy) ? 1 : 0;
  SettingsBlob settings;
  filter->WriteSettings(&settings);
  if (!editView) edit = 0;
  // 1. The edit view.
  if (edit) {
    RECT rect{};
    if (image) rect = ComputeRenderRect(editView, 1);
    if (!force &&
        !lastEditRender.NeedsRender(settings, clip, scaleDown, rect, ViewZoom(editView))) {
      edit = 0;
      if (busy) cancelled = 1;
    }
  }
  // 2. The preview bar's "after" view, when it shows a result already.
  CEditDIBView* after = AfterView();
  if (bar && after && after->HasResult()) {
    const RECT rect = image ? ComputeRenderRect(after, 1) : RECT{};
    if (!lastBarRender.NeedsRender(settings, clip, scaleDown, rect, ViewZoom(after))) bar = 0;
  }
  // 3. The results the render will replace.
  if (invalidate) {
    if (bar && clip && after && after->HasResult()) after->SetResultImage(nullptr, 0, 0, 0, 0);
    if (edit && editView && editView->HasResult()) editView->SetResultImage(nullptr, 0, 0, 0, 0);
  }
  // 4. Timer 1 renders once the requests stop for a period. A view whose render this request
  // abandons stays pending, so a request for the other view does not drop its preview.
  const int barWanted = bar && previewBar && previewBar->IsBarVisible() ? 1 : 0;
  if (busy) {
    pendingBar = pendingBar || barWanted;
    pendingEdit = pendingEdit || edit;
  } else {
    pendingBar = barWanted;
    pendingEdit = edit;
  }
  if (edit || barWanted) {
    cancelled = busy;
    if (filterDlg) {
      filterDlg->KillPreviewTimer();
      filterDlg->SetPreviewTimer(timerPeriod);
    }
  }
}

RECT CEditMgr::ComputeRenderRect(CLayerView* view, int visibleOnly) {
  if (!view || !image) return RECT{};
  const double zoom = ViewZoom(view);
  const int clip = (info.renderFlags & kRenderVisibleOnly) && visibleOnly ? 1 : 0;
  const int for8bit = (info.renderFlags & kRenderDeepImages) ? 0 : 1;
  RECT rect = visibleOnly ? view->GetVisibleImageRect() : RECT{};
  if (zoom < 1.0 && visibleOnly && (info.renderFlags & kRenderScaledCopy)) {
    int w = 0, h = 0;
    ScaledSize(image, zoom, &w, &h);
    // Fetching the copy warms the cache for the render.
    if (scaler) scaler->GetScaled(w, h, for8bit);
    rect = ScaleRect(rect, zoom, w, h);
    if (!clip) rect = RECT{0, 0, w, h};
    return rect;
  }
  rect = ClampRect(rect, image->GetWidth(), image->GetHeight());
  if (!clip) rect = RECT{0, 0, image->GetWidth(), image->GetHeight()};
  return rect;
}

// ---- the render
// ----------------------------------------------------------------------------------

void CEditMgr::RenderFilter(CLayerView* target, int visibleOnly) {
  if (!target || !filter || !image || IsBusy()) return;
  // The view may go while the group renders (the progress callback pumps events).
  QPointer<CLayerView> view(target);
  const bool toEditView = target == editView.data();
  const bool toAfterView = target == AfterView();
  // 1.
  int num = 1, den = 1;
  view->GetZoomRatio(&num, &den);
  const double zoom = double(num) / double(den);
  const int clip = (info.renderFlags & kRenderVisibleOnly) && visibleOnly ? 1 : 0;
  const int scaleDown = (info.renderFlags & kRenderScaledCopy) && visibleOnly ? 1 : 0;
  const int for8bit = (info.renderFlags & kRenderDeepImages) ? 0 : 1;
  RECT rect = visibleOnly ? view->GetVisibleImageRect() : RECT{};
  int fullWidth = image->GetWidth() - 1 <= rect.right - rect.left ? 1 : 0;
  int fullHeight = image->GetHeight() - 1 <= rect.bottom - rect.top ? 1 : 0;
  // 2. The source: a scaled copy when zoomed out, else the image. The copy stays alive for
  // the render whatever the cache drops meanwhile.
  std::shared_ptr<imaging::Dib> scaled;
  const imaging::Dib* source = nullptr;
  int atImageScale = 1;
  if (zoom < 1.0 && scaleDown) {
    int w = 0, h = 0;
    ScaledSize(image, zoom, &w, &h);
    if (scaler) scaled = scaler->GetScaled(w, h, for8bit);
    source = scaled.get();
    rect = ScaleRect(rect, zoom, w, h);
    atImageScale = 0;
  } else {
    source = GetImage(for8bit);
    rect = ClampRect(rect, image->GetWidth(), image->GetHeight());
  }
  if (!source || source->IsEmpty()) return;
  // 3. Only the visible part when the group allows it.
  std::unique_ptr<imaging::Dib> crop;
  if (clip) {
    crop.reset(imaging::CropDib(source, rect));
    if (!crop) return;
    source = crop.get();
  } else {
    rect = RECT{0, 0, source->GetWidth(), source->GetHeight()};
    fullWidth = fullHeight = 1;
  }
  // 4. A zoomed-in view is computed at image scale.
  int rn = num, rd = den;
  if (zoom > 1.0) rn = rd = 1;
  // 5.
  busy = 1;
  cancelled = 0;
  startTick = std::chrono::steady_clock::now();
  imaging::Dib* output = nullptr;
  int previewFlag = 1;
  filter->SetSourceImage(source);
  int result = filter->Apply(source, &output, &rect, rn, rd, EditProgressCallback,
                             imaging::DibProgressContext(this), &previewFlag);
  std::unique_ptr<imaging::Dib> owned(output);
  busy = 0;
  ShowBusy(0);
  // A render abandoned meanwhile shows nothing, whatever the group answered.
  if (result && (cancelled || !owned || owned->IsEmpty() || !view)) result = 0;
  if (result) {
    // 6.
    const double xScale =
        source->GetWidth() ? double(owned->GetWidth()) / double(source->GetWidth()) : 1.0;
    const double yScale =
        source->GetHeight() ? double(owned->GetHeight()) / double(source->GetHeight()) : 1.0;
    SettingsBlob settings;
    filter->WriteSettings(&settings);
    const int complete =
        source->GetWidth() == image->GetWidth() && source->GetHeight() == image->GetHeight() ? 1
                                                                                             : 0;
    // A view rendered is no longer pending; one whose render was abandoned still is.
    if (toEditView) {
      lastEditRender.Store(settings, clip, scaleDown, rect, zoom, complete);
      pendingEdit = 0;
    }
    if (toAfterView) {
      lastBarRender.Store(settings, clip, scaleDown, rect, zoom, complete);
      pendingBar = 0;
    }
    auto* resultView = static_cast<CEditDIBView*>(view.data());
    if (toEditView || toAfterView) {
      resultView->SetResultRatio(rn, rd);
      resultView->SetResultScale(xScale, yScale);
      resultView->SetResultImage(owned.release(), fullWidth, fullHeight, atImageScale, 1);
      if (openName == "RESIZE" || openName == "ROTATE") resultView->SetGeometryChanged(1);
    }
  } else {
    // 7.
    cancelled = 0;
  }
  PostContinuation();
}

void CEditMgr::OnPreviewTimer() {
  if (info.renderFlags & kRenderNoLivePreview) {
    if (filterDlg) filterDlg->KillPreviewTimer();
    return;
  }
  if (busy) {
    // The timer stays armed and fires again once that render has returned.
    cancelled = 1;
    return;
  }
  // An apply is on the stack: its group renders nothing else until it returns.
  if (inApply) return;
  if (filterDlg) filterDlg->KillPreviewTimer();
  if (!filter) return;
  if ((info.flags & kFilterFlagPreviewBar) && pendingBar) {
    if (CEditDIBView* after = AfterView()) {
      askHost = 0;
      RenderFilter(after, 1);
      askHost = 1;
    }
  }
  if (!cancelled && pendingEdit && editView && filter) {
    if (host) host->BeginProgress(0);
    RenderFilter(editView, 1);
    if (host) host->EndProgress();
  }
}

// ---- progress
// ------------------------------------------------------------------------------------

int EditProgressCallback(imaging::DibProgressContext context, int done, int total) {
  auto* manager = reinterpret_cast<CEditMgr*>(context);
  return manager ? manager->Progress(done, total) : 1;
}

int CEditMgr::Progress(int done, int total) {
  if (std::chrono::steady_clock::now() - startTick < kProgressGrace) return cancelled ? 0 : 1;
  if (askHost && host && !host->ReportProgress(0, done, total)) cancelled = 1;
  // Requests that would free what the running work uses wait for it (see Defer).
  if (!cancelled) {
    ShowBusy(1);
    QCoreApplication::processEvents();
  }
  return cancelled ? 0 : 1;
}

// ---- the preview bar
// ------------------------------------------------------------------------------

void CEditMgr::SetPreviewBarVisible(int on) {
  if (on && (info.flags & kFilterFlagPreviewBar)) {
    if (host) host->ShowEditBar(1);
    if (editView && editView->HasResult() && !busy)
      UpdatePreview(0, 1, 0, 0);
    else
      UpdatePreview(1, 1, 0, 0);
  } else if (host) {
    host->ShowEditBar(0);
  }
}

void CEditMgr::ShowBusy(int on) {
  // Only a run that pumps the event queue is shown: quick previews leave the buttons alone.
  if (busyShown == on) return;
  busyShown = on;
  if (filterDlg) filterDlg->ShowManagerBusy(on);
}

void CEditMgr::OnPreviewBarShown(int shown) {
  if (filterDlg) filterDlg->SetPreviewBarCheck(shown, 0);
}

}  // namespace editor
