// The edit manager's Apply: the open group over the whole image, committed as an undo step of
// the host.
#include <memory>
#include <utility>

#include "editor/cached_scaled_image_factory.h"
#include "editor/manager/edit_mgr.h"
#include "frames/host_app_cb.h"

namespace editor {

int CEditMgr::Apply(int keepEditing) {
  if (Defer({RequestKind::kApply, {}, keepEditing, nullptr})) return 0;
  if (!filter) return 0;
  filter->RememberLastUsed();
  if (!filter->IsModified()) return CloseFilter();
  // The committed image belongs to the host's history; without a host nothing can own it.
  if (!host || !image) return 0;
  // The previews go before the full-size run: at its peak the manager holds the image, its
  // output and the source's 24-bit form when the group needs one.
  ClearResults();
  scaler = std::make_unique<CCachedScaledImageFactory>(image, 2);
  scaler->SetHighQuality(1);
  const imaging::Dib* source = GetImage((info.renderFlags & kRenderDeepImages) ? 0 : 1);
  if (!source) return 0;
  cancelled = 0;
  RECT rect{0, 0, source->GetWidth(), source->GetHeight()};
  host->BeginProgress(1);
  inApply = 1;
  imaging::Dib* output = nullptr;
  int previewFlag = 0;
  filter->SetSourceImage(source);
  int result = filter->Apply(source, &output, &rect, 1, 1, EditProgressCallback,
                             imaging::DibProgressContext(this), &previewFlag);
  std::unique_ptr<imaging::Dib> owned(output);
  inApply = 0;
  ShowBusy(0);
  host->EndProgress();
  // A cancel (the host's progress, or a request that came meanwhile) or no picture commits
  // nothing, whatever the group answered.
  if (result && (cancelled || !owned || owned->IsEmpty())) result = 0;
  cancelled = 0;
  if (!result) {
    PostContinuation();
    return 0;
  }
  imaging::Dib* committed = owned.get();
  FreeHistograms();
  const std::string description = Description(1);
  // The host's history owns the image from here on.
  host->CommitImage(std::move(owned), 0, description, keepEditing);
  if (!keepEditing && !singlePage) {
    if (panel) panel->SetMode(IEditPanel::kModeSelection);
    DestroyFilter();
  }
  if (selectionDlg) selectionDlg->UpdateGroupButtons();
  SetImage(committed);
  if (filterDlg) filterDlg->UpdateUndoRedoButtons();
  if (keepEditing && filter) {
    filter->ResetToDefaults();
    filter->OnImageChanged();
  }
  PostContinuation();
  return 1;
}

}  // namespace editor
