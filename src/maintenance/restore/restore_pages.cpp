/*
 * Shows the restore wizard's four pages and turns their controls' events into calls on one
 * RestoreEngine, which they share by reference and which holds the selection and the outcome. The
 * option page makes a unit the selection, from the lists or from a descriptor, and lets the user
 * go on once one is chosen. The progress page posts itself a message on activation; its handler
 * starts the engine's run, which reports back through that same page. The finish page then reads
 * the errors and the log path from the engine. The pages pass nothing to each other directly.
 */
#include "maintenance/restore/restore_pages.h"

#include "batch/resize_wizard.h"
#include "foundation/controls/hyperlink_wnd.h"
#include "foundation/controls/my_hyperlink.h"
#include "maintenance/backup/backup_set.h"
#include "maintenance/restore/restore_engine.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

constexpr UINT kCaption = 6271;
constexpr UINT kWatermarkBitmap = 6000, kHeaderBitmap = 6001;
constexpr int kStepIconSize = 16;
constexpr UINT kStringWelcome = 6267, kStringWelcomeBody = 6269, kStringDone = 11426,
               kStringDoneWithErrors = 11465;
// In the order of the run. The first and last entries are always shown; SetUpProgressRows leaves
// out the second or third by the set's flags.
constexpr UINT kStepTexts[] = {6217, 6215, 6099, 6219};

// Pop-up help of the option page's controls: (control, topic) pairs ended by zeros.
constexpr DWORD kOptionTopics[] = {6366, 4411, 6345, 4412, 6360, 4413, 6365, 4414, 0, 0};

// RunningRestoreSheet casts this down without a check, so it may hold nothing but null or a
// CResizePropertySheet.
batch::CWizardSheet* g_running = nullptr;

using namespace ui::tpl;

ui::DialogTemplate WelcomeTemplate() {
  using P = CRestoreWelcomePage;
  return Template(P::kTemplateId)
      .Row(Label({}, P::kTitle))
      .Row(Label({}, P::kBody))
      .Row(Stretch())
      .Row(Label("按「下一步」繼續。", P::kPressNext));
}

ui::DialogTemplate OptionTemplate() {
  using P = CRestoreOptionPage;
  return Template(P::kTemplateId)
      .Row(Radio(P::kListRadio, "選取這個目錄的備份(&S)").Group())
      .Row(Label("名稱(&N):"), DropList(P::kNameCombo).Stretch())
      .Row(Label("日期(&D):"), DropList(P::kDateCombo).Stretch())
      .Row(Radio(P::kBrowseRadio, "瀏覽備份(&B)"), Push(P::kSearch, "搜尋備份(&E)..."))
      .Row(Label("名稱:", P::kNameLabel).Hidden(), Label({}, P::kName).Stretch().Hidden())
      .Row(Label("日期:", P::kDateLabel), Label({}, P::kDate).Stretch())
      .Row(Label("位置:", P::kLocationLabel),
           Label({}, P::kLocation).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Label("縮圖:", P::kThumbnailsLabel).Hidden(),
           Label({}, P::kThumbnails).Stretch().Hidden())
      .Row(Label("檔案類型:", P::kFileTypesLabel).Hidden(),
           Label({}, P::kFileTypes).Stretch().Hidden())
      .Row(Label("來源:", P::kScopeLabel).Hidden(),
           Label({}, P::kScope).Style(ui::SS_PATHELLIPSIS).Stretch().Hidden());
}

ui::DialogTemplate ProgressTemplate() {
  using P = CRestoreProgressPage;
  // The icons' control ids come from the engine, which names the same controls when it reports a
  // step. Two rows start visible, the fewest a run uses; SetUpProgressRows reveals the others.
  const int* icons = RestoreEngine::kRowIcons;
  return Template(P::kTemplateId)
      .Row(Progress(P::kBar).Range(0, 100).Stretch())
      .Row(Image(UINT(icons[0])), Label({}, P::kRowLabels[0]).Stretch())
      .Row(Image(UINT(icons[1])), Label({}, P::kRowLabels[1]).Stretch())
      .Row(Image(UINT(icons[2])).Hidden(), Label({}, P::kRowLabels[2]).Stretch().Hidden())
      .Row(Image(UINT(icons[3])).Hidden(), Label({}, P::kRowLabels[3]).Stretch().Hidden())
      .Row(Stretch());
}

