/*
 * Edits the catalog's excluded folders. The buttons act on the catalog at once through the
 * browser, and the list box mirrors the outcome as paths that are looked up again as catalog items
 * when needed. shownAtFirst_ keeps the paths from the first filling; Save compares them with the
 * list and marks the dialog changed. Save therefore stores nothing itself, and closing by either
 * route undoes nothing.
 */
#include "app/options_dialog/exclusion_list_dlg.h"

#include <algorithm>

#include "frames/browser.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/list_box.h"
#include "ui/message_box.h"

namespace app {
namespace {

ui::DialogTemplate ExclusionListTemplate() {
  using namespace ui::tpl;
  return Template(COptionsExclusionListDlg::kPageId, "排除的資料夾")
      .Row(Label("在這些資料夾及其子資料夾內的項目將不會被儲存到資料庫中:"))
      .Row(List(COptionsExclusionListDlg::kListId).Chars(60).Lines(12).Stretch(),
           Column()
               .Row(Push(COptionsExclusionListDlg::kAddId, "新增(&A)..."))
               .Row(Push(COptionsExclusionListDlg::kRemoveId, "移除(&R)"))
               .Row(Push(COptionsExclusionListDlg::kResetId, "重設成預設值(&R)"))
               .Row(Stretch())
               .Row(DefPush(ui::IDOK, "關閉(&C)")));
}

}  // namespace

// Gives paths one spelling, since the list and shownAtFirst_ are compared as text: "/a/" becomes
// "/a". The root "/" is kept, and only one separator is removed.
std::string WithoutTrailingSeparator(std::string path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

COptionsExclusionListDlg::COptionsExclusionListDlg(QWidget* parent, COptions* options,
                                                   IBrowser* browser)
    : COptionsDlgTemplate(ExclusionListTemplate(), kTitleId, options, parent), browser_(browser) {
  SetChangeBits(kChangeBit);
}

const ui::MessageMap& COptionsExclusionListDlg::BaseMap() {
  static const auto map =
      ui::MessageMap::For<COptionsExclusionListDlg>(COptionsDlgTemplate::BaseMap())
          .Notify(kAddId, ui::BN_CLICKED, &COptionsExclusionListDlg::OnAdd)
          .Notify(kRemoveId, ui::BN_CLICKED, &COptionsExclusionListDlg::OnRemove)
          .Notify(kResetId, ui::BN_CLICKED, &COptionsExclusionListDlg::OnReset);
  return map;
}

ui::ListBox* COptionsExclusionListDlg::List() const {
  return GetDlgItem<ui::ListBox>(kListId);
}

// Null without a browser, so callers test the result before looking anything up.
DataManager* COptionsExclusionListDlg::Hub() const {
  return browser_ ? browser_->GetDataManager() : nullptr;
}

bool COptionsExclusionListDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  // Filling twice would double both the list and shownAtFirst_.
  if (!filled_) FillFromCatalog();
  return true;
}

// Only ordinary folders are listed: the catalog also records removable and disc folders as
// excluded, which the user cannot take back here.
void COptionsExclusionListDlg::FillFromCatalog() {
  ui::ListBox* list = List();
  if (DataManager* hub = Hub()) {
    std::vector<std::int64_t> ids;
    hub->GetExcludedFolders(ids);
    for (std::int64_t id : ids) {
      std::vector<std::string> paths;
      // One folder id can yield several paths, and each is judged on its own; a path for which the
      // catalog returns no item is skipped.
      hub->GetFolderPaths(id, paths);
      for (const std::string& stored : paths) {
        const std::string path = WithoutTrailingSeparator(stored);
        const DirEntryRefCountPtr item = hub->GetItem(path);
        if (!item) continue;
        const auto folder = item->GetFolder();
        if (!folder || !folder->IsFolderValueUnset()) continue;
        list->AddString(path);
        // The same string goes into both, so an untouched dialog compares as unchanged in Save.
        shownAtFirst_.push_back(path);
      }
    }
  }
  SelectFirstOrDisable();
  filled_ = true;
}

// Only ever disables the remove button; OnAdd and OnReset enable it again once there is an entry.
void COptionsExclusionListDlg::SelectFirstOrDisable() {
  ui::ListBox* list = List();
  if (list->GetCount() > 0)
    list->SetCurSel(0);
  else
    EnableDlgItem(kRemoveId, false);
}

// A listed folder below the one just excluded is covered by it now, so its entry goes.
bool COptionsExclusionListDlg::ExcludeItem(const DirEntryRefCountPtr& item) {
  // The catalog is changed first, so the loop below sees the new exclusion when it asks parents. A
  // missing item or a refusal returns before the list is touched.
  if (!item || !browser_ || !browser_->SetFolderExcluded(this, true, item, 0)) return false;
  ui::ListBox* list = List();
  DataManager* hub = Hub();
  // The index advances only when the entry stays: after deleting entry 1 of three, the former
  // entry 2 sits at position 1 and must be examined next. Entries without a catalog item are kept.
  for (int i = 0; i < list->GetCount();) {
    const DirEntryRefCountPtr listed = hub ? hub->GetItem(list->GetText(i)) : nullptr;
    DirEntryRefCountPtr parent;
    if (listed && listed->GetParentItem(parent) && parent && parent->IsExcluded())
      list->DeleteString(i);
    else
      ++i;
  }
  return true;
}

void COptionsExclusionListDlg::OnAdd() {
  std::string path;
  if (!ui::BrowseForFolder(this, resources::LoadString(911), {}, path) || path.empty()) return;
  DataManager* hub = Hub();
  const DirEntryRefCountPtr item = hub ? hub->GetItem(path) : nullptr;
  if (!ExcludeItem(item)) return;
  ui::ListBox* list = List();
  // Added after ExcludeItem has pruned the list, so the new entry is not itself examined there.
  list->AddString(WithoutTrailingSeparator(path));
  // A count of one means the list was empty before and had nothing selected; otherwise the user's
  // selection stays.
  if (list->GetCount() == 1) list->SetCurSel(0);
  EnableDlgItem(kRemoveId, true);
}

void COptionsExclusionListDlg::OnRemove() {
  ui::ListBox* list = List();
  const int selected = list->GetCurSel();
  if (selected < 0) return;
  const std::string text = list->GetText(selected);
  DataManager* hub = Hub();
  const DirEntryRefCountPtr item = hub ? hub->GetItem(text) : nullptr;
  // A folder that is gone has no item: say so rather than hand the catalog nothing.
  if (!item) {
    std::string message = resources::LoadString(1541);
    if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, text);
    ui::MessageBox(this, message, resources::LoadString(kTitleId), ui::MB_ICONWARNING);
    return;
  }
  // browser_ needs no test here: an item can only have come from Hub, which returns null without a
  // browser.
  if (!browser_->SetFolderExcluded(this, false, item, 0)) return;
  list->DeleteString(selected);
  if (list->GetCount() > 0)
    list->SetCurSel(std::max(0, selected - 1));
  else
    EnableDlgItem(kRemoveId, false);
}

