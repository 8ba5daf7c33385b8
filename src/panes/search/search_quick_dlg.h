#pragma once
// CSearchQuickDlg (dialog 229): the quick-search group of the Search pane. The text to look
// for and the file-name pattern, each with its history and its choices, and whether the
// search covers the whole catalog or the chosen folders and categories.
#include <string>

#include "app/settings/options.h"
#include "frames/search_record.h"
#include "panes/search/search_group_dlg.h"

class IBrowser;
namespace foundation {
class CChoiceWindowBtn;
class CMyHyperLink;
}  // namespace foundation
namespace ui {
class ComboBox;
}  // namespace ui

class CSearchQuickDlg : public CSearchGroupDlg {
 public:
  static constexpr UINT kTemplateId = 229;
  static constexpr UINT kTextId = 3784;
  static constexpr UINT kTextOptionsId = 3785;
  static constexpr UINT kWholeCatalogId = 3786;
  static constexpr UINT kChosenScopeId = 3787;
  static constexpr UINT kNameId = 3792;
  static constexpr UINT kNameOptionsId = 3798;
  static constexpr UINT kSyncLinkId = 3609;
  static constexpr UINT kNameLabelId = 3801;
  static constexpr UINT kTextLabelId = 3802;
  static constexpr UINT kScopeLabelId = 3598;
  static constexpr int kHistoryLimit = 100;
  static constexpr int kNameLimit = 260;
  static constexpr const char* kTextHistory = "HistSearchQuickText";
  static constexpr const char* kNameHistory = "HistSearchFileName";
  // The text choices in order (their "SearchQuickFlags" bits: 0-5, then 7).
  enum TextChoice : int {
    kAllWords = 0,
    kOnlyAllWords = 1,
    kCaption = 2,
    kKeywords = 3,
    kNotes = 4,
    kCategories = 5,
    kFolders = 6,
  };

  // `searchWnd` receives the dialog's WM_SEARCH_ messages.
  CSearchQuickDlg(IBrowser* host, QWidget* searchWnd, QWidget* parent);
  ~CSearchQuickDlg() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Enter starts a search.
  void OnOK() override;

  // Writes the quick part of a search into the request.
  void FillRequest(CSearchRecord& request);
  // 0 the whole catalog, 1 the chosen folders and categories.
  void SetSearchType(int type);
  int GetSearchType() const { return searchType_; }
  void ClearTexts();

  ui::ComboBox* TextBox() const;
  ui::ComboBox* NameBox() const;
  foundation::CChoiceWindowBtn* TextOptions() const { return textOptions_; }
  foundation::CChoiceWindowBtn* NameOptions() const { return nameOptions_; }
  foundation::CMyHyperLink* SyncLink() const { return syncLink_; }

 private:
  void OnWholeCatalog();
  void OnChosenScope();
  LRESULT OnSyncLink(WPARAM, LPARAM);
  void LoadChoices();
  void StoreChoices();
  void AddTextWords(CSearchRecord& request, const std::string& text);
  void AddImagesOnlyPhrase(CSearchRecord& request);

  foundation::CChoiceWindowBtn* textOptions_ = nullptr;
  foundation::CChoiceWindowBtn* nameOptions_ = nullptr;
  foundation::CMyHyperLink* syncLink_ = nullptr;
  int searchType_ = 0;
};
