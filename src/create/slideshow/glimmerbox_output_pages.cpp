// The last pages: the output file and its size, and the build with what to do with its
// result.
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "create/slideshow/glimmerbox_pages.h"
#include "create/slideshow/path_analyzer.h"
#include "create/slideshow/screen_saver_install.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "platform/file_copy.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/controls/static.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringOutputTitle = 1475, kStringOutputSubTitle = 1476;
constexpr UINT kStringBuildTitle = 1469, kStringBuildSubTitle = 1472;
constexpr UINT kStringBadCharacters = 619;
constexpr UINT kStringBadPath = 850;
constexpr UINT kStringOverwrite = 1467;
constexpr UINT kStringNoFolder = 10339;
constexpr UINT kStringFlashSize = 10385;
constexpr UINT kStringShowFilter = 649;
constexpr UINT kStringSaverFilter = 10084;
constexpr UINT kStringFlashFilter = 10085;
constexpr UINT kStringBuilding = 1464;
constexpr UINT kStringBuilt = 1463;
constexpr UINT kStringDone = 1465;
constexpr UINT kStringFailed = 1462;
constexpr UINT kStringInstalled = 10082;
constexpr UINT kStringNotInstalled = 10083;
constexpr UINT kStringNoXScreenSaver = 27851;
constexpr UINT kStringConfigFailed = 27852;
// The smallest width and height that OnWizardNext of the Flash page lets through.
constexpr int kFlashMinSize = 10;

void ErrorBox(QWidget* owner, const std::string& text) {
  ui::MessageBox(owner, text, std::string(), ui::MB_OK | ui::MB_ICONERROR);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // With the error code the call does not throw; a path that cannot be examined counts as not
  // there.
  return std::filesystem::exists(path, ec);
}

// The checks the two output pages share: the characters, then a new file's folder (which
// must take a file) or an old file's replacement. False keeps the page.
bool CheckOutputPath(QWidget* owner, const std::string& path) {
  // Comes first because it needs only the text; the checks after it go to the disk.
  if (HasBadFileNameCharacters(path)) {
    ErrorBox(owner, resources::LoadString(kStringBadCharacters));
    return false;
  }
  if (!Exists(path)) {
    const std::string folder = foundation::GetFolderPart(path);
    std::error_code ec;
    // A bare file name has no folder part and is refused like a missing folder. For a new file the
    // folder must exist, be a directory and be writable.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec) ||
        !foundation::IsFolderWritable(folder)) {
      ErrorBox(owner, resources::LoadString(kStringBadPath));
      return false;
    }
    return true;
  }
  // Only Yes lets the page go on; closing the question in another way counts as a refusal.
  return ui::MessageBox(owner, resources::LoadString(kStringOverwrite), std::string(),
                        ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

ui::DialogTemplate OutputTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxOutputPage;
  // The size list is left empty here; OnInitDialog fills it from SizeNames. The estimate label is
  // empty too and gets its text when the page becomes active.
  return Template(P::kTemplateId)
      .Row(Group("最大化圖像大小")
               .Row(Label("較小的圖像將產生較小的專案檔案，但圖像的品質將會降低。"))
               .Row(DropList(P::kSize).Chars(30), Stretch())
               .Row(Check(P::kStretch, "拉伸小圖像適應螢幕大小(&S)"))
               .Stretch())
      .Row(Group("檔名和位置")
               .Row(Label("填入要輸出檔案的名稱及位置"))
               .Row(Edit(P::kPath).Chars(40).Stretch(), Push(P::kBrowse, "瀏覽(&B)..."))
               .Stretch())
      .Row(Label("估計專案大小: "), Label("", P::kEstimate).Stretch())
      .Row(Stretch());
}

