/*
 * Gathers the settings of a slide show in a property sheet set into the dialog, then turns the
 * chosen files into slides and starts the show. The caller hands over options and items before the
 * dialog opens; OnOK checks the pages and stores them as defaults if asked. StartShow then has
 * BuildSlides walk the chosen list, through AddFolder and AddItem for folders, down to AddFile,
 * which makes the slides. The page counts found by SetSelection and the looks captured by
 * PrepareCaptions are shared along that path. Options must reach the show before its window
 * appears, because showing it starts the show.
 */
#include "viewer/slideshow/slide_show_dlg.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "app/settings/slide_show_options.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "foundation/util/format_helpers.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/media_formats.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/page_host.h"
#include "ui/wait_cursor.h"
#include "viewer/slideshow/play_control_bar.h"
#include "viewer/slideshow/slide_show.h"

namespace viewer {
namespace {

using namespace ui::tpl;

constexpr UINT kStringNeedDelay = 39;
constexpr UINT kStringSlideShowCaption = 32;
constexpr UINT kStringScreenSaverTitle = 1430;
constexpr UINT kStringTooFewSlides = 1502;
constexpr UINT kStringFolderShortfall = 27600;
constexpr UINT kStringFolderUnlisted = 27601;
constexpr UINT kHelpSlideShow = 6000;
constexpr UINT kHelpScreenSaver = 7000;
constexpr DWORD kSaveDefaultTopic = 6003;

// Lower case and without the dot, the form IsMediaFile compares with.
constexpr const char* kVideoExtensions[] = {"avi", "mpeg", "mpg", "mpe", "asf", "wm", "wmv"};

// Both introductions are laid out, the screen saver's hidden; OnInitDialog swaps them in screen
// saver mode. The custom area in the middle receives the property sheet.
ui::DialogTemplate SlideShowTemplate() {
  return Template(IDD_SLIDESHOW, "投影片內容")
      .Row(Label("選擇投影片要播放的內容與播放方式，然後按「確定」開始播放。", IDC_SS_INTRO)
               .Stretch())
      .Row(Label("選擇螢幕保護程式要播放的內容與播放方式。", IDC_SS_SAVER_INTRO).Hidden().Stretch())
      .Row(Custom(IDC_SS_SHEET_AREA, ui::kPageHostClass).Stretch())
      .Row(Check(IDC_SS_SAVE_DEFAULT, "將目前的設定儲存為預設值(&S)"), Stretch(),
           Push(IDC_SS_HELP, "說明(&H)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The choices of the file-selection page as the build goes through them.
struct ChoiceRule {
  int list;  // 0 the current folder's items, 1 the selection, 2 the basket's
  bool expandFolders;
  bool foldersOnly;
  bool intoSubfolders;
};
// The row number is the choice reported by the file page, so rows must keep their places. For
// example, row 3 takes the selection, skips loose files in it and adds the files directly inside
// its folders, without going deeper.
constexpr ChoiceRule kChoiceRules[] = {
    {0, false, false, false},  // 0 all items of the current folder
    {0, true, false, true},    // 1 and its subfolders
    {1, false, false, false},  // 2 the selected media
    {1, true, true, false},    // 3 media of the selected folders
    {1, true, true, true},     // 4 and their subfolders
    {1, true, false, false},   // 5 selected media and the selected folders' media
    {1, true, false, true},    // 6 as 5 with subfolders
    {1, true, false, true},    // 7 the viewer's media
    {2, true, false, true},    // 8 the image basket's media
};

}  // namespace

// The embedded sheet: its own buttons hidden, Enter and Escape inside a page act on the
// dialog around it.
class CSlideShowSheet : public ui::PropertySheet {
 public:
  explicit CSlideShowSheet(CSlideShowDlg* dialog)
      : ui::PropertySheet(std::string()), dialog_(dialog) {}

 protected:
  void OnOKPressed() override { dialog_->OnOK(); }
  void OnCancelPressed() override { dialog_->OnCancel(); }

 private:
  // Not owned: the dialog owns this sheet and therefore outlives it.
  CSlideShowDlg* dialog_;
};

// The page settings as they were when the build began, read once so that the slides of a build
// look alike and AddFile need not ask the pages for every file.
struct CSlideShowDlg::SlideLooks {
  COLORREF background = 0;
  std::vector<int> transitions;
  std::string headerTemplate, footerTemplate;
  CSlideShowTextPage::Caption header, footer;
  const CMetadataManager* metadata = nullptr;
  bool customDates = false;
  std::string dateFormat, timeFormat;
};

CSlideShowDlg::CSlideShowDlg(QWidget* parent)
    : ui::Dialog(SlideShowTemplate(), parent), sheet_(std::make_unique<CSlideShowSheet>(this)) {
  // The template's custom control is not a new widget but the sheet the dialog already owns.
  // Qt::Widget makes it an embedded child instead of a window of its own.
  SetControlClass(IDC_SS_SHEET_AREA, [this](QWidget* host, const ui::ControlTemplate&) {
    sheet_->setParent(host, Qt::Widget);
    return static_cast<QWidget*>(sheet_.get());
  });
}

// The members go in reverse: the pages leave the sheet first, then the sheet leaves the dialog.
CSlideShowDlg::~CSlideShowDlg() = default;

const ui::MessageMap& CSlideShowDlg::GetMessageMap() const {
  using D = CSlideShowDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(IDC_SS_HELP, ui::BN_CLICKED, &D::OnHelpButton)
                              .Message(ui::WM_HELP, &D::OnHelp);
  return map;
}

ui::PropertySheet* CSlideShowDlg::Sheet() const {
  return sheet_.get();
}

void CSlideShowDlg::SetOptions(app::CSlideShowOptions* options) {
  // The pages load from the options here, before the dialog opens, so a show can also be started
  // without showing it.
  options_ = options;
  basicPage_.LoadOptions(options);
  advancedPage_.LoadOptions(options);
  textPage_.LoadOptions(options);
  filePage_.SetOptions(options);
}

void CSlideShowDlg::SetDataManager(DataManager* manager) {
  dataManager_ = manager;
  textPage_.SetDataManager(manager);
}

// To be set before the dialog opens, since OnInitDialog reads these flags. viewerMode_ leaves out
// the file page, and with the check box hidden OK stores the settings every time.
void CSlideShowDlg::SetScreenSaverMode() {
  screenSaverMode_ = true;
  viewerMode_ = true;
  hideSaveDefault_ = true;
  saveAsDefault_ = 1;
  basicPage_.SetScreenSaverForm(true);
  advancedPage_.SetScreenSaverForm(true);
  textPage_.SetScreenSaverForm(true);
}

void CSlideShowDlg::SetBasketItems(const CDirRefTable& items) {
  basketItems_ = items;
  // A basket with a single item is not offered.
  filePage_.SetBasketOffered(items.size() > 1);
}

int CSlideShowDlg::NeedsDialog() {
  return filePage_.GetDontAsk() ? 0 : 1;
}

// ---------------------------------------------------------------- classifying

int CSlideShowDlg::IsMediaFile(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return 0;
  const std::size_t slash = path.find_last_of('/');
  // The last dot belongs to a folder name, so the file has no extension: "/a.b/clip" gives 0,
  // while "/a/CLIP.MPG" is lowered to "mpg" and gives 1.
  if (slash != std::string::npos && slash > dot) return 0;
  std::string extension = path.substr(dot + 1);
  // The cast matters for bytes above 127: tolower is undefined for negative values other than EOF.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* video : kVideoExtensions)
    if (extension == video) return 1;
  return 0;
}

// Zero means the file gives no picture slides: it does not open, belongs to a media format or has
// no width. A negative page count is raised to zero as well.
int CSlideShowDlg::ImagePageCount(const std::string& path) {
  plugins::Image image(path.c_str());
  // The header tells the decoder, the page count and the page's size; no pixel is decoded.
  if (!image.EnsureOpen()) return 0;
  if (IsMediaPluginFormat(image.GetFormatId())) return 0;
  if (image.GetDecodedWidth() == 0) return 0;
  return std::max(0, image.GetPageCount());
}

int CSlideShowDlg::PagesOf(const std::string& path) {
  // Files of the selection were counted by SetSelection and need not be opened again; others, such
  // as those found inside folders, are opened here.
  if (const auto found = pageCounts_.find(path); found != pageCounts_.end()) return found->second;
  return ImagePageCount(path);
}

void CSlideShowDlg::SetSelection(const CDirRefTable& items, int viewerFlag) {
  selection_ = items;
  // The counts belong to the previous selection, and a file may have changed since.
  pageCounts_.clear();
  // From the viewer nothing is counted, so no file is opened here.
  if (viewerFlag) {
    filePage_.SetSelectionType(kSelViewer);
    filePage_.SetCounts(0, 0);
    return;
  }
  ui::WaitCursor wait;
  int folders = 0;
  int media = 0;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    if (item->IsFolder(false)) {
      ++folders;
      continue;
    }
    std::string path;
    if (!item->GetLocalPath(path, true, nullptr, 0)) continue;
    if (IsMediaFile(path)) {
      ++media;
      continue;
    }
    const int pages = ImagePageCount(path);
    pageCounts_[path] = pages;
    // Pages count, not files: one picture with three pages adds 3 and is enough for a show by
    // itself. A file that cannot be shown adds 0.
    media += pages;
  }
  // One medium without folders stays kSelNone, since a show needs two slides. One folder and no
  // media gives kSelFolders; one folder and one medium gives kSelBoth.
  int type = kSelNone;
  if (folders > 0)
    type = media == 0 ? kSelFolders : kSelBoth;
  else if (media > 1)
    type = kSelMedia;
  filePage_.SetSelectionType(type);
  filePage_.SetCounts(folders, media);
}

// ---------------------------------------------------------------- the dialog

bool CSlideShowDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The same upper limit as SetTransitionFrames in the show, so a value chosen here is not cut
  // down there.
  advancedPage_.SetQualityMax(25);
  if (!viewerMode_) sheet_->AddPage(&filePage_);
  sheet_->AddPage(&basicPage_);
  sheet_->AddPage(&advancedPage_);
  sheet_->AddPage(&textPage_);
  sheet_->Create(sheet_->parentWidget());
  // The dialog has its own OK and Cancel; the sheet's buttons would double them.
  for (UINT button : {UINT(ui::IDOK), UINT(ui::IDCANCEL), ui::ID_APPLY_NOW})
    sheet_->ShowButton(button, false);
  // The file page can be opened first only if it was added above, which viewer mode prevents.
  sheet_->SetActivePage(startOnFileSelection_ && !viewerMode_
                            ? &filePage_
                            : static_cast<ui::PropertyPage*>(&basicPage_));
  if (hideSaveDefault_) {
    saveAsDefault_ = 1;
    ShowDlgItem(IDC_SS_SAVE_DEFAULT, false);
  }
  if (screenSaverMode_) {
    setWindowTitle(QString::fromStdString(resources::LoadString(kStringScreenSaverTitle)));
    ShowDlgItem(IDC_SS_INTRO, false);
    ShowDlgItem(IDC_SS_SAVER_INTRO, true);
  }
  // Comes last so that the check box gets the value of saveAsDefault_ settled above.
  UpdateData(false);
  return true;
}

void CSlideShowDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(IDC_SS_SAVE_DEFAULT, saveAsDefault_);
}

void CSlideShowDlg::OnOK() {
  // The dialog stays open, and the page is brought forward before its field takes the focus.
  if (basicPage_.IsDelayMissing()) {
    ui::MessageBox(this, kStringNeedDelay, 0, ui::MB_OK | ui::MB_ICONERROR);
    sheet_->SetActivePage(&basicPage_);
    basicPage_.FocusDelay();
    return;
  }
  if (!UpdateData(true)) return;
  // Reading the controls may have overwritten the value from the hidden check box, so it is forced
  // again.
  if (hideSaveDefault_) saveAsDefault_ = 1;
  if (saveAsDefault_) {
    basicPage_.SaveOptions();
    advancedPage_.SaveOptions();
    textPage_.SaveOptions();
    filePage_.SaveOptions();
  }
  // The pages' values are read once more when the show starts, so take them while the
  // controls still exist.
  basicPage_.GetDelay();
  EndDialog(ui::IDOK);
}

void CSlideShowDlg::OnHelpButton() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT,
               screenSaverMode_ ? kHelpScreenSaver : kHelpSlideShow);
}

