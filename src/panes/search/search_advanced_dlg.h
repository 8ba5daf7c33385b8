#pragma once
// CSearchAdvancedDlg (dialog 231): the properties group of the Search pane. Its criteria
// list holds one criterion per metadata field; Add picks fields, Remove drops the selected
// criteria, the Calendar pane's dates become one date criterion, and a search gets one
// query phrase per criterion.
#include <cstdint>
#include <map>
#include <vector>

#include "frames/search_record.h"
#include "panes/search/search_group_dlg.h"

class IBrowser;
class CSearchAdvancedListView;
class MetadataField;
struct SearchCriterionItem;

class CSearchAdvancedDlg : public CSearchGroupDlg {
 public:
  static constexpr UINT kTemplateId = 231;
  static constexpr UINT kListId = 3782;
  static constexpr UINT kAddId = 3793;
  static constexpr UINT kRemoveId = 3794;
  static constexpr UINT kLabelId = 3803;  // the list's caption
  static constexpr UINT kDuplicateString = 1236;
  static constexpr UINT kNoValueString = 1337;
  static constexpr UINT kPickerCaptionString = 1338;
  static constexpr int kSearchFieldMask = 4;

  CSearchAdvancedDlg(IBrowser* host, QWidget* searchWnd, QWidget* parent);
  ~CSearchAdvancedDlg() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Enter outside an in-place editor starts the search.
  void OnOK() override;

  // Adds one phrase per criterion; 0 when the user chose to fill in a missing value first.
  int FillRequest(CSearchRecord& request);
  // Every criterion, or only the one made from the calendar's dates.
  void RemoveCriteria(bool onlyCalendar);
  // Makes or updates the criterion of the calendar's dates; unless `always`, only while the
  // window's view is in calendar mode.
  void SyncCalendarDates(bool always);
  // The chosen fields, in order, as Add takes them from the picker: a field already used is
  // refused with string 1236. True when the last one was added.
  bool AddCriteria(const std::vector<int>& groups, const std::vector<int>& tags);

  CSearchAdvancedListView* List() const;
  // The criterion of a field; null when none.
  SearchCriterionItem* FindCriterion(std::int64_t fieldId) const;

 private:
  void OnAdd();
  void OnRemove();
  void OnSelectionChanged();
  // The field of the searchable pair; null when the picker's fields do not hold it.
  MetadataField* FindSearchField(int group, int code) const;
  void Forget(const SearchCriterionItem* item);

  // One criterion per field, by the field's whole catalog id.
  std::map<std::int64_t, SearchCriterionItem*> criteria_;
  // The calendar's date field as last looked up.
  int calendarGroup_ = -1;
  int calendarCode_ = -1;
  std::int64_t calendarKey_ = 0;
  bool hasCalendarField_ = false;
};
