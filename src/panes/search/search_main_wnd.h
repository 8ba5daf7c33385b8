#pragma once
// CSearchMainWnd: the window of the browser's Search pane. Three collapsible groups (the
// quick search, the categories and folders, the properties) above a bar of Start, Stop and
// Clear. Start collects the groups into one search request and hands it to the browser
// (event 28), whose view filter runs it over the catalog; folders not catalogued yet are
// catalogued first when the user asked for more than the catalog knows. The window hears
// from the browser when the search has ended (events 20, 29, 33).
#include <memory>

#include "foundation/threads/observer.h"
#include "frames/search_record.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "ui/window.h"

class IBrowser;
class CSearchQuickDlg;
class CSearchBasicDlg;
class CSearchAdvancedDlg;
class CSearchControlButtonsDlg;
class CSearchPreScanDlg;
namespace app {
class COptions;
}  // namespace app
namespace foundation {
class CGroupListWnd;
}  // namespace foundation

class CSearchMainWnd : public ui::Wnd, public foundation::Observer {
 public:
  static constexpr UINT kGroupListId = 1000;
  static constexpr UINT kNoScopeString = 1339;
  static constexpr UINT kClearString = 1323;
  // What PrepareSearch prepares for: the Calendar pane's dates, the file list's folders.
  static constexpr int kPrepareCalendar = 3;
  static constexpr int kPrepareFileList = 4;
  // "SearchPaneFlags" bits: which groups are expanded.
  static constexpr int kQuickGroupBit = 1;
  static constexpr int kBasicGroupBit = 2;
  static constexpr int kPropertiesGroupBit = 4;

  explicit CSearchMainWnd(IBrowser* host);
  ~CSearchMainWnd() override;

  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }
  const ui::MessageMap& GetMessageMap() const override;
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  void PrepareSearch(int kind);
  void SearchInCategory(const CCategory* category);
  void SearchInFolder(const DirEntryRefCountPtr& item);

  CSearchQuickDlg* GetQuickDlg() const { return quick_.get(); }
  CSearchBasicDlg* GetBasicDlg() const { return basic_.get(); }
  CSearchAdvancedDlg* GetAdvancedDlg() const { return advanced_.get(); }
  CSearchControlButtonsDlg* GetButtons() const { return buttons_.get(); }
  foundation::CGroupListWnd* GetGroupList() const { return groups_; }
  int GetQuickGroup() const { return quickGroup_; }
  int GetBasicGroup() const { return basicGroup_; }
  int GetPropertiesGroup() const { return propertiesGroup_; }
  // The pre-scan running now; null while none does.
  CSearchPreScanDlg* GetPreScan() const { return preScan_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  LRESULT OnSearchCommand(WPARAM command, LPARAM);
  LRESULT OnSyncBrowser(WPARAM value, LPARAM);
  LRESULT OnUpdateGroups(WPARAM, LPARAM);
  LRESULT OnSearchEnded(WPARAM, LPARAM);
  void StartSearch();
  void StopSearch();
  void ClearSearch();
  // Runs the pre-scan over the request's folders; false when the search was stopped meanwhile.
  bool PreScan(const CSearchRecord& request);
  void StorePaneFlags();
  void ResetCriteria(int searchType);
  void ShowBasicGroup();
  void SetBusy(bool busy);
  void LayOut();

  IBrowser* host_;
  app::COptions* options_ = nullptr;
  foundation::CGroupListWnd* groups_ = nullptr;
  std::unique_ptr<CSearchQuickDlg> quick_;
  std::unique_ptr<CSearchBasicDlg> basic_;
  std::unique_ptr<CSearchAdvancedDlg> advanced_;
  std::unique_ptr<CSearchControlButtonsDlg> buttons_;
  CSearchPreScanDlg* preScan_ = nullptr;
  bool stopRequested_ = false;
  bool observing_ = false;
  int quickGroup_ = -1;
  int basicGroup_ = -1;
  int propertiesGroup_ = -1;
};