LRESULT CSlideShowDlg::OnHelp(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  // Pairs of control and help topic, ended by a pair of zeros.
  static const std::vector<DWORD> topics = {IDC_SS_SAVE_DEFAULT, kSaveDefaultTopic, 0, 0};
  if (help && help->item)
    ui::ShowControlHelp(help->item, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP, topics, this);
  return 1;
}

// ---------------------------------------------------------------- building the slides

void CSlideShowDlg::PrepareCaptions() {
  // Replaces the looks of an earlier build, so settings changed in between count.
  looks_ = std::make_unique<SlideLooks>();
  looks_->background = basicPage_.GetBackground();
  looks_->transitions = basicPage_.GetTransitions();
  looks_->headerTemplate = textPage_.GetHeaderTemplate();
  looks_->footerTemplate = textPage_.GetFooterTemplate();
  looks_->header = textPage_.GetHeader();
  looks_->footer = textPage_.GetFooter();
  looks_->metadata = MetadataManagerOf(dataManager_);
  // Without a data manager the custom date formats stay off and empty.
  if (dataManager_) {
    looks_->customDates = dataManager_->IsCustomDateFormatSelected();
    dataManager_->GetCustomDateFormat(looks_->dateFormat);
    dataManager_->GetCustomTimeFormat(looks_->timeFormat);
  }
}

