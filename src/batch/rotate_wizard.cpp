/*
 * Shows the rotate wizard: a page to choose operations with a live preview, a progress page that
 * runs the work, and a finish page. The pages share one BatchToolRotate and write the user's
 * choices straight into it. The first page steps through the pictures itself: LoadItem brings a
 * picture's record into the tool's current fields, SaveItemOperation puts it back, and the sheet
 * moves on only after the last picture or with one choice for all. Previews are decoded on a
 * worker thread and handed back to the user-interface thread, where a generation number discards
 * late ones.
 */
#include "batch/rotate_wizard.h"

#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

#include "batch/batch_run.h"
#include "batch/rotate_tool.h"
#include "batch/transform_and_save.h"
#include "batch/wizard_sheet.h"
#include "foundation/controls/dib_view.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "imaging/dib.h"
#include "model/dir_entry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/ui_thread.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4114;
constexpr UINT kOperationsTitle = 4096, kOperationsSubTitle = 4097;
constexpr UINT kProgressTitle = 4100, kProgressSubTitle = 4101;
constexpr UINT kFinishTitle = 4135, kFinishSubTitle = 4134;
constexpr UINT kStringRotateAll = 4117, kStringPreviousImage = 4118, kStringNextImage = 4119;
constexpr UINT kStringFile = 4122, kStringImage = 4123;
constexpr UINT kStringChooseOperation = 4213;

// Null at the start; RunWizard passes it to ShowWizard, and RunningRotateSheet hands it out, so
// its callers must allow for null.
CWizardSheet* g_running = nullptr;

// The operation code of an operation button; 0 for another id.
int CodeOf(UINT button) {
  // The code is the button's place in kOperationButtons plus one: the first button is 1, the
  // eighth 8. Reordering that array changes what each button does to a file.
  for (int i = 0; i < 8; ++i)
    if (CBatchRotateDialog::kOperationButtons[i] == button) return i + 1;
  return 0;
}

ui::DialogTemplate OperationsTemplate() {
  using namespace ui::tpl;
  using D = CBatchRotateDialog;
  // The labels depend on the array's order as well: b[0] must stay the left turn, operation 1, and
  // b[7] the left turn with mirror, operation 8.
  const UINT* b = D::kOperationButtons;
  return Template(D::kTemplateId)
      .Row(Check(b[0], "向左轉 90°"), Check(b[1], "旋轉 180°"), Check(b[2], "向右轉 90°"),
           Check(b[3], "依 EXIF 方向"))
      .Row(Check(b[4], "左右翻轉"), Check(b[5], "上下翻轉"), Check(b[6], "向右轉並翻轉"),
           Check(b[7], "向左轉並翻轉"))
      .Row(Label("", D::kFileLabel).Chars(50))
      .Row(Group("", D::kImageGroup)
               .Row(Custom(D::kPreview, foundation::kDibViewClassName).Stretch(),
                    Label("正在載入預覽，請稍候...", D::kLoadingText)))
      .Row(Check(D::kApplyToAllCheck, "套用到所有選定圖像(&A)"),
           Check(D::kAllPagesCheck, "套用到目前圖像的所有頁面(&P)"), Stretch(),
           Push(D::kOptionsButton, "選項(&O)..."));
}

constexpr ProgressControls kProgressControls{
    CBatchRotateProgressDialog::kAllBar, CBatchRotateProgressDialog::kCurrentBar,
    CBatchRotateProgressDialog::kCountLabel, CBatchRotateProgressDialog::kFileEdit};

}  // namespace

CWizardSheet* RunningRotateSheet() {
  return g_running;
}

// ---------------------------------------------------------------- page base

CBatchRotatePage::CBatchRotatePage(ui::DialogTemplate t, BatchToolRotate& tool)
    : CBatchToolPage(std::move(t), tool, kHelpContext) {}

// ---------------------------------------------------------------- page 1: operations

