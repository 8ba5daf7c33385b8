#pragma once
// The folder rebind (dialog 6310): a catalogued folder whose folder is gone from the disk is
// bound to another folder. The catalog keeps the folder's records, its files, thumbnails and
// information, and finds them at the new place from then on.
#include <string>

#include "catalog/client/local_database.h"
#include "catalog/storage/records.h"
#include "ui/dialog.h"

class DataManager;

namespace maintenance {

class CDBFolderRebindDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 6310;
  static constexpr UINT kFolderName = 6396, kRootPath = 6397, kVolumeLabel = 6398,
                        kVolumeSerial = 6399, kTargetPath = 6400, kChangeBinding = 6395;
  static constexpr unsigned kStringPickerCaption = 6236, kStringRebound = 6240,
                            kStringFailed = 6319, kStringCaption = 6320;
  // The caller owns the catalog, the record and the hub.
  CDBFolderRebindDlg(catalog::CLocalDatabase* db, const catalog::CDBFolderRec& folder,
                     DataManager* hub, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // The button captioned Cancel: nothing was rebound.
  void OnOK() override { EndDialog(0); }

  // The shown texts: folder name, root path, volume label, volume serial, target path.
  const std::string& FolderName() const { return folderName_; }
  const std::string& RootPath() const { return rootPath_; }
  const std::string& VolumeLabel() const { return volumeLabel_; }
  const std::string& VolumeSerial() const { return volumeSerial_; }
  const std::string& TargetPath() const { return targetPath_; }

 private:
  void DoDataExchange();
  void OnChangeBinding();
  void Finish(unsigned message, int result);

  std::string folderName_, rootPath_, volumeLabel_, volumeSerial_, targetPath_;
  catalog::CLocalDatabase* db_;
  catalog::CDBFolderRec folder_;
  DataManager* hub_;
};

}  // namespace maintenance
