/*
 * Runs a wizard that gathers conversion settings and then converts the chosen items. RunWizard
 * loads the settings, builds the five pages on its stack and hands each a reference to the same
 * BatchToolConvert, so choices pass from page to page through the tool's fields and not through
 * calls between pages. The format page settles the encoder, which decides what the multi-page page
 * offers; it can also jump straight to the progress page. That page prepares the tool, asks about
 * read-only originals if they are to be replaced, and only then starts the tasks. The pages share
 * the sheet's buttons, so a page that relabels Next must restore it before it loses activation.
 */
#include "batch/convert_wizard.h"

#include <sys/stat.h>

#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <set>

#include "batch/batch_run.h"
#include "batch/control_help.h"
#include "batch/convert_tool.h"
#include "batch/transform_and_save.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "model/dir_entry.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_info.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/views/image_list.h"
#include "ui/views/list_ctrl.h"

namespace batch {

namespace {

// String resource ids. Some numbers also serve as dialog template ids, such as 4003 for both the
// format title and the format page, but the two are looked up separately and need not change
// together.
constexpr UINT kCaption = 4002;
constexpr UINT kFormatTitle = 4003, kFormatSubTitle = 4004;
constexpr UINT kOptionsTitle = 4005, kOptionsSubTitle = 4006;
constexpr UINT kPagesTitle = 4007, kPagesSubTitle = 4008;
constexpr UINT kProgressTitle = 4009, kProgressSubTitle = 4010;
constexpr UINT kExtensionColumn = 4011, kNameColumn = 4012;
constexpr UINT kStringBrowseTitle = 4020;
constexpr UINT kFormatTab = 4042, kAdvancedTab = 4044;
constexpr UINT kFinishTitle = 4049, kFinishSubTitle = 4050;
constexpr UINT kReadOnlyQuestion = 4081, kReadOnlyCaption = 4175;
constexpr UINT kStringStart = 4141, kStringErrorCaption = 4167, kStringNeedResolution = 4170;
// Limits for the saved folder list. OnClearHistory uses the byte limit too, but passes 1 for the
// entries.
constexpr int kHistoryEntries = 12;
constexpr int kHistoryBytes = 1024;

// Handed to ShowWizard by RunWizard and read by RunningConvertSheet; no function here assigns it
// directly.
CWizardSheet* g_running = nullptr;

ui::DialogTemplate FormatPageTemplate() {
  using namespace ui::tpl;
  return Template(CConvertFormatDialog::kTemplateId)
      .Row(Tab(CConvertFormatDialog::kTabId).Stretch());
}

// Both tab templates are marked as children because they are shown inside the format page's tab
// control, so they have no title or buttons of their own.
ui::DialogTemplate FormatTabTemplate() {
  using namespace ui::tpl;
  using D = CConvertFormatTabDialog;
  return Template(D::kTemplateId)
      .Child()
      .Row(ListView(D::kListId, ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS)
               .Lines(10)
               .Stretch())
      .Row(Stretch(), Push(D::kSettingsButton, "格式設置(&S)..."),
           Push(D::kVectorButton, "向量設置(&V)..."));
}

ui::DialogTemplate OptionsTabTemplate() {
  using namespace ui::tpl;
  using D = CConvertOptionsTabDialog;
  return Template(D::kTemplateId)
      .Child()
      .Row(Check(D::kSkipCheck, "接受預設值並開始轉換(&A)"))
      .Row(Check(D::kAutoCloseCheck, "完成後自動關閉(&C)"))
      .Row(Check(D::kSaveCheck, "將目前設定儲存為預設值(&S)"))
      .Row(Stretch());
}

ui::DialogTemplate VectorTemplate() {
  using namespace ui::tpl;
  using D = CConvertVectorSettingsDialog;
  // The spin range of 1 to 99 matches the check in OnOK. The check is still needed, since digits
  // typed into the edit do not go through the spin control; change both together.
  return Template(D::kTemplateId, "向量設置")
      .Row(Radio(D::kSourceRadio, "使用原始大小(&O)").Group())
      .Row(Radio(D::kSpecificRadio, "使用指定大小(&U):"),
           Edit(D::kResolutionEdit, ui::ES_NUMBER).Chars(4),
           Spin(D::kResolutionSpin).Buddy(D::kResolutionEdit, true).Range(1, 99), Label("兆像素"))
      .Row(Check(D::kAntialiasCheck, "消除鋸齒(&A)"))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::ID_HELP});
}

