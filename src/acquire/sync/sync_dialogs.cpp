/*
 * Holds the user's side of synchronisation: a wizard that gathers a new folder synchronisation,
 * small dialogs for its options, name and schedule, and a list that edits, renames, resets or
 * removes saved ones. The wizard's pages share the wizard's rules, name and run choices and save
 * nothing themselves; the caller acts on them after a finish. One options form serves both the
 * wizard page and the edit dialog. For a folder synchronisation the list keeps a catalog record, a
 * settings file and a scheduled task in step, all tied together by the name.
 */
#include "acquire/sync/sync_dialogs.h"

#include <QFont>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "acquire/sync/card_records.h"
#include "acquire/wizard/acquire_sync_pages.h"
#include "catalog/storage/records.h"
#include "frames/help_file.h"
#include "frames/sync_profile.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "platform/folders.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "platform/volume_serial.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/edit.h"
#include "ui/dialog_template.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace acquire {
namespace {

namespace fs = std::filesystem;

constexpr UINT kStringRemove = 3, kStringScheduleTitle = 12, kStringScheduleSubTitle = 13;
constexpr UINT kStringNameInUse = 53, kStringOptionsTitle = 876, kStringOptionsSubTitle = 877;
constexpr UINT kStringDestinationTitle = 879, kStringSourceTitle = 880;
constexpr UINT kStringDefaultName = 1504, kStringNameExists = 1521;
constexpr UINT kHelpOptions = 14150, kHelpFinish = 14000, kHelpFolders = 14100, kHelpCards = 14530;
// The limit given to utf8::Cut for folder paths and names, whether typed or handed in.
constexpr std::size_t kPathChars = 259;
// The value of a push or pull flag that was not set. The pair tells the kinds apart: push 1 with
// pull unset is a folder synchronisation, both unset is a card.
constexpr std::uint8_t kUnset = catalog::kFlagUnset;

// The windows on screen now, as handed out by Showing and Running. They own nothing; a dialog
// enters itself at the end of OnInitDialog, the wizard for the length of DoModal.
CSyncWizard* g_wizard = nullptr;
CSyncSettingsDiag* g_settings = nullptr;
CSyncRename* g_rename = nullptr;
CSyncMainSettings* g_main = nullptr;
CSyncScheduleDlg* g_schedule = nullptr;

bool IsFolderRecord(const catalog::CDBSyncDeviceRec& d) {
  return d.push == 1 && d.pull == kUnset;
}

bool IsCardRecord(const catalog::CDBSyncDeviceRec& d) {
  return d.push == kUnset && d.pull == kUnset;
}

// Returns copies, so a caller may change or delete records in the catalog while going through
// them. Without a session, or when the list cannot be read, the result is empty, which callers
// cannot tell from a catalog with no records.
std::vector<catalog::CDBSyncDeviceRec> ReadRecords(CDatabaseSession* session) {
  std::vector<catalog::CDBSyncDeviceRec> out;
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> list;
  if (!session || !session->GetSyncDeviceList(list)) return out;
  for (catalog::CDBSyncDeviceRec* d = list.GetFirst(); d; d = list.GetNext()) out.push_back(*d);
  return out;
}

// The wizard page and the edit dialog both take their rows from here, so SyncOptionsForm finds the
// same control ids in either. A new option needs a row here as well as a line in the form's Show
// and Read.
void AddOptionRows(ui::DialogTemplate& t) {
  using namespace ui::tpl;
  using F = SyncOptionsForm;
  t.Row(Label("來源資料夾(&S):"))
      .Row(Edit(F::kSourceId).Chars(40).Stretch(), Push(F::kSourceBrowseId, "..."))
      .Row(Label("目的資料夾(&D):"))
      .Row(Edit(F::kDestinationId).Chars(40).Stretch(), Push(F::kDestinationBrowseId, "..."))
      .Row(Check(F::kStopOnErrorsId, "精靈遇到錯誤時停止(&E)"))
      .Row(Check(F::kReportId, "工作完成時通知我(&R)"))
      .Row(Check(F::kReplaceOldId, "自動取代舊檔案(&A)"))
      .Row(Check(F::kDetailedLogId, "記錄同步的詳細資料(&L)"),
           Push(F::kLogLocationId, "記錄檔位置(&O)..."))
      .Row(Group("目的地的檔案比來源的檔案新時"))
      .Row(Radio(F::kAskId, "詢問我(&K)").Group())
      .Row(Radio(F::kReplaceId, "一律取代(&P)"))
      .Row(Radio(F::kSkipId, "略過此檔案(&F)"));
}

ui::DialogTemplate WelcomeTemplate() {
  using namespace ui::tpl;
  return Template(CSyncWelcome::kTemplateId)
      .Row(Label(resources::LoadString(CSyncWelcome::kTitleId), CSyncWelcome::kTitleId))
      .Row(Label("此精靈可讓您將一個資料夾同步到網路磁碟機、其他電腦或外接磁碟上的資料夾。"))
      .Row(Label("您可以立即執行同步，或依排程自動執行。"))
      .Row(Stretch())
      .Row(Label("按一下 [下一步] 繼續。"));
}

ui::DialogTemplate OptionsTemplate() {
  auto t = ui::tpl::Template(CSyncSettings::kTemplateId);
  AddOptionRows(t);
  return t;
}

ui::DialogTemplate FinishTemplate() {
  using namespace ui::tpl;
  return Template(SyncFinish::kTemplateId)
      .Row(Label("同步名稱(&N):"), Edit(SyncFinish::kNameId).Chars(32).Stretch())
      .Row(Check(SyncFinish::kRunNowId, "立即執行同步(&R)"))
      .Row(Check(SyncFinish::kScheduleId, "排程同步(&S)"))
      .Row(Stretch());
}

ui::DialogTemplate SettingsDialogTemplate() {
  using namespace ui::tpl;
  using D = CSyncSettingsDiag;
  // The buttons carry the dialog's own ids and not the standard ones, so the message map has to
  // route them and a caller has to compare the result with kOkId, not ui::IDOK.
  auto t = Template(D::kTemplateId, "編輯同步");
  AddOptionRows(t);
  t.Row(Stretch(), DefPush(D::kOkId, "確定"), Push(D::kCancelId, "取消"),
        Push(D::kHelpId, "說明(&H)"));
  return t;
}

ui::DialogTemplate RenameTemplate() {
  using namespace ui::tpl;
  return Template(CSyncRename::kTemplateId, "重新命名同步")
      .Row(Label("新名稱(&N):"), Edit(CSyncRename::kNameId).Chars(32).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

ui::DialogTemplate MainTemplate(UINT id) {
  using namespace ui::tpl;
  using D = CSyncMainSettings;
  constexpr DWORD kList = ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS;
  // One layout serves both kinds of list. The first button keeps its id and changes its meaning
  // with the kind, schedule or reset, which OnFirstButton tells apart again.
  const bool folders = id == D::kFolderTemplateId;
  return Template(id, folders ? "編輯同步" : "編輯記憶卡同步")
      .Row(ListView(D::kListId, kList).Chars(40).Lines(10).Stretch(),
           Column()
               .Row(Push(D::kScheduleId, folders ? "排程(&S)..." : "重設(&R)"))
               .Row(Push(D::kEditId, "編輯(&E)..."))
               .Row(Push(D::kRenameId, "重新命名(&N)..."))
               .Row(Push(D::kRemoveId, "移除(&M)"))
               .Row(Push(D::kHelpId, "說明(&H)"))
               .Row(Stretch())
               .Row(Push(ui::IDCANCEL, "關閉")));
}

ui::DialogTemplate ScheduleTemplate(const std::string& name) {
  using namespace ui::tpl;
  using D = CSyncScheduleDlg;
  auto t = Template(D::kTemplateId, name);
  t.Row(Radio(D::kDailyId, "每天(&D)").Group()).Row(Radio(D::kWeeklyId, "每週的這幾天(&W):"));
  // The order is fixed: the box at kFirstDayId + n stands for bit n of the schedule's days, so
  // Monday is bit 0 and Sunday bit 6.
  static const char* const kDays[] = {"星期一", "星期二", "星期三", "星期四",
                                      "星期五", "星期六", "星期日"};
  t.Row(Check(D::kFirstDayId, kDays[0]), Check(D::kFirstDayId + 1, kDays[1]),
        Check(D::kFirstDayId + 2, kDays[2]), Check(D::kFirstDayId + 3, kDays[3]));
  t.Row(Check(D::kFirstDayId + 4, kDays[4]), Check(D::kFirstDayId + 5, kDays[5]),
        Check(D::kFirstDayId + 6, kDays[6]));
  t.Row(Label("時間(&T):"), Edit(D::kHourId).Chars(3), Label(":"), Edit(D::kMinuteId).Chars(3),
        Stretch());
  t.Buttons({ui::IDOK, ui::IDCANCEL});
  return t;
}

void TitleFont(QWidget* title) {
  if (!title) return;
  QFont font = title->font();
  font.setFamily("Verdana");
  font.setPointSize(11);
  font.setBold(true);
  title->setFont(font);
}

}  // namespace

// ---------------------------------------------------------------- helpers

SyncProfileRules NewSyncProfileRules() {
  SyncProfileRules rules;
  // 0 asks the user when the destination's file is newer; 1 would replace it and 2 keep it.
  rules.conflictResult = 0;
  rules.stopOnErrors = true;
  rules.autoReplaceOldFiles = true;
  rules.logFileDetails = true;
  rules.showCompletionDialog = false;
  // 0 means that no volume has been noted, and picora-sync then leaves out its check for another
  // disk.
  rules.destDriveSignature = 0;
  return rules;
}

// Returns true, and rewrites `name`, when a character that is not allowed was dropped: "a:b*"
// becomes "ab". Otherwise `name` is left just as it was, which lets callers put text back into an
// edit box only when they must.
bool StripInvalidNameChars(std::string& name) {
  const std::string_view head = platform::utf8::Cut(name, kPathChars);
  std::string kept;
  for (char c : head)
    if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) kept += c;
  const bool dropped = kept.size() != head.size();
  if (dropped) name = kept;
  return dropped;
}

bool IsBlankText(std::string_view text) {
  // An empty text counts as blank too, as all_of holds for an empty range.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  });
}

bool IsSyncNameTaken(CDatabaseSession* session, const std::string& name) {
  // Compared without regard to case, and against folder and card records alike, since both kinds
  // share the names of one catalog list.
  const std::string lower = platform::LowerCase(name);
  for (const catalog::CDBSyncDeviceRec& d : ReadRecords(session))
    if (platform::LowerCase(d.name) == lower) return true;
  return false;
}

bool BrowseSyncFolder(ui::Dialog& dialog, UINT editId, UINT titleId) {
  std::string start = dialog.GetDlgItemText(editId);
  if (start.empty()) {
    start = platform::GetUserFolder(platform::UserFolder::kPictures);
  } else {
    // The nearest folder of the text that exists.
    fs::path at(start);
    std::error_code ec;
    // Climbs from "/a/b/missing" to "/a/b". The root is its own parent, so the test for a relative
    // part is what ends the loop there; a relative text with no existing folder ends up empty.
    while (!at.empty() && !fs::is_directory(at, ec) && at.has_relative_path())
      at = at.parent_path();
    start = at.string();
  }
  std::string chosen;
  // A cancelled or empty choice leaves the edit box as it was.
  if (!ui::BrowseForFolder(&dialog, resources::LoadString(titleId), start, chosen) ||
      chosen.empty())
    return false;
  dialog.SetDlgItemText(editId, chosen);
  return true;
}

// ---------------------------------------------------------------- the schedule dialog

bool EditScheduleDialog(synctask::Schedule& schedule, const std::string& name, QWidget* parent) {
  // The dialog holds a reference to the caller's schedule and writes to it in OnOK alone, so after
  // a cancel the schedule is unchanged.
  CSyncScheduleDlg dialog(schedule, name, parent);
  return dialog.DoModal() == ui::IDOK;
}

CSyncScheduleDlg::CSyncScheduleDlg(synctask::Schedule& schedule, const std::string& name,
                                   QWidget* parent)
    : ui::Dialog(ScheduleTemplate(name), parent), schedule_(schedule) {}

const ui::MessageMap& CSyncScheduleDlg::GetMessageMap() const {
  using D = CSyncScheduleDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kDailyId, ui::BN_CLICKED, &D::OnKindClicked)
                              .Notify(kWeeklyId, ui::BN_CLICKED, &D::OnKindClicked);
  return map;
}

