/*
 * Runs a progress window beside work that occupies the interface thread. The work reports
 * positions and pumps events; the pump lets the window repaint, the delay timer fire and Cancel
 * set a flag that the work reads from the answer. ProgressDialog owns the ProgressWindow and
 * detaches it before deleting it, so no late event calls back into it. ProgressReporter sits on
 * top and converts positions in its own start-to-end units into the dialog's sub-range.
 */
#include "foundation/controls/progress_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "foundation/util/window_helpers.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/dialog.h"

namespace foundation {

namespace {

constexpr UINT kDelayTimer = 1;
constexpr auto kPumpInterval = std::chrono::milliseconds(15);

// a x b / c rounded to the nearest, -1 for c = 0 (as the system's MulDiv).
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is taken in 64 bits, where two ints cannot overflow. Half the divisor is then
  // added away from zero before the truncating division: 10 x 1 / 4 gives (10 + 2) / 4 = 3, and
  // -10 x 1 / 4 gives (-10 - 2) / 4 = -3.
  const long long n = static_cast<long long>(a) * b;
  const long long half = std::llabs(static_cast<long long>(c)) / 2;
  const long long q =
      ((n < 0) != (c < 0)) ? (n - (n < 0 ? half : -half)) / c : (n + (n < 0 ? -half : half)) / c;
  return static_cast<int>(q);
}

std::string Cut(const std::string& text, std::size_t chars) {
  return std::string(platform::utf8::Left(text, chars));
}

ui::DialogTemplate ProgressTemplate(UINT id) {
  using namespace ui::tpl;
  auto t = Template(id, "進度").Font(ui::kShellDialogFace, 8).MinWidth(40);
  auto frame = Column();
  // Both layouts use the same ids for the main text and the bar, so SetText and SetPos need not
  // know which is in use. Only this one has the second label, which SetSubText looks for.
  if (id == kProgressTemplateTwoLines) {
    frame.Row(Label("", kProgressTextId).Style(ui::SS_ENDELLIPSIS));
    frame.Row(Label("", kProgressSubTextId).Style(ui::SS_PATHELLIPSIS));
  } else {
    frame.Row(Label("", kProgressTextId).Lines(3));
  }
  frame.Row(Progress(kProgressBarId));
  t.Row(frame);
  t.Row(Stretch(), Push(ui::IDCANCEL, "取消"), Stretch());
  return t;
}

}  // namespace

// The window of a ProgressDialog: a modeless dialog with the delay timer and Cancel.
class ProgressWindow : public ui::Dialog {
 public:
  ProgressWindow(ProgressDialog* owner, UINT templateId)
      : ui::Dialog(ProgressTemplate(templateId), nullptr), owner_(owner) {
    setModal(false);
  }
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map =
        ui::MessageMap::For<ProgressWindow>(ui::Dialog::BaseMap()).Timer(&ProgressWindow::OnTimer);
    return map;
  }
  // Keeps the window hidden while the show delay runs, whatever asks to show it.
  void setVisible(bool visible) override {
    if (visible && holdHidden_) return;
    ui::Dialog::setVisible(visible);
  }
  void SetHoldHidden(bool hold) { holdHidden_ = hold; }
  // Called before the window is torn down; the handlers below test owner_ for null because of it.
  void Detach() { owner_ = nullptr; }

 protected:
  void OnCancel() override {
    // The timer goes first, so that a pending delay cannot show the window again after Cancel. The
    // work itself is not interrupted: it sees the flag at its next check.
    KillTimer(kDelayTimer);
    if (owner_) owner_->OnCancelClicked();
    EndDialog(ui::IDCANCEL);
  }
  void OnOK() override {}  // Enter does not end a progress window

 private:
  void OnTimer(UINT id) {
    if (id != kDelayTimer) return;
    // The timer repeats until killed, and the delay is meant to elapse once.
    KillTimer(kDelayTimer);
    if (owner_) owner_->OnDelayElapsed();
  }

  ProgressDialog* owner_;
  bool holdHidden_ = false;
};

void RegisterProgressTemplates() {
  // Ids already registered are skipped, so each Create can call this again.
  for (UINT id : {kProgressTemplateOneLine, kProgressTemplateTwoLines})
    if (!ui::FindDialogTemplate(id))
      ui::RegisterDialogTemplate(id, [id] { return ProgressTemplate(id); });
}

ProgressDialog::ProgressDialog() = default;

ProgressDialog::~ProgressDialog() {
  Destroy();
}

