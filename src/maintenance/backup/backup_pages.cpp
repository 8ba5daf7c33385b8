/*
 * Puts the backup wizard on screen and carries each page's input to the engine and its answers
 * back. RunWizard builds the pages on one engine, which they hold by reference, so what a later
 * page shows depends on what the earlier ones applied. A page's OnWizardNext reads its controls,
 * calls the engine and answers a template id to jump to, 0 for the next page in sheet order, or -1
 * to stay. A new set goes through type and location, an update skips the type page, and only disc
 * backups stop at the write page. Slow work is posted as a message, so that a page can appear
 * first.
 */
#include "maintenance/backup/backup_pages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "batch/resize_wizard.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/shell_helpers.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/backup/backup_templates.h"
#include "platform/text_case.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace maintenance {

namespace {

constexpr UINT kCaption = 6214;
constexpr UINT kWatermarkBitmap = 6000, kHeaderBitmap = 6001;
constexpr int kStepIconSize = 16;

// Pop-up help of the pages' controls: (control, topic) pairs ended by zeros.
constexpr DWORD kWelcomeTopics[] = {6362, 4301, 6363, 4302, 0, 0};
constexpr DWORD kUpdateTopics[] = {6156, 4331, 0, 0};
// The list is read in pairs, so an added control needs both numbers before the closing zeros. The
// last five controls share topic 4318.
constexpr DWORD kTypeTopics[] = {6159, 4311, 6160, 4312, 6161, 4313, 6119, 4314, 6337,
                                 4315, 6338, 4316, 6340, 4317, 6168, 4318, 6372, 4318,
                                 6169, 4318, 6170, 4318, 6167, 4318, 0,    0};
constexpr DWORD kLocationTopics[] = {11007, 4321, 6175, 4322, 0, 0};

// Handed to ShowWizard for the sheet it runs and read by RunningBackupSheet; null until a wizard
// has been started.
batch::CWizardSheet* g_running = nullptr;

}  // namespace

// The downcast holds because RunWizard is the one place that passes g_running on, and its sheet is
// a CResizePropertySheet. A null pointer stays null, so callers must test the answer.
batch::CResizePropertySheet* RunningBackupSheet() {
  return static_cast<batch::CResizePropertySheet*>(g_running);
}

// ---------------------------------------------------------------- the wizard

int BackupEngine::RunWizard(QWidget* owner, const std::string& catalogFolder,
                            const std::string& registryRoot, DataManager* hub, bool discs) {
  // Without a catalog folder nothing is built and owner_ stays untouched; 0 tells the caller that
  // no wizard was shown.
  if (!Open(catalogFolder, registryRoot, hub, discs)) return 0;
  // Set only for the time the sheet runs and cleared below, so that the engine keeps no pointer to
  // a window that may be gone later.
  owner_ = owner;
  batch::CResizePropertySheet sheet(kCaption, owner, kHeaderBitmap, kWatermarkBitmap);
  // The pages live in this stack frame and refer to this engine, so ShowWizard may not return
  // before the sheet is done with them.
  CBackupWelcomePage welcome(*this);
  CBackupUpdatePage update(*this);
  CBackupTypePage type(*this);
  CBackupLocationPage location(*this);
  CBackupSummaryPage summary(*this);
  CBackupWritePage write(*this);
  CBackupProgressPage progress(*this);
  CBackupFinishPage finish(*this);
  // The order of this list matters: where a page answers 0 to Next or Back, the sheet takes the
  // neighbour in it. Next on the type page leads to location this way, and Back on the summary of
  // a new set does too.
  batch::ShowWizard(sheet, g_running,
                    {&welcome, &update, &type, &location, &summary, &write, &progress, &finish});
  owner_ = nullptr;
  // Means that the wizard was shown, not that a backup was made; a cancelled wizard answers 1 as
  // well.
  return 1;
}

// ---------------------------------------------------------------- page base

CBackupPage::CBackupPage(ui::DialogTemplate t, BackupEngine& engine, UINT titleId, UINT subTitleId,
                         const DWORD* controlTopics)
    : CMaintenanceWizardPage(
          std::move(t),
          [&engine](QWidget* page, UINT command, std::uintptr_t data) {
            // The lambda captures the constructor's parameter and not engine_, because it is built
            // for the base class, before the member engine_ is initialised.
            engine.Help(page, command, data);
          },
          kHelpTopic, titleId, subTitleId, controlTopics),
      engine_(engine) {}