ui::DialogTemplate OptionsTemplate() {
  using namespace ui::tpl;
  using D = CConvertOptionsDialog;
  // The order of the two folder radios carries meaning: the exchange starts at the first button of
  // the group, and UseOutputFolder == 1 stands for the second one, the folder choice. Swapping the
  // rows would swap the meaning of the stored value.
  return Template(D::kTemplateId)
      .Row(Radio(D::kBesideRadio, "儲存在原始資料夾中(&R)").Group())
      .Row(Radio(D::kFolderRadio, "放在此資料夾(&F):"), DropDown(D::kFolderCombo).Chars(40),
           Push(D::kBrowseButton, "..."))
      .Row(Stretch(), Push(D::kClearHistoryButton, "清除資料夾歷史(&H)"))
      .Row(Label("輸出檔案已存在時:"), DropList(D::kOverwriteCombo))
      .Row(Check(D::kKeepTimeCheck, "保留時間戳記(&T)"))
      .Row(Check(D::kReplaceCheck, "取代原始檔案(&O)"))
      .Row(Stretch());
}

ui::DialogTemplate PagesTemplate() {
  using namespace ui::tpl;
  using D = CConvertPagesDialog;
  // Each Group() starts a new set of radios, so the input choice and the output choice do not
  // clear each other.
  return Template(D::kTemplateId)
      .Row(Label("輸入:"))
      .Row(Radio(D::kAllPagesRadio, "所有頁面(&A)").Group(),
           Radio(D::kFirstPageRadio, "僅第一頁(&F)"))
      .Row(Label("輸出:"))
      .Row(Radio(D::kNormalRadio, "一般(&N)").Group(), Radio(D::kSplitRadio, "分割(&S)"),
           Radio(D::kMergedRadio, "合併(&M)"))
      .Row(Stretch());
}

// Lets the plug-in edit the encoder options for `formatId` inside the tool's own block. May switch
// the tool to that format first, so opening the settings of a highlighted row can change FormatId
// before Next is pressed.
void ShowEncoderOptions(BatchToolConvert& tool, uint32_t formatId, QWidget* owner) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(formatId, &index) : nullptr;
  if (!encoder || !(tool.FormatFlags() & IEP_FORMAT_OPTIONS)) return;
  // The option block belongs to one format. On a switch it is emptied so that the load below
  // fetches the block of the new format instead of showing the old bytes to another encoder.
  if (formatId != tool.FormatId) {
    tool.ApplyFormat(formatId);
    tool.EncoderOptions.clear();
  }
  // A block that is already filled is kept, so edits made earlier in this wizard reappear when the
  // dialog is opened again; only an empty one is read from the settings.
  if (tool.EncoderOptions.empty())
    tool.EncoderOptions =
        plugins::LoadEncoderOptions(tool.RegistryKeyPath, kConvertEncoderParams, formatId);
  plugins::EncoderOptions& block = tool.EncoderOptions;
  // The flag byte at index 4 is used below, so a block that is empty or shorter than 8 bytes ends
  // here without a dialog.
  if (block.size() < 8) return;
  // The encoder gets a pointer to the tool's buffer, not to a copy. A negative result skips the
  // save below.
  if (encoder->ShowEncodeParamsDialog(formatId, owner, block.data()) < 0) return;
  // The remember bit is a one-time request to store the options. It is cleared before saving, or
  // the stored block would come back with the bit set at the next load.
  if (block[4] & IEP_PARAMS_REMEMBER) {
    block[4] &= ~uint8_t(IEP_PARAMS_REMEMBER);
    plugins::SaveEncoderOptions(tool.RegistryKeyPath, kConvertEncoderParams, formatId, block);
  }
}

}  // namespace

CWizardSheet* RunningConvertSheet() {
  return g_running;
}

// ---------------------------------------------------------------- page base

CConvertPage::CConvertPage(ui::DialogTemplate t, BatchToolConvert& tool)
    : CBatchToolPage(std::move(t), tool, kHelpContext) {}

// Can run several times while the page is active. The button's text is kept only on the first
// call; a second call would otherwise keep the "start" text and RestoreNext could never bring the
// real one back.
void CConvertPage::RelabelNext(bool hideBack) {
  ui::PropertySheet* sheet = GetSheet();
  QPushButton* next = sheet ? sheet->GetButton(ui::ID_WIZNEXT) : nullptr;
  if (!next) return;
  if (!relabelled_) keptNextText_ = next->text().toStdString();
  relabelled_ = true;
  sheet->SetButtonText(ui::ID_WIZNEXT, resources::LoadString(kStringStart));
  if (hideBack) sheet->ShowButton(ui::ID_WIZBACK, false);
}

