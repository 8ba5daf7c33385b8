/*
 * Edits the colour management settings, either as a page of the Options dialog or as a dialog of
 * its own. Opening it loads the stored values, gathers the profiles from the colour folders, fills
 * the lists and then sets the switches. Profiles are tracked by full path: each list item carries
 * an index into profiles_, which therefore has to be rebuilt together with the lists. Save first
 * collects the controls into members and then writes the profile paths that differ from the loaded
 * ones. When no profile is found listsReady_ stays false, and Collect leaves the members alone.
 */
#include "app/options_dialog/color_mgt_page.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/options_dialog/color_profile_list_dlg.h"
#include "app/settings/color_manager.h"
#include "platform/printers.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/help.h"

namespace app {
namespace {

// The order must match the members array in Collect, which pairs list and path by position.
constexpr UINT kProfileLists[] = {
    COptionsColorMgtDlg::kInputListId, COptionsColorMgtDlg::kMonitorListId,
    COptionsColorMgtDlg::kPrinterListId, COptionsColorMgtDlg::kProofProfileId};
constexpr UINT kIntentLists[] = {COptionsColorMgtDlg::kBasicIntentId,
                                 COptionsColorMgtDlg::kProofIntentId};
constexpr UINT kProofControls[] = {
    COptionsColorMgtDlg::kProofProfileId, COptionsColorMgtDlg::kProofIntentId,
    COptionsColorMgtDlg::kProofProfileLabelId, COptionsColorMgtDlg::kProofIntentLabelId};

// A function-local static, so the source exists from its first use, whichever code asks for it
// first.
DefaultPrinterSource& PrinterSource() {
  static DefaultPrinterSource source;
  return source;
}

std::optional<DefaultPrinterInfo> AskPrintSystem() {
  const std::optional<platform::PrinterInfo> printer =
      platform::FindPrinter(platform::GetDefaultPrinterName());
  // With no default printer to be found the result is empty, and LabelDevices leaves the printer
  // label as it is.
  if (!printer) return std::nullopt;
  return DefaultPrinterInfo{printer->name, printer->makeAndModel};
}

ui::DialogTemplate ColorTemplate(bool standAlone) {
  using namespace ui::tpl;
  ui::DialogTemplate t = Template(COptionsColorMgtDlg::kPageId);
  // Alone, the dialog needs a caption here and its own buttons at the end; as a page it is a child
  // of the Options frame, which supplies both.
  if (standAlone)
    t.Caption(resources::LoadString(COptionsColorMgtDlg::kTitleId));
  else
    t.Child();
  t.Row(Check(COptionsColorMgtDlg::kEnableId, "啟用顏色管器器(&C)"), Stretch())
      .Row(Check(COptionsColorMgtDlg::kEditorId, "編輯中(&E)"),
           Check(COptionsColorMgtDlg::kViewerId, "檢視中(&V)"),
           Check(COptionsColorMgtDlg::kPreviewId, "預覽中(&P)"), Stretch(),
           Push(COptionsColorMgtDlg::kResetSrgbId, "重設為sR&GB"))
      .Row(Label("預設輸入簡介檔(&D):", COptionsColorMgtDlg::kInputLabelId),
           DropList(COptionsColorMgtDlg::kInputListId).Chars(36).Stretch(),
           Push(COptionsColorMgtDlg::kDetailsId, "顯示簡介詳細資料(&S)"))
      .Row(Check(COptionsColorMgtDlg::kUseEmbeddedId, "使用若找到圖像內嵌的簡介(&U)"))
      .Row(Radio(COptionsColorMgtDlg::kBasicId,
                 "基本顏色管理器。指定顏色在螢幕及列表機的顯示方式(&B)")
               .Group())
      .Row(Label("螢幕簡介(&M):", COptionsColorMgtDlg::kMonitorLabelId),
           DropList(COptionsColorMgtDlg::kMonitorListId).Chars(36).Stretch())
      .Row(Label("印表機簡介(&N):", COptionsColorMgtDlg::kPrinterLabelId),
           DropList(COptionsColorMgtDlg::kPrinterListId).Chars(36).Stretch())
      .Row(Label("描繪作用(&T):", COptionsColorMgtDlg::kBasicIntentLabelId),
           DropList(COptionsColorMgtDlg::kBasicIntentId).Chars(20), Stretch())
      .Row(Radio(COptionsColorMgtDlg::kProofId,
                 "檢驗您的螢幕和印表機顏色會和在其它裝置上看起來一致(&F)"))
      .Row(Label("模擬裝置簡介(&D):", COptionsColorMgtDlg::kProofProfileLabelId),
           DropList(COptionsColorMgtDlg::kProofProfileId).Chars(36).Stretch())
      .Row(Label("描繪作用(&I):", COptionsColorMgtDlg::kProofIntentLabelId),
           DropList(COptionsColorMgtDlg::kProofIntentId).Chars(20), Stretch());
  if (standAlone)
    t.Row(Stretch(), DefPush(ui::IDOK, "確定"), Push(ui::IDCANCEL, "取消"),
          Push(COptionsColorMgtDlg::kHelpId, "說明(&H)"));
  else
    t.Row(Stretch());
  return t;
}

ui::ComboBox* Combo(const ui::Dialog& dialog, UINT id) {
  return dialog.GetDlgItem<ui::ComboBox>(id);
}

}  // namespace

DefaultPrinterSource SetDefaultPrinterSource(DefaultPrinterSource source) {
  // The old source is moved out before the new one goes in, so a test can hand the returned value
  // back later to restore it.
  DefaultPrinterSource previous = std::move(PrinterSource());
  PrinterSource() = std::move(source);
  return previous;
}

COptionsColorMgtDlg::COptionsColorMgtDlg(const OptionsPageContext& context)
    : COptionsColorMgtDlg(nullptr, context.options, false) {}

COptionsColorMgtDlg::COptionsColorMgtDlg(QWidget* parent, COptions* options, bool standAlone)
    : COptionsDlgTemplate(ColorTemplate(standAlone), kTitleId, options, parent),
      standAlone_(standAlone),
      directories_(ColorProfileDirectories()) {
  using G = CColorMgtOptions;
  // Only the numbers are bound. The four profile paths are read in Load and written in Save by
  // hand.
  const auto colour = &COptions::GetColorMgtOptions;
  SetChangeBits(kChangeBit);
  Bind(enabled_, colour, &G::enabled, 0);
  Bind(proof_, colour, &G::proof, 0);
  Bind(basicIntent_, colour, &G::basicIntent, 0);
  Bind(proofIntent_, colour, &G::proofIntent, 1);
  Bind(useEmbedded_, colour, &G::useEmbedded, 0);
  Bind(preview_, colour, &G::enabledPreview, 1);
  Bind(editor_, colour, &G::enabledEditor, 1);
  Bind(viewer_, colour, &G::enabledViewer, 1);
}

const ui::MessageMap& COptionsColorMgtDlg::BaseMap() {
  static const auto map =
      ui::MessageMap::For<COptionsColorMgtDlg>(COptionsDlgTemplate::BaseMap())
          .Notify(kEnableId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnEnable)
          .Notify(kEditorId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnEditor)
          .Notify(kViewerId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnViewer)
          .Notify(kPreviewId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnPreview)
          .Notify(kBasicId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnBasic)
          .Notify(kProofId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnProof)
          .Notify(kResetSrgbId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnResetSrgb)
          .Notify(kDetailsId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnDetails)
          .Notify(kHelpId, ui::BN_CLICKED, &COptionsColorMgtDlg::OnHelpButton);
  return map;
}

// The lists come from the colour folders, so a page whose folders hold no profile stops
// here with its lists empty and its switches unset; Save then keeps every stored value
// rather than read choices the user never had.
bool COptionsColorMgtDlg::OnInitDialog() {
  // Calls the ui::Dialog version directly and passes over the one in COptionsDlgTemplate, which is
  // why Load and UpdateData(false) are called here.
  ui::Dialog::OnInitDialog();
  if (standAlone_) {
    // Done ahead of the early return below, so that the three boxes are off in the stand-alone
    // dialog even when no profile is found.
    for (UINT id : {kEditorId, kViewerId, kPreviewId}) EnableDlgItem(id, false);
    if (QWidget* owner = parentWidget()) setWindowIcon(owner->window()->windowIcon());
  }
  Load();
  UpdateData(false);
  // Has to follow Load, because the stored paths and intents decide what gets selected in the
  // lists.
  listsReady_ = FillLists();
  if (!listsReady_) return true;
  SetControlsFromMembers();
  // Called once per dialog: it appends to the label texts, so a second call would add the device
  // names again.
  LabelDevices();
  return true;
}

void COptionsColorMgtDlg::Load() {
  COptionsDlgTemplate::Load();
  const auto colour = GetOptions()->GetColorMgtOptions();
  auto access = colour.Access();
  // Each path is kept twice, as a working value that the page may change and as the loaded value
  // that Save compares it with.
  input_ = loadedInput_ = access->inputProfile;
  monitor_ = loadedMonitor_ = access->monitorProfile;
  printer_ = loadedPrinter_ = access->printerProfile;
  proofProfile_ = loadedProofProfile_ = access->proofProfile;
}

void COptionsColorMgtDlg::ClearLists() {
  // Item data in the lists are indices into this vector, so the two are emptied together.
  profiles_.clear();
  for (UINT id : kProfileLists)
    if (ui::ComboBox* list = Combo(*this, id)) list->ResetContent();
  for (UINT id : kIntentLists)
    if (ui::ComboBox* list = Combo(*this, id)) list->ResetContent();
}

// Rebuilds every list and returns false, with the lists empty, when no profile is found. Otherwise
// it preselects an sRGB profile where there is one, then lets the stored path and intents override
// that choice.
bool COptionsColorMgtDlg::FillLists() {
  ClearLists();
  profiles_ = GatherColorProfiles(directories_);
  if (profiles_.empty()) return false;
  std::string srgbName;
  for (const ColorProfileFile& file : profiles_) {
    const std::string name = ProfileFileName(file.path);
    // The match is case-sensitive and the last one wins: with sRGB.icc followed by sRGB_v4.icc the
    // name kept is sRGB_v4.icc.
    if (name.starts_with("sRGB")) srgbName = name;
  }
  for (UINT id : kProfileLists) {
    ui::ComboBox* list = Combo(*this, id);
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
      const int at = list->AddString(profiles_[i].display);
      // The index is stored at the position AddString returned, so an item finds its profile even
      // if the list orders its entries differently.
      list->SetItemData(at, i);
    }
    if (srgbName.empty()) continue;
    int pick = 0;
    // Takes the first profile whose name begins with the name kept above. If two folders each hold
    // sRGB.icc, at indices 1 and 4, the pick is 1.
    for (std::size_t i = 0; i < profiles_.size(); ++i)
      if (ProfileFileName(profiles_[i].path).starts_with(srgbName)) {
        pick = static_cast<int>(i);
        break;
      }
    list->SetCurSel(pick);
  }
  for (UINT id : kIntentLists) {
    ui::ComboBox* list = Combo(*this, id);
    // Four texts, 892 to 895, become items 0 to 3, and the stored intent is used directly as that
    // item number.
    for (UINT text = 892; text <= 895; ++text) list->AddString(resources::LoadString(text));
  }
  Combo(*this, kBasicIntentId)->SetCurSel(0);
  Combo(*this, kProofIntentId)->SetCurSel(1);
  // A stored profile is found by its own path: two folders may hold files of one name. One
  // whose file is gone shows no choice, so saving keeps it until the user picks another.
  const std::pair<UINT, const std::string*> stored[] = {{kInputListId, &input_},
                                                        {kMonitorListId, &monitor_},
                                                        {kPrinterListId, &printer_},
                                                        {kProofProfileId, &proofProfile_}};
  // An empty path leaves the sRGB preselection in place, which Collect then reads like any other
  // choice.
  for (const auto& [id, path] : stored)
    if (!path->empty() && !SelectPath(id, *path)) Combo(*this, id)->SetCurSel(-1);
  // Comes after the texts are added, since an index can only be selected once its item exists.
  Combo(*this, kBasicIntentId)->SetCurSel(basicIntent_);
  Combo(*this, kProofIntentId)->SetCurSel(proofIntent_);
  return true;
}