bool CSyncScheduleDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  CheckDlgButton(kDailyId, schedule_.weekly ? 0 : 1);
  CheckDlgButton(kWeeklyId, schedule_.weekly ? 1 : 0);
  // Days of 5, bits 0 and 2, mark Monday and Wednesday.
  for (UINT d = 0; d < 7; ++d) CheckDlgButton(kFirstDayId + d, (schedule_.days >> d) & 1u ? 1 : 0);
  SetDlgItemInt(kHourId, schedule_.hour);
  // Pads a single digit, so 5 minutes past shows as "05".
  SetDlgItemText(kMinuteId, (schedule_.minute < 10 ? "0" : "") + std::to_string(schedule_.minute));
  // Called by hand, so that the day boxes match the kind of schedule from the start and not just
  // after the first click.
  OnKindClicked();
  g_schedule = this;
  return true;
}

void CSyncScheduleDlg::OnKindClicked() {
  const bool weekly = IsDlgButtonChecked(kWeeklyId) != 0;
  // The boxes keep their marks while disabled, so changing to daily and back loses no choice.
  for (UINT d = 0; d < 7; ++d) EnableDlgItem(kFirstDayId + d, weekly);
}

void CSyncScheduleDlg::OnOK() {
  bool okHour = false, okMinute = false;
  const int hour = GetDlgItemInt(kHourId, &okHour);
  const int minute = GetDlgItemInt(kMinuteId, &okMinute);
  unsigned days = 0;
  for (UINT d = 0; d < 7; ++d)
    if (IsDlgButtonChecked(kFirstDayId + d)) days |= 1u << d;
  const bool weekly = IsDlgButtonChecked(kWeeklyId) != 0;
  // The day marks matter for a weekly schedule only. On bad input the dialog stays open with what
  // was typed, and the schedule has not been touched yet.
  if (!okHour || !okMinute || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      (weekly && !days)) {
    ui::MessageBox(this, "請輸入有效的時間 (0:00 到 23:59)，並至少選擇一天。", {},
                   ui::MB_ICONWARNING);
    return;
  }
  schedule_.weekly = weekly;
  // A daily schedule is stored with all its days set, whatever marks are left in the disabled
  // boxes.
  schedule_.days = weekly ? days : synctask::Schedule::kEveryDay;
  schedule_.hour = hour;
  schedule_.minute = minute;
  if (g_schedule == this) g_schedule = nullptr;
  EndDialog(ui::IDOK);
}