ui::DialogTemplate FinishTemplate() {
  using P = CRestoreFinishPage;
  // The link tells the page of a click: the page opens the log, not the link's text.
  ui::ControlTemplate link = Custom(P::kLogLink, foundation::kHyperLinkClassName);
  link.text = "Errors occured during the restoration\n process. Click to view the log file.";
  return Template(P::kTemplateId)
      .Row(Label({}, P::kMessage))
      .Row(link.Style(foundation::HLS_NOTIFY).Hidden())
      .Row(Stretch());
}

}  // namespace

batch::CResizePropertySheet* RunningRestoreSheet() {
  return static_cast<batch::CResizePropertySheet*>(g_running);
}

// ---------------------------------------------------------------- the wizard

int RestoreEngine::RunWizard(QWidget* owner) {
  if (catalogFolder_.empty()) return 0;
  // The list must be loaded before the pages open: the option page looks at it in OnInitDialog to
  // decide between the lists and browsing.
  LoadBackupList();
  batch::CResizePropertySheet sheet(kCaption, owner, kHeaderBitmap, kWatermarkBitmap);
  CRestoreWelcomePage welcome(*this);
  CRestoreOptionPage option(*this);
  CRestoreProgressPage progress(*this);
  CRestoreFinishPage finish(*this);
  batch::ShowWizard(sheet, g_running, {&welcome, &option, &progress, &finish});
  // The result comes from the engine's own state, not from how the wizard was closed.
  return restored_ ? 1 : 0;
}

// ---------------------------------------------------------------- page base

CRestorePage::CRestorePage(ui::DialogTemplate t, RestoreEngine& engine, UINT titleId,
                           UINT subTitleId)
    : CMaintenanceWizardPage(
          std::move(t),
          [&engine](QWidget* page, UINT command, std::uintptr_t data) {
            // The engine is captured by reference, so it has to outlive the page. In RunWizard it
            // does, as the pages are locals of the engine's own method.
            engine.Help(page, command, data);
          },
          RestoreEngine::kHelpTopic, titleId, subTitleId),
      engine_(engine) {}

// ---------------------------------------------------------------- welcome

CRestoreWelcomePage::CRestoreWelcomePage(RestoreEngine& engine)
    : CRestorePage(WelcomeTemplate(), engine, 0, 0) {}

bool CRestoreWelcomePage::OnInitDialog() {
  CRestorePage::OnInitDialog();
  SetDlgItemText(kTitle, resources::LoadString(kStringWelcome));
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(engine_.GetTitleFont());
  SetDlgItemText(kBody, resources::LoadString(kStringWelcomeBody));
  return true;
}

bool CRestoreWelcomePage::OnSetActive() {
  CRestorePage::OnSetActive();
  SetButtons(ui::PSWIZB_NEXT);
  return true;
}

// ---------------------------------------------------------------- options

CRestoreOptionPage::CRestoreOptionPage(RestoreEngine& engine)
    : CRestorePage(OptionTemplate(), engine, 6273, 6275) {}

const ui::MessageMap& CRestoreOptionPage::GetMessageMap() const {
  // Built on the first call and shared by all instances; it holds member function pointers, so no
  // particular page is bound to it.
  static const auto map =
      ui::MessageMap::For<CRestoreOptionPage>(PageMap())
          .Command(kListRadio, &CRestoreOptionPage::OnListChoice)
          .Command(kBrowseRadio, &CRestoreOptionPage::OnBrowseChoice)
          .Command(kSearch, &CRestoreOptionPage::OnSearch)
          .Notify(kNameCombo, ui::CBN_SELCHANGE, &CRestoreOptionPage::OnNameChange)
          .Notify(kDateCombo, ui::CBN_SELCHANGE, &CRestoreOptionPage::OnDateChange)
          .Message(ui::WM_HELP, &CRestoreOptionPage::OnHelpInfo);
  return map;
}

