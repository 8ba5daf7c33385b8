/*
 * Collects how received files are named and where they go, in a wizard page and in a dialog for a
 * card's settings. Both hand their controls to an AcquireNameForm, which fills them, reads them
 * back, previews the template and keeps the recent lists; its sync flag picks the controls that
 * exist in each variant. The page makes the target folder on Next and stores the choices in the
 * sync rules or the acquire options. The dialog only probes the location and leaves its answers in
 * its own members. In both, the recent lists are saved after the checks have passed.
 */
#include "acquire/wizard/acquire_name.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/sync/sync_rules.h"
#include "acquire/wizard/acquire_destination.h"
#include "acquire/wizard/acquire_naming.h"
#include "browse/metadata_manager.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/trace.h"
#include "properties/field_picker.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/dialog_template.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace acquire {
namespace {

using Ids = AcquireNameIds;

constexpr UINT kTitleId = 613, kSubTitleId = 614;
constexpr UINT kStringChooseFolder = 618;
constexpr UINT kStringUseTodaysDate = 843, kStringUseRoot = 844;
constexpr UINT kDestinationHelp = 14520;

// Each points at a dialog while it is up. EditTemplate sets and restores the first;
// CAcquireNameDlg sets the second when it opens and clears it on OK or Cancel.
CAcquireEditTemplateDlg* g_templateShowing = nullptr;
CAcquireNameDlg* g_nameShowing = nullptr;

ui::DialogTemplate EditTemplateTemplate() {
  using namespace ui::tpl;
  using D = CAcquireEditTemplateDlg;
  return Template(D::kTemplateId, "編輯檔案命名範本")
      .Row(Label("範本(&T):"), Edit(D::kEditId).Chars(40).Stretch())
      .Row(Push(D::kInsertItemId, "插入欄位(&I)..."), Push(D::kInsertSequenceId, "插入序號(&N)"),
           Stretch())
      .Row(Label("範例:"), Label("", D::kSampleId).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The rows both variants show; the sync dialog's subfolder list is a fixed choice.
ui::DialogTemplate NameTemplate(UINT id, bool sync) {
  using namespace ui::tpl;
  // The variants differ in their controls: kDeleteId exists only on the page, kKeywordsId and
  // kHelpId only in the sync dialog. The page's subfolder box also takes typed text.
  auto t = Template(id, sync ? "目的地與命名設定" : std::string());
  t.Row(Radio(Ids::kKeepNamesId, "保留原始檔案名稱(&K)").Group())
      .Row(Radio(Ids::kRenameId, "以範本重新命名檔案(&R):"))
      .Row(Edit(Ids::kTemplateId).Chars(36).Stretch(), Push(Ids::kEditTemplateId, "編輯(&E)..."))
      .Row(Label("範例:"), Label("", Ids::kSampleId).Stretch())
      .Row(Label("位置(&L):"), DropList(Ids::kLocationId).Chars(36).Stretch(),
           Push(Ids::kBrowseId, "瀏覽(&B)..."))
      .Row(Label("子資料夾(&F):"),
           (sync ? DropList(Ids::kSubfolderId) : DropDown(Ids::kSubfolderId)).Chars(36).Stretch())
      .Row(Check(Ids::kRotateId, "依相機記錄的方向自動轉正影像(&A)"));
  if (sync)
    t.Row(Check(Ids::kKeywordsId, "複製時詢問關鍵字(&W)"), Stretch(),
          Push(Ids::kHelpId, "說明(&H)"))
        .Buttons({ui::IDOK, ui::IDCANCEL});
  else
    t.Row(Check(Ids::kDeleteId, "複製後從裝置刪除檔案(&D)"));
  return t;
}

std::string TodaysSubfolder() {
  std::string name = DateSubfolderName(std::time(nullptr));
  // Each character is tested as a name of its own, so a "." would become "-" as well. Digits and
  // hyphens pass, which leaves a date such as yyyy-MM-dd unchanged.
  for (char& c : name)
    if (!IsValidSubfolderName(std::string(1, c))) c = '-';
  return name;
}

}  // namespace

// ---------------------------------------------------------------- the template editor

CAcquireEditTemplateDlg::CAcquireEditTemplateDlg(DataManager* hub, const std::string& tmpl,
                                                 DirEntryRefCountPtr sample, QWidget* parent)
    : ui::Dialog(EditTemplateTemplate(), parent),
      hub_(hub),
      template_(tmpl),
      sample_(std::move(sample)) {}

const ui::MessageMap& CAcquireEditTemplateDlg::GetMessageMap() const {
  using D = CAcquireEditTemplateDlg;
  // Built on the first call and shared by every instance; it extends the base map, so the base
  // dialog's entries stay in force.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kInsertItemId, ui::BN_CLICKED, &D::OnInsertItem)
                              .Notify(kInsertSequenceId, ui::BN_CLICKED, &D::OnInsertSequence)
                              .Notify(kEditId, ui::EN_CHANGE, &D::UpdateSample);
  return map;
}

bool CAcquireEditTemplateDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kEditId, template_);
  UpdateSample();
  return true;
}