// Does nothing unless RelabelNext took effect, so pages can call it whenever they lose activation.
// It shows Back again even if RelabelNext had left it visible, which changes nothing in that case.
void CConvertPage::RestoreNext() {
  ui::PropertySheet* sheet = GetSheet();
  if (!sheet || !relabelled_) return;
  relabelled_ = false;
  sheet->SetButtonText(ui::ID_WIZNEXT, keptNextText_);
  sheet->ShowButton(ui::ID_WIZBACK, true);
}

// ---------------------------------------------------------------- format tab

CConvertFormatTabDialog::CConvertFormatTabDialog(BatchToolConvert& tool, QWidget* parent)
    : ui::Dialog(FormatTabTemplate(), parent), tool_(tool) {}

// Defined here because the header only forward-declares ui::ImageList, and the unique_ptr needs
// the complete type to delete it.
CConvertFormatTabDialog::~CConvertFormatTabDialog() = default;

const ui::MessageMap& CConvertFormatTabDialog::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CConvertFormatTabDialog>(ui::Dialog::BaseMap())
          .Notify(kListId, ui::LVN_ITEMCHANGED, &CConvertFormatTabDialog::OnItemChanged)
          .Notify(kListId, ui::NM_DBLCLK, &CConvertFormatTabDialog::OnDoubleClick)
          .Command(kSettingsButton, &CConvertFormatTabDialog::OnFormatSettings)
          .Command(kVectorButton, &CConvertFormatTabDialog::OnVectorSettings);
  return map;
}

// Null when the control is missing or of another type; the callers test for it.
ui::ListCtrl* CConvertFormatTabDialog::List() const {
  return dynamic_cast<ui::ListCtrl*>(GetDlgItem(kListId));
}

bool CConvertFormatTabDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  FillList();
  return true;
}

// Lists one row per format id offered by the enabled encoder plug-ins, then focuses the tool's
// current format. Each row stores its format id as item data, which is what SelectFormat and
// ReadSelection rely on.
void CConvertFormatTabDialog::FillList() {
  ui::ListCtrl* list = List();
  if (!list) return;
  list->SetExtendedStyle(list->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT);
  // The dialog owns the icons and the list gets a plain pointer, so icons_ has to stay alive while
  // the list draws from it.
  icons_ = std::make_unique<ui::ImageList>(16, 16);
  list->SetImageList(icons_.get(), ui::LVSIL_SMALL);
  list->InsertColumn(0, resources::LoadString(kExtensionColumn), ui::LVCFMT_LEFT, 50);
  list->InsertColumn(1, resources::LoadString(kNameColumn), ui::LVCFMT_LEFT, 200);
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  plugins::PlugInTable encoders;
  if (manager) manager->GetEncoderPlugIns(encoders);
  // Format ids already shown. When two plug-ins encode the same format, the one that comes first
  // in the table gets the row and the later one is passed over.
  std::set<uint32_t> listed;
  for (plugins::PlugIn* plugIn : encoders) {
    if (!plugIn || !(plugIn->flags & plugins::PlugIn::kEnabled)) continue;
    const auto info = plugIn->Info();
    if (!info) continue;
    int icon = -1;
    for (std::size_t i = 0; i < info->EntryCount(); ++i) {
      const IEP_FormatInfoS& entry = info->Encoder(i);
      if (!listed.insert(entry.formatId).second) continue;
      // The icon is loaded with the plug-in's first listed format and reused for its other rows. A
      // plug-in whose formats are all duplicates loads none, and a failed load leaves -1, so the
      // next row tries again.
      if (icon < 0) {
        const std::vector<uint8_t> png = plugIn->GetIcon(false);
        QPixmap pixmap;
        if (!png.empty() && pixmap.loadFromData(png.data(), uint(png.size()), "PNG"))
          icon = icons_->Add(pixmap);
      }
      // The extension and description are fixed-size arrays that may be filled to the last byte
      // without a terminator; strnlen stops at the array's size where strlen could run past it.
      const int row = list->InsertItem(
          list->GetItemCount(),
          std::string(entry.defaultExtension,
                      strnlen(entry.defaultExtension, sizeof entry.defaultExtension)),
          icon);
      list->SetItemText(
          row, 1,
          std::string(entry.description, strnlen(entry.description, sizeof entry.description)));
      list->SetItemData(row, entry.formatId);
    }
  }
  // The saved format may not be listed, for instance when its plug-in is disabled; the first row
  // then takes the focus so that ReadSelection finds a format.
  if (!SelectFormat(tool_.FormatId) && list->GetItemCount() > 0) {
    list->SetItemState(0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                       ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  }
  // Replaces the provisional widths of 50 and 200, and runs after the rows are in place.
  list->SetColumnWidth(0, ui::LVSCW_AUTOSIZE_USEHEADER);
  list->SetColumnWidth(1, ui::LVSCW_AUTOSIZE_USEHEADER);
  foundation::EnsureFocusedItemVisible(list);
  // Brings the settings button and MultiPageOutput in line with the focused row without applying
  // the format.
  ReadSelection(false);
}

bool CConvertFormatTabDialog::SelectFormat(uint32_t formatId) {
  ui::ListCtrl* list = List();
  if (!list) return false;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (list->GetItemData(row) != formatId) continue;
    list->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                       ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    return true;
  }
  return false;
}

