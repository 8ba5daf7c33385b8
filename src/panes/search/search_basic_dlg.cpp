/*
 * Keeps two lists, categories and folders, that limit a search, and writes them into a search
 * record on request. Each list control is mirrored row for row by a vector of model objects, with
 * a set beside it that rejects duplicates, so adding, removing and clearing must change all three
 * together. Entries come from the tree choosers or from the host's current scope, and both routes
 * go through the same two add methods. OnInitDialog has to run first, since it sets up the
 * choices, label formats, column and images that the other methods use.
 */
#include "panes/search/search_basic_dlg.h"

#include <QFileIconProvider>
#include <cstdio>

#include "app/settings/browser_options.h"
#include "foundation/controls/category_icons.h"
#include "foundation/controls/icon_controls.h"
#include "frames/browser.h"
#include "frames/tree_choosers.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/virtual_folder.h"
#include "panes/search/search_messages.h"
#include "resources/strings.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/views/image_list.h"
#include "ui/views/list_ctrl.h"

namespace {

constexpr UINT kFirstCategoryIcon = 342;
constexpr UINT kLastCategoryIcon = 352;
constexpr UINT kSubcategoriesString = 1220;
constexpr UINT kSubfoldersString = 1219;
constexpr UINT kCatalogedOnlyString = 1490;
constexpr int kFolderColumnSlack = 50;

// The "%d" in both label texts is a slot for the row count, filled in by WithCount. The remove
// buttons start disabled because nothing is selected yet; OnListChanged enables them.
ui::DialogTemplate BasicTemplate() {
  using namespace ui::tpl;
  constexpr DWORD kCategoryStyle = ui::LVS_SMALLICON | ui::LVS_SHOWSELALWAYS;
  constexpr DWORD kFolderStyle = ui::LVS_REPORT | ui::LVS_NOCOLUMNHEADER | ui::LVS_SHOWSELALWAYS;
  return Template(CSearchBasicDlg::kTemplateId)
      .Child()
      .Row(Label("在下面任何 (%d) 類別:", CSearchBasicDlg::kCategoryLabelId).Stretch())
      .Row(ListView(CSearchBasicDlg::kCategoryListId, kCategoryStyle).Lines(3).Stretch())
      .Row(Stretch(), Push(CSearchBasicDlg::kRemoveCategoryId, "移除(&M)").Disabled(),
           Push(CSearchBasicDlg::kAddCategoryId, "新增(&A)..."),
           Push(CSearchBasicDlg::kCategoryOptionsId, ""))
      .Row(Label("在下面任何 (%d) 資料夾:", CSearchBasicDlg::kFolderLabelId).Stretch())
      .Row(ListView(CSearchBasicDlg::kFolderListId, kFolderStyle).Lines(3).Stretch())
      .Row(Stretch(), Push(CSearchBasicDlg::kRemoveFolderId, "移除(&E)").Disabled(),
           Push(CSearchBasicDlg::kAddFolderId, "新增(&D)..."),
           Push(CSearchBasicDlg::kFolderOptionsId, ""));
}

// Replaces the first "%d" with the count, so "(%d)" with 3 becomes "(3)". A format without "%d"
// comes back unchanged.
std::string WithCount(const std::string& format, int count) {
  std::string out = format;
  const std::size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(count));
  return out;
}

}  // namespace

CSearchBasicDlg::CSearchBasicDlg(IBrowser* host, QWidget* searchWnd, QWidget* parent)
    : CSearchGroupDlg(BasicTemplate(), host, searchWnd, parent) {
  // The two option buttons are declared in the template as plain push buttons with empty text.
  // Their control class is set here, in the constructor, so that it is in place before the dialog
  // creates its controls.
  SetControlClass(kCategoryOptionsId, ChoiceButton(categoryOptions_));
  SetControlClass(kFolderOptionsId, ChoiceButton(folderOptions_));
}

CSearchBasicDlg::~CSearchBasicDlg() {
  // The catalogued-only choice is saved when the dialog goes away, whereas the subfolder and
  // subcategory choices are saved by FillRequest. The count check makes sure that choice 1 was
  // really added, so a dialog that was never initialised does not overwrite the stored setting.
  if (IsCreated() && options_ && folderOptions_ && folderOptions_->GetChoiceCount() > 1)
    options_->GetSearchOptions().Access()->fastDBSearch = folderOptions_->GetChoiceValue(1);
}

