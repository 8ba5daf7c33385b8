/*
 * Keeps a list of search criteria in step with a map from field id to list item, and turns the
 * list into query phrases when a search starts. The list owns the items and the map holds plain
 * pointers, so an entry has to leave the map when its row goes; Forget is called before DeleteItem
 * frees the item. Criteria come from the field picker or from the calendar's dates, and both
 * sources use the same field lookup. The list control can be used once the dialog has been
 * created.
 */
#include "panes/search/search_advanced_dlg.h"

#include <algorithm>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "frames/picker_dialogs.h"
#include "model/metadata_field.h"
#include "panes/search/search_advanced_list.h"
#include "panes/search/search_messages.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace {

ui::DialogTemplate AdvancedTemplate() {
  using namespace ui::tpl;
  return Template(CSearchAdvancedDlg::kTemplateId)
      .Child()
      .Row(Label("搜尋檔案內容:", CSearchAdvancedDlg::kLabelId).Stretch())
      .Row(Custom(CSearchAdvancedDlg::kListId, "SearchAdvancedListView").Lines(4).Stretch())
      .Row(Stretch(), Push(CSearchAdvancedDlg::kRemoveId, "移除(&M)").Disabled(),
           Push(CSearchAdvancedDlg::kAddId, "新增(&A)..."));
}

// The earliest start and the latest end of the ranges; false when every end is open.
bool Span(const std::vector<catalog::CCalendarDateRange>& ranges, SYSTEMTIME& start,
          SYSTEMTIME& end) {
  catalog::DBDateTime first, last;
  for (const catalog::CCalendarDateRange& r : ranges) {
    // Open ends are passed over and do not widen the span: day 3 to day 5 together with day 1 to
    // an open end gives day 1 to day 5.
    if (!r.start.IsEmpty() && (first.IsEmpty() || r.start.Compare(first) < 0)) first = r.start;
    if (!r.end.IsEmpty() && (last.IsEmpty() || r.end.Compare(last) > 0)) last = r.end;
  }
  if (first.IsEmpty() && last.IsEmpty()) return false;
  if (first.IsEmpty()) first = last;
  if (last.IsEmpty()) last = first;
  start = first.ToSystemTime();
  end = last.ToSystemTime();
  start.wMilliseconds = end.wMilliseconds = 0;
  return true;
}

}  // namespace

CSearchAdvancedDlg::CSearchAdvancedDlg(IBrowser* host, QWidget* searchWnd, QWidget* parent)
    : CSearchGroupDlg(AdvancedTemplate(), host, searchWnd, parent) {
  // The factory has to be known before the dialog is created, as OnInitDialog already uses the
  // list it makes.
  SetControlClass(kListId, [](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    auto* list = new CSearchAdvancedListView(p);
    list->setMinimumHeight(4 * list->GetRowHeight() + 4);
    return list;
  });
}

CSearchAdvancedDlg::~CSearchAdvancedDlg() {
  // Without a created dialog there is no list to empty. Deleting selected rows calls
  // OnSelectionChanged, so this has to happen while the members of this object still exist.
  if (IsCreated()) RemoveCriteria(false);
}

const ui::MessageMap& CSearchAdvancedDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CSearchAdvancedDlg>(CSearchGroupDlg::BaseMap())
                              .Notify(kAddId, ui::BN_CLICKED, &CSearchAdvancedDlg::OnAdd)
                              .Notify(kRemoveId, ui::BN_CLICKED, &CSearchAdvancedDlg::OnRemove);
  return map;
}

CSearchAdvancedListView* CSearchAdvancedDlg::List() const {
  return GetDlgItem<CSearchAdvancedListView>(kListId);
}

bool CSearchAdvancedDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  LayOutGroup({kLabelId, kListId}, {kRemoveId, kAddId});
  List()->SetSelectionChanged([this] { OnSelectionChanged(); });
  RemoveCriteria(false);
  return true;
}

void CSearchAdvancedDlg::OnOK() {
  PostToSearchWnd(WM_SEARCH_COMMAND, kSearchStart);
}

void CSearchAdvancedDlg::OnSelectionChanged() {
  EnableDlgItem(kRemoveId, List()->GetSelectedCount() > 0);
}

SearchCriterionItem* CSearchAdvancedDlg::FindCriterion(std::int64_t fieldId) const {
  const auto it = criteria_.find(fieldId);
  return it == criteria_.end() ? nullptr : it->second;
}