// False means the build stopped early, or that there is no show to fill. Slides added up to then
// stay in the show, and StartShow decides whether they are enough.
bool CSlideShowDlg::BuildSlides() {
  unlistedFolder_.clear();
  if (!show_) return false;
  PrepareCaptions();
  ui::WaitCursor wait;
  // A stored choice outside the table is brought to its nearest row, so the lookup stays within
  // bounds.
  const int choice = std::clamp(filePage_.GetChoice(), 0, int(std::size(kChoiceRules)) - 1);
  const ChoiceRule& rule = kChoiceRules[choice];
  const CDirRefTable& items = rule.list == 0   ? folderItems_
                              : rule.list == 1 ? selection_
                                               : basketItems_;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    if (item->IsFolder(false)) {
      // A choice without folders passes over them and goes on with the next item.
      if (!rule.expandFolders) continue;
      if (!AddFolder(item, rule.intoSubfolders)) return false;
      continue;
    }
    if (rule.foldersOnly) continue;
    std::string path;
    // An item without a local path is left out and does not stop the build.
    if (!item->GetLocalPath(path, true, nullptr, 0)) continue;
    AddPath(path);
  }
  return true;
}

// Adds the files of a folder in the order of its listing. Together with AddItem it goes depth
// first, so a subfolder's slides stand where the subfolder is listed.
bool CSlideShowDlg::AddFolder(const DirEntryRefCountPtr& folder, bool intoSubfolders) {
  CDirRefTable listed;
  const std::string path = folder->GetPath();
  EnumerateFolderArgs args;
  args.quiet = true;
  args.includeArchives = false;
  // Zero is success. The path is kept because StartShow names the folder in its message.
  if (!dataManager_ || dataManager_->EnumerateFolder(path, nullptr, listed, args) != 0) {
    unlistedFolder_ = path;
    return false;
  }
  for (const DirEntryRefCountPtr& child : listed)
    if (!AddItem(child, intoSubfolders)) return false;
  return true;
}