// ---------------------------------------------------------------- welcome

CBackupWelcomePage::CBackupWelcomePage(BackupEngine& engine)
    : CBackupPage(BackupWelcomeTemplate(), engine, 0, 0, kWelcomeTopics) {}

bool CBackupWelcomePage::OnInitDialog() {
  CBackupPage::OnInitDialog();
  SetDlgItemText(kTitle, resources::LoadString(6210));
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(engine_.GetTitleFont());
  SetDlgItemText(kBody, resources::LoadString(6212));
  return true;
}

// Runs each time the page is shown, so after Back the radio buttons are set again from the engine
// and not left as they were.
bool CBackupWelcomePage::OnSetActive() {
  CBackupPage::OnSetActive();
  SetButtons(ui::PSWIZB_NEXT);
  int choice = 0;
  // One call gives two answers: the return value enables the update radio, and `choice` is filled
  // for the line below. The two lines cannot change places.
  EnableDlgItem(kUpdateRadio, engine_.InitWelcomePage(choice));
  CheckRadioButton(kNewRadio, kUpdateRadio, choice == 1 ? kUpdateRadio : kNewRadio);
  return true;
}

// The next page follows the engine's mode and not the radio button, so the choice has to be
// applied before IsUpdateMode is asked.
LRESULT CBackupWelcomePage::OnWizardNext() {
  const int choice = GetCheckedRadioButton(kNewRadio, kUpdateRadio) == kUpdateRadio ? 1 : 0;
  engine_.ApplyWelcomeChoice(choice);
  return engine_.IsUpdateMode() ? CBackupUpdatePage::kTemplateId : CBackupTypePage::kTemplateId;
}

// ---------------------------------------------------------------- update

CBackupUpdatePage::CBackupUpdatePage(BackupEngine& engine)
    : CBackupPage(BackupUpdateTemplate(), engine, 6202, 6203, kUpdateTopics) {}

// The map is built on first use and shared by the pages of this class; it extends the entries of
// PageMap(). The other pages with messages of their own do the same.
const ui::MessageMap& CBackupUpdatePage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CBackupUpdatePage>(PageMap()).Notify(
      kSetCombo, ui::CBN_SELCHANGE, &CBackupUpdatePage::ShowSelectedSet);
  return map;
}

bool CBackupUpdatePage::OnInitDialog() {
  CBackupPage::OnInitDialog();
  if (auto* combo = GetDlgItem<ui::ComboBox>(kSetCombo)) {
    std::vector<BackupLocationEntry> sets;
    const int selected = engine_.InitUpdatePage(sets);
    combo->ResetContent();
    // ShowSelectedSet and OnWizardNext use the combo's index as an index into BackupList, so the
    // entries must stay in that list's order. A sorted combo would show and update the wrong set.
    for (const BackupLocationEntry& s : sets) combo->SetItemData(combo->AddString(s.text), s.data);
    combo->SetCurSel(selected);
  }
  // Called directly so that the preselected set's texts appear before the user has changed the
  // selection.
  ShowSelectedSet();
  return true;
}

void CBackupUpdatePage::ShowSelectedSet() {
  auto* combo = GetDlgItem<ui::ComboBox>(kSetCombo);
  const int selected = combo ? combo->GetCurSel() : -1;
  // With no combo, no selection (-1) or an index past the list the texts stay as they are. The
  // sign is tested first, since -1 cast to size_t would be a huge number.
  if (selected < 0 || std::size_t(selected) >= engine_.BackupList().size()) return;
  const BackupSetTexts texts =
      engine_.DescribeSet(engine_.BackupList()[std::size_t(selected)], true);
  SetDlgItemText(kDate, texts.date);
  SetDlgItemText(kLocation, texts.target);
  SetDlgItemText(kThumbnails, texts.thumbnails);
  SetDlgItemText(kFileTypes, texts.fileTypes);
  ShowDlgItem(kScopeLabel, texts.scopeShown);
  ShowDlgItem(kScope, texts.scopeShown);
  SetDlgItemText(kScope, texts.scope);
}

bool CBackupUpdatePage::OnSetActive() {
  CBackupPage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return true;
}

