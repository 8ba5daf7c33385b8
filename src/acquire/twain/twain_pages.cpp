/*
 * Runs the scanner's path through the acquire wizard: choosing the output format, then the name
 * template and folder, then scanning and arranging the documents. The pages share one settings
 * object held by the wizard; the first two write it and the last reads it to set up the
 * connection, so it must be filled before the scan page becomes active. Scanned files come back
 * through TakeScannedFiles into the list, and leaving that page hands them on or encodes them into
 * one file. Pages meant for one file wait in a temporary folder and become separate files when it
 * cannot be made.
 */
#include "acquire/twain/twain_pages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QWidget>
#include <cstring>
#include <ctime>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/twain/scan_files.h"
#include "acquire/twain/twain_connection.h"
#include "acquire/twain/twain_file_list.h"
#include "acquire/wizard/acquire_destination.h"
#include "acquire/wizard/acquire_duplicate_dlg.h"
#include "acquire/wizard/acquire_name.h"
#include "acquire/wizard/acquire_naming.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browse/metadata_manager.h"
#include "filelist/scan_settings.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/virtual_folder.h"
#include "platform/folders.h"
#include "platform/trace.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_info.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace acquire {
namespace {

constexpr UINT kModeTitleId = 883, kModeSubTitleId = 884;
constexpr UINT kOutputTitleId = 885, kOutputSubTitleId = 886;
constexpr UINT kOrganizeTitleId = 887, kOrganizeSubTitleId = 888;
constexpr UINT kStringChooseFolder = 618;
constexpr UINT kStringCombineFailed = 26203;
constexpr UINT kStringPagesKept = 26206;

// Reads a fixed-size text field that may fill its array without a terminator: four bytes "TIFF"
// with size 4 give "TIFF", and nothing behind the array is read.
std::string FixedText(const char* text, std::size_t size) {
  return std::string(text, strnlen(text, size));
}

// Answers an empty path when the wizard has no options; Load and Save take that as nothing to read
// or write.
std::string KeyPathOf(CAcquireWizard& wizard) {
  app::COptions* options = wizard.GetOptions();
  return options ? options->GetKeyPath() : std::string();
}

// The answer stays empty without a plug-in manager, and CombinePages then leaves out the dot as
// well.
std::string ExtensionOf(std::uint32_t formatId) {
  std::string extension;
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager())
    manager->GetEncoderExtension(formatId, &extension);
  return extension;
}

// Strips trailing slashes so that callers can append "/" and a name: "/scans//" becomes "/scans".
// The size test keeps the root "/" from shrinking to an empty string.
std::string Folder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

ui::DialogTemplate ModeTemplate() {
  using namespace ui::tpl;
  using P = CTwainModePage;
  return Template(kScannerModePageId)
      .Row(Check(P::kMultiScanId, "掃描多份文件(&M)"))
      .Row(Radio(P::kSingleFilesId, "為每份掃描的文件建立一個影像(&E)").Group())
      .Row(Radio(P::kMultiPageId, "為所有掃描的文件建立一個多頁影像(&O)"))
      .Row(Label("輸出檔案格式(&F):"))
      .Row(DropList(P::kFormatId).Chars(36).Stretch(), Push(P::kSettingsId, "設定(&S)..."))
      .Row(Stretch());
}

ui::DialogTemplate FilenameTemplate() {
  using namespace ui::tpl;
  using P = CTwainFilenamePage;
  return Template(kScannerFileNamePageId)
      .Row(Label("檔案名稱範本(&T):"))
      .Row(Edit(P::kTemplateId).Chars(36).Stretch(), Push(P::kEditTemplateId, "編輯(&E)..."),
           Push(P::kResetId, "重設(&R)"))
      .Row(Label("起始編號(&N):"), Edit(P::kStartId).Chars(6),
           Spin(P::kStartSpinId).Buddy(P::kStartId, true).Range(0, 999), Stretch())
      .Row(Label("建立子資料夾(&C):"), DropDown(P::kSubfolderId).Chars(36).Stretch())
      .Row(Label("位於(&W):"), DropList(P::kWithinId).Chars(36).Stretch(),
           Push(P::kBrowseId, "瀏覽(&B)..."))
      .Row(Stretch());
}

ui::DialogTemplate OrganizeTemplate() {
  using namespace ui::tpl;
  using P = CTwainOrganizePage;
  // The custom control is only a place for the list. The page's constructor ties its id to
  // CTwainFileList::MakeHost, and OnInitDialog makes the list inside that host under a separate
  // id.
  return Template(kScannerOrganizePageId)
      .Row(Custom(P::kListPlaceId, "TwainScannedList").Lines(14).Stretch())
      .Row(Push(P::kUpId, "<<"), Push(P::kDownId, ">>"), Stretch(), Push(P::kScanId, "掃描(&S)"),
           Push(P::kRemoveId, "移除(&R)"));
}

}  // namespace