const ui::MessageMap& CSearchBasicDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CSearchBasicDlg>(CSearchGroupDlg::BaseMap())
          .Notify(kAddCategoryId, ui::BN_CLICKED, &CSearchBasicDlg::OnAddCategory)
          .Notify(kAddFolderId, ui::BN_CLICKED, &CSearchBasicDlg::OnAddFolder)
          .Notify(kRemoveCategoryId, ui::BN_CLICKED, &CSearchBasicDlg::OnRemoveCategory)
          .Notify(kRemoveFolderId, ui::BN_CLICKED, &CSearchBasicDlg::OnRemoveFolder)
          .Notify(kCategoryListId, ui::LVN_ITEMCHANGED, &CSearchBasicDlg::OnListChanged)
          .Notify(kFolderListId, ui::LVN_ITEMCHANGED, &CSearchBasicDlg::OnListChanged);
  return map;
}

ui::ListCtrl* CSearchBasicDlg::CategoryList() const {
  return GetDlgItem<ui::ListCtrl>(kCategoryListId);
}

ui::ListCtrl* CSearchBasicDlg::FolderList() const {
  return GetDlgItem<ui::ListCtrl>(kFolderListId);
}

bool CSearchBasicDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  LayOutGroup({kCategoryLabelId, kCategoryListId, kFolderLabelId, kFolderListId},
              {kRemoveCategoryId, kAddCategoryId, kCategoryOptionsId, kRemoveFolderId, kAddFolderId,
               kFolderOptionsId});
  // The order of these calls fixes the indexes used elsewhere: folder choice 0 is subfolders and 1
  // is catalogued items only; category choice 0 is subcategories.
  categoryOptions_->AddChoice(resources::LoadString(kSubcategoriesString), 0);
  folderOptions_->AddChoice(resources::LoadString(kSubfoldersString), 0);
  folderOptions_->AddChoice(resources::LoadString(kCatalogedOnlyString), 0);
  if (options_) {
    auto search = options_->GetSearchOptions();
    auto access = search.Access();
    folderOptions_->SetChoiceValue(1, access->fastDBSearch != 0);
    // Bit 0 of basicFlags holds subcategories and bit 1 subfolders, the layout FillRequest writes.
    // A stored 2 therefore ticks subfolders and leaves subcategories off.
    categoryOptions_->SetChoiceValue(0, access->basicFlags & 1);
    folderOptions_->SetChoiceValue(0, (access->basicFlags >> 1) & 1);
  }
  // The formats must be read before Clear, because ShowCounts overwrites the labels and their "%d"
  // is then gone.
  categoryFormat_ = GetDlgItemText(kCategoryLabelId);
  folderFormat_ = GetDlgItemText(kFolderLabelId);
  // The width leaves 50 pixels of the viewport free but never drops below 40: a viewport of 200
  // gives 150, one of 80 gives 40.
  FolderList()->InsertColumn(0, {}, ui::LVCFMT_LEFT,
                             std::max(40, FolderList()->viewport()->width() - kFolderColumnSlack));
  BuildCategoryImages();
  Clear();
  return true;
}

// Enter starts the search by posting a command to the search window. The base handler is not
// called from here.
void CSearchBasicDlg::OnOK() {
  PostToSearchWnd(WM_SEARCH_COMMAND, kSearchStart);
}

void CSearchBasicDlg::BuildCategoryImages() {
  RegisterCategoryIcons();
  categoryImages_ = std::make_unique<ui::ImageList>(16, 16);
  // Images are added in id order, so an icon's index is its id minus 342: 342 is 0 and 352 is 10.
  // The folder picture then lands at 11, the index AddFolder computes.
  for (UINT id = kFirstCategoryIcon; id <= kLastCategoryIcon; ++id)
    categoryImages_->Add(CategoryIconPixmap(id));
  // The folder list's picture after the category icons.
  categoryImages_->Add(QFileIconProvider().icon(QFileIconProvider::Folder));
  CategoryList()->SetImageList(categoryImages_.get(), ui::LVSIL_SMALL);
  FolderList()->SetImageList(categoryImages_.get(), ui::LVSIL_SMALL);
}