// Goes by the focused row, not the selected one, which is why selecting code sets both states
// together. Without `apply` it is a preview: FormatId and the encoder options stay as they are,
// and only MultiPageOutput and the settings button follow the row.
uint32_t CConvertFormatTabDialog::ReadSelection(bool apply) {
  ui::ListCtrl* list = List();
  const int row = list ? list->GetNextItem(-1, ui::LVNI_FOCUSED) : -1;
  const uint32_t formatId = row >= 0 ? uint32_t(list->GetItemData(row)) : 0;
  const uint32_t flags = EncoderFormatFlags(formatId);
  if (apply) {
    // Compared before ApplyFormat, while FormatId still holds the previous format. Options edited
    // for the same format survive; those of another format are dropped.
    if (formatId != tool_.FormatId) tool_.EncoderOptions.clear();
    tool_.ApplyFormat(formatId);
  } else {
    tool_.MultiPageOutput = (flags & IEP_FORMAT_MULTIPAGE) ? 1 : 0;
  }
  EnableDlgItem(kSettingsButton, (flags & IEP_FORMAT_OPTIONS) != 0);
  return formatId;
}

// Reads the focus afresh instead of using the notification's details, so repeated notifications
// for one change do no harm.
void CConvertFormatTabDialog::OnItemChanged(ui::NotifyHeader&, LRESULT& result) {
  ReadSelection(false);
  result = 0;
}

void CConvertFormatTabDialog::OnDoubleClick(ui::NotifyHeader&, LRESULT& result) {
  result = 0;
  // The tab sits several parents below the sheet, so the chain is climbed until the sheet turns
  // up. Pressing Next there, rather than changing the page directly, lets OnWizardNext apply the
  // row first.
  QWidget* w = parentWidget();
  while (w && !dynamic_cast<ui::PropertySheet*>(w)) w = w->parentWidget();
  if (auto* sheet = dynamic_cast<ui::PropertySheet*>(w)) sheet->PressButton(ui::PSBTN_NEXT);
}

void CConvertFormatTabDialog::OnFormatSettings() {
  const uint32_t formatId = ReadSelection(false);
  if (formatId == 0) return;
  ShowEncoderOptions(tool_, formatId, this);
}

// The result is not needed: the dialog writes to the tool only in its OnOK, so cancelling leaves
// the settings as they were.
void CConvertFormatTabDialog::OnVectorSettings() {
  CConvertVectorSettingsDialog dialog(tool_, this);
  dialog.DoModal();
}

// ---------------------------------------------------------------- advanced tab

CConvertOptionsTabDialog::CConvertOptionsTabDialog(BatchToolConvert& tool, QWidget* parent)
    : ui::Dialog(OptionsTabTemplate(), parent), tool_(tool) {}

const ui::MessageMap& CConvertOptionsTabDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CConvertOptionsTabDialog>(ui::Dialog::BaseMap())
                              .Command(kSkipCheck, &CConvertOptionsTabDialog::OnSkipClicked);
  return map;
}

// One routine serves both directions. The tool sees changed boxes only when the format page calls
// UpdateData(true) in OnWizardNext.
void CConvertOptionsTabDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kSkipCheck, tool_.SkipOptions);
  dx.Check(kAutoCloseCheck, tool_.AutoClose);
  dx.Check(kSaveCheck, tool_.SaveSettings);
}

// Passes the live state of the box, because tool_.SkipOptions still holds the old value until the
// page exchanges its data.
void CConvertOptionsTabDialog::OnSkipClicked() {
  QWidget* w = parentWidget();
  while (w && !dynamic_cast<CConvertFormatDialog*>(w)) w = w->parentWidget();
  if (auto* page = dynamic_cast<CConvertFormatDialog*>(w))
    page->SkipOptionsChanged(IsDlgButtonChecked(kSkipCheck) != 0);
}

// ---------------------------------------------------------------- vector settings