bool CSlideShowDlg::AddItem(const DirEntryRefCountPtr& item, bool intoSubfolders) {
  // Items listed a moment ago may be gone by now; unlike an empty entry in the chosen list, this
  // stops the build.
  if (!item || !item->Exists(true)) return false;
  if (item->IsFolder(false)) {
    if (intoSubfolders) return AddFolder(item, true);
    // A subfolder that is not wanted is no failure: the build continues.
    return true;
  }
  AddPath(item->GetPath());
  return true;
}

void CSlideShowDlg::AddPath(const std::string& path) {
  if (IsMediaFile(path)) {
    AddFile(path, false, 1);
    return;
  }
  // A file with no pages to show is dropped without a message.
  if (const int pages = PagesOf(path); pages > 0) AddFile(path, true, pages);
}

void CSlideShowDlg::AddFile(const std::string& path, bool image, int pages) {
  // Needed when no build has captured the looks yet.
  if (!looks_) PrepareCaptions();
  const SlideLooks& looks = *looks_;
  // The captions are expanded once per file, whatever its page count.
  std::string header, footer;
  // Templates are expanded only if there is metadata to explain their fields; otherwise the
  // template text itself becomes the caption.
  if (looks.metadata && (!looks.headerTemplate.empty() || !looks.footerTemplate.empty())) {
    DirEntryRefCountPtr item = dataManager_ ? dataManager_->GetItem(path) : nullptr;
    // Hands the expansion one field at a time. If the file's item is not found, every field reads
    // as absent.
    const auto read = [&item](int group, int code, MetadataValue& value) {
      return item && item->GetFieldValue(group, code, value, 0);
    };
    for (auto [tmpl, out] :
         {std::pair{&looks.headerTemplate, &header}, std::pair{&looks.footerTemplate, &footer}}) {
      if (tmpl->empty()) continue;
      CMetadataUtility::ExpandMetadataTemplate(*looks.metadata, *tmpl, *out, read, nullptr, false,
                                               looks.customDates, looks.dateFormat,
                                               looks.timeFormat);
    }
  } else {
    header = looks.headerTemplate;
    footer = looks.footerTemplate;
  }
  // A picture with three pages becomes three slides with pageIndex 0, 1 and 2 and the same
  // captions; a video is one slide.
  const int count = image ? pages : 1;
  for (int page = 0; page < count; ++page) {
    auto* slide = new CSlideShowItem(path);
    slide->SetTransitions(looks.transitions, -1);
    slide->background = looks.background;
    slide->SetFooter(footer, looks.footer.useBackground != 0, looks.footer.background,
                     looks.footer.align);
    slide->SetFooterFont(looks.footer.font, looks.footer.textColor);
    slide->SetHeader(header, looks.header.useBackground != 0, looks.header.background,
                     looks.header.align);
    slide->SetHeaderFont(looks.header.font, looks.header.textColor);
    // Decides how the show treats the slide: a picture waits out the delay, a video plays to its
    // end.
    slide->isImage = image;
    slide->pageIndex = page;
    // The show owns the slide from here on.
    show_->AddSlide(slide);
  }
}