std::string COptionsColorMgtDlg::GetSelectedPath(UINT listId) const {
  const ui::ComboBox* list = Combo(*this, listId);
  const int selected = list ? list->GetCurSel() : -1;
  if (selected < 0) return {};
  const std::uintptr_t index = list->GetItemData(selected);
  // The bounds check turns an index that fits no gathered profile into an empty path, which
  // Collect treats as no choice.
  return index < profiles_.size() ? profiles_[index].path : std::string();
}

bool COptionsColorMgtDlg::SelectPath(UINT listId, const std::string& path) {
  ui::ComboBox* list = Combo(*this, listId);
  if (!list) return false;
  for (int i = 0; i < list->GetCount(); ++i) {
    const std::uintptr_t index = list->GetItemData(i);
    // Compares the whole path exactly; a file of the same name in another folder does not match.
    // On a miss the selection is left untouched, and clearing it is up to the caller.
    if (index < profiles_.size() && profiles_[index].path == path) {
      list->SetCurSel(i);
      return true;
    }
  }
  return false;
}

void COptionsColorMgtDlg::SetControlsFromMembers() {
  CheckDlgButton(kEnableId, enabled_);
  CheckDlgButton(kPreviewId, preview_);
  CheckDlgButton(kEditorId, editor_);
  CheckDlgButton(kViewerId, viewer_);
  CheckRadioButton(kBasicId, kProofId, proof_ ? kProofId : kBasicId);
  // Reads the enable box and the proof radio from the screen, so it must run after both have been
  // set.
  ApplyEnablingRule();
  CheckDlgButton(kUseEmbeddedId, useEmbedded_);
}