CSyncScheduleDlg* CSyncScheduleDlg::Showing() {
  return g_schedule;
}

// ---------------------------------------------------------------- the options form

void SyncOptionsForm::Show(SyncProfileRules r) {
  // `r` is a copy on purpose of safety in order: a change handler that runs while the boxes are
  // being filled may rewrite the caller's rules from half-filled controls, and the values still to
  // be shown must not change with them.
  dialog_.SetDlgItemText(kSourceId, r.sourcePath);
  dialog_.SetDlgItemText(kDestinationId, r.destinationPath);
  dialog_.CheckDlgButton(kStopOnErrorsId, r.stopOnErrors);
  dialog_.CheckDlgButton(kReportId, r.showCompletionDialog);
  dialog_.CheckDlgButton(kReplaceOldId, r.autoReplaceOldFiles);
  dialog_.CheckDlgButton(kDetailedLogId, r.logFileDetails);
  // A stored value other than 1 or 2 shows as "ask", the same way the mirror treats it.
  CheckOneRadio(dialog_, {kAskId, kReplaceId, kSkipId},
                r.conflictResult == 1   ? kReplaceId
                : r.conflictResult == 2 ? kSkipId
                                        : kAskId);
}

// Fills in the fields that have a control and leaves the log path and the volume signature alone,
// so callers pass in complete rules and not an empty set. It also enables the log location button
// to suit the detailed log box. The result says whether both folders are filled in.
bool SyncOptionsForm::Read(SyncProfileRules& r) const {
  dialog_.EnableDlgItem(kLogLocationId, dialog_.IsDlgButtonChecked(kDetailedLogId) != 0);
  r.sourcePath = std::string(platform::utf8::Cut(dialog_.GetDlgItemText(kSourceId), kPathChars));
  r.destinationPath =
      std::string(platform::utf8::Cut(dialog_.GetDlgItemText(kDestinationId), kPathChars));
  r.autoReplaceOldFiles = dialog_.IsDlgButtonChecked(kReplaceOldId) != 0;
  r.logFileDetails = dialog_.IsDlgButtonChecked(kDetailedLogId) != 0;
  r.showCompletionDialog = dialog_.IsDlgButtonChecked(kReportId) != 0;
  r.stopOnErrors = dialog_.IsDlgButtonChecked(kStopOnErrorsId) != 0;
  // The position in this list is the stored value, so the order must stay ask, replace, skip: 0,
  // 1, 2.
  r.conflictResult = CheckedRadioIndex(dialog_, {kAskId, kReplaceId, kSkipId});
  // Only empty texts are turned down here; whether the folders exist is found out when the mirror
  // runs.
  return !r.sourcePath.empty() && !r.destinationPath.empty();
}

