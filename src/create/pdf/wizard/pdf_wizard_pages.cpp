// The PDF wizard's pages that are not about its picture list: what to make, the slide show's
// options, the picture PDFs' document or folder, the build; and the checks of their outputs.
#include "create/pdf/wizard/pdf_wizard_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFont>
#include <algorithm>
#include <filesystem>

#include "create/pdf/wizard/pdf_builder.h"
#include "create/slideshow/path_analyzer.h"
#include "foundation/controls/color_picker.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringAtLeastOne = 28;
constexpr UINT kStringBadCharacters = 619;
constexpr UINT kStringBadPath = 850;
constexpr UINT kStringOverwrite = 1467;
constexpr UINT kStringFilter = 10331;
constexpr UINT kStringNoFolder = 10339;
constexpr UINT kStringShowTitle = 10346, kStringShowSubTitle = 10347;
constexpr UINT kStringFileTitle = 10348, kStringFileSubTitle = 10349;
constexpr UINT kStringBuildTitle = 10350, kStringBuildSubTitle = 10351;
constexpr UINT kStringBuilt = 10352, kStringFailed = 10353;
constexpr UINT kStringBuilding = 10354, kStringWorking = 10355;
constexpr UINT kStringDone = 10356, kStringError = 10357;
constexpr UINT kStringWelcome = 10359;
constexpr UINT kStringBackward = 10370, kStringRandom = 10371;
constexpr UINT kStringDelay = 10387;
constexpr UINT kStringOutputsExist = 10392;

namespace fs = std::filesystem;

void ErrorBox(QWidget* owner, const std::string& text) {
  ui::MessageBox(owner, text, std::string(), ui::MB_OK | ui::MB_ICONERROR);
}

bool AskYesNo(QWidget* owner, UINT id) {
  return ui::MessageBox(owner, resources::LoadString(id), std::string(),
                        ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

std::string Desktop() {
  return platform::GetUserFolder(platform::UserFolder::kDesktop);
}

std::string OnDesktop(const char* name) {
  return (fs::path(Desktop()) / name).string();
}

// The "pdf" extension in place of any other, or added.
std::string WithPdfExtension(const std::string& path) {
  return foundation::HasExtension(path, "pdf") ? path : foundation::ReplaceExtension(path, "pdf");
}

// The error_code form makes a path that cannot be examined count as no directory instead of
// throwing.
bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// A path from the file system's root: a relative one would land wherever the program runs.
bool HasRoot(const std::string& path) {
  return !path.empty() && path.front() == '/';
}

// Steps 2 to 5 of a document's check: its extension, its characters, its replacement, and
// a file that can be made there.
bool CheckDocument(QWidget* owner, std::string& path) {
  // `path` is changed for the caller too, even when a later step refuses it, so the pages write it
  // back to their edit field after the check.
  path = WithPdfExtension(path);
  if (HasBadFileNameCharacters(path)) {
    ErrorBox(owner, resources::LoadString(kStringBadCharacters));
    return false;
  }
  // For a file already there the user's answer is the whole result: the trial creation below is
  // for new names.
  if (Exists(path)) return AskYesNo(owner, kStringOverwrite);
  bool creatable = false;
  if (HasRoot(path)) {
    // O_EXCL makes the open fail if the file has appeared since the test above, so the unlink
    // below removes a file made by this call and not somebody's document. The trial leaves nothing
    // behind, and the build creates the real file later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(path.c_str());
      creatable = true;
    }
  }
  if (!creatable) ErrorBox(owner, resources::LoadString(kStringBadPath));
  return creatable;
}

// The colour picker is a custom control that DataExchange has no call for here, so its colour
// travels by window message, both ways, through this function and SetPickerColour.
COLORREF PickerColour(ui::Dialog& page, UINT id) {
  return static_cast<COLORREF>(
      page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_GETCOLOR, 0, 0));
}

void SetPickerColour(ui::Dialog& page, UINT id, COLORREF colour) {
  page.SendDlgItemMessage(id, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(colour));
}

// Back, and Next once the page's path is there.
void PathButtons(ui::PropertyPage& page, UINT pathId) {
  if (ui::PropertySheet* sheet = page.GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK |
                            (page.GetDlgItemText(pathId).empty() ? 0 : ui::PSWIZB_NEXT));
}