bool CRestoreOptionPage::OnInitDialog() {
  CRestorePage::OnInitDialog();
  if (!engine_.BackupList().empty() && GetDlgItem(kNameCombo)) {
    // The lists are filled before OnListChoice, which takes the unit from the date list's current
    // entry and would return early on an empty one.
    FillNameList();
    CheckRadioButton(kBrowseRadio, kListRadio, kListRadio);
    OnListChoice();
  } else {
    // With no recorded units the list choice is disabled, which leaves browsing as the way to a
    // selection.
    EnableDlgItem(kListRadio, false);
    CheckRadioButton(kBrowseRadio, kListRadio, kBrowseRadio);
    OnBrowseChoice();
  }
  return true;
}

// Filling the names sets off the rest: the preselected set fills the date list, and that selects a
// unit and shows its details. Each entry carries its id as item data, since the handlers need the
// id and not the text.
void CRestoreOptionPage::FillNameList() {
  auto* names = GetDlgItem<ui::ComboBox>(kNameCombo);
  if (!names) return;
  int selected = 0;
  names->ResetContent();
  for (const RestoreListEntry& e : engine_.NameEntries(&selected))
    names->SetItemData(names->AddString(e.text), std::uintptr_t(e.id));
  names->SetCurSel(selected);
  // Guards against an empty list, where index 0 has no item data to read.
  if (selected >= 0 && selected < names->GetCount())
    FillDateList(std::int64_t(names->GetItemData(selected)));
}

void CRestoreOptionPage::FillDateList(std::int64_t setId) {
  auto* dates = GetDlgItem<ui::ComboBox>(kDateCombo);
  if (!dates) return;
  dates->ResetContent();
  for (const RestoreListEntry& e : engine_.DateEntries(setId))
    dates->SetItemData(dates->AddString(e.text), std::uintptr_t(e.id));
  // DateEntries has already made the set's first unit the selection, so picking entry 0 keeps the
  // list in step with the engine without a call to SelectUnit. The details must be read after
  // that, as they describe the selection.
  dates->SetCurSel(0);
  ShowBackupDetails(false);
}

// `nameAndDate` is true for a browsed unit; for a listed one the two lists already show the name
// and date, so those labels are hidden.
void CRestoreOptionPage::ShowBackupDetails(bool nameAndDate) {
  const RestoreDetails d = engine_.Details();
  for (UINT id : {kNameLabel, kName, kDateLabel, kDate}) ShowDlgItem(id, nameAndDate);
  if (nameAndDate) {
    SetDlgItemText(kName, d.name);
    SetDlgItemText(kDate, d.date);
  }
  for (UINT id :
       {kLocationLabel, kLocation, kThumbnailsLabel, kThumbnails, kFileTypesLabel, kFileTypes})
    ShowDlgItem(id, true);
  SetDlgItemText(kLocation, d.location);
  SetDlgItemText(kThumbnails, d.thumbnails);
  SetDlgItemText(kFileTypes, d.fileTypes);
  ShowDlgItem(kScopeLabel, d.scopeShown);
  ShowDlgItem(kScope, d.scopeShown);
  SetDlgItemText(kScope, d.scope);
}

void CRestoreOptionPage::HideDetails() {
  for (UINT id : {kLocationLabel, kLocation, kNameLabel, kName, kDateLabel, kDate, kThumbnailsLabel,
                  kThumbnails, kFileTypesLabel, kFileTypes, kScopeLabel, kScope})
    ShowDlgItem(id, false);
  // Clearing the flag as well as the button keeps Next off when the page is activated again,
  // because OnSetActive rebuilds the buttons from it.
  chosen_ = false;
  SetButtons(ui::PSWIZB_BACK);
}

void CRestoreOptionPage::Choose() {
  chosen_ = true;
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
}

void CRestoreOptionPage::OnListChoice() {
  EnableDlgItem(kSearch, false);
  EnableDlgItem(kNameCombo, true);
  EnableDlgItem(kDateCombo, true);
  auto* dates = GetDlgItem<ui::ComboBox>(kDateCombo);
  const int selected = dates ? dates->GetCurSel() : -1;
  // With no date picked nothing is selected, and the details and buttons stay as they are.
  if (selected < 0) return;
  // Browsing may have moved the engine's selection elsewhere, so coming back to the lists selects
  // the shown unit again.
  engine_.SelectUnit(std::int64_t(dates->GetItemData(selected)));
  ShowBackupDetails(false);
  Choose();
}