// Adopts the selected set and skips the type page, since an update keeps the kind of its set. The
// location page comes in between only when the writer is still to be chosen.
LRESULT CBackupUpdatePage::OnWizardNext() {
  auto* combo = GetDlgItem<ui::ComboBox>(kSetCombo);
  const int answer = engine_.AdoptSetForUpdate(combo ? combo->GetCurSel() : -1, this);
  if (answer == 0)
    return engine_.ChooseWriterLater() ? CBackupLocationPage::kTemplateId
                                       : CBackupSummaryPage::kTemplateId;
  // Stands for the answers without a case of their own, such as -2.
  UINT message = 11498;
  switch (answer) {
    case -1:
      return -1;  // the user declined; the question was the answer
    case -6:
      message = 11499;
      break;
    case -5:
      message = 11479;
      break;
    case -4:
      message = 11468;
      break;
    case -3:
      message = 11467;
      break;
    default:
      break;
  }
  ui::MessageBox(this, message, 0, ui::MB_OK | ui::MB_ICONWARNING);
  return -1;
}

// ---------------------------------------------------------------- type

CBackupTypePage::CBackupTypePage(BackupEngine& engine)
    : CBackupPage(BackupTypeTemplate(), engine, 6216, 6218, kTypeTopics) {}

const ui::MessageMap& CBackupTypePage::GetMessageMap() const {
  // The files check and the three source radios share one handler, because the folder field
  // depends on both: it needs the check set and kOneFolder selected.
  static const auto map = ui::MessageMap::For<CBackupTypePage>(PageMap())
                              .Command(kFilesCheck, &CBackupTypePage::ApplyEnabling)
                              .Command(kLocalDisks, &CBackupTypePage::ApplyEnabling)
                              .Command(kNetworkDisks, &CBackupTypePage::ApplyEnabling)
                              .Command(kOneFolder, &CBackupTypePage::ApplyEnabling)
                              .Command(kBrowse, &CBackupTypePage::OnBrowse);
  return map;
}

bool CBackupTypePage::OnInitDialog() {
  CBackupPage::OnInitDialog();
  const BackupTypeChoices c = engine_.InitTypePage();
  // The engine's codes index these tables directly, so both must lie in 0 to 2 and the order must
  // match the decoding in OnWizardNext. A source of 2, for example, selects kOneFolder.
  static constexpr UINT kThumbRadios[] = {kNoThumbnails, kOfflineThumbnails, kAllThumbnails};
  static constexpr UINT kSourceRadios[] = {kLocalDisks, kNetworkDisks, kOneFolder};
  CheckRadioButton(kNoThumbnails, kAllThumbnails, kThumbRadios[c.thumbnails]);
  CheckDlgButton(kFilesCheck, c.backUpFiles ? 1 : 0);
  CheckDlgButton(kImages, c.images ? 1 : 0);
  CheckDlgButton(kMedia, c.media ? 1 : 0);
  CheckDlgButton(kArchives, c.archives ? 1 : 0);
  CheckRadioButton(kLocalDisks, kOneFolder, kSourceRadios[c.source]);
  SetDlgItemText(kFolderEdit, c.folder);
  // Comes last because it reads the check box and radios set above.
  ApplyEnabling();
  return true;
}

// The thumbnail radios are left out on purpose of the list: thumbnails can be backed up without
// any files, so they stay usable when the check is off.
void CBackupTypePage::ApplyEnabling() {
  const bool files = IsDlgButtonChecked(kFilesCheck) != 0;
  for (UINT id : {kImages, kMedia, kArchives, kSourceGroup, kLocalDisks, kNetworkDisks, kOneFolder})
    EnableDlgItem(id, files);
  const bool folder = files && GetCheckedRadioButton(kLocalDisks, kOneFolder) == kOneFolder;
  EnableDlgItem(kFolderEdit, folder);
  EnableDlgItem(kBrowse, folder);
}

void CBackupTypePage::OnBrowse() {
  std::string path = GetDlgItemText(kFolderEdit);
  // Limits the start path given to the folder dialog. If the dialog is cancelled the edit field
  // keeps its full text.
  if (path.size() > PATH_MAX) path.resize(PATH_MAX);
  if (foundation::BrowseForFolder(this, path, {}, true)) SetDlgItemText(kFolderEdit, path);
}

