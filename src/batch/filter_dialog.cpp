/*
 * Lets the user choose filter settings for each picture, or once for all, beside views of the
 * picture before and after. Moving between pictures stores the group's settings in the tool's
 * ItemSettings and loads those of the picture moved to. A change in the group starts a short
 * timer, and its tick starts a thread that decodes if needed and filters through a separate group.
 * The result is posted to the user-interface thread, where ShowPreview drops it if a newer request
 * exists. At most one preview thread runs, and it must be joined before the page or its groups go.
 */
#include "batch/filter_dialog.h"

#include <strings.h>

#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "batch/control_help.h"
#include "batch/exposure_tool.h"
#include "batch/exposure_wizard.h"
#include "batch/transform_and_save.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/tab_filter_sheet.h"
#include "editor/manager/filter_base.h"
#include "editor/tools/edit_view_tool.h"
#include "editor/views/edit_dib_view.h"
#include "imaging/pixel_format.h"
#include "model/dir_entry.h"
#include "platform/thread.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/ui_thread.h"

namespace batch {

namespace {

constexpr UINT kStringPreviousImage = 4118;
constexpr UINT kStringNextImage = 4119;
constexpr UINT kStringFileLabel = 4122;
constexpr UINT kStringImageLabel = 4123;
constexpr UINT kStringFilterAll = 4124;
constexpr UINT kStringTitle = 4089, kStringSubTitle = 4090;
constexpr int kHelpContext = 1000;
constexpr int kViewWidth = 240, kViewHeight = 180;
constexpr int kTrueColour = 40;

// The group's place and both views are empty labels here; the constructor registers the functions
// that make the real widgets for their ids.
ui::DialogTemplate PageTemplate() {
  using namespace ui::tpl;
  using D = CFilterDialog;
  return Template(D::kTemplateId)
      .Row(Label("", D::kGroupPlace).Stretch())
      .Row(Label("圖像:", D::kCounterLabel).Chars(16), Label("檔案:", D::kFileLabel).Chars(48))
      .Row(Label("之前"), Label("之後"))
      .Row(Label("", D::kBeforeView), Label("", D::kAfterView))
      .Row(Check(D::kSkipCheck, "略過此圖像(&S)"), Push(D::kOptionsButton, "選項(&O)..."),
           Check(D::kApplyAllCheck, "套用設定到所有選取的圖像(&A)"));
}

QWidget* MakeView(QWidget* parent) {
  auto* view = new editor::CEditDIBView(parent);
  view->SetInPreviewBar(1);
  view->setMinimumSize(kViewWidth, kViewHeight);
  return view;
}

// The 10 x 10 grey picture the group starts on, before the first picture is decoded.
std::shared_ptr<imaging::Dib> Placeholder() {
  auto dib = std::make_shared<imaging::Dib>();
  dib->Create(10, 10, 24);
  // Whole strides are filled, row padding included, and equal bytes in the three channels give
  // grey.
  if (dib->bits) std::fill_n(dib->bits, std::size_t(dib->GetStride() * 10), BYTE(0xC0));
  return dib;
}

}  // namespace

// Works on the preview thread and touches no page state. An empty path means that `shown` is
// filtered again; with a path the decoded picture takes its place. If reading or decoding fails,
// `decoded` stays null and `shown` remains the source.
PreviewImages RenderFilterPreview(const std::string& path, int boxWidth, int boxHeight,
                                  bool trueColour, const std::shared_ptr<imaging::Dib>& shown,
                                  const FilterSnapshot& settings, DetachedFilterGroup& group,
                                  const foundation::CThreadStore::CQuitThread* quit) {
  PreviewImages made;
  const auto quitting = [quit] { return quit && quit->IsQuitRequested(); };
  // A plain function pointer cannot capture, so the quit token travels as the context. Returning 0
  // stops the decoder; a null token lets it run to the end.
  const PI_ProgressFn decodeProgress = [](void* context, int32_t, int32_t) -> int32_t {
    const auto* token = static_cast<const foundation::CThreadStore::CQuitThread*>(context);
    return token && token->IsQuitRequested() ? 0 : 1;
  };
  std::shared_ptr<imaging::Dib> source = shown;
  if (!path.empty()) {
    plugins::Image picture(path.c_str());
    if (picture.ReadAllPageInfo() == plugins::kImageOk &&
        picture.SetCurrentPage(0) == plugins::kImageOk) {
      plugins::DecodeParams params;
      // The picture fitted inside the before view, a little narrower than its area.
      params.width = std::max(boxWidth - 4, 1);
      params.height = std::max(boxHeight, 1);
      params.bitsPerPixel = 24;
      params.progress = decodeProgress;
      params.progressContext = const_cast<foundation::CThreadStore::CQuitThread*>(quit);
      if (picture.DecodePage(params)) {
        std::unique_ptr<imaging::Dib> decoded = TakePagePixels(picture, 0);
        // A 16-bit picture is converted, a 24-bit one is left as it is.
        if (decoded && trueColour && decoded->GetBitCount() <= 23) {
          imaging::Dib* converted = imaging::ConvertDibFormat(decoded.get(), kTrueColour);
          // The converter may hand back the same picture; resetting to that pointer would delete
          // the picture still in use. A null result empties `decoded`, and the shown picture stays
          // the source.
          if (converted != decoded.get()) decoded.reset(converted);
        }
        if (decoded) {
          made.decoded = std::shared_ptr<imaging::Dib>(std::move(decoded));
          source = made.decoded;
        }
      }
    }
  }
  // A freshly decoded picture is still handed back when there are no settings, so the before view
  // can change without a filtered image.
  if (quitting() || !source || settings.IsEmpty()) return made;
  const imaging::DibProgressProc filterProgress = [](imaging::DibProgressContext context, int,
                                                     int) -> int {
    const auto* token = reinterpret_cast<const foundation::CThreadStore::CQuitThread*>(context);
    return token && token->IsQuitRequested() ? 0 : 1;
  };
  std::unique_ptr<imaging::Dib> filtered = group.Apply(
      settings, *source, filterProgress, reinterpret_cast<imaging::DibProgressContext>(quit), true);
  if (filtered) made.filtered = std::shared_ptr<imaging::Dib>(std::move(filtered));
  return made;
}

// What a preview job hands back: the picture it decoded (null: the shown one stays) and the
// filtered image (null: the after view stays).
struct CFilterDialog::PreviewResult {
  // The page's counter when the job began. A job numbered 4 is dropped once request 5 has been
  // made.
  unsigned generation = 0;
  int index = -1;
  // Asks for the before view and the group's histogram to be refreshed even if nothing was
  // decoded.
  bool reload = false;
  std::shared_ptr<imaging::Dib> decoded;
  std::shared_ptr<imaging::Dib> filtered;
};

CFilterDialog::CFilterDialog(BatchToolExposure& tool)
    : ui::PropertyPage(PageTemplate()), tool_(tool) {
  if (::strcasecmp(tool_.FilterName.c_str(), "EXPOSURE") == 0) {
    SetHeaderTitle(resources::LoadString(kStringTitle));
    SetHeaderSubTitle(resources::LoadString(kStringSubTitle));
  }
  // OnInitDialog adds the group's window to this layout, so the place needs one from the start.
  SetControlClass(kGroupPlace, [](QWidget* parent, const ui::ControlTemplate&) {
    auto* place = new QWidget(parent);
    auto* layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    return place;
  });
  SetControlClass(kBeforeView, [](QWidget* p, const ui::ControlTemplate&) { return MakeView(p); });
  SetControlClass(kAfterView, [](QWidget* p, const ui::ControlTemplate&) { return MakeView(p); });
  tool_.ItemSettings.clear();
  // One entry for each picture, all without settings; a negative count gives an empty list.
  tool_.ItemSettings.resize(std::size_t(std::max(tool_.GetItemCount(), 0)));
  // Lets the progress page stop this page's preview before the run.
  tool_.SettingsPage = this;
}

CFilterDialog::~CFilterDialog() {
  // The preview thread uses this page and previewGroup_, so it is joined before anything is torn
  // down.
  StopPreview();
  ReleaseTool();
  // The window first: it hands the group's pages back before the group goes.
  delete groupWindow_;
  groupWindow_ = nullptr;
  // Cleared only if it still points to this page's group, and before that group is destroyed.
  if (tool_.FilterGroup == group_.get()) tool_.FilterGroup = nullptr;
  group_.reset();
  if (tool_.SettingsPage == this) tool_.SettingsPage = nullptr;
}

// The skip box has no handler; StoreCurrentItem reads it when the user moves on.
const ui::MessageMap& CFilterDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CFilterDialog>(ui::Dialog::BaseMap())
                              .Command(kApplyAllCheck, &CFilterDialog::OnApplyAll)
                              .Command(kOptionsButton, &CFilterDialog::OnOptions)
                              .Command(ui::ID_HELP, &CFilterDialog::OnHelp)
                              .Message(ui::WM_HELP, &CFilterDialog::OnHelpInfo)
                              .Timer(&CFilterDialog::OnTimer);
  return map;
}

