#pragma once
// CSearchBasicDlg (dialog 230): the categories-and-folders group of the Search pane. The
// categories and folders a search is limited to, each list with its Add and Remove buttons
// and its choices (include subcategories; include subfolders, search only catalogued items).
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/settings/options.h"
#include "frames/search_record.h"
#include "model/category_tree.h"
#include "panes/search/search_group_dlg.h"

class IBrowser;
namespace foundation {
class CChoiceWindowBtn;
}  // namespace foundation
namespace ui {
class ImageList;
class ListCtrl;
}  // namespace ui

class CSearchBasicDlg : public CSearchGroupDlg {
 public:
  static constexpr UINT kTemplateId = 230;
  static constexpr UINT kAddCategoryId = 3779;
  static constexpr UINT kAddFolderId = 3780;
  static constexpr UINT kCategoryListId = 3781;
  static constexpr UINT kFolderListId = 3783;
  static constexpr UINT kCategoryLabelId = 3788;
  static constexpr UINT kFolderLabelId = 3789;
  static constexpr UINT kRemoveCategoryId = 3790;
  static constexpr UINT kRemoveFolderId = 3791;
  static constexpr UINT kCategoryOptionsId = 3799;
  static constexpr UINT kFolderOptionsId = 3800;
  static constexpr UINT kDuplicateString = 1236;
  static constexpr UINT kExcludedString = 1482;
  // AddScope kinds.
  static constexpr int kScopeFileListFolders = 4;
  static constexpr int kScopeBrowser = 5;

  CSearchBasicDlg(IBrowser* host, QWidget* searchWnd, QWidget* parent);
  ~CSearchBasicDlg() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  // Writes the categories and folders; 1 when at least one of either is listed, else 0.
  int FillRequest(CSearchRecord& request);
  void Clear();
  // 1 when added; `tell` explains a refusal in a message box.
  int AddCategory(const CCategory* category, bool tell);
  int AddFolder(DirEntryRefCountPtr item, bool tell);
  void AddScope(int kind);
  // The folder list's "search only catalogued items" choice.
  bool IsFastSearch() const;

  ui::ListCtrl* CategoryList() const;
  ui::ListCtrl* FolderList() const;
  foundation::CChoiceWindowBtn* CategoryOptions() const { return categoryOptions_; }
  foundation::CChoiceWindowBtn* FolderOptions() const { return folderOptions_; }

 private:
  void OnAddCategory();
  void OnAddFolder();
  void OnRemoveCategory();
  void OnRemoveFolder();
  void OnListChanged();
  void RemoveSelected(ui::ListCtrl* list, bool categories);
  void ShowCounts();
  void BuildCategoryImages();
  int CategoryImage(const CCategory& category);

  foundation::CChoiceWindowBtn* categoryOptions_ = nullptr;
  foundation::CChoiceWindowBtn* folderOptions_ = nullptr;
  std::unique_ptr<ui::ImageList> categoryImages_;
  std::string categoryFormat_;
  std::string folderFormat_;
  // What the lists hold, row for row.
  std::vector<CCategory> categories_;
  CDirRefTable folders_;
  std::set<std::uint32_t> categoryIds_;
  std::set<std::string> folderPaths_;
};