bool CBackupTypePage::OnSetActive() {
  CBackupPage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return true;
}

// The update page lies between welcome and this page in sheet order, so 0 would lead a new set to
// it; the id jumps over it.
LRESULT CBackupTypePage::OnWizardBack() {
  return CBackupWelcomePage::kTemplateId;
}

LRESULT CBackupTypePage::OnWizardNext() {
  BackupTypeChoices c;
  c.backUpFiles = IsDlgButtonChecked(kFilesCheck) != 0;
  const UINT thumbs = GetCheckedRadioButton(kNoThumbnails, kAllThumbnails);
  // The reverse of kThumbRadios in OnInitDialog; with no radio selected the result is 0, no
  // thumbnails. The source below is decoded the same way, with local disks as its fallback.
  c.thumbnails = thumbs == kOfflineThumbnails ? 1 : thumbs == kAllThumbnails ? 2 : 0;
  c.images = IsDlgButtonChecked(kImages) != 0;
  c.media = IsDlgButtonChecked(kMedia) != 0;
  c.archives = IsDlgButtonChecked(kArchives) != 0;
  const UINT source = GetCheckedRadioButton(kLocalDisks, kOneFolder);
  c.source = source == kNetworkDisks ? 1 : source == kOneFolder ? 2 : 0;
  // File types and folder matter only when files are backed up. A set of the catalog alone passes
  // without these checks, even with no type ticked.
  if (c.backUpFiles) {
    if (!c.images && !c.media && !c.archives) {
      ui::MessageBox(this, 11496, 0, ui::MB_OK | ui::MB_ICONWARNING);
      return -1;
    }
    if (c.source == 2) {
      std::string folder = GetDlgItemText(kFolderEdit);
      if (!folder.empty() && folder.front() != '/') {
        // A relative folder lies below the current folder.
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd)) folder = foundation::CombinePath(cwd, folder);
      }
      struct stat st {};
      // An empty field is not joined to the current folder above, so it is refused here instead of
      // standing for that folder. stat follows symbolic links, so a link to a folder is accepted.
      if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        ui::MessageBox(this, 11497, 0, ui::MB_OK | ui::MB_ICONWARNING);
        GotoDlgCtrl(GetDlgItem(kFolderEdit));
        return -1;
      }
      // Shows the path that is really used: with /data as the current folder, "photos" becomes
      // "/data/photos". For the other two sources c.folder stays empty, whatever the field holds.
      SetDlgItemText(kFolderEdit, folder);
      c.folder = folder;
    }
  }
  // Reached only when the input passed, so a refused page leaves the engine's set as it was.
  engine_.BuildNewSet(c);
  return 0;
}

// ---------------------------------------------------------------- location

CBackupLocationPage::CBackupLocationPage(BackupEngine& engine)
    : CBackupPage(BackupLocationTemplate(), engine, 6241, 6244, kLocationTopics) {}

const ui::MessageMap& CBackupLocationPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CBackupLocationPage>(PageMap()).Command(
      kBrowse, &CBackupLocationPage::OnBrowse);
  return map;
}

bool CBackupLocationPage::OnInitDialog() {
  CBackupPage::OnInitDialog();
  // Filled when the page is made and not on each showing, so folders added with Browse are still
  // there after Back and Next.
  if (auto* list = GetDlgItem<ui::ListBox>(kList)) {
    list->ResetContent();
    for (const BackupLocationEntry& e : engine_.FillLocationList())
      list->SetItemData(list->AddString(e.text), e.data);
    if (list->GetCount() > 0) list->SetCurSel(0);
  }
  return true;
}

bool CBackupLocationPage::OnSetActive() {
  CBackupPage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  std::string name;
  // Asked on every showing, because the user may have gone back and switched between a new set and
  // an update. A set whose name is fixed hides Browse together with the name field.
  const bool editable = engine_.InitLocationPage(name);
  SetDlgItemText(kNameEdit, name);
  for (UINT id : {kBrowse, kNameEdit, kNameLabel}) ShowDlgItem(id, editable);
  SetDlgItemText(kPrompt, resources::LoadString(editable ? 6222 : 6221));
  return true;
}

