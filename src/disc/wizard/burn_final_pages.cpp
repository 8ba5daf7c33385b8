// The progress and finish pages of the Create Disc wizard.
#include <cstdio>

#include "disc/recording/burner_codes.h"
#include "disc/wizard/burn_pages.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/window_helpers.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/data_exchange.h"
#include "ui/draw.h"
#include "ui/messages.h"

namespace disc {

namespace {

constexpr int kSnakeSegment = 40, kSnakeTrack = 150;

// The empty labels are placeholders: Show() fills status, progress label, time and note from the
// page's string members, and the kBusy label is built as a snake control by the factory set in the
// constructor.
ui::DialogTemplate ProgressTemplate() {
  using namespace ui::tpl;
  using P = CBurnProgressPage;
  return Template(IDD_BURN_PROGRESS)
      .Row(Label("完成光碟中。  請稍候數分鐘...", P::kStatus).Lines(3).Stretch())
      .Row(Label("", P::kBusy).Chars(30))
      .Row(Label("", P::kProgressLabel).Stretch(), Label("", P::kTime))
      .Row(Progress(P::kProgress).Range(0, 100).Stretch())
      .Row(Stretch())
      .Row(Label("", P::kNote).Stretch());
}

// Both check boxes start hidden. OnSetActive reveals at most one of them, depending on where the
// pictures came from, and only when the result is 0.
ui::DialogTemplate FinishTemplate() {
  using namespace ui::tpl;
  using P = CBurnFinishPage;
  return Template(IDD_BURN_FINISH)
      .Row(Label("完成光碟建立精靈中", P::kTitle))
      .Row(Label("", P::kResult).Lines(5).Stretch())
      .Row(Stretch())
      .Row(Check(P::kEmptyCategory, "清空燒錄光碟類別").Hidden())
      .Row(Check(P::kClearBasket, "清除選圖櫃").Hidden());
}

void ColourSnake(foundation::CEZSnakeCtrl& snake) {
  const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  snake.SetBkColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  snake.SetColors(foundation::LightenColor(highlight, 0.5), highlight);
  snake.SetSnakeLength(kSnakeSegment);
  snake.SetMax(kSnakeTrack);
}

}  // namespace

// ---------------------------------------------------------------- progress

CBurnProgressPage::CBurnProgressPage(CBurnWizardSheet& sheet)
    : CBurnPage(ProgressTemplate(), sheet) {
  SetHeader(1409, 1410);
  // The factory runs when the dialog's controls are created, so busy_ is null until then; that is
  // why its users test it first. The snake gets the dialog as its Qt parent, which deletes it.
  SetControlClass(kBusy, [this](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    busy_ = new foundation::CEZSnakeCtrl(parent);
    busy_->setMinimumHeight(16);
    return busy_;
  });
}

const ui::MessageMap& CBurnProgressPage::ProgressMap() {
  using P = CBurnProgressPage;
  // Built once and shared by all instances. It extends the wizard page's own map, so the messages
  // handled there keep working.
  static const auto map = ui::MessageMap::For<P>(CWizardPage::PageMap()).Timer(&P::OnTimer);
  return map;
}

bool CBurnProgressPage::OnInitDialog() {
  CBurnPage::OnInitDialog();
  if (busy_) ColourSnake(*busy_);
  return true;
}

// Writes all four texts from the members at once, so a caller changes a member first and then
// calls this. Text put straight into a control would be lost at the next call.
void CBurnProgressPage::Show() {
  SetDlgItemText(kStatus, statusText);
  SetDlgItemText(kProgressLabel, progressLabel);
  SetDlgItemText(kTime, timeText);
  SetDlgItemText(kNote, noteText);
}

// The bar and texts are reset before the image thread starts, so that nothing the thread reports
// can be wiped by the reset.
bool CBurnProgressPage::OnSetActive() {
  CBurnPage::OnSetActive();
  SetButtons(0);
  if (busy_) busy_->hide();
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) {
    bar->SetRange32(0, 100);
    bar->SetPos(0);
  }
  progressLabel.clear();
  timeText.clear();
  Show();
  Sheet().StartImageThread();
  return true;
}

// Returning false keeps the wizard open while the recording stops. The flag is set before
// StopRecording, so it already stands when OnImageThreadDone asks whether the end was a cancel.
bool CBurnProgressPage::OnQueryCancel() {
  noteText = resources::LoadString(638);
  Show();
  cancelRequested = 1;
  Sheet().StopRecording();
  return false;
}

void CBurnProgressPage::OnTimer(UINT id) {
  if (id != kBusyTimer || !busy_) return;
  busy_->show();
  busy_->Step();
}

void CBurnProgressPage::SetStatusText(const std::string& text) {
  statusText = text;
  Show();
}

void CBurnProgressPage::SetProgressLabel(const std::string& text) {
  progressLabel = text;
  Show();
}