// The save dialog of a PDF file, proposing `name` on the desktop; the chosen path, with the
// "pdf" extension, goes into `path`. False when cancelled.
bool AskPdfFile(QWidget* owner, const char* name, std::string& path) {
  ui::FileDialog dialog(
      false, "pdf", OnDesktop(name),
      ui::OFN_HIDEREADONLY | ui::OFN_NOCHANGEDIR | ui::OFN_PATHMUSTEXIST | ui::OFN_EXPLORER,
      resources::LoadString(kStringFilter), owner);
  dialog.SetInitialFolder(Desktop());
  // Cancelling returns before `path` is touched, so the caller keeps the name it had.
  if (dialog.DoModal() != ui::IDOK) return false;
  path = WithPdfExtension(dialog.GetPathName());
  return true;
}

ui::DialogTemplate IntroTemplate() {
  using namespace ui::tpl;
  using P = PDFIntroPage;
  return Template(P::kTemplateId)
      .Row(Label(resources::LoadString(kStringWelcome), P::kWelcome))
      .Row(Label("這個精靈將引導您把選取的圖像製作成 PDF 檔案。").Lines(2))
      .Row(Radio(P::kSlideShow, "建立 PDF 投影片(&S)").Group())
      .Row(Radio(P::kOneDocument, "建立包括所有圖像的 PDF(&O)"))
      .Row(Radio(P::kDocumentPerPage, "為每幅圖像建立 PDF 檔案 (&E)"))
      .Row(Stretch());
}

ui::DialogTemplate TransitionTemplate() {
  // The template below names the picker's window class, so the class is registered before a dialog
  // can be created from it.
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using P = PDFTransitionPage;
  return Template(P::kTemplateId)
      .Row(Radio(P::kAutomatic, "自動").Group(), Radio(P::kManual, "手動"), Stretch())
      .Row(Label("顯示投影片時間 (秒):"), Edit(P::kDelay).Chars(5),
           Spin(P::kDelaySpin).Buddy(P::kDelay, true).Range(1, 60), Stretch())
      .Row(Label("轉場效果:"), DropList(P::kOrder).Chars(12), Stretch())
      .Row(Label("背景顏色:"), Custom(P::kBackground, foundation::kColorPickerClassName).Chars(8),
           Stretch())
      .Row(Check(P::kRepeat, "重複播放投影片"))
      .Row(Group("檔案名稱和位置")
               .Row(Edit(P::kOutput).Chars(40).Stretch(), Push(P::kBrowse, "瀏覽(&B)..."))
               .Stretch())
      .Row(Stretch());
}

ui::DialogTemplate ConvertTemplate() {
  using namespace ui::tpl;
  using P = PDFConvertPage;
  return Template(P::kTemplateId)
      .Row(Group("檔案名稱和位置")
               .Row(Edit(P::kOutput).Chars(40).Stretch(), Push(P::kBrowse, "瀏覽(&B)..."))
               .Stretch())
      .Row(Check(P::kFullScreen, "在全螢幕模式開啟圖像"))
      .Row(Stretch());
}

ui::DialogTemplate BuildTemplate() {
  using namespace ui::tpl;
  using P = PDFBuildPage;
  return Template(P::kTemplateId)
      .Row(Label("", P::kMessage).Lines(3).Stretch())
      .Row(Progress(P::kProgress).Stretch())
      .Row(Label("", P::kStatus).Stretch())
      .Row(Push(P::kOpen, "執行 PDF").Hidden(), Stretch())
      .Row(Stretch());
}

}  // namespace

// ================================================================ checks

bool CheckPdfOutputFolder(QWidget* owner, const std::string& folder) {
  // Checks run from cheapest to most intrusive: characters, root, existence, and last a trial
  // creation. An empty folder has no root and is refused with the bad-path message.
  if (HasBadFileNameCharacters(folder)) {
    ErrorBox(owner, resources::LoadString(kStringBadCharacters));
    return false;
  }
  if (!HasRoot(folder)) {
    ErrorBox(owner, resources::LoadString(kStringBadPath));
    return false;
  }
  if (IsDirectory(folder)) return true;
  std::error_code ec;
  // Makes one level and no more: for /home/pics/new it works when /home/pics exists, and otherwise
  // the user gets the bad-path message.
  if (!fs::create_directory(folder, ec)) {
    ErrorBox(owner, resources::LoadString(kStringBadPath));
    return false;
  }
  // Made to be sure it can be: kept only when the user wants it.
  if (AskYesNo(owner, kStringNoFolder)) return true;
  // The user declined, so the folder just made is taken away again. This removes an empty
  // directory, and an error is ignored because the answer is false either way.
  fs::remove(folder, ec);
  return false;
}