// Derives every enabled state from the check boxes on screen, not from the members. The three
// surface boxes also stay off in the stand-alone dialog, whatever the main switch says.
void COptionsColorMgtDlg::ApplyEnablingRule() {
  const bool on = IsDlgButtonChecked(kEnableId) != 0;
  for (UINT id : {kEditorId, kViewerId, kPreviewId}) EnableDlgItem(id, on && !standAlone_);
  for (UINT id :
       {kUseEmbeddedId, kInputListId, kInputLabelId, kBasicId, kProofId, kMonitorListId,
        kMonitorLabelId, kPrinterListId, kPrinterLabelId, kBasicIntentId, kBasicIntentLabelId})
    EnableDlgItem(id, on);
  // Proofing needs both the main switch and its own radio. With colour management off, its
  // controls stay disabled even if kProofId is checked.
  EnableProofing(on && IsDlgButtonChecked(kProofId) != 0);
}

void COptionsColorMgtDlg::EnableProofing(bool enable) {
  for (UINT id : kProofControls) EnableDlgItem(id, enable);
}

void COptionsColorMgtDlg::LabelDevices() {
  QScreen* screen = window()->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    // Screens are counted from 1 for the user: the first screen, if named DP-1, adds " (1. DP-1)"
    // to the label.
    const int number = static_cast<int>(QGuiApplication::screens().indexOf(screen)) + 1;
    SetDlgItemText(kMonitorLabelId, GetDlgItemText(kMonitorLabelId) + " (" +
                                        std::to_string(number) + ". " +
                                        screen->name().toStdString() + ")");
  }
  const DefaultPrinterSource& source = PrinterSource();
  // A replaced source is asked in place of the print system; an empty std::function tests false
  // and leads to AskPrintSystem.
  const std::optional<DefaultPrinterInfo> printer = source ? source() : AskPrintSystem();
  if (printer && !printer->name.empty()) {
    // The make and model is preferred, with the queue name standing in when it is empty.
    const std::string& what = printer->makeAndModel.empty() ? printer->name : printer->makeAndModel;
    SetDlgItemText(kPrinterLabelId, GetDlgItemText(kPrinterLabelId) + " (" + what + ")");
  }
}