LRESULT CFilterDialog::OnHelpInfo(WPARAM, LPARAM info) {
  // The page's own controls and those of the exposure group it hosts, whose pages leave F1
  // to the page around them.
  static const std::vector<DWORD> table = ControlHelpTable(
      {{kSkipCheck, 1001}, {kOptionsButton, 1002}, {kApplyAllCheck, 1003}, {26507, 1004},
       {26509, 1005},      {26508, 1006},          {26351, 1104},          {26393, 1105},
       {26394, 1106},      {26496, 1007},          {26352, 1204},          {26354, 1205},
       {26356, 1206},      {26350, 1304},          {26349, 1305},          {26389, 1305},
       {26313, 1306},      {26319, 1307},          {26323, 1308},          {26326, 1309},
       {26328, 1310},      {26359, 1311},          {26360, 1312},          {26361, 1313},
       {26362, 1315},      {26430, 1316},          {26492, 1404},          {26497, 1405},
       {26491, 1406},      {26495, 1408}});
  return ShowControlHelpTopic(this, tool_.HelpFile, table, info);
}

bool CFilterDialog::OnInitDialog() {
  ui::PropertyPage::OnInitDialog();
  before_ = dynamic_cast<editor::CEditDIBView*>(GetDlgItem(kBeforeView));
  after_ = dynamic_cast<editor::CEditDIBView*>(GetDlgItem(kAfterView));
  if (!before_ || !after_) return false;
  // In place before the group is set up, so that GetImage has a picture to return if the group
  // asks.
  tool_.CurrentImage = Placeholder();

  // Changes reported while the group is being built start no timer; LoadCurrentItem below starts
  // the first preview.
  suppressPreviews_ = true;
  group_ = MakeFilterGroup(tool_.FilterName);
  tool_.FilterGroup = group_.get();
  // The preview thread filters through this group, so the visible one stays with the
  // user-interface thread.
  previewGroup_ = std::make_unique<DetachedFilterGroup>(tool_.FilterName);
  if (group_) {
    group_->Initialize(&filterInfo_, this);
    QWidget* place = GetDlgItem(kGroupPlace);
    QWidget* window = nullptr;
    group_->CreateWindow(place, &window);
    if (window) {
      groupWindow_ = window;
      if (place && place->layout()) place->layout()->addWidget(window);
      window->setFocusPolicy(Qt::TabFocus);
      window->show();
    }
  }
  suppressPreviews_ = false;
  CheckDlgButton(kApplyAllCheck, tool_.ApplyToAll);
  LoadCurrentItem();
  return true;
}

