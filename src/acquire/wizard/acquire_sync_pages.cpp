/*
 * Runs the sync part of the wizard, which names a new memory card and sets or later edits its
 * SyncRules. SyncChoicesForm holds the logic of the three radio groups, and both the wizard page
 * and the stand-alone dialog drive it: Show fills the buttons from a rules record, Save reads them
 * back. The page works straight on the wizard's rules, while the dialog works on its own copy and
 * hands it over on OK. A stored choice is the position of a button in its RadioGroup list, so the
 * order of ids in those lists is part of the record's meaning.
 */
#include "acquire/wizard/acquire_sync_pages.h"

#include <algorithm>

#include "acquire/sync/card_records.h"
#include "acquire/wizard/acquire_name.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog_template.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace acquire {
namespace {

constexpr UINT kSettingsTitleId = 801, kSettingsSubTitleId = 805;
constexpr UINT kStringDevice = 799;
constexpr UINT kStringNameInUse = 858;
constexpr UINT kRemovalHelp = 14510;

// Non-owning pointers to the dialogs now open, read through the Showing functions. OnInitDialog
// sets them, and closing must clear them, because the dialogs live on their callers' stacks and
// the pointers would dangle.
CAcquireSyncDeleteSettings* g_deleteShowing = nullptr;
CACQUIRE_SYNC_SETTINGSDIAG* g_settingsShowing = nullptr;

// The title label carries an id because OnInitDialog looks it up to give it the title font.
ui::DialogTemplate WelcomeSyncTemplate() {
  using namespace ui::tpl;
  using P = CAcquireWelcomeSync;
  return Template(kSyncWelcomePageId)
      .Row(Label("歡迎使用裝置同步精靈", P::kTitleId))
      .Row(Label("此精靈會記住這張記憶卡，之後只複製新的影像，並依您的設定清理記憶卡。"))
      .Row(Label("裝置名稱(&D):"), Edit(P::kNameId).Chars(32).Stretch())
      .Row(Stretch())
      .Row(Label("按一下 [下一步] 繼續。"));
}

// The rows of the settings page and dialog.
void AddChoiceRows(ui::DialogTemplate& t) {
  using namespace ui::tpl;
  using F = SyncChoicesForm;
  // Group() on the first radio of each set starts a new button group. Without it a click in one
  // set would clear the choice in another, as the radios follow one another in the same window.
  t.Row(Group("複製"))
      .Row(Radio(F::kCopyNewId, "自動複製新檔案(&A)").Group())
      .Row(Radio(F::kAskCopyId, "一律詢問要複製哪些檔案(&W)"))
      .Row(Group("目的地與命名"))
      .Row(Radio(F::kAskNamingId, "一律詢問(&S)").Group())
      .Row(Radio(F::kKeepNamesId, "保留檔案名稱並複製到「我的圖片」的子資料夾(&K)"))
      .Row(Radio(F::kCustomNamingId, "自訂設定(&C)"),
           Push(F::kDestinationSettingsId, "設定(&T)..."))
      .Row(Group("裝置儲存空間"))
      .Row(Radio(F::kAskStorageId, "一律詢問(&L)").Group())
      .Row(Radio(F::kRemoveAfterId, "複製後從裝置移除檔案(&R)"))
      .Row(Radio(F::kCustomStorageId, "自訂設定(&U)"), Push(F::kStorageSettingsId, "設定(&E)..."));
}

ui::DialogTemplate SettingsTemplate() {
  // The page needs no OK or Cancel rows, since the wizard sheet supplies the buttons.
  auto t = ui::tpl::Template(kSyncSettingsPageId);
  AddChoiceRows(t);
  return t;
}

ui::DialogTemplate SettingsDialogTemplate() {
  using D = CACQUIRE_SYNC_SETTINGSDIAG;
  auto t = ui::tpl::Template(D::kTemplateId, "編輯裝置同步");
  AddChoiceRows(t);
  // These buttons have ids of their own instead of IDOK and IDCANCEL, so the dialog's message map
  // has to route them to OnOK and OnCancel.
  t.Row(ui::tpl::Stretch(), ui::tpl::DefPush(D::kOkId, "確定"),
        ui::tpl::Push(D::kCancelId, "取消"));
  return t;
}

ui::DialogTemplate DeleteTemplate() {
  using namespace ui::tpl;
  using D = CAcquireSyncDeleteSettings;
  // Two button groups: the four removal options, then the three automatic modes starting at
  // kFreeModeId. The modes, their fields and labels are enabled only while kAutomaticId is
  // checked.
  return Template(D::kTemplateId, "裝置儲存空間選項")
      .Row(Radio(D::kDoNotRemoveId, "不要從裝置移除檔案(&N)").Group())
      .Row(Radio(D::kAskId, "詢問要移除哪些檔案(&A)"))
      .Row(Radio(D::kRemoveAllId, "複製後移除所有檔案(&R)"))
      .Row(Radio(D::kAutomaticId, "自動移除檔案(&U):"))
      .Row(Radio(D::kFreeModeId, "直到裝置有此比例的可用空間(&F)").Group(),
           Edit(D::kPercentId).Chars(4), Label("% 可用空間", D::kPercentLabelId))
      .Row(Radio(D::kRoomModeId, "移除最舊的檔案，騰出空間給(&O)"), Edit(D::kImagesId).Chars(5),
           Label("張新影像", D::kImagesLabelId))
      .Row(Radio(D::kAgeModeId, "移除早於此時間的檔案(&L)"), Edit(D::kAgeId).Chars(4),
           DropList(D::kUnitId).Chars(8))
      .Row(Stretch(), Push(D::kHelpId, "說明(&H)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The group's button for a stored value; the first for a value out of range.
UINT RadioOf(RadioGroup group, std::int32_t value) {
  // With the storage group {3623, 3624, 3626}, a stored 2 gives 3626, while 3 or -1 falls back to
  // 3623. The group must not be empty, as its first id is read in the fallback.
  if (value < 0 || std::size_t(value) >= group.size()) value = 0;
  return *(group.begin() + value);
}

}  // namespace

// Sets or clears each button in the group explicitly, so no earlier check survives. An id that is
// not in the group leaves all of its buttons clear.
void CheckOneRadio(ui::Dialog& dialog, RadioGroup group, UINT checked) {
  for (const UINT id : group) dialog.CheckDlgButton(id, id == checked ? 1 : 0);
}

// The inverse of RadioOf: with kCustomNamingId checked in {kAskNamingId, kKeepNamesId,
// kCustomNamingId} the result is 2, the number stored in the rules. An unchecked group cannot be
// told from one whose first button is checked.
std::int32_t CheckedRadioIndex(const ui::Dialog& dialog, RadioGroup group) {
  std::int32_t i = 0;
  for (const UINT id : group) {
    if (dialog.IsDlgButtonChecked(id)) return i;
    ++i;
  }
  return 0;
}

// ---------------------------------------------------------------- the sync welcome page

CAcquireWelcomeSync::CAcquireWelcomeSync(CAcquireWizard& wizard)
    : CAcquirePage(WelcomeSyncTemplate(), wizard) {
  SetHideHeader(true);
}

// Proposes a name that is still free, so the user can go on without typing. The base class runs
// first, before the controls are touched.
bool CAcquireWelcomeSync::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  MakeTitleFont(kTitleId);
  DataManager* hub = Wizard().GetDataManager();
  SetDlgItemText(kNameId, MakeDefaultDeviceName(hub ? hub->GetDatabase() : nullptr));
  return true;
}

bool CAcquireWelcomeSync::OnSetActive() {
  // A new card's wizard starts on this page, so there is no Back button.
  SetButtons(ui::PSWIZB_NEXT);
  return CAcquirePage::OnSetActive();
}

// Returns -1 to keep the page open and 0 to go on to the next page in the sheet. An empty name is
// refused with the same message as a taken one. The name goes only to the wizard here; the card's
// record is written later by AddSyncDevice.
LRESULT CAcquireWelcomeSync::OnWizardNext() {
  const std::string name = GetDlgItemText(kNameId);
  DataManager* hub = Wizard().GetDataManager();
  if (name.empty() || !IsNameFree(hub ? hub->GetDatabase() : nullptr, name)) {
    ui::MessageBox(this, kStringNameInUse, 0, ui::MB_ICONERROR);
    return -1;
  }
  Wizard().SetSyncName(name);
  Wizard().PushPageHistory(kSyncWelcomePageId);
  return 0;
}

// Reads the taken names once, then counts up until base plus number is not among them. With
// numbers 1 and 3 taken the result ends in 2, so gaps are filled. The loop needs no upper bound
// because the list of taken names is finite.
std::string CAcquireWelcomeSync::MakeDefaultDeviceName(CDatabaseSession* session) {
  const std::string base = resources::LoadString(kStringDevice);
  const std::vector<std::string> taken = SyncDeviceNames(session);
  for (int n = 1;; ++n) {
    const std::string name = base + std::to_string(n);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) return name;
  }
}

// The comparison is exact, so names that differ in letter case or in a trailing space count as
// different.
bool CAcquireWelcomeSync::IsNameFree(CDatabaseSession* session, const std::string& name) {
  const std::vector<std::string> taken = SyncDeviceNames(session);
  return std::find(taken.begin(), taken.end(), name) == taken.end();
}

// ---------------------------------------------------------------- removal settings

CAcquireSyncDeleteSettings::CAcquireSyncDeleteSettings(SyncRules& rules, QWidget* parent)
    : ui::Dialog(DeleteTemplate(), parent), rules_(rules) {}

// Covers the ways of closing that do not pass through OnOK, such as Cancel, which this class does
// not override.
CAcquireSyncDeleteSettings::~CAcquireSyncDeleteSettings() {
  if (g_deleteShowing == this) g_deleteShowing = nullptr;
}

const ui::MessageMap& CAcquireSyncDeleteSettings::GetMessageMap() const {
  using D = CAcquireSyncDeleteSettings;
  // Built once, on the first call, and shared by all instances. The three mode buttons are not
  // mapped, because which controls are enabled depends on the removal group alone.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kDoNotRemoveId, ui::BN_CLICKED, &D::EnableAutomaticOptions)
                              .Notify(kAskId, ui::BN_CLICKED, &D::EnableAutomaticOptions)
                              .Notify(kRemoveAllId, ui::BN_CLICKED, &D::EnableAutomaticOptions)
                              .Notify(kAutomaticId, ui::BN_CLICKED, &D::EnableAutomaticOptions)
                              .Notify(kHelpId, ui::BN_CLICKED, &D::OnHelp)
                              .Command(ui::ID_HELP, &D::OnHelp);
  return map;
}

bool CAcquireSyncDeleteSettings::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The position in this list is the value kept in removalOption, so OnOK must use the same order.
  // The same holds for the modes below.
  const RadioGroup removal = {kDoNotRemoveId, kAskId, kRemoveAllId, kAutomaticId};
  CheckOneRadio(*this, removal, RadioOf(removal, rules_.removalOption));
  const RadioGroup modes = {kFreeModeId, kRoomModeId, kAgeModeId};
  CheckOneRadio(*this, modes, RadioOf(modes, rules_.automaticMode));
  SetDlgItemInt(kPercentId, rules_.freePercentage);
  SetDlgItemInt(kImagesId, rules_.roomForImages);
  SetDlgItemInt(kAgeId, rules_.age);
  if (auto* unit = GetDlgItem<ui::ComboBox>(kUnitId)) {
    for (const char* text : {"天", "週", "月", "年"}) unit->AddString(text);
    // An ageUnit outside 0 to 3 selects the first unit, so the list does not open without a
    // selection.
    unit->SetCurSel(rules_.ageUnit >= 0 && rules_.ageUnit < 4 ? rules_.ageUnit : 0);
  }
  // Must come after the radio buttons are set, since it reads the state of kAutomaticId.
  EnableAutomaticOptions();
  // The dialog that registered first keeps the slot; OnOK and the destructor clear it only when it
  // holds this dialog.
  if (!g_deleteShowing) g_deleteShowing = this;
  return true;
}

