#include "model/photo_disc_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QThread>
#include <algorithm>
#include <set>

#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/item_hub.h"
#include "model/item_images_icons.h"
#include "model/photodisc/photo_disc.h"
#include "platform/disc_drives.h"
#include "platform/files.h"
#include "platform/mounts.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "ui/controls/edit.h"
#include "ui/dialog_template.h"

namespace {

constexpr std::int64_t kFolderFileType = 1;
constexpr UINT kInsertTimer = 1;
constexpr UINT kInsertTickMs = 250;
constexpr int kSettleMs = 500;

CDatabaseSession* Session(ItemHub* hub) {
  return hub ? hub->GetDatabase() : nullptr;
}

std::string LastPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b" -> "\a\b"; "" -> "\".
std::string ToCatalogPath(const std::string& within) {
  std::string out = "\\";
  for (char c : within) out += c == '/' ? '\\' : c;
  return out;
}

// The open insert-disc dialogs (one at a time in practice); touched on the window thread.
std::set<CInsertDiscDlg*>& OpenDialogs() {
  static std::set<CInsertDiscDlg*> dialogs;
  return dialogs;
}

bool OnWindowThread() {
  return QApplication::instance() && QThread::currentThread() == QApplication::instance()->thread();
}

std::shared_ptr<QIcon> DiscIcon() {
  return std::make_shared<QIcon>(QIcon::fromTheme("media-optical"));
}

}  // namespace

void SplitDiscPath(const std::string& path, std::string& discName, std::string& within) {
  const std::size_t slash = path.find('/');
  discName = path.substr(0, slash);
  within = slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// ---------------------------------------------------------------- finding the disc

std::string ReaderDiscId(model::PhotoDisc& reader) {
  model::PhotoDiscIndex index;
  std::string label;
  if (!reader.FillIndexHeader(index, &label)) return {};
  return index.Header().DiscId();
}

bool FindDiscInDrive(const std::string& root, std::unique_ptr<model::PhotoDisc>& reader) {
  const UINT type = platform::GetDriveType(root);
  const auto drive = platform::DiscDriveAt(root);
  const bool removable = (drive && (drive->driveType == platform::DRIVE_CDROM ||
                                    drive->driveType == platform::DRIVE_REMOVABLE)) ||
                         type == platform::DRIVE_CDROM || type == platform::DRIVE_REMOVABLE;
  if (!removable) return false;
  if (!reader) reader = model::DetectPhotoDisc(root);
  return reader && reader->IsAvailable() != 0;
}

std::string FindDriveWithDisc(const std::string& discId) {
  if (discId.empty()) return {};
  for (const platform::DiscDrive& drive : platform::ListDiscDrives()) {
    std::unique_ptr<model::PhotoDisc> reader;
    if (!FindDiscInDrive(drive.root, reader)) continue;
    if (platform::EqualsNoCase(ReaderDiscId(*reader), discId)) return drive.root;
  }
  return {};
}

bool IsPhotoDiscPath(const std::string& path, ItemHub* hub) {
  CDatabaseSession* session = Session(hub);
  if (!session || path.empty() || path.front() == '/') return false;
  std::string disc, within;
  SplitDiscPath(path, disc, within);
  std::vector<std::string> names;
  if (!session->ListFolderRoots(kPhotoDiscRootType, names, nullptr, nullptr)) return false;
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return platform::EqualsNoCase(name, disc); });
}