// ---------------------------------------------------------------- starting

bool CSlideShowDlg::StartShow() {
  // Fills the show, passes on the options and opens it full screen. False means nothing was
  // started; with too few slides the user has been told.
  if (!show_) return false;
  // Must come before SetDelay, which raises the delay to the length of one step: with 25 frames, a
  // delay of 1 second becomes 1300 ms.
  show_->SetTransitionFrames(advancedPage_.GetQuality());
  const bool complete = BuildSlides();
  // The show cannot step with fewer than two slides. If a folder could not be listed, the message
  // names it as the likely reason.
  if (show_->GetSlideCount() < 2) {
    std::string text = resources::LoadString(kStringTooFewSlides);
    if (!complete && !unlistedFolder_.empty())
      text += "\n\n" + foundation::FormatResString(kStringFolderUnlisted, unlistedFolder_.c_str());
    ui::MessageBox(parentWidget(), text, resources::LoadString(kStringSlideShowCaption), ui::MB_OK);
    return false;
  }
  // Enough slides were found before the folder failed, so the show still runs; the user learns
  // which folder is missing and how many slides there are.
  if (!complete && !unlistedFolder_.empty())
    ui::MessageBox(parentWidget(),
                   foundation::FormatResString(kStringFolderShortfall, unlistedFolder_.c_str(),
                                               show_->GetSlideCount()),
                   resources::LoadString(kStringSlideShowCaption),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
  show_->stretchImages = advancedPage_.GetStretchImages();
  show_->stretchVideo = advancedPage_.GetStretchVideo();
  show_->autoHideControlBar = advancedPage_.GetAutoHide();
  show_->SetOrder(advancedPage_.GetDirection());
  show_->playEmbeddedAudio = advancedPage_.GetPlayAudio();
  // The page gives seconds, the show takes milliseconds.
  show_->SetDelay(basicPage_.GetDelay() * 1000);
  show_->repeat = advancedPage_.GetRepeat();
  show_->SetShowControlBar(1);
  show_->autoAdvance = basicPage_.GetAutoAdvance();
  // Kept opposite to autoAdvance because Resume sets autoAdvance from `manual`; if they disagreed,
  // the user's choice would be lost at the first start.
  show_->manual = !show_->autoAdvance;
  if (!show_->Create(nullptr)) return false;
  if (CPlayControlBar* bar = show_->Bar()) bar->SetAutoHide(show_->autoHideControlBar);
  // Showing the window runs the show's showEvent, which starts the first slide, so the settings
  // have to be complete by now.
  show_->showFullScreen();
  show_->raise();
  show_->activateWindow();
  // Esc and Space reach the show only while it has the keyboard focus.
  show_->setFocus();
  return true;
}

}  // namespace viewer