CConvertVectorSettingsDialog::CConvertVectorSettingsDialog(BatchToolConvert& tool, QWidget* parent)
    : ui::Dialog(VectorTemplate(), parent), tool_(tool) {}

const ui::MessageMap& CConvertVectorSettingsDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CConvertVectorSettingsDialog>(ui::Dialog::BaseMap())
                              .Command(kSourceRadio, &CConvertVectorSettingsDialog::Enable)
                              .Command(kSpecificRadio, &CConvertVectorSettingsDialog::Enable)
                              .Command(ui::ID_HELP, &CConvertVectorSettingsDialog::OnHelp)
                              .Message(ui::WM_HELP, &CConvertVectorSettingsDialog::OnHelpInfo);
  return map;
}

LRESULT CConvertVectorSettingsDialog::OnHelpInfo(WPARAM, LPARAM info) {
  static const std::vector<DWORD> table = ControlHelpTable(
      {{kSourceRadio, 351}, {kSpecificRadio, 352}, {kResolutionEdit, 353}, {kAntialiasCheck, 354}});
  return ShowControlHelpTopic(this, tool_.HelpFile, table, info);
}

bool CConvertVectorSettingsDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  CheckRadioButton(kSourceRadio, kSpecificRadio,
                   tool_.VectorSpecificRes ? kSpecificRadio : kSourceRadio);
  SetDlgItemInt(kResolutionEdit, tool_.VectorResolution);
  CheckDlgButton(kAntialiasCheck, tool_.VectorAntialias ? 1 : 0);
  // Comes after the radios are set, since Enable reads them to decide whether the resolution
  // controls are usable.
  Enable();
  return true;
}

void CConvertVectorSettingsDialog::Enable() {
  const bool specific = IsDlgButtonChecked(kSpecificRadio) != 0;
  EnableDlgItem(kResolutionEdit, specific);
  EnableDlgItem(kResolutionSpin, specific);
}

void CConvertVectorSettingsDialog::OnHelp() {
  ui::HtmlHelp(this, tool_.HelpFile, ui::HH_HELP_CONTEXT, CConvertPage::kHelpContext);
}

// Checks everything before storing anything, so a refused value leaves the tool untouched and the
// dialog open. With the specific size chosen, "0" or an empty field gives 0 and brings up the
// message, while "12" is stored.
void CConvertVectorSettingsDialog::OnOK() {
  const bool specific = IsDlgButtonChecked(kSpecificRadio) != 0;
  int resolution = 0;
  const std::string text = GetDlgItemText(kResolutionEdit);
  // Text that does not parse counts as 0, which lies outside 1 to 99 and is handled like any other
  // bad value below.
  if (!text.empty() && !ui::ParseInt(text, resolution)) resolution = 0;
  if (specific && (resolution < 1 || resolution > 99)) {
    ui::MessageBox(this, kStringNeedResolution, kStringErrorCaption, ui::MB_OK);
    GotoDlgCtrl(GetDlgItem(kResolutionEdit));
    return;
  }
  tool_.VectorSpecificRes = specific ? 1 : 0;
  // With the original size chosen, a bad number is no error; it is ignored and the previous
  // VectorResolution stays for later use.
  if (resolution >= 1 && resolution <= 99) tool_.VectorResolution = resolution;
  tool_.VectorAntialias = IsDlgButtonChecked(kAntialiasCheck) ? 1 : 0;
  EndDialog(ui::IDOK);
}

// ---------------------------------------------------------------- page 1: format

CConvertFormatDialog::CConvertFormatDialog(BatchToolConvert& tool)
    : CConvertPage(FormatPageTemplate(), tool) {
  SetHeader(kFormatTitle, kFormatSubTitle);
  // The controls of both tabs, which leave F1 to this page.
  SetControlHelp({{CConvertFormatTabDialog::kListId, 311},
                  {CConvertFormatTabDialog::kSettingsButton, 312},
                  {CConvertFormatTabDialog::kVectorButton, 313},
                  {CConvertOptionsTabDialog::kSkipCheck, 321},
                  {CConvertOptionsTabDialog::kAutoCloseCheck, 322},
                  {CConvertOptionsTabDialog::kSaveCheck, 323}});
}

const ui::MessageMap& CConvertFormatDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CConvertFormatDialog>(PageMap()).Notify(
      kTabId, ui::TCN_SELCHANGE, &CConvertFormatDialog::OnTabChanged);
  return map;
}