void CAcquireSyncDeleteSettings::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kRemovalHelp);
}

// Disabling a control leaves its text alone, so the numbers are still there when the user switches
// back to the automatic option, and OnOK reads them in either state.
void CAcquireSyncDeleteSettings::EnableAutomaticOptions() {
  const bool automatic = IsDlgButtonChecked(kAutomaticId) != 0;
  for (const UINT id : {kFreeModeId, kRoomModeId, kAgeModeId, kImagesId, kAgeId, kPercentId,
                        kUnitId, kImagesLabelId, kPercentLabelId})
    EnableDlgItem(id, automatic);
}

void CAcquireSyncDeleteSettings::OnOK() {
  // All three numbers are parsed before any rule is written. If one fails, the message appears,
  // the dialog stays open and rules_ is unchanged.
  bool okPercent = false, okImages = false, okAge = false;
  const int percent = GetDlgItemInt(kPercentId, &okPercent);
  const int images = GetDlgItemInt(kImagesId, &okImages);
  const int age = GetDlgItemInt(kAgeId, &okAge);
  if (!okPercent || !okImages || !okAge) {
    ui::MessageBox(this, resources::LoadString(ui::kIdsParseInt), {}, ui::MB_ICONWARNING);
    return;
  }
  // From here on the caller's record is changed directly. There is no working copy in this class,
  // so a caller that wants to undo the edit must pass a copy.
  rules_.removalOption =
      CheckedRadioIndex(*this, {kDoNotRemoveId, kAskId, kRemoveAllId, kAutomaticId});
  rules_.automaticMode = CheckedRadioIndex(*this, {kFreeModeId, kRoomModeId, kAgeModeId});
  rules_.freePercentage = percent;
  rules_.roomForImages = images;
  rules_.age = age;
  // GetCurSel gives a negative value when nothing is selected, which is stored as 0, the first
  // unit.
  if (auto* unit = GetDlgItem<ui::ComboBox>(kUnitId))
    rules_.ageUnit = std::max(0, unit->GetCurSel());
  // Cleared before the dialog ends, so Showing does not hand out a dialog that is closing.
  if (g_deleteShowing == this) g_deleteShowing = nullptr;
  EndDialog(ui::IDOK);
}

