// The controller's commands on the list: reloading, redrawing an item, the info tip, the
// context menu, renaming and deleting files, and the insert mark of a reordering drag.
#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <algorithm>

#include "browse/metadata_manager.h"
#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_controller_internal.h"
#include "filelist/shell_context_menu.h"
#include "foundation/util/applications.h"
#include "foundation/util/desktop_entry.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/delete_choices.h"
#include "model/file_operation_request.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

using app::COptions;
using namespace filelist_detail;

namespace {

constexpr UINT kStringShortcutTip = 1343;
constexpr UINT kStringDeleteFailed = 1491;
// The date line of the tip, by the status bar's date type.
constexpr UINT kDateLineStrings[] = {1174, 1175, 1176, 1188, 861};
// The header's own menu: sub-menu 4 of the file list's menu resource.
constexpr UINT kFileListMenu = 410;
constexpr int kHeaderSubMenu = 4;
// Captions longer than this show their first kCaptionShown characters and "...".
constexpr std::size_t kCaptionWhole = 80;
constexpr std::size_t kCaptionShown = 79;

std::string FieldName(CMetadataManager* metadata, int group, int tag) {
  std::string name;
  metadata->GetFieldName(group, tag, name);
  return name;
}

// The date of the status bar's date type as the tip shows it; empty when the item holds none.
// File and catalog times are kept in UTC, the EXIF date as the camera's own wall clock.
std::string TipDate(CDirEntry& entry, int dateType) {
  // Each case fills the same local date, and one emptiness test after the switch covers the first
  // four, so a missing date gives an empty string and GetInfoTipText leaves the whole line out.
  catalog::DBDateTime date;
  switch (dateType) {
    case 0:
      entry.GetModifiedTime(date, 3);
      break;
    case 1:
      entry.GetCreatedTime(date, 3);
      break;
    case 2:
      entry.GetAccessedTime(date, 3);
      break;
    case 3:
      entry.GetDatabaseTime(date, -1);
      break;
    // The EXIF date returns on its own because the shared path converts to local time: a picture
    // taken at 14:00 would show as 16:00 on a machine two hours ahead of UTC.
    case 4: {
      entry.GetExifTime(date, 3);
      SYSTEMTIME time{};
      const FILETIME held = date.ToFileTime();
      if (date.IsEmpty() || !platform::FileTimeToSystemTime(&held, &time)) return {};
      return foundation::FormatDateTime(time, true, true);
    }
    // An unknown date type must give an empty string: GetInfoTipText indexes kDateLineStrings,
    // which has five entries, only after a non-empty answer.
    default:
      return {};
  }
  return date.IsEmpty() ? std::string()
                        : foundation::FormatFileTimeLocal(date.ToFileTime(), true, true);
}

// The caption as the tip shows it, counted in characters, never cut inside one.
std::string TipCaption(const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  // Counting code points keeps a character outside the basic plane as one, where UTF-16 would
  // count two and UTF-8 up to four.
  const QList<uint> points = text.toUcs4();
  // A caption of 80 characters is returned as it is; one of 81 becomes its first 79 followed by
  // the dots.
  if (std::size_t(points.size()) <= kCaptionWhole) return caption;
  const QString head = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()),
                                         qsizetype(kCaptionShown));
  return head.toStdString() + "...";
}

}  // namespace

// ---------------------------------------------------------------- reloading and redrawing