// Creates both tabs at once, so the advanced tab's boxes can be read on Next even if it was never
// shown. Without the tab control both pointers stay null, and OnWizardNext then refuses to go on.
bool CConvertFormatDialog::OnInitDialog() {
  CConvertPage::OnInitDialog();
  auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabId));
  if (!tabs) return true;
  tabs->InsertItem(0, resources::LoadString(kFormatTab));
  tabs->InsertItem(1, resources::LoadString(kAdvancedTab));
  formats_ = new CConvertFormatTabDialog(tool_, tabs->DisplayArea());
  options_ = new CConvertOptionsTabDialog(tool_, tabs->DisplayArea());
  formats_->Create(tabs->DisplayArea());
  options_->Create(tabs->DisplayArea());
  tabs->AddToDisplayArea(formats_);
  tabs->AddToDisplayArea(options_);
  tabs->SetCurSel(0);
  ShowTab(0);
  return true;
}

// Switching only hides a tab and never destroys it, so its controls keep their state.
void CConvertFormatDialog::ShowTab(int index) {
  if (formats_) formats_->setVisible(index == 0);
  if (options_) options_->setVisible(index == 1);
}

void CConvertFormatDialog::OnTabChanged(ui::NotifyHeader&, LRESULT& result) {
  if (auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabId))) ShowTab(tabs->GetCurSel());
  result = 0;
}

// Keeps the button honest while the box is clicked: with skipping on, Next leads straight to the
// conversion.
void CConvertFormatDialog::SkipOptionsChanged(bool skip) {
  if (skip)
    RelabelNext(true);
  else
    RestoreNext();
}

bool CConvertFormatDialog::OnSetActive() {
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_NEXT);
  CConvertPage::OnSetActive();
  // Needed when the page is entered with skipping already on, either from saved settings or on
  // return, because OnKillActive has put the normal text back.
  if (tool_.SkipOptions) RelabelNext(true);
  return true;
}

// The button belongs to the sheet, not to the page. Left relabelled, it would show the "start"
// text on the next page, and that page would keep it as the normal text.
bool CConvertFormatDialog::OnKillActive() {
  RestoreNext();
  return CConvertPage::OnKillActive();
}

// Returns -1 to stay, 0 for the next page in order, or a template id to jump to. With SkipOptions
// set it returns 4005, passing over the output options (4004) and the multi-page page (4400). The
// exchange comes first because SkipOptions is read at the end.
LRESULT CConvertFormatDialog::OnWizardNext() {
  if (options_) options_->UpdateData(true);
  if (!formats_ || formats_->ReadSelection(true) == 0) return -1;  // no encoder: nothing to do
  return tool_.SkipOptions ? LRESULT(CConvertProgressDialog::kTemplateId) : 0;
}

// ---------------------------------------------------------------- page 2: output options

CConvertOptionsDialog::CConvertOptionsDialog(BatchToolConvert& tool)
    : CConvertPage(OptionsTemplate(), tool) {
  SetHeader(kOptionsTitle, kOptionsSubTitle);
  SetControlHelp({{kBesideRadio, 341},
                  {kFolderRadio, 342},
                  {kFolderCombo, 343},
                  {kClearHistoryButton, 344},
                  {kOverwriteCombo, 345},
                  {kKeepTimeCheck, 346},
                  {kReplaceCheck, 347}});
}

const ui::MessageMap& CConvertOptionsDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CConvertOptionsDialog>(PageMap())
                              .Command(kBesideRadio, &CConvertOptionsDialog::Enable)
                              .Command(kFolderRadio, &CConvertOptionsDialog::Enable)
                              .Command(kBrowseButton, &CConvertOptionsDialog::OnBrowse)
                              .Command(kClearHistoryButton, &CConvertOptionsDialog::OnClearHistory);
  return map;
}

// The combos are filled before the base call so that the entries exist when the tool's values are
// put into the controls.
bool CConvertOptionsDialog::OnInitDialog() {
  if (auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kOverwriteCombo))) {
    combo->ResetContent();
    // The position in this list is what Overwrite stores, so 2 means string 4015. Reordering or
    // inserting entries would change the meaning of saved settings.
    for (UINT s : {4013u, 4014u, 4015u, 4016u}) combo->AddString(resources::LoadString(s));
  }
  if (auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kFolderCombo))) {
    // The tool's folder is added only when the history cannot be loaded or is empty.
    if (!foundation::LoadComboHistory(combo, tool_.RegistryKeyPath, tool_.HistoryValueName) ||
        combo->GetCount() == 0)
      if (!tool_.OutputFolder.empty()) combo->AddString(tool_.OutputFolder);
    if (combo->GetCount() > 0) combo->SetCurSel(0);
  }
  CConvertPage::OnInitDialog();
  return true;
}