// The sheet's buttons are shared by its pages, so their texts and states are set again each time
// this page is shown.
bool CFilterDialog::OnSetActive() {
  const bool result = ui::PropertyPage::OnSetActive();
  UpdateButtons();
  return result;
}

void CFilterDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kApplyAllCheck, tool_.ApplyToAll);
}

// ---------------------------------------------------------------- pictures and buttons

void CFilterDialog::UpdateButtons() {
  ui::PropertySheet* sheet = GetSheet();
  const int count = tool_.GetItemCount();
  const bool all = IsDlgButtonChecked(kApplyAllCheck) != 0;
  // With 3 pictures, index 2 is the last, and Next then reads as the command that filters them
  // all.
  const bool last = currentIndex_ >= count - 1;
  if (sheet) {
    sheet->ShowButton(ui::ID_WIZBACK, true);
    sheet->SetButtonText(ui::ID_WIZBACK, resources::LoadString(kStringPreviousImage));
    // One set of settings serves every picture, so there is no going back and Next leads straight
    // to the run.
    if (all) {
      sheet->SetWizardButtons(ui::PSWIZB_NEXT);
      sheet->SetButtonText(ui::ID_WIZNEXT, resources::LoadString(kStringFilterAll));
    } else {
      sheet->SetWizardButtons(ui::PSWIZB_NEXT | (currentIndex_ > 0 ? ui::PSWIZB_BACK : 0));
      sheet->SetButtonText(ui::ID_WIZNEXT,
                           resources::LoadString(last ? kStringFilterAll : kStringNextImage));
    }
  }
  // LoadCurrentItem calls this method first and then restores the stored mark; the other order
  // would lose it.
  CheckDlgButton(kSkipCheck, 0);
  EnableDlgItem(kSkipCheck, !all);
}

