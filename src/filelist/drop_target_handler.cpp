#include "filelist/drop_target_handler.h"

#include <sys/stat.h>

#include <QMimeData>
#include <algorithm>
#include <cctype>

#include "model/virtual_folder.h"
#include "ui/drag_drop.h"

namespace {

// The path without trailing separators ("/" stays).
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether `folder` is `path` or contains it.
bool Contains(const std::string& folder, const std::string& path) {
  if (folder == "/") return true;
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

bool HasExtension(const std::string& path, const char* extension) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == extension;
}

}  // namespace

DWORD CMyDropTargetHandler::OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState,
                                        POINT point) {
  rightButtonDrag_ = (keyState & kDragRightButton) != 0;
  droppedFiles_ = data ? ui::GetFiles(*data) : std::vector<std::string>{};
  if (droppedFiles_.empty()) return ui::DROPEFFECT_NONE;
  return OnDragOver(window, data, keyState, point);
}

void CMyDropTargetHandler::OnDragLeave(QWidget* /*window*/) {
  GetTargetAt(lastTarget_, nullptr, 0);
  lastTarget_.reset();
  allowedEffects_ = 0;
}

DWORD CMyDropTargetHandler::OnDragOver(QWidget* /*window*/, const QMimeData* /*data*/,
                                       DWORD keyState, POINT point) {
  DirEntryRefCountPtr target;
  GetTargetAt(target, &point, -1);
  // Nothing is dropped into an archive: its members are read-only here.
  const FolderPtr container = target ? target->GetParentFolder() : FolderPtr{};
  if (!target || !container || container->IsArchiveFolder()) {
    GetTargetAt(target, &point, 0);
    return ui::DROPEFFECT_NONE;
  }
  if (!lastTarget_ || !lastTarget_->IsSameEntry(target))
    allowedEffects_ = GetAllowedEffects(target, 7);
  lastTarget_ = target;
  const DWORD effect = allowedEffects_ ? ChooseEffect(target, allowedEffects_, keyState) : 0;
  GetTargetAt(target, &point, int(effect));
  return effect;
}

DWORD CMyDropTargetHandler::OnDragScroll(QWidget* /*window*/, DWORD /*keyState*/, POINT /*point*/) {
  return ui::DROPEFFECT_NONE;
}

DWORD CMyDropTargetHandler::GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD offered) {
  if (!target) return 0;
  if (target->IsFolder(false, true)) {
    const DWORD allowed = offered & 7;
    const std::string folder = Trimmed(target->GetPath(true));
    if (droppedFiles_.empty()) return 0;
    for (const std::string& dropped : droppedFiles_) {
      const std::string path = Trimmed(dropped);
      if (path == folder) return 0;                            // a folder onto itself
      if (ParentOf(path) == folder) return 0;                  // already there
      if (Contains(path, folder)) return ui::DROPEFFECT_LINK;  // never into its own sub-folder
    }
    return allowed;
  }
  // A program receives the files as its arguments.
  return HasExtension(target->GetPath(true), "exe") ? ui::DROPEFFECT_COPY : 0;
}

DWORD CMyDropTargetHandler::ChooseEffect(const DirEntryRefCountPtr& target, DWORD allowed,
                                         DWORD keyState) {
  if (!target) return 0;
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