bool CConvertOptionsDialog::OnSetActive() {
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  CConvertPage::OnSetActive();
  // Runs on each activation, after the base call, so the folder controls match the radio on
  // display.
  Enable();
  return true;
}

void CConvertOptionsDialog::Enable() {
  const bool folder = IsDlgButtonChecked(kFolderRadio) != 0;
  EnableDlgItem(kFolderCombo, folder);
  EnableDlgItem(kBrowseButton, folder);
}

void CConvertOptionsDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kKeepTimeCheck, tool_.PreserveTimeStamps);
  dx.Check(kReplaceCheck, tool_.ReplaceOriginals);
  // Named by the first button of the group; the value is the position in it, 0 for beside the
  // original and 1 for the folder.
  dx.Radio(kBesideRadio, tool_.UseOutputFolder);
  dx.ComboIndex(kOverwriteCombo, tool_.Overwrite);
  dx.ComboText(kFolderCombo, tool_.OutputFolder);
}

// The folder is validated and added to the history only when it is in use; with the other radio
// chosen, even an unusable folder text does not hold up the page.
LRESULT CConvertOptionsDialog::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kFolderCombo));
  if (tool_.UseOutputFolder == 1) {
    if (!tool_.ValidateOutputFolder(this, tool_.OutputFolder, tool_.SelectionFolder())) {
      if (combo) GotoDlgCtrl(combo);
      return -1;
    }
    if (combo) {
      // The combo is given the tool's folder again before saving, so the history and the display
      // agree with the value that will be used.
      combo->SetWindowText(tool_.OutputFolder);
      foundation::SaveComboHistory(combo, true, kHistoryEntries, kHistoryBytes,
                                   tool_.RegistryKeyPath, tool_.HistoryValueName);
    }
  }
  return 0;
}

// A folder already in the list is selected instead of added twice; a new one goes on top. The tool
// is not touched here; it takes the text at the next exchange.
void CConvertOptionsDialog::OnBrowse() {
  auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kFolderCombo));
  if (!combo) return;
  std::string folder = combo->GetWindowText();
  if (!foundation::BrowseForFolder(this, folder, resources::LoadString(kStringBrowseTitle), true))
    return;
  const int at = combo->FindStringExact(-1, folder);
  if (at >= 0) {
    combo->SetCurSel(at);
    return;
  }
  combo->InsertString(0, folder);
  combo->SetCurSel(0);
}

// Saves the history with a limit of one entry instead of 12, then rebuilds the list with just the
// tool's folder. That is the value of the last exchange, not text typed since. The stored history
// changes at once, even if the wizard is cancelled later.
void CConvertOptionsDialog::OnClearHistory() {
  auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kFolderCombo));
  if (!combo) return;
  foundation::SaveComboHistory(combo, true, 1, kHistoryBytes, tool_.RegistryKeyPath,
                               tool_.HistoryValueName);
  combo->ResetContent();
  combo->AddString(tool_.OutputFolder);
  combo->SetCurSel(0);
}

// ---------------------------------------------------------------- page 3: pages

CConvertPagesDialog::CConvertPagesDialog(BatchToolConvert& tool)
    : CConvertPage(PagesTemplate(), tool) {
  SetHeader(kPagesTitle, kPagesSubTitle);
  SetControlHelp({{kAllPagesRadio, 331},
                  {kFirstPageRadio, 332},
                  {kNormalRadio, 333},
                  {kSplitRadio, 334},
                  {kMergedRadio, 335}});
}

// Sets the radios at each activation rather than once, because the user can go back and pick a
// format with other multi-page abilities.
bool CConvertPagesDialog::OnSetActive() {
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  CConvertPage::OnSetActive();
  CheckRadioButton(kAllPagesRadio, kFirstPageRadio,
                   tool_.InputPages == 1 ? kFirstPageRadio : kAllPagesRadio);
  const bool multi = tool_.MultiPageOutput != 0;
  EnableDlgItem(kNormalRadio, multi);
  EnableDlgItem(kMergedRadio, multi);
  // A format without multi-page output shows split, with the other two disabled, whatever
  // OutputMode says. For other formats, a mode that is neither normal nor split shows as merged.
  const UINT checked = !multi                              ? kSplitRadio
                       : tool_.OutputMode == kOutputNormal ? kNormalRadio
                       : tool_.OutputMode == kOutputSplit  ? kSplitRadio
                                                           : kMergedRadio;
  CheckDlgButton(kNormalRadio, checked == kNormalRadio);
  CheckDlgButton(kSplitRadio, checked == kSplitRadio);
  CheckDlgButton(kMergedRadio, checked == kMergedRadio);
  // This is the last page before the conversion, so Next says so; Back stays visible, unlike on
  // the format page.
  RelabelNext(false);
  return true;
}

