// Drag and drop on the browser's folder tree: a folder dragged out of the tree (as files for
// any target), and files and folders dropped onto a folder of the tree, through the drop
// handling every window that shows items shares. The tree adds what only it knows: the
// Favorites branch takes links, Offline Media and folders that cannot be written refuse,
// a folder never goes into itself or below itself, both buttons together open or close the
// branch under the pointer, and a move inside the tree may ask first.
#include <QApplication>
#include <QMouseEvent>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "filelist/drop_source.h"
#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "resources/strings.h"
#include "trees/folder_tree_ctrl.h"
#include "ui/drag_drop.h"
#include "ui/message_box.h"

namespace {

// "確定移除在新位置中選取的檔案?" under "確認移動作業".
constexpr UINT IDS_CONFIRM_MOVE_TEXT = 1128;
constexpr UINT IDS_CONFIRM_MOVE_CAPTION = 1127;
constexpr int kDriveRemovable = 2;

// The target is the folder itself or lies below it.
bool IsAtOrBelow(const std::string& target, const std::string& folder) {
  if (target == folder) return true;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return target.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// ---------------------------------------------------------------- drag source

void CFolderTreeCtrl::BeginDrag(HTREEITEM item) {
  const DirEntryRefCountPtr entry = GetNodeItem(item);
  if (!entry) return;
  auto* data = new DirEntriesDataObject;
  if (!data->Build(CDirRefTable{entry})) {
    delete data;
    return;
  }
  // A disc or Offline Media itself is no place a link could lead to.
  const int kind = TargetKindOf(item);
  DWORD allowed = kind == kContextTargetOrdinary ? ui::DROPEFFECT_LINK : 0;
  if (entry->CanCopy()) allowed |= ui::DROPEFFECT_COPY;
  if (entry->CanMove()) allowed |= ui::DROPEFFECT_MOVE;
  dragging_ = true;
  CDropSource source(data);
  source.DoDragDrop(this, allowed, QPixmap());
  dragging_ = false;
  if (GetBrowser()) GetBrowser()->ClearPreview();
}

void CFolderTreeCtrl::mousePressEvent(QMouseEvent* e) {
  dragPressPos_ = e->position().toPoint();
  dragPressItem_ = (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
                       ? itemAt(dragPressPos_)
                       : nullptr;
  CBaseFolderTreeCtrl::mousePressEvent(e);
}

void CFolderTreeCtrl::mouseMoveEvent(QMouseEvent* e) {
  HTREEITEM item = dragPressItem_;
  if (item && !dragging_ && (e->buttons() & (Qt::LeftButton | Qt::RightButton)) &&
      (e->position().toPoint() - dragPressPos_).manhattanLength() >=
          QApplication::startDragDistance()) {
    dragPressItem_ = nullptr;
    BeginDrag(item);
    return;
  }
  CBaseFolderTreeCtrl::mouseMoveEvent(e);
}

void CFolderTreeCtrl::mouseReleaseEvent(QMouseEvent* e) {
  dragPressItem_ = nullptr;
  CBaseFolderTreeCtrl::mouseReleaseEvent(e);
}

// ---------------------------------------------------------------- drop target

void CFolderTreeCtrl::GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) {
  out.reset();
  HTREEITEM item = point ? itemAt(QPoint(point->x, point->y)) : nullptr;
  out = GetNodeItem(item);
  if (effect == -1) return;
  SelectDropTarget(effect != 0 ? item : nullptr);
}

DWORD CFolderTreeCtrl::OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState,
                                  POINT point) {
  DWORD effect = CMyDropTargetHandler::OnDragOver(window, data, keyState, point);
  HTREEITEM item = itemAt(QPoint(point.x, point.y));
  if (!item) {
    lastKeyState_ = keyState;
    return effect;
  }
  // Both buttons down now, not before: the branch opens or closes.
  const DWORD both = kDragLeftButton | kDragRightButton;
  if ((keyState & both) == both && (lastKeyState_ & both) != both)
    Expand(item, item->isExpanded() ? ui::TVE_COLLAPSE : ui::TVE_EXPAND);
  lastKeyState_ = keyState;

  const DirEntryRefCountPtr target = GetNodeItem(item);
  bool inFavourites = false;
  for (HTREEITEM up = item; up; up = up->parent())
    if (up == FindFavoritesRoot()) inFavourites = true;
  if (!target || !target->IsFolder(false, true)) {
    effect = 0;
  } else if (inFavourites) {
    if (!(keyState & (kDragControl | kDragShift))) effect = ui::DROPEFFECT_LINK;
  } else if (item == FindOfflineRoot()) {
    effect = 0;
  } else if (const FolderPtr folder = target->GetFolder(true)) {
    // A folder outside the file system (no real place) or one that cannot be written takes
    // nothing; a removable volume answers for itself when the drop is made.
    if (folder->GetDriveType() != kDriveRemovable &&
        (!target->IsFileSystem() || !folder->CheckWritable(nullptr)))
      effect = 0;
  }
  // A folder never goes into itself or one of its own sub-folders, not even as a link.
  if (effect && target) {
    const std::string where = foundation::CanonicalPath(target->GetPath(true));
    for (const std::string& dropped : GetDroppedFiles())
      if (IsAtOrBelow(where, foundation::CanonicalPath(dropped))) effect = 0;
  }
  SelectDropTarget(effect ? item : nullptr);
  return effect;
}

int CFolderTreeCtrl::OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) {
  DirEntryRefCountPtr target;
  GetTargetAt(target, &point, -1);
  if (effect && target) {
    const std::string where = foundation::CanonicalPath(target->GetPath(true));
    for (const std::string& dropped : GetDroppedFiles())
      if (IsAtOrBelow(where, foundation::CanonicalPath(dropped))) effect = 0;
  }
  int confirm = 0;
  if (app::COptions* options = GetBrowser() ? GetBrowser()->GetOptions() : nullptr)
    confirm = options->GetFolderTreeOptions().Access()->confirmMove;
  if (dragging_ && confirm && effect == ui::DROPEFFECT_MOVE &&
      ui::MessageBox(this, resources::LoadString(IDS_CONFIRM_MOVE_TEXT),
                     resources::LoadString(IDS_CONFIRM_MOVE_CAPTION),
                     ui::MB_ICONQUESTION | ui::MB_OKCANCEL) != ui::IDOK) {
    OnDragLeave(window);
    return 0;
  }
  if (GetBrowser()) GetBrowser()->StopFolderWatch();
  const int done = CMyDropTargetHandler::OnDrop(window, data, effect, point);
  if (GetBrowser()) GetBrowser()->StartFolderWatch();
  SelectDropTarget(nullptr);
  if (done && effect && target) AfterDrop(target, effect);
  dropTargets_.clear();
  dropReplaced_.clear();
  dropItems_.clear();
  dropSources_.clear();
  dropSourcePaths_.clear();
  return done;
}

