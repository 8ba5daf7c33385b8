#pragma once
// CPropsDatabaseDlg: the page of the tab "資料庫" that shows and edits the catalog data of the
// selected items: caption, date and time, author, rating, notes, keywords and categories, with
// the category tree beside them for assigning categories. The page never reads the items
// itself: each refresh hands a copy of the selection to its worker, which posts the values
// back one field at a time. A field whose values differ among the items shows "(多數值)" in
// italics and is overwritten for all of them only after the user confirms; an edit is written
// to every selected item when its field loses the focus (or before the selection changes),
// and the window is told that the items' attributes changed.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "properties/catalog_page_worker.h"
#include "properties/date_fields.h"
#include "properties/keyword_field.h"
#include "properties/property_page.h"

class CatalogCategoryTree;
class CRatingPopup;
class DataManager;
class IBrowser;
class QPushButton;
namespace ui {
class RichEditCtrl;
}

inline constexpr UINT WM_PROPS_DATE_ACCEPT = ui::WM_USER + 1;
inline constexpr UINT WM_PROPS_DATE_DECLINE = ui::WM_USER + 2;
inline constexpr UINT WM_PROPS_FOCUS_CONTROL = ui::WM_USER + 3;

class CPropsDatabaseDlg : public CPropertyDialog {
 public:
  static constexpr UINT kTemplate = 141;
  enum : UINT {
    kCaptionId = 3315,
    kAuthorId = 3318,
    kNotesId = 3320,
    kDateId = 3324,
    kPickerButtonId = 3344,
    kRatingId = 3350,
    kCategoriesId = 3355,
    kKeywordsId = 3426,
    kTreeId = 3594,
  };

  CPropsDatabaseDlg(CPropertyPageHost& host, IBrowser* browser, QWidget* parent);
  ~CPropsDatabaseDlg() override;
  const ui::MessageMap& GetMessageMap() const override;

  bool TestItems(const CDirRefTable& items) override;
  int RefreshFromSelection() override;
  void CommitPendingEdits() override;
  void OnRebrowse() override { ReloadKeywordList(); }
  QWidget* GetKeywordsEdit() override { return keywords_; }
  QWidget* GetCategoryTree() override;
  // Fetches the catalog's keyword list again and hands it to the keyword field.
  void ReloadKeywordList();

  // ---- the controls and state, for the window's tests
  QLineEdit* CaptionField() const { return caption_; }
  QLineEdit* AuthorField() const { return author_; }
  QPlainTextEdit* NotesField() const { return notes_; }
  CDBDateTimeCtrl* DateField() const { return date_; }
  CRatingPopup* RatingControl() const { return rating_; }
  CKeywordRichEditCtrl* KeywordField() const { return keywords_; }
  ui::RichEditCtrl* CategoryField() const { return categories_; }
  QPushButton* PickerButton() const { return pickerButton_; }
  CPropsDatabaseRequestManager* Worker() const { return worker_.get(); }
  const std::vector<catalog::CDBLookupListItemRec>& KeywordList() const { return keywordList_; }
  const std::vector<std::string>& PartialKeywords() const { return partialKeywords_; }
  int IsRatingMixed() const { return ratingMixed_; }
  int IsDateMixed() const { return dateMixed_; }
  // Results handled since the page was made (tests wait for a refresh with it).
  int ResultCount() const { return results_; }
  // Splits the keyword field's text into keywords: a keyword of the catalog's list that
  // holds a separator counts whole where it stands whole in the text; everything else is cut
  // at commas, semicolons and spaces, empty parts skipped.
  static std::vector<std::string> SplitKeywords(
      const std::string& text, const std::vector<catalog::CDBLookupListItemRec>& keywordList);

  void OnKeywordPicker();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum TextField { kCaption, kAuthor, kNotes };
  LRESULT OnTextResult(UINT message, WPARAM wParam);
  LRESULT OnCaption(WPARAM w, LPARAM) { return OnTextResult(WM_PROPS_CAPTION, w); }
  LRESULT OnAuthor(WPARAM w, LPARAM) { return OnTextResult(WM_PROPS_AUTHOR, w); }
  LRESULT OnNotes(WPARAM w, LPARAM) { return OnTextResult(WM_PROPS_NOTES, w); }
  LRESULT OnDate(WPARAM wParam, LPARAM);
  LRESULT OnRating(WPARAM wParam, LPARAM);
  LRESULT OnKeywords(WPARAM wParam, LPARAM);
  LRESULT OnCategories(WPARAM wParam, LPARAM);
  LRESULT OnDateAccept(WPARAM, LPARAM);
  LRESULT OnDateDecline(WPARAM, LPARAM);
  LRESULT OnFocusControl(WPARAM wParam, LPARAM);
  void OnDateChange();

  DataManager* Hub() const;
  QWidget* FrameWindow() const;
  void FocusParent();
  void SetItalic(QWidget* field, bool italic);
  void SetFieldText(TextField field, const std::string& text);
  std::string FieldValue(TextField field) const;
  void OnTextFocusIn(TextField field);
  void WriteTextField(TextField field);
  void OnDateFocusIn();
  void WriteDate();
  void ShowMixedDate();
  void SetLocaleFormat();
  void OnRatingClicked();
  void WriteKeywords();
  void RebuildKeywordField();

  IBrowser* browser_;
  std::unique_ptr<CPropsDatabaseRequestManager> worker_;
  QLineEdit* caption_ = nullptr;
  CDBDateTimeCtrl* date_ = nullptr;
  QLineEdit* author_ = nullptr;
  CRatingPopup* rating_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  CKeywordRichEditCtrl* keywords_ = nullptr;
  QPushButton* pickerButton_ = nullptr;
  ui::RichEditCtrl* categories_ = nullptr;
  std::unique_ptr<CatalogCategoryTree> tree_;
  std::string dateFormat_;
  int mixed_[3] = {0, 0, 0};
  int dirty_[3] = {0, 0, 0};
  int dateMixed_ = 0;
  int ratingMixed_ = 0;
  int datePicked_ = 0;
  SYSTEMTIME loadedDate_{};
  int keywordsDirty_ = 0;
  int focusBounce_ = 0;
  int settingNotes_ = 0;
  int results_ = 0;
  std::vector<catalog::CDBLookupListItemRec> keywordList_;
  int hasPartialKeywords_ = 0;
  std::vector<std::string> partialKeywords_;
};