void SyncOptionsForm::OnBrowse(UINT editId, UINT titleId) {
  BrowseSyncFolder(dialog_, editId, titleId);
}

void SyncOptionsForm::OnLogLocation(SyncProfileRules& rules) {
  // The default path is set before the dialog opens and stays in `rules` even if the user then
  // cancels.
  if (rules.logFilePath.empty()) rules.logFilePath = sync_settings::Folder() + "/sync.log";
  const fs::path proposed(rules.logFilePath);
  std::error_code ec;
  // Made beforehand because the dialog starts in this folder, which may not exist before the first
  // log.
  fs::create_directories(proposed.parent_path(), ec);
  // A log that is still to be written can be chosen: only its folder must exist.
  ui::FileDialog dialog(false, "log", "sync.log", ui::OFN_HIDEREADONLY | ui::OFN_PATHMUSTEXIST,
                        "Log files (*.log)|*.log|All files (*.*)|*.*||", &dialog_);
  dialog.SetInitialFolder(proposed.parent_path().string());
  if (dialog.DoModal() != ui::IDOK) return;
  const std::string chosen = dialog.GetPathName();
  // A path too long for the settings file's field is not taken, and the one before it stays.
  if (chosen.size() < sync_settings::kPathField) rules.logFilePath = chosen;
}

// ---------------------------------------------------------------- the wizard's pages

CSyncWelcome::CSyncWelcome(CSyncWizard& wizard)
    : batch::CWizardPage(WelcomeTemplate(), app::kHelpFileName, 0), wizard_(wizard) {
  SetHideHeader(true);
}

bool CSyncWelcome::OnInitDialog() {
  batch::CWizardPage::OnInitDialog();
  TitleFont(GetDlgItem(kTitleId));
  return true;
}

bool CSyncWelcome::OnSetActive() {
  // The first page has nothing to go back to.
  wizard_.SetWizardButtons(ui::PSWIZB_NEXT);
  return ui::PropertyPage::OnSetActive();
}

CSyncSettings::CSyncSettings(CSyncWizard& wizard)
    : batch::CWizardPage(OptionsTemplate(), app::kHelpFileName, kHelpOptions),
      wizard_(wizard),
      form_(*this) {
  SetHeader(kStringOptionsTitle, kStringOptionsSubTitle);
}

const ui::MessageMap& CSyncSettings::GetMessageMap() const {
  using P = CSyncSettings;
  using F = SyncOptionsForm;
  // Each control that stands for a rule leads to ReadControls, so the wizard's rules are up to
  // date after every click or key and leaving the page needs no saving step.
  static const auto map =
      ui::MessageMap::For<P>(PageMap())
          .Notify(F::kSourceId, ui::EN_CHANGE, &P::ReadControls)
          .Notify(F::kDestinationId, ui::EN_CHANGE, &P::ReadControls)
          .Notify(F::kSourceBrowseId, ui::BN_CLICKED, &P::OnBrowseSource)
          .Notify(F::kDestinationBrowseId, ui::BN_CLICKED, &P::OnBrowseDestination)
          .Notify(F::kLogLocationId, ui::BN_CLICKED, &P::OnLogLocation)
          .Notify(F::kStopOnErrorsId, ui::BN_CLICKED, &P::ReadControls)
          .Notify(F::kReportId, ui::BN_CLICKED, &P::ReadControls)
          .Notify(F::kReplaceOldId, ui::BN_CLICKED, &P::ReadControls)
          .Notify(F::kDetailedLogId, ui::BN_CLICKED, &P::ReadControls)
          .Notify(F::kAskId, ui::BN_CLICKED, &P::ReadControls)
          .Notify(F::kReplaceId, ui::BN_CLICKED, &P::ReadControls)
          .Notify(F::kSkipId, ui::BN_CLICKED, &P::ReadControls);
  return map;
}