void CFilterDialog::LoadCurrentItem() {
  UpdateButtons();
  if (currentIndex_ < 0 || currentIndex_ >= int(tool_.ItemSettings.size())) return;
  BatchToolExposure::ItemSetting& item = tool_.ItemSettings[std::size_t(currentIndex_)];
  if (item.settings && group_) {
    // Selecting a page and reading settings can report changes; they are held back because one
    // preview is started below anyway.
    suppressPreviews_ = true;
    // The page is selected before the settings are read, as they were written from that page. A
    // page of -1 means none was stored.
    if (item.page >= 0 && item.page != CurrentPageIndex(*group_)) group_->SelectPage(item.page);
    group_->ReadSettings(item.settings.get());
    suppressPreviews_ = false;
    CheckDlgButton(kSkipCheck, item.skip);
  } else if (!item.settings) {
    // The group keeps its present settings for a picture not seen before.
    item.settings = std::make_unique<editor::SettingsBlob>();
  }
  StartPreview(true);
}

// Overwrites the picture's entry with what the group and the skip box show now, so it must run
// before currentIndex_ changes.
void CFilterDialog::StoreCurrentItem() {
  if (currentIndex_ < 0 || currentIndex_ >= int(tool_.ItemSettings.size())) return;
  BatchToolExposure::ItemSetting& item = tool_.ItemSettings[std::size_t(currentIndex_)];
  if (!item.settings) item.settings = std::make_unique<editor::SettingsBlob>();
  if (group_) {
    group_->WriteSettings(item.settings.get());
    item.page = CurrentPageIndex(*group_);
  }
  item.skip = IsDlgButtonChecked(kSkipCheck) ? 1 : 0;
}

// Returning -1 keeps the wizard on this page, 0 lets it go on. With 3 pictures and separate
// settings, indexes 0 and 1 step to the next picture and return -1; index 2 falls through and
// returns 0. With one setting for all, the first press goes on.
LRESULT CFilterDialog::OnWizardNext() {
  // Brings ApplyToAll up to date from the check box before it is tested below.
  UpdateData(true);
  StoreCurrentItem();
  if (tool_.ApplyToAll) {
    if (!tool_.CommonSettings) tool_.CommonSettings = std::make_unique<editor::SettingsBlob>();
    if (group_) {
      group_->WriteSettings(tool_.CommonSettings.get());
      tool_.CommonPage = CurrentPageIndex(*group_);
    }
  } else if (currentIndex_ < tool_.GetItemCount() - 1) {
    ++currentIndex_;
    LoadCurrentItem();
    return -1;
  }
  SavePresets();
  // The run must not meet a preview still filtering.
  StopPreview();
  return 0;
}

// Back moves between pictures only and never leaves the page.
LRESULT CFilterDialog::OnWizardBack() {
  MoveBack();
  return -1;
}

void CFilterDialog::MoveBack() {
  if (currentIndex_ <= 0) return;
  StoreCurrentItem();
  --currentIndex_;
  LoadCurrentItem();
}

void CFilterDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace) {
    // Backspace acts as Back, which is not offered while one setting serves all. The key is
    // consumed either way.
    if (!IsDlgButtonChecked(kApplyAllCheck)) MoveBack();
    event->accept();
    return;
  }
  ui::PropertyPage::keyPressEvent(event);
}

void CFilterDialog::OnApplyAll() {
  tool_.ApplyToAll = IsDlgButtonChecked(kApplyAllCheck) ? 1 : 0;
  UpdateButtons();
}

