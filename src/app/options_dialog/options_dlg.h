#pragma once
// COptionsDlg: the Options dialog, where the user edits the settings of a browser or viewer
// window. A tree of pages on the left; the chosen page under a large bold header on the
// right. The dialog edits the opener's option groups in memory only: the opener saves them
// and tells its windows, by the change mask the dialog leaves, after IDOK. Pages are made
// with the dialog; their windows only when first shown (or by Reset), and only pages with a
// window are validated and saved.
//
// The opener's part:
//   options->SaveAll();
//   COptionsDlg dlg(this, options, dataManager, /*fromBrowser=*/true);
//   dlg.SetStartPage(130);                       // optional
//   if (dlg.DoModal() == ui::IDOK) { options->SaveAll(); /* event 32 with the mask */ }
//   // dlg.GetChangeMask(), and after OK or Cancel the details and filters flags.
#include <QFont>
#include <memory>
#include <span>
#include <vector>

#include "app/options_dialog/options_dlg_template.h"
#include "app/options_dialog/options_pages.h"
#include "ui/views/image_list.h"
#include "ui/views/tree_ctrl.h"

class DataManager;

namespace ui {
class PageHost;
}  // namespace ui

namespace app {

class COptionsDlg : public ui::Dialog {
 public:
  // Control ids of dialog 137.
  static constexpr UINT kTreeId = 3274;
  static constexpr UINT kHeaderId = 3275;
  static constexpr UINT kPageAreaId = 3276;
  static constexpr UINT kResetId = 4035;
  static constexpr UINT kHelpId = 3000;
  static constexpr DWORD kHelpContext = 100000;

  // `pages`: the page table (tests give their own).
  COptionsDlg(QWidget* parent, COptions* options, DataManager* dataManager, bool fromBrowser,
              std::span<const OptionsPageRow> pages = OptionsPageTable());
  ~COptionsDlg() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  // The program-wide settings the pages edit (the opener hands over the application's);
  // without them the pages that show them keep their defaults.
  void SetGlobalOptions(foundation::LockedShared<CGlobalOptions> global) {
    globalOptions_ = std::move(global);
  }
  // The page to open at; called before DoModal. 0: the remembered page.
  void SetStartPage(UINT pageId) { startPage_ = pageId; }
  UINT GetStartPage() const { return startPage_; }

  // What the opener reads after the dialog closed.
  DWORD GetChangeMask() const { return changeMask_; }
  bool GetDetailsChanged() const { return detailsChanged_ != 0; }
  bool GetFiltersChanged() const { return filtersChanged_ != 0; }
  // Set by pages whose sub-dialogs stored their settings at once; they count after Cancel.
  void SetDetailsChanged() { detailsChanged_ = 1; }
  void SetFiltersChanged() { filtersChanged_ = 1; }

  // The pages in tree order (a parent before its children), and the one shown.
  std::vector<COptionsPage*> GetPages() const;
  COptionsPage* GetPage(UINT pageId) const;
  COptionsPage* GetActivePage() const;
  // Selects the page's item as the user would (leaving the shown page may be refused).
  bool SelectPage(UINT pageId);
  // Reset to defaults after the warning (`confirm`), or at once.
  void ResetToDefaults(bool confirm = true);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  const std::vector<DWORD>& GetHelpIds() const { return helpIds_; }

 private:
  void OnTreeGetDispInfo(ui::NotifyHeader& header, LRESULT& result);
  void OnTreeSelChanging(ui::NotifyHeader& header, LRESULT& result);
  void OnTreeSelChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnReset();
  void OnHelpButton();
  LRESULT OnHelp(WPARAM, LPARAM info);
  LRESULT OnContextMenu(WPARAM window, LPARAM point);

  void SetUpHeader();
  void InsertPages();
  UINT ReadRememberedPage() const;
  void WriteRememberedPage() const;
  ui::HTREEITEM FindItem(UINT pageId) const;
  std::vector<ui::HTREEITEM> ItemsInTreeOrder() const;
  static COptionsPage* PageOf(const ui::TreeCtrl* tree, ui::HTREEITEM item);
  // Makes the page's window on the page area, hidden, when it has none.
  void EnsurePageWindow(COptionsPage* page);
  UINT DefaultStartPage() const { return fromBrowser_ ? 126 : 129; }

  COptions* options_;
  DataManager* dataManager_;
  foundation::LockedShared<CGlobalOptions> globalOptions_;
  IBrowser* browser_;
  int fromBrowser_;
  UINT startPage_ = 0;
  DWORD changeMask_ = 0;
  int detailsChanged_ = 0;
  int filtersChanged_ = 0;
  bool forcingSelection_ = false;
  QFont headerFont_;
  ui::TreeCtrl* tree_ = nullptr;
  ui::PageHost* pageArea_ = nullptr;
  std::unique_ptr<ui::ImageList> images_;
  std::span<const OptionsPageRow> table_;
  std::vector<std::unique_ptr<COptionsPage>> pages_;  // in table order
  std::vector<DWORD> helpIds_;
};

}  // namespace app
