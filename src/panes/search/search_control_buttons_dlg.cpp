/*
 * Turns clicks on the bar, and Enter, into commands posted to the search window; it neither starts
 * nor stops a search itself. A click changes nothing on the bar: the search window answers by
 * calling SetBusy, which alone sets busy_, swaps the enabled button and starts or ends the timer.
 * While that timer runs, OnTimer moves the busy indicator one step per tick.
 */
#include "panes/search/search_control_buttons_dlg.h"

#include <QPushButton>
#include <QStyle>

#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/window_helpers.h"
#include "panes/search/search_messages.h"
#include "ui/draw.h"

namespace {

ui::DialogTemplate ButtonsTemplate() {
  using namespace ui::tpl;
  // Stop begins disabled to match busy_, which is false until the first SetBusy(true).
  return Template(CSearchControlButtonsDlg::kTemplateId)
      .Child()
      .Row(Label("", CSearchControlButtonsDlg::kSnakeId).Stretch(),
           DefPush(CSearchControlButtonsDlg::kStartId, "開始(&S)"),
           Push(CSearchControlButtonsDlg::kStopId, "停止(&T)").Disabled(),
           Push(CSearchControlButtonsDlg::kClearId, "清除(&C)"));
}

// The bar is as wide as the pane: a button may be as narrow as its text allows, since the
// style's least button width would push Clear past the edge of a pane at its default width.
void FitToText(QWidget* control) {
  auto* button = qobject_cast<QPushButton*>(control);
  if (!button) return;
  const QStyle* style = button->style();
  const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
  // TextShowMnemonic keeps the & of the shortcut letter out of the measured width. With a text 40
  // wide, a margin of 6 and a frame of 1 on each side, the least width becomes 40 + 6 + 2 + 4 =
  // 52.
  const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
  button->setMinimumWidth(text + margin + frame + 4);
}

}  // namespace

CSearchControlButtonsDlg::CSearchControlButtonsDlg(QWidget* searchWnd, QWidget* parent)
    : CSearchGroupDlg(ButtonsTemplate(), nullptr, searchWnd, parent) {
  // The factory has to be registered before the dialog builds its controls; until it has run,
  // snake_ is null.
  SetControlClass(kSnakeId, [this](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    snake_ = new foundation::CEZSnakeCtrl(p);
    snake_->setFixedHeight(8);
    return snake_;
  });
}

const ui::MessageMap& CSearchControlButtonsDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CSearchControlButtonsDlg>(CSearchGroupDlg::BaseMap())
                              .Notify(kStartId, ui::BN_CLICKED, &CSearchControlButtonsDlg::OnStart)
                              .Notify(kStopId, ui::BN_CLICKED, &CSearchControlButtonsDlg::OnStop)
                              .Notify(kClearId, ui::BN_CLICKED, &CSearchControlButtonsDlg::OnClear)
                              .Timer(&CSearchControlButtonsDlg::OnTimer);
  return map;
}

bool CSearchControlButtonsDlg::OnInitDialog() {
  for (UINT id : {kStartId, kStopId, kClearId}) FitToText(GetDlgItem(id));
  CResizingDialog::OnInitDialog();
  // The buttons keep their place at the right edge; the busy bar takes the width left of them.
  LayOutGroup({kSnakeId}, {kStartId, kStopId, kClearId});
  const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  snake_->SetBkColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  snake_->SetColors(foundation::LightenColor(highlight, 0.5), highlight);
  snake_->SetSnakeLength(20);
  snake_->SetMax(75);
  snake_->hide();
  return true;
}

void CSearchControlButtonsDlg::OnOK() {
  // The base method is not called, so Enter does not close the bar; during a search it does
  // nothing.
  if (!busy_) OnStart();
}

void CSearchControlButtonsDlg::Post(WPARAM command) {
  PostToSearchWnd(WM_SEARCH_COMMAND, command);
}

void CSearchControlButtonsDlg::OnStart() {
  Post(kSearchStart);
}

void CSearchControlButtonsDlg::OnStop() {
  Post(kSearchStop);
}

void CSearchControlButtonsDlg::OnClear() {
  Post(kSearchClear);
}

void CSearchControlButtonsDlg::SetBusy(bool busy) {
  busy_ = busy;
  EnableDlgItem(kStartId, !busy);
  EnableDlgItem(kStopId, busy);
  // The buttons are switched before this check, so they follow the state even without an
  // indicator.
  if (!snake_) return;
  snake_->setVisible(busy);
  if (busy) {
    snake_->Reset();
    SetTimer(kSnakeTimer, kSnakeTickMs);
  } else {
    KillTimer(kSnakeTimer);
  }
}

void CSearchControlButtonsDlg::OnTimer(UINT id) {
  if (id == kSnakeTimer && snake_) snake_->Step();
}
