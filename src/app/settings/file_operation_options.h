#pragma once
// Settings of file operations (confirmations, recycle bin, the renaming separator, the open
// and save dialogs), of the move and copy dialogs, of the acquisition wizard, of the folders
// the catalog scanner keeps catalogued, and of colour management.
#include <span>
#include <string>

#include "app/settings/options_template.h"
#include "foundation/containers/table.h"
#include "foundation/util/item_id_list.h"

namespace app {

class CFileOperationOptions : public COptionsTemplate {
 public:
  explicit CFileOperationOptions(const std::string& keyPath = kRegistryRoot);
  ~CFileOperationOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  // The separator of collision renames must keep "name_2.jpg" one plain file name: a
  // stored code that is not printable ASCII, is a letter or digit, or is a character file
  // names cannot hold on the platforms the files travel to gives '_'.
  static int SanitizeSeparator(DWORD stored);

  int showOpenPreview = 1, openDefFilter = 1;
  std::string openFolder;
  int confirmDelete = 1, useRecycleBin = 1, confirmDirectoryDelete = 1, confirmReadOnly = 1;
  int renameSeparator = '_';
  int saveClipFormatID = 1, embedColorProfile = 1;
  static std::span<const NumberValue<CFileOperationOptions>> Values();
};

class CMoveCopyOptions : public COptionsTemplate {
 public:
  explicit CMoveCopyOptions(const std::string& keyPath = kRegistryRoot);
  ~CMoveCopyOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override {}

  int collideAction = 0, tab = 0, showImages = 1, scrollUnison = 1;
  static std::span<const NumberValue<CMoveCopyOptions>> Values();
};

class CAcquireOptions : public COptionsTemplate {
 public:
  explicit CAcquireOptions(const std::string& keyPath = kRegistryRoot);
  ~CAcquireOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override {}

  int showWelcome = 1, deviceType = 0, msdDrive = -1;
  std::string wiaDeviceID, twainSource, dcName;
  int renameFiles = 0;
  std::string nameTemplate;
  int autoRotate = 1, deleteFiles = 0, imageEncodeFormatID = 0, browseImages = 1;
  int thumbSizeWidth = 80, thumbSizeHeight = 60;
  static std::span<const NumberValue<CAcquireOptions>> Values();
};

// A folder the catalog scanner keeps catalogued; the record owns its list.
struct ScannerFolder {
  ScannerFolder() = default;
  ScannerFolder(const ScannerFolder&) = delete;
  ScannerFolder& operator=(const ScannerFolder&) = delete;
  ~ScannerFolder() { foundation::ShellFree(list); }

  foundation::LPITEMIDLIST list = nullptr;
  int rescan = 0;
  int includeSubfolders = 1;
};

class CScannerOptions : public COptionsTemplate {
 public:
  explicit CScannerOptions(const std::string& keyPath = kRegistryRoot);
  ~CScannerOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override {}

  ScannerFolder* GetFolder(int i) const { return folders_.GetAt(i); }
  int GetFolderCount() const { return folders_.GetCount(); }
  void AddFolder(foundation::LPCITEMIDLIST list, int includeSubfolders, int rescan);
  void RemoveAllFolders();

  int scanMyPictures = 1, buildThumbnails = 1, includeArchives = 0, imagesOnly = 1;

 private:
  // The folder list in its stored form, to tell whether this copy changed it.
  std::string FoldersImage() const;

  foundation::Table<ScannerFolder> folders_;
  std::string loadedFolders_;
};

class CColorMgtOptions : public COptionsTemplate {
 public:
  explicit CColorMgtOptions(const std::string& keyPath = kRegistryRoot);
  ~CColorMgtOptions() override;
  void Load() override;
  void Save() override;
  // Sets the reset values and writes the group at once.
  void SetDefaults() override;

  std::string inputProfile, monitorProfile, printerProfile, proofProfile;
  int basicIntent = 0, proofIntent = 1;
  int enabled = 0, proof = 0, useEmbedded = 0;
  int enabledPreview = 0, enabledEditor = 1, enabledViewer = 1;
  static std::span<const NumberValue<CColorMgtOptions>> Values();
};

}  // namespace app