ui::DialogTemplate FlashOutputTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxFlashOutputPage;
  // The HTML box is hidden and disabled but still takes part in the data exchange, so the stored
  // choice passes through the page unchanged.
  return Template(P::kTemplateId)
      .Row(Group("Flash 用戶端大小")
               .Row(Label("Flash 寬度 (像素):"), Edit(P::kWidth).Chars(6),
                    Spin(P::kWidthSpin).Buddy(P::kWidth, true).Range(2, 5000), Stretch())
               .Row(Label("Flash 高度 (像素):"), Edit(P::kHeight).Chars(6),
                    Spin(P::kHeightSpin).Buddy(P::kHeight, true).Range(2, 5000), Stretch())
               .Row(Check(P::kStretch, "拉伸圖像適應 Flash 區域(&S)"))
               .Row(Check(P::kHtml, "產生 HTML").Hidden().Disabled())
               .Stretch())
      .Row(Group("檔案名稱和位置")
               .Row(Label("填入輸出檔案的名稱和位置"))
               .Row(Edit(P::kPath).Chars(40).Stretch(), Push(P::kBrowse, "瀏覽(&B)..."))
               .Stretch())
      .Row(Stretch());
}

ui::DialogTemplate BuildTemplate() {
  using namespace ui::tpl;
  using P = CGlimmerboxBuildPage;
  // The result buttons and Cancel start hidden. ShowResults and ShowBusy bring them up, as the
  // build's state and the kind of output call for them.
  return Template(P::kTemplateId)
      .Row(Label("", P::kMessage).Lines(3).Stretch())
      .Row(Progress(P::kProgress).Stretch())
      .Row(Label("", P::kStatus).Stretch(), Push(P::kStop, "取消").Hidden())
      .Row(Push(P::kRun, "執行投影片").Hidden(), Push(P::kSendToDisc, "燒錄投影片到光碟").Hidden(),
           Push(P::kTest, "測試螢幕保護程式").Hidden(),
           Push(P::kInstall, "安裝螢幕保護程式").Hidden(), Check(P::kDefault, "預設值").Hidden(),
           Stretch())
      .Row(Stretch());
}

// The sheet's buttons for a page that has a path: Back, and Next once the path is there.
void PathButtons(ui::PropertyPage& page, UINT pathId) {
  // The text is read from the control and not from the page's member, which lags behind while the
  // user types. A page that is not yet in a sheet has no buttons to set.
  if (ui::PropertySheet* sheet = page.GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK |
                            (page.GetDlgItemText(pathId).empty() ? 0 : ui::PSWIZB_NEXT));
}

}  // namespace

// ================================================================ output

CGlimmerboxOutputPage::CGlimmerboxOutputPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(OutputTemplate()), wizard_(wizard) {
  SetHeaderTitle(resources::LoadString(kStringOutputTitle));
  SetHeaderSubTitle(resources::LoadString(kStringOutputSubTitle));
  SetControlHelp({{kSize, 6801}, {kStretch, 6802}, {kPath, 6803}});
  // The path is copied from the wizard. Edits stay in the page until OnWizardNext or
  // StoreToOptions hands them back.
  path_ = wizard.GetOutputPath();
}

const ui::MessageMap& CGlimmerboxOutputPage::GetMessageMap() const {
  using P = CGlimmerboxOutputPage;
  static const auto map = ui::MessageMap::For<P>(PageMap())
                              .Notify(kPath, ui::EN_CHANGE, &P::OnPathChanged)
                              .Notify(kSize, ui::CBN_SELCHANGE, &P::OnSizeChanged)
                              .Command(kBrowse, &P::OnBrowse);
  return map;
}

std::vector<std::string> CGlimmerboxOutputPage::SizeNames() {
  // The label of each size says what the build makes of it.
  std::vector<std::string> names;
  // The order of the names is the stored value: the position in the list is what OutputSize keeps,
  // so entries must not be moved.
  const char* kinds[] = {"極小", "小", "正常", "大", "巨大"};
  for (DWORD i = 0; i < 5; ++i) {
    int width = 0, height = 0;
    CGlimmerboxWizard::GetOutputSize(i, width, height);
    names.push_back(std::string(kinds[i]) + " (" + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels)");
  }
  // The sixth entry, index 5, has no fixed measurements and so stands outside the loop.
  names.push_back("無限大 (Actual Image Size)");
  return names;
}

void CGlimmerboxOutputPage::LoadFromOptions(CGlimmerboxWizard& wizard) {
  stretch_ = wizard.options.StretchImages ? 1 : 0;
  // Numbers past the last entry are taken as the last one: a stored 9 selects index 5. Comparing
  // as DWORD keeps a huge value from turning negative in the cast.
  size_ = int(std::min<DWORD>(wizard.options.OutputSize, 5));
  // Before the window exists only the members are set; OnInitDialog passes them to the controls
  // later.
  if (IsCreated()) UpdateData(false);
}