void COptionsColorMgtDlg::Collect() {
  // Without filled lists the controls do not show the stored values, so reading them here would
  // replace those values with blanks.
  if (!listsReady_) return;
  // Same order as kProfileLists: input, monitor, printer, proof profile.
  std::string* members[] = {&input_, &monitor_, &printer_, &proofProfile_};
  for (std::size_t i = 0; i < std::size(kProfileLists); ++i)
    if (std::string path = GetSelectedPath(kProfileLists[i]); !path.empty())
      *members[i] = std::move(path);
  // A negative index means nothing is selected, and the earlier intent is kept.
  if (const int intent = Combo(*this, kBasicIntentId)->GetCurSel(); intent >= 0)
    basicIntent_ = intent;
  if (const int intent = Combo(*this, kProofIntentId)->GetCurSel(); intent >= 0)
    proofIntent_ = intent;
  // The editor, viewer and preview switches are not read here, because their click handlers keep
  // those members current.
  enabled_ = IsDlgButtonChecked(kEnableId) != 0 ? 1 : 0;
  proof_ = IsDlgButtonChecked(kBasicId) != 0 ? 0 : 1;
  useEmbedded_ = IsDlgButtonChecked(kUseEmbeddedId) != 0 ? 1 : 0;
}

void COptionsColorMgtDlg::Save() {
  // Runs before the base Save so that the bound members already hold what is on screen.
  Collect();
  COptionsDlgTemplate::Save();
  const auto colour = GetOptions()->GetColorMgtOptions();
  using G = CColorMgtOptions;
  // Compared with the loaded path, so a profile whose file is gone, and for which nothing new was
  // picked, stays stored as it was.
  WriteIfChanged(colour, &G::inputProfile, input_, loadedInput_);
  WriteIfChanged(colour, &G::monitorProfile, monitor_, loadedMonitor_);
  WriteIfChanged(colour, &G::printerProfile, printer_, loadedPrinter_);
  WriteIfChanged(colour, &G::proofProfile, proofProfile_, loadedProofProfile_);
}

