#include "trees/dialogs/file_operation_progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>

#include "app/settings/options.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "model/file_operations.h"
#include "resources/strings.h"
#include "trees/dialogs/replace_confirmation.h"
#include "ui/controls/slider.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"

namespace trees {

namespace {

constexpr UINT kStringCopyingFile = 1130;
constexpr UINT kStringMovingFile = 1131;
constexpr UINT kStringDeletingFile = 1132;
constexpr UINT kStringLinkingFile = 1133;
constexpr UINT kStringFilesLeft = 1134;
constexpr UINT kStringCopyCaption = 1135;
constexpr UINT kStringMoveCaption = 1136;
constexpr UINT kStringUnexplainedError = 1138;
constexpr UINT kStringApplicationName = 2;

using Dlg = CFileOperationProgressDlg;

ui::DialogTemplate ProgressTemplate() {
  using namespace ui::tpl;
  return Template(Dlg::kTemplateId, "移動/複製檔案中")
      .Row(Label("", Dlg::kActionTextId).Lines(3).Chars(50).Stretch())
      .Row(Progress(Dlg::kFileBarId).Stretch())
      .Row(Label("從:"), Label("", Dlg::kFromTextId).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Label("到:"), Label("", Dlg::kToTextId).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Label("", Dlg::kFilesLeftId).Stretch())
      .Row(Progress(Dlg::kOverallBarId).Stretch())
      .Row(Make(ui::ControlKind::Stretch, ui::IDC_STATIC).Stretch(),
           Push(UINT(ui::IDCANCEL), "取消"));
}

// The folder's own name, trailing separators aside.
std::string FolderName(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return std::string(foundation::GetFileNamePart(folder));
}

// A bar holds ints: a 64-bit position and range are scaled down together.
void SetBar(ui::ProgressCtrl* bar, std::uint64_t position, std::uint64_t range) {
  if (!bar) return;
  std::uint64_t divisor = 1;
  while (range / divisor > std::uint64_t(INT_MAX)) divisor *= 2;
  const int top = int(range / divisor);
  int lo = 0, hi = 0;
  bar->GetRange(lo, hi);
  if (lo != 0 || hi != top) bar->SetRange32(0, top);
  bar->SetPos(int(std::min(position, range) / divisor));
}

std::string SystemText(int error) {
  std::array<char, 512> buffer{};
  // The GNU form answers the text, in the buffer or a static one.
  const char* text = ::strerror_r(error, buffer.data(), buffer.size());
  return text ? std::string(text) : std::string();
}

}  // namespace

// The window of the dialog: its buttons, Escape and the close box only raise the flag.
class CFileOperationProgressWnd : public ui::Dialog {
 public:
  CFileOperationProgressWnd(CFileOperationProgressDlg* dialog, QWidget* parent)
      : ui::Dialog(ProgressTemplate(), parent), dialog_(dialog) {}

  bool OnInitDialog() override {
    ui::Dialog::OnInitDialog();
    if (dialog_->GetOperation() == int(FileOperationKind::Rename)) return true;
    foundation::CenterWindowOnParent(this, parentWidget());
    SetTimer(Dlg::kShowTimer, Dlg::kShowDelayMs);
    setWindowTitle(QString::fromStdString(resources::LoadString(
        dialog_->GetOperation() == int(FileOperationKind::Copy) ? kStringCopyCaption
                                                                : kStringMoveCaption)));
    return true;
  }
  void OnOK() override { dialog_->SetCancelled(); }
  void OnCancel() override { dialog_->SetCancelled(); }

  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<CFileOperationProgressWnd>(ui::Dialog::BaseMap())
                                .Timer(&CFileOperationProgressWnd::OnTimer);
    return map;
  }

 private:
  void OnTimer(UINT id) {
    if (id != Dlg::kShowTimer) return;
    KillTimer(id);
    if (!isVisible()) show();
  }

  CFileOperationProgressDlg* dialog_;
};

CFileOperationProgressDlg::CFileOperationProgressDlg() = default;

CFileOperationProgressDlg::~CFileOperationProgressDlg() {
  Destroy();
}

ui::Dialog* CFileOperationProgressDlg::GetWindow() const {
  return window_.data();
}

