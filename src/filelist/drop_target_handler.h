#pragma once
// The drop-target half of every window that shows items (the file lists and the trees):
// the window's drop target forwards each drag event here. The handler reads the dropped
// file paths, decides which effects the item under the cursor accepts and which one the
// keys choose, and leaves the drop itself and the item under a point to the subclass.
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "platform/wintypes.h"

class DataManager;
class QMimeData;
class QWidget;

// Key and button state of a drag, as the drag events report it.
inline constexpr DWORD kDragLeftButton = 0x0001;
inline constexpr DWORD kDragRightButton = 0x0002;
inline constexpr DWORD kDragShift = 0x0004;
inline constexpr DWORD kDragControl = 0x0008;
inline constexpr DWORD kDragAlt = 0x0020;

class CMyDropTargetHandler {
 public:
  explicit CMyDropTargetHandler(DataManager* hub) : hub_(hub) {}
  CMyDropTargetHandler(const CMyDropTargetHandler&) = delete;
  CMyDropTargetHandler& operator=(const CMyDropTargetHandler&) = delete;

  // Reads the dropped paths; a drag carrying no files is refused (DROPEFFECT_NONE),
  // otherwise the answer is OnDragOver's.
  virtual DWORD OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState, POINT point);
  // Forgets the remembered target and the dropped paths.
  virtual void OnDragLeave(QWidget* window);
  // The effect a drop at the point would have; the target under it is marked.
  virtual DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState, POINT point);
  // Scrolling near an edge is the window's own; no effect is ever answered here.
  virtual DWORD OnDragScroll(QWidget* window, DWORD keyState, POINT point);
  // 1 when the drop was carried out, 0 when not.
  virtual int OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) = 0;
  // The effect carried out, 0, or -1 when not handled (OnDrop is then called).
  virtual int OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect,
                       DWORD offeredEffects, POINT point) = 0;
  // The effects (1 copy, 2 move, 4 link) the target accepts of those offered.
  virtual DWORD GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD offered);
  // The effect the keys choose among those allowed.
  virtual DWORD ChooseEffect(const DirEntryRefCountPtr& target, DWORD allowed, DWORD keyState);
  // The item under the point (window coordinates). With effect -1 it only looks; otherwise
  // it marks the item as the drop target for a non-zero effect and unmarks it for 0. A null
  // point removes the mark.
  virtual void GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) = 0;
  virtual ~CMyDropTargetHandler() = default;

  DataManager* GetHub() const { return hub_; }
  const std::vector<std::string>& GetDroppedFiles() const { return droppedFiles_; }
  void SetDroppedFiles(std::vector<std::string> paths) { droppedFiles_ = std::move(paths); }

 protected:
  // The tables of the last completed drop, for the subclasses.
  CDirRefTable dropTargets_, dropItems_, dropSources_;

 private:
  DataManager* hub_;
  std::vector<std::string> droppedFiles_;
  bool rightButtonDrag_ = false;
  DirEntryRefCountPtr lastTarget_;
  DWORD allowedEffects_ = 0;
};