void CBackupLocationPage::OnBrowse() {
  auto* list = GetDlgItem<ui::ListBox>(kList);
  if (!list) return;
  std::string path;
  const int selected = list->GetCurSel();
  // Only a folder entry (data 0) can be the dialog's starting point; the text of a writer is no
  // path.
  if (selected >= 0 && list->GetItemData(selected) == 0) path = list->GetText(selected);
  if (!foundation::BrowseForFolder(this, path, resources::LoadString(6237), true)) return;
  if (!foundation::IsFolderWritable(path)) {
    ui::MessageBox(this, 11424, 0, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  // Letter case is ignored, so "/Data/Bk" counts as already listed when "/data/bk" is there. The
  // existing entry is then selected and nothing is added.
  for (int i = 0; i < list->GetCount(); ++i) {
    if (platform::EqualsNoCase(list->GetText(i), path)) {
      ui::MessageBox(this, 11423, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
      list->SetCurSel(i);
      return;
    }
  }
  list->InsertString(0, path);
  // Data 0 marks the entry as a folder; any other value would be taken for a writer's device
  // index.
  list->SetItemData(0, 0);
  list->SetCurSel(0);
}

// An update came here from the update page, so Back returns there. For a new set the sheet order
// already leads to the type page.
LRESULT CBackupLocationPage::OnWizardBack() {
  return engine_.IsUpdateMode() ? CBackupUpdatePage::kTemplateId : 0;
}

LRESULT CBackupLocationPage::OnWizardNext() {
  auto* list = GetDlgItem<ui::ListBox>(kList);
  BackupLocationEntry entry;
  const int selected = list ? list->GetCurSel() : -1;
  if (selected >= 0) entry = {list->GetText(selected), list->GetItemData(selected)};
  // A null entry tells the engine that nothing is selected. The name is passed even when its field
  // is hidden.
  const int answer =
      engine_.ApplyLocation(selected >= 0 ? &entry : nullptr, GetDlgItemText(kNameEdit));
  if (answer == 0) return 0;
  // -3 and -1 have their own texts; any other failure, such as -2, gets 6227.
  const UINT message = answer == -3 ? 11422 : answer == -1 ? 6232 : 6227;
  ui::MessageBox(this, message, 0, ui::MB_OK | ui::MB_ICONWARNING);
  return -1;
}

// ---------------------------------------------------------------- summary

CBackupSummaryPage::CBackupSummaryPage(BackupEngine& engine)
    : CBackupPage(BackupSummaryTemplate(), engine, 6253, 6255, nullptr) {}

const ui::MessageMap& CBackupSummaryPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CBackupSummaryPage>(PageMap()).Message(
      WM_SHOW_SIZE, &CBackupSummaryPage::OnShowSize);
  return map;
}

bool CBackupSummaryPage::OnSetActive() {
  CBackupPage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  const BackupSetTexts texts = engine_.FillSummaryPage();
  SetDlgItemText(kName, texts.name);
  SetDlgItemText(kDate, texts.date);
  SetDlgItemText(kTarget, texts.target);
  SetDlgItemText(kThumbnails, texts.thumbnails);
  SetDlgItemText(kFileTypes, texts.fileTypes);
  ShowDlgItem(kScopeLabel, texts.scopeShown);
  ShowDlgItem(kScope, texts.scopeShown);
  SetDlgItemText(kScope, texts.scope);
  // The old size is cleared and the new one is asked for by a posted message, so the page can show
  // before the catalog query starts. This happens on each showing, since the set may have changed
  // in between.
  SetDlgItemText(kSize, {});
  PostMessage(WM_SHOW_SIZE);
  return true;
}

LRESULT CBackupSummaryPage::OnShowSize(WPARAM, LPARAM) {
  const ui::WaitCursor wait;
  SetDlgItemText(kSize, engine_.ShowSizeEstimate());
  return 0;
}

// Mirrors the way here: a new set came from location, the page before in sheet order, while an
// update came from location only if its writer was still open, else from the update page.
LRESULT CBackupSummaryPage::OnWizardBack() {
  if (!engine_.IsUpdateMode()) return 0;
  return engine_.ChooseWriterLater() ? CBackupLocationPage::kTemplateId
                                     : CBackupUpdatePage::kTemplateId;
}

LRESULT CBackupSummaryPage::OnWizardNext() {
  // Asked for disc backups as well as folders, in spite of its name; -2 is the answer for a disc
  // that cannot be used.
  const int answer = engine_.CheckFolderTarget();
  if (answer == 0)
    return engine_.IsDiscBackup() ? CBackupWritePage::kTemplateId
                                  : CBackupProgressPage::kTemplateId;
  // An answer other than -1 to -3 keeps the user on the page without a message.
  UINT message = 0;
  if (answer == -1) message = 11495;
  if (answer == -2) message = 11467;
  if (answer == -3) message = 11486;
  if (message) ui::MessageBox(this, message, 0, ui::MB_OK | ui::MB_ICONWARNING);
  return -1;
}

// ---------------------------------------------------------------- write options

CBackupWritePage::CBackupWritePage(BackupEngine& engine)
    : CBackupPage(BackupWriteTemplate(), engine, 6257, 6259, nullptr) {}

const ui::MessageMap& CBackupWritePage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CBackupWritePage>(PageMap()).Message(
      WM_PREPARE_WRITER, &CBackupWritePage::OnPrepareWriter);
  return map;
}

bool CBackupWritePage::OnSetActive() {
  // A folder backup has no disc to write: the sheet passes over the page.
  if (!engine_.IsDiscBackup()) return false;
  CBackupPage::OnSetActive();
  SetButtons(ui::PSWIZB_NEXT);
  // The page is made when the sheet first comes to it, which may be on a folder backup:
  // the writer is prepared the first time it shows for a disc.
  if (!posted_) {
    // Set before posting, so coming back to the page does not post again. posted_ guards the
    // posting and prepared_ the work itself.
    posted_ = true;
    PostMessage(WM_PREPARE_WRITER);
  }
  return true;
}

LRESULT CBackupWritePage::OnPrepareWriter(WPARAM, LPARAM) {
  if (prepared_) return 0;
  prepared_ = true;
  BackupWriteOptions options;
  if (!engine_.InitWritePage(options)) {
    // If the writer cannot be prepared, the wizard ends as though the user had pressed Cancel.
    if (ui::PropertySheet* sheet = GetSheet()) sheet->PressButton(ui::PSBTN_CANCEL);
    return 0;
  }
  if (auto* combo = GetDlgItem<ui::ComboBox>(kSpeedCombo)) {
    combo->ResetContent();
    for (const BackupLocationEntry& speed : options.speeds)
      combo->SetItemData(combo->AddString(speed.text), speed.data);
    if (combo->GetCount() > 0) combo->SetCurSel(0);
  }
  CheckDlgButton(kFinalizeCheck, options.finalise ? 1 : 0);
  EnableDlgItem(kFinalizeCheck, options.finaliseEnabled);
  ShowDlgItem(kDvdNote, options.dvdNoteShown);
  return 0;
}

LRESULT CBackupWritePage::OnWizardNext() {
  auto* combo = GetDlgItem<ui::ComboBox>(kSpeedCombo);
  const int selected = combo ? combo->GetCurSel() : -1;
  // Without a selected speed, as when the writer reported none, 0 is passed, which the engine
  // takes as none selected.
  engine_.ReadWriteOptions(selected >= 0 ? combo->GetItemData(selected) : 0,
                           IsDlgButtonChecked(kFinalizeCheck) != 0);
  return 0;
}

// ---------------------------------------------------------------- progress

CBackupProgressPage::CBackupProgressPage(BackupEngine& engine)
    : CBackupPage(BackupProgressTemplate(), engine, 6261, 6263, nullptr) {}

const ui::MessageMap& CBackupProgressPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CBackupProgressPage>(PageMap()).Message(
      WM_RUN_BACKUP, &CBackupProgressPage::OnRunBackup);
  return map;
}