bool CSyncSettings::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // The page edits its own copy, which starts from the wizard's rules and so brings in a source
  // folder given to the wizard's constructor.
  rules_ = wizard_.rules;
  // Has to come before ReadControls, which would otherwise read the still empty controls over the
  // rules.
  form_.Show(rules_);
  ReadControls();
  return true;
}

bool CSyncSettings::OnSetActive() {
  const bool shown = ui::PropertyPage::OnSetActive();
  // The pages share one set of wizard buttons, so each page sets them again whenever it is shown.
  ReadControls();
  return shown;
}

void CSyncSettings::ReadControls() {
  const bool both = form_.Read(rules_);
  // Copied back even while a folder is missing; it is the Next button that holds the user here
  // until both are filled in.
  wizard_.rules = rules_;
  wizard_.SetWizardButtons(both ? ui::PSWIZB_BACK | ui::PSWIZB_NEXT : ui::PSWIZB_BACK);
}

LRESULT CSyncSettings::OnWizardNext() {
  ReadControls();
  // -1 keeps the wizard on this page and 0 lets it move on.
  return rules_.sourcePath.empty() || rules_.destinationPath.empty() ? -1 : 0;
}

void CSyncSettings::OnBrowseSource() {
  form_.OnBrowse(SyncOptionsForm::kSourceId, kStringSourceTitle);
  ReadControls();
}

void CSyncSettings::OnBrowseDestination() {
  form_.OnBrowse(SyncOptionsForm::kDestinationId, kStringDestinationTitle);
  ReadControls();
}

void CSyncSettings::OnLogLocation() {
  form_.OnLogLocation(rules_);
  // No control shows the log path, so it is handed over directly and the controls are not read
  // again.
  wizard_.rules = rules_;
}

SyncFinish::SyncFinish(CSyncWizard& wizard)
    : batch::CWizardPage(FinishTemplate(), app::kHelpFileName, kHelpFinish), wizard_(wizard) {
  SetHeader(kStringScheduleTitle, kStringScheduleSubTitle);
}

const ui::MessageMap& SyncFinish::GetMessageMap() const {
  using P = SyncFinish;
  static const auto map =
      ui::MessageMap::For<P>(PageMap()).Notify(kNameId, ui::EN_CHANGE, &P::OnNameChanged);
  return map;
}

bool SyncFinish::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  // Proposes a name that no record uses; the user may still change it, so OnWizardFinish checks it
  // again.
  SetDlgItemText(kNameId, MakeDefaultName(wizard_.Session()));
  CheckDlgButton(kRunNowId, wizard_.runNow);
  CheckDlgButton(kScheduleId, wizard_.schedule);
  return true;
}

bool SyncFinish::OnSetActive() {
  const bool shown = ui::PropertyPage::OnSetActive();
  OnNameChanged();
  return shown;
}

void SyncFinish::OnNameChanged() {
  std::string name = GetDlgItemText(kNameId);
  // Writing the text back can bring another change notice, but that second pass finds nothing to
  // drop and ends there. Text without such characters is not written back, which leaves the caret
  // alone while typing.
  if (StripInvalidNameChars(name)) SetDlgItemText(kNameId, name);
  wizard_.SetWizardButtons(IsBlankText(name) ? ui::PSWIZB_BACK | ui::PSWIZB_DISABLEDFINISH
                                             : ui::PSWIZB_BACK | ui::PSWIZB_FINISH);
}

bool SyncFinish::OnWizardFinish() {
  const std::string name = GetDlgItemText(kNameId);
  if (IsBlankText(name)) return false;
  // The settings file is looked for under the lower-case spelling as well as the typed one,
  // because file names here can differ by case alone while catalog names may not.
  const std::string lower = platform::LowerCase(name);
  std::error_code ec;
  if (!sync_settings::IsValidName(name) ||
      fs::exists(sync_settings::GetSyncProfilePath(lower), ec) ||
      fs::exists(sync_settings::GetSyncProfilePath(name), ec) ||
      IsSyncNameTaken(wizard_.Session(), name)) {
    ui::MessageBox(this, kStringNameExists, 0, ui::MB_ICONERROR);
    return false;
  }
  // The results go to the wizard once all checks have passed; a refused name returns false, and
  // the wizard stays open with its values unchanged.
  wizard_.name = name;
  wizard_.runNow = IsDlgButtonChecked(kRunNowId) != 0;
  wizard_.schedule = IsDlgButtonChecked(kScheduleId) != 0;
  return true;
}

