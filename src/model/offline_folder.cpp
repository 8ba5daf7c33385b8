/*
 * Shows the catalog's disc roots as the items of a virtual folder. Each listing asks the session
 * again and builds one record per disc name, and the test for children runs that same listing.
 * Delete and rename walk the request's items through DeleteOfflineDisc and RenameOfflineDisc,
 * stopping at the first that fails; items handled before it stay changed.
 */
#include "model/offline_folder.h"

#include <QIcon>

#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/file_operation_request.h"
#include "model/item_hub.h"
#include "model/item_images_icons.h"
#include "model/photo_disc_commands.h"
#include "model/photo_disc_folder.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace {

constexpr UINT kOfflineMediaName = 1197;
constexpr UINT kDeleteDiscQuestion = 1341;
constexpr UINT kDeleteDiscCaption = 1342;

}  // namespace

COfflineFolder::COfflineFolder(FolderPtr parent)
    : CVirtualFolder(std::move(parent), kOfflineMediaPath, resources::LoadString(kOfflineMediaName),
                     kOfflineMediaFolder) {}

bool COfflineFolder::EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                                    std::vector<PidlHolder>&, ItemHub* hub, int) {
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  std::vector<std::string> names;
  // A catalog that cannot be asked lists no discs; that is no failure of the folder.
  if (!session || !session->ListFolderRoots(kPhotoDiscRootType, names, nullptr, nullptr))
    return true;
  for (const std::string& name : names) {
    auto record = std::make_unique<catalog::CDBAssetRec>();
    // A disc's name doubles as its full path, since the paths of the items on it begin with that
    // name.
    record->fullPath = name;
    record->name = name;
    record->columnMask |= catalog::kAssetMaskFullPath | catalog::kAssetMaskName;
    record->changedMask |= catalog::kAssetMaskName;
    records.push_back(std::move(record));
  }
  return true;
}

// Runs the whole listing just to see whether it is empty. Without a hub or session the answer is
// false, and the hidden-items argument has no effect.
bool COfflineFolder::HasChildren(ItemHub* hub, bool) {
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  EnumerateItems(records, lists, hub, 0);
  return !records.empty();
}

int COfflineFolder::GetIconIndex(bool, bool, const PidlHolder*, const std::string*) {
  // The index is looked up on the first call and kept for the rest of the run.
  static const int index = ItemIconList::Instance().IndexForName("disc.iso", false);
  return index;
}

std::shared_ptr<QIcon> COfflineFolder::GetIcon(bool, bool, const PidlHolder*,
                                               const std::string* path) {
  // A null path gets the icon as well; a path other than this folder's own gets an empty pointer.
  if (path && *path != kOfflineMediaPath) return {};
  return std::make_shared<QIcon>(QIcon::fromTheme("media-optical"));
}

int COfflineFolder::DoFileOperation(FileOperationRequest* request, ItemHub* hub) {
  if (!request) return kFileOperationNoItem;
  switch (request->operation) {
    case FileOperationKind::Delete: {
      // One question covers all items of the request, and nothing is touched before it is answered
      // with Yes.
      const int answer = ui::MessageBoxByHandle(
          request->ownerWindow, resources::LoadString(kDeleteDiscQuestion),
          resources::LoadString(kDeleteDiscCaption), ui::MB_YESNO | ui::MB_ICONEXCLAMATION);
      if (answer != ui::IDYES) return kFileOperationCancelled;
      for (const DirEntryRefCountPtr& item : request->items)
        if (!item || !DeleteOfflineDisc(item->GetPath(), hub)) return kFileOperationFailed;
      return kFileOperationDone;
    }
    case FileOperationKind::Rename:
      // A refused name or a failed rename is reported as kFileOperationCopySkipped, not as the
      // plain failure that delete returns.
      for (const DirEntryRefCountPtr& item : request->items)
        if (!item || !RenameOfflineDisc(item, *request, hub)) return kFileOperationCopySkipped;
      return kFileOperationDone;
    default:
      return kFileOperationUnsupported;
  }
}
