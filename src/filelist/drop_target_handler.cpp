/*
 * Decides what a drag over an item would do, scrolls the window near its edges and carries out the
 * drop. OnDragEnter reads the file paths, and OnDragOver works out the allowed effects when the
 * target entry changes but applies the keys on every move. At the drop, OnDropEx may let a menu
 * pick the effect before OnDrop copies, moves, links or starts a program. OnDragLeave is the
 * common clean-up, also called by OnDrop on each of its returns. One static pointer names the
 * handler that may auto-scroll, so two windows do not scroll together.
 */
#include "filelist/drop_target_handler.h"

#include <sys/stat.h>

#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "app/settings/options.h"
#include "foundation/util/applications.h"
#include "foundation/util/path_helpers.h"
#include "model/data_manager.h"
#include "model/file_operation_request.h"
#include "model/virtual_folder.h"
#include "resources/strings.h"
#include "ui/drag_drop.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"
#include "ui/window.h"

namespace {

// The string shown when a drop into a folder failed.
constexpr UINT kStringTargetNotWritable = 973;
constexpr UINT kStringApplicationName = 2;

// The one handler whose auto-scroll timer runs.
CMyDropTargetHandler* g_scrollHandler = nullptr;

// A dropped entry's path with its folder made canonical; the entry itself stays as named
// (a dropped link is the link, not what it points to).
std::string CanonicalEntry(const std::string& path) {
  // Example: "/tmp/link/" is trimmed to "/tmp/link", "/tmp" is made canonical and "link" is put
  // back, so the link itself is not resolved.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.find_last_of('/');
  if (slash == std::string::npos || trimmed == "/") return foundation::CanonicalPath(trimmed);
  const std::string name = trimmed.substr(slash + 1);
  // "." and ".." name no entry of their own, so the whole path has to be resolved.
  if (name == "." || name == "..") return foundation::CanonicalPath(trimmed);
  const std::string folder =
      foundation::CanonicalPath(slash == 0 ? std::string("/") : trimmed.substr(0, slash));
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Whether `folder` is `path` or contains it, at whole components.
bool Contains(const std::string& folder, const std::string& path) {
  // Root needs its own case: it already ends in the slash that the test below looks for after the
  // prefix.
  if (folder == "/") return true;
  // The character after the prefix decides: "/a/b" contains "/a/b/c" but not "/a/bc", where 'c'
  // stands in place of the slash.
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

// Whether both paths lie on one file system (a move there is a rename); false when either
// cannot be reached.
bool SameFileSystem(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

bool IsDesktopEntry(const std::string& path) {
  // The path must be longer than the 8-character suffix, which also keeps size() - 8 from wrapping
  // around.
  return path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0;
}

// The handle a window's file operation and message boxes are owned by: the nearest window
// of ours at or above the widget.
HWND OwnerHandle(QWidget* window) {
  for (QWidget* w = window; w; w = w->parentWidget())
    if (ui::Window* own = ui::Window::FromWidget(w)) return own->GetSafeHwnd();
  return nullptr;
}

// Scrolls the window one line as WM_HSCROLL / WM_VSCROLL with SB_LINEDOWN or SB_LINEUP
// would: the window is a scroll area or the viewport of one.
void ScrollOneLine(QWidget* window, bool vertical, bool down) {
  auto* area = qobject_cast<QAbstractScrollArea*>(window);
  // CMyDropTarget passes the viewport for a scroll area, so the scroll bars are then found on its
  // parent.
  if (!area && window) area = qobject_cast<QAbstractScrollArea*>(window->parentWidget());
  if (!area) return;
  QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
  if (bar)
    bar->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                            : QAbstractSlider::SliderSingleStepSub);
}

}  // namespace

CMyDropTargetHandler::CMyDropTargetHandler(DataManager* hub) : hub_(hub) {}

CMyDropTargetHandler::~CMyDropTargetHandler() {
  // Keeps the static pointer from outliving the handler, since OnDragScroll of another handler
  // calls through it.
  if (g_scrollHandler == this) g_scrollHandler = nullptr;
}

DWORD CMyDropTargetHandler::OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState,
                                        POINT point) {
  // Remembered now because the button is already up when the drop arrives; OnDropEx relies on this
  // flag.
  rightButtonDrag_ = (keyState & kDragRightButton) != 0;
  // Emptied before the read, so a drag without readable files leaves the list empty and
  // CMyDropTarget refuses it.
  droppedFiles_.clear();
  if (!dropData_.Attach(data) || !dropData_.ReadFiles(false, false)) return ui::DROPEFFECT_NONE;
  droppedFiles_ = dropData_.GetFiles();
  return OnDragOver(window, data, keyState, point);
}

void CMyDropTargetHandler::OnDragLeave(QWidget* /*window*/) {
  if (g_scrollHandler == this) g_scrollHandler = nullptr;
  // The null point removes the mark. This comes before lastTarget_ is reset, as lastTarget_ serves
  // as the out parameter here.
  GetTargetAt(lastTarget_, nullptr, 0);
  StopScrollTimer();
  dropData_.Clear();
  droppedFiles_.clear();
  lastTarget_.reset();
  allowedEffects_ = 0;
}

DWORD CMyDropTargetHandler::OnDragOver(QWidget* /*window*/, const QMimeData* /*data*/,
                                       DWORD keyState, POINT point) {
  scrollPoint_ = point;
  DirEntryRefCountPtr target;
  // Effect -1 only looks up the item; the mark is set or removed by a second call once the effect
  // is known.
  GetTargetAt(target, &point, -1);
  // Nothing is dropped into an archive: its members are read-only here.
  const FolderPtr container = target ? target->GetParentFolder() : FolderPtr{};
  if (!target || !container || container->IsArchiveFolder()) {
    GetTargetAt(target, &point, 0);
    return ui::DROPEFFECT_NONE;
  }
  // Resolving paths for each dropped file is costly on every mouse move, so the result is kept
  // while the cursor stays on the same entry. lastTarget_ and allowedEffects_ belong together and
  // must change together.
  if (!lastTarget_ || !lastTarget_->IsSameEntry(target))
    allowedEffects_ = GetAllowedEffects(target, offeredEffects_);
  lastTarget_ = target;
  // Chosen afresh on each move, because the user can press or release a modifier key without
  // leaving the target.
  const DWORD effect = allowedEffects_ ? ChooseEffect(target, allowedEffects_, keyState) : 0;
  GetTargetAt(target, &point, int(effect));
  return effect;
}

// ---------------------------------------------------------------- auto-scroll

int CMyDropTargetHandler::ScrollPeriod(int distance) {
  // Far outside the client area (over a scroll bar or a border) the formula would reach
  // zero and below: the period stays at its shortest instead.
  return 150 - 3 * std::clamp(distance, 0, 48);
}

int CMyDropTargetHandler::GetScrollTimerPeriod() const {
  return scrollTimer_ && scrollTimer_->isActive() ? scrollTimer_->interval() : 0;
}

DWORD CMyDropTargetHandler::OnDragScroll(QWidget* window, DWORD /*keyState*/, POINT point) {
  scrollPoint_ = point;
  if (!window) return ui::DROPEFFECT_NONE;
  const QRect inner = window->rect().adjusted(kScrollBand, kScrollBand, -kScrollBand, -kScrollBand);
  // Leaving the band does not stop a running timer here; OnScrollTimer sees the new scrollPoint_
  // and ends the scrolling itself.
  if (inner.contains(point.x, point.y)) return ui::DROPEFFECT_NONE;
  // Only one window may scroll: the previous handler's timer is stopped before this one takes
  // over.
  if (g_scrollHandler && g_scrollHandler != this) g_scrollHandler->StopScrollTimer();
  g_scrollHandler = this;
  scrollWindow_ = window;
  if (!scrollTimer_) {
    scrollTimer_ = std::make_unique<QTimer>();
    // Single shot, because OnScrollTimer restarts it with a period that follows the cursor; not
    // restarting it is how scrolling ends.
    scrollTimer_->setSingleShot(true);
    // Capturing this is sound because the handler owns the timer and destroys it along with
    // itself.
    QObject::connect(scrollTimer_.get(), &QTimer::timeout, [this] { OnScrollTimer(); });
  }
  // An active timer is left alone; restarting it on each drag move would keep pushing the first
  // scroll back.
  if (!scrollTimer_->isActive()) scrollTimer_->start(kScrollDelay);
  return ui::DROPEFFECT_NONE;
}

void CMyDropTargetHandler::OnScrollTimer() {
  if (g_scrollHandler != this) return;
  QWidget* window = scrollWindow_.data();
  if (!window) return;
  // The point is the drag's last position over the window, in its client coordinates.
  const int w = window->width(), h = window->height();
  // Signed depth into a 33-pixel band, wider than kScrollBand: scrolling starts within 16 pixels
  // of an edge but goes on until the cursor is outside this band. For size 200, v = 190 gives 190
  // - 167 = 23 (forward), v = 10 gives 10 - 33 = -23 (back) and v = 100 gives 0.
  const auto along = [](int v, int size) {
    if (v > size - 33) return v - (size - 33);
    if (v <= 32) return v - 33;
    return 0;
  };
  const int dx = along(scrollPoint_.x, w), dy = along(scrollPoint_.y, h);
  if (dx != 0) ScrollOneLine(window, false, dx > 0);
  if (dy != 0) ScrollOneLine(window, true, dy > 0);
  if (dx == 0 && dy == 0) return;
  // In a corner both axes scroll, but the horizontal depth alone sets the speed. A depth of 23
  // gives 150 - 69 = 81 ms; 60 is clamped to 48 and gives 6 ms.
  const int distance = dx != 0 ? std::abs(dx) : std::abs(dy);
  scrollTimer_->start(ScrollPeriod(distance));
}

void CMyDropTargetHandler::StopScrollTimer() {
  if (scrollTimer_) scrollTimer_->stop();
}

// ---------------------------------------------------------------- effects

bool CMyDropTargetHandler::IsProgramTarget(const DirEntryRefCountPtr& target) {
  if (!target) return false;
  const std::string path = target->GetPath(true);
  if (path.empty()) return false;
  const QFileInfo info(QString::fromStdString(path));
  // Directories usually carry the execute bit too, so they have to be ruled out before it is
  // tested.
  if (!info.isFile()) return false;
  // A desktop entry counts without the execute bit, since it is launched through
  // LaunchDesktopEntry and not run directly.
  return IsDesktopEntry(path) || info.isExecutable();
}

DWORD CMyDropTargetHandler::GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD offered) {
  if (!target) return 0;
  if (target->IsFolder(false, true)) {
    // Keeps the copy (1), move (2) and link (4) bits and drops whatever else the source offers.
    const DWORD allowed = offered & 7;
    if (droppedFiles_.empty()) return 0;
    const std::string folder = foundation::CanonicalPath(target->GetPath(true));
    // The first path that meets one of these rules settles the answer for the whole drop. With
    // "/a/b" dropped, target "/a/b" gives 0, "/a" gives 0 and "/a/b/c" gives link only. Equality
    // has to be tested first, because Contains is also true for equal paths.
    for (const std::string& dropped : droppedFiles_) {
      const std::string path = CanonicalEntry(dropped);
      if (path == folder) return 0;                            // a folder onto itself
      if (foundation::ParentPathOf(path) == folder) return 0;  // already there
      if (Contains(path, folder)) return ui::DROPEFFECT_LINK;  // never into its own sub-folder
    }
    return allowed;
  }
  // A program receives the files as its arguments.
  return IsProgramTarget(target) ? ui::DROPEFFECT_COPY : 0;
}

