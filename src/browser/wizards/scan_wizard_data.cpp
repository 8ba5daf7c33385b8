/*
 * Holds the wizard's folder set, one entry per folder, and moves it and the switches to and from
 * the settings. Each ScanFolder copies the item list it is given and works out its key once;
 * AddFolder compares these keys, and both Load and SetMyPicturesOnly fill the set through it. The
 * two Save methods write back the groups that Load reads.
 */
#include "browser/wizards/scan_wizard_data.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/settings/options.h"
#include "foundation/util/ui_helpers.h"
#include "platform/datetime.h"

// Where nothing is a link, "/a/./b/" and "/a/b" both give "/a/b". If the file system reports an
// error, the path is tidied as text only. The root "/" keeps its slash.
std::string ScanFolderKey(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  std::string key =
      ec ? std::filesystem::path(path).lexically_normal().string() : canonical.string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

ScanFolder::ScanFolder(foundation::LPCITEMIDLIST list, int rescanFlag, int subfolders)
    : rescan(rescanFlag), includeSubfolders(subfolders), list_(foundation::CopyPidl(list)) {
  key_ = ScanFolderKey(GetPath());
}

std::string ScanFolder::GetPath() const {
  if (!list_) return {};
  return foundation::PidlToPath(list_.get()).value_or(std::string());
}

// ---- the folder set -----------------------------------------------------------------

ScanFolder* ScanWizardData::AddFolder(foundation::LPCITEMIDLIST list, int rescan,
                                      int includeSubfolders, bool* added) {
  if (added) *added = false;
  if (!list) return nullptr;
  // The entry is built first because its key is needed for the comparison. When the folder is
  // already there, the new entry is dropped with its flags and the existing one keeps its own.
  auto folder = std::make_unique<ScanFolder>(list, rescan, includeSubfolders);
  if (!folder->GetIDList()) return nullptr;
  // One entry per folder: the list shows each folder once, and its rows stand for the
  // entries one to one.
  for (const auto& existing : folders)
    if (existing->GetKey() == folder->GetKey()) return existing.get();
  // The vector holds pointers, so the returned address stays valid while the set grows, until that
  // entry is removed.
  folders.push_back(std::move(folder));
  if (added) *added = true;
  return folders.back().get();
}

bool ScanWizardData::RemoveFolder(const ScanFolder* folder) {
  const auto it = std::find_if(folders.begin(), folders.end(),
                               [folder](const auto& f) { return f.get() == folder; });
  if (it == folders.end()) return false;
  // This destroys the entry, so the caller's pointer must not be used afterwards.
  folders.erase(it);
  return true;
}

void ScanWizardData::SetMyPicturesOnly() {
  // If no My Pictures list can be had, the set stays empty.
  folders.clear();
  foundation::LPITEMIDLIST pictures = nullptr;
  if (foundation::GetMyPicturesPidl(&pictures)) {
    AddFolder(pictures, 0, 1);
    foundation::ShellFree(pictures);
  }
}

// ---- settings -----------------------------------------------------------------------

void ScanWizardData::Load(app::COptions& options) {
  {
    // The block ends the scanner access before the file list's is opened.
    auto scanner = options.GetScannerOptions();
    auto access = scanner.Access();
    folders.clear();
    for (int i = 0; i < access->GetFolderCount(); ++i) {
      const app::ScannerFolder* stored = access->GetFolder(i);
      if (stored) AddFolder(stored->list, stored->rescan, stored->includeSubfolders);
    }
    scanMyPictures = access->scanMyPictures;
    buildThumbnails = access->buildThumbnails;
    includeArchives = access->includeArchives;
    imagesOnly = access->imagesOnly;
  }
  auto fileList = options.GetFileListOptions();
  auto access = fileList.Access();
  importExif = access->importExifMetadata;
  dateMode = access->dateCatMode;
  platform::FileTimeToSystemTime(&access->catSpecificDate, &specifiedDate);
}

void ScanWizardData::SaveScannerOptions(app::COptions& options, bool withFolders) const {
  auto scanner = options.GetScannerOptions();
  auto access = scanner.Access();
  if (withFolders) {
    access->RemoveAllFolders();
    // This call passes includeSubfolders before rescan, the reverse of ScanWizardData::AddFolder;
    // both are ints, so the compiler would not notice a swap.
    for (const auto& folder : folders)
      access->AddFolder(folder->GetIDList(), folder->includeSubfolders, folder->rescan);
  }
  access->scanMyPictures = scanMyPictures;
  access->buildThumbnails = buildThumbnails;
  access->includeArchives = includeArchives;
  access->imagesOnly = imagesOnly;
}

void ScanWizardData::SaveFileListOptions(app::COptions& options) const {
  auto fileList = options.GetFileListOptions();
  auto access = fileList.Access();
  access->importExifMetadata = importExif;
  access->dateCatMode = dateMode;
  FILETIME stamp{};
  // A date that cannot be converted leaves the stored one unchanged.
  if (platform::SystemTimeToFileTime(&specifiedDate, &stamp)) access->catSpecificDate = stamp;
}