// Maps the icon of the category's root to an index in the image list. With no host or manager, or
// an icon outside 342 to 352, the result is 0, the first category icon.
int CSearchBasicDlg::CategoryImage(const CCategory& category) {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  const int icon = manager ? manager->GetRootIcon(category.GetRootID()) : 0;
  if (icon < int(kFirstCategoryIcon) || icon > int(kLastCategoryIcon)) return 0;
  return icon - int(kFirstCategoryIcon);
}

void CSearchBasicDlg::ShowCounts() {
  SetDlgItemText(kCategoryLabelId, WithCount(categoryFormat_, CategoryList()->GetItemCount()));
  SetDlgItemText(kFolderLabelId, WithCount(folderFormat_, FolderList()->GetItemCount()));
}

void CSearchBasicDlg::Clear() {
  CategoryList()->DeleteAllItems();
  FolderList()->DeleteAllItems();
  categories_.clear();
  folders_.clear();
  categoryIds_.clear();
  folderPaths_.clear();
  ShowCounts();
  OnListChanged();
}

int CSearchBasicDlg::AddCategory(const CCategory* category, bool tell) {
  if (!category) return 0;
  // Duplicates are judged by the low 32 bits of the ID. RemoveSelected must mask in the same way,
  // or a removed category could not be added again.
  const auto key = std::uint32_t(category->GetCategoryID() & 0xFFFFFFFFu);
  if (categoryIds_.count(key)) {
    if (tell) ui::MessageBox(this, kDuplicateString, 0, ui::MB_OK | ui::MB_ICONWARNING);
    return 0;
  }
  const int row = CategoryList()->InsertItem(CategoryList()->GetItemCount(), category->GetName(),
                                             CategoryImage(*category));
  // Row and vector entry are both appended at the end, which keeps their indexes equal.
  // RemoveSelected relies on this when it indexes the vector by row.
  categories_.push_back(*category);
  categoryIds_.insert(key);
  CategoryList()->EnsureVisible(row, false);
  ShowCounts();
  return 1;
}