DWORD CMyDropTargetHandler::ChooseEffect(const DirEntryRefCountPtr& target, DWORD allowed,
                                         DWORD keyState) {
  if (!target) return 0;
  // First the default without keys: copy, or move when both are allowed and all files share the
  // target's file system; without copy, move comes before link. The keys below then override it.
  DWORD effect = 0;
  if (allowed & ui::DROPEFFECT_COPY) {
    effect = ui::DROPEFFECT_COPY;
    if (allowed & ui::DROPEFFECT_MOVE) {
      const std::string where = target->GetPath(true);
      const bool sameRoot =
          !droppedFiles_.empty() &&
          std::all_of(droppedFiles_.begin(), droppedFiles_.end(),
                      [&](const std::string& p) { return SameFileSystem(p, where); });
      if (sameRoot) effect = ui::DROPEFFECT_MOVE;
    }
  } else {
    effect =
        (allowed & ui::DROPEFFECT_MOVE) ? ui::DROPEFFECT_MOVE : (allowed & ui::DROPEFFECT_LINK);
  }
  const bool ctrl = keyState & kDragControl, shift = keyState & kDragShift,
             alt = keyState & kDragAlt;
  // A key wins only if its effect is allowed; otherwise the default stands. With allowed 7 on one
  // file system, no key gives move (2), Ctrl copy (1), Shift move (2), Ctrl+Shift or Alt link (4).
  // With allowed 4, Ctrl still gives 4. Ctrl+Alt and Shift+Alt match no branch that changes
  // anything.
  if (ctrl && shift) {
    if (allowed & ui::DROPEFFECT_LINK) effect = ui::DROPEFFECT_LINK;
  } else if (ctrl && !alt) {
    if (allowed & ui::DROPEFFECT_COPY) effect = ui::DROPEFFECT_COPY;
  } else if (shift && !alt) {
    if (allowed & ui::DROPEFFECT_MOVE) effect = ui::DROPEFFECT_MOVE;
  } else if (alt && !ctrl && !shift) {
    if (allowed & ui::DROPEFFECT_LINK) effect = ui::DROPEFFECT_LINK;
  }
  return effect;
}