// Runs on every change of the edit box and keeps template_ equal to its text. The sample is
// expanded with sequence number 1 and the same arguments as in AcquireNameForm::UpdateSample, so
// both previews agree.
void CAcquireEditTemplateDlg::UpdateSample() {
  template_ = GetDlgItemText(kEditId);
  std::string sample;
  ExpandAcquireNameTemplate(template_, sample, sample_, 1, "_");
  SetDlgItemText(kSampleId, sample);
}

// Cancelling the picker, or having no metadata manager to build tokens with, leaves the template
// as it was. ReplaceSel puts the tokens in at the caret or over the selected text.
void CAcquireEditTemplateDlg::OnInsertItem() {
  CMultiplePropertyPickerDialog picker(hub_, this);
  if (picker.DoModal() != ui::IDOK) return;
  const CMetadataManager* manager = MetadataManagerOf(hub_);
  if (!manager) return;
  if (auto* edit = GetDlgItem<ui::Edit>(kEditId))
    edit->ReplaceSel(CMetadataUtility::BuildTemplateTokens(*manager, picker.groups, picker.tags));
  UpdateSample();
}

void CAcquireEditTemplateDlg::OnInsertSequence() {
  // "#" is the template's mark for the sequence number.
  if (auto* edit = GetDlgItem<ui::Edit>(kEditId)) edit->ReplaceSel("#");
  UpdateSample();
}

// Reads the box once more, so GetNameTemplate gives the caller exactly the text on screen when OK
// was pressed.
void CAcquireEditTemplateDlg::OnOK() {
  template_ = GetDlgItemText(kEditId);
  EndDialog(ui::IDOK);
}

CAcquireEditTemplateDlg* CAcquireEditTemplateDlg::Showing() {
  return g_templateShowing;
}

// ---------------------------------------------------------------- the shared form

AcquireNameForm::AcquireNameForm(ui::Dialog& dialog, bool syncVariant)
    : dialog_(dialog), sync_(syncVariant) {}

// Fills the controls from the choices and the stored lists. The order of locations_ and of the
// entries in the location box must stay the same from here on, because the selected path is looked
// up by index. Browse and SaveLists use the key and lists kept here, so Init has to come before
// them.
void AcquireNameForm::Init(const AcquireNameChoices& choices, DataManager* hub,
                           DirEntryRefCountPtr sample, const std::string& optionsKey,
                           const std::string& initialLocation) {
  hub_ = hub;
  sample_ = std::move(sample);
  optionsKey_ = optionsKey;
  std::string tmpl = choices.nameTemplate;
  // An empty template is replaced by the default one; without a metadata manager the box simply
  // starts empty.
  if (tmpl.empty())
    if (const CMetadataManager* manager = MetadataManagerOf(hub_))
      tmpl = DefaultAcquireNameTemplate(*manager);
  dialog_.CheckRadioButton(Ids::kKeepNamesId, Ids::kRenameId,
                           choices.rename ? Ids::kRenameId : Ids::kKeepNamesId);
  dialog_.SetDlgItemText(Ids::kTemplateId, tmpl);
  dialog_.CheckDlgButton(Ids::kRotateId, choices.rotate ? 1 : 0);
  if (sync_) {
    dialog_.CheckDlgButton(Ids::kKeywordsId, choices.keywordsPrompt ? 1 : 0);
    // Nothing acts on the keywords question: it is kept, not offered.
    dialog_.ShowDlgItem(Ids::kKeywordsId, false);
    dialog_.EnableDlgItem(Ids::kKeywordsId, false);
  } else {
    dialog_.CheckDlgButton(Ids::kDeleteId, choices.deleteAfterCopy ? 1 : 0);
  }
  UpdateSample();

  const HKEY root = platform::HKEY_CURRENT_USER;
  if (auto* subfolders = dialog_.GetDlgItem<ui::ComboBox>(Ids::kSubfolderId)) {
    if (sync_) {
      // Two fixed entries: index 0 means today's date, index 1 the location itself.
      // CAcquireNameDlg reads and sets the choice by these indexes, so their order matters.
      subfolders_ = {resources::LoadString(kStringUseTodaysDate),
                     resources::LoadString(kStringUseRoot)};
    } else {
      // Entry 0 is today's date, the one selected at first; SubfoldersToRemember counts on it
      // being there and skips it.
      subfolders_ = SubfolderChoices(TodaysSubfolder(),
                                     ReadRecentList(root, optionsKey_, kRecentSubfoldersValue));
    }
    for (const std::string& name : subfolders_) subfolders->AddString(name);
    subfolders->SetCurSel(0);
  }
  locations_ = ReadRecentList(root, optionsKey_, kRecentLocationsValue);
  // A stored list may be longer than the limit, and AddLocation drops just one entry per call, so
  // the excess is cut first.
  if (locations_.size() > kMaxRecentLocations) locations_.resize(kMaxRecentLocations);
  if (locations_.empty())
    locations_.push_back(platform::GetUserFolder(platform::UserFolder::kPictures));
  int chosen = 0;
  // The given location is selected where AddLocation reports it: 0 when it is new, or its old
  // index, say 3, when it is already listed. With none given, entry 0 is selected, which is the
  // one chosen last time because SaveLists writes it first.
  if (!initialLocation.empty()) chosen = AddLocation(locations_, initialLocation, true);
  if (auto* list = dialog_.GetDlgItem<ui::ComboBox>(Ids::kLocationId)) {
    list->ResetContent();
    for (const std::string& path : locations_) list->AddString(path);
    list->SetCurSel(chosen);
  }
}