// ---------------------------------------------------------------- settings

void TwainWizardSettings::Load(const std::string& keyPath) {
  foundation::RegKey key;
  // Without a key path or a readable key the object keeps the values it already had, so a first
  // run works with the defaults.
  if (keyPath.empty() || key.OpenRead(platform::HKEY_CURRENT_USER, keyPath.c_str()) != 0) return;
  // Each number is read with its present value as the default, so a value missing from the key
  // changes nothing.
  showFirstPage = key.GetDWORD("TwainWizardShowFirstPage", showFirstPage);
  browseToFiles = key.GetDWORD("TwainWizardBrowseToFiles", browseToFiles);
  multiScan = key.GetDWORD("TwainWizardMultiScan", multiScan);
  multiPage = key.GetDWORD("TwainWizardMultiPage", multiPage);
  singleFormat = key.GetDWORD("TwainWizardOutputFormatS", singleFormat);
  multiFormat = key.GetDWORD("TwainWizardOutputFormatM", multiFormat);
  sequence = key.GetDWORD("TwainWizardSequence", sequence);
  auto text = [&](const char* name, std::string& out) {
    DWORD size = 0;
    // The length is bounded by the stored size because the data need not end in a zero byte. A
    // missing value leaves the text as it was, while a stored empty one clears it.
    if (std::unique_ptr<BYTE[]> data = key.GetString(name, &size))
      out = std::string(reinterpret_cast<const char*>(data.get()),
                        strnlen(reinterpret_cast<const char*>(data.get()), size));
  };
  text("TwainWizardScannerName", scannerName);
  text("TwainWizardFilename", nameTemplate);
}

void TwainWizardSettings::Save(const std::string& keyPath) const {
  foundation::RegKey key;
  if (keyPath.empty() || key.CreateWrite(platform::HKEY_CURRENT_USER, keyPath.c_str()) != 0) return;
  key.SetDWORD("TwainWizardShowFirstPage", showFirstPage);
  key.SetDWORD("TwainWizardBrowseToFiles", browseToFiles);
  key.SetDWORD("TwainWizardMultiScan", multiScan);
  key.SetDWORD("TwainWizardMultiPage", multiPage);
  key.SetDWORD("TwainWizardOutputFormatS", singleFormat);
  key.SetDWORD("TwainWizardOutputFormatM", multiFormat);
  key.SetString("TwainWizardScannerName", scannerName);
  key.SetDWORD("TwainWizardSequence", sequence);
  key.SetString("TwainWizardFilename", nameTemplate);
}

// ---------------------------------------------------------------- the file format page

CTwainModePage::CTwainModePage(CAcquireWizard& wizard) : CAcquirePage(ModeTemplate(), wizard) {
  SetHeader(kModeTitleId, kModeSubTitleId);
}

const ui::MessageMap& CTwainModePage::GetMessageMap() const {
  using P = CTwainModePage;
  // Built on the first call and shared by every object of this page class. It starts from the base
  // page's map, so the base page's own handlers stay in force.
  static const auto map = ui::MessageMap::For<P>(CAcquirePage::PageMap())
                              .Notify(kMultiScanId, ui::BN_CLICKED, &P::OnMultiScan)
                              .Notify(kSingleFilesId, ui::BN_CLICKED, &P::OnModeClicked)
                              .Notify(kMultiPageId, ui::BN_CLICKED, &P::OnModeClicked)
                              .Notify(kFormatId, ui::CBN_SELCHANGE, &P::OnFormatChanged)
                              .Notify(kSettingsId, ui::BN_CLICKED, &P::OnSettings);
  return map;
}

bool CTwainModePage::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  const TwainWizardSettings& settings = Wizard().TwainSettings();
  CheckDlgButton(kMultiScanId, settings.multiScan ? 1 : 0);
  CheckRadioButton(kSingleFilesId, kMultiPageId,
                   settings.multiPage ? kMultiPageId : kSingleFilesId);
  multiFormats_.clear();
  allFormats_.clear();
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager()) {
    plugins::PlugInTable encoders;
    manager->GetEncoderPlugIns(encoders);
    for (plugins::PlugIn* plugIn : encoders) {
      // Encoders of disabled plug-ins are not offered, though a saved setting may still name one;
      // FillFormats then falls back to the first row.
      if (!(plugIn->flags & plugins::PlugIn::kEnabled)) continue;
      // The shared pointer keeps the plug-in's description alive while its entries are copied, so
      // the lists do not depend on it afterwards.
      const std::shared_ptr<const plugins::PlugInInfo> info = plugIn->Info();
      if (!info) continue;
      for (std::size_t i = 0; i < info->EntryCount(); ++i) {
        const IEP_FormatInfoS& format = info->Encoder(i);
        allFormats_.push_back(format);
        // A multi-page format goes into both lists, which makes allFormats_ the full set that
        // OnFormatChanged can search in either mode.
        if (format.formatFlags & IEP_FORMAT_MULTIPAGE) multiFormats_.push_back(format);
      }
    }
  }
  FillFormats();
  return true;
}