// ---------------------------------------------------------------- the drop

bool CMyDropTargetHandler::StartProgramWith(const std::string& program,
                                            const std::vector<std::string>& paths) {
  bool all = true;
  for (const std::string& path : paths) {
    bool started;
    if (IsDesktopEntry(program)) {
      started = foundation::LaunchDesktopEntry(program, {path});
    } else {
      // The path is one argument: no shell sees it.
      started =
          QProcess::startDetached(QString::fromStdString(program), {QString::fromStdString(path)},
                                  QFileInfo(QString::fromStdString(program)).absolutePath());
    }
    // started is computed beforehand, so one failed start does not keep the remaining paths from
    // being tried. An empty list gives true.
    all = all && started;
  }
  return all;
}

int CMyDropTargetHandler::DropIntoFolder(QWidget* window, const FolderPtr& folder, DWORD effect) {
  if (window)
    if (QWidget* top = window->window()) top->activateWindow();
  FileOperationRequest request;
  request.ownerWindow = OwnerHandle(window);
  request.targetFolder = folder;
  request.operation = effect == ui::DROPEFFECT_MOVE   ? FileOperationKind::Move
                      : effect == ui::DROPEFFECT_LINK ? FileOperationKind::CreateShortcut
                                                      : FileOperationKind::Copy;
  // Paths the hub finds no item for are left out; if none remains, no operation runs and the
  // failure message below is shown.
  for (const std::string& path : droppedFiles_)
    if (DirEntryRefCountPtr item = hub_ ? hub_->LookupItem(path) : nullptr)
      request.items.push_back(item);
  dropFolder_.reset();
  dropTargets_.clear();
  dropReplaced_.clear();
  dropItems_.clear();
  // Items and their paths are recorded before the operation runs, because a move changes where the
  // files are and subclasses need the old paths.
  dropSources_ = request.items;
  dropSourcePaths_.clear();
  for (const DirEntryRefCountPtr& item : request.items) dropSourcePaths_.push_back(item->GetPath());
  // Starts as failed so that the case where the operation never runs, without a hub or items, is
  // reported as well.
  int result = kFileOperationFailed;
  bool done = false;
  if (hub_ && !request.items.empty()) {
    app::COptions options;
    done = hub_->ExecuteFileOperation(&request, &options, true, &result);
  }
  // What was made or replaced is reported even when the operation stopped part-way.
  if (hub_) {
    dropFolder_ = hub_->GetItem(folder->GetPath());
    dropItems_ = request.items;
    for (const std::string& path : request.createdTargets)
      if (DirEntryRefCountPtr item = hub_->GetItem(path)) dropTargets_.push_back(item);
    for (const std::string& path : request.replacedTargets)
      if (DirEntryRefCountPtr item = hub_->GetItem(path)) dropReplaced_.push_back(item);
  }
  // Cancelling and skipping are the user's own choices, so neither brings up the message.
  if (!done && result != kFileOperationCancelled && result != kFileOperationCopySkipped) {
    std::string text = resources::LoadString(kStringTargetNotWritable);
    const std::size_t at = text.find("%s");
    // Only the first %s is replaced, and by plain text substitution, so percent signs in the
    // folder's path are not read as a format.
    if (at != std::string::npos) text.replace(at, 2, folder->GetPath());
    ui::MessageBoxByHandle(request.ownerWindow, text, resources::LoadString(kStringApplicationName),
                           ui::MB_OK);
  }
  // Answers 1 even after a failure: the drop was handled here and the user has already been told.
  return 1;
}