void COptionsColorMgtDlg::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  // With the paths empty, FillLists has no stored choice to restore and its sRGB preselection
  // stands.
  input_.clear();
  monitor_.clear();
  printer_.clear();
  proofProfile_.clear();
  listsReady_ = FillLists();
  // Follows the base SetDefaults and the refill, to show the default switches and work out again
  // which controls are enabled.
  SetControlsFromMembers();
}

void COptionsColorMgtDlg::OnEnable() {
  enabled_ = IsDlgButtonChecked(kEnableId) != 0 ? 1 : 0;
  // The rule reads the box again, so the dependent controls follow the click at once, before
  // anything is saved.
  ApplyEnablingRule();
}

void COptionsColorMgtDlg::OnEditor() {
  editor_ = IsDlgButtonChecked(kEditorId) != 0 ? 1 : 0;
}

void COptionsColorMgtDlg::OnViewer() {
  viewer_ = IsDlgButtonChecked(kViewerId) != 0 ? 1 : 0;
}

void COptionsColorMgtDlg::OnPreview() {
  preview_ = IsDlgButtonChecked(kPreviewId) != 0 ? 1 : 0;
}

void COptionsColorMgtDlg::OnBasic() {
  // Changes only what is enabled; proof_ itself is taken from the radios in Collect.
  EnableProofing(false);
}

void COptionsColorMgtDlg::OnProof() {
  EnableProofing(true);
}

void COptionsColorMgtDlg::OnResetSrgb() {
  // Clearing the paths before the refill is what makes the sRGB preselection win. Nothing is
  // stored until Save.
  input_.clear();
  monitor_.clear();
  printer_.clear();
  proofProfile_.clear();
  listsReady_ = FillLists();
}

std::string COptionsColorMgtDlg::BuildReport() const {
  // Uses the profiles from the latest FillLists and does not search the folders again.
  return ColorProfileReport(directories_, profiles_);
}

void COptionsColorMgtDlg::OnDetails() {
  CColorProfileListDlg dialog(this, BuildReport());
  dialog.DoModal();
}

void COptionsColorMgtDlg::OnHelpButton() {
  ui::HtmlHelp(nullptr, kOptionsHelpFile, ui::HH_HELP_CONTEXT, kHelpContext);
}

// Inside the Options dialog the frame's OK applies; alone, the page saves itself.
void COptionsColorMgtDlg::OnOK() {
  if (!standAlone_) return;
  // Saving comes before the dialog closes, while its controls can still be read.
  // RunColorOptionsDialog waits for the IDOK result before it stores the options.
  Save();
  EndDialog(ui::IDOK);
}

// Returns 1 in every case, with no owner and after a cancel too, so the result does not tell
// whether anything changed.
int CPicoraColorManager::RunColorOptionsDialog(QWidget* parent) {
  if (!owner_) return 1;
  COptionsColorMgtDlg dialog(parent, owner_, true);
  if (dialog.DoModal() == ui::IDOK) {
    const auto colour = owner_->GetColorMgtOptions();
    // The page's own Save has already put the values into the options object; this further Save on
    // the colour options runs only after OK.
    colour.Access()->Save();
  }
  return 1;
}

}  // namespace app