bool GetPhotoDiscNameForDrive(const std::string& root, std::string& name, ItemHub* hub) {
  name.clear();
  CDatabaseSession* session = Session(hub);
  const auto drive = platform::DiscDriveAt(root);
  if (!session || !drive) return false;
  const std::string id = platform::FormatVolumeSerial(platform::DriveSerial(*drive));
  std::vector<std::string> names, ids;
  if (!session->ListFolderRoots(kPhotoDiscRootType, names, &ids, nullptr)) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (platform::EqualsNoCase(ids[i], id)) {
      name = names[i];
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- the folder

CPhotoDisc::CPhotoDisc(FolderPtr parent, const std::string& path, ItemHub* hub)
    : CVirtualFolder(std::move(parent), path, LastPart(path), kPhotoDiscFolder) {
  std::string within;
  SplitDiscPath(path, discName_, within);
  LookUpDiscId(Session(hub));
}

void CPhotoDisc::LookUpDiscId(CDatabaseSession* session) {
  std::vector<std::string> names, ids;
  if (!session || !session->ListFolderRoots(kPhotoDiscRootType, names, &ids, nullptr)) return;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == discName_) discId_ = ids[i];
}

CPhotoDisc::~CPhotoDisc() = default;

void CPhotoDisc::SetPath(const std::string& path) {
  CVirtualFolder::SetPath(path);
  std::string within;
  SplitDiscPath(path, discName_, within);
}

std::string CPhotoDisc::CatalogFolderPath() const {
  std::string disc, within;
  SplitDiscPath(GetPath(), disc, within);
  return ToCatalogPath(within);
}

std::string CPhotoDisc::HeldDriveRoot() const {
  return reader_ ? reader_->RootPath() : std::string();
}

void CPhotoDisc::ResolveDatabaseId(ItemHub* hub) {
  std::lock_guard lock(lock_);
  if (!catalogIdUnresolved_) return;
  CDatabaseSession* session = Session(hub);
  std::int64_t rootId = 0;
  if (session && session->FindPhotoDiscRoot(discName_, rootId) && rootId != 0) {
    catalogId_ = rootId;
    catalogIdUnresolved_ = false;
    if (discId_.empty()) LookUpDiscId(session);
  }
}

bool CPhotoDisc::GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, ItemHub* hub,
                                 bool create) {
  std::lock_guard lock(lock_);
  if (recordNotFetched_) {
    ResolveDatabaseId(hub);
    if (catalogId_ == 0) {
      recordNotFetched_ = false;
    } else {
      CDatabaseSession* session = Session(hub);
      catalog::CDBFolderRec rec;
      if (!session ||
          !session->GetFolderInfoByPath(catalogId_, CatalogFolderPath(), true, false, rec))
        return false;
      record_ = rec;
      std::string disc, within;
      SplitDiscPath(GetPath(), disc, within);
      if (within.empty()) {
        rootFlag_ = 1;
      } else if (parent_) {
        std::int64_t parentId = 0, parentAsset = 0;
        parent_->GetFolderRecord(parentId, parentAsset, hub, create);
        if (parentId != 0) {
          const std::string name = LastPart(GetPath());
          std::int64_t own = 0;
          bool found = false;
          session->GetAssetID(parentId, name, own, found);
          if (!found) session->AddAsset(name, parentId, own, kFolderFileType);
          folderAssetId_ = own;
        }
      }
      recordNotFetched_ = false;
    }
  }
  folderId = record_.id;
  assetId = folderAssetId_;
  return true;
}

bool CPhotoDisc::EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                                std::vector<PidlHolder>&, ItemHub* hub, int) {
  std::int64_t folderId = 0, assetId = 0;
  if (!GetFolderRecord(folderId, assetId, hub, true)) return false;
  if (folderId == 0) return true;  // not catalogued: nothing to show
  CDatabaseSession* session = Session(hub);
  if (!session) return false;
  foundation::CollectionClass<catalog::CDBAssetRec> found;
  if (!session->GetFolderAssetRecords(folderId, found)) return false;
  const std::string base = GetPath();
  for (catalog::CDBAssetRec* record : found.DetachAll()) {
    std::unique_ptr<catalog::CDBAssetRec> owned(record);
    owned->fullPath = base + "/" + owned->name;
    owned->columnMask |= catalog::kAssetMaskFullPath;
    records.push_back(std::move(owned));
  }
  return true;
}

bool CPhotoDisc::IsFolderItem(const std::string& path, const PidlHolder&, ItemHub* hub) {
  ResolveDatabaseId(hub);
  std::int64_t rootId = 0;
  {
    std::lock_guard lock(lock_);
    rootId = catalogId_;
  }
  CDatabaseSession* session = Session(hub);
  if (rootId == 0 || !session) return false;
  std::string disc, within;
  SplitDiscPath(path, disc, within);
  std::int64_t folderId = 0;
  return session->GetFolderIDByPath(rootId, ToCatalogPath(within), folderId, false, false) &&
         folderId != 0;
}

