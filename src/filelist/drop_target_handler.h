#pragma once
// The drop-target half of every window that shows items (the file lists and the trees):
// the window's drop target (CMyDropTarget) forwards each drag event here. The handler reads
// the dropped file paths, decides which effects the item under the cursor accepts and which
// one the keys choose, scrolls the window while the cursor is near an edge, offers the
// right-button drop menu, and carries out a drop of files into a folder as a copy, a move or
// the making of shortcuts through the hub's file operations; files dropped on a program are
// passed to it. The subclass tells the handler which item lies under a point.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "model/drop_data.h"
#include "platform/wintypes.h"

class DataManager;
class QMimeData;
class QTimer;

// Key and button state of a drag, as the drag events report it.
inline constexpr DWORD kDragLeftButton = 0x0001;
inline constexpr DWORD kDragRightButton = 0x0002;
inline constexpr DWORD kDragShift = 0x0004;
inline constexpr DWORD kDragControl = 0x0008;
inline constexpr DWORD kDragMiddleButton = 0x0010;
inline constexpr DWORD kDragAlt = 0x0020;

// The drop menu (menu 408, its first sub-menu) and its commands.
inline constexpr UINT kDragDropMenu = 408;
inline constexpr UINT DRAGDROP_SENDTO = 2125;
inline constexpr UINT DRAGDROP_VIEW = 2126;
inline constexpr UINT DRAGDROP_MOVE = 2127;
inline constexpr UINT DRAGDROP_COPY = 2128;
inline constexpr UINT DRAGDROP_LINK = 2129;
inline constexpr UINT DRAGDROP_CANCEL = 2130;

class CMyDropTargetHandler {
 public:
  // The edge band in which a drag scrolls the window, in pixels.
  static constexpr int kScrollBand = 16;
  // The first scroll waits this long (ms).
  static constexpr int kScrollDelay = 300;

  explicit CMyDropTargetHandler(DataManager* hub);
  CMyDropTargetHandler(const CMyDropTargetHandler&) = delete;
  CMyDropTargetHandler& operator=(const CMyDropTargetHandler&) = delete;
  virtual ~CMyDropTargetHandler();

  // Reads the dropped paths; a drag carrying no files is refused (DROPEFFECT_NONE),
  // otherwise the answer is OnDragOver's.
  virtual DWORD OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState, POINT point);
  // Ends the drag over the window: the mark, the scroll timer and the dropped data go.
  virtual void OnDragLeave(QWidget* window);
  // The effect a drop at the point would have; the target under it is marked.
  virtual DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState, POINT point);
  // Near an edge (outside the client area shrunk by kScrollBand) the window starts to scroll.
  // Always DROPEFFECT_NONE.
  virtual DWORD OnDragScroll(QWidget* window, DWORD keyState, POINT point);
  // 1 when the drop was carried out, 0 when not.
  virtual int OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point);
  // A right-button drop: the drop menu chooses the effect. The effect carried out, 0, or -1
  // when not handled (OnDrop is then called).
  virtual int OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect,
                       DWORD offeredEffects, POINT point);
  // The effects (1 copy, 2 move, 4 link) the target accepts of those offered.
  virtual DWORD GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD offered);
  // The effect the keys choose among those allowed.
  virtual DWORD ChooseEffect(const DirEntryRefCountPtr& target, DWORD allowed, DWORD keyState);
  // The item under the point (window coordinates). With effect -1 it only looks; otherwise
  // it marks the item as the drop target for a non-zero effect and unmarks it for 0. A null
  // point removes the mark.
  virtual void GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) = 0;

  DataManager* GetHub() const { return hub_; }
  const std::vector<std::string>& GetDroppedFiles() const { return droppedFiles_; }
  void SetDroppedFiles(std::vector<std::string> paths) { droppedFiles_ = std::move(paths); }
  // The effects the drag's source offers (all three unless the drop target says less).
  void SetOfferedEffects(DWORD effects) { offeredEffects_ = effects; }
  DWORD GetOfferedEffects() const { return offeredEffects_; }
  bool IsRightButtonDrag() const { return rightButtonDrag_; }
  // The period (ms) of the running auto-scroll timer; 0 when none runs.
  int GetScrollTimerPeriod() const;

  // Whether a dropped file can be handed to the item: an executable regular file, or a
  // desktop entry.
  static bool IsProgramTarget(const DirEntryRefCountPtr& target);
  // Hands each path to the program (one start per path, the path one argument); true when
  // every start succeeded.
  static bool StartProgramWith(const std::string& program, const std::vector<std::string>& paths);
  // The auto-scroll period for a cursor `distance` pixels into the edge band: 150 - 3 x
  // distance ms, never below 6 ms however far the cursor is.
  static int ScrollPeriod(int distance);

 protected:
  // The last completed drop into a folder, for the subclasses: the folder, the items at the
  // targets made and at those replaced, the operation's items, and the items at their old
  // paths with those paths. Each drop into a folder empties them first.
  DirEntryRefCountPtr dropFolder_;
  CDirRefTable dropTargets_, dropReplaced_, dropItems_, dropSources_;
  std::vector<std::string> dropSourcePaths_;

 private:
  // Copies, moves or links the dropped files into the folder; 1 (a failure shows message
  // 973 unless it was cancelled or skipped).
  int DropIntoFolder(QWidget* window, const FolderPtr& folder, DWORD effect);
  void OnScrollTimer();
  void StopScrollTimer();

  DataManager* hub_;
  CDropData dropData_;
  std::vector<std::string> droppedFiles_;
  bool rightButtonDrag_ = false;
  DirEntryRefCountPtr lastTarget_;
  DWORD allowedEffects_ = 0;
  DWORD offeredEffects_ = 7;
  std::unique_ptr<QTimer> scrollTimer_;
  QPointer<QWidget> scrollWindow_;
  POINT scrollPoint_{};
};
