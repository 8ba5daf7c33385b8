/*
 * Builds a group's tabs and routes the editor's calls to the page behind the selected one.
 * CreateWindow makes the dialog, whose init step calls back into OnInitWindow; there the admitted
 * pages are initialised, created and activated one by one before the last used tab is selected.
 * From then on the tab control's selection decides where calls go: GetCurrentPage reads it, and
 * the forwarding methods answer 0 or an empty string, or do nothing, while it gives no page. Index
 * i means the same page in the page table and in the tab control, so both must change together.
 */
#include "editor/filters/tab_filter_sheet.h"

#include <QLayout>

#include "editor/document/settings_blob.h"
#include "editor/manager/edit_mgr.h"
#include "editor/manager/filter_cb.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/controls/tab_ctrl.h"

namespace editor {

// The sheet's window: dialog 26002 holding the tab control; its tab notifications go to the
// group.
class CTabFilterSheet::SheetWindow : public ui::Dialog {
 public:
  SheetWindow(CTabFilterSheet* owner, QWidget* parent)
      : ui::Dialog(ui::tpl::Template(kTemplateId).Child().Row(ui::tpl::Tab(kTabCtrl).Stretch()),
                   parent),
        sheet(owner) {}
  ~SheetWindow() override {
    // Runs before the base destructor deletes the child widgets, so the tab control can still be
    // read and the pages can still be taken out.
    if (sheet) sheet->OnWindowDestroyed();
  }
  static const ui::MessageMap& Map() {
    using W = SheetWindow;
    static const auto map = ui::MessageMap::For<W>(ui::Dialog::BaseMap())
                                .Notify(kTabCtrl, ui::TCN_SELCHANGING, &W::OnSelChanging)
                                .Notify(kTabCtrl, ui::TCN_SELCHANGE, &W::OnSelChange);
    return map;
  }
  const ui::MessageMap& GetMessageMap() const override { return Map(); }
  bool OnInitDialog() override {
    ui::Dialog::OnInitDialog();
    // The tab control takes the whole window: the pages keep margins of their own, and the
    // editor's panel gives the window all its width.
    if (QLayout* rows = layout()) rows->setContentsMargins(0, 0, 0, 0);
    if (sheet) sheet->OnInitWindow();
    return true;
  }
  // Enter and Escape do nothing: the sheet lives inside the editor's panel.
  void OnOK() override {}
  void OnCancel() override {}

  CTabFilterSheet* sheet;