bool CPhotoDisc::HasChildren(ItemHub* hub, bool includeHidden) {
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (!EnumerateItems(records, lists, hub, 0)) return false;
  if (includeHidden) return !records.empty();
  return std::any_of(records.begin(), records.end(),
                     [](const auto& r) { return r && r->isHidden != 1; });
}

bool CPhotoDisc::HasSubfolders(ItemHub* hub, int alsoArchives, int skipHidden) {
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (!EnumerateItems(records, lists, hub, 0)) return false;
  plugins::PlugInManager* manager = alsoArchives ? plugins::Image::GetPlugInManager() : nullptr;
  for (const auto& record : records) {
    if (!record) break;
    if (skipHidden && record->isHidden == 1) continue;
    if (record->fileTypeId == kFolderFileType) return true;
    if (manager && manager->IsArchiveFile(record->name)) return true;
  }
  return false;
}

int CPhotoDisc::GetIconIndex(bool, bool plain, const PidlHolder*, const std::string* path) {
  std::string disc, within;
  SplitDiscPath(GetPath(), disc, within);
  // The disc's top shows a disc; below it an item's icon follows its name.
  if (within.empty()) return ItemIconList::Instance().IndexForName("disc.iso", false);
  if (!path) return 0;
  SplitDiscPath(*path, disc, within);
  return ItemIconList::Instance().IndexForName(LastPart(within), plain);
}

std::shared_ptr<QIcon> CPhotoDisc::GetIcon(bool, bool plain, const PidlHolder* item,
                                           const std::string* path) {
  std::string disc, within;
  SplitDiscPath(path ? *path : GetPath(), disc, within);
  if (within.empty()) return DiscIcon();
  if (!path) return {};
  return std::make_shared<QIcon>(
      ItemIconList::Instance().IconAt(GetIconIndex(false, plain, item, path)));
}

// ---------------------------------------------------------------- the physical disc

bool CPhotoDisc::HeldReaderIsThisDisc() {
  if (!reader_ || discId_.empty()) return false;
  std::unique_ptr<model::PhotoDisc> probe;
  // The drive may hold another disc by now: the held reader counts only while its drive
  // still holds this one.
  if (!FindDiscInDrive(reader_->RootPath(), probe)) return false;
  return platform::EqualsNoCase(ReaderDiscId(*probe), discId_);
}

bool CPhotoDisc::EnsureDiscAvailable(int flags) {
  if (!HeldReaderIsThisDisc()) {
    reader_.reset();
    const std::string root = FindDriveWithDisc(discId_);
    if (!root.empty()) FindDiscInDrive(root, reader_);
  }
  return WaitForDiscInserted(flags);
}

bool CPhotoDisc::WaitForDiscInserted(int flags) {
  for (;;) {
    if (HeldReaderIsThisDisc()) return true;
    const std::string root = FindDriveWithDisc(discId_);
    if (!root.empty()) {
      reader_.reset();
      FindDiscInDrive(root, reader_);
      if (reader_) return true;
    }
    // Only the window thread may ask; a worker never waits for the user.
    if ((flags & kDoNotAsk) || !OnWindowThread()) return false;
    CInsertDiscDlg dialog(discName_, discId_, QApplication::activeWindow());
    if (dialog.DoModal() != ui::IDOK) return false;
  }
}

bool CPhotoDisc::GetLocalPathFlags(const std::string& itemPath, std::string& out, int flags) {
  out.clear();
  if (!(flags & kNoDisc) && !EnsureDiscAvailable(flags)) return false;
  std::string disc, within;
  SplitDiscPath(itemPath, disc, within);
  if (HeldReaderIsThisDisc()) {
    out = within.empty() ? reader_->RootPath() : reader_->RootPath() + "/" + within;
    return true;
  }
  // Another drive: only one that holds this very disc, never a disc of the same layout.
  const std::string root = FindDriveWithDisc(discId_);
  if (root.empty()) return false;
  const std::string probed = within.empty() ? root : root + "/" + within;
  if (platform::GetFileAttributes(probed) == platform::INVALID_FILE_ATTRIBUTES) return false;
  reader_.reset();
  FindDiscInDrive(root, reader_);
  out = probed;
  return true;
}