std::string SyncFinish::MakeDefaultName(CDatabaseSession* session) {
  const std::string format = resources::LoadString(kStringDefaultName);
  std::vector<std::string> taken;
  for (const catalog::CDBSyncDeviceRec& d : ReadRecords(session)) taken.push_back(d.name);
  // Tries 1, 2, 3 and so on and takes the first name not in use: with 1 and 3 taken the result is
  // number 2, so gaps left by removed synchronisations are filled.
  for (int n = 1;; ++n) {
    std::string name = format;
    const std::size_t at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(n));
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

// ---------------------------------------------------------------- the wizard

CSyncWizard::CSyncWizard(QWidget* parent, CDatabaseSession* session,
                         const std::string& initialFolder)
    : batch::CWizardSheet(kCaptionId, parent, kHeaderBitmap, kWatermarkBitmap),
      rules(NewSyncProfileRules()),
      session_(session),
      welcome_(*this),
      settings_(*this),
      finish_(*this) {
  // Cut to the same limit that the source box is read with, so the folder is not altered when the
  // options page reads it back.
  if (!initialFolder.empty())
    rules.sourcePath = std::string(platform::utf8::Cut(initialFolder, kPathChars));
}

CSyncWizard::~CSyncWizard() = default;

int CSyncWizard::DoModal() {
  batch::CWizardSheet* running = nullptr;
  // Restored afterwards, so Running still finds an outer wizard once an inner one has closed.
  CSyncWizard* previous = g_wizard;
  g_wizard = this;
  const bool finished = batch::ShowWizard(*this, running, {&welcome_, &settings_, &finish_});
  g_wizard = previous;
  // Callers see just two results: ID_WIZFINISH when the values may be used, IDCANCEL when they may
  // not.
  return finished ? int(ui::ID_WIZFINISH) : ui::IDCANCEL;
}

CSyncWizard* CSyncWizard::Running() {
  return g_wizard;
}

// ---------------------------------------------------------------- the edit dialog

CSyncSettingsDiag::CSyncSettingsDiag(SyncProfileRules& rules, QWidget* parent)
    : ui::Dialog(SettingsDialogTemplate(), parent), rules_(rules), edited_(rules), form_(*this) {}

const ui::MessageMap& CSyncSettingsDiag::GetMessageMap() const {
  using D = CSyncSettingsDiag;
  using F = SyncOptionsForm;
  // Fewer controls are watched than on the wizard page: the folders decide whether OK is enabled
  // and the detailed log box governs the log button. The others are read once, in OnOK.
  static const auto map =
      ui::MessageMap::For<D>(ui::Dialog::BaseMap())
          .Notify(kOkId, ui::BN_CLICKED, &D::OnOkButton)
          .Notify(kCancelId, ui::BN_CLICKED, &D::OnCancelButton)
          .Notify(kHelpId, ui::BN_CLICKED, &D::OnHelp)
          .Notify(F::kSourceId, ui::EN_CHANGE, &D::ReadControls)
          .Notify(F::kDestinationId, ui::EN_CHANGE, &D::ReadControls)
          .Notify(F::kDetailedLogId, ui::BN_CLICKED, &D::ReadControls)
          .Notify(F::kSourceBrowseId, ui::BN_CLICKED, &D::OnBrowseSource)
          .Notify(F::kDestinationBrowseId, ui::BN_CLICKED, &D::OnBrowseDestination)
          .Notify(F::kLogLocationId, ui::BN_CLICKED, &D::OnLogLocation);
  return map;
}

bool CSyncSettingsDiag::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  form_.Show(edited_);
  ReadControls();
  g_settings = this;
  return true;
}

void CSyncSettingsDiag::ReadControls() {
  // Read into a throwaway copy, since this call only serves to set the buttons; `edited_` takes
  // over the controls when the user accepts.
  SyncProfileRules read = edited_;
  EnableDlgItem(kOkId, form_.Read(read));
}

void CSyncSettingsDiag::OnOK() {
  // Stays open while a folder is missing, however the dialog was asked to close with OK. The
  // caller's rules change here and nowhere else.
  if (!form_.Read(edited_)) return;
  rules_ = edited_;
  if (g_settings == this) g_settings = nullptr;
  EndDialog(int(kOkId));
}

void CSyncSettingsDiag::OnCancel() {
  // The caller's rules were never touched, and a log path chosen meanwhile goes away with
  // `edited_`.
  if (g_settings == this) g_settings = nullptr;
  EndDialog(int(kCancelId));
}

void CSyncSettingsDiag::OnBrowseSource() {
  form_.OnBrowse(SyncOptionsForm::kSourceId, kStringSourceTitle);
  ReadControls();
}

void CSyncSettingsDiag::OnBrowseDestination() {
  form_.OnBrowse(SyncOptionsForm::kDestinationId, kStringDestinationTitle);
  ReadControls();
}

void CSyncSettingsDiag::OnLogLocation() {
  // Kept in `edited_`, the copy that OnOK fills and hands over, so the chosen path survives later
  // reads of the controls.
  form_.OnLogLocation(edited_);
}

void CSyncSettingsDiag::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpOptions);
}

CSyncSettingsDiag* CSyncSettingsDiag::Showing() {
  return g_settings;
}

// ---------------------------------------------------------------- the rename dialog

CSyncRename::CSyncRename(const std::string& current, QWidget* parent)
    : ui::Dialog(RenameTemplate(), parent), name(current) {}

const ui::MessageMap& CSyncRename::GetMessageMap() const {
  using D = CSyncRename;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kNameId, ui::EN_CHANGE, &D::OnNameChanged);
  return map;
}

bool CSyncRename::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kNameId, name);
  if (auto* edit = GetDlgItem<ui::Edit>(kNameId)) {
    // The old name is selected whole, so typing replaces it at once.
    edit->SetSel(0, -1);
    GotoDlgCtrl(edit);
  }
  OnNameChanged();
  g_rename = this;
  // False tells the framework that the focus has been placed already and must not be moved to the
  // first control.
  return false;
}

