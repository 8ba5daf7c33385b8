// After a disc was recorded: the disc is taken in again and added to the catalog as a photo
// disc, and then, when asked, the source files are deleted: exactly the files the disc was
// made of, each only once its copy on the disc was found whole (of its size), so that nothing
// is lost that the disc does not hold.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "disc/wizard/burn_wizard_sheet.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/file_operation_request.h"
#include "model/virtual_folder.h"
#include "platform/disc_drives.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace disc {

namespace {

constexpr UINT kStringCloseTray = 43;
constexpr UINT kStringPhotoDiscFailed = 56;
constexpr UINT kStringProductCaption = 1034;
// Delete for good, asking nothing, without telling the lists (the wizard tells its window).
constexpr DWORD kRemoveSourceFlags = 63;

bool RegularFileOfSize(const std::string& path, std::uint64_t size) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) == size;
}

}  // namespace

void CBurnWizardSheet::PrepareDiscForPhotoDisc(bool& ok) {
  CBurnerWrapper& w = *wrapper_;
  // With eject on release the drive opens; it must take the disc in again.
  w.ReleaseMedium();
  int refused = 0;
  if (w.CloseTray(refused)) return;
  while (refused) {
    const int answer =
        ui::MessageBox(this, resources::LoadString(kStringCloseTray),
                       resources::LoadString(kStringProductCaption), ui::MB_OKCANCEL);
    if (answer != ui::IDOK) break;
    if (w.LoadMedium()) return;
  }
  ui::MessageBox(this, resources::LoadString(kStringPhotoDiscFailed),
                 resources::LoadString(kStringProductCaption), ui::MB_OK);
  ok = false;
}

std::string CBurnWizardSheet::RecordedDriveRoot() const {
  // The drive whose device is the recorder's: its device file, or for a recorder that stands
  // for a file (libburn's "stdio:" address) that file.
  std::string device = writer_.devicePath;
  static constexpr std::string_view kFilePrefix = "stdio:";
  if (device.empty() && writer_.address.rfind(kFilePrefix, 0) == 0)
    device = writer_.address.substr(kFilePrefix.size());
  if (device.empty()) return {};
  for (const platform::DiscDrive& drive : platform::ListDiscDrives())
    if (drive.device == device && !drive.root.empty()) return drive.root;
  return {};
}

bool CBurnWizardSheet::AddDiscAsPhotoDisc() {
  if (!bound_ || !browser_) return false;
  const std::string root = RecordedDriveRoot();
  if (root.empty()) return false;
  return browser_->AddPhotoDiscForPath(root);
}

bool CBurnWizardSheet::RemoveSourceFiles(const std::string& discRoot) {
  if (!bound_ || !dataManager_ || discRoot.empty()) return false;
  // The recorded files with their place on the disc, and the folders they were in.
  CDirRefTable files;
  std::vector<DirEntryRefCountPtr> folders;  // innermost last
  bool allVerified = true;
  std::function<void(const std::vector<CNode*>&, const std::string&)> walk =
      [&](const std::vector<CNode*>& children, const std::string& at) {
        for (const CNode* node : children) {
          if (node->kind != kNodeFiles) continue;
          const std::string onDisc = at + "/" + node->displayName;
          if (node->isFolder) {
            if (node->item) folders.push_back(node->item);
            walk(node->children, onDisc);
            continue;
          }
          if (!node->item) continue;
          const std::string source = node->item->GetPath();
          // Only the item's own file: never an extracted copy, never one changed since.
          if (source != node->localPath || !RegularFileOfSize(source, node->size) ||
              !RegularFileOfSize(onDisc, node->size)) {
            allVerified = false;
            continue;
          }
          files.push_back(node->item);
        }
      };
  std::string root = discRoot;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  walk(GetRootChildren(), root == "/" ? std::string() : root);
  if (files.empty()) return false;

  std::vector<std::string> removed;
  FileOperationRequest request;
  request.operation = FileOperationKind::Delete;
  request.ownerWindow = GetSafeHwnd();
  request.flags = kRemoveSourceFlags;
  request.items = files;
  const FolderPtr parent = files.front()->GetParentFolder();
  if (!parent) return false;
  const int result = parent->DoFileOperation(&request, dataManager_);
  if (result == kFileOperationFailed) return false;
  for (const DirEntryRefCountPtr& item : request.items)
    if (item) removed.push_back(item->GetPath());
  if (request.items.size() != files.size()) allVerified = false;
  // A folder the disc was made of goes once it is empty; one that holds anything else (a
  // file that came after the build) stays with it.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const std::string path = (*it)->GetPath();
    if (::rmdir(path.c_str()) != 0) continue;
    dataManager_->RemoveItem(*it, true, false);
    removed.push_back(path);
  }
  if (!removed.empty() && browser_) browser_->RemoveFoldersFromScope(removed);
  return allVerified;
}

}  // namespace disc