// Only the variant's own check box is read; the other field keeps its default. In the sync variant
// the hidden keywords box still carries the value Init gave it, so that setting comes back
// unchanged.
AcquireNameChoices AcquireNameForm::Read() const {
  AcquireNameChoices out;
  out.rename = dialog_.GetCheckedRadioButton(Ids::kKeepNamesId, Ids::kRenameId) == Ids::kRenameId;
  out.nameTemplate = dialog_.GetDlgItemText(Ids::kTemplateId);
  out.rotate = dialog_.IsDlgButtonChecked(Ids::kRotateId) ? 1 : 0;
  if (sync_)
    out.keywordsPrompt = dialog_.IsDlgButtonChecked(Ids::kKeywordsId) ? 1 : 0;
  else
    out.deleteAfterCopy = dialog_.IsDlgButtonChecked(Ids::kDeleteId) ? 1 : 0;
  return out;
}

void AcquireNameForm::UpdateSample() {
  std::string sample;
  ExpandAcquireNameTemplate(dialog_.GetDlgItemText(Ids::kTemplateId), sample, sample_, 1, "_");
  dialog_.SetDlgItemText(Ids::kSampleId, sample);
}

// The editor starts from the text now in the box, including edits not yet saved, and works on a
// copy, so cancelling changes nothing here.
void AcquireNameForm::EditTemplate() {
  CAcquireEditTemplateDlg editor(hub_, dialog_.GetDlgItemText(Ids::kTemplateId), sample_, &dialog_);
  CAcquireEditTemplateDlg* previous = g_templateShowing;
  g_templateShowing = &editor;
  const int result = editor.DoModal();
  // Restored before any return, because editor is a local and the pointer must not outlive it.
  g_templateShowing = previous;
  if (result != ui::IDOK) return;
  dialog_.SetDlgItemText(Ids::kTemplateId, editor.GetNameTemplate());
  UpdateSample();
}

// Takes the path from locations_ by the box's index. Empty when the box is missing or nothing is
// selected.
std::string AcquireNameForm::SelectedLocation() const {
  auto* list = dialog_.GetDlgItem<ui::ComboBox>(Ids::kLocationId);
  const int chosen = list ? list->GetCurSel() : -1;
  return chosen >= 0 && chosen < int(locations_.size()) ? locations_[chosen] : std::string();
}

void AcquireNameForm::Browse() {
  std::string chosen;
  if (!ui::BrowseForFolder(&dialog_, resources::LoadString(kStringChooseFolder), SelectedLocation(),
                           chosen))
    return;
  // AddLocation may push out the eighth entry or find the path already listed, so the box is
  // refilled from the whole list rather than given one more line.
  const int at = AddLocation(locations_, chosen, true);
  if (auto* list = dialog_.GetDlgItem<ui::ComboBox>(Ids::kLocationId)) {
    list->ResetContent();
    for (const std::string& path : locations_) list->AddString(path);
    list->SetCurSel(at);
  }
}