void CSyncRename::OnNameChanged() {
  std::string text = GetDlgItemText(kNameId);
  const std::string before = text;
  StripInvalidNameChars(text);
  // Compared with the text as read, so the box is written to only when something changed.
  if (text != before) SetDlgItemText(kNameId, text);
  EnableDlgItem(ui::IDOK, !IsBlankText(text));
}

void CSyncRename::OnOK() {
  const std::string text = GetDlgItemText(kNameId);
  if (IsBlankText(text)) return;
  // The caller reads the result from `name` after IDOK. Whether the name is free is not looked at
  // here; OnRename does that and opens a new dialog when it is not.
  name = text;
  if (g_rename == this) g_rename = nullptr;
  EndDialog(ui::IDOK);
}

CSyncRename* CSyncRename::Showing() {
  return g_rename;
}

// ---------------------------------------------------------------- the saved synchronisations

CSyncMainSettings::CSyncMainSettings(DataManager* hub, const std::string& optionsKey, UINT dialogId,
                                     QWidget* parent)
    : ui::Dialog(MainTemplate(dialogId), parent),
      hub_(hub),
      optionsKey_(optionsKey),
      dialogId_(dialogId) {}

const ui::MessageMap& CSyncMainSettings::GetMessageMap() const {
  using D = CSyncMainSettings;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kListId, ui::LVN_ITEMCHANGED, &D::OnSelectionChanged)
                              .Notify(kScheduleId, ui::BN_CLICKED, &D::OnFirstButton)
                              .Notify(kEditId, ui::BN_CLICKED, &D::OnEdit)
                              .Notify(kRenameId, ui::BN_CLICKED, &D::OnRename)
                              .Notify(kRemoveId, ui::BN_CLICKED, &D::OnRemove)
                              .Notify(kHelpId, ui::BN_CLICKED, &D::OnHelp);
  return map;
}

CDatabaseSession* CSyncMainSettings::Session() const {
  // Null without a hub; the handlers that change the catalog return early in that case, and the
  // list stays empty.
  return hub_ ? hub_->GetDatabase() : nullptr;
}

CSyncMainSettings* CSyncMainSettings::Showing() {
  return g_main;
}

std::string CSyncMainSettings::MakeSyncProfilePath(const std::string& name) {
  return sync_settings::MakeSyncProfilePath(name);
}

bool CSyncMainSettings::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (auto* list = GetDlgItem<ui::ListCtrl>(kListId)) {
    list->SetExtendedStyle(ui::LVS_EX_FULLROWSELECT);
    list->InsertColumn(0, "名稱", ui::LVCFMT_LEFT, 500);
  }
  FillList();
  g_main = this;
  return false;
}