void CRestoreOptionPage::OnBrowseChoice() {
  EnableDlgItem(kSearch, true);
  EnableDlgItem(kNameCombo, false);
  EnableDlgItem(kDateCombo, false);
  if (!browsedPath_.empty()) {
    // The descriptor is read anew on each switch to browsing: that makes it the selection again
    // after a listed unit, and shows whether it can still be read. If not, the path is forgotten
    // and the page returns to having no choice.
    if (engine_.LoadBrowsedDescriptor(browsedPath_)) {
      ShowBackupDetails(true);
      Choose();
      return;
    }
    browsedPath_.clear();
  }
  HideDetails();
}

void CRestoreOptionPage::OnNameChange() {
  auto* names = GetDlgItem<ui::ComboBox>(kNameCombo);
  const int selected = names ? names->GetCurSel() : -1;
  // No SelectUnit is needed here, since filling the dates selects the first unit of the new set.
  if (selected >= 0) FillDateList(std::int64_t(names->GetItemData(selected)));
}

void CRestoreOptionPage::OnDateChange() {
  auto* dates = GetDlgItem<ui::ComboBox>(kDateCombo);
  const int selected = dates ? dates->GetCurSel() : -1;
  if (selected < 0) return;
  engine_.SelectUnit(std::int64_t(dates->GetItemData(selected)));
  ShowBackupDetails(false);
  Choose();
}

void CRestoreOptionPage::OnSearch() {
  std::string path;
  // A new descriptor replaces the remembered path only after it has been read, so a failed search
  // still has the earlier one to fall back on.
  if (engine_.BrowseBackup(this, path)) {
    browsedPath_ = path;
    ShowBackupDetails(true);
    Choose();
    return;
  }
  // The last descriptor read stays the choice while it still reads.
  if (!browsedPath_.empty() && engine_.LoadBrowsedDescriptor(browsedPath_)) {
    ShowBackupDetails(true);
    Choose();
    return;
  }
  browsedPath_.clear();
  ui::MessageBox(this, RestoreEngine::kStringUnreadableDescriptor, 0, ui::MB_OK);
  SetDlgItemText(kLocation, {});
  HideDetails();
}

bool CRestoreOptionPage::OnSetActive() {
  CRestorePage::OnSetActive();
  // Coming back to this page keeps Next enabled if a unit was chosen before.
  SetButtons(chosen_ ? ui::PSWIZB_BACK | ui::PSWIZB_NEXT : ui::PSWIZB_BACK);
  return true;
}

LRESULT CRestoreOptionPage::OnWizardNext() {
  // Returning -1 keeps the wizard on this page. The unit is checked before the question, so the
  // user is not asked to confirm replacing the catalog with a unit that cannot be reached.
  if (!engine_.CheckSelection(this)) return -1;
  if (ui::MessageBox(this, RestoreEngine::kStringReplaceCatalog, 0,
                     ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
    return -1;
  return 0;
}

LRESULT CRestoreOptionPage::OnHelpInfo(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item)
    engine_.Help(help->item, ui::HH_TP_HELP_WM_HELP, std::uintptr_t(kOptionTopics));
  return 1;
}

// ---------------------------------------------------------------- progress

CRestoreProgressPage::CRestoreProgressPage(RestoreEngine& engine)
    : CRestorePage(ProgressTemplate(), engine, 6277, 6279) {}

const ui::MessageMap& CRestoreProgressPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CRestoreProgressPage>(PageMap()).Message(
      WM_RUN_RESTORE, &CRestoreProgressPage::OnRunRestore);
  return map;
}