// The folder has to pass first, because the trial file in CheckDocument needs a directory to be
// made in. The two questions can both appear: one for a new folder, one for replacing a document.
bool CheckPdfOutputFile(QWidget* owner, std::string& path) {
  if (!CheckPdfOutputFolder(owner, foundation::GetFolderPart(path))) return false;
  return CheckDocument(owner, path);
}

// Unlike CheckPdfOutputFolder, this asks before it makes the missing folder, so a refusal leaves
// the disk untouched. A bare name such as show.pdf has an empty folder part and skips this step;
// if no such file exists, CheckDocument then refuses it for lacking a root.
bool CheckPdfShowFile(QWidget* owner, std::string& path) {
  const std::string folder = foundation::GetFolderPart(path);
  if (!folder.empty() && !IsDirectory(folder)) {
    if (!AskYesNo(owner, kStringNoFolder)) return false;
    if (!foundation::CreateDirectoryPathOrReport(folder, false)) return false;
  }
  return CheckDocument(owner, path);
}

// ================================================================ intro

PDFIntroPage::PDFIntroPage(PDFWizard& wizard)
    : CGlimmerboxPropertyPage(IntroTemplate()), wizard_(wizard) {
  SetHideHeader(true);
}

PDFIntroPage::~PDFIntroPage() = default;

// `mode_` is the index of the checked button in the group that starts at kSlideShow, so the order
// of the three radios in IntroTemplate has to match PDFWizard::Mode: 0, 1, 2.
void PDFIntroPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kSlideShow, mode_);
}

bool PDFIntroPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  // The welcome in 12-point bold Verdana (the desktop's font when it has no Verdana).
  welcomeFont_ = std::make_unique<QFont>(font());
  welcomeFont_->setFamilies({"Verdana", font().family()});
  welcomeFont_->setPointSize(12);
  welcomeFont_->setWeight(QFont::Bold);
  if (QWidget* welcome = GetDlgItem(kWelcome)) welcome->setFont(*welcomeFont_);
  // The member is filled before UpdateData(false), which copies it to the radios; the other way
  // round the page would show a stale choice.
  mode_ = wizard_.mode;
  UpdateData(false);
  return true;
}

bool PDFIntroPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_NEXT);
  return true;
}

LRESULT PDFIntroPage::OnWizardNext() {
  UpdateData(true);
  // The index goes into `mode` before the pages are relisted, since ApplyPageSequence branches on
  // it. Clamping turns -1 into the slide show and anything above 2 into one document per picture.
  wizard_.mode = std::clamp(mode_, 0, 2);
  wizard_.ApplyPageSequence();
  return 0;
}

// ================================================================ slide-show options

PDFTransitionPage::PDFTransitionPage(PDFWizard& wizard)
    : CGlimmerboxPropertyPage(TransitionTemplate()), wizard_(wizard) {
  SetHeaderTitle(resources::LoadString(kStringShowTitle));
  SetHeaderSubTitle(resources::LoadString(kStringShowSubTitle));
  output_ = OnDesktop("PDFSlideShow.pdf");
}

// The map is built on the first call and shared by later ones. It starts from PageMap(), so the
// base page's handlers stay in force beside these.
const ui::MessageMap& PDFTransitionPage::GetMessageMap() const {
  using P = PDFTransitionPage;
  static const auto map = ui::MessageMap::For<P>(PageMap())
                              .Notify(kAutomatic, ui::BN_CLICKED, &P::OnAutomatic)
                              .Notify(kManual, ui::BN_CLICKED, &P::OnManual)
                              .Notify(kDelay, ui::EN_CHANGE, &P::OnDelayChanged)
                              .Notify(kOutput, ui::EN_CHANGE, &P::OnOutputChanged)
                              .Command(kBrowse, &P::OnBrowse)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &P::OnColourChanged);
  return map;
}