// With multiple scanning off this is false whatever the radio buttons say, because their choice
// has no meaning for a single document.
bool CTwainModePage::ListsMultiPage() const {
  return IsDlgButtonChecked(kMultiScanId) && !IsDlgButtonChecked(kSingleFilesId);
}

void CTwainModePage::FillFormats() {
  auto* list = GetDlgItem<ui::ComboBox>(kFormatId);
  if (!list) return;
  const bool multi = ListsMultiPage();
  const std::vector<IEP_FormatInfoS>& formats = multi ? multiFormats_ : allFormats_;
  const TwainWizardSettings& settings = Wizard().TwainSettings();
  // Each mode remembers a format of its own, so switching to a multi-page file and back does not
  // lose the format chosen for single files.
  const std::uint32_t current = multi ? settings.multiFormat : settings.singleFormat;
  list->ResetContent();
  listed_.clear();
  // Row 0 stands when the remembered format is not in the list. The closing OnFormatChanged then
  // stores that first format as the mode's new choice.
  int selected = 0;
  for (const IEP_FormatInfoS& format : formats) {
    const std::string text = FixedText(format.shortName, sizeof format.shortName) + " (" +
                             FixedText(format.description, sizeof format.description) + ")";
    const int row = list->AddString(text);
    list->SetItemData(row, format.formatId);
    // listed_ runs parallel to the rows of the combo box: the other methods use the selected row
    // as an index into it, so both must be emptied and filled together.
    listed_.push_back(format.formatId);
    if (format.formatId == current) selected = row;
  }
  if (list->GetCount() > 0) list->SetCurSel(selected);
  OnFormatChanged();
}

std::vector<std::uint32_t> CTwainModePage::ListedFormats() const {
  return listed_;
}

// An id that is not listed leaves the selection alone. OnFormatChanged is called directly so that
// the Settings button and the stored format follow the row.
void CTwainModePage::SelectFormat(std::uint32_t formatId) {
  auto* list = GetDlgItem<ui::ComboBox>(kFormatId);
  for (std::size_t i = 0; list && i < listed_.size(); ++i)
    if (listed_[i] == formatId) list->SetCurSel(int(i));
  OnFormatChanged();
}

void CTwainModePage::OnFormatChanged() {
  auto* list = GetDlgItem<ui::ComboBox>(kFormatId);
  const int row = list ? list->GetCurSel() : -1;
  // Covers a missing control, no selection and an empty list; the stored format is left untouched
  // then.
  if (row < 0 || row >= int(listed_.size())) {
    EnableDlgItem(kSettingsId, false);
    return;
  }
  const std::uint32_t id = listed_[std::size_t(row)];
  bool options = false;
  for (const IEP_FormatInfoS& format : allFormats_)
    if (format.formatId == id) options = (format.formatFlags & IEP_FORMAT_OPTIONS) != 0;
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  // Settings needs both a format that declares options and an encoder that can be found for it
  // now, since the format lists were copied when the dialog opened.
  EnableDlgItem(kSettingsId, options && manager && manager->FindEncoderById(id, &index));
  // The id goes to the mode the page shows at this moment, so the check box and radio buttons must
  // already stand as intended when this runs.
  TwainWizardSettings& settings = Wizard().TwainSettings();
  (ListsMultiPage() ? settings.multiFormat : settings.singleFormat) = id;
}

void CTwainModePage::OnSettings() {
  auto* list = GetDlgItem<ui::ComboBox>(kFormatId);
  const int row = list ? list->GetCurSel() : -1;
  if (row < 0 || row >= int(listed_.size())) return;
  const std::uint32_t id = listed_[std::size_t(row)];
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(id, &index) : nullptr;
  // The button's state rests on the format's flag, while the dialog belongs to the plug-in; a
  // plug-in without one is left alone here.
  if (!encoder || !(encoder->flags & plugins::PlugIn::kHasDialog)) return;
  const std::string key = KeyPathOf(Wizard());
  plugins::EncoderOptions block = plugins::LoadEncoderOptions(key, kTwainEncodeParamsName, id);
  if (block.empty()) return;
  // The dialog edits the block in place. It is saved only on a result of 0, so any other result
  // leaves the stored options as they were.
  if (encoder->ShowEncodeParamsDialog(id, GetSheet(), block.data()) == 0)
    plugins::SaveEncoderOptions(key, kTwainEncodeParamsName, id, block);
}