// Null while no removal dialog is open.
CAcquireSyncDeleteSettings* CAcquireSyncDeleteSettings::Showing() {
  return g_deleteShowing;
}

// ---------------------------------------------------------------- the choices

void SyncChoicesForm::Show(const SyncRules& rules) {
  // The lists are named locals because the array behind an initializer_list lives only as long as
  // the list object it was made for. Their order must match the one in Save.
  const RadioGroup copy = {kCopyNewId, kAskCopyId};
  const RadioGroup naming = {kAskNamingId, kKeepNamesId, kCustomNamingId};
  const RadioGroup storage = {kAskStorageId, kRemoveAfterId, kCustomStorageId};
  CheckOneRadio(dialog_, copy, RadioOf(copy, rules.copyChoice));
  CheckOneRadio(dialog_, naming, RadioOf(naming, rules.namingChoice));
  CheckOneRadio(dialog_, storage, RadioOf(storage, rules.storageChoice));
  // Reads the checks just set, so it has to come last.
  EnableButtons();
}

void SyncChoicesForm::Save(SyncRules& rules) const {
  // Writes just the three choice fields. The details behind the two settings buttons have already
  // been stored by their dialogs and are left as they are.
  rules.copyChoice = CheckedRadioIndex(dialog_, {kCopyNewId, kAskCopyId});
  rules.namingChoice = CheckedRadioIndex(dialog_, {kAskNamingId, kKeepNamesId, kCustomNamingId});
  rules.storageChoice =
      CheckedRadioIndex(dialog_, {kAskStorageId, kRemoveAfterId, kCustomStorageId});
}