 private:
  void OnSelChanging(ui::NotifyHeader&, LRESULT& result) {
    if (sheet) sheet->OnSelChanging();
    // Zero lets the tab change go ahead, as with the Win32 notification.
    result = 0;
  }
  void OnSelChange(ui::NotifyHeader&, LRESULT& result) {
    if (sheet) sheet->OnSelChange();
    result = 0;
  }
};

CTabFilterSheet::CTabFilterSheet(std::string groupName) : name(std::move(groupName)) {}

CTabFilterSheet::~CTabFilterSheet() {
  // The concrete group's pages are gone already: nothing may reach them any more.
  pages.RemoveAll();
  // The QPointer is null when the window has been deleted already. Otherwise `sheet` is cleared
  // before the delete, so that the window's destructor does not call OnWindowDestroyed on a group
  // that is half gone.
  if (auto* w = static_cast<SheetWindow*>(window.data())) {
    w->sheet = nullptr;
    delete w;
  }
}

// The order of these calls becomes the tab order. A refused page leaves no gap: if the second of
// three is refused, the third gets tab 1.
void CTabFilterSheet::AdmitPage(CTabFilterPage* page, int format) {
  if (page && page->SupportsFormat(format)) pages.Add(page);
}

// ---- window ---------------------------------------------------------------------------------

int CTabFilterSheet::CreateWindow(QWidget* parent, QWidget** out) {
  auto* w = new SheetWindow(this, parent);
  // Stored before Create, because OnInitWindow finds the dialog through `window`.
  window = w;
  w->Create(parent);
  w->adjustSize();
  if (out) *out = window.data();
  return 1;
}

void CTabFilterSheet::OnInitWindow() {
  auto* w = static_cast<SheetWindow*>(window.data());
  tab = w ? w->GetDlgItem<ui::TabCtrl>(kTabCtrl) : nullptr;
  if (!tab) return;
  const int count = pages.GetCount();
  for (int i = 0; i < count; ++i) {
    CTabFilterPage* page = pages.GetAt(i);
    FilterInfo info{};
    page->Initialize(&info, callback_);
    page->LoadAccelerators(callback_ ? UINT(callback_->GetAcceleratorId()) : 0);
    tab->InsertItem(i, info.name);
    page->Create(tab->DisplayArea());
    tab->AddToDisplayArea(page);
    page->hide();
    // The tab is selected before its page is activated, so that GetCurrentPage already names this
    // page if Activate leads to a call back into the group.
    tab->SetCurSel(i);
    ShowOnly(i);
    ShowPage(i);
    // Only the tool of the last page activated survives.
    if (i != count - 1 && callback_) callback_->ReleaseTool();
  }
  // Must follow the loop: ReadLastUsedTab checks the stored index against the number of tabs
  // inserted. The chosen page is activated once more here, after the setup round.
  SelectPage(ReadLastUsedTab());
}

void CTabFilterSheet::OnWindowDestroyed() {
  // Needs `tab`, which is cleared at the end; after that GetCurrentPage gives null and late calls
  // from the editor find no page.
  if (tab) WriteLastUsedTab();
  // The pages are the group's members: the window must not delete them with itself.
  for (int i = 0; i < pages.GetCount(); ++i) {
    CTabFilterPage* page = pages.GetAt(i);
    page->hide();
    page->setParent(nullptr);
  }
  tab = nullptr;
}

void CTabFilterSheet::ShowOnly(int index) {
  for (int i = 0; i < pages.GetCount(); ++i) pages.GetAt(i)->setVisible(i == index);
}

void CTabFilterSheet::ShowPage(int index) {
  CTabFilterPage* page = pages.GetAt(index);
  if (!page) return;
  page->show();
  page->Activate();
  // Initialize runs again at each showing, so a page must bear repeated calls. It comes after
  // Activate, so `info` tells the host the page's state as activation left it.
  FilterInfo info{};
  page->Initialize(&info, callback_);
  if (callback_) callback_->SetFilterState(info, 1);
  // The editor's panel names the page: "編輯控制台 : " and its title.
  if (auto* manager = dynamic_cast<CEditMgr*>(callback_); manager && manager->captionWindow) {
    manager->captionWindow->setWindowTitle(
        QString::fromStdString(resources::LoadString(kIdsPanelName) + " : " + info.name));
    manager->captionWindow->update();
  }
}

void CTabFilterSheet::SelectPage(int index) {
  // Before the window exists, and for a tab it does not have, nothing is selected.
  if (!tab || index < 0 || index >= pages.GetCount() || index >= tab->GetItemCount()) return;
  tab->SetCurSel(index);
  ShowOnly(index);
  ShowPage(index);
}

void CTabFilterSheet::KeepOnlyCurrentPage() {
  if (!tab) return;
  const int current = tab->GetCurSel();
  // Backwards, so that a removal does not shift the indexes still to be visited. With three tabs
  // and tab 1 current, 2 goes, 1 stays and 0 goes.
  for (int i = tab->GetItemCount() - 1; i >= 0; --i) {
    if (i == current) continue;
    tab->DeleteItem(i);
    // The page stays the group's, hidden, out of the window that deletes its children.
    if (CTabFilterPage* page = pages.GetAt(i)) {
      page->hide();
      page->setParent(nullptr);
    }
    pages.RemoveAt(i);
  }
  // The kept page is at index 0 now, whatever its index was before.
  SelectPage(0);
}

// Runs while the old tab is still selected, so GetCurrentPage gives the page being left. Its tool
// is let go here, before the next page's Activate can select another.
void CTabFilterSheet::OnSelChanging() {
  if (!callback_) return;
  callback_->SavePresets();
  callback_->SavePreviewBarState();
  if (CTabFilterPage* page = GetCurrentPage()) page->DetachFromTool();
}

// The tab control already holds the new index. The page is activated before the host hears of
// changed settings, so what the host then asks the group is answered by a page that is ready.
void CTabFilterSheet::OnSelChange() {
  if (!tab) return;
  const int index = tab->GetCurSel();
  ShowOnly(index);
  ShowPage(index);
  WriteLastUsedTab();
  if (callback_) {
    callback_->RestorePreviewBarState();
    callback_->OnSettingsChanged(0);
  }
}

// Tab 0 is the answer to every failure: no key, no value under the group's name, a value of
// another type or size, or an index that the present tabs do not have.
int CTabFilterSheet::ReadLastUsedTab() const {
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, kLastUsedTabKey,
                             platform::KEY_QUERY_VALUE | platform::KEY_SET_VALUE, &key) != 0)
    return 0;
  DWORD value = 0, type = 0, size = sizeof(value);
  const DWORD rc =
      platform::RegQueryValueEx(key, name.c_str(), &type, reinterpret_cast<BYTE*>(&value), &size);
  platform::RegCloseKey(key);
  if (rc != 0 || type != platform::REG_DWORD || size != sizeof(value)) return 0;
  const int count = tab ? tab->GetItemCount() : 0;
  // With three tabs a stored 2 gives 2 and a stored 3 gives 0; 0xFFFFFFFF becomes -1 as an int and
  // gives 0 as well.
  return int(value) >= 0 && int(value) < count ? int(value) : 0;
}