void CRestoreProgressPage::SetUpProgressRows() {
  // Without a selection the flags count as 0, which shows all four rows.
  const std::int32_t flags = engine_.Selection() ? engine_.Selection()->setType : 0;
  std::vector<UINT> texts = {kStepTexts[0]};
  // Skipped steps close up instead of leaving a gap. With kNoThumbnails alone the texts are 6217,
  // 6099 and 6219 in rows 0 to 2, and row 3 is hidden. The engine's FileRow and CatalogRow count
  // the same way (1 and 2 for three rows), so the two must change together.
  if (!(flags & BackupSetFlags::kNoThumbnails)) texts.push_back(kStepTexts[1]);
  if (!(flags & BackupSetFlags::kCatalogOnly)) texts.push_back(kStepTexts[2]);
  texts.push_back(kStepTexts[3]);
  for (std::size_t row = 0; row < 4; ++row) {
    const bool used = row < texts.size();
    const UINT icon = UINT(RestoreEngine::kRowIcons[row]);
    ShowDlgItem(icon, used);
    ShowDlgItem(kRowLabels[row], used);
    SetDlgItemText(kRowLabels[row], used ? resources::LoadString(texts[row]) : std::string());
    SetStepIcon(int(icon), row == 0 ? kIconCurrent : kIconPending);
  }
}

bool CRestoreProgressPage::OnSetActive() {
  CRestorePage::OnSetActive();
  SetButtons(0);
  SetUpProgressRows();
  // Posted rather than called, so that activation returns first and the long run starts from the
  // message queue.
  PostMessage(WM_RUN_RESTORE);
  return true;
}

LRESULT CRestoreProgressPage::OnRunRestore(WPARAM, LPARAM) {
  // The page passes itself as the RestoreProgress, so the engine's reports arrive in the overrides
  // below while this call is still running.
  run_.RunOnce([this] { return engine_.Run(*this); });
  return 0;
}

bool CRestoreProgressPage::OnQueryCancel() {
  return run_.QueryCancel();
}

void CRestoreProgressPage::SetRange(int lower, int upper) {
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kBar)) {
    bar->SetRange32(lower, upper);
    // Each new range starts the bar again from its lower end, so every step that sets one fills it
    // afresh.
    bar->SetPos(lower);
  }
  run_.Pump();
}

bool CRestoreProgressPage::SetPos(int position) {
  // A false result is how a cancel reaches the engine's loops: RestoreItems stops after the
  // current file when it sees one.
  return run_.SetPos(kBar, position);
}

void CRestoreProgressPage::DisableSheetCancel() {
  run_.EnableCancel(false);
}

void CRestoreProgressPage::SetStepIcon(int control, int icon) {
  if (auto* image = GetDlgItem<ui::Static>(UINT(control))) {
    image->SetIcon(ui::LoadIcon(UINT(icon)), kStepIconSize);
    // Keeps the icon's id on the widget, where it can be read back; the picture itself does not
    // tell it.
    image->setProperty("stepIcon", icon);
  }
  run_.Pump();
}

// ---------------------------------------------------------------- finish

CRestoreFinishPage::CRestoreFinishPage(RestoreEngine& engine)
    : CRestorePage(FinishTemplate(), engine, 0, 0) {
  // The template names this window class for the log link, so it has to be registered before the
  // dialog's controls are created. The destructor makes the matching call.
  foundation::RegisterHyperLinkClass();
}

CRestoreFinishPage::~CRestoreFinishPage() {
  foundation::UnregisterHyperLinkResources();
}

const ui::MessageMap& CRestoreFinishPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CRestoreFinishPage>(PageMap()).Command(
      kLogLink, &CRestoreFinishPage::OnOpenLog);
  return map;
}

bool CRestoreFinishPage::OnSetActive() {
  CRestorePage::OnSetActive();
  SetButtons(ui::PSWIZB_FINISH);
  // By this page the run is over and there is nothing left to cancel, so Finish is the button left
  // to use.
  if (GetSheet()) GetSheet()->EnableButton(ui::IDCANCEL, false);
  const bool errors = engine_.HasErrors();
  SetDlgItemText(kMessage, resources::LoadString(errors ? kStringDoneWithErrors : kStringDone));
  if (QWidget* message = GetDlgItem(kMessage)) message->setFont(engine_.GetTitleFont());
  // Errors alone are not enough: without a written log the message still tells of them, but there
  // is nothing for the link to open.
  ShowDlgItem(kLogLink, errors && !engine_.ErrorLogPath().empty());
  return true;
}

void CRestoreFinishPage::OnOpenLog() {
  const std::string& log = engine_.ErrorLogPath();
  // The desktop's handler of text files shows it.
  if (!log.empty()) foundation::OpenUrl(log);
}

}  // namespace maintenance