// Stores the choices as the page loses activation; the page has no Next handler of its own.
bool CConvertPagesDialog::OnKillActive() {
  tool_.InputPages = IsDlgButtonChecked(kFirstPageRadio) ? 1 : 2;
  // The split shown for a single-page format is forced, not chosen, so it is not stored. If
  // OutputMode was merged, it is still merged after going back and picking a multi-page format.
  if (tool_.MultiPageOutput)
    tool_.OutputMode = IsDlgButtonChecked(kNormalRadio)  ? kOutputNormal
                       : IsDlgButtonChecked(kSplitRadio) ? kOutputSplit
                                                         : kOutputMerged;
  RestoreNext();
  return CConvertPage::OnKillActive();
}

// ---------------------------------------------------------------- page 4: progress

CConvertProgressDialog::CConvertProgressDialog(BatchToolConvert& tool)
    : CBatchProgressPage(kTemplateId, tool, CConvertPage::kHelpContext,
                         {kAllBar, kCurrentBar, kCountLabel, 0}, kStringStart),
      tool_(tool) {
  SetHeader(kProgressTitle, kProgressSubTitle);
}

// Prepares the tool, settles the question of read-only originals and starts the tasks. The
// question comes before the start, so answering No ends the wizard with no file converted.
void CConvertProgressDialog::StartRun() {
  const int count = tool_.GetItemCount();
  tool_.PrepareRun();
  if (tool_.ReplaceOriginals) {
    for (int i = 0; i < count; ++i) {
      struct stat info {};
      const std::string& path = tool_.SourcePathOf(i);
      // A file counts as read-only when owner, group and others all lack the write bit: mode 0444
      // asks, 0644 does not. Items without a path, or whose stat fails, are passed over here.
      if (path.empty() || ::stat(path.c_str(), &info) != 0 ||
          (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0)
        continue;
      // Asked once at most: Yes leaves the loop and covers the remaining files too, so with the
      // second and fourth of five read-only there is one question.
      if (ui::MessageBox(this, kReadOnlyQuestion, kReadOnlyCaption,
                         ui::MB_YESNO | ui::MB_ICONWARNING) == ui::IDYES)
        break;
      if (ui::PropertySheet* sheet = GetSheet()) sheet->EndDialog(int(ui::ID_WIZFINISH));
      return;
    }
  }
  BatchProgress::RunPlan plan;
  // A merged output takes its pages in selection order: one worker.
  plan.workers = tool_.IsMerged() ? 1 : 0;
  // The callbacks hold a plain `this`, so the page must outlive the run; RunWizard stops the run
  // from its own callback. When the output is not merged, ConvertFile may be running for several
  // indexes at the same time.
  plan.task = [this](int index, BatchRun& run) { tool_.ConvertFile(index, &run); };
  plan.beforeEnd = [this] { tool_.AbortOpenOutput(); };
  // The tool is asked when the callback is called, not when the plan is made.
  plan.autoClose = [this] { return tool_.AutoClose != 0; };
  plan.endsAfterCancel = [this] { return tool_.StopRequested(); };
  progress_.Start(std::move(plan));
}

// ---------------------------------------------------------------- page 5: finish

CConvertFinishDialog::CConvertFinishDialog(BatchToolConvert& tool)
    : CBatchFinishPage(kTemplateId, tool, CConvertPage::kHelpContext) {
  SetHeader(kFinishTitle, kFinishSubTitle);
  SetHideHeader(true);
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolConvert::RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                                 const CDirRefTable* items, QWidget* owner) {
  ReadSettings(keyPath, defaultFolder, items);
  // The saved format is applied before the pages are built, so they start from a tool whose
  // format-dependent state is already set.
  ApplyFormat(FormatId);
  // Declared before the pages, so it is destroyed after them.
  CWizardSheet sheet(kCaption, owner);
  CConvertFormatDialog format(*this);
  CConvertOptionsDialog options(*this);
  CConvertPagesDialog pages(*this);
  CConvertProgressDialog progress(*this);
  CConvertFinishDialog finish(*this);
  const bool finished =
      ShowWizard(sheet, g_running, {&format, &options, &pages, &progress, &finish}, [&] {
        // The run is stopped first so that no task is still writing when the open output is
        // aborted; the pending scans start only after both.
        progress.StopRun();
        AbortOpenOutput();
        StartPendingScans();
      });
  // A cancelled wizard does not write the settings even with the save box ticked. Folder history
  // and remembered encoder options do not wait for this point; they are stored when their own
  // pages handle them.
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