bool CFileOperationProgressDlg::Create(HWND owner, int operation, DataManager* hub,
                                       app::COptions* options) {
  options_ = options;
  operation_ = operation;
  hub_ = hub;
  int collide = 0;
  if (options_) collide = options_->GetMoveCopyOptions().Access().Get()->collideAction;
  replaceAll_ = collide == 2;
  renameAll_ = collide == 1;
  skipAll_ = collide == 3;
  ui::Window* ownerWindow = owner ? ui::Window::FromHandle(owner) : nullptr;
  QWidget* ownerWidget = ownerWindow ? ownerWindow->GetWidget() : nullptr;
  if (ownerWidget) ownerWidget = ownerWidget->window();
  owner_ = ownerWidget;
  window_ = new CFileOperationProgressWnd(this, ownerWidget);
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  // Nothing else of the program takes input while the operation runs on this stack.
  window_->setWindowModality(Qt::ApplicationModal);
  if (owner_) {
    ownerWasEnabled_ = owner_->isEnabled();
    owner_->setEnabled(false);
  }
  // Disabling the owner reaches its child windows too; this one must stay usable.
  window_->setEnabled(true);
  if (!window_->Create(ownerWidget)) return false;
  // The texts keep the places the first layout gave them, as a dialog's static texts do: a
  // new file name then repaints its line without laying the whole window out again, which
  // costs more than copying a small file.
  // They show file and folder names as they are: a name that looks like markup is not
  // rendered as markup.
  for (UINT id : {kActionTextId, kFromTextId, kToTextId, kFilesLeftId})
    if (QWidget* text = window_->GetDlgItem(id)) {
      text->setFixedSize(text->size());
      if (auto* label = qobject_cast<QLabel*>(text)) label->setTextFormat(Qt::PlainText);
    }
  return true;
}

void CFileOperationProgressDlg::Destroy() {
  if (window_) window_->setUpdatesEnabled(true);
  if (owner_ && ownerWasEnabled_) owner_->setEnabled(true);
  ownerWasEnabled_ = false;
  if (window_) {
    CFileOperationProgressWnd* window = window_.data();
    window_ = nullptr;
    window->hide();
    delete window;
  }
}

int CFileOperationProgressDlg::Callback(void* dialog, int /*kind*/, void* record) {
  if (!dialog || !record) return 0;
  return static_cast<CFileOperationProgressDlg*>(dialog)->OnCallback(
      *static_cast<FileOperationProgress*>(record));
}

bool CFileOperationProgressDlg::PumpMessages(bool fileStart) {
  if (cancelled_) return false;
  const auto now = std::chrono::steady_clock::now();
  // Every file starts with a pump, so a Cancel pressed during one file stops the next from
  // starting; within a large file's chunks a pump now and then keeps Cancel felt at once
  // without asking the event loop for every chunk.
  if (!fileStart && now - lastPump_ < kPumpInterval) return true;
  lastPump_ = now;
  // The window is repainted a few times a second, not for every file and chunk: painting
  // would cost more than copying a small file. Input and timers are handled at every pump.
  if (window_) {
    const bool paint = now - lastPaint_ >= kPaintInterval;
    if (paint) lastPaint_ = now;
    // The bars move while updates are still off: enabling them repaints the window once in
    // the pump below, where a bar moved with updates on would repaint itself at once too.
    if (paint) ApplyBars();
    if (window_->updatesEnabled() != paint) window_->setUpdatesEnabled(paint);
  }
  // The window is modal for the program: what arrives now is its own input, its timers and
  // the repaints of every window.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return cancelled_ == 0;
}

int CFileOperationProgressDlg::OnCallback(FileOperationProgress& record) {
  if (!PumpMessages(record.kind != 0 || record.bytesDone == 0)) return 0;
  // A question shows over the window: its bars tell where the operation stands, and the
  // window paints while the question waits (the pump may have left its updates off).
  if (record.kind != 0) {
    ApplyBars();
    if (window_) window_->setUpdatesEnabled(true);
  }
  switch (record.kind) {
    case 0:
      ShowProgress(record);
      return 2;
    case 1:
      return AskAboutTakenName(record);
    case 2:
      return AskAboutError(record);
    default:
      return cancelled_ ? 0 : 2;
  }
}

