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
  PICORA_OPTION_GROUP(CFileOperationOptions);

  // The separator of collision renames must keep "name_2.jpg" one plain file name: a
  // stored code that is not printable ASCII, is a letter or digit, or is a character file
  // names cannot hold on the platforms the files travel to gives '_'.
  static int SanitizeSeparator(DWORD stored);

  int showOpenPreview, openDefFilter;
  std::string openFolder;
  int confirmDelete, useRecycleBin, confirmDirectoryDelete, confirmReadOnly;
  int renameSeparator;
  int saveClipFormatID, embedColorProfile;
};

class CMoveCopyOptions : public COptionsGroup<CMoveCopyOptions> {
 public:
  PICORA_OPTION_GROUP(CMoveCopyOptions);

  int collideAction, tab, showImages, scrollUnison;
};

class CAcquireOptions : public COptionsGroup<CAcquireOptions> {
 public:
  PICORA_OPTION_GROUP(CAcquireOptions);

  int showWelcome, deviceType;
  std::string msdDrive;  // the mount point of the drive chosen last (a drive is its mount)
  std::string wiaDeviceID, twainSource, dcName;
  int renameFiles;
  std::string nameTemplate;
  int autoRotate, deleteFiles, imageEncodeFormatID, browseImages;
  int thumbSizeWidth, thumbSizeHeight;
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
  PICORA_OPTION_GROUP(CScannerOptions);

  ScannerFolder* GetFolder(int i) const { return folders_.GetAt(i); }
  int GetFolderCount() const { return folders_.GetCount(); }
  void AddFolder(foundation::LPCITEMIDLIST list, int includeSubfolders, int rescan);
  void RemoveAllFolders();

  int scanMyPictures, buildThumbnails, includeArchives, imagesOnly;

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
  PICORA_OPTION_GROUP(CColorMgtOptions);
  // Sets the reset values and writes the group at once.
  void SetDefaults() override {
    COptionsGroup::SetDefaults();
    Save();
  }

  std::string inputProfile, monitorProfile, printerProfile, proofProfile;
  int basicIntent, proofIntent;
  int enabled, proof, useEmbedded;
  int enabledPreview, enabledEditor, enabledViewer;
};

}  // namespace app
