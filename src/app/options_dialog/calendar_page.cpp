/*
 * Edits the calendar view's date source, filter rule, first weekday and clock format. The values
 * are bound as plain members, not as controls, so the page moves them to and from the screen
 * itself. ShowMembers paints the controls from the members after Load and SetDefaults, and the
 * click handlers write changes back at once. The clock radios have no handler and are read in
 * Save.
 */
#include "app/options_dialog/options_pages.h"
#include "ui/controls/combo_box.h"

namespace app {
namespace {

using D = COptionsCalendarDlg;

ui::DialogTemplate CalendarTemplate() {
  using namespace ui::tpl;
  return Template(D::kPageId)
      .Child()
      .Row(Group("日期類型")
               .Row(Radio(D::kDatabaseDateId, "資料庫日期(&D)").Group())
               .Row(Radio(D::kExifDateId, "元資料 (Exif) 日期(&M)"))
               .Row(Radio(D::kModifiedDateId, "檔案修改日期(&F)"))
               .Row(Radio(D::kCreatedDateId, "檔案建立日期(&F)")))
      .Row(Group("篩選")
               .Row(Radio(D::kFileListFiltersId, "套用檔案清單篩選(&A)").Group())
               .Row(Radio(D::kMediaOnlyId, "只顯示圖像和媒體檔案(&S)"), Label("(不包括資料夾)"),
                    Stretch()))
      .Row(Group("每週的起始日(&W)").Row(DropList(D::kStartOfWeekId).Chars(12), Stretch()))
      .Row(Group("時鐘格式")
               .Row(Radio(D::k12HourId, "&12 小時制").Group())
               .Row(Radio(D::k24HourId, "&24 小時制")))
      .Row(Stretch());
}

// The position in this array is the stored startOfWeek number: 0 is 星期日 and 1 is 星期一. Reordering
// the entries would change the meaning of saved settings.
const char* const kDays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

}  // namespace

COptionsCalendarDlg::COptionsCalendarDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(CalendarTemplate(), kTitleId, context.options) {
  using G = CCalendarViewOptions;
  const auto calendar = &COptions::GetCalendarViewOptions;
  SetChangeBits(kChangeBit);
  Bind(startOfWeek_, calendar, &G::startOfWeek, 0);
  // The pair 1 and 11 is the one kDateFields gives for kCreatedDateId, and it matches the members'
  // initial values.
  Bind(group_, calendar, &G::groupName, 1);
  Bind(tag_, calendar, &G::tagName, 11);
  Bind(filters_, calendar, &G::useFileListFilters, 0);
  Bind(clock24_, calendar, &G::use24HourClock, 0);
}

const ui::MessageMap& COptionsCalendarDlg::BaseMap() {
  // The ranges rely on consecutive ids, 3150 to 3153 for the date types and 3281 to 3282 for the
  // filters. A new radio numbered outside them would not reach its handler.
  static const auto map =
      ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
          .NotifyRange(kDatabaseDateId, kCreatedDateId, ui::BN_CLICKED, &D::OnDateType)
          .NotifyRange(kFileListFiltersId, kMediaOnlyId, ui::BN_CLICKED, &D::OnFilter)
          .Notify(kStartOfWeekId, ui::CBN_SELCHANGE, &D::OnStartOfWeek);
  return map;
}

void COptionsCalendarDlg::Load() {
  // Filled only while empty, so loading again does not repeat the days, and before ShowMembers,
  // which selects by index.
  if (auto* list = GetDlgItem<ui::ComboBox>(kStartOfWeekId); list && list->GetCount() == 0)
    for (const char* day : kDays) list->AddString(day);
  COptionsDlgTemplate::Load();
  ShowMembers();
}

// A stored pair that none of the radios stands for leaves them all unchecked; it is kept.
void COptionsCalendarDlg::ShowMembers() {
  if (auto* list = GetDlgItem<ui::ComboBox>(kStartOfWeekId)) list->SetCurSel(startOfWeek_);
  // Each radio is set on its own, because CheckRadioButton would have to check one of them. The
  // pair 8 and 61 checks kExifDateId and clears the other three.
  for (const DateField& field : kDateFields)
    CheckDlgButton(field.radio, field.group == group_ && field.tag == tag_ ? 1 : 0);
  CheckRadioButton(kFileListFiltersId, kMediaOnlyId, filters_ ? kFileListFiltersId : kMediaOnlyId);
  CheckRadioButton(k12HourId, k24HourId, clock24_ ? k24HourId : k12HourId);
}

void COptionsCalendarDlg::Save() {
  // Must come before the base Save, which works from the bound member and not from the radios.
  clock24_ = IsDlgButtonChecked(k24HourId) != 0 ? 1 : 0;
  COptionsDlgTemplate::Save();
}

void COptionsCalendarDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  ShowMembers();
}

void COptionsCalendarDlg::OnDateType(UINT id) {
  // Group and tag change together, so the members never hold half of one field and half of
  // another.
  for (const DateField& field : kDateFields)
    if (field.radio == id) {
      group_ = field.group;
      tag_ = field.tag;
    }
}

void COptionsCalendarDlg::OnFilter(UINT id) {
  filters_ = id == kFileListFiltersId ? 1 : 0;
}

void COptionsCalendarDlg::OnStartOfWeek() {
  // Without a selection the index is negative and the earlier day is kept.
  if (auto* list = GetDlgItem<ui::ComboBox>(kStartOfWeekId); list && list->GetCurSel() >= 0)
    startOfWeek_ = list->GetCurSel();
}

}  // namespace app
