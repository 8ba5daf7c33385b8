#pragma once
// CMoveCopyFilesToDlg: where the items of a copy or move go. The destination is typed (with
// completion of folder paths), picked in a folder tree or taken from the remembered history
// ("HistMCFDestFolder"); a missing folder is created on request and catalogued at once.
// On OK the request holds the target folder; the collide choice and the last tab are kept
// in the window's move/copy options. The dialog observes its host: a folder made through it
// and renamed in its tree comes back as the host's event 16.
#include <memory>
#include <string>

#include "foundation/threads/observer.h"
#include "model/dir_entry.h"
#include "model/folder_tree.h"
#include "ui/dialog.h"
#include "ui/views/image_list.h"

class CBaseFolderTreeCtrl;
class DataManager;
class IBrowser;
struct FileOperationRequest;
namespace app {
class COptions;
}  // namespace app
namespace ui {
class ComboBox;
class ListCtrl;
class TabCtrl;
class ToolTipCtrl;
}  // namespace ui

// The history of destinations: at most this many entries are kept.
inline constexpr int kMoveCopyHistoryLimit = 100;
inline constexpr const char* kMoveCopyHistoryValue = "HistMCFDestFolder";

class CMoveCopyFilesToDlg : public ui::Dialog, public foundation::Observer {
 public:
  static constexpr UINT kTemplateId = 111;
  static constexpr UINT kDestinationId = 3062;
  static constexpr UINT kRemoveHistoryId = 3063;
  static constexpr UINT kTabsId = 3064;
  static constexpr UINT kCollideId = 3065;
  static constexpr UINT kCreateFolderId = 3134;
  static constexpr UINT kTreeId = 100;
  static constexpr UINT kHistoryId = 101;
  static constexpr UINT kHelpTopic = 550;
  static constexpr int kDestinationChars = 259;

  CMoveCopyFilesToDlg(QWidget* parent, FileOperationRequest* request, IBrowser* host,
                      DataManager* dataManager, app::COptions* options);
  ~CMoveCopyFilesToDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // Shows one of the two pages (the folder tree or the history list) under its tab.
  void ShowTabPage(QWidget* page);
  // Puts the item's folder path into the destination box (null empties it); at most one
  // entry is ever added above the history.
  void SetDestination(DirEntryRefCountPtr item);
  void FollowNewFolderRename(const DirEntryRefCountPtr& item);

  const std::string& GetDestinationText() const { return destinationText_; }
  int GetOverwriteMode() const { return overwriteMode_; }
  CBaseFolderTreeCtrl* GetFolderTree() const { return folderTree_; }
  ui::ListCtrl* GetHistoryList() const { return historyList_; }
  CFolderTree* GetFolderModel() const { return folderModel_.get(); }
  int GetHistoryCount() const { return historyCount_; }

 protected:
  const ui::MessageMap& GetMessageMap() const override;
  void hideEvent(QHideEvent* e) override;
  // Tab in the destination box takes the completion offered.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // OnInitDialog's parts.
  void InitDestinationBox();
  bool CreateFolderTree();
  void CreateHistoryList();
  void SelectStartFolder();

  // The host's changes to folders (events 14-17) in the records the model reads.
  void RelayToModel(foundation::Observable* source, foundation::ObserverEvent* event);

  // Handlers.
  void OnHelpButton();
  void OnTabChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnRemoveHistory();
  LRESULT OnHelp(WPARAM, LPARAM info);
  void OnTreeSelChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnHistoryChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnHistoryDblClk(ui::NotifyHeader& header, LRESULT& result);
  void OnCreateFolder();
  void OnDestinationSelChange();
  void OnDestinationEditChange();

  // Validation (OK): each answers false with the message shown and the focus set.
  bool ValidateDestination();
  bool IsInsideMovedFolder(const std::string& resolved) const;
  // The folder of an existing path, tested for writing; Retry tests again.
  FolderPtr AcceptExistingFolder(const std::string& resolved);
  bool OfferToCreate(const std::string& resolved);
  void CatalogueCreatedFolder(const std::string& resolved);
  void Accept(const FolderPtr& folder);

  std::string Caption() const;
  std::string BaseFolder() const;
  int IconIndexOf(const std::string& path);
  void GiveBackNotifyWindow();
  void StoreTab();

  ui::ComboBox* destinationBox_ = nullptr;
  ui::TabCtrl* tabs_ = nullptr;
  int overwriteMode_ = -1;
  std::string destinationText_;
  FileOperationRequest* request_;
  CBaseFolderTreeCtrl* folderTree_ = nullptr;
  QWidget* currentPage_ = nullptr;
  ui::ListCtrl* historyList_ = nullptr;
  ui::ImageList icons_{16, 16};
  int historyCount_ = 0;
  app::COptions* moveCopyOptions_;
  DataManager* dataManager_;
  std::shared_ptr<CFolderTree> folderModel_;
  HWND previousNotifyWindow_ = nullptr;
  bool notifyTaken_ = false;
  FolderTreeNodeId pendingNewFolder_ = 0;
  std::string pendingNewFolderPath_;
  IBrowser* host_;
  bool modelObserving_ = false;
  std::unique_ptr<ui::ToolTipCtrl> toolTips_;
  std::string createdFolder_;
  bool tabStored_ = false;
};