// Only the written copy is put in a new order; locations_ and subfolders_ stay as shown, so
// indexes still match if the user comes back to the form.
void AcquireNameForm::SaveLists() {
  const HKEY root = platform::HKEY_CURRENT_USER;
  auto* list = dialog_.GetDlgItem<ui::ComboBox>(Ids::kLocationId);
  WriteRecentList(root, optionsKey_, kRecentLocationsValue,
                  LocationsToRemember(locations_, list ? list->GetCurSel() : 0));
  // The sync variant's subfolder entries are fixed labels, not folder names, so there is nothing
  // to remember.
  if (sync_) return;
  if (auto* subfolders = dialog_.GetDlgItem<ui::ComboBox>(Ids::kSubfolderId))
    WriteRecentList(root, optionsKey_, kRecentSubfoldersValue,
                    SubfoldersToRemember(subfolders->GetWindowText(), subfolders_));
}

// ---------------------------------------------------------------- the wizard's page

CAcquireName::CAcquireName(CAcquireWizard& wizard)
    : CAcquirePage(NameTemplate(kNamePageId, false), wizard), form_(*this, false) {
  SetHeader(kTitleId, kSubTitleId);
}

const ui::MessageMap& CAcquireName::GetMessageMap() const {
  using P = CAcquireName;
  static const auto map = ui::MessageMap::For<P>(CAcquirePage::PageMap())
                              .Notify(Ids::kEditTemplateId, ui::BN_CLICKED, &P::OnEditTemplate)
                              .Notify(Ids::kBrowseId, ui::BN_CLICKED, &P::OnBrowse)
                              .Notify(Ids::kTemplateId, ui::EN_CHANGE, &P::OnTemplateChanged);
  return map;
}

bool CAcquireName::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  // These defaults stand when the wizard has no acquire options.
  AcquireNameChoices choices;
  if (!Wizard().AcquireOptions().IsEmpty()) {
    auto access = Wizard().AcquireOptions().Access();
    choices.rename = access->renameFiles;
    choices.nameTemplate = access->nameTemplate;
    choices.rotate = access->autoRotate;
    choices.deleteAfterCopy = access->deleteFiles;
  }
  CAcquireFLController* controller = Wizard().GetController();
  app::COptions* options = Wizard().GetOptions();
  // A missing controller gives an empty sample, and missing options an empty key path. The empty
  // last argument selects the most recent location.
  form_.Init(choices, Wizard().GetDataManager(),
             controller ? controller->GetSampleItem() : DirEntryRefCountPtr(),
             options ? options->GetKeyPath() : std::string(), {});
  if (hideDelete_) ShowDlgItem(Ids::kDeleteId, false);
  return true;
}

bool CAcquireName::OnSetActive() {
  CAcquireFLController* controller = Wizard().GetController();
  const bool canDelete = controller && controller->CanDeleteFromDevice();
  EnableDlgItem(Ids::kDeleteId, canDelete);
  // Disabling alone is not enough: Read would still report a checked box, and the delete choice
  // would be stored for a device that cannot delete.
  if (!canDelete) CheckDlgButton(Ids::kDeleteId, 0);
  DWORD flags = ui::PSWIZB_NEXT;
  if (GetSheet() && GetSheet()->GetPageIndex(this) > 0) flags |= ui::PSWIZB_BACK;
  SetButtons(flags);
  return CAcquirePage::OnSetActive();
}