int CMyDropTargetHandler::OnDrop(QWidget* window, const QMimeData* data, DWORD effect,
                                 POINT point) {
  // A cancelled menu or a target that accepts nothing ends here; 1 means handled, and both callers
  // still report effect 0.
  if (effect == 0) {
    OnDragLeave(window);
    return 1;
  }
  // The files are read again from the drop's own data, replacing the list gathered when the drag
  // entered.
  if (!dropData_.Attach(data) || !dropData_.ReadFiles(true, false)) {
    OnDragLeave(window);
    return 0;
  }
  droppedFiles_ = dropData_.GetFiles();
  DirEntryRefCountPtr target;
  // The target is looked up again at the drop point and not taken from lastTarget_, which may
  // still name the entry of an earlier move.
  GetTargetAt(target, &point, -1);
  if (!target) {
    OnDragLeave(window);
    return 0;
  }
  int answer = 0;
  // A folder is tried before a program; an item that is neither leaves answer at 0, so the drop is
  // refused.
  if (const FolderPtr folder = target->GetFolder(true)) {
    answer = DropIntoFolder(window, folder, effect);
  } else if (IsProgramTarget(target)) {
    // The wait cursor lasts until the end of this block, covering all the program starts.
    ui::WaitCursor wait;
    StartProgramWith(target->GetPath(true), droppedFiles_);
    answer = 1;
  }
  OnDragLeave(window);
  return answer;
}

