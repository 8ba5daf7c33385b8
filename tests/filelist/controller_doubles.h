#pragma once
// The smallest list controller: the drop-target, drag and overlay operations every real
// list supplies do nothing here, so tests reach the base class's own behaviour.
#include <memory>

#include "filelist/file_list_controller_base.h"

namespace filelist_test {

class TestController : public CFileListControllerBase {
 public:
  using CFileListControllerBase::CFileListControllerBase;

  void OnDragLeave(QWidget*) override {}
  DWORD OnDragOver(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDrop(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return -1; }
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT*, int) override { out.reset(); }
  void OnBeginDrag(int) override {}
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
};

}  // namespace filelist_test