// The two radio buttons only matter for several documents, so they follow the check box but keep
// their marks while disabled.
void CTwainModePage::EnableModes() {
  const bool multi = IsDlgButtonChecked(kMultiScanId) != 0;
  EnableDlgItem(kSingleFilesId, multi);
  EnableDlgItem(kMultiPageId, multi);
}

void CTwainModePage::OnMultiScan() {
  // The check box can change which list applies. With the multi-page button marked, ticking it
  // swaps the full list for multiFormats_ and selects the format remembered for that mode.
  FillFormats();
  EnableModes();
}

bool CTwainModePage::OnSetActive() {
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  EnableModes();
  // Filled again on every visit, since the settings may have changed since OnInitDialog; the
  // current format is looked up afresh.
  FillFormats();
  return CAcquirePage::OnSetActive();
}

LRESULT CTwainModePage::OnWizardNext() {
  TwainWizardSettings& settings = Wizard().TwainSettings();
  settings.multiPage = IsDlgButtonChecked(kSingleFilesId) ? 0 : 1;
  settings.multiScan = IsDlgButtonChecked(kMultiScanId) ? 1 : 0;
  // Stores the visible row once more, so the format is right for the chosen mode even if the user
  // never touched the list.
  OnFormatChanged();
  Wizard().PushPageHistory(kScannerModePageId);
  return 0;
}

// ---------------------------------------------------------------- the output page

CTwainFilenamePage::CTwainFilenamePage(CAcquireWizard& wizard)
    : CAcquirePage(FilenameTemplate(), wizard) {
  SetHeader(kOutputTitleId, kOutputSubTitleId);
}

const ui::MessageMap& CTwainFilenamePage::GetMessageMap() const {
  using P = CTwainFilenamePage;
  static const auto map = ui::MessageMap::For<P>(CAcquirePage::PageMap())
                              .Notify(kEditTemplateId, ui::BN_CLICKED, &P::OnEditTemplate)
                              .Notify(kResetId, ui::BN_CLICKED, &P::OnReset)
                              .Notify(kBrowseId, ui::BN_CLICKED, &P::OnBrowse);
  return map;
}

// The fixed pattern serves when there is no metadata manager to build the default from.
std::string CTwainFilenamePage::DefaultTemplate() const {
  const CMetadataManager* manager = MetadataManagerOf(Wizard().GetDataManager());
  return manager ? DefaultAcquireNameTemplate(*manager) : std::string("Scan_####");
}

bool CTwainFilenamePage::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  const TwainWizardSettings& settings = Wizard().TwainSettings();
  SetDlgItemText(kTemplateId,
                 settings.nameTemplate.empty() ? DefaultTemplate() : settings.nameTemplate);
  // Keeps a larger saved number within the spin control's range of 0 to 999: a saved 1200 is shown
  // as 999.
  SetDlgItemInt(kStartId, int(std::min<DWORD>(settings.sequence, 999)));
  const std::string key = KeyPathOf(Wizard());
  const HKEY root = platform::HKEY_CURRENT_USER;
  std::string today = DateSubfolderName(std::time(nullptr));
  // The date name is tested one character at a time, and each character a folder name may not hold
  // becomes a dash. The proposed subfolder would otherwise be refused by this page's own check on
  // Next.
  for (char& c : today)
    if (!IsValidSubfolderName(std::string(1, c))) c = '-';
  subfolders_ = SubfolderChoices(today, ReadRecentList(root, key, kTwainNewFolderValue));
  if (auto* subfolders = GetDlgItem<ui::ComboBox>(kSubfolderId)) {
    for (const std::string& name : subfolders_) subfolders->AddString(name);
    subfolders->SetCurSel(0);
  }
  folders_.clear();
  // The recent list is copied without empty entries or repeats and cut at kMaxFolders, with the
  // order kept so that the first row is the first remembered folder.
  for (const std::string& folder : ReadRecentList(root, key, kTwainWithinFolderValue))
    if (!folder.empty() && std::find(folders_.begin(), folders_.end(), folder) == folders_.end() &&
        folders_.size() < kMaxFolders)
      folders_.push_back(folder);
  // The list is given at least one row, so that a fresh profile starts with the pictures folder
  // selected.
  if (folders_.empty())
    folders_.push_back(platform::GetUserFolder(platform::UserFolder::kPictures));
  RefillFolders(0);
  return true;
}

