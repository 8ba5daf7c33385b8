#pragma once
// CPropertyBar2: the Properties pane of the browser and of the viewer (pane 2002, "內容"). It
// keeps the items its pages show, follows the host window's events to keep them current,
// offers the tabs that fit them, remembers the tab the user prefers from one run to the next
// ("DefaultPropertyTab"), sees the window's commands first and turns Page Up and Page Down
// into the previous and next image. Its tab strip, scroller and pages come from the page
// framework in the slot of frames/property_pages.h, made when the pane is first shown.
#include <QPointer>
#include <memory>

#include "foundation/threads/observer.h"
#include "frames/property_pages.h"
#include "model/dir_entry.h"
#include "panes/docking_control_bar.h"
#include "platform/wintypes.h"

class IBrowser;
class DataManager;
namespace app {
class COptions;
}  // namespace app

class CPropertyBar2 : public CPicoraDockingControlBar,
                      public foundation::Observer,
                      public CPropertyPageHost {
 public:
  static constexpr UINT kId = 2002;
  static constexpr UINT kTabStripId = 3913;
  static constexpr UINT kScrollerId = 100;
  static constexpr UINT NEXTIMAGE = 2153;
  static constexpr UINT PREVIMAGE = 2154;

  CPropertyBar2(DataManager* dataManager, IBrowser* host, QWidget* parent, UINT id = kId);
  ~CPropertyBar2() override;

  // ---- services for the pages and the frames
  int GetItemCount() const override { return int(items_.size()); }
  DirEntryRefCountPtr GetFirstItem() const;
  void CopyItems(CDirRefTable& out) const override { out = items_; }
  void GetScopeItems(CDirRefTable& out) override;
  void NotifyItemsChanged() override;
  void NotifyAttributesChanged(int updateSummary) override;
  void BrowseFolders(const CDirRefTable& folders, int flag) override;
  void ReloadScopeKeywords() override;
  QWidget* GetKeywordsEdit();
  QWidget* GetCategoryTree();
  void NextTab();
  void PreviousTab();
  int HasFocusWithin() const;
  void SavePreferredTab();
  IBrowser* GetHost() const { return host_; }
  DataManager* GetDataManager() const { return dataManager_; }

  int GetCurrentTab() const { return currentTab_; }
  int GetPreferredTab() const { return preferredTab_; }
  PropertyTabStrip* GetTabStrip() const { return set_.tabStrip.get(); }
  PropertyPageScroller* GetScroller() const { return set_.scroller.get(); }
  const PropertyPageSet& GetPageSet() const { return set_; }

  void CreateContents() override;
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

 protected:
  void OnSize(int cx, int cy) override;
  void OnShowWindow(bool show) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillFromHost(int source);
  void RebuildTabs();
  void SwitchTab(int shownBefore);
  void RefreshAll();
  void Layout();
  void OnTabSelected();
  void OnPropertiesEvent(int code);
  void OnItemsChangedMessage();
  void OnRebrowseMessage();
  bool BarVisible() const;
  bool TakeKey(int key);

  DataManager* dataManager_;
  IBrowser* host_;
  CDirRefTable items_;
  PropertyPageSet set_;
  int currentTab_ = 0;
  int preferredTab_ = kPropertyTabDatabase;
  int fileScrollPos_ = 0;
  int databaseScrollPos_ = 0;
  // Cleared when the bar goes, so queued work posted to it before is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