// Each settings button is usable only while the custom choice of its own group is checked. This
// has to run after any change to those groups, whether by a click or by code.
void SyncChoicesForm::EnableButtons() {
  dialog_.EnableDlgItem(kDestinationSettingsId, dialog_.IsDlgButtonChecked(kCustomNamingId) != 0);
  dialog_.EnableDlgItem(kStorageSettingsId, dialog_.IsDlgButtonChecked(kCustomStorageId) != 0);
}

void SyncChoicesForm::OnDestinationSettings(SyncRules& rules, DataManager* hub,
                                            const std::string& optionsKey) {
  // The dialog is loaded field by field from the rules and copied back only after OK, so Cancel
  // leaves the record untouched.
  CAcquireNameDlg dialog(hub, optionsKey, &dialog_);
  dialog.choices.rename = rules.rename;
  dialog.choices.rotate = rules.rotate;
  dialog.choices.keywordsPrompt = rules.keywordsPrompt;
  dialog.choices.nameTemplate = rules.nameTemplate;
  dialog.subfolderChoice = rules.subfolderChoice;
  dialog.location = rules.destinationFolder;
  if (dialog.DoModal() != ui::IDOK) return;
  rules.keywordsPrompt = dialog.choices.keywordsPrompt;
  rules.rename = dialog.choices.rename;
  // The template and the folder are cut with a limit of 255 by the UTF-8 helper before they are
  // stored, so a longer entry is kept shortened.
  rules.nameTemplate = std::string(platform::utf8::Cut(dialog.choices.nameTemplate, 255));
  rules.rotate = dialog.choices.rotate;
  rules.destinationFolder = std::string(platform::utf8::Cut(dialog.location, 255));
  rules.subfolderChoice = dialog.subfolderChoice;
  // OK in the sub-dialog makes custom the checked choice. The button state is set by code, so
  // EnableButtons is called here directly. rules.namingChoice itself changes only when Save runs.
  CheckOneRadio(dialog_, {kAskNamingId, kKeepNamesId, kCustomNamingId}, kCustomNamingId);
  EnableButtons();
}

