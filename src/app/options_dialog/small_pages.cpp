// The small pages of the Options dialog: the preview, the folders and categories trees, the
// calendar and file management.
#include "app/options_dialog/options_pages.h"
#include "foundation/registry/reg_key.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace app {

// ---------------------------------------------------------------- preview

namespace {

using Preview = COptionsNewUIDlg;

// The ids used here are the ones the constructor binds and DoDataExchange exchanges; a control
// added here without either is shown but never loaded or saved by this class.
ui::DialogTemplate PreviewTemplate() {
  using namespace ui::tpl;
  return Template(Preview::kPageId)
      .Child()
      .Row(Group("延遲(&Preview)").Row(Slider(Preview::kDelayId).Range(0, 99).Stretch()))
      .Row(Group("大小(&S)").Row(DropList(Preview::kSizeId).Chars(16), Stretch()))
      .Row(Check(Preview::kClipsId, "預覽音效和視訊片段(&P)"))
      .Row(Check(Preview::kAutoPlayId, "自動播放音效和視訊片段(&A)"))
      .Row(Check(Preview::kPlaceHolderId, "即時圖像預覽(&I)"))
      .Row(Stretch());
}

// Load adds these in order and kSizeId is bound by list index, so a new entry belongs at the end:
// inserting one earlier would shift what stored numbers select.
const char* const kSizes[] = {"完整大小", "1\\2", "1\\4", "1\\8", "自動"};

}  // namespace

COptionsNewUIDlg::COptionsNewUIDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(PreviewTemplate(), kTitleId, context.options) {
  using G = CBrowserOptions;
  const auto browser = &COptions::GetBrowserOptions;
  SetChangeBits(kChangeBit);
  // These three need no code in Load or Save beyond the base calls. The delay and auto-play are
  // left out because one is scaled by ten and the other lives outside the option groups.
  Bind(kClipsId, Shown::kCheck, browser, &G::previewMCI, 1);
  Bind(kSizeId, Shown::kListIndex, browser, &G::previewMode, 4);
  Bind(kPlaceHolderId, Shown::kCheck, browser, &G::showPreviewPlaceHolder, 0);
}

bool COptionsNewUIDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(kDelayId)) {
    // Positions 0 to 99 stand for 0 to 990 ms, and a tick every 10 positions marks each 100 ms.
    slider->SetRange(0, 99);
    slider->SetTicFreq(10);
  }
  return true;
}

void COptionsNewUIDlg::DoDataExchange(ui::DataExchange& dx) {
  COptionsDlgTemplate::DoDataExchange(dx);
  // Only the two unbound controls are exchanged here; the members hold the slider position and a 0
  // or 1, not the stored milliseconds.
  dx.Slider(kDelayId, delayPos_);
  dx.Check(kAutoPlayId, autoPlay_);
}

void COptionsNewUIDlg::Load() {
  // The list is filled before the base Load so that the bound index has an entry to select. The
  // count check keeps a second Load from adding the five texts again.
  if (auto* list = GetDlgItem<ui::ComboBox>(kSizeId); list && list->GetCount() == 0)
    for (const char* text : kSizes) list->AddString(text);
  COptionsDlgTemplate::Load();
  // The unscaled value is kept beside the position, because Save compares in milliseconds, not in
  // slider steps.
  loadedDelay_ = Read(GetOptions()->GetBrowserOptions(), &CBrowserOptions::previewDelay);
  delayPos_ = loadedDelay_ / 10;
  foundation::RegKey media;
  media.OpenRead(HKEY_CURRENT_USER, kMediaKey);
  // A missing value reads as 0, and any nonzero number becomes 1, so the later comparison with the
  // check box state is between 0 and 1 only.
  autoPlay_ = loadedAutoPlay_ = media.GetDWORD(kAutoPlayValue, 0) != 0 ? 1 : 0;
}

void COptionsNewUIDlg::Save() {
  COptionsDlgTemplate::Save();
  WriteIfChanged(GetOptions()->GetBrowserOptions(), &CBrowserOptions::previewDelay, delayPos_ * 10,
                 loadedDelay_);
  // The key is opened for writing only after a real change. This value bypasses the option groups,
  // so the page reports the change itself with MarkChanged.
  if (autoPlay_ != loadedAutoPlay_) {
    foundation::RegKey media;
    media.Open(HKEY_CURRENT_USER, kMediaKey);
    media.SetDWORD(kAutoPlayValue, static_cast<DWORD>(autoPlay_));
    MarkChanged();
  }
}

void COptionsNewUIDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  // Position 1 means 10 ms. The loaded values stay as they are, so a later Save still sees the
  // defaults as changes where they differ.
  delayPos_ = 1;
  autoPlay_ = 0;
  // Pushes the two members into the slider and check box through DoDataExchange.
  UpdateData(false);
}

// ---------------------------------------------------------------- folders and categories

namespace {

// The easy select boxes use ids from the shared base page, which lets CTreeOptionsPage handle them
// for both trees. The blank label indents the tooltip box under the box it depends on.
ui::DialogTemplate FolderTemplate() {
  using namespace ui::tpl;
  using Trees = COptionsFolderDlg;
  return Template(Trees::kPageId)
      .Child()
      .Row(Check(kEasySelectId, "顯示簡易選取(&E)"))
      .Row(Label("    "), Check(kEasySelectTooltipId, "啟用簡易選取工具提示(&T)"), Stretch())
      .Row(Check(Trees::kArchivesId, "在資料夾中顯示壓縮檔(&S)"))
      .Row(Check(Trees::kConfirmMoveId, "在資料夾檢視確認拖放(&Trees)"))
      .Row(Check(Trees::kOverlayId, "顯示排除的資料夾重疊(&O)"))
      .Row(Stretch());
}

// Same pair of easy select ids as the folders page, but the settings behind them are the category
// tree's own, chosen by the bindings in the constructor.
ui::DialogTemplate CategoriesTemplate() {
  using namespace ui::tpl;
  using Trees = COptionsCategoriesDlg;
  return Template(Trees::kPageId)
      .Child()
      .Row(Check(Trees::kConfirmAssignedId, "類別若有指定項目則確認(&A)"))
      .Row(Check(Trees::kConfirmSubCategoriesId, "類別中若有子類別則確認(&C)"))
      .Row(Check(Trees::kConfirmFileRemovalId, "檔案若有指定類別則確認(&F)"))
      .Row(Check(kEasySelectId, "顯示簡易選取(&E)"))
      .Row(Label("    "), Check(kEasySelectTooltipId, "啟用簡易選取工具提示"), Stretch())
      .Row(Stretch());
}

}  // namespace

// ---------------------------------------------------------------- both trees

const ui::MessageMap& CTreeOptionsPage::BaseMap() {
  // Built once on the first call and chained to the base map, so messages not listed here still
  // reach the base page's handlers.
  static const auto map =
      ui::MessageMap::For<CTreeOptionsPage>(COptionsDlgTemplate::BaseMap())
          .Notify(kEasySelectId, ui::BN_CLICKED, &CTreeOptionsPage::OnEasySelect);
  return map;
}

// The tooltip box can be enabled or disabled only once the base Load has fetched the easy select
// value.
void CTreeOptionsPage::Load() {
  COptionsDlgTemplate::Load();
  EnableTooltip();
}

void CTreeOptionsPage::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  // The defaults may have switched easy select, and no click arrives to report it, so the
  // dependent box is refreshed here.
  EnableTooltip();
}

void CTreeOptionsPage::OnEasySelect() {
  // EnableTooltip looks at the bound value, not at the control. Without this transfer it would
  // still see the state from before the click.
  UpdateData(true);
  EnableTooltip();
}

// Relies on the derived page having bound kEasySelectId, as both tree pages do. Disabling the
// tooltip box leaves its own value alone, so it returns unchanged when easy select is switched on
// again.
void CTreeOptionsPage::EnableTooltip() {
  EnableDlgItem(kEasySelectTooltipId, Value(kEasySelectId) != 0);
}

// ---------------------------------------------------------------- folders