// The rows mirror folders_ one for one, because OnBrowse and OnWizardNext turn the selected row
// back into a folder by index.
void CTwainFilenamePage::RefillFolders(int select) {
  auto* list = GetDlgItem<ui::ComboBox>(kWithinId);
  if (!list) return;
  list->ResetContent();
  for (const std::string& folder : folders_) list->AddString(folder);
  list->SetCurSel(select);
}

void CTwainFilenamePage::AddFolder(const std::string& folder, bool atTop) {
  // AddLocation changes folders_ and answers the row to select, so the combo box must be refilled
  // afterwards.
  const int at = AddLocation(folders_, folder, atTop);
  RefillFolders(at);
}

bool CTwainFilenamePage::OnSetActive() {
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return CAcquirePage::OnSetActive();
}

void CTwainFilenamePage::OnEditTemplate() {
  CAcquireEditTemplateDlg editor(Wizard().GetDataManager(), GetDlgItemText(kTemplateId), {}, this);
  if (editor.DoModal() == ui::IDOK) SetDlgItemText(kTemplateId, editor.GetNameTemplate());
}

void CTwainFilenamePage::OnReset() {
  SetDlgItemText(kTemplateId, DefaultTemplate());
}

void CTwainFilenamePage::OnBrowse() {
  auto* list = GetDlgItem<ui::ComboBox>(kWithinId);
  const int row = list ? list->GetCurSel() : -1;
  std::string chosen;
  // Browsing starts from the selected folder, or from an empty path when no row is selected.
  // Cancelling leaves the list and its selection unchanged.
  if (!ui::BrowseForFolder(
          this, resources::LoadString(kStringChooseFolder),
          row >= 0 && row < int(folders_.size()) ? folders_[std::size_t(row)] : std::string(),
          chosen))
    return;
  AddFolder(chosen, true);
}

LRESULT CTwainFilenamePage::OnWizardNext() {
  auto* list = GetDlgItem<ui::ComboBox>(kWithinId);
  auto* subfolders = GetDlgItem<ui::ComboBox>(kSubfolderId);
  const int row = list ? list->GetCurSel() : -1;
  const std::string parent =
      row >= 0 && row < int(folders_.size()) ? folders_[std::size_t(row)] : std::string();
  const std::string subfolder = subfolders ? subfolders->GetWindowText() : std::string();
  // A typed subfolder is one name below the parent, never a way out of it.
  if (!subfolder.empty() &&
      (!IsValidSubfolderName(subfolder) || subfolder == "." || subfolder == "..")) {
    ui::MessageBox(this, kStringBadSubfolderName, 0, ui::MB_ICONERROR);
    GotoDlgCtrl(subfolders);
    // Returning -1 keeps the wizard on this page. Nothing has been stored or created yet, so the
    // user can correct the name and press Next again.
    return -1;
  }
  // With "/scans/" selected and "May" typed the target is "/scans/May"; an empty subfolder puts
  // the files straight into the parent.
  std::string target = Folder(parent);
  if (!subfolder.empty()) target += "/" + subfolder;
  // A folder that cannot be made is said; the scan then tells where its pages stay.
  foundation::CreateDirectoryPathOrReport(target, false);
  target_ = target;
  TwainWizardSettings& settings = Wizard().TwainSettings();
  settings.nameTemplate = GetDlgItemText(kTemplateId);
  bool ok = false;
  const int start = GetDlgItemInt(kStartId, &ok);
  // An empty or unreadable number, or a negative one, starts the count at 0.
  settings.sequence = ok && start >= 0 ? DWORD(start) : 0;
  const std::string key = KeyPathOf(Wizard());
  const HKEY root = platform::HKEY_CURRENT_USER;
  // The lists are remembered only after the subfolder has passed its check, so a refused name does
  // not return as a suggestion.
  WriteRecentList(root, key, kTwainNewFolderValue, SubfoldersToRemember(subfolder, subfolders_));
  WriteRecentList(root, key, kTwainWithinFolderValue,
                  LocationsToRemember(folders_, row < 0 ? 0 : row));
  Wizard().PushPageHistory(kScannerFileNamePageId);
  return 0;
}

// ---------------------------------------------------------------- the scanned documents

CTwainOrganizePage::CTwainOrganizePage(CAcquireWizard& wizard)
    : CAcquirePage(OrganizeTemplate(), wizard) {
  SetHeader(kOrganizeTitleId, kOrganizeSubTitleId);
  // The control class has to be known before the dialog is built, as the template only names the
  // place by its id.
  SetControlClass(kListPlaceId, &CTwainFileList::MakeHost);
}