// Returning -1 keeps the wizard on this page, and 0 lets it go on. The choices, recent lists and
// page history are stored only after the folder is ready and, outside sync mode, the room has been
// checked, so a refused Next saves none of them.
LRESULT CAcquireName::OnWizardNext() {
  auto* subfolders = GetDlgItem<ui::ComboBox>(Ids::kSubfolderId);
  TargetRequest request;
  request.location = form_.SelectedLocation();
  request.subfolder = subfolders ? subfolders->GetWindowText() : std::string();
  request.numberExisting = Wizard().NumbersRunFolders();
  std::string target;
  bool created = false;
  // Any value but 0 is the id of the message to show. Focus then goes to the control that can cure
  // it: the subfolder box for a bad name, the browse button for the rest.
  if (const unsigned message = MakeTargetFolder(request, target, created)) {
    platform::DebugTrace("acquire: cannot use %s\n", request.location.c_str());
    ui::MessageBox(this, message, 0, ui::MB_ICONERROR);
    GotoDlgCtrl(
        GetDlgItem(message == kStringBadSubfolderName ? Ids::kSubfolderId : Ids::kBrowseId));
    return -1;
  }
  const AcquireNameChoices choices = form_.Read();
  if (Wizard().IsSyncMode()) {
    // The rules take the location and the subfolder apart, not the joined target path.
    SyncRules& rules = Wizard().Rules();
    rules.rename = choices.rename;
    rules.rotate = choices.rotate;
    rules.nameTemplate = choices.nameTemplate;
    rules.destinationFolder = request.location;
    rules.subfolderName = request.subfolder;
  } else {
    // Adds up the checked items only. A negative size counts as 0; cast straight to unsigned, -1
    // would become 18446744073709551615 and no disk would have room.
    std::uint64_t bytes = 0;
    if (CAcquireFLController* controller = Wizard().GetController())
      for (int i = 0, n = controller->GetItemCount(true); i < n; ++i)
        if (controller->IsItemChecked(i))
          bytes += std::uint64_t(std::max<std::int64_t>(0, controller->GetItemSize(i)));
    if (!HasRoomFor(target, bytes)) {
      // Removes just the folder this attempt made, so a refused Next leaves no empty folder
      // behind; one that was there before is kept.
      if (created) ::rmdir(target.c_str());
      ui::MessageBox(this, kStringNotEnoughSpace, 0, ui::MB_ICONERROR);
      GotoDlgCtrl(GetDlgItem(Ids::kBrowseId));
      return -1;
    }
    if (!Wizard().AcquireOptions().IsEmpty()) {
      auto access = Wizard().AcquireOptions().Access();
      access->renameFiles = choices.rename;
      access->nameTemplate = choices.nameTemplate;
      access->autoRotate = choices.rotate;
      access->deleteFiles = choices.deleteAfterCopy;
    }
  }
  // Set only once everything above has succeeded, so a failed attempt leaves the earlier target in
  // place.
  target_ = target;
  form_.SaveLists();
  Wizard().PushPageHistory(kNamePageId);
  return 0;
}

// ---------------------------------------------------------------- a card's destination

CAcquireNameDlg::CAcquireNameDlg(DataManager* hub, const std::string& optionsKey, QWidget* parent)
    : ui::Dialog(NameTemplate(kTemplateId, true), parent),
      form_(*this, true),
      hub_(hub),
      optionsKey_(optionsKey) {}

const ui::MessageMap& CAcquireNameDlg::GetMessageMap() const {
  using D = CAcquireNameDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(Ids::kEditTemplateId, ui::BN_CLICKED, &D::OnEditTemplate)
                              .Notify(Ids::kBrowseId, ui::BN_CLICKED, &D::OnBrowse)
                              .Notify(Ids::kTemplateId, ui::EN_CHANGE, &D::OnTemplateChanged)
                              .Notify(Ids::kHelpId, ui::BN_CLICKED, &D::OnHelp);
  return map;
}

void CAcquireNameDlg::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kDestinationHelp);
}

// choices, location and subfolderChoice go in here and are written again only in OnOK, so after
// Cancel they still hold what they held before.
bool CAcquireNameDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  form_.Init(choices, hub_, {}, optionsKey_, location);
  if (auto* subfolders = GetDlgItem<ui::ComboBox>(AcquireNameIds::kSubfolderId))
    subfolders->SetCurSel(subfolderChoice == kNoSubfolder ? 1 : 0);
  g_nameShowing = this;
  return true;
}

// Only tests that the location can be written and makes no subfolder. If it cannot, the dialog
// stays open with focus on the browse button, and neither the members nor the stored lists change.
void CAcquireNameDlg::OnOK() {
  const std::string chosen = form_.SelectedLocation();
  if (!IsWritableFolder(chosen)) {
    platform::DebugTrace("acquire: cannot write %s\n", chosen.c_str());
    ui::MessageBox(this, kStringLocationNotWritable, 0, ui::MB_ICONERROR);
    GotoDlgCtrl(GetDlgItem(AcquireNameIds::kBrowseId));
    return;
  }
  choices = form_.Read();
  location = chosen;
  auto* subfolders = GetDlgItem<ui::ComboBox>(AcquireNameIds::kSubfolderId);
  // Index 1 is the entry for the location itself; any other index, or a missing box, means today's
  // date.
  subfolderChoice = subfolders && subfolders->GetCurSel() == 1 ? kNoSubfolder : kTodaysDate;
  form_.SaveLists();
  // Cleared before the dialog ends, and only if it is this one, so a pointer set by another dialog
  // is left alone.
  if (g_nameShowing == this) g_nameShowing = nullptr;
  EndDialog(ui::IDOK);
}

void CAcquireNameDlg::OnCancel() {
  if (g_nameShowing == this) g_nameShowing = nullptr;
  ui::Dialog::OnCancel();
}

CAcquireNameDlg* CAcquireNameDlg::Showing() {
  return g_nameShowing;
}

}  // namespace acquire