COptionsFolderDlg::COptionsFolderDlg(const OptionsPageContext& context)
    : CTreeOptionsPage(FolderTemplate(), kTitleId, context.options) {
  using G = CFolderTreeOptions;
  const auto tree = &COptions::GetFolderTreeOptions;
  SetChangeBits(kChangeBit);
  Bind(kEasySelectId, Shown::kCheck, tree, &G::easySelect, 1);
  Bind(kEasySelectTooltipId, Shown::kCheck, tree, &G::easySelectTooltip, 1);
  Bind(kConfirmMoveId, Shown::kCheck, tree, &G::confirmMove, 1);
  // Shown with the folder tree but stored in the browser options, hence the different getter from
  // its neighbours.
  Bind(kArchivesId, Shown::kCheck, &COptions::GetBrowserOptions,
       &CBrowserOptions::showArchivesInTree, 0);
  Bind(kOverlayId, Shown::kCheck, tree, &G::showExcludedOverlay, 1);
}

// ---------------------------------------------------------------- categories

COptionsCategoriesDlg::COptionsCategoriesDlg(const OptionsPageContext& context)
    : CTreeOptionsPage(CategoriesTemplate(), kTitleId, context.options) {
  using G = CCategoryTreeOptions;
  const auto tree = &COptions::GetCategoryTreeOptions;
  SetChangeBits(kChangeBit);
  // The three confirmations are independent of each other; only the easy select pair below is
  // linked, through EnableTooltip.
  Bind(kConfirmAssignedId, Shown::kCheck, tree, &G::confirmDelWithAssigned, 1);
  Bind(kConfirmSubCategoriesId, Shown::kCheck, tree, &G::confirmDelWithSubDirs, 1);
  Bind(kConfirmFileRemovalId, Shown::kCheck, tree, &G::confirmFileRemoval, 1);
  Bind(kEasySelectId, Shown::kCheck, tree, &G::easySelect, 1);
  Bind(kEasySelectTooltipId, Shown::kCheck, tree, &G::easySelectTooltip, 1);
}

// ---------------------------------------------------------------- calendar

namespace {

using Calendar = COptionsCalendarDlg;

// Each Group() on a radio starts a new set: date type, filter and clock. Without these marks the
// sets would run together, and choosing in one could clear a choice in another.
ui::DialogTemplate CalendarTemplate() {
  using namespace ui::tpl;
  return Template(Calendar::kPageId)
      .Child()
      .Row(Group("日期類型")
               .Row(Radio(Calendar::kDatabaseDateId, "資料庫日期(&Calendar)").Group())
               .Row(Radio(Calendar::kExifDateId, "元資料 (Exif) 日期(&M)"))
               .Row(Radio(Calendar::kModifiedDateId, "檔案修改日期(&F)"))
               .Row(Radio(Calendar::kCreatedDateId, "檔案建立日期(&F)")))
      .Row(Group("篩選")
               .Row(Radio(Calendar::kFileListFiltersId, "套用檔案清單篩選(&A)").Group())
               .Row(Radio(Calendar::kMediaOnlyId, "只顯示圖像和媒體檔案(&S)"),
                    Label("(不包括資料夾)"), Stretch()))
      .Row(Group("每週的起始日(&W)").Row(DropList(Calendar::kStartOfWeekId).Chars(12), Stretch()))
      .Row(Group("時鐘格式")
               .Row(Radio(Calendar::k12HourId, "&12 小時制").Group())
               .Row(Radio(Calendar::k24HourId, "&24 小時制")))
      .Row(Stretch());
}

// startOfWeek_ is the index in this list: 0 is Sunday, 1 Monday, 6 Saturday.
const char* const kDays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

}  // namespace

COptionsCalendarDlg::COptionsCalendarDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(CalendarTemplate(), kTitleId, context.options) {
  using G = CCalendarViewOptions;
  const auto calendar = &COptions::GetCalendarViewOptions;
  SetChangeBits(kChangeBit);
  // Bound to members instead of controls, so the base class never touches the radios or the list.
  // ShowMembers carries values to the controls; the click handlers and Save carry them back.
  Bind(startOfWeek_, calendar, &G::startOfWeek, 0);
  Bind(group_, calendar, &G::groupName, 2);
  Bind(tag_, calendar, &G::tagName, 18);
  Bind(filters_, calendar, &G::useFileListFilters, 0);
  Bind(clock24_, calendar, &G::use24HourClock, 0);
}