int CSearchBasicDlg::AddFolder(DirEntryRefCountPtr item, bool tell) {
  if (!item) return 0;
  // A shortcut is replaced by its target first, so the exclusion and duplicate tests, and the
  // stored entry, all concern the target. A shortcut without a target is refused silently,
  // whatever `tell` says.
  if (item->IsShortcut()) {
    item = item->GetShortcutTarget();
    if (!item) return 0;
  }
  if (item->IsExcluded()) {
    if (tell) ui::MessageBox(this, kExcludedString, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
    return 0;
  }
  FolderPtr folder = item->GetFolder();
  if (!folder) return 0;
  const std::string path = folder->GetPath();
  if (folderPaths_.count(path)) {
    if (tell) ui::MessageBox(this, kDuplicateString, 0, ui::MB_OK | ui::MB_ICONWARNING);
    return 0;
  }
  // The row text is the same path that goes into folderPaths_; RemoveSelected reads it back as the
  // key to erase.
  const int row = FolderList()->InsertItem(FolderList()->GetItemCount(), path,
                                           int(kLastCategoryIcon - kFirstCategoryIcon + 1));
  folders_.push_back(item);
  folderPaths_.insert(path);
  FolderList()->EnsureVisible(row, false);
  ShowCounts();
  return 1;
}

// Adds in bulk with `tell` off, so duplicates and excluded folders are skipped without a message
// box for each. Kinds other than the two tested do nothing.
void CSearchBasicDlg::AddScope(int kind) {
  if (!host_) return;
  if (kind == kScopeFileListFolders) {
    CDirRefTable selected;
    host_->GetSelection(kSelectionFileList, selected, true);
    for (const DirEntryRefCountPtr& item : selected)
      if (item && item->IsFolder()) AddFolder(item, false);
    return;
  }
  if (kind != kScopeBrowser) return;
  CDirRefTable folders;
  std::vector<CCategory> categories;
  host_->GetScope(&folders, &categories, nullptr);
  for (const CCategory& category : categories) AddCategory(&category, false);
  for (const DirEntryRefCountPtr& item : folders) AddFolder(item, false);
}

bool CSearchBasicDlg::IsFastSearch() const {
  return folderOptions_ && folderOptions_->GetChoiceValue(1) != 0;
}

// Appends to the request without clearing it, so the caller should pass a record whose category
// and folder lists are empty. It also stores the two include choices in the options.
int CSearchBasicDlg::FillRequest(CSearchRecord& request) {
  const bool subcategories = categoryOptions_->GetChoiceValue(0) != 0;
  const bool subfolders = folderOptions_->GetChoiceValue(0) != 0;
  if (options_)
    options_->GetSearchOptions().Access()->basicFlags =
        (subcategories ? 1 : 0) | (subfolders ? 2 : 0);
  if (subfolders) request.flags |= kSearchRequestSubfolders;
  if (subcategories) request.flags |= kSearchRequestSubcategories;
  for (const CCategory& category : categories_)
    request.categoryIds.push_back(category.GetCategoryID());
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  for (const DirEntryRefCountPtr& item : folders_) {
    FolderPtr folder = item ? item->GetFolder() : nullptr;
    // The offline-media root stands for its catalogued discs.
    if (folder && folder->GetKind() == CVirtualFolder::kOfflineMediaFolder && hub) {
      CDirRefTable discs;
      // On success the discs replace the root entry. If the enumeration fails, control falls
      // through and the root itself is added.
      if (hub->EnumerateFolder(folder->GetPath(), nullptr, discs, EnumerateFolderArgs{}) == 0) {
        request.folders.insert(request.folders.end(), discs.begin(), discs.end());
        continue;
      }
    }
    request.folders.push_back(item);
  }
  return categories_.empty() && folders_.empty() ? 0 : 1;
}

void CSearchBasicDlg::OnListChanged() {
  EnableDlgItem(kRemoveCategoryId, CategoryList()->GetSelectedCount() > 0);
  EnableDlgItem(kRemoveFolderId, FolderList()->GetSelectedCount() > 0);
}

void CSearchBasicDlg::OnAddCategory() {
  TreeChoosers* choosers = TreeChoosersSlot();
  // The chooser reopens until an entry is added or the user cancels, so after a duplicate the user
  // can pick again. Without choosers the loop is skipped.
  while (choosers) {
    std::optional<CCategory> chosen;
    if (choosers->ChooseCategory(host_, this, chosen) != ui::IDOK) break;
    if (AddCategory(chosen ? &*chosen : nullptr, true)) break;
  }
  setFocus(Qt::OtherFocusReason);
}

void CSearchBasicDlg::OnAddFolder() {
  TreeChoosers* choosers = TreeChoosersSlot();
  while (choosers) {
    DirEntryRefCountPtr chosen;
    if (choosers->ChooseFolder(host_, this, chosen) != ui::IDOK) break;
    if (AddFolder(chosen, true)) break;
  }
  setFocus(Qt::OtherFocusReason);
}

void CSearchBasicDlg::OnRemoveCategory() {
  RemoveSelected(CategoryList(), true);
}

void CSearchBasicDlg::OnRemoveFolder() {
  RemoveSelected(FolderList(), false);
}

void CSearchBasicDlg::RemoveSelected(ui::ListCtrl* list, bool categories) {
  int last = -1;
  // The search restarts from the top on each pass because deleting a row shifts those below it.
  // The set key is erased first, while the vector entry or row text it is derived from still
  // exists.
  for (int row = list->GetNextItem(-1, ui::LVNI_SELECTED); row >= 0;
       row = list->GetNextItem(-1, ui::LVNI_SELECTED)) {
    if (categories) {
      categoryIds_.erase(
          std::uint32_t(categories_[std::size_t(row)].GetCategoryID() & 0xFFFFFFFFu));
      categories_.erase(categories_.begin() + row);
    } else {
      folderPaths_.erase(list->GetItemText(row, 0));
      folders_.erase(folders_.begin() + row);
    }
    list->DeleteItem(row);
    last = row;
  }
  ShowCounts();
  list->setFocus(Qt::OtherFocusReason);
  const int count = list->GetItemCount();
  // Selects the row that moved into the last deleted place, or the new last row. With rows 1 and 3
  // of 0 to 4 selected, the deletions happen at 1 and then 2, three rows remain, and row 2,
  // formerly 4, is selected.
  if (last >= 0 && count > 0)
    list->SetItemState(std::min(last, count - 1), ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  OnListChanged();
}