void CGlimmerboxOutputPage::StoreToOptions(CGlimmerboxWizard& wizard) {
  // Takes over what the controls hold now, so edits made since the last exchange are not lost.
  if (IsCreated()) UpdateData(true);
  wizard.options.StretchImages = DWORD(stretch_);
  // A combo box without a selection gives -1, which is stored as 0.
  wizard.options.OutputSize = DWORD(std::max(size_, 0));
  // For a Flash movie the other output page holds the path, so this page's one must not replace
  // the wizard's.
  if (wizard.outputKind != CGlimmerboxWizard::kFlashMovie) wizard.SetOutputPath(path_);
}

void CGlimmerboxOutputPage::GetOutputSize(int& width, int& height) {
  // Refreshes the members first, so the answer follows the selection on the screen and not the one
  // last stored.
  if (IsCreated()) UpdateData(true);
  CGlimmerboxWizard::GetOutputSize(DWORD(std::max(size_, 0)), width, height);
}

// Runs both ways: UpdateData(true) moves the controls into the members, UpdateData(false) the
// members into the controls.
void CGlimmerboxOutputPage::DoDataExchange(ui::DataExchange& dx) {
  dx.ComboIndex(kSize, size_);
  dx.Check(kStretch, stretch_);
  dx.Text(kPath, path_);
}

bool CGlimmerboxOutputPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  // The names have to be in the list before UpdateData, which selects one of them by its index.
  if (auto* combo = GetDlgItem<ui::ComboBox>(kSize))
    for (const std::string& name : SizeNames()) combo->AddString(name);
  UpdateData(false);
  return true;
}

bool CGlimmerboxOutputPage::OnSetActive() {
  // The proposed file follows the kind chosen on the first page.
  const int other = wizard_.outputKind == CGlimmerboxWizard::kScreenSaver
                        ? CGlimmerboxWizard::kExecutable
                        : CGlimmerboxWizard::kScreenSaver;
  // Only an empty path or the untouched proposal for the other kind is replaced. If the page first
  // proposed the executable and the user then goes back and picks the screen saver, the path still
  // equals the executable's proposal and changes; a name the user typed stays.
  if (path_.empty() || path_ == CGlimmerboxWizard::DefaultOutputPath(other))
    path_ = CGlimmerboxWizard::DefaultOutputPath(wizard_.outputKind);
  // The control must hold the path before SetWizardButtons runs, as Next is enabled by the
  // control's text.
  UpdateData(false);
  CGlimmerboxPropertyPage::OnSetActive();
  // Set after the base class's own activation, so that this page's choice of buttons is the last
  // one made.
  SetWizardButtons();
  UpdateEstimate();
  return true;
}

void CGlimmerboxOutputPage::SetWizardButtons() {
  PathButtons(*this, kPath);
}

void CGlimmerboxOutputPage::OnPathChanged() {
  SetWizardButtons();
}

void CGlimmerboxOutputPage::OnSizeChanged() {
  UpdateEstimate();
}

void CGlimmerboxOutputPage::UpdateEstimate() {
  SetDlgItemText(kEstimate, foundation::FormatFileSize(std::int64_t(wizard_.EstimateOutputSize())));
}

void CGlimmerboxOutputPage::OnBrowse() {
  // Brings in the typed path and the other controls first; otherwise the UpdateData(false) after
  // the dialog would put old values back over them.
  UpdateData(true);
  const bool saver = wizard_.outputKind == CGlimmerboxWizard::kScreenSaver;
  const std::string proposed =
      path_.empty() ? CGlimmerboxWizard::DefaultOutputPath(wizard_.outputKind) : path_;
  // No overwrite prompt is asked for here, because CheckOutputPath puts that question when the
  // user presses Next.
  ui::FileDialog dialog(
      false, {}, proposed,
      ui::OFN_HIDEREADONLY | ui::OFN_NOCHANGEDIR | ui::OFN_PATHMUSTEXIST | ui::OFN_EXPLORER,
      resources::LoadString(saver ? kStringSaverFilter : kStringShowFilter), this);
  dialog.SetInitialFolder(foundation::GetFolderPart(proposed));
  // Cancelling leaves the path and the buttons as they were.
  if (dialog.DoModal() != ui::IDOK) return;
  path_ = dialog.GetPathName();
  UpdateData(false);
  SetWizardButtons();
}