const ui::MessageMap& COptionsCalendarDlg::BaseMap() {
  // The ranges work only while the ids of each radio set run together from the first to the last
  // named here. The clock radios have no entry, as Save reads them directly.
  static const auto map =
      ui::MessageMap::For<Calendar>(COptionsDlgTemplate::BaseMap())
          .NotifyRange(kDatabaseDateId, kCreatedDateId, ui::BN_CLICKED, &Calendar::OnDateType)
          .NotifyRange(kFileListFiltersId, kMediaOnlyId, ui::BN_CLICKED, &Calendar::OnFilter)
          .Notify(kStartOfWeekId, ui::CBN_SELCHANGE, &Calendar::OnStartOfWeek);
  return map;
}

void COptionsCalendarDlg::Load() {
  // Days must be in the list before ShowMembers selects one; the count check prevents duplicates
  // on a repeated Load.
  if (auto* list = GetDlgItem<ui::ComboBox>(kStartOfWeekId); list && list->GetCount() == 0)
    for (const char* day : kDays) list->AddString(day);
  COptionsDlgTemplate::Load();
  ShowMembers();
}

// A stored pair that none of the radios stands for leaves them all unchecked; it is kept.
void COptionsCalendarDlg::ShowMembers() {
  if (auto* list = GetDlgItem<ui::ComboBox>(kStartOfWeekId)) list->SetCurSel(startOfWeek_);
  for (const DateField& field : kDateFields)
    CheckDlgButton(field.radio, field.group == group_ && field.tag == tag_ ? 1 : 0);
  // Unlike the date radios, these pairs have just two states, so exactly one of each is checked:
  // clock24_ 0 selects the 12-hour radio, nonzero the 24-hour one.
  CheckRadioButton(kFileListFiltersId, kMediaOnlyId, filters_ ? kFileListFiltersId : kMediaOnlyId);
  CheckRadioButton(k12HourId, k24HourId, clock24_ ? k24HourId : k12HourId);
}

void COptionsCalendarDlg::Save() {
  // Must come before the base Save, which writes the bound member; read afterwards, a new clock
  // choice would miss this save.
  clock24_ = IsDlgButtonChecked(k24HourId) != 0 ? 1 : 0;
  COptionsDlgTemplate::Save();
}

void COptionsCalendarDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  // The base class resets the bound members only, so the controls have to be brought in line
  // afterwards.
  ShowMembers();
}

// Group and tag are taken together from the matching table row, so the pair stays consistent. An
// id outside the table changes neither.
void COptionsCalendarDlg::OnDateType(UINT id) {
  for (const DateField& field : kDateFields)
    if (field.radio == id) {
      group_ = field.group;
      tag_ = field.tag;
    }
}

void COptionsCalendarDlg::OnFilter(UINT id) {
  filters_ = id == kFileListFiltersId ? 1 : 0;
}

// A list without a selection reports a negative index, which is ignored so that the previous day
// stays.
void COptionsCalendarDlg::OnStartOfWeek() {
  if (auto* list = GetDlgItem<ui::ComboBox>(kStartOfWeekId); list && list->GetCurSel() >= 0)
    startOfWeek_ = list->GetCurSel();
}

// ---------------------------------------------------------------- file management

namespace {

using FileMgmt = COptionsNewFileMgmtDlg;
using G = CFileOperationOptions;

ui::DialogTemplate FileMgmtTemplate() {
  using namespace ui::tpl;
  return Template(FileMgmt::kPageId)
      .Child()
      .Row(Check(FileMgmt::kConfirmFolderId, "資料夾移除確認(&L)"))
      .Row(Check(FileMgmt::kConfirmFileId, "檔案移除確認(&C)"))
      .Row(Check(FileMgmt::kConfirmReadOnlyId, "唯讀檔更名及移除確認(&C)"))
      .Row(Check(FileMgmt::kClickToRenameId, "編輯檔名(&N)"))
      .Row(Check(FileMgmt::kRecycleBinId, "使用資源回收筒(&U)"))
      .Row(Group("覆蓋相同檔案")
               .Row(Radio(FileMgmt::kAskId, "詢問(&A)").Group(),
                    Radio(FileMgmt::kRenameId, "更名(&E)"), Radio(FileMgmt::kReplaceId, "取代(&P)"),
                    Radio(FileMgmt::kSkipId, "略過(&)"), Stretch()))
      .Row(Label("分割字母(&H):"), Edit(FileMgmt::kSeparatorId).Chars(3), Stretch())
      .Row(Stretch());
}

}  // namespace