void COptionsExclusionListDlg::OnReset() {
  if (ui::MessageBox(this, 10368, kTitleId, ui::MB_YESNO | ui::MB_ICONEXCLAMATION) == ui::IDNO)
    return;
  ui::ListBox* list = List();
  DataManager* hub = Hub();
  // Two steps in fixed order: lift the exclusion of the listed folders, then exclude the defaults.
  // The list is rebuilt only when both succeed. Listed folders without a catalog item are left out
  // of the first step.
  if (hub && browser_) {
    CDirRefTable items;
    for (int i = 0; i < list->GetCount(); ++i)
      if (DirEntryRefCountPtr item = hub->GetItem(list->GetText(i))) items.push_back(item);
    if (browser_->SetFoldersExcluded(this, false, items, 0)) {
      items.clear();
      hub->GetDefaultExcludedFolders(items);
      if (browser_->SetFoldersExcluded(this, true, items, 0)) {
        list->ResetContent();
        // With the starting paths cleared, Save counts any default listed below as a change, even
        // one that was listed before.
        shownAtFirst_.clear();
        for (const DirEntryRefCountPtr& item : items)
          if (item) list->AddString(WithoutTrailingSeparator(item->GetPath()));
      }
    }
  }
  if (list->GetCount() > 0) {
    EnableDlgItem(kRemoveId, true);
    list->SetCurSel(0);
  }
}

std::vector<std::string> COptionsExclusionListDlg::GetListedPaths() const {
  std::vector<std::string> out;
  const ui::ListBox* list = List();
  for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i));
  return out;
}

// Folder names differ by case on this system, so the comparison keeps case.
void COptionsExclusionListDlg::Save() {
  const std::vector<std::string> listed = GetListedPaths();
  // Both tests are needed: replacing "/a" by "/b" keeps the count but loses "/a", while a pure
  // addition loses nothing but alters the count. Removing a folder and adding it again counts as
  // no change, and order does not matter.
  bool changed = listed.size() != shownAtFirst_.size();
  for (const std::string& path : shownAtFirst_)
    if (std::find(listed.begin(), listed.end(), path) == listed.end()) changed = true;
  if (changed) MarkChanged();
}

void COptionsExclusionListDlg::OnOK() {
  Save();
  EndDialog(ui::IDOK);
}

// The buttons acted on the catalog already; closing by Escape must still tell the opener.
void COptionsExclusionListDlg::OnCancel() {
  Save();
  EndDialog(ui::IDCANCEL);
}

}  // namespace app