void CFileListControllerBase::ReloadList(int focus) {
  // The map is rebuilt even when there is no list widget, so lookups by serial keep matching the
  // table.
  RebuildIdMap();
  if (!list_) return;
  // Item -1 addresses every row. The states belong to row numbers, so without this they would stay
  // on rows that may now show other items. Callers that want the selection back must restore it
  // afterwards.
  list_->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  list_->SetItemCount(GetItemCount(true));
  // The focus is often a row number taken before the table changed: row 9 of a former ten is
  // simply ignored when eight rows remain.
  if (focus >= 0 && focus < list_->GetItemCount()) {
    list_->SetItemState(focus, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
    list_->SetSelectionMark(focus);
    list_->EnsureVisible(focus, false);
  }
  list_->viewport()->update();
}

// Carries the selection over by serial number. The serials have to be collected before ReloadList,
// which rebuilds the id map and clears the selection. The focus, in contrast, stays on the same
// row number, whatever item is there now.
void CFileListControllerBase::ReloadKeepSelection() {
  if (!list_) return ReloadList(-1);
  // The selection belongs to the items as the list last showed them, which the id map
  // still describes; the table itself may have changed since.
  std::vector<std::int32_t> shown(std::size_t(std::max(0, list_->GetItemCount())), 0);
  // Rows the map does not cover keep the filler 0 in shown, and this flag stops that filler from
  // being taken for a serial.
  std::vector<bool> known(shown.size(), false);
  for (const auto& [serial, index] : idMap_) {
    if (index < 0 || std::size_t(index) >= shown.size()) continue;
    shown[std::size_t(index)] = serial;
    known[std::size_t(index)] = true;
  }
  std::vector<std::int32_t> selected;
  for (const int index : list_->GetSelectedItems())
    if (std::size_t(index) < shown.size() && known[std::size_t(index)])
      selected.push_back(shown[std::size_t(index)]);
  ReloadList(list_->GetNextItem(-1, ui::LVNI_FOCUSED));
  // An item that has left the table is not found by its serial and drops out of the selection
  // silently.
  for (const std::int32_t serial : selected) {
    int index = -1;
    if (FindItemIndexById(serial, index))
      list_->SetItemState(index, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  }
}

// Appends to a copy and stores it before reloading, since the reload takes its row count and id
// map from the stored table. Duplicates are not filtered out. The focused row is kept but the
// selection is cleared, and OnItemsChanged runs last, when the list already matches the table.
void CFileListControllerBase::AddItemsAndReload(const CDirRefTable& items) {
  CDirRefTable table = GetItems();
  table.insert(table.end(), items.begin(), items.end());
  StoreItems(std::move(table));
  ReloadKeepFocus();
  OnItemsChanged();
}

void CFileListControllerBase::ReloadKeepFocus() {
  // Without a list the call still goes through with -1, for the sake of the id map.
  ReloadList(list_ ? list_->GetNextItem(-1, ui::LVNI_FOCUSED) : -1);
}

// Takes a serial rather than a row, so a caller holding on to an item reaches it wherever it has
// moved. Unknown serials and rows scrolled out of view are ignored.
void CFileListControllerBase::RedrawItem(std::int32_t serial) {
  int index = -1;
  if (!list_ || !FindItemIndexById(serial, index)) return;
  const RECT r = list_->GetItemRect(index, ui::LVIR_BOUNDS);
  // A RECT excludes its right and bottom edges while this QRect constructor includes its second
  // corner, hence the -1: left 0 and right 100 become columns 0 to 99, a width of 100.
  const QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  if (!rect.intersects(list_->viewport()->rect())) return;
  if (IsThumbnailsView() || IsTilesView()) {
    // A thumbnail the cataloguing stored without caching it (its row was not near the view
    // then) is fetched from the catalog for the cell that shows it.
    if (imaging::SharedDib* cached = GetItemThumbnail(index, false)) {
      // The image is fetched only to learn whether one is cached, and the reference that came with
      // it has to be given back.
      cached->Release();
    } else {
      int perRow = 1, rows = 1;
      GetListLayout(perRow, rows);
      QueueThumbnailRequest(index, index, perRow, rows);
    }
    list_->viewport()->repaint(rect);  // the new thumbnail shows at once
  } else {
    list_->RedrawItems(index, index);
  }
}

void CFileListControllerBase::SetEmptyTextId(UINT stringId) {
  emptyTextId_ = stringId;
  if (list_) list_->viewport()->update();
}

void CFileListControllerBase::SetFocusToList() {
  if (list_) list_->setFocus(Qt::OtherFocusReason);
}

void CFileListControllerBase::AutoSizeColumns() {
  if (!list_) return;
  for (int c = 0, n = list_->GetColumnCount(); c < n; ++c) {
    // The autosize value is a request, not a width, so the width the list settled on is read back
    // and handed to the controller.
    list_->SetColumnWidth(c, ui::LVSCW_AUTOSIZE_USEHEADER);
    SetColumnWidth(c, list_->GetColumnWidth(c));
  }
}

void CFileListControllerBase::SaveColumnOrder() {
  if (list_) SetColumnOrder(list_->GetColumnOrder());
}

// ---------------------------------------------------------------- the info tip

bool CFileListControllerBase::BrowsesOneFolder() {
  // A date range in the scope rules this out even with a single folder, because the items may then
  // come from elsewhere.
  return host_ && host_->GetScopeFolderCount() == 1 && host_->GetScopeDateRangeCount() == 0;
}

// Fails only when the row has no item, and text is then left empty. The lines are gathered first
// and joined at the end, so optional ones can be missing without leaving blank lines or a trailing
// break.
bool CFileListControllerBase::GetInfoTipText(int item, std::string& text) {
  text.clear();
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry) return false;
  CMetadataManager* metadata = Metadata();
  std::vector<std::string> lines;

  std::string name, lead;
  // A shortcut shows its target's path behind a lead text. If the target can't be had, it shows
  // its own name and lead stays empty.
  if (entry->IsShortcut()) {
    if (const DirEntryRefCountPtr target = entry->GetShortcutTarget()) {
      name = target->GetPath();
      lead = resources::LoadString(kStringShortcutTip);
    } else {
      name = entry->GetDisplayName();
    }
  } else if (!fullPathsInTips_ && BrowsesOneFolder()) {
    name = entry->GetDisplayName();
  } else {
    name = entry->GetPath();
    // Searching backwards from position 0 tests the start of the string only. A path that begins
    // this way is replaced by the display name.
    if (name.rfind("::", 0) == 0) name = entry->GetDisplayName();
  }
  lines.push_back(lead + FieldName(metadata, 1, 4) + ": " + name);

  if (!entry->IsFolder(true))
    lines.push_back(FieldName(metadata, 1, 8) + ": " +
                    foundation::FormatFileSize(GetItemSize(item)));

  // The tip shows what the item holds (mode 3): a hover never waits on the catalog or a file.
  if (entry->IsImage()) {
    std::string dimensions;
    entry->GetDimensionsText(dimensions, 3);
    lines.push_back(FieldName(metadata, 3, 31) + ": " + dimensions);
  }

  const int dateType =
      ReadOption(options_, &COptions::GetBrowserOptions, &app::CBrowserOptions::statusbarDateType);
  if (const std::string when = TipDate(*entry, dateType); !when.empty())
    lines.push_back(resources::LoadString(kDateLineStrings[dateType]) + ": " + when);

  if (const std::string caption = entry->GetCaption(3); !caption.empty())
    lines.push_back(FieldName(metadata, 2, 19) + ": " + TipCaption(caption));

  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return true;
}

// ---------------------------------------------------------------- the context menu

bool CFileListControllerBase::UsesApplicationMenu(bool shiftDown, bool f10Down, bool ctrlDown,
                                                  bool applicationMenuAsDefault) {
  // A modifier swaps the two menus, so the option only decides which one comes without it. With
  // the application menu as default, a plain click gives that menu and Ctrl gives the program's
  // own; with the option off it is the reverse. Shift held for Shift+F10 belongs to the key stroke
  // and does not count.
  const bool modifier = (shiftDown && !f10Down) || ctrlDown;
  return modifier == !applicationMenuAsDefault;
}

// The result is a sub-menu position: 2 for an empty selection, 1 for folders, 3 for files that are
// not images, 0 for images.
int CFileListControllerBase::ChooseContextSubMenu(const std::vector<int>& selected, int hitItem) {
  if (selected.empty()) return 2;
  auto kind = [&](int item) { return IsItemFolder(item) ? 1 : !IsItemImage(item) ? 3 : 0; };
  // For a single selected item the row under the pointer decides, and a point that hits no row
  // gives 0.
  if (selected.size() == 1) return hitItem >= 0 ? kind(hitItem) : 0;
  // In a mixed selection a folder outranks everything: a folder with a text file gives 1, an image
  // with a text file 3, and only images alone give 0.
  if (std::any_of(selected.begin(), selected.end(), [&](int i) { return IsItemFolder(i); }))
    return 1;
  if (std::any_of(selected.begin(), selected.end(), [&](int i) { return !IsItemImage(i); }))
    return 3;
  return 0;
}

// Returns null when there are no paths or no application is left; otherwise the caller gets the
// menu. Each action carries a command number and, as its data, the path of its desktop file.
QMenu* CFileListControllerBase::BuildApplicationMenu(const std::vector<std::string>& paths,
                                                     QWidget* parent) {
  if (paths.empty()) return nullptr;
  // The applications offered open every file: those of the first file's type that the
  // other files' types offer too.
  const QMimeDatabase types;
  std::vector<std::string> ids;
  bool first = true;
  for (const std::string& path : paths) {
    const std::string type =
        types.mimeTypeForFile(QString::fromStdString(path)).name().toStdString();
    const std::vector<std::string> offered = foundation::FindApplicationsForMimeType(type);
    if (first) {
      ids = offered;
      first = false;
    } else {
      // Each further file can only shrink the list, and the order of the first file's applications
      // survives: a, b, c narrowed by c, a leaves a, c. The first flag is needed because an empty
      // list may also mean that nothing is left in common.
      std::erase_if(ids, [&](const std::string& id) {
        return std::find(offered.begin(), offered.end(), id) == offered.end();
      });
    }
  }
  auto* menu = new QMenu(parent);
  const std::string locale = QLocale::system().name().toStdString();
  UINT command = 1;
  for (const std::string& id : ids) {
    const std::optional<std::string> file = foundation::FindDesktopFile(id);
    foundation::DesktopEntry entry;
    if (!file || !entry.Load(*file) || entry.GetBool("NoDisplay") || entry.GetBool("Hidden"))
      continue;
    const std::string name = entry.GetLocaleString("Name", locale).value_or(id);
    QAction* action = menu->addAction(QString::fromStdString(name));
    // Numbers are given out after the skips above, so the commands run 1, 2, 3 without gaps. An
    // entry without a name shows its id.
    ui::SetCommandOf(action, command++);
    action->setData(QString::fromStdString(*file));
  }
  // The menu has to be deleted here, as its parent would otherwise keep it for as long as the
  // parent lives.
  if (menu->actions().isEmpty()) {
    delete menu;
    return nullptr;
  }
  return menu;
}

void CFileListControllerBase::ShowKeyboardContextMenu(int x, int y) {
  // The flag must be set for the whole call, which reads it when choosing between the two menus;
  // otherwise the Shift of Shift+F10 would count as a modifier.
  f10Down_ = true;
  ShowContextMenu(x, y);
  f10Down_ = false;
}

bool CFileListControllerBase::IsShiftDown() {
  // This asks the window system for the keys held right now, not for those of the last event Qt
  // processed.
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

bool CFileListControllerBase::IsControlDown() {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

// Tries three menus in turn: the column header's, the one with applications, and the program's
// own. The point is in the list widget's coordinates, header included.
void CFileListControllerBase::ShowContextMenu(int x, int y) {
  if (!list_) return;
  QWidget* frame = host_ ? host_->GetFrameWnd() : nullptr;
  if (!frame) frame = list_->window();
  const QPoint point(x, y);
  const QPoint screen = list_->mapToGlobal(point);

  const QHeaderView* header = list_->GetHeaderCtrl();
  if (header && header->isVisible() && header->geometry().contains(point)) {
    if (QMenu* menu = ui::LoadPopupMenu(kFileListMenu, kHeaderSubMenu, frame, frame)) {
      ui::TrackPopupMenu(menu, screen, frame);
      delete menu;
    }
    // A click on the header ends here even if its menu could not be loaded, so it never opens an
    // item menu.
    return;
  }

  const std::vector<int> selected = list_->GetSelectedItems();
  const bool applicationsFirst = IsOptionOn(options_, &COptions::GetGenericOptions,
                                            &app::CGenericOptions::showShellContextAsDefault);
  if (!selected.empty() &&
      UsesApplicationMenu(IsShiftDown(), IsF10Down(), IsControlDown(), applicationsFirst)) {
    std::vector<std::string> paths;
    bool local = true;
    for (const int index : selected) {
      const DirEntryRefCountPtr item = GetItem(index);
      std::string path;
      // One item without a local path is enough to fall back to the program's own menu for the
      // whole selection, rather than offer applications for a part of it.
      if (!item || !item->GetLocalPath(path, false, nullptr, 0)) {
        local = false;
        break;
      }
      paths.push_back(path);
    }
    if (local) {
      // The callback holds its own copy of these references, so deleting acts on the items the
      // menu was opened for, even if the selection changes meanwhile.
      CDirRefTable items;
      for (const int index : selected)
        if (DirEntryRefCountPtr item = GetItem(index)) items.push_back(item);
      // The desktop's menu; its trash entry deletes through the program, so the catalog and
      // the window follow.
      ShowShellContextMenu(
          frame, paths, screen.x(), screen.y(),
          [this, items](const std::vector<std::string>&) { return DeleteItems(items) == 0; });
      return;
    }
  }

  const UINT menuId = GetContextMenuId();
  if (menuId == 0) return;
  // HitTest expects viewport coordinates, while the point counts from the top of the widget: with
  // the viewport starting at 24, a click at 100 is tested at 76.
  const int hit = list_->HitTest(point - list_->viewport()->pos());
  const int sub = ChooseContextSubMenu(selected, hit);
  if (host_) {
    CDirRefTable items;
    for (const int index : selected)
      if (DirEntryRefCountPtr item = GetItem(index)) items.push_back(item);
    host_->UpdateSelectionProperties(items);
  }
  // The frame fills the menu's placeholders (editors, categories, ...) as each pop-up opens.
  auto* frameWnd = dynamic_cast<ui::FrameWnd*>(frame);
  QMenu* menu = ui::LoadPopupMenu(menuId, sub, frame, frame, [frameWnd](QMenu* popup) {
    if (frameWnd) frameWnd->OnShowPopupMenu(popup);
  });
  if (!menu) return;
  // The menu itself is filled before it is updated and tested for emptiness, so that entries put
  // in for placeholders count.
  if (frameWnd) frameWnd->OnShowPopupMenu(menu);
  ui::UpdateMenu(menu, frame);
  if (!menu->actions().isEmpty()) ui::TrackPopupMenu(menu, screen, frame);
  delete menu;
}

// ---------------------------------------------------------------- renaming and deleting

int CFileListControllerBase::RenameItem(int item, const std::string& newName) {
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry || !hub_) return -1;
  FileOperationRequest request;
  request.operation = FileOperationKind::Rename;
  request.ownerWindow = GetListWindow();
  request.items = {entry};
  request.targetFolder = entry->GetParentFolder();
  request.newName = newName;
  request.flags = FileOperationFlags::WarnOnExtensionChange;
  const bool confirmReadOnly = IsOptionOn(options_, &COptions::GetFileOperationOptions,
                                          &app::CFileOperationOptions::confirmReadOnly);
  // The flag is the opposite of the option: it is set when the user does not want to be asked.
  if (!confirmReadOnly) request.flags |= FileOperationFlags::NoConfirmReadOnly;
  // The folder watch pauses so that it does not pick up the program's own rename as a change from
  // outside. Nothing may return between this call and the matching StartFolderWatch, or the watch
  // would stay off.
  if (host_) host_->StopFolderWatch();
  int result = -1;
  hub_->ExecuteFileOperation(&request, options_, true, &result);
  if (host_) host_->StartFolderWatch();
  return result;
}

// The whole batch goes through the parent folder of the first item, so -1 comes back when the
// table is empty, its first item is null or that item has no parent. The folder's answer is then
// checked against the disk.
int CFileListControllerBase::DeleteItems(const CDirRefTable& items) {
  if (items.empty() || !items.front()) return -1;
  const FolderPtr folder = items.front()->GetParentFolder();
  if (!folder) return -1;
  FileOperationRequest request;
  request.operation = FileOperationKind::Delete;
  request.ownerWindow = GetListWindow();
  request.items = items;
  request.targetFolder = folder;
  // The window is brought up to date further down, once it is known which items are really gone.
  request.flags = FileOperationFlags::NoRemoveNotification;
  const bool shift = IsShiftDown(), ctrl = IsControlDown();
  struct Confirmations {
    int confirmDelete, useRecycleBin, confirmDirectoryDelete, confirmReadOnly;
  };
  const auto o = ReadOptions(options_, &COptions::GetFileOperationOptions,
                             [](const app::CFileOperationOptions& g) {
                               return Confirmations{g.confirmDelete, g.useRecycleBin,
                                                    g.confirmDirectoryDelete, g.confirmReadOnly};
                             });
  request.flags |=
      DeleteRequestFlags({o.useRecycleBin != 0, o.confirmDelete != 0, o.confirmDirectoryDelete != 0,
                          o.confirmReadOnly != 0, shift, ctrl});

  int result = folder->DoFileOperation(&request, hub_);
  std::vector<FileOperationRequest::LeftItem> left = request.leftBehind;
  if (result == kFileOperationDone || result == kFileOperationPartly) {
    // Only what is gone from the disk leaves the window's scope, and what is still there was
    // not deleted, whatever the folder answered.
    std::vector<std::string> gone;
    for (const DirEntryRefCountPtr& item : items) {
      if (!item) continue;
      if (!item->Exists(true)) {
        gone.push_back(item->GetPath());
        continue;
      }
      const std::string path = item->GetPath();
      // An item the folder has already named keeps its entry, so it is not listed twice and its
      // reason is not lost.
      if (std::none_of(left.begin(), left.end(), [&](const auto& l) { return l.path == path; }))
        left.push_back({path, {}});
    }
    if (host_ && !gone.empty()) host_->RemoveFoldersFromScope(gone);
    // With three items, one still on the disk makes the result partly done, and all three still
    // there make it failed. When nothing is left, the folder's own answer stands.
    if (!left.empty()) result = gone.empty() ? kFileOperationFailed : kFileOperationPartly;
  }
  if (result == kFileOperationFailed || result == kFileOperationPartly) {
    // Every item left behind is named, with the system's reason where it gave one.
    std::string text = resources::LoadString(kStringDeleteFailed);
    if (!left.empty()) text += "\n";
    for (const FileOperationRequest::LeftItem& item : left) {
      text += "\n\"" + std::string(foundation::GetFileNamePart(item.path)) + "\"";
      if (!item.reason.empty()) text += ": " + item.reason;
    }
    ui::MessageBoxByHandle(GetListWindow(), text, {}, ui::MB_ICONERROR);
  }
  return result;
}

// ---------------------------------------------------------------- the insert mark

std::vector<RECT> CFileListControllerBase::ComputeInsertMark(int index, int count, int view,
                                                             const RECT& r, int spacingX) {
  // An index equal to count means the place behind the last item, and r is then that item's
  // rectangle. The mark is a bar two pixels thick with a four-pixel cap at each end. In a report,
  // r from 0,20 to 200,40 gives a bar from 2,19 to 198,21 when inserting before the item.
  const bool after = index == count;
  if (after) --index;
  // In an empty list index and count are both 0, the step back gives -1, and there is no mark.
  if (index < 0) return {};
  std::vector<RECT> marks;
  if (view == ui::LVS_REPORT || view == ui::LVS_LIST) {
    const int y = after ? r.bottom : r.top;
    marks.push_back({r.left + 2, y - 1, r.right - 2, y + 1});
    marks.push_back({r.left, y - 2, r.left + 2, y + 2});
    marks.push_back({r.right - 2, y - 2, r.right, y + 2});
  } else {
    // Tiles are marked at their edge, icons half a spacing from their middle, which falls between
    // two cells. For an icon from 100 to 180 with a spacing of 100, the middle is 140 and the mark
    // stands at 91 before it or 190 behind it.
    const int x = view == ui::LV_VIEW_TILE
                      ? (after ? r.right : r.left)
                      : (r.left + r.right) / 2 + ((after ? spacingX : -spacingX) + 1) / 2;
    marks.push_back({x - 1, r.top, x + 1, r.bottom});
    marks.push_back({x - 2, r.top - 2, x + 2, r.top});
    marks.push_back({x - 2, r.bottom, x + 2, r.bottom + 2});
  }
  return marks;
}

// Paints nothing itself: it stores the rectangles for PaintInsertMark and asks for a repaint of
// the areas concerned.
void CFileListControllerBase::DrawInsertMark(int index, bool erase) {
  if (!list_) return;
  const int count = list_->GetItemCount();
  const int item = index == count ? index - 1 : index;
  const RECT r = item >= 0 ? list_->GetItemRect(item, ui::LVIR_BOUNDS) : RECT{};
  const std::vector<RECT> marks =
      ComputeInsertMark(index, count, list_->GetView(), r, list_->GetIconSpacing().width());
  // The old places must be invalidated before the stored rectangles are replaced, or the previous
  // mark would stay on the screen.
  for (const RECT& m : insertMarks_)
    list_->viewport()->update(QRect(QPoint(m.left, m.top), QPoint(m.right - 1, m.bottom - 1)));
  insertMarks_ = erase ? std::vector<RECT>{} : marks;
  // Holds the index of the mark on show and is -1 when there is none, which also covers an index
  // that yields no rectangles. The drag code tests it before erasing.
  insertDrawn_ = erase || marks.empty() ? -1 : index;
  for (const RECT& m : marks)
    list_->viewport()->update(QRect(QPoint(m.left, m.top), QPoint(m.right - 1, m.bottom - 1)));
}

void CFileListControllerBase::PaintInsertMark(QPainter& painter) const {
  for (const RECT& m : insertMarks_)
    painter.fillRect(QRect(QPoint(m.left, m.top), QPoint(m.right - 1, m.bottom - 1)),
                     QColor(255, 0, 0));
}