LRESULT CGlimmerboxOutputPage::OnWizardNext() {
  // A result of -1 keeps the wizard on this page and 0 lets it move on. The wizard gets the path
  // only after all checks have passed.
  if (!UpdateData(true)) return -1;
  // An executable here has no extension of its kind: the name stays as the user gave it.
  if (!CheckOutputPath(this, path_)) return -1;
  wizard_.SetOutputPath(path_);
  return 0;
}

// ================================================================ Flash output

CGlimmerboxFlashOutputPage::CGlimmerboxFlashOutputPage(CGlimmerboxWizard& wizard)
    : CGlimmerboxPropertyPage(FlashOutputTemplate()), wizard_(wizard) {
  SetHeaderTitle(resources::LoadString(kStringOutputTitle));
  SetHeaderSubTitle(resources::LoadString(kStringOutputSubTitle));
  SetControlHelp({{kWidth, 6751}, {kHeight, 6752}, {kStretch, 6753}, {kPath, 6754}});
  path_ = wizard.GetFlashOutputPath();
}

const ui::MessageMap& CGlimmerboxFlashOutputPage::GetMessageMap() const {
  using P = CGlimmerboxFlashOutputPage;
  static const auto map = ui::MessageMap::For<P>(PageMap())
                              .Notify(kPath, ui::EN_CHANGE, &P::OnPathChanged)
                              .Command(kBrowse, &P::OnBrowse);
  return map;
}

void CGlimmerboxFlashOutputPage::LoadFromOptions(CGlimmerboxWizard& wizard) {
  const GlimmerboxFlashSettings& f = *wizard.options.GetFlashSettings();
  // Sizes of 0 or 1 are passed over and the page keeps the number it has; larger ones are capped
  // at the spin control's upper end, so 8000 becomes 5000.
  if (f.width > 1) width_ = int(std::min<std::uint32_t>(f.width, 5000));
  if (f.height > 1) height_ = int(std::min<std::uint32_t>(f.height, 5000));
  stretch_ = f.stretch ? 1 : 0;
  html_ = f.writeHtml ? 1 : 0;
  if (IsCreated()) UpdateData(false);
}

void CGlimmerboxFlashOutputPage::StoreToOptions(CGlimmerboxWizard& wizard) {
  if (IsCreated()) UpdateData(true);
  GlimmerboxFlashSettings& f = *wizard.options.GetFlashSettings();
  // The same lower bound as when loading, so a useless size never replaces a stored one.
  if (width_ > 1) f.width = std::uint32_t(width_);
  if (height_ > 1) f.height = std::uint32_t(height_);
  f.stretch = stretch_ ? 1 : 0;
  f.writeHtml = html_ ? 1 : 0;
  wizard.SetFlashOutputPath(path_);
}

void CGlimmerboxFlashOutputPage::DoDataExchange(ui::DataExchange& dx) {
  // The sizes are parsed by hand so that an empty or unreadable field does not make the exchange
  // fail: the member simply keeps its previous number.
  if (dx.IsSaving()) {
    int value = 0;
    if (ui::ParseInt(GetDlgItemText(kWidth), value)) width_ = value;
    if (ui::ParseInt(GetDlgItemText(kHeight), value)) height_ = value;
  } else {
    SetDlgItemText(kWidth, std::to_string(width_));
    SetDlgItemText(kHeight, std::to_string(height_));
  }
  dx.Check(kStretch, stretch_);
  dx.Check(kHtml, html_);
  dx.Text(kPath, path_);
}

bool CGlimmerboxFlashOutputPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  for (const UINT spin : {kWidthSpin, kHeightSpin})
    if (auto* control = GetDlgItem<ui::SpinButton>(spin)) control->SetRange(2, 5000);
  // Done after the ranges are set, so the first numbers shown meet the final limits.
  UpdateData(false);
  return true;
}

bool CGlimmerboxFlashOutputPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  // As on the other output page, this follows the base class's activation, and Next depends on the
  // path in the control.
  SetWizardButtons();
  return true;
}

void CGlimmerboxFlashOutputPage::SetWizardButtons() {
  PathButtons(*this, kPath);
}