void CFileOperationProgressDlg::ShowProgress(const FileOperationProgress& record) {
  if (!window_) return;
  bars_.filePosition = record.bytesDone;
  bars_.fileRange = record.bytesTotal;
  bars_.overallPosition = std::uint64_t(std::max(record.position, 0));
  bars_.overallRange = std::uint64_t(std::max(record.range, 0));
  barsPending_ = true;
  if (window_->updatesEnabled()) ApplyBars();
  if (record.item.get() == shownItem_) return;  // the texts describe this item already
  shownItem_ = record.item.get();
  UINT action = kStringCopyingFile;
  switch (FileOperationKind(operation_)) {
    case FileOperationKind::Move:
      action = kStringMovingFile;
      break;
    case FileOperationKind::CreateShortcut:
      action = kStringLinkingFile;
      break;
    case FileOperationKind::Delete:
      action = kStringDeletingFile;
      break;
    default:
      break;
  }
  std::string name, folder;
  if (record.item) {
    name = record.item->GetDisplayName();
    if (FolderPtr parent = record.item->GetParentFolder()) folder = parent->GetDisplayName();
  }
  window_->SetDlgItemText(kActionTextId, resources::LoadString(action) + name);
  window_->SetDlgItemText(kFromTextId, folder);
  if (!record.targetFolder.empty())
    window_->SetDlgItemText(kToTextId, FolderName(record.targetFolder));
  window_->SetDlgItemText(
      kFilesLeftId,
      foundation::FormatResString(kStringFilesLeft, record.filesTotal - record.filesDone));
}

void CFileOperationProgressDlg::ApplyBars() {
  if (!window_ || !barsPending_) return;
  barsPending_ = false;
  SetBar(window_->GetDlgItem<ui::ProgressCtrl>(kFileBarId), bars_.filePosition, bars_.fileRange);
  SetBar(window_->GetDlgItem<ui::ProgressCtrl>(kOverallBarId), bars_.overallPosition,
         bars_.overallRange);
}

int CFileOperationProgressDlg::AskAboutTakenName(FileOperationProgress& record) {
  if (skipAll_) return -1;
  if (replaceAll_) return 2;
  if (!record.targetName) return -1;
  std::string& targetName = *record.targetName;
  const std::string taken = targetName;
  const std::string target = foundation::CombinePath(record.targetFolder, targetName);
  if (renameAll_ || foundation::PathExists(target)) {
    int separator = '_';
    if (options_) separator = options_->GetFileOperationOptions().Access().Get()->renameSeparator;
    const std::string free = foundation::MakeUniqueFileName(target, char(separator));
    if (!free.empty()) {
      targetName = foundation::GetFileNamePart(free);
      if (renameAll_) return 2;
    }
  }
  std::string proposedPath = record.targetFolder;
  int applyToAll = 0;
  const int answer = ShowReplaceConfirmation(window_.data(), record.item, proposedPath, taken,
                                             targetName, &applyToAll, hub_, options_);
  switch (answer) {
    case kReplaceAbort:
      cancelled_ = 1;
      return 0;
    case kReplaceReplace:
      // The very name found taken: only this answer overwrites.
      targetName = taken;
      replaceAll_ = applyToAll;
      return 2;
    case kReplaceSkip:
      skipAll_ = applyToAll;
      return -1;
    case kReplaceRenameIncoming:
      targetName = foundation::GetFileNamePart(proposedPath);
      renameAll_ = applyToAll;
      return 2;
    default:
      return -1;
  }
}

int CFileOperationProgressDlg::AskAboutError(const FileOperationProgress& record) {
  // Every failure is told and asked about: going on silently would report it as done.
  std::string text;
  if (record.errorCode == kFileOperationSystemError && record.systemError != 0)
    text = SystemText(record.systemError);
  if (text.empty()) text = resources::LoadString(kStringUnexplainedError);
  const std::string name = record.item ? record.item->GetDisplayName() : std::string();
  const int answer = ui::MessageBox(
      window_.data(), "\"" + name + "\": " + text, resources::LoadString(kStringApplicationName),
      ui::MB_ABORTRETRYIGNORE | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2);
  switch (answer) {
    case ui::IDABORT:
      cancelled_ = 1;
      return 0;
    case ui::IDRETRY:
      return 1;
    case ui::IDIGNORE:
      return -1;
    default:
      return cancelled_ ? 0 : -1;
  }
}

void RegisterFileOperationProgressDlg() {
  FileOperationProgressDlgFactory() = [] {
    return std::unique_ptr<::CFileOperationProgressDlg>(new CFileOperationProgressDlg());
  };
}

}  // namespace trees
