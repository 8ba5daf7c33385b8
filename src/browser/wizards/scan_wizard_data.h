#pragma once
// What one run of the Catalog Files wizard works on: the folder set with each folder's
// flags, what to read and write into every record, and the launching window. Loaded from and
// stored into the window's settings.
#include <memory>
#include <string>
#include <vector>

#include "filelist/drop_list_ctrl.h"
#include "foundation/util/item_id_list.h"
#include "platform/wintypes.h"

class IBrowser;
class CScanWizard;
namespace app {
class COptions;
}  // namespace app

// One folder of the set. Its row in the folder list edits it through IYesNoRow: the
// subfolders column is the list's second yes/no column.
class ScanFolder : public IYesNoRow {
 public:
  ScanFolder(foundation::LPCITEMIDLIST list, int rescan, int includeSubfolders);

  // The folder's path; empty when its list names none.
  std::string GetPath() const;
  // The path compared when folders are matched: canonical, without a trailing separator.
  const std::string& GetKey() const { return key_; }
  foundation::LPCITEMIDLIST GetIDList() const { return list_.get(); }

  void SetFirstFlag(int /*value*/) override {}
  void SetSecondFlag(int value) override { includeSubfolders = value; }

  int rescan = 0;
  int includeSubfolders = 1;

 private:
  std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> list_;
  std::string key_;
};

struct ScanWizardData {
  CScanWizard* sheet = nullptr;
  std::vector<std::unique_ptr<ScanFolder>> folders;
  IBrowser* browser = nullptr;
  int scanMyPictures = 0;
  int importExif = 1;
  int buildThumbnails = 1;
  int includeArchives = 0;
  int imagesOnly = 1;
  // 0 leave the catalog date alone, 1 the EXIF date, 2 the file's modified date, 3 the date
  // below.
  int dateMode = 0;
  SYSTEMTIME specifiedDate{};
  std::string caption, author, notes;

  // Adds an entry for the folder unless the set holds one for the same folder already; the
  // entry of the folder either way (null for a list that names no folder). `added` tells
  // which.
  ScanFolder* AddFolder(foundation::LPCITEMIDLIST list, int rescan, int includeSubfolders,
                        bool* added = nullptr);
  // Removes the entry (its address); false when the set does not hold it.
  bool RemoveFolder(const ScanFolder* folder);
  // The set becomes My Pictures with its subfolders alone.
  void SetMyPicturesOnly();

  // The window's settings: the scanner's folder set and switches, the file list's EXIF
  // import, date mode and date.
  void Load(app::COptions& options);
  void SaveScannerOptions(app::COptions& options, bool withFolders) const;
  void SaveFileListOptions(app::COptions& options) const;
};

// The path's form for matching folders: canonical when it exists, without trailing '/'.
std::string ScanFolderKey(const std::string& path);