bool ProgressDialog::Create(QWidget* owner, int delayMs, bool twoLines) {
  // The same object can serve several operations: the previous window goes, and the cancel flag,
  // position and sub-range start afresh.
  Destroy();
  RegisterProgressTemplates();
  cancelled_ = 0;
  owner_ = owner;
  delayMs_ = std::max(0, delayMs);
  position_ = 0;
  range_ = 100;
  subLow_ = subHigh_ = subTotal_ = 0;
  dialog_ =
      new ProgressWindow(this, twoLines ? kProgressTemplateTwoLines : kProgressTemplateOneLine);
  // Set before the window is created, so that nothing in the creation can show it ahead of the
  // delay.
  dialog_->SetHoldHidden(true);
  dialog_->Create(nullptr);
  dialog_->adjustSize();
  if (owner_ && owner_->window()->windowHandle()) {
    // winId() forces the native window into being; without it windowHandle() could still be null
    // and the tie to the owner's window would be lost.
    dialog_->winId();
    if (dialog_->windowHandle())
      dialog_->windowHandle()->setTransientParent(owner_->window()->windowHandle());
  }
  CenterWindowOnParent(dialog_, owner_ ? owner_->window() : nullptr);
  if (auto* bar = dialog_->GetDlgItem<ui::ProgressCtrl>(kProgressBarId)) bar->SetRange32(0, range_);
  if (delayMs_ > 0) {
    Hide();
    // Painted at once, since the work that follows may not return to the event loop for a while.
    if (owner_) owner_->repaint();
    dialog_->SetTimer(kDelayTimer, UINT(delayMs_));
  } else {
    Show();
  }
  lastPump_ = std::chrono::steady_clock::now();
  return true;
}

QWidget* ProgressDialog::GetWindow() const {
  return dialog_;
}

bool ProgressDialog::IsShown() const {
  return dialog_ && dialog_->isVisible();
}

void ProgressDialog::SetTitle(const std::string& text) {
  if (dialog_) dialog_->setWindowTitle(QString::fromStdString(text));
}

void ProgressDialog::SetTitleFromId(UINT id) {
  SetTitle(Cut(resources::LoadString(id), 80));
}

void ProgressDialog::SetText(const std::string& text) {
  if (dialog_) dialog_->SetDlgItemText(kProgressTextId, text);
}

void ProgressDialog::SetTextFromId(UINT id) {
  SetText(Cut(resources::LoadString(id), 80));
}

void ProgressDialog::SetSubText(const std::string& text) {
  if (dialog_ && dialog_->GetDlgItem(kProgressSubTextId))
    dialog_->SetDlgItemText(kProgressSubTextId, text);
}

// With a sub-range of 10 to 20 of 21, position 5 of 10 becomes 10 x 5 / 10 + 10 = 15 in a range of
// 21. The bar is touched only when a value differs from the last one, which keeps frequent calls
// cheap.
void ProgressDialog::SetPos(int position, int range) {
  if (subTotal_ != 0) {
    position = MulDiv(subHigh_ - subLow_, position, range) + subLow_;
    range = subTotal_;
  }
  auto* bar = dialog_ ? dialog_->GetDlgItem<ui::ProgressCtrl>(kProgressBarId) : nullptr;
  if (range != range_) {
    range_ = range;
    if (bar) bar->SetRange32(0, range);
  }
  if (position != position_) {
    position_ = position;
    if (bar) bar->SetPos(position);
  }
}

// Takes effect at the next SetPos; a total of 0 switches the mapping off.
void ProgressDialog::SetSubRange(int low, int high, int total) {
  subLow_ = low;
  subHigh_ = high;
  subTotal_ = total;
}

void ProgressDialog::SetSmooth(bool on) {
  if (auto* bar = dialog_ ? dialog_->GetDlgItem<ui::ProgressCtrl>(kProgressBarId) : nullptr)
    bar->SetSmooth(on);
}

void ProgressDialog::ShowCancelButton(bool on) {
  if (QWidget* button = dialog_ ? dialog_->GetDlgItem(ui::IDCANCEL) : nullptr) {
    button->setEnabled(on);
    button->setVisible(on);
  }
}

void ProgressDialog::ShowProgressBar(bool on) {
  if (QWidget* bar = dialog_ ? dialog_->GetDlgItem(kProgressBarId) : nullptr) {
    bar->setEnabled(on);
    bar->setVisible(on);
  }
}

bool ProgressDialog::PumpMessages() {
  lastPump_ = std::chrono::steady_clock::now();
  // Hidden: the owner is still enabled, so its input waits until the dialog shows.
  const auto flags = IsShown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(flags);
  // Read after the dispatch, so a Cancel clicked during this very pump is already in the answer.
  return cancelled_ == 0;
}