bool CBackupProgressPage::OnInitDialog() {
  CBackupPage::OnInitDialog();
  for (UINT icon : {kCopyIcon, kCompressIcon, kBurnIcon}) SetStepIcon(icon, kIconPending);
  // Posted from OnInitDialog and not from OnSetActive, so showing the page again does not start
  // another run. The work begins only after this method has returned.
  PostMessage(WM_RUN_BACKUP);
  return true;
}

bool CBackupProgressPage::OnSetActive() {
  CBackupPage::OnSetActive();
  SetButtons(0);
  return true;
}

LRESULT CBackupProgressPage::OnRunBackup(WPARAM, LPARAM) {
  // The bar is reset inside the run's own function, before the engine starts. The page passes
  // itself as the BackupProgress, so the engine's step, text and bar calls come back to the
  // methods below.
  run_.RunOnce([this] {
    if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kBar)) {
      bar->SetRange32(0, 100);
      bar->SetPos(0);
    }
    return engine_.RunBackup(*this);
  });
  return 0;
}

// run_ handles cancelling and also gives SetPos its answer, so the page needs no cancel flag of
// its own.
bool CBackupProgressPage::OnQueryCancel() {
  return run_.QueryCancel();
}

void CBackupProgressPage::SetActivityText(const std::string& text) {
  SetDlgItemText(kActivity, text);
  // The run is started from a message handler of this page, so pumping here lets the new text be
  // painted while the work goes on.
  run_.Pump();
}