COptionsNewFileMgmtDlg::COptionsNewFileMgmtDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(FileMgmtTemplate(), kTitleId, context.options) {
  // The separator has no binding, since it needs checking before it is stored; OnInitDialog, Load,
  // Save and Validate deal with it.
  const auto files = &COptions::GetFileOperationOptions;
  SetChangeBits(kChangeBit);
  Bind(kConfirmFolderId, Shown::kCheck, files, &G::confirmDirectoryDelete, 1);
  Bind(kConfirmReadOnlyId, Shown::kCheck, files, &G::confirmReadOnly, 1);
  Bind(kConfirmFileId, Shown::kCheck, files, &G::confirmDelete, 1);
  Bind(kRecycleBinId, Shown::kCheck, files, &G::useRecycleBin, 1);
  // One binding serves all four collision radios, named by the first of the set.
  Bind(kAskId, Shown::kRadio, &COptions::GetMoveCopyOptions, &CMoveCopyOptions::collideAction, 0);
  Bind(kClickToRenameId, Shown::kCheck, &COptions::GetFileListOptions,
       &CFileListOptions::clickToRename, 1);
}

const ui::MessageMap& COptionsNewFileMgmtDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<FileMgmt>(COptionsDlgTemplate::BaseMap())
                              .Notify(kSeparatorId, ui::EN_CHANGE, &FileMgmt::OnSeparatorChange);
  return map;
}

// Accepts exactly one byte that SanitizeSeparator returns unchanged, so the page and the option
// group share one rule. Empty text fails on length, and so does a character encoded in several
// bytes.
bool COptionsNewFileMgmtDlg::IsValidSeparatorText(const std::string& text) {
  if (text.size() != 1) return false;
  // Without the cast, a byte such as 0xE9 could become -23 where char is signed, instead of 233.
  const auto code = static_cast<unsigned char>(text[0]);
  return CFileOperationOptions::SanitizeSeparator(code) == code;
}

bool COptionsNewFileMgmtDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  if (auto* edit = GetDlgItem<ui::Edit>(kSeparatorId)) {
    // Limits typing to one character, but the field can still be emptied, so validation remains
    // necessary.
    edit->LimitText(1);
    // The group keeps only valid separators, so showing the stored one warns of nothing.
    edit->SetWindowText(std::string(1, static_cast<char>(loadedSeparator_)));
  }
  return true;
}

// Fetches the separator without touching the edit. OnInitDialog shows it, so this has to run
// before that point.
void COptionsNewFileMgmtDlg::Load() {
  COptionsDlgTemplate::Load();
  loadedSeparator_ = Read(GetOptions()->GetFileOperationOptions(), &G::renameSeparator);
}

void COptionsNewFileMgmtDlg::Save() {
  COptionsDlgTemplate::Save();
  // Validate kept the page on anything else; a page saved without it keeps the stored one.
  const std::string text = GetDlgItemText(kSeparatorId);
  // The first byte goes through unsigned char before it becomes an int, matching the code that was
  // checked: '-' is stored as 45.
  if (IsValidSeparatorText(text))
    WriteIfChanged(GetOptions()->GetFileOperationOptions(), &G::renameSeparator,
                   static_cast<int>(static_cast<unsigned char>(text[0])), loadedSeparator_);
}

// Returning false reports the page as invalid, after the warning has put the user back in the
// field.
bool COptionsNewFileMgmtDlg::Validate() {
  if (IsValidSeparatorText(GetDlgItemText(kSeparatorId))) return true;
  ShowInvalidSeparator();
  return false;
}

// Runs on each text change, so emptying the field to retype also brings up the warning.
void COptionsNewFileMgmtDlg::OnSeparatorChange() {
  if (!IsValidSeparatorText(GetDlgItemText(kSeparatorId))) ShowInvalidSeparator();
}

void COptionsNewFileMgmtDlg::ShowInvalidSeparator() {
  // The focus moves after the message box closes. Selecting the whole text then lets the next key
  // replace the rejected one.
  ui::MessageBox(this, kInvalidSeparatorText, 0, ui::MB_ICONWARNING);
  if (auto* edit = GetDlgItem<ui::Edit>(kSeparatorId)) {
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
  }
}

}  // namespace app
