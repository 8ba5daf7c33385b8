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

class CFileOperationOptions : public COptionsGroup<CFileOperationOptions> {
 public:
  explicit CFileOperationOptions(const std::string& keyPath = kRegistryRoot)
      : COptionsGroup(keyPath) {
    Load();
  }
  ~CFileOperationOptions() override { Save(); }

  // The separator of collision renames must keep "name_2.jpg" one plain file name: a
  // stored code that is not printable ASCII, is a letter or digit, or is a character file
  // names cannot hold on the platforms the files travel to gives '_'.
  static int SanitizeSeparator(DWORD stored);

  int showOpenPreview, openDefFilter;
  std::string openFolder;
  int confirmDelete, useRecycleBin, confirmDirectoryDelete, confirmReadOnly;
  int renameSeparator;
  int saveClipFormatID, embedColorProfile;
  static std::span<const OptionValue<CFileOperationOptions>> Values();
};

class CMoveCopyOptions : public COptionsGroup<CMoveCopyOptions> {
 public:
  explicit CMoveCopyOptions(const std::string& keyPath = kRegistryRoot) : COptionsGroup(keyPath) {
    Load();
  }
  ~CMoveCopyOptions() override { Save(); }

  int collideAction, tab, showImages, scrollUnison;
  static std::span<const OptionValue<CMoveCopyOptions>> Values();
};

class CAcquireOptions : public COptionsGroup<CAcquireOptions> {
 public:
  explicit CAcquireOptions(const std::string& keyPath = kRegistryRoot) : COptionsGroup(keyPath) {
    Load();
  }
  ~CAcquireOptions() override { Save(); }

  int showWelcome, deviceType, msdDrive;
  std::string wiaDeviceID, twainSource, dcName;
  int renameFiles;
  std::string nameTemplate;
  int autoRotate, deleteFiles, imageEncodeFormatID, browseImages;
  int thumbSizeWidth, thumbSizeHeight;
  static std::span<const OptionValue<CAcquireOptions>> Values();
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

class CScannerOptions : public COptionsGroup<CScannerOptions> {
 public:
  explicit CScannerOptions(const std::string& keyPath = kRegistryRoot) : COptionsGroup(keyPath) {
    Load();
  }
  ~CScannerOptions() override { Save(); }

  ScannerFolder* GetFolder(int i) const { return folders_.GetAt(i); }
  int GetFolderCount() const { return folders_.GetCount(); }
  void AddFolder(foundation::LPCITEMIDLIST list, int includeSubfolders, int rescan);
  void RemoveAllFolders();

  int scanMyPictures, buildThumbnails, includeArchives, imagesOnly;
  static std::span<const OptionValue<CScannerOptions>> Values();

 private:
  void LoadFolders(const foundation::RegKey& key, const char* name);
  void SaveFolders(foundation::RegKey& key, const char* name);
  // The folder list in its stored form, to tell whether this copy changed it.
  std::string FoldersImage() const;

  foundation::Table<ScannerFolder> folders_;
  std::string loadedFolders_;
};

class CColorMgtOptions : public COptionsGroup<CColorMgtOptions> {
 public:
  explicit CColorMgtOptions(const std::string& keyPath = kRegistryRoot) : COptionsGroup(keyPath) {
    Load();
  }
  ~CColorMgtOptions() override { Save(); }
  // Sets the reset values and writes the group at once.
  void SetDefaults() override {
    COptionsGroup::SetDefaults();
    Save();
  }

  std::string inputProfile, monitorProfile, printerProfile, proofProfile;
  int basicIntent, proofIntent;
  int enabled, proof, useEmbedded;
  int enabledPreview, enabledEditor, enabledViewer;
  static std::span<const OptionValue<CColorMgtOptions>> Values();
};

}  // namespace app
