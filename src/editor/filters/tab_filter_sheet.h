#pragma once
// CTabFilterSheet: a filter group as the editor drives it through IFilterBase: a tab control
// (26345 of the child dialog 26002) whose tabs are the group's admitted pages, in tab order.
// The sheet forwards nearly every request to the page of the selected tab, remembers per
// group the tab last used ("Software\Zav Systems\ReziZiz\Version 1.0\Last Used Tab", one
// DWORD per group name) and shows "編輯控制台 : " + the page's title on the editor's panel.
//
// The group object and its window are two objects here: the editor's filter host deletes the
// window and the editor deletes the group, in that order. The pages are members of the
// concrete group, so the window hands them back (unparented, hidden) before it goes.
#include <QPointer>
#include <string>

#include "editor/filters/tab_filter_page.h"
#include "editor/manager/filter_base.h"
#include "foundation/containers/table.h"
#include "ui/dialog.h"

namespace ui {
class TabCtrl;
struct NotifyHeader;
}  // namespace ui

namespace editor {

class CTabFilterSheet : public IFilterBase {
 public:
  static constexpr UINT kTemplateId = 26002;
  static constexpr UINT kTabCtrl = 26345;
  static constexpr UINT kIdsPanelName = 26652;
  static constexpr int kPageRoom = 32;
  static constexpr const char* kLastUsedTabKey =
      "Software\\Zav Systems\\ReziZiz\\Version 1.0\\Last Used Tab";

  explicit CTabFilterSheet(std::string groupName);
  ~CTabFilterSheet() override;
  CTabFilterSheet(const CTabFilterSheet&) = delete;
  CTabFilterSheet& operator=(const CTabFilterSheet&) = delete;

  // ---- IFilterBase
  int CreateWindow(QWidget* parent, QWidget** window) override;
  void SetSourceImage(const imaging::Dib* image) override;
  int Apply(const imaging::Dib* source, imaging::Dib** output, RECT* rect, int num, int den,
            imaging::DibProgressProc progress, imaging::DibProgressContext context,
            int* previewFlag) override;
  std::string GetDescription(int flag) override;
  std::string GetPresetKeyName() override;
  std::string GetName() override { return name; }
  int ReadSettings(SettingsBlob* blob) override;
  void WriteSettings(SettingsBlob* blob) override;
  int GetDefaultPresets(IDefaultConfigListSet* set) override;
  void SelectPage(int index) override;
  void KeepOnlyCurrentPage() override;
  void ResetToDefaults() override;
  int IsModified() override;
  int LoadPresets(const std::string& keyName) override;
  void SavePresets() override;
  void LoadDefaultPresets() override;
  int SupportsImageFormat(int format) override;
  void SetImageFormat(int format) override { imageFormat = format; }
  void RememberLastUsed() override;
  void UpdateHistogram(const imaging::Dib* image) override;
  int PageSupportsImageFormat(int format) override;
  int OnImageChanged() override;
  int GetHelpId() override;
  CTabFilterPage* GetCurrentPage() override;

  // ---- state the tests read
  int GetPageCount() const { return pages.GetCount(); }
  CTabFilterPage* GetPage(int index) const { return pages.GetAt(index); }
  int GetImageFormat() const { return imageFormat; }
  ui::TabCtrl* GetTabCtrl() const { return tab; }
  QWidget* GetWindow() const { return window.data(); }
  IFilterCB* GetHostCallback() const { return callback_; }

 protected:
  // Admits `page` to the tab order when it takes images of `format`.
  void AdmitPage(CTabFilterPage* page, int format);

 private:
  class SheetWindow;
  friend class SheetWindow;

  void OnInitWindow();
  // Shows the page of `index` and hides every other.
  void ShowOnly(int index);
  // The page becomes the editor's: activated, its state and presets stated, the caption set.
  void ShowPage(int index);
  void OnSelChanging();
  void OnSelChange();
  int ReadLastUsedTab() const;
  void WriteLastUsedTab() const;
  // The window is going: the pages come back to the group.
  void OnWindowDestroyed();

  // ---- fields, in this order
  foundation::Table<CTabFilterPage> pages{kPageRoom};
  std::string name;
  int imageFormat = 0;
  ui::TabCtrl* tab = nullptr;
  QPointer<QWidget> window;
};

}  // namespace editor