void ProgressDialog::Show() {
  if (!dialog_) return;
  dialog_->KillTimer(kDelayTimer);
  // The hold must be lifted before show(), or setVisible would ignore the request.
  dialog_->SetHoldHidden(false);
  dialog_->show();
  if (owner_) owner_->setEnabled(false);
}

void ProgressDialog::Hide() {
  if (!dialog_) return;
  dialog_->KillTimer(kDelayTimer);
  // The owner is enabled before the window disappears, so that it can take the activation back.
  if (owner_) owner_->setEnabled(true);
  dialog_->hide();
}

// Also run by Create and the destructor, and harmless without a window. The owner is used through
// a plain pointer, so it has to outlive this object.
void ProgressDialog::Destroy() {
  if (owner_) owner_->setEnabled(true);
  if (dialog_) {
    dialog_->Detach();
    dialog_->KillTimer(kDelayTimer);
    dialog_->SetHoldHidden(false);
    dialog_->hide();
    delete dialog_;
    dialog_ = nullptr;
  }
}

void ProgressDialog::OnDelayElapsed() {
  Show();
  // Lets the new window paint before control returns to the work.
  PumpMessages();
}

void ProgressDialog::OnCancelClicked() {
  // The flag stays set until the next Create, so checks made later still see the cancellation.
  cancelled_ = 1;
}

// The context must be a ProgressDialog pointer, as it is cast back unchecked.
int ProgressDialog::ProgressProc(imaging::DibProgressContext context, int position, int total) {
  auto* self = reinterpret_cast<ProgressDialog*>(context);
  self->SetPos(position, total);
  // Pumping costs far more than a row of pixels: at most once per interval, and the cancel
  // flag answers in between.
  if (std::chrono::steady_clock::now() - self->lastPump_ >= kPumpInterval)
    return self->PumpMessages();
  return self->cancelled_ == 0;
}

// ---------------------------------------------------------------- ProgressReporter

ProgressReporter::ProgressReporter(QWidget* owner)
    : owner_(owner), dialog_(std::make_unique<ProgressDialog>()) {
  dialog_->Create(owner_, 0, false);
}

ProgressReporter::~ProgressReporter() {
  dialog_->Hide();
  // Lets the hiding and the owner's repaint take effect before the window is deleted.
  dialog_->PumpMessages();
  dialog_->Destroy();
}

int ProgressReporter::Start(const std::string& title, int start, int end, int step,
                            const std::string& text, bool showCancel) {
  dialog_->SetTitle(title);
  SetText(text);
  step_ = step;
  end_ = end;
  start_ = start;
  position_ = start;
  // The total is one above the end, so the bar is not quite full at the end: for 0 to 10, Finish
  // shows 10 of 11.
  dialog_->SetSubRange(start, end, end + 1);
  dialog_->ShowCancelButton(showCancel);
  return IsCancelled() ? 0 : 1;
}

int ProgressReporter::SetText(const std::string& text) {
  dialog_->SetText(text);
  return IsCancelled() ? 0 : 1;
}

int ProgressReporter::SetTextAndStep(const std::string& text, int n) {
  SetText(text);
  // A Cancel during SetText is not lost: the bar still moves, and Step answers 0.
  return Step(n);
}

int ProgressReporter::Step(int n) {
  // Counts in steps of Start's size. With start 10, end 20 and step 2, Step(3) moves to 16, passes
  // 6 of 10 on, and the sub-range turns that back into 16 of 21.
  position_ += step_ * n;
  dialog_->SetPos(position_ - start_, end_ - start_);
  return IsCancelled() ? 0 : 1;
}

int ProgressReporter::SetPos(int position) {
  position_ = position;
  dialog_->SetPos(position_ - start_, end_ - start_);
  return IsCancelled() ? 0 : 1;
}

double ProgressReporter::GetPercent() {
  if (end_ <= 0) return 0.0;
  return 100.0 * position_ / end_;
}

int ProgressReporter::IsCancelled() {
  // Not a plain query: it dispatches waiting events first. The operations that answer through it
  // therefore keep the window alive, but handlers may run inside each of them.
  dialog_->PumpMessages();
  return dialog_->IsCancelled() ? 1 : 0;
}

int ProgressReporter::Show() {
  dialog_->Show();
  return dialog_->PumpMessages() ? 1 : 0;
}

int ProgressReporter::Hide() {
  dialog_->Hide();
  return dialog_->PumpMessages() ? 1 : 0;
}

int ProgressReporter::Finish() {
  // Moves the bar only; the window stays until Hide or the destructor.
  return SetPos(end_);
}

}  // namespace foundation
