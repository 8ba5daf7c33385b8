// Tools > Convert File Format, Rotate/Flip and Adjust Time Stamp in the viewer: the batch tool
// runs on the shown image; convert's outputs join the list after it, and an image whose file
// the tool removed leaves the list; an image the rotate tool wrote over is shown again.
#include "viewer/viewer_batch_tools.h"

#include <algorithm>

#include "frames/batch_tools.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "ui/cmd_ui.h"
#include "viewer/viewer_frame.h"

bool Viewer::RunBatchToolOnShown(BatchToolKind kind, BatchToolRequest& request,
                                 BatchToolResult& result) {
  BatchTools* tools = BatchToolsSlot();
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!tools || !item || editMode_) return false;
  StopSlideShow();
  // The time stamp tool writes no pixels: the image may go on decoding.
  if (kind != BatchToolKind::kTimeStamp) StopDecodeOfCurrent();
  request.kind = kind;
  request.browser = this;
  request.helpFile = app::kHelpFileName;
  request.items = CDirRefTable{item};
  tools->RunWizard(request, result);
  return true;
}

void Viewer::EnableForBatchTool(ui::CmdUI& cmd, BatchToolKind kind) const {
  const BatchTools* tools = BatchToolsSlot();
  cmd.Enable(tools && tools->Offers(kind) && GetCurrentItem() && !editMode_);
}

void Viewer::OnConvertFileFormat() {
  if (!parts_.dataManager) return;
  BatchToolRequest request;
  BatchToolResult result;
  if (RunBatchToolOnShown(BatchToolKind::kConvert, request, result))
    ApplyConvertResult(request.items.front(), result);
}

void Viewer::ApplyConvertResult(const DirEntryRefCountPtr& shown, const BatchToolResult& result) {
  const std::string path = shown->GetPath();
  CDirRefTable made;
  for (auto it = result.created.rbegin(); it != result.created.rend(); ++it)
    if (DirEntryRefCountPtr entry = parts_.dataManager->GetItem(*it)) made.push_back(entry);
  const int at = items_.IndexOf(shown);
  if (at >= 0 && !made.empty()) {
    items_.current = at;
    items_.Insert(viewer::kOpenInsertAfter, made, -1);
  }
  const bool removed =
      std::find(result.removed.begin(), result.removed.end(), path) != result.removed.end();
  const bool rewritten = std::find(result.overwritten.begin(), result.overwritten.end(), path) !=
                         result.overwritten.end();
  if (removed && items_.IndexOf(shown) >= 0) {
    items_.current = items_.IndexOf(shown);
    RemoveCurrentItem(true);
  } else if (rewritten) {
    ReloadImage(false, true);
  } else if (!made.empty()) {
    UpdateStatusBar();
  }
}

void Viewer::OnRotateFlip() {
  if (!parts_.dataManager) return;
  BatchToolRequest request;
  BatchToolResult result;
  if (!RunBatchToolOnShown(BatchToolKind::kRotate, request, result)) return;
  if (!result.overwritten.empty()) ReloadImage(true, false);
  ApplyFitZoom();
}

void Viewer::OnUpdateRotateFlip(ui::CmdUI& cmd) {
  EnableForBatchTool(cmd, BatchToolKind::kRotate);
}

void Viewer::OnUpdateConvertFileFormat(ui::CmdUI& cmd) {
  EnableForBatchTool(cmd, BatchToolKind::kConvert);
}