CTwainOrganizePage::~CTwainOrganizePage() {
  // The list goes before the folder, so that no thumbnail list is still showing files while they
  // are deleted. The folder survives when KeepPagesAsFiles had to leave a page in it.
  list_.reset();
  if (!pageFolder_.empty() && !keepPageFolder_) foundation::DeleteFolderTree(pageFolder_);
}

const ui::MessageMap& CTwainOrganizePage::GetMessageMap() const {
  using P = CTwainOrganizePage;
  static const auto map = ui::MessageMap::For<P>(CAcquirePage::PageMap())
                              .Notify(kUpId, ui::BN_CLICKED, &P::OnUp)
                              .Notify(kDownId, ui::BN_CLICKED, &P::OnDown)
                              .Notify(kScanId, ui::BN_CLICKED, &P::OnScan)
                              .Notify(kRemoveId, ui::BN_CLICKED, &P::OnRemove)
                              .Message(WM_FILELIST_SELCHANGED, &P::OnSelectionChanged);
  return map;
}

bool CTwainOrganizePage::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  if (QWidget* host = GetDlgItem(kListPlaceId))
    list_ = std::make_unique<CTwainFileList>(Wizard().GetBrowser(), host, this, kListId);
  return true;
}

// Makes the folder on first use and answers the same one afterwards, so repeated scans collect in
// one place. The answer is empty when no folder could be made.
const std::string& CTwainOrganizePage::GetPageFolder() {
  if (pageFolder_.empty()) {
    const std::string temp = Folder(platform::GetTempPath());
    // Tries "/twain0", "/twain1" and on to "/twainFFFF" below the temporary folder, in
    // hexadecimal.
    for (unsigned i = 0; i < 0x10000; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/twain%X", i);
      const std::string candidate = temp + name;
      if (foundation::PathExists(candidate)) continue;
      // mkdir decides who owns a name: if another process makes the folder after the check above,
      // the call fails and the loop tries the next number. Mode 0700 keeps the scanned pages
      // private to the user.
      if (::mkdir(candidate.c_str(), 0700) == 0) {
        pageFolder_ = candidate;
        // The pages are no pictures of the catalog: only the file they make is.
        if (DataManager* hub = Wizard().GetDataManager())
          if (DirEntryRefCountPtr item = hub->GetItem(candidate))
            if (FolderPtr folder = item->GetFolder()) folder->SetExcluded(folder, hub, true);
        break;
      }
    }
  }
  return pageFolder_;
}

bool CTwainOrganizePage::OnSetActive() {
  const TwainWizardSettings& settings = Wizard().TwainSettings();
  // The order of the pages matters only when they end up in one file, so the move buttons are
  // hidden otherwise.
  const bool combined = settings.Combined();
  ShowDlgItem(kUpId, combined);
  ShowDlgItem(kDownId, combined);
  if (list_) list_->SetNumbered(settings.multiPage != 0);
  // Every activation starts again from the number in the settings; further scans on the same visit
  // continue from the connection's counter instead.
  firstNumber_ = int(settings.sequence);
  UpdateButtons();
  const bool shown = CAcquirePage::OnSetActive();
  // Entering the page opens the scan dialog at once; the Scan button serves for further rounds.
  StartScan();
  return shown;
}

// Everything the scan needs is handed to the connection before EnableSource, because the user can
// start scanning as soon as the dialog is up.
void CTwainOrganizePage::StartScan() {
  TwainConnection* connection = Wizard().GetTwain();
  if (!connection) return;
  const TwainWizardSettings& settings = Wizard().TwainSettings();
  const bool combined = settings.Combined();
  const std::uint32_t format = combined ? settings.multiFormat : settings.singleFormat;
  connection->SetFormat(format);
  connection->SetEncodeParams(
      plugins::LoadEncoderOptions(KeyPathOf(Wizard()), kTwainEncodeParamsName, format));
  if (combined) {
    // Pages for a combined file get a plain numbered name in the temporary folder. The user's
    // template is kept for the finished file and applied in CombinePages.
    connection->SetTargetFolder(GetPageFolder());
    connection->SetNameTemplate("Scan ###");
  } else {
    connection->SetTargetFolder(Wizard().GetDestinationFolder());
    connection->SetNameTemplate(settings.nameTemplate);
  }
  connection->SetPageCounter(firstNumber_);
  connection->SetCallback(&Wizard());
  connection->EnableSource();
}

void CTwainOrganizePage::OnScan() {
  StartScan();
}