// With no tab selected the stored value stays as it is. A registry failure is passed over: the
// next start then opens the tab stored earlier, or the first.
void CTabFilterSheet::WriteLastUsedTab() const {
  if (!tab || tab->GetCurSel() < 0) return;
  HKEY key = nullptr;
  if (platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, kLastUsedTabKey,
                               platform::REG_OPTION_NON_VOLATILE, platform::KEY_SET_VALUE,
                               &key) != 0)
    return;
  const DWORD value = DWORD(tab->GetCurSel());
  platform::RegSetValueEx(key, name.c_str(), platform::REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof(value));
  platform::RegCloseKey(key);
}

// ---- forwarding to the current page
// --------------------------------------------------------------

CTabFilterPage* CTabFilterSheet::GetCurrentPage() {
  // Null until OnInitWindow has found the tab control, and again once the window is gone.
  return tab ? pages.GetAt(tab->GetCurSel()) : nullptr;
}

void CTabFilterSheet::SetSourceImage(const imaging::Dib* image) {
  // Only the selected page gets the image; the others keep the pointer they had.
  if (CTabFilterPage* page = GetCurrentPage()) page->SetSourceImage(image);
}

int CTabFilterSheet::Apply(const imaging::Dib* source, imaging::Dib** output, RECT* rect, int num,
                           int den, imaging::DibProgressProc progress,
                           imaging::DibProgressContext context, int* previewFlag) {
  CTabFilterPage* page = GetCurrentPage();
  if (!page) return 0;
  page->CheckPresetSelection();
  return page->Process(source, output, rect, num, den, progress, context, previewFlag);
}

std::string CTabFilterSheet::GetDescription(int flag) {
  CTabFilterPage* page = GetCurrentPage();
  return page ? page->GetDescription(flag) : std::string();
}

std::string CTabFilterSheet::GetPresetKeyName() {
  CTabFilterPage* page = GetCurrentPage();
  return page ? page->GetPresetKeyName() : std::string();
}

// The 1 says that a page was given the blob, not that its text could be read: the page's own
// answer is dropped.
int CTabFilterSheet::ReadSettings(SettingsBlob* blob) {
  CTabFilterPage* page = GetCurrentPage();
  if (!page || !blob) return 0;
  page->ReadSettings(blob);
  return 1;
}

void CTabFilterSheet::WriteSettings(SettingsBlob* blob) {
  if (CTabFilterPage* page = GetCurrentPage(); page && blob) page->WriteSettings(blob);
}

int CTabFilterSheet::GetDefaultPresets(IDefaultConfigListSet* set) {
  CTabFilterPage* page = GetCurrentPage();
  if (!page || !set) return 0;
  page->GetDefaultPresets(set);
  return 1;
}

void CTabFilterSheet::ResetToDefaults() {
  if (CTabFilterPage* page = GetCurrentPage()) page->ResetToDefaults();
}

int CTabFilterSheet::IsModified() {
  CTabFilterPage* page = GetCurrentPage();
  return page ? page->IsModified() : 0;
}

int CTabFilterSheet::LoadPresets(const std::string& keyName) {
  CTabFilterPage* page = GetCurrentPage();
  return page ? page->LoadPresets(keyName) : 0;
}

void CTabFilterSheet::SavePresets() {
  if (CTabFilterPage* page = GetCurrentPage()) page->SavePresets();
}

void CTabFilterSheet::LoadDefaultPresets() {
  if (CTabFilterPage* page = GetCurrentPage()) page->LoadDefaultPresets();
}

// Asks all admitted pages and needs no window, unlike PageSupportsImageFormat, which asks the
// selected page alone.
int CTabFilterSheet::SupportsImageFormat(int format) {
  for (int i = 0; i < pages.GetCount(); ++i)
    if (pages.GetAt(i)->SupportsFormat(format)) return 1;
  return 0;
}

void CTabFilterSheet::RememberLastUsed() {
  if (CTabFilterPage* page = GetCurrentPage()) page->RememberLastUsed();
}

void CTabFilterSheet::UpdateHistogram(const imaging::Dib* image) {
  if (CTabFilterPage* page = GetCurrentPage()) page->UpdateHistogram(image);
}

int CTabFilterSheet::PageSupportsImageFormat(int format) {
  CTabFilterPage* page = GetCurrentPage();
  return page ? page->SupportsFormat(format) : 0;
}

int CTabFilterSheet::OnImageChanged() {
  CTabFilterPage* page = GetCurrentPage();
  if (!page) return 0;
  page->OnImageChanged();
  return 1;
}

int CTabFilterSheet::GetHelpId() {
  CTabFilterPage* page = GetCurrentPage();
  return page ? page->GetHelpId() : 0;
}

}  // namespace editor