void CGlimmerboxFlashOutputPage::OnPathChanged() {
  SetWizardButtons();
}

void CGlimmerboxFlashOutputPage::OnBrowse() {
  UpdateData(true);
  const std::string proposed =
      path_.empty() ? CGlimmerboxWizard::DefaultOutputPath(CGlimmerboxWizard::kFlashMovie) : path_;
  ui::FileDialog dialog(
      false, "swf", proposed,
      ui::OFN_HIDEREADONLY | ui::OFN_NOCHANGEDIR | ui::OFN_PATHMUSTEXIST | ui::OFN_EXPLORER,
      resources::LoadString(kStringFlashFilter), this);
  dialog.SetInitialFolder(foundation::GetFolderPart(proposed));
  if (dialog.DoModal() != ui::IDOK) return;
  path_ = dialog.GetPathName();
  // The dialog is given the extension as its default, but the user can still type or pick a name
  // with another one, so it is checked again here.
  if (!foundation::HasExtension(path_, "swf")) path_ = foundation::ReplaceExtension(path_, "swf");
  UpdateData(false);
  SetWizardButtons();
}

LRESULT CGlimmerboxFlashOutputPage::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  // The extension is put right before the other checks, so that they and the overwrite question
  // look at the name that will be used. The control is updated to show it.
  if (!foundation::HasExtension(path_, "swf")) {
    path_ = foundation::ReplaceExtension(path_, "swf");
    UpdateData(false);
  }
  // One size below the limit resets both: 400 by 8 becomes 10 by 10. The new numbers are shown
  // before the message, and the page stays so that the user can change them.
  if (width_ < kFlashMinSize || height_ < kFlashMinSize) {
    width_ = height_ = kFlashMinSize;
    UpdateData(false);
    ErrorBox(this, resources::LoadString(kStringFlashSize));
    return -1;
  }
  // CheckOutputPath tests this again, but the test is needed here as well, before a folder is
  // created from the name.
  if (HasBadFileNameCharacters(path_)) {
    ErrorBox(this, resources::LoadString(kStringBadCharacters));
    return -1;
  }
  std::string folder;
  foundation::GetFolderOfPath(path_, folder);
  std::error_code ec;
  // An empty folder part skips the offer to create one; CheckOutputPath then refuses the path.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    if (ui::MessageBox(this, resources::LoadString(kStringNoFolder), std::string(),
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
      return -1;
    // A folder that could not be made keeps the page.
    if (!foundation::CreateDirectoryPathOrReport(folder, false)) return -1;
  }
  // Must follow the creation of the folder, since a path whose folder is missing is refused here.
  if (!CheckOutputPath(this, path_)) return -1;
  wizard_.SetFlashOutputPath(path_);
  return 0;
}

// ================================================================ build

std::string InstalledScreenSaverPath(const std::string& outputPath) {
  // Only the file name is taken over, so two outputs of the same name from different folders share
  // one installed place, and OnInstall asks before it replaces the file there.
  return platform::DataFolder() + "/" + std::string(foundation::GetFileNamePart(outputPath));
}

CGlimmerboxBuildPage::CGlimmerboxBuildPage(CGlimmerboxWizard& wizard)
    : CCreationBuildPage(BuildTemplate(), {kStringBuilding, 0, kStringBuilt, kStringDone,
                                           kStringFailed, kStringDone}),
      wizard_(wizard) {
  SetHeader(kStringBuildTitle, kStringBuildSubTitle);
}

const ui::MessageMap& CGlimmerboxBuildPage::GetMessageMap() const {
  using P = CGlimmerboxBuildPage;
  static const auto map = ui::MessageMap::For<P>(BuildPageMap())
                              .Command(kRun, &P::OnRun)
                              .Command(kTest, &P::OnTest)
                              .Command(kSendToDisc, &P::OnSendToDisc)
                              .Command(kInstall, &P::OnInstall)
                              .Command(kStop, &P::OnStop);
  return map;
}

void CGlimmerboxBuildPage::ShowResults(bool show) {
  // Both groups are set at every call, so a button of the other kind cannot stay visible when the
  // user goes back, changes the output and builds again.
  const bool saver = wizard_.outputKind == CGlimmerboxWizard::kScreenSaver;
  for (const UINT id : {kRun, kSendToDisc}) ShowDlgItem(id, show && !saver);
  for (const UINT id : {kTest, kInstall, kDefault}) ShowDlgItem(id, show && saver);
}