bool CPhotoDisc::GetLocalPath(const std::string& itemPath, std::string& out, bool, ItemProgressProc,
                              std::intptr_t) {
  return GetLocalPathFlags(itemPath, out, 0);
}

plugins::Image* CPhotoDisc::OpenImage(const std::string& path, int openFlags) {
  if (openFlags & kNoDisc) return nullptr;
  std::string local;
  if (!GetLocalPathFlags(path, local, (openFlags & kImageDoNotAsk) ? kDoNotAsk : 0)) return nullptr;
  return new plugins::Image(local.c_str());
}

plugins::Image* CPhotoDisc::OpenItemImage(std::shared_ptr<CDirEntry> item, int mode) {
  return item ? OpenImage(item->GetPath(), mode) : nullptr;
}

// ---------------------------------------------------------------- dialog 217

namespace {

ui::DialogTemplate InsertDiscTemplate() {
  using namespace ui::tpl;
  return Template(IDD_INSERT_DISC, "插入光碟")
      .MinWidth(60)
      .Row(Label("請將下列光碟放入光碟機:").Stretch())
      .Row(Label("標題:"), Edit(IDC_INSERT_DISC_TITLE, ui::ES_READONLY).Stretch())
      .Row(Label("序號:"), Edit(IDC_DISC_SERIAL, ui::ES_READONLY).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CInsertDiscDlg::CInsertDiscDlg(const std::string& discName, const std::string& discId,
                               QWidget* parent)
    : ui::Dialog(InsertDiscTemplate(), parent), discName_(discName), discId_(discId) {
  OpenDialogs().insert(this);
}

CInsertDiscDlg::~CInsertDiscDlg() {
  KillTimer(kInsertTimer);
  OpenDialogs().erase(this);
}

const ui::MessageMap& CInsertDiscDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CInsertDiscDlg>(ui::Dialog::BaseMap()).Timer(&CInsertDiscDlg::OnTimer);
  return map;
}

bool CInsertDiscDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  CenterWindow();
  SetDlgItemText(IDC_INSERT_DISC_TITLE, discName_);
  SetDlgItemText(IDC_DISC_SERIAL, discId_);
  SetTimer(kInsertTimer, kInsertTickMs);
  return true;
}

void CInsertDiscDlg::OnTimer(UINT id) {
  if (id == kInsertTimer) CheckDrives();
}

void CInsertDiscDlg::CheckDrives() {
  if (found_ || FindDriveWithDisc(discId_).empty()) return;
  found_ = true;
  KillTimer(kInsertTimer);
  // The drive settles before the files are read.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < kSettleMs) QApplication::processEvents(QEventLoop::AllEvents, 50);
  EndDialog(ui::IDOK);
}

namespace {

std::set<DiscMediaSubscription*>& Subscriptions() {
  static std::set<DiscMediaSubscription*> subscriptions;
  return subscriptions;
}

}  // namespace

DiscMediaSubscription::DiscMediaSubscription(std::function<void()> onInserted)
    : onInserted_(std::move(onInserted)) {
  Subscriptions().insert(this);
}

DiscMediaSubscription::~DiscMediaSubscription() {
  Subscriptions().erase(this);
}

void NotifyDiscMediaInserted() {
  const std::set<CInsertDiscDlg*> dialogs = OpenDialogs();
  for (CInsertDiscDlg* dialog : dialogs)
    if (OpenDialogs().contains(dialog)) dialog->CheckDrives();
  // A subscriber may end (and so leave) while the others are told.
  const std::set<DiscMediaSubscription*> subscribed = Subscriptions();
  for (DiscMediaSubscription* s : subscribed)
    if (Subscriptions().contains(s)) s->onInserted_();
}