void CSearchAdvancedDlg::Forget(const SearchCriterionItem* item) {
  for (auto it = criteria_.begin(); it != criteria_.end(); ++it)
    if (it->second == item) {
      criteria_.erase(it);
      return;
    }
}

MetadataField* CSearchAdvancedDlg::FindSearchField(int group, int code) const {
  CMetadataManager* metadata = MetadataManagerOf(host_ ? host_->GetDataManager() : nullptr);
  if (!metadata) return nullptr;
  MetadataFieldTree tree;
  metadata->BuildFieldTree(tree, kSearchFieldMask, nullptr, 0);
  // The tree only tells whether the pair is among the searchable fields. The field returned comes
  // from the manager, since the tree is local and ends with this call.
  if (!tree.FindField(group, code)) return nullptr;
  MetadataField* field = metadata->GetField(group, code);
  // A field the catalog does not store cannot be searched for.
  return field && field->fieldSetFieldId != 0 ? field : nullptr;
}

// ---------------------------------------------------------------- adding and removing

bool CSearchAdvancedDlg::AddCriteria(const std::vector<int>& groups, const std::vector<int>& tags) {
  bool lastAdded = false;
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  for (std::size_t i = 0; i < groups.size() && i < tags.size(); ++i) {
    // Reset for each pair, so the result speaks for the last one: of three picks, a duplicate
    // second still gives true, while a duplicate third gives false although the first two stay in
    // the list.
    lastAdded = false;
    MetadataField* field = FindSearchField(groups[i], tags[i]);
    if (!field) continue;
    // Keyed by the whole id: two fields whose ids share their low bits are two fields.
    const std::int64_t key = field->fieldSetFieldId;
    if (criteria_.count(key)) {
      ui::MessageBox(this, kDuplicateString, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
      continue;
    }
    auto criterion = CSearchProperty::Make(hub, groups[i], field);
    if (!criterion) continue;
    auto item = std::make_unique<SearchCriterionItem>(std::move(criterion));
    SearchCriterionItem* raw = item.get();
    // The raw pointer was taken before this move and enters the map after the list has accepted
    // the item, so the map gets no pointer to a refused one.
    if (!List()->InsertCriterion(std::move(item))) continue;
    criteria_[key] = raw;
    lastAdded = true;
  }
  return lastAdded;
}

void CSearchAdvancedDlg::OnAdd() {
  PickerDialogs* pickers = PickerDialogsSlot();
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  while (pickers) {
    std::vector<int> groups, tags;
    if (pickers->RunFieldPicker(hub, this, kSearchFieldMask, kPickerCaptionString, groups, tags) !=
        ui::IDOK)
      break;
    // Again when nothing was chosen or the last choice was refused.
    if (AddCriteria(groups, tags)) break;
  }
  setFocus(Qt::OtherFocusReason);
}

void CSearchAdvancedDlg::OnRemove() {
  CSearchAdvancedListView* list = List();
  int last = -1;
  // Deleting shifts the rows below, so the search starts from the top each time. With rows 1 and 3
  // of 5 selected, row 1 goes, old row 3 is found at 2 and goes, and last is 2. Three rows remain,
  // and row 2, the old row 4, becomes selected.
  for (int row = list->GetNextSelected(-1); row >= 0; row = list->GetNextSelected(-1)) {
    Forget(list->GetItem(row));
    list->DeleteItem(row);
    last = row;
  }
  list->setFocus(Qt::OtherFocusReason);
  const int count = list->GetItemCount();
  if (last >= 0 && count > 0) list->SetSelected(std::min(last, count - 1), true);
  OnSelectionChanged();
}

void CSearchAdvancedDlg::RemoveCriteria(bool onlyCalendar) {
  CSearchAdvancedListView* list = List();
  if (!list) return;
  if (!onlyCalendar) {
    list->DeleteAllItems();
    criteria_.clear();
  } else if (hasCalendarField_) {
    if (SearchCriterionItem* item = FindCriterion(calendarKey_)) {
      criteria_.erase(calendarKey_);
      list->DeleteItem(list->FindItem(item));
    }
  }
  OnSelectionChanged();
}

// ---------------------------------------------------------------- the calendar's dates

void CSearchAdvancedDlg::SyncCalendarDates(bool always) {
  if (!host_) return;
  if (!always) {
    bool calendar = false;
    host_->IsCalendarMode(calendar);
    if (!calendar) return;
  }
  std::vector<catalog::CCalendarDateRange> ranges;
  host_->GetScope(nullptr, nullptr, &ranges);
  SYSTEMTIME start{}, end{};
  if (ranges.empty() || !Span(ranges, start, end)) return;
  app::COptions* options = host_->GetOptions();
  if (!options) return;
  int group = 0, code = 0;
  {
    auto calendar = options->GetCalendarViewOptions();
    group = calendar.Access()->groupName;
    code = calendar.Access()->tagName;
  }
  // The field is looked up again when the options name another one. A failed lookup leaves the
  // remembered field as it was.
  if (!hasCalendarField_ || group != calendarGroup_ || code != calendarCode_) {
    MetadataField* field = FindSearchField(group, code);
    if (!field) return;
    calendarGroup_ = group;
    calendarCode_ = code;
    calendarKey_ = field->fieldSetFieldId;
    hasCalendarField_ = true;
  }
  // A criterion already listed for this field is updated in place, also when it was added through
  // the picker, since the map has one entry per field.
  SearchCriterionItem* item = FindCriterion(calendarKey_);
  std::unique_ptr<SearchCriterionItem> made;
  if (!item) {
    MetadataField* field = FindSearchField(group, code);
    auto criterion = field ? CSearchProperty::Make(host_->GetDataManager(), group, field) : nullptr;
    if (!criterion) return;
    // A new item stays owned here until its kind is checked and its dates are set, so a return in
    // between leaves neither a row nor a map entry.
    made = std::make_unique<SearchCriterionItem>(std::move(criterion));
    item = made.get();
  }
  // Only a date criterion takes the calendar's dates.
  if (item->criterion->GetKind() != kCriterionDate) return;
  auto& date = static_cast<CDateSearchProperty&>(*item->criterion);
  date.lower = start;
  date.upper = end;
  date.SetOperator(catalog::kPhraseBetween);
  date.NormalizeRange();
  item->sentenceMade = false;
  if (made) {
    if (!List()->InsertCriterion(std::move(made))) return;
    criteria_[calendarKey_] = item;
  }
  List()->viewport()->update();
}

// ---------------------------------------------------------------- the request

int CSearchAdvancedDlg::FillRequest(CSearchRecord& request) {
  CSearchAdvancedListView* list = List();
  // Text still being typed in an open editor is stored first, so that it counts in the test for
  // empty values and in the phrase.
  list->CommitEditors();
  if (list->GetItemCount() == 0) return 1;
  std::vector<catalog::CDBQueryPhraseRec> phrases;
  // Going from the bottom up lets a row be deleted without shifting those still to be visited. The
  // phrases therefore come out in reverse list order.
  for (int row = list->GetItemCount() - 1; row >= 0; --row) {
    SearchCriterionItem* item = list->GetItem(row);
    CSearchProperty& c = *item->criterion;
    const int kind = c.GetKind();
    const bool empty = ((kind == kCriterionText || kind == kCriterionLongText) &&
                        static_cast<CStringSearchProperty&>(c).text.empty()) ||
                       ((kind == kCriterionList || kind == kCriterionMultiList) &&
                        static_cast<CListSearchProperty&>(c).ids.empty());
    if (empty) {
      const std::string question = foundation::FormatResString(
          kNoValueString, CSearchAdvancedListView::GetLabel(*item).c_str());
      const int answer =
          ui::MessageBox(this, question, {}, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
      if (answer == ui::IDNO) {
        Forget(item);
        list->DeleteItem(row);
        OnSelectionChanged();
        continue;
      }
      if (answer != ui::IDYES) {
        // Nothing is searched; the criterion's value editor opens instead.
        list->EnsureVisible(row);
        // ZoneRect depends on the scroll offset and on the rectangles last composed, so the row is
        // scrolled into view and composed before the click point is taken.
        list->Compose();
        list->ClickAt(list->ZoneRect(row, CSearchAdvancedListView::kFirstZone).topLeft());
        return 0;
      }
    }
    catalog::CDBQueryPhraseRec phrase;
    // An empty criterion kept with Yes also gets here, and the result of AddToQuery decides
    // whether its phrase is used.
    if (c.AddToQuery(&phrase) == 1) phrases.push_back(std::move(phrase));
  }
  // The phrases are gathered aside until here, so a return of 0 leaves the request as it was,
  // though rows dropped with No stay dropped.
  request.phrases.insert(request.phrases.end(), phrases.begin(), phrases.end());
  return 1;
}