void PDFTransitionPage::LoadFromOptions(const PDFOptions& options) {
  // The limit is applied while the value is still unsigned: a registry value of 4294967295 becomes
  // 1000, where a direct cast to int would turn it negative.
  delay_ = int(std::min<DWORD>(options.delay, 1000));
  transitionTime_ = int(std::min<DWORD>(options.transitionTime, 1000));
  background_ = options.backgroundColour;
  repeat_ = options.repeat ? 1 : 0;
  // The combo box has entries 0 to 2, so a larger stored direction becomes 2, the random order.
  order_ = int(std::min<DWORD>(options.direction, 2));
  manual_ = options.manual ? 1 : 0;
}

void PDFTransitionPage::StoreToOptions(PDFOptions& options) {
  // A page that was never opened has no controls to read. Its members then still hold what
  // LoadFromOptions gave them, and those go back.
  if (IsCreated()) UpdateData(true);
  options.backgroundColour = background_;
  options.repeat = repeat_ > 0;
  // With nothing selected in the combo box the index is negative; it is stored as 0, the listed
  // order, because a cast would give a huge DWORD.
  options.direction = DWORD(std::max(order_, 0));
  options.manual = manual_ != 0;
  // PDFOptions::Load takes a transition time of 0 as nothing saved and skips every other value, so
  // a zero must not get into the options. The delay is guarded in the same way, and a refused
  // value leaves the earlier one in place.
  if (transitionTime_ > 0) options.transitionTime = DWORD(transitionTime_);
  if (delay_ > 0) options.delay = DWORD(delay_);
}

void PDFTransitionPage::DoDataExchange(ui::DataExchange& dx) {
  // Automatic is the first button of the group and manual the second, so the index 0 or 1 serves
  // directly as the `manual_` flag.
  dx.Radio(kAutomatic, manual_);
  if (dx.IsSaving()) {
    int value = 0;
    // Text that is no number leaves `delay_` as it was, so an emptied field keeps the last good
    // value.
    if (ui::ParseInt(GetDlgItemText(kDelay), value)) delay_ = value;
    background_ = PickerColour(*this, kBackground);
    output_ = GetDlgItemText(kOutput);
  } else {
    SetDlgItemText(kDelay, std::to_string(delay_));
    SetPickerColour(*this, kBackground, background_);
    SetDlgItemText(kOutput, output_);
  }
  dx.ComboIndex(kOrder, order_);
  dx.Check(kRepeat, repeat_);
}

bool PDFTransitionPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  if (auto* spin = GetDlgItem<ui::SpinButton>(kDelaySpin)) spin->SetRange(1, 60);
  if (auto* combo = GetDlgItem<ui::ComboBox>(kOrder)) {
    // The list is filled before UpdateData(false) selects an entry by index. The order of the
    // names is the meaning of PDFOptions::direction: 0 forward, 1 backward, 2 random.
    combo->ResetContent();
    for (const std::string& name : {std::string("往前"), resources::LoadString(kStringBackward),
                                    resources::LoadString(kStringRandom)})
      combo->AddString(name);
  }
  UpdateData(false);
  ApplyAdvance();
  return true;
}

bool PDFTransitionPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  ApplyAdvance();
  SetWizardButtons();
  return true;
}

void PDFTransitionPage::SetWizardButtons() {
  PathButtons(*this, kOutput);
}

void PDFTransitionPage::ApplyAdvance() {
  // Reads the button and not `manual_`, so the radios must be up to date before this is called.
  // Under manual advance the delay and repeat controls are disabled but keep their values.
  const bool automatic = IsDlgButtonChecked(kManual) == 0;
  for (const UINT id : {kDelay, kDelaySpin, kRepeat}) EnableDlgItem(id, automatic);
}

void PDFTransitionPage::OnAutomatic() {
  // The handler clears the other button itself and then sets the member, so the radios, `manual_`
  // and the enabled controls agree when it returns.
  CheckDlgButton(kManual, 0);
  manual_ = 0;
  ApplyAdvance();
}

void PDFTransitionPage::OnManual() {
  CheckDlgButton(kAutomatic, 0);
  manual_ = 1;
  ApplyAdvance();
}