void CFilterDialog::OnOptions() {
  CFilterOptionsDialog dialog(tool_, this);
  dialog.DoModal();
}

void CFilterDialog::OnHelp() {
  ui::HtmlHelp(this, tool_.HelpFile, ui::HH_HELP_CONTEXT, kHelpContext);
}

// ---------------------------------------------------------------- previews

void CFilterDialog::OnTimer(UINT id) {
  if (id != kPreviewTimer) return;
  // The timer would tick again otherwise; killing it gives one preview for a burst of changes.
  KillTimer(kPreviewTimer);
  if (group_) StartPreview(false);
}

// Asks the running job to quit, then blocks until its thread has ended; without a job it only
// clears the timer. A result already posted is not withdrawn, and the generation check in
// ShowPreview deals with it once a new request is made.
void CFilterDialog::StopPreview() {
  KillTimer(kPreviewTimer);
  previewThreads_.QuitAll(false);
  if (previewThread_) {
    previewThread_->Join();
    previewThread_.reset();
  }
}

void CFilterDialog::StartPreview(bool reload) {
  const int count = tool_.GetItemCount();
  if (currentIndex_ >= count || !previewGroup_) return;
  // One job at a time: the running one quits at its next progress call and is waited for.
  StopPreview();
  ++generation_;
  ++jobsStarted_;

  auto job = std::make_shared<PreviewResult>();
  job->generation = generation_;
  job->index = currentIndex_;
  job->reload = reload;
  std::string path;
  // If the current picture is already shown, the path stays empty and the job filters CurrentImage
  // again without decoding.
  const bool decode = currentIndex_ != shownIndex_;
  if (decode)
    if (DirEntryRefCountPtr item = tool_.GetItem(currentIndex_))
      item->GetLocalPath(path, true, nullptr, 0);
  // Taken here on the user-interface thread, so the job never reads the visible group.
  const FilterSnapshot settings = group_ ? FilterSnapshot::Take(*group_) : FilterSnapshot{};
  // The job holds its own reference, so replacing CurrentImage cannot free the picture under it.
  std::shared_ptr<imaging::Dib> image = tool_.CurrentImage;
  int boxWidth = before_ ? before_->width() : kViewWidth;
  int boxHeight = before_ ? before_->height() : kViewHeight;
  // A view narrower than the minimum counts as 240 wide, which makes the decoder's width 236.
  if (boxWidth < kViewWidth) boxWidth = kViewWidth;
  if (boxHeight < kViewHeight) boxHeight = kViewHeight;
  const bool exposure = ::strcasecmp(tool_.FilterName.c_str(), "exposure") == 0;

  foundation::CThreadStore::Token token(new foundation::CThreadStore::CQuitThread);
  // A raw pointer is enough, because the thread is joined before previewGroup_ is destroyed.
  DetachedFilterGroup* group = previewGroup_.get();
  auto run = [this, job, token, path, settings, image, boxWidth, boxHeight, exposure,
              group]() -> DWORD {
    const int live = ++liveJobs_;
    int most = mostJobs_.load();
    // Raises the recorded maximum without a lock. A failed exchange reloads `most`, and the loop
    // ends once it is no lower than `live`.
    while (live > most && !mostJobs_.compare_exchange_weak(most, live)) {
    }
    PreviewImages made = RenderFilterPreview(path, boxWidth, boxHeight, exposure, image, settings,
                                             *group, token.Get());
    job->decoded = std::move(made.decoded);
    job->filtered = std::move(made.filtered);
    if (!token->IsQuitRequested()) ui::PostToUiThread(this, [this, job] { ShowPreview(job); });
    token->Unregister();
    --liveJobs_;
    return 0;
  };
  // Created suspended, so that the token is registered under the thread's id before the job can
  // unregister it.
  previewThread_ = platform::Thread::Create(std::move(run), true);
  if (!previewThread_) return;
  previewThreads_.Add(token, previewThread_->Id());
  previewThread_->Resume();
}