CBatchRotateDialog::CBatchRotateDialog(BatchToolRotate& tool)
    : CBatchRotatePage(OperationsTemplate(), tool) {
  SetHeader(kOperationsTitle, kOperationsSubTitle);
  SetControlHelp({{4433, 5501},
                  {4434, 5502},
                  {4435, 5503},
                  {4476, 5504},
                  {4436, 5506},
                  {4437, 5505},
                  {4438, 5507},
                  {4439, 5508},
                  {kApplyToAllCheck, 5509},
                  {kAllPagesCheck, 5510},
                  {kPreview, 5511}});
}

// A std::thread destroyed while still joinable ends the program, so the destructor waits for a
// running decode.
CBatchRotateDialog::~CBatchRotateDialog() {
  JoinDecoder();
}

const ui::MessageMap& CBatchRotateDialog::GetMessageMap() const {
  // Built once, on the first call, and then shared by all instances of the page.
  static const auto map = [] {
    auto m = ui::MessageMap::For<CBatchRotateDialog>(PageMap());
    for (UINT id : kOperationButtons)
      m.CommandRange(id, id, &CBatchRotateDialog::OnOperationButton);
    m.Command(kApplyToAllCheck, &CBatchRotateDialog::OnApplyToAll)
        .Command(kAllPagesCheck, &CBatchRotateDialog::OnAllPages)
        .Command(kOptionsButton, &CBatchRotateDialog::OnOptions);
    return m;
  }();
  return map;
}

bool CBatchRotateDialog::OnInitDialog() {
  CBatchRotatePage::OnInitDialog();
  if (QWidget* preview = GetDlgItem(kPreview)) {
    preview->setMinimumSize(previewSize_, previewSize_);
    preview->hide();
  }
  // Backspace steps back through the pictures, as Back does.
  auto* back = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
  // Backspace works only while the focus is on the page or one of its children, so it does not act
  // for the sheet's other pages.
  back->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(back, &QShortcut::activated, this, [this] {
    // The same conditions under which UpdateNavButtons enables Back; a shortcut does not look at
    // the button's state by itself.
    if (ui::PropertySheet* sheet = GetSheet(); sheet && currentItem_ > 0 && !tool_.ApplyToAll)
      sheet->PressButton(ui::PSBTN_BACK);
  });
  if (!LoadItem(0)) return true;
  if (tool_.GetItemCount() <= 1) {
    CheckDlgButton(kApplyToAllCheck, 0);
    EnableDlgItem(kApplyToAllCheck, false);
  }
  return true;
}

bool CBatchRotateDialog::OnSetActive() {
  CBatchRotatePage::OnSetActive();
  UpdateNavButtons();
  return true;
}

void CBatchRotateDialog::DoDataExchange(ui::DataExchange& dx) {
  // Only this box goes through the exchange. The operation and all-pages choices are written to
  // the tool by their own handlers.
  dx.Check(kApplyToAllCheck, tool_.ApplyToAll);
}

// The turned preview if there is one, else the plain one, which covers operations 0 and 4 and a
// transform that failed. Null when no preview has been decoded. The page keeps ownership.
const imaging::Dib* CBatchRotateDialog::TransformedDib() const {
  return transformedDib_ ? transformedDib_.get() : previewDib_.get();
}

void CBatchRotateDialog::JoinDecoder() {
  if (decoder_.joinable()) decoder_.join();
}