void PDFTransitionPage::OnDelayChanged() {
  int value = 0;
  // Only a number typed counts: an empty field while the user types is no answer yet.
  if (!ui::ParseInt(GetDlgItemText(kDelay), value)) return;
  if (value > 0) {
    delay_ = value;
    return;
  }
  // Typing 0 sets both the delay and the transition time to 1 and puts 1 in the field. Should that
  // text change call this handler again, it finds 1 and returns without a second message.
  delay_ = transitionTime_ = 1;
  SetDlgItemText(kDelay, "1");
  ui::MessageBox(this, resources::LoadString(kStringAtLeastOne), std::string(), ui::MB_OK);
}

void PDFTransitionPage::OnOutputChanged() {
  SetWizardButtons();
}

void PDFTransitionPage::OnBrowse() {
  // Takes in what the user has typed on the page first, so `output_` is current if the dialog is
  // cancelled.
  UpdateData(true);
  if (!AskPdfFile(this, "PDFSlideShow.pdf", output_)) return;
  SetDlgItemText(kOutput, output_);
  SetWizardButtons();
}

// Returning -1 keeps the wizard on this page and 0 lets it go on. The extension is added and shown
// before the checks, so the questions that follow concern the name visible in the field.
LRESULT PDFTransitionPage::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  output_ = WithPdfExtension(output_);
  SetDlgItemText(kOutput, output_);
  // Catches a delay of 0 that came from the settings and was never edited, which OnDelayChanged
  // would not have corrected.
  if (delay_ <= 0) {
    ErrorBox(this, resources::LoadString(kStringDelay));
    return -1;
  }
  const bool passed = CheckPdfShowFile(this, output_);
  SetDlgItemText(kOutput, output_);
  return passed ? 0 : -1;
}

LRESULT PDFTransitionPage::OnColourChanged(WPARAM, LPARAM) {
  background_ = PickerColour(*this, kBackground);
  return 0;
}

// ================================================================ file options

PDFConvertPage::PDFConvertPage(PDFWizard& wizard)
    : CGlimmerboxPropertyPage(ConvertTemplate()), wizard_(wizard) {
  SetHeaderTitle(resources::LoadString(kStringFileTitle));
  SetHeaderSubTitle(resources::LoadString(kStringFileSubTitle));
}

const ui::MessageMap& PDFConvertPage::GetMessageMap() const {
  using P = PDFConvertPage;
  static const auto map = ui::MessageMap::For<P>(PageMap())
                              .Notify(kOutput, ui::EN_CHANGE, &P::OnOutputChanged)
                              .Command(kBrowse, &P::OnBrowse);
  return map;
}

// Two proposals are kept because one edit field serves both modes. The folder comes from the
// settings, or is the desktop when none is saved; the document proposal is always images.pdf on
// the desktop.
void PDFConvertPage::LoadFromOptions(const PDFOptions& options) {
  proposedFolder_ = options.dirPath.empty() ? Desktop() : options.dirPath;
  proposedFile_ = OnDesktop("images.pdf");
  fullScreen_ = options.fullScreen ? 1 : 0;
}

void PDFConvertPage::StoreToOptions(PDFOptions& options) {
  if (IsCreated()) {
    fullScreen_ = IsDlgButtonChecked(kFullScreen) ? 1 : 0;
  }
  // proposedFolder_ changes when OnWizardNext accepts a folder, so building a single document
  // leaves the remembered folder alone.
  options.dirPath = proposedFolder_;
  options.fullScreen = fullScreen_ != 0;
}

void PDFConvertPage::DoDataExchange(ui::DataExchange& dx) {
  if (dx.IsSaving())
    output_ = GetDlgItemText(kOutput);
  else
    SetDlgItemText(kOutput, output_);
  dx.Check(kFullScreen, fullScreen_);
}

bool PDFConvertPage::OnInitDialog() {
  CGlimmerboxPropertyPage::OnInitDialog();
  UpdateData(false);
  return true;
}

bool PDFConvertPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  // Chosen at activation because the mode may have changed since the last visit: the same field
  // shows a folder for one PDF per picture and a file otherwise. It must be set before
  // UpdateData(false) copies it to the control.
  output_ = wizard_.mode == PDFWizard::kDocumentPerPage ? proposedFolder_ : proposedFile_;
  UpdateData(false);
  SetWizardButtons();
  return true;
}

void PDFConvertPage::SetWizardButtons() {
  PathButtons(*this, kOutput);
}