void SyncChoicesForm::OnStorageSettings(SyncRules& rules) {
  // The dialog writes into rules itself when its OK succeeds, so nothing is copied here. On Cancel
  // neither the rules nor the radio buttons change.
  CAcquireSyncDeleteSettings dialog(rules, &dialog_);
  if (dialog.DoModal() != ui::IDOK) return;
  CheckOneRadio(dialog_, {kAskStorageId, kRemoveAfterId, kCustomStorageId}, kCustomStorageId);
  EnableButtons();
}

// ---------------------------------------------------------------- the settings page

CACQUIRE_SYNC_SETTINGS::CACQUIRE_SYNC_SETTINGS(CAcquireWizard& wizard)
    : CAcquirePage(SettingsTemplate(), wizard), form_(*this) {
  SetHeader(kSettingsTitleId, kSettingsSubTitleId);
}

const ui::MessageMap& CACQUIRE_SYNC_SETTINGS::GetMessageMap() const {
  using P = CACQUIRE_SYNC_SETTINGS;
  using F = SyncChoicesForm;
  // Clicks in the naming and storage groups refresh the settings buttons. The two copy radios are
  // left out because no button depends on them.
  static const auto map =
      ui::MessageMap::For<P>(CAcquirePage::PageMap())
          .Notify(F::kDestinationSettingsId, ui::BN_CLICKED, &P::OnDestinationSettings)
          .Notify(F::kStorageSettingsId, ui::BN_CLICKED, &P::OnStorageSettings)
          .Notify(F::kAskNamingId, ui::BN_CLICKED, &P::OnChoiceClicked)
          .Notify(F::kKeepNamesId, ui::BN_CLICKED, &P::OnChoiceClicked)
          .Notify(F::kCustomNamingId, ui::BN_CLICKED, &P::OnChoiceClicked)
          .Notify(F::kAskStorageId, ui::BN_CLICKED, &P::OnChoiceClicked)
          .Notify(F::kRemoveAfterId, ui::BN_CLICKED, &P::OnChoiceClicked)
          .Notify(F::kCustomStorageId, ui::BN_CLICKED, &P::OnChoiceClicked);
  return map;
}

bool CACQUIRE_SYNC_SETTINGS::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  // Shows the wizard's working rules, which for a new card start from SyncRules::NewCard.
  form_.Show(Wizard().Rules());
  return true;
}

bool CACQUIRE_SYNC_SETTINGS::OnSetActive() {
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CAcquirePage::OnSetActive();
}

// Chooses the next page by id, since a new card's sheet holds the image and name pages whether or
// not they are wanted. Asking for both files and names goes to the image page first; asking only
// for names goes to the name page; asking for neither jumps to the progress page.
LRESULT CACQUIRE_SYNC_SETTINGS::OnWizardNext() {
  // Pages may be skipped on the way forward, so this page records itself and Back returns here
  // instead of to the neighbouring page.
  Wizard().PushPageHistory(kSyncSettingsPageId);
  SyncRules& rules = Wizard().Rules();
  form_.Save(rules);
  if (rules.copyChoice == kAskWhichToCopy) return LRESULT(kImagesPageId);
  if (rules.namingChoice == kNamingAsk) return LRESULT(kNamePageId);
  return LRESULT(kProgressPageId);
}

void CACQUIRE_SYNC_SETTINGS::OnDestinationSettings() {
  // Without options the key path is an empty string.
  app::COptions* options = Wizard().GetOptions();
  form_.OnDestinationSettings(Wizard().Rules(), Wizard().GetDataManager(),
                              options ? options->GetKeyPath() : std::string());
}