bool CBackupProgressPage::SetPos(int position) {
  return run_.SetPos(kBar, position);
}

void CBackupProgressPage::SetStepIcon(UINT control, UINT icon) {
  if (auto* image = GetDlgItem<ui::Static>(control))
    image->SetIcon(ui::LoadIcon(icon), kStepIconSize);
}

// Sets all the icons and not just its own, so the steps can be shown in any order and repeated. A
// step that is left goes back to pending; there is no icon for done.
void CBackupProgressPage::ShowCopyStep() {
  SetStepIcon(kCopyIcon, kIconCurrent);
  SetStepIcon(kCompressIcon, kIconPending);
  if (burnRow_) SetStepIcon(kBurnIcon, kIconPending);
  run_.Pump();
}

void CBackupProgressPage::ShowCompressStep() {
  SetStepIcon(kCompressIcon, kIconCurrent);
  SetStepIcon(kCopyIcon, kIconPending);
  if (burnRow_) SetStepIcon(kBurnIcon, kIconPending);
  run_.Pump();
}

void CBackupProgressPage::ShowBurnStep() {
  SetStepIcon(kBurnIcon, kIconCurrent);
  SetStepIcon(kCopyIcon, kIconPending);
  SetStepIcon(kCompressIcon, kIconPending);
  run_.Pump();
}

// Only 0 has an effect: it hides the row for good, as nothing sets burnRow_ back. The copy and
// compress steps then leave the burn icon alone.
void CBackupProgressPage::HideBurnStep(int show) {
  if (show != 0) return;
  burnRow_ = false;
  ShowDlgItem(kBurnIcon, false);
  ShowDlgItem(kBurnLabel, false);
  run_.Pump();
}

void CBackupProgressPage::EnableSheetCancel() {
  run_.EnableCancel(true);
}

void CBackupProgressPage::DisableSheetCancel() {
  run_.EnableCancel(false);
}

// Prefers the sheet, so that dialogs lie over the whole wizard, and falls back to the page. The
// const_cast is needed because this method is const but hands out a plain QWidget pointer.
QWidget* CBackupProgressPage::Owner() const {
  if (GetSheet()) return GetSheet();
  return const_cast<CBackupProgressPage*>(this);
}

// ---------------------------------------------------------------- finish

CBackupFinishPage::CBackupFinishPage(BackupEngine& engine)
    : CBackupPage(BackupFinishTemplate(), engine, 0, 0, nullptr) {}

bool CBackupFinishPage::OnSetActive() {
  CBackupPage::OnSetActive();
  SetButtons(ui::PSWIZB_FINISH);
  // The run is over by now, so there is nothing left to cancel and Finish is the only way on.
  if (GetSheet()) GetSheet()->EnableButton(ui::IDCANCEL, false);
  SetDlgItemText(kName, engine_.CurrentSet().setName);
  SetDlgItemText(kMessage, engine_.FinishText());
  if (QWidget* message = GetDlgItem(kMessage)) message->setFont(engine_.GetTitleFont());
  // The files that could not be copied, which the next update tries again.
  const std::vector<std::string>& failed = engine_.FailedFiles();
  if (auto* list = GetDlgItem<ui::ListBox>(kFailedList)) {
    list->ResetContent();
    for (const std::string& f : failed) list->AddString(f);
    // With no failed files the list is hidden, so an empty box does not suggest a problem.
    list->setVisible(!failed.empty());
  }
  return true;
}

}  // namespace maintenance