void CGlimmerboxBuildPage::ShowBuilding() {
  // Clears away the results of an earlier build. Cancel is hidden as well until ShowBusy turns it
  // on.
  ShowResults(false);
  ShowDlgItem(kStop, false);
}

bool CGlimmerboxBuildPage::RunBuild() {
  // Reset first, so that a cancel from an earlier run does not carry over into this one.
  cancel_ = 0;
  // The wizard reports to this page only during the build. The pointer is taken back straight
  // afterwards, so none is left behind once the page is gone.
  wizard_.SetBuildProgress(this);
  const int built = wizard_.BuildOutput();
  wizard_.SetBuildProgress(nullptr);
  return built != 0;
}

void CGlimmerboxBuildPage::SetRange(int low, int high) {
  // These progress calls do nothing when the bar does not exist.
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) bar->SetRange32(low, high);
}

void CGlimmerboxBuildPage::SetPos(int position) {
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) bar->SetPos(position);
}

void CGlimmerboxBuildPage::StepIt() {
  // Moves on by one from where the bar stands now, so steps can be mixed with calls of SetPos.
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) bar->SetPos(bar->GetPos() + 1);
}

void CGlimmerboxBuildPage::SetStatus(const std::string& text) {
  SetDlgItemText(kStatus, text);
}

void CGlimmerboxBuildPage::ShowBusy(bool busy) {
  // Cancel is visible just while the build says it is busy.
  ShowDlgItem(kStop, busy);
}

void CGlimmerboxBuildPage::OnRun() {
  // The program itself, with its arguments as a list: no shell reads the path.
  QProcess::startDetached(QString::fromStdString(wizard_.GetOutputPath()), {});
}

void CGlimmerboxBuildPage::OnTest() {
  // Started detached, so the saver runs on its own and the wizard does not wait for it. The same
  // argument is part of the command line that OnInstall shows.
  QProcess::startDetached(QString::fromStdString(wizard_.GetOutputPath()), {"-s"});
}

void CGlimmerboxBuildPage::OnSendToDisc() {
  wizard_.SendToDisc();
}

void CGlimmerboxBuildPage::OnInstall() {
  const std::string output = wizard_.GetOutputPath();
  const std::string target = InstalledScreenSaverPath(output);
  // The question is asked only when a file of that name is already installed; a new one is copied
  // at once.
  if (!Exists(target) ||
      ui::MessageBox(this, resources::LoadString(kStringOverwrite), std::string(),
                     ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES) {
    std::error_code ec;
    // An error is not looked at here, because the copy then fails too and reports it. Zero from
    // the copy means success.
    std::filesystem::create_directories(foundation::GetFolderPart(target), ec);
    if (platform::CopyFileContents(output, target, true, {}) == 0)
      ui::MessageBox(this, resources::LoadString(kStringInstalled), std::string(),
                     ui::MB_OK | ui::MB_ICONINFORMATION);
    else
      ErrorBox(this, resources::LoadString(kStringNotInstalled));
  }
  // The copy is offered to XScreenSaver, and with the box ticked made the one it runs.
  if (!Exists(target)) return;
  // The box is read now and not when the build ended, so it counts as the user left it at the
  // click.
  const bool makeDefault = IsDlgButtonChecked(kDefault) != 0;
  const std::string name = BuiltScreenSaverName(std::string(foundation::GetFileNamePart(target)));
  const int error = InstallScreenSaver(name, target, makeDefault);
  // This code gets an information box with the quoted path and its argument, for the user to set
  // up by hand; any other error is shown with the configuration file's path and the system's text
  // for it. Success shows nothing more.
  if (error == ENOENT)
    ui::MessageBox(this, resources::LoadStringWith(kStringNoXScreenSaver, {"'" + target + "' -s"}),
                   std::string(), ui::MB_OK | ui::MB_ICONINFORMATION);
  else if (error != 0)
    ErrorBox(this, resources::LoadStringWith(kStringConfigFailed,
                                             {XScreenSaverConfigPath(), std::strerror(error)}));
}

}  // namespace create