// Makes picture `index` the current one: restores its record into the buttons and the tool, then
// starts its preview. False for an index out of range or a picture without a local path. It
// overwrites the tool's current choices, so SaveItemOperation must run first when leaving a
// picture.
bool CBatchRotateDialog::LoadItem(int index) {
  const int count = tool_.GetItemCount();
  if (index < 0 || index >= count) return false;
  currentItem_ = index;
  // Reads currentItem_, so it follows the assignment.
  UpdateNavButtons();
  const RotateItemOperation record = index < int(tool_.ItemOperations.size())
                                         ? tool_.ItemOperations[std::size_t(index)]
                                         : RotateItemOperation{};
  for (UINT id : kOperationButtons) CheckDlgButton(id, CodeOf(id) == record.Operation ? 1 : 0);
  // The choice is the picture's own even before (or without) a preview.
  tool_.CurrentOperation = record.Operation;
  CheckDlgButton(kAllPagesCheck, record.AllPages ? 1 : 0);
  tool_.AllPages = record.AllPages;
  // Stays off until the decode has told how many pages there are; OnPreviewDecoded turns it on for
  // more than one.
  EnableDlgItem(kAllPagesCheck, false);

  const DirEntryRefCountPtr item = tool_.GetItem(index);
  std::string path;
  if (item) item->GetLocalPath(path, true, nullptr, 0);
  SetDlgItemText(kFileLabel, resources::LoadString(kStringFile) + " " + GetFileNamePart(path));
  SetDlgItemText(kImageGroup, resources::LoadString(kStringImage) + " " +
                                  std::to_string(index + 1) + "/" + std::to_string(count));
  if (path.empty()) return false;

  // The picture is decoded small on a worker; a newer request makes this one stale.
  JoinDecoder();
  const int generation = ++generation_;
  ++pending_;
  ShowDlgItem(kLoadingText, true);
  // Becomes null when the page is destroyed, so a call still queued by then finds no page and does
  // nothing. It is tested only inside the posted call, on the thread that owns the page.
  QPointer<CBatchRotateDialog> self(this);
  const int size = previewSize_;
  decoder_ = std::thread([self, path, size, generation] {
    plugins::Image image(path.c_str());
    plugins::DecodeParams params;
    // Asks for the preview's size, not the picture's, so that large files load quickly.
    params.width = size;
    params.height = size;
    std::shared_ptr<imaging::Dib> pixels;
    int pages = 0;
    // Any step that fails leaves `pixels` null and `pages` 0, and the result is posted all the
    // same, so the loading text goes away and the count of pending decodes stays right.
    if (image.ReadAllPageInfo() == plugins::kImageOk && image.SetCurrentPage(0) == 0 &&
        image.DecodePage(params)) {
      pages = image.GetPageCount();
      pixels = std::shared_ptr<imaging::Dib>(TakePagePixels(image, 0).release());
    }
    // The page joins this thread before it goes, so it is still there to be told.
    ui::PostToUiThread([self, generation, pixels, pages] {
      if (self) self->OnPreviewDecoded(generation, pixels, pages);
    });
  });
  return true;
}

void CBatchRotateDialog::OnPreviewDecoded(int generation, std::shared_ptr<imaging::Dib> pixels,
                                          int pages) {
  // Counted down for stale results as well, since every request counted it up.
  --pending_;
  // If the user moved on from request 4 to request 5, the late result of 4 stops here and neither
  // replaces the new picture's preview nor hides its loading text.
  if (generation != generation_) return;
  ShowDlgItem(kLoadingText, false);
  EnableDlgItem(kAllPagesCheck, pages > 1);
  // A picture that cannot be decoded keeps no preview; its choices still work.
  previewDib_ = std::move(pixels);
  ShowTransformed();
}

void CBatchRotateDialog::ShowTransformed() {
  // Each choice starts again from the untouched preview, so going from a left turn to a half turn
  // shows the half turn alone, not the two added up.
  transformedDib_.reset();
  // The preview is upright by its orientation already, so "upright" (4) leaves it as it is.
  const int operation = tool_.CurrentOperation;
  if (previewDib_ && operation != 0 && operation != 4)
    transformedDib_ = TransformPixels(*previewDib_, operation);
  ShowPreview();
}

void CBatchRotateDialog::ShowPreview() {
  QWidget* view = GetDlgItem(kPreview);
  if (!view) return;
  const imaging::Dib* shown = TransformedDib();
  if (!shown || shown->IsEmpty()) {
    // Clears the view before hiding it, so that it is not left with the pointers of an earlier
    // picture.
    SendDlgItemMessage(kPreview, foundation::WM_DIBVIEW_SETDIB, 0, 0);
    view->hide();
    return;
  }
  // The message carries raw pointers into a Dib that the page still owns.
  SendDlgItemMessage(kPreview, foundation::WM_DIBVIEW_SETDIB, WPARAM(shown->header),
                     LPARAM(shown->bits));
  view->show();
}