// TakeFiles empties the connection's list, so each call adds just the files placed since the last
// one and no page is listed twice.
void CTwainOrganizePage::TakeScannedFiles() {
  TwainConnection* connection = Wizard().GetTwain();
  if (!connection || !list_) return;
  std::vector<std::string> files;
  connection->TakeFiles(files);
  // The counter is carried over so that the next scan goes on numbering where this one stopped.
  firstNumber_ = connection->GetPageCounter();
  DataManager* hub = Wizard().GetDataManager();
  CDirRefTable items;
  for (const std::string& path : files)
    if (DirEntryRefCountPtr item = hub ? hub->GetItem(path) : DirEntryRefCountPtr())
      items.push_back(item);
  const TwainWizardSettings& settings = Wizard().TwainSettings();
  // Separate files are final and can be entered in the catalog now. Pages of a multi-page file are
  // left out, since they are deleted once it exists.
  if (settings.multiScan && !settings.multiPage && !items.empty() && hub)
    if (app::COptions* options = Wizard().GetOptions())
      if (CBrowseAndScanManager* manager = hub->GetBrowseAndScanManager()) {
        CScanParam scan;
        FillListScanSettings(*options, scan, false);
        manager->StartRescan(scan, GetSafeHwnd(), items, true);
      }
  if (!items.empty()) list_->AddItemsAndReload(items);
  UpdateButtons();
  // A single document needs no arranging, so its items become the result and the wizard goes
  // straight to the finish page.
  if (!settings.multiScan) {
    result_ = list_->GetItems();
    Wizard().PushPageHistory(kScannerOrganizePageId);
    Wizard().ShowFinishPage();
  }
}

void CTwainOrganizePage::UpdateButtons() {
  const int count = list_ ? list_->GetItemCount(true) : 0;
  DWORD flags = 0;
  if (count > 0) flags |= ui::PSWIZB_NEXT;
  // The wizard buttons belong to the sheet, not to this page, so they are touched only while this
  // page is the active one.
  if (GetSheet() && GetSheet()->GetActivePage() == this) SetButtons(flags);
  const bool one = list_ && count > 0 && list_->GetSelectedCount() == 1;
  const int at = one ? list_->GetFirstSelectedIndex() : -1;
  EnableDlgItem(kUpId, one && at > 0);
  // Moving needs exactly one selected page with room on that side: of three pages, index 0 can
  // only go down and index 2 only up.
  EnableDlgItem(kDownId, one && at < count - 1);
  EnableDlgItem(kRemoveId, list_ && list_->GetSelectedCount() > 0);
}

LRESULT CTwainOrganizePage::OnSelectionChanged(WPARAM, LPARAM) {
  UpdateButtons();
  return 0;
}

void CTwainOrganizePage::OnRemove() {
  if (!list_) return;
  CDirRefTable selected;
  // The selection is copied first because the paths are needed for deleting the files. Remove
  // deletes them from disk, also when they already lie in the destination folder.
  list_->GetSelection(selected);
  for (const DirEntryRefCountPtr& item : selected)
    if (item) ::unlink(item->GetPath().c_str());
  list_->RemoveSelectedItems();
  UpdateButtons();
}

void CTwainOrganizePage::OnUp() {
  if (list_) list_->MoveSelection(true);
  UpdateButtons();
}

void CTwainOrganizePage::OnDown() {
  if (list_) list_->MoveSelection(false);
  UpdateButtons();
}

LRESULT CTwainOrganizePage::OnWizardNext() {
  if (Wizard().TwainSettings().Combined()) {
    // CombinePages sets result_ itself when there are pages; only separate files take the list as
    // it stands.
    if (!CombinePages()) return -1;
  } else if (list_) {
    result_ = list_->GetItems();
  }
  Wizard().PushPageHistory(kScannerOrganizePageId);
  return LRESULT(kFinishPageId);
}