void CBurnProgressPage::ShowClosingText() {
  statusText = resources::LoadString(631);
  progressLabel.clear();
  timeText.clear();
  Show();
}

// Minutes are not split into hours: 125000 ms gives "02:05" after the label, and 3600000 ms gives
// "60:00". Fractions of a second are dropped, so 59999 ms shows as "00:59".
std::string CBurnProgressPage::RemainingText(LPARAM remainingMs) {
  if (remainingMs < 0) return {};  // no estimate can be made
  const long long ms = remainingMs;
  const long long minutes = ms >= 60000 ? ms / 60000 : 0;
  const long long seconds = (ms < 60000 ? ms : ms % 60000) / 1000;
  char text[128];
  std::snprintf(text, sizeof text, "%s:  %s%lld:%s%lld", resources::LoadString(700).c_str(),
                minutes < 10 ? "0" : "", minutes, seconds < 10 ? "0" : "", seconds);
  return text;
}

void CBurnProgressPage::OnProgress(int percent, LPARAM remainingMs) {
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgress)) bar->SetPos(percent);
  timeText = RemainingText(remainingMs);
  Show();
}

// With `reset` false the snake goes on from where it stood. The 10 ms timer drives it through
// OnTimer.
void CBurnProgressPage::StartBusyIndicator(bool reset) {
  if (!busy_) return;
  if (reset) busy_->Reset();
  busy_->show();
  SetTimer(kBusyTimer, 10);
  busy_->update();
}

// The timer is stopped first, because a later tick would show the snake again.
void CBurnProgressPage::StopBusyIndicator() {
  KillTimer(kBusyTimer);
  if (!busy_) return;
  busy_->hide();
  busy_->Reset();
}

// Success stays on this page, with a new label for the step that follows. Failure picks a text and
// goes to the finish page with result 2 after a cancel, otherwise 1.
void CBurnProgressPage::OnImageThreadDone(bool ok, bool tooLarge) {
  StopBusyIndicator();
  if (ok) {
    statusText.clear();
    progressLabel = resources::LoadString(790);
    Show();
    return;
  }
  if (!tooLarge)
    statusText = resources::LoadString(690);
  else
    statusText = resources::LoadString(Sheet().IsSingleFileMode() ? 857 : 1419);
  Show();
  Sheet().ShowFinishPage(IsCancelRequested() ? 2 : 1);
}

// ---------------------------------------------------------------- finish

CBurnFinishPage::CBurnFinishPage(CBurnWizardSheet& sheet) : CBurnPage(FinishTemplate(), sheet) {
  SetHideHeader(true);
}

void CBurnFinishPage::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kEmptyCategory, emptyCategory);
  dx.Check(kClearBasket, clearBasket);
}

// This sets the text for result 0, which SetResult leaves alone. SetResult has to come after this
// call, or its own text is overwritten here.
bool CBurnFinishPage::OnInitDialog() {
  CBurnPage::OnInitDialog();
  titleFont_ = BurnTitleFont(*this);
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(titleFont_);
  ShowDlgItem(kEmptyCategory, false);
  ShowDlgItem(kClearBasket, false);
  resultText = resources::LoadString(640);
  SetDlgItemText(kResult, resultText);
  return true;
}

// 0 keeps the current text, while 1 and 2 replace it. Any value but 0 also hides both check boxes,
// since the source is only emptied after a result of 0.
void CBurnFinishPage::SetResult(int value) {
  if (value == 1) resultText = resources::LoadString(1421);
  if (value == 2) resultText = resources::LoadString(639);
  result = value;
  if (value != 0) {
    ShowDlgItem(kEmptyCategory, false);
    ShowDlgItem(kClearBasket, false);
  }
  SetDlgItemText(kResult, resultText);
}

bool CBurnFinishPage::OnSetActive() {
  CBurnPage::OnSetActive();
  Sheet().CancelToClose();
  SetButtons(ui::PSWIZB_FINISH);
  if (result == 0) {
    if (Sheet().IsSourceBurnCategory())
      ShowDlgItem(kEmptyCategory, true);
    else if (Sheet().IsSourceImageBasket())
      ShowDlgItem(kClearBasket, true);
  }
  return true;
}

// UpdateData(true) must run before the two flags are read, as it copies the check boxes into them.
// The tests repeat those of OnSetActive, so a box that was not offered has no effect. The cleanup
// thread starts for every result, after the source has been dealt with.
bool CBurnFinishPage::OnWizardFinish() {
  Sheet().SaveSettings();
  UpdateData(true);
  if (result == 0) {
    if (Sheet().IsSourceBurnCategory() && emptyCategory)
      Sheet().EmptyBurnCategory();
    else if (Sheet().IsSourceImageBasket() && clearBasket)
      Sheet().ClearImageBasket();
  }
  Sheet().StartCleanupThread();
  return true;
}

}  // namespace disc