// Makes the check boxes act as a group in which none may be chosen: the others are cleared, and
// pressing the checked one again unchecks it and sets operation 0.
void CBatchRotateDialog::ApplyOperation(UINT button) {
  const bool checked = button && IsDlgButtonChecked(button) != 0;
  for (UINT id : kOperationButtons)
    if (id != button) CheckDlgButton(id, 0);
  tool_.CurrentOperation = checked ? CodeOf(button) : 0;
  ShowTransformed();
}

void CBatchRotateDialog::OnOperationButton(UINT id) {
  ApplyOperation(id);
}

void CBatchRotateDialog::SaveItemOperation() {
  UpdateData(true);
  // Only a picture that has a record is stored, but the apply-to-all choice has been read into the
  // tool by then.
  if (currentItem_ < 0 || currentItem_ >= int(tool_.ItemOperations.size())) return;
  tool_.ItemOperations[std::size_t(currentItem_)] = {tool_.CurrentOperation, tool_.AllPages};
}

// Sets the buttons from the apply-to-all box and the place in the list. With three pictures, the
// first has only Next, the second has both, and the third has both with Next labelled as the start
// of the rotation.
void CBatchRotateDialog::UpdateNavButtons() {
  ui::PropertySheet* sheet = GetSheet();
  if (!sheet) return;
  const bool all = IsDlgButtonChecked(kApplyToAllCheck) != 0;
  const int count = tool_.GetItemCount();
  sheet->ShowButton(ui::ID_WIZBACK, true);
  sheet->SetButtonText(ui::ID_WIZBACK, resources::LoadString(kStringPreviousImage));
  if (all) {
    sheet->SetWizardButtons(ui::PSWIZB_NEXT);
    sheet->SetButtonText(ui::ID_WIZNEXT, resources::LoadString(kStringRotateAll));
    return;
  }
  sheet->SetWizardButtons(currentItem_ > 0 ? ui::PSWIZB_BACK | ui::PSWIZB_NEXT : ui::PSWIZB_NEXT);
  sheet->SetButtonText(
      ui::ID_WIZNEXT,
      resources::LoadString(currentItem_ >= count - 1 ? kStringRotateAll : kStringNextImage));
}

void CBatchRotateDialog::OnApplyToAll() {
  // Stored at once, not at the next data exchange, because the Backspace shortcut reads it from
  // the tool.
  tool_.ApplyToAll = IsDlgButtonChecked(kApplyToAllCheck) ? 1 : 0;
  UpdateNavButtons();
}

void CBatchRotateDialog::OnAllPages() {
  // Changes the tool's current value only; SaveItemOperation carries it into the picture's record.
  tool_.AllPages = IsDlgButtonChecked(kAllPagesCheck) ? 1 : 0;
}

void CBatchRotateDialog::OnOptions() {
  CBatchRotateOptionsDialog dialog(tool_, this);
  dialog.DoModal();
}

// Returns 0 to let the sheet go to the progress page and -1 to stay here. Choosing picture by
// picture, each press before the last picture just loads the next one.
LRESULT CBatchRotateDialog::OnWizardNext() {
  // Must come first: LoadItem below replaces the current choices with those of the next picture.
  SaveItemOperation();
  const auto refuse = [this] {
    ui::MessageBox(this, kStringChooseOperation, kCaption, ui::MB_OK | ui::MB_ICONWARNING);
    return LRESULT(-1);
  };
  if (!tool_.ApplyToAll) {
    if (currentItem_ < tool_.GetItemCount() - 1) {
      LoadItem(currentItem_ + 1);
      return -1;
    }
    // One picture with an operation is enough. With operations 0, 3 and 0 the run starts, and
    // RotateFile reports the first and third as having nothing to do.
    for (const RotateItemOperation& record : tool_.ItemOperations)
      if (record.Operation != 0) return 0;
    return refuse();
  }
  if (tool_.CurrentOperation == 0) return refuse();
  return 0;
}