void CFolderTreeCtrl::AfterDrop(const DirEntryRefCountPtr& target, DWORD effect) {
  IBrowser* browser = GetBrowser();
  DataManager* hub = GetHub();
  if (!browser || !hub) return;
  if (!target->IsFolder(false, true)) {
    // Only a shortcut in the Favorites branch stands for the folder it leads to.
    const NodeId node = GetModel()->FindNode(target);
    HTREEITEM item = node ? ItemOfNodeId(node) : nullptr;
    bool inFavourites = false;
    for (HTREEITEM up = item; up; up = up->parent())
      if (up == FindFavoritesRoot()) inFavourites = true;
    if (!inFavourites) return;
  }
  CDirRefTable added = dropTargets_;
  if (effect == ui::DROPEFFECT_MOVE) {
    std::vector<std::string> gone;
    for (const std::string& path : dropSourcePaths_)
      if (!foundation::PathExists(path)) gone.push_back(path);
    if (!gone.empty()) browser->RemoveFoldersFromScope(gone);
  } else if (effect == ui::DROPEFFECT_LINK) {
    const std::string folder = target->GetPath(true);
    for (const std::string& path : dropSourcePaths_) {
      const std::size_t slash = path.find_last_of('/');
      std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
      const std::size_t dot = name.find_last_of('.');
      if (dot != std::string::npos && dot > 0) name.resize(dot);
      if (DirEntryRefCountPtr link = hub->GetItem(folder + "/" + name + ".lnk"))
        if (std::none_of(added.begin(), added.end(),
                         [&](const DirEntryRefCountPtr& a) { return link->IsSameEntry(a); }))
          added.push_back(link);
    }
  }
  if (!added.empty()) browser->AddItemsToScope(target, added, 1);
  if (!dropReplaced_.empty()) browser->ItemsChanged(dropReplaced_);
  if (!added.empty()) browser->ScanItems(added, 1);
}