// The fallback for each failure in CombinePages, so that scanned pages are not lost with the
// temporary folder. It needs list_ to be set, which CombinePages checks first.
void CTwainOrganizePage::KeepPagesAsFiles(const std::string& reason) {
  // The pages leave the temporary folder for the destination under their own names; a page
  // that cannot be moved stays where it is, and that folder is kept.
  const std::string destination = Folder(Wizard().GetDestinationFolder());
  DataManager* hub = Wizard().GetDataManager();
  std::string where;
  result_.clear();
  for (const DirEntryRefCountPtr& item : list_->GetItems()) {
    if (!item) continue;
    const std::string from = item->GetPath();
    const std::size_t slash = from.rfind('/');
    // Only the file name is taken over: "/tmp/twain0/Scan 001.tif" goes to the destination as
    // "Scan 001.tif".
    std::string to = destination + "/" + from.substr(slash == std::string::npos ? 0 : slash + 1);
    // A taken name is resolved to a free one without asking, so the call gets an empty question
    // function. The choice is reset for each page.
    int choice = kUniqueName;
    bool cancel = false, skip = false;
    if (ResolveDuplicateFileName(choice, to, {}, cancel, skip) &&
        MoveFileNoReplace(from, to) == 0) {
      where += "\n" + to;
      if (DirEntryRefCountPtr moved = hub ? hub->GetItem(to) : DirEntryRefCountPtr())
        result_.push_back(moved);
    } else {
      where += "\n" + from;
      // One page left behind is enough to keep the whole folder from being deleted by the
      // destructor.
      keepPageFolder_ = true;
    }
  }
  list_->ClearItems();
  ui::MessageBox(this,
                 foundation::FormatResString(kStringCombineFailed, reason.c_str()) + "\n" +
                     foundation::FormatResString(kStringPagesKept, where.c_str()),
                 {}, ui::MB_ICONERROR);
}

// Answers true after a failure as well: the pages have then become files of their own, and the
// wizard goes on to the finish page with those.
bool CTwainOrganizePage::CombinePages() {
  if (!list_ || list_->GetItemCount(true) == 0) return true;
  const TwainWizardSettings& settings = Wizard().TwainSettings();
  const std::uint32_t format = settings.multiFormat;
  std::string temporary;
  if (!foundation::MakeTempFileName(temporary, "zav")) {
    KeepPagesAsFiles(std::strerror(errno));
    return true;
  }
  ::unlink(temporary.c_str());
  const plugins::EncoderOptions params =
      plugins::LoadEncoderOptions(KeyPathOf(Wizard()), kTwainEncodeParamsName, format);
  int code = 0;
  {
    // The inner block ends the session before the temporary file is deleted or moved.
    plugins::EncodeSession session;
    code = session.Open(format, temporary.c_str());
    const CDirRefTable pages = list_->GetItems();
    // The list's present order becomes the page order of the file. The first encoder error stops
    // the loop and its code is kept for the message.
    for (std::size_t i = 0; code == 0 && i < pages.size(); ++i) {
      plugins::Image image(pages[i]->GetPath().c_str());
      code = session.AddPageFromImage(int(i), 1, &image, params.empty() ? nullptr : params.data(),
                                      nullptr, nullptr);
    }
    // Finish can fail too, so its code is tested like the others before the file counts as
    // complete.
    if (code == 0) code = session.Finish(nullptr, nullptr);
    if (code != 0) session.Abort();
  }
  if (code != 0) {
    ::unlink(temporary.c_str());
    KeepPagesAsFiles("encoder " + std::to_string(code));
    return true;
  }
  DataManager* hub = Wizard().GetDataManager();
  const std::string fallback = ScanDateTimeName();
  std::string name;
  // The name is expanded only now, with the finished file's item at hand when the hub finds one.
  // The number passed is 1 because one file comes out, however many pages it holds.
  ExpandAcquireNameTemplate(settings.nameTemplate, name,
                            hub ? hub->LookupItem(temporary) : DirEntryRefCountPtr(), 1, fallback);
  // A template that yields nothing, or a single space, would leave a file without a usable name,
  // so the date and time stand in.
  if (name.empty() || name == " ") name = fallback;
  const std::string extension = ExtensionOf(format);
  std::string target = Folder(Wizard().GetDestinationFolder()) + "/" + name +
                       (extension.empty() ? std::string() : "." + extension);
  int choice = kAskDuplicate;
  bool cancel = false, skip = false;
  const bool go = ResolveDuplicateFileName(
      choice, target, [this] { return AskDuplicateName(GetSheet()); }, cancel, skip);
  // -1 means that no move was tried, since the user cancelled or skipped; a positive value is a
  // system error number. Only the latter is turned into text for the message below.
  int moved = go && !skip ? MoveFileNoReplace(temporary, target) : -1;
  if (moved != 0) {
    // Not placed (skipped, cancelled or refused): the pages stay files of their own.
    ::unlink(temporary.c_str());
    KeepPagesAsFiles(moved > 0 ? target + ": " + std::strerror(moved) : target);
    return true;
  }
  // The combined file is whole at its name: only now do the pages go.
  for (const DirEntryRefCountPtr& item : list_->GetItems())
    if (item) ::unlink(item->GetPath().c_str());
  list_->ClearItems();
  result_.clear();
  // The result is the combined file alone, and it stays empty when the hub has no item for it,
  // although the file itself is in place.
  if (DirEntryRefCountPtr item = hub ? hub->GetItem(target) : DirEntryRefCountPtr())
    result_.push_back(item);
  return true;
}

}  // namespace acquire