void CSyncMainSettings::FillList() {
  auto* list = GetDlgItem<ui::ListCtrl>(kListId);
  if (!list) return;
  list->DeleteAllItems();
  // The same pair of flags as in Selected, so each row shown can be found again as a record.
  const std::uint8_t push = IsFolderList() ? 1 : kUnset;
  // Each at the top: the list shows the catalog's order reversed.
  for (const catalog::CDBSyncDeviceRec& d : ReadRecords(Session()))
    if (d.pull == kUnset && d.push == push) list->InsertItem(0, d.name);
  // The first row is selected so that the buttons have something to work on.
  if (list->GetItemCount() > 0)
    list->SetItemState(0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                       ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  list->setFocus();
  // Called directly because an empty list selects nothing, and the buttons still have to be
  // disabled.
  OnSelectionChanged();
}

// Finds the record behind the selected row by its name and kind, reading the catalog afresh so
// that the caller gets its present state. `out` is written only when the result is true.
bool CSyncMainSettings::Selected(catalog::CDBSyncDeviceRec& out) {
  auto* list = GetDlgItem<ui::ListCtrl>(kListId);
  const int row = list ? list->GetNextItem(-1, ui::LVNI_SELECTED) : -1;
  if (row < 0) return false;
  const std::string text = list->GetItemText(row, 0);
  const std::uint8_t push = IsFolderList() ? 1 : kUnset;
  for (const catalog::CDBSyncDeviceRec& d : ReadRecords(Session()))
    if (d.name == text && d.pull == kUnset && d.push == push) {
      out = d;
      return true;
    }
  return false;
}

void CSyncMainSettings::OnSelectionChanged() {
  catalog::CDBSyncDeviceRec record;
  const bool any = Selected(record);
  EnableDlgItem(kEditId, any);
  EnableDlgItem(kRenameId, any);
  EnableDlgItem(kRemoveId, any);
  // Reset works for each card in the list, while a schedule needs a folder record.
  EnableDlgItem(kScheduleId, any && (IsFolderList() ? IsFolderRecord(record) : true));
}

void CSyncMainSettings::OnFirstButton() {
  catalog::CDBSyncDeviceRec record;
  if (!Selected(record)) return;
  // Folder lists open the schedule; card lists fall through to the reset.
  if (IsFolderList()) {
    ScheduleSyncProfile(record.name, this);
    return;
  }
  // Reset: the card's next synchronisation takes all its files again. No question.
  ForgetTakenFiles(Session(), record.id);
}

void CSyncMainSettings::OnEdit() {
  catalog::CDBSyncDeviceRec record;
  CDatabaseSession* session = Session();
  if (!Selected(record) || !session) return;
  // Card rules have an editor of their own, and no settings file or task to bring up to date here.
  if (IsCardRecord(record)) {
    EditCardSyncRules(hub_, record.id, optionsKey_, this);
    return;
  }
  std::optional<SyncSettings> rules = sync_settings::Unpack(record.SyncRules());
  // Rules that cannot be unpacked are left as they are, without opening a dialog.
  if (!rules) return;
  CSyncSettingsDiag dialog(*rules, this);
  if (dialog.DoModal() != int(CSyncSettingsDiag::kOkId)) return;
  // The destination may now lie on another volume.
  rules->destDriveSignature =
      rules->destinationPath.empty()
          ? 0
          : std::int32_t(platform::VolumeSerialOfPath(rules->destinationPath));
  // Done before anything is saved, so that if packing fails the record and the settings file both
  // keep the old rules and still agree.
  const std::optional<std::string> packed = sync_settings::Pack(*rules);
  if (!packed) return;
  record.SetSyncRules(packed->data(), std::uint32_t(packed->size()));
  session->EditSyncDevice(record);
  const std::string path = MakeSyncProfilePath(record.name);
  std::error_code ec;
  // The file is written anew after this, since picora-sync reads its rules from there and not from
  // the catalog; without it a run would still follow the old options.
  if (!path.empty()) fs::remove(path, ec);
  sync_settings::WriteSyncProfile(record.name, *rules);
}

void CSyncMainSettings::OnRename() {
  catalog::CDBSyncDeviceRec record;
  CDatabaseSession* session = Session();
  if (!Selected(record) || !session) return;
  std::string proposed = record.name;
  // A refused name is offered again for correction, until one is free or the user cancels.
  for (;;) {
    CSyncRename dialog(proposed, this);
    if (dialog.DoModal() != ui::IDOK) return;
    proposed = dialog.name;
    // An unchanged name has to leave here, because its own settings file would make it look taken
    // further down.
    if (proposed == record.name) return;
    std::error_code ec;
    // An empty path means the name cannot be used for a file. When only the case changes, as from
    // "photos" to "Photos", the catalog is not asked, since it would find this very record and
    // refuse.
    const std::string newPath = sync_settings::GetSyncProfilePath(proposed);
    // A name in use by a settings file, another record or a task's units is refused.
    const bool taken = newPath.empty() || fs::exists(newPath, ec) ||
                       (platform::LowerCase(proposed) != platform::LowerCase(record.name) &&
                        IsSyncNameTaken(session, proposed)) ||
                       (IsFolderRecord(record) &&
                        synctask::TaskObj(proposed, synctask::TaskObj::kOpenExisting).IsOpen());
    if (!taken) break;
    ui::MessageBox(this, kStringNameInUse, 0, ui::MB_ICONERROR);
  }
  // Only folder synchronisations have a settings file and perhaps a task; for a card the name in
  // the record is all there is to change.
  if (IsFolderRecord(record)) {
    // The new file is written from the record's rules and not copied from the old file. If they
    // cannot be unpacked, the old file is left in place.
    if (std::optional<SyncSettings> rules = sync_settings::Unpack(record.SyncRules())) {
      std::error_code ec;
      fs::remove(sync_settings::GetSyncProfilePath(record.name), ec);
      sync_settings::WriteSyncProfile(proposed, *rules);
    }
    if (RenameSyncTask(record.name, proposed) == 0) {
      synctask::TaskObj task(proposed, synctask::TaskObj::kOpenExisting);
      std::string program;
      if (task.IsOpen() && sync_settings::FindSyncProgram(program)) {
        task.SetApplicationName(program);
        // The task passes the synchronisation's name to picora-sync, so after a rename it would
        // still ask for the old settings file if this were not set again.
        task.SetParameters(ScheduledParameters(proposed));
        int state = 0;
        QuerySchedulerService(false, state);
        // A task without a trigger has no time to run at and is not activated.
        if (task.GetTrigger()) task.Activate(state == 4);
      }
    }
  }
  // The record comes last, because the steps above still need the old name to find the file and
  // the task.
  record.name = proposed;
  session->EditSyncDevice(record);
  FillList();
}

void CSyncMainSettings::OnRemove() {
  catalog::CDBSyncDeviceRec record;
  CDatabaseSession* session = Session();
  if (!Selected(record) || !session) return;
  std::string question = resources::LoadString(kStringRemove);
  if (const std::size_t at = question.find("%s"); at != std::string::npos)
    question.replace(at, 2, record.name);
  // Nothing has been changed up to here, so any answer but yes leaves the synchronisation whole.
  if (ui::MessageBox(this, question, {}, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) return;
  if (IsFolderRecord(record)) {
    std::error_code ec;
    // Removing is left out when the name gives no path.
    if (const std::string path = sync_settings::GetSyncProfilePath(record.name); !path.empty())
      fs::remove(path, ec);
  }
  session->DeleteSyncDevice(record.id);
  FillList();
  // `record` is a copy, so its name and kind can still be used after the catalog entry is gone.
  if (IsFolderRecord(record)) DeleteSyncTask(record.name);
}

void CSyncMainSettings::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT,
               IsFolderList() ? kHelpFolders : kHelpCards);
}

}  // namespace acquire