int CMyDropTargetHandler::OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect,
                                   DWORD offeredEffects, POINT point) {
  if (!rightButtonDrag_) return -1;
  DirEntryRefCountPtr target;
  GetTargetAt(target, &point, -1);
  // The cached effects hold only for lastTarget_. If the drop point is over another entry they are
  // worked out anew, and a null target gives 0, which removes move, copy and link from the menu.
  if (!lastTarget_ || !target || !lastTarget_->IsSameEntry(target))
    allowedEffects_ = GetAllowedEffects(target, offeredEffects);
  const bool program = target && !target->IsFolder(false, true) && IsProgramTarget(target);
  const std::string targetPath = target ? target->GetPath(true) : std::string();

  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kDragDropMenu, 0, nullptr, window));
  if (!menu) return 0;
  ui::RemoveMenuItem(menu.get(), DRAGDROP_VIEW);
  if (!(allowedEffects_ & ui::DROPEFFECT_MOVE)) ui::RemoveMenuItem(menu.get(), DRAGDROP_MOVE);
  if (!(allowedEffects_ & ui::DROPEFFECT_COPY)) ui::RemoveMenuItem(menu.get(), DRAGDROP_COPY);
  if (!(allowedEffects_ & ui::DROPEFFECT_LINK)) ui::RemoveMenuItem(menu.get(), DRAGDROP_LINK);
  // For a program, DRAGDROP_SENDTO takes the place of the copy item; for other targets it is
  // removed. Both commands lead to the copy effect, and OnDrop then tells folder from program by
  // the target itself.
  if (targetPath.empty() || !program)
    ui::RemoveMenuItem(menu.get(), DRAGDROP_SENDTO);
  else
    ui::RemoveMenuItem(menu.get(), DRAGDROP_COPY);
  UINT defaultItem = 0;
  switch (defaultEffect) {
    case ui::DROPEFFECT_NONE:
      defaultItem = DRAGDROP_CANCEL;
      break;
    case ui::DROPEFFECT_COPY:
      // The default must be an item still in the menu, and for a program the copy item has just
      // been removed.
      defaultItem = program ? DRAGDROP_SENDTO : DRAGDROP_COPY;
      break;
    case ui::DROPEFFECT_MOVE:
      defaultItem = DRAGDROP_MOVE;
      break;
    case ui::DROPEFFECT_LINK:
      defaultItem = DRAGDROP_LINK;
      break;
    default:
      break;
  }
  if (defaultItem) ui::SetMenuDefaultItem(menu.get(), defaultItem);
  const QPoint screen = window ? window->mapToGlobal(QPoint(point.x, point.y)) : QPoint();
  // The menu only answers the choice: its items are the ones left above.
  const UINT command = ui::TrackPopupMenu(menu.get(), screen, nullptr, ui::TPM_RETURNCMD);
  DWORD effect = 0;
  switch (command) {
    case DRAGDROP_SENDTO:
    case DRAGDROP_COPY:
      effect = ui::DROPEFFECT_COPY;
      break;
    case DRAGDROP_MOVE:
      effect = ui::DROPEFFECT_MOVE;
      break;
    case DRAGDROP_LINK:
      effect = ui::DROPEFFECT_LINK;
      break;
    // Cancel and a dismissed menu both leave effect at 0.
    default:
      break;
  }
  // OnDrop is called even for effect 0, since it then clears the mark, the timer and the dropped
  // data. The result is the effect, not OnDrop's 1, because CMyDropTarget turns it into the drop
  // action: a chosen move returns 2.
  return OnDrop(window, data, effect, point) ? int(effect) : 0;
}