LRESULT CBatchRotateDialog::OnWizardBack() {
  if (currentItem_ > 0) {
    SaveItemOperation();
    LoadItem(currentItem_ - 1);
  }
  // Never leaves the page, as there is none before it; stepping back only changes the picture.
  return -1;
}

// ---------------------------------------------------------------- options dialog

CBatchRotateOptionsDialog::CBatchRotateOptionsDialog(BatchToolRotate& tool, QWidget* parent)
    : COutputOptionsDialog(OutputOptionsTemplate(kTemplateId, "旋轉選項", false,
                                                 {kForceCheck, "強制無損 JPEG 轉換(&L)"},
                                                 {kUsePreviousCheck, "記住並套用上次的旋轉(&U)"}),
                           tool, parent, kRotateFolderHistory, kHelpContext) {
  SetControlHelp({{kForceCheck, 5551},
                  {kReplaceRadio, 5552},
                  {kBesideRadio, 5553},
                  {kFolderRadio, 5554},
                  {kOverwriteCombo, 5555},
                  {kKeepTimeCheck, 5556},
                  {kUsePreviousCheck, 5557},
                  {kAutoCloseCheck, 5558},
                  {kSaveCheck, 5559}});
}

void CBatchRotateOptionsDialog::DoDataExchange(ui::DataExchange& dx) {
  // Decides more than the route: when forced, a JPEG with partial blocks is trimmed, and a failed
  // transform ends in a result line instead of re-encoding.
  dx.Check(kForceCheck, tool_.ForceLossless);
  COutputOptionsDialog::DoDataExchange(dx);
  // Takes effect the next time ReadSettings runs; the operations already set for this wizard stay
  // as they are.
  dx.Check(kUsePreviousCheck, tool_.UsePreviousOperation);
}

// ---------------------------------------------------------------- page 2: progress

CBatchRotateProgressDialog::CBatchRotateProgressDialog(BatchToolRotate& tool)
    : CBatchProgressPage(kTemplateId, tool, CBatchRotatePage::kHelpContext, kProgressControls,
                         kStringRotateAll),
      tool_(tool) {
  SetHeader(kProgressTitle, kProgressSubTitle);
}

void CBatchRotateProgressDialog::StartRun() {
  // Fixes the paths and the overwrite rule before Start, so no worker has to prepare them in
  // RotateFile.
  tool_.PrepareRun();
  BatchProgress::RunPlan plan;
  // The returned bool is not needed here, because RotateFile adds its own result lines and records
  // the written files.
  plan.task = [this](int index, BatchRun& run) { tool_.RotateFile(index, &run); };
  // Reads the setting when it is called, not when the plan is made.
  plan.autoClose = [this] { return tool_.AutoClose != 0; };
  progress_.Start(std::move(plan));
}

// ---------------------------------------------------------------- page 3: finish

CRotateFinishDialog::CRotateFinishDialog(BatchToolRotate& tool)
    : CBatchFinishPage(kTemplateId, tool, CBatchRotatePage::kHelpContext) {
  SetHeader(kFinishTitle, kFinishSubTitle);
  SetHideHeader(true);
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolRotate::RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                                const CDirRefTable* items, QWidget* owner) {
  // Comes before the pages are built, since they show the tool's items and choices.
  ReadSettings(keyPath, defaultFolder, items);
  // The first page's template contains a control of this class, so the class is registered before
  // that page exists.
  foundation::RegisterDibViewClass();
  CWizardSheet sheet(kCaption, owner);
  // The pages are declared after the sheet and are therefore destroyed before it, in reverse
  // order.
  CBatchRotateDialog operations(*this);
  CBatchRotateProgressDialog progress(*this);
  CRotateFinishDialog finish(*this);
  const bool finished = ShowWizard(sheet, g_running, {&operations, &progress, &finish}, [&] {
    progress.StopRun();
    StartPendingScans();
  });
  // Cancelling the wizard, or clearing the save choice, leaves the stored settings as they were.
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
