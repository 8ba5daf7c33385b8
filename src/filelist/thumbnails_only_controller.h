#pragma once
// The controller of a small list in a dialog or wizard page that only ever shows thumbnails
// of the items it is given: no captions, overlays, context menu, renaming, column clicks or
// other views, and no drop into an item. A list of that kind says only what it does beyond.
#include "filelist/file_list_controller_base.h"

class CThumbnailsOnlyController : public CFileListControllerBase {
 public:
  using CFileListControllerBase::CFileListControllerBase;

  bool HasCaptionLines() override { return false; }
  bool HasOverlays() override { return false; }
  int GetThumbCaptionLineTotal() override { return 0; }
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
  void StepThumbSize(bool) override {}
  void ShowContextMenu(int, int) override {}
  UINT GetContextMenuId() override { return 0; }
  void OnColumnClick(int) override {}
  bool CanRenameItem(int) override { return false; }
  int GetViewMode() override { return 0; }
  bool IsThumbnailsView() override { return true; }
  bool IsDetailsView() override { return false; }
  bool IsTilesView() override { return false; }
  bool IsThumbsDetailsView() override { return false; }
  bool IsCustomDrawnView() override { return false; }
  bool IsFilmstripMode() override { return false; }
  SIZE GetThumbSpacing() override { return SIZE{5, 5}; }

  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return -1; }
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT*, int) override { out.reset(); }
};