void PDFConvertPage::OnOutputChanged() {
  SetWizardButtons();
}

void PDFConvertPage::OnBrowse() {
  UpdateData(true);
  // The mode decides the dialog: a folder browser starting at the present path, or the save dialog
  // for one document. Cancelling either leaves the field as typed.
  if (wizard_.mode == PDFWizard::kDocumentPerPage) {
    CDirDialog dialog;
    dialog.m_strInitialPath = output_;
    if (!dialog.DoBrowse(this)) return;
    output_ = dialog.m_strPath;
  } else if (!AskPdfFile(this, "PDFImages.pdf", output_)) {
    return;
  }
  SetDlgItemText(kOutput, output_);
  SetWizardButtons();
}

LRESULT PDFConvertPage::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  // An empty name is asked about like an existing one, then checked like any other.
  if (output_.empty() && !AskYesNo(this, kStringOverwrite)) return -1;
  if (wizard_.mode != PDFWizard::kDocumentPerPage) {
    const bool passed = CheckPdfOutputFile(this, output_);
    SetDlgItemText(kOutput, output_);
    return passed ? 0 : -1;
  }
  if (!CheckPdfOutputFolder(this, output_)) return -1;
  // An accepted folder begins with '/', so it is not empty and back() is valid here. /home/pics
  // becomes /home/pics/, while the root folder stays a single slash.
  if (output_.back() != '/') output_ += '/';
  SetDlgItemText(kOutput, output_);
  proposedFolder_ = output_;
  // A picture that cannot be read is told here, on the page, instead of ending the program.
  std::string message;
  // The records are the same list Build will take, so the answer covers the files about to be
  // written. An unreadable picture holds the user on this page, existing files are left to the
  // user's answer, and no conflict goes straight on.
  switch (PDFBuilder::CheckExistingOutputs(wizard_.Records(), output_, &message)) {
    case PDFBuilder::kUnreadable:
      ErrorBox(this, message);
      return -1;
    case PDFBuilder::kExisting:
      return AskYesNo(this, kStringOutputsExist) ? 0 : -1;
    case PDFBuilder::kNone:
      break;
  }
  return 0;
}

// ================================================================ build

PDFBuildPage::PDFBuildPage(PDFWizard& wizard)
    : CCreationBuildPage(BuildTemplate(), {kStringBuilding, kStringWorking, kStringBuilt,
                                           kStringDone, kStringFailed, kStringError}),
      wizard_(wizard) {
  SetHeader(kStringBuildTitle, kStringBuildSubTitle);
}

const ui::MessageMap& PDFBuildPage::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<PDFBuildPage>(BuildPageMap()).Command(kOpen, &PDFBuildPage::OnOpen);
  return map;
}

void PDFBuildPage::ShowBuilding() {
  ShowDlgItem(kOpen, false);
  // Empties the bar, which may still be full from an earlier build.
  SetProgress(0, 1);
}

void PDFBuildPage::ShowBuilt() {
  // Mode 2 writes a folder of documents, so there is no single PDF for the button to open and it
  // stays hidden.
  ShowDlgItem(kOpen, wizard_.mode != PDFWizard::kDocumentPerPage);
}

bool PDFBuildPage::RunBuild() {
  // The callback captures this page and is needed just while Build runs, which is one synchronous
  // call. Clearing it afterwards leaves the wizard holding no pointer to the page.
  wizard_.SetProgress([this](int position, int range) { SetProgress(position, range); });
  const bool built = wizard_.Build();
  wizard_.SetProgress({});
  return built;
}

LRESULT PDFBuildPage::OnWizardBack() {
  // Gives Back and Next to the page being returned to, whatever state the build left the buttons
  // in.
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return 0;
}

void PDFBuildPage::SetProgress(int position, int range) {
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) {
    // A range of 0 is raised to 1, so the bar never gets an empty range from 0 to 0. The range is
    // set before the position, which is measured against it.
    bar->SetRange32(0, std::max(range, 1));
    bar->SetPos(position);
  }
}

void PDFBuildPage::OnOpen() {
  const std::string& output = wizard_.GetOutputPath();
  // The document's own folder is passed along with it. The path is the one Build stored, so later
  // edits on the option pages do not affect it.
  foundation::ShellOpenFile(output, foundation::GetFolderPart(output), "open");
}

}  // namespace create
