#include "filelist/clipboard_paste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <system_error>

#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/drop_data.h"
#include "model/file_operation_request.h"
#include "resources/strings.h"
#include "ui/drag_drop.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

constexpr UINT kStringApplicationName = 2;
constexpr UINT kStringSameFolder = 625;

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

HWND OwnerHandle(QWidget* window) {
  for (QWidget* w = window; w; w = w->parentWidget())
    if (ui::Window* own = ui::Window::FromWidget(w)) return own->GetSafeHwnd();
  return nullptr;
}

// Empties the clipboard by taking it with nothing on it: clearing alone would leave another
// program's clip where it is, since only the owner can drop it.
void EmptyClipboard() {
  if (QGuiApplication::instance()) QGuiApplication::clipboard()->setMimeData(new QMimeData);
}

}  // namespace

int PasteFromClipboard(DataManager* hub, IBrowser* browser, QWidget* owner, const FolderPtr& target,
                       int* kinds, bool catalogue) {
  if (kinds) *kinds = 0;
  if (!QGuiApplication::instance()) return 0;
  return PasteFrom(QGuiApplication::clipboard()->mimeData(), hub, browser, owner, target, kinds,
                   catalogue);
}

int PasteFrom(const QMimeData* clip, DataManager* hub, IBrowser* browser, QWidget* owner,
              const FolderPtr& target, int* kinds, bool catalogue) {
  if (kinds) *kinds = 0;
  if (!clip || !hub || !target) return 0;
  CDropData reader;
  if (!reader.Attach(clip) || !reader.ReadFiles(true, true)) return 0;
  const std::vector<std::string> clipPaths = reader.GetFiles();
  DWORD effect = ui::DROPEFFECT_COPY;
  reader.GetPreferredDropEffect(effect);
  const bool move = effect == ui::DROPEFFECT_MOVE;
  // The clip goes away when the clipboard is emptied below: nothing reads it after that.
  auto* ownClip = dynamic_cast<CCutPasteDataSource*>(const_cast<QMimeData*>(clip));
  reader.Clear();

  const std::string targetPath = target->GetPath();
  const std::string targetCanonical = foundation::CanonicalPath(targetPath);
  FileOperationRequest request;
  request.ownerWindow = OwnerHandle(owner);
  request.operation = move ? FileOperationKind::Move : FileOperationKind::Copy;
  request.targetFolder = target;
  for (const std::string& path : clipPaths) {
    DirEntryRefCountPtr item = hub->LookupItem(path);
    if (!item) continue;
    // Only moving files into the folder they already lie in is pointless; a copy there makes
    // a copy, and a folder whose name merely begins with the source's is another folder.
    if (owner && move &&
        foundation::CanonicalPath(foundation::ParentPathOf(item->GetPath())) == targetCanonical) {
      ui::MessageBox(owner, resources::LoadString(kStringSameFolder),
                     resources::LoadString(kStringApplicationName), ui::MB_ICONEXCLAMATION);
      return 0;
    }
    request.items.push_back(item);
  }
  if (request.items.empty()) return 0;
  int found = 0;
  for (const DirEntryRefCountPtr& item : request.items) {
    if (item->IsFile()) found |= kPastedFiles;
    if (item->IsFolder()) found |= kPastedFolders;
    if (found == (kPastedFiles | kPastedFolders)) break;
  }
  if (kinds) *kinds = found;

  const bool done =
      hub->ExecuteFileOperation(&request, browser ? browser->GetOptions() : nullptr, true, nullptr);
  if (move) {
    // Cut files are gone from where they were: the clip is spent. The program's own clip
    // tells its window how the paste ended first.
    if (ownClip && QGuiApplication::clipboard()->mimeData() == ownClip)
      ownClip->OnSetData(done ? ui::DROPEFFECT_MOVE : ui::DROPEFFECT_NONE);
    else
      EmptyClipboard();
  }

  const std::string& first = clipPaths.front();
  if (foundation::IsRootPath(first) || first.find('/') == std::string::npos) return 0;
  if (!browser) return 1;
  const DirEntryRefCountPtr targetItem = hub->GetItem(targetPath);

  CDirRefTable added;
  for (const std::string& path : request.createdTargets)
    if (Exists(path))
      if (DirEntryRefCountPtr item = hub->GetItem(path)) added.push_back(item);
  if (move) {
    std::vector<std::string> removed;
    for (const std::string& path : clipPaths)
      if (!Exists(path)) removed.push_back(path);
    if (!removed.empty()) browser->RemoveFoldersFromScope(removed);
  }
  if (!added.empty()) {
    if (catalogue) browser->ScanItems(added, 1);
    browser->AddItemsToScope(targetItem, added, 1);
  }
  CDirRefTable changed;
  for (const std::string& path : request.replacedTargets)
    if (DirEntryRefCountPtr item = hub->GetItem(path)) {
      item->InvalidateThumbnail(item);
      item->MarkForRescan();
      changed.push_back(item);
    }
  if (!changed.empty()) {
    if (catalogue) browser->ScanItems(changed, 1);
    browser->ItemsChanged(changed);
  }
  return 1;
}

// ---------------------------------------------------------------- the program's own clip

CCutPasteDataSource::CCutPasteDataSource(IBrowser* owner) : owner_(owner) {
  if (owner_)
    if (ui::FrameWnd* frame = owner_->GetFrameWnd()) {
      ownerWindow_ = frame;
      hadWindow_ = true;
    }
}

void CCutPasteDataSource::SetFiles(const std::vector<std::string>& paths, bool cut,
                                   const std::vector<std::string>& categoryPaths) {
  cut_ = cut;
  setData(QLatin1String(dropformats::kUriList), dropformats::EncodeUriList(paths));
  setData(QLatin1String(dropformats::kFilesToCategory),
          dropformats::EncodeCategoryFiles(categoryPaths.empty() ? paths : categoryPaths));
  setData(QLatin1String(dropformats::kGnomeCopiedFiles),
          dropformats::EncodeGnomeCopiedFiles(paths, cut));
  setData(QLatin1String(dropformats::kKdeCutSelection), cut ? "1" : "0");
  setData(QStringLiteral("text/plain"), dropformats::EncodePlainPaths(paths));
  setData(QStringLiteral("text/html"), dropformats::EncodeHtmlImages(paths));
}

void CCutPasteDataSource::OnSetData(DWORD performedEffect) {
  // A window closed since the cut hears nothing.
  IBrowser* owner = hadWindow_ && !ownerWindow_ ? nullptr : owner_;
  if (owner) {
    if (performedEffect == ui::DROPEFFECT_COPY)
      owner->HandlePaste(true, true);
    else if (performedEffect == ui::DROPEFFECT_MOVE)
      owner->HandlePaste(true, false);
    else
      owner->HandlePaste(false, false);
  }
  // Emptying the clipboard deletes this clip when it is the clipboard's.
  if (QGuiApplication::instance() && QGuiApplication::clipboard()->mimeData() == this)
    EmptyClipboard();
}