void CFilterDialog::ShowPreview(const std::shared_ptr<PreviewResult>& result) {
  // A later request has replaced this one.
  if (!result || result->generation != generation_) return;
  if (result->decoded) {
    // Both the picture and its histogram change here; the histogram is known only by the picture's
    // address, which a later picture could reuse.
    tool_.CurrentImage = result->decoded;
    histogram_.Clear();
    histogramOf_ = nullptr;
    // Moves only after a successful decode, so a picture that failed is tried again at the next
    // preview.
    shownIndex_ = result->index;
    std::string name;
    if (DirEntryRefCountPtr item = tool_.GetItem(result->index)) name = item->GetName();
    SetDlgItemText(kFileLabel, resources::LoadString(kStringFileLabel) + " " + name);
    SetDlgItemText(kCounterLabel, resources::LoadString(kStringImageLabel) + " " +
                                      std::to_string(result->index + 1) + "/" +
                                      std::to_string(tool_.GetItemCount()));
  }
  if ((result->reload || result->decoded) && before_) {
    // The view gets a plain pointer, and tool_.CurrentImage keeps the picture alive for it.
    before_->SetImage(tool_.CurrentImage.get(), true);
    if (group_) group_->UpdateHistogram(tool_.CurrentImage.get());
  }
  if (result->filtered && after_) {
    // The member keeps the filtered picture alive while the after view shows it.
    afterImage_ = result->filtered;
    after_->SetImage(afterImage_.get(), true);
  }
  ++previewsShown_;
}

// ---------------------------------------------------------------- IFilterCB

int CFilterDialog::OnSettingsChanged(int) {
  if (suppressPreviews_) return 1;
  // Swallows a single change report and then clears itself.
  if (ignoreNextChange_) {
    ignoreNextChange_ = false;
    return 1;
  }
  // Setting the timer again restarts the delay, so dragging a slider gives a preview only after a
  // pause.
  SetTimer(kPreviewTimer, kPreviewDelayMs);
  return 1;
}

imaging::Dib* CFilterDialog::GetImage(int) {
  return tool_.CurrentImage.get();
}

// The former tool is released first, so it is gone even when the new one is refused. Only the
// three kinds tested below are accepted; others return 0.
int CFilterDialog::SelectTool(editor::ToolGuid guid) {
  ReleaseTool();
  if (!before_) return 0;
  if (guid != editor::kColorSelectToolGuid && guid != editor::kRedeyeToolGuid &&
      guid != editor::kCropToolGuid)
    return 0;
  editTool_ = editor::CreateEditViewTool(guid);
  return editTool_ ? before_->SetTool(editTool_.get()) : 0;
}

editor::CEditViewTool* CFilterDialog::GetTool() {
  return before_ ? before_->GetTool() : nullptr;
}

void CFilterDialog::ReleaseTool() {
  // The view lets go of the tool before it is destroyed.
  if (before_) before_->SetTool(nullptr);
  editTool_.reset();
}

void CFilterDialog::SetFilterState(editor::FilterInfo, int) {
  if (!group_) return;
  const std::string key = group_->GetPresetKeyName().substr(0, 299);
  // The defaults are used when no presets can be loaded under the key, which is cut to 299
  // characters.
  if (!group_->LoadPresets(key)) group_->LoadDefaultPresets();
  if (histogramPending_) {
    histogramPending_ = false;
    group_->UpdateHistogram(tool_.CurrentImage.get());
  }
}

void CFilterDialog::SavePresets() {
  // Makes the next SetFilterState call send the group the current picture's histogram, once.
  histogramPending_ = true;
  if (group_) group_->SavePresets();
}

// Keeps one histogram, known by its picture's address, and computes it again only for another
// picture; null stands for the current one. The result points into this page and changes with the
// next picture asked about.
imaging::DibHistogram* CFilterDialog::GetHistogram(const imaging::Dib* dib) {
  if (!dib) dib = tool_.CurrentImage.get();
  if (!dib) return nullptr;
  if (histogramOf_ != dib) {
    histogram_.Clear();
    // Forgotten before the computation, so a failure leaves no histogram tied to the wrong
    // picture.
    histogramOf_ = nullptr;
    if (!histogram_.Compute(dib)) return nullptr;
    histogramOf_ = dib;
  }
  return &histogram_;
}

// Computes afresh even for the same address, which GetHistogram would not do; null just empties
// the stored histogram.
void CFilterDialog::SetHistogramSource(const imaging::Dib* dib) {
  histogram_.Clear();
  histogramOf_ = nullptr;
  if (dib && histogram_.Compute(dib)) histogramOf_ = dib;
}

}  // namespace batch