// The removal dialog's OK changes the wizard's rules at once, while the radio choices wait for
// Next.
void CACQUIRE_SYNC_SETTINGS::OnStorageSettings() {
  form_.OnStorageSettings(Wizard().Rules());
}

// ---------------------------------------------------------------- the settings dialog

CACQUIRE_SYNC_SETTINGSDIAG::CACQUIRE_SYNC_SETTINGSDIAG(SyncRules& rules, DataManager* hub,
                                                       const std::string& optionsKey,
                                                       QWidget* parent)
    : ui::Dialog(SettingsDialogTemplate(), parent),
      rules_(rules),
      edited_(rules),
      hub_(hub),
      optionsKey_(optionsKey),
      form_(*this) {}

const ui::MessageMap& CACQUIRE_SYNC_SETTINGSDIAG::GetMessageMap() const {
  using D = CACQUIRE_SYNC_SETTINGSDIAG;
  using F = SyncChoicesForm;
  // The first two entries are needed because the buttons' ids are not the standard ones. The rest
  // matches the settings page's map, with handlers that work on edited_.
  static const auto map =
      ui::MessageMap::For<D>(ui::Dialog::BaseMap())
          .Notify(kOkId, ui::BN_CLICKED, &D::OnOkButton)
          .Notify(kCancelId, ui::BN_CLICKED, &D::OnCancelButton)
          .Notify(F::kDestinationSettingsId, ui::BN_CLICKED, &D::OnDestinationSettings)
          .Notify(F::kStorageSettingsId, ui::BN_CLICKED, &D::OnStorageSettings)
          .Notify(F::kAskNamingId, ui::BN_CLICKED, &D::OnChoiceClicked)
          .Notify(F::kKeepNamesId, ui::BN_CLICKED, &D::OnChoiceClicked)
          .Notify(F::kCustomNamingId, ui::BN_CLICKED, &D::OnChoiceClicked)
          .Notify(F::kAskStorageId, ui::BN_CLICKED, &D::OnChoiceClicked)
          .Notify(F::kRemoveAfterId, ui::BN_CLICKED, &D::OnChoiceClicked)
          .Notify(F::kCustomStorageId, ui::BN_CLICKED, &D::OnChoiceClicked);
  return map;
}

bool CACQUIRE_SYNC_SETTINGSDIAG::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Shows the private copy taken in the constructor, which the sub-dialogs also edit.
  form_.Show(edited_);
  g_settingsShowing = this;
  return true;
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnOK() {
  // The sub-dialogs worked on a copy: Cancel here leaves the caller's rules as they were.
  form_.Save(edited_);
  // The one place where the caller's record changes, so it must follow Save, which puts the radio
  // choices into the copy.
  rules_ = edited_;
  if (g_settingsShowing == this) g_settingsShowing = nullptr;
  // Ends with kOkId, not IDOK, and EditCardSyncRules compares against that value.
  EndDialog(int(kOkId));
}

// Drops edited_, including what the sub-dialogs stored in it.
void CACQUIRE_SYNC_SETTINGSDIAG::OnCancel() {
  if (g_settingsShowing == this) g_settingsShowing = nullptr;
  EndDialog(ui::IDCANCEL);
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnDestinationSettings() {
  form_.OnDestinationSettings(edited_, hub_, optionsKey_);
}

void CACQUIRE_SYNC_SETTINGSDIAG::OnStorageSettings() {
  form_.OnStorageSettings(edited_);
}

// Null while no settings dialog is open.
CACQUIRE_SYNC_SETTINGSDIAG* CACQUIRE_SYNC_SETTINGSDIAG::Showing() {
  return g_settingsShowing;
}

bool EditCardSyncRules(DataManager* hub, std::int64_t id, const std::string& optionsKey,
                       QWidget* parent) {
  // The card found here is a local copy that the dialog refers to, so it is declared first and
  // outlives the dialog. After OK its rules hold the edit and are written back under the same id;
  // the result is then that of the save, so false can also mean that writing failed.
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  std::optional<KnownCard> card = FindSyncDeviceById(session, id);
  if (!card) return false;
  CACQUIRE_SYNC_SETTINGSDIAG dialog(card->rules, hub, optionsKey, parent);
  if (dialog.DoModal() != int(CACQUIRE_SYNC_SETTINGSDIAG::kOkId)) return false;
  return SaveSyncRules(session, id, card->rules);
}

}  // namespace acquire
