/*
 * Docks the view's magnifier window in a tool bar and drives it by messages from a strip of
 * controls below it. Slider moves and zoom commands meet in one routine that sends the factor,
 * repaints the magnifier and rewrites the factor text; of the two, only a slider move is stored.
 * The power is an integer in tenths in the slider and the options, and becomes a double on its way
 * to the magnifier. The view and the options have to be set before the contents are made, because
 * they are read at that point.
 */
#include "viewer/tool_bars/magnify_bar.h"

#include <QKeyEvent>
#include <algorithm>

#include "app/settings/options.h"
#include "foundation/util/format_helpers.h"
#include "plugins/view/image_view.h"
#include "plugins/view/magnify_window.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "viewer/tool_bars/wheel_forwarder.h"
#include "viewer/viewer_frame.h"

namespace {

constexpr UINT kSettingsId = 1236;
constexpr UINT kTitle = 999;
constexpr UINT kStringSmooth = 716;
constexpr UINT kStringFactor = 717;  // "%.1f  X"
constexpr UINT kStringCaption = 773;
constexpr UINT kStringRelative = 817;
constexpr int kSettingsHeight = 50;
constexpr int kFloatingLensSize = 300;

}  // namespace

// ---------------------------------------------------------------- the settings strip

CMagnifySettingsWnd::CMagnifySettingsWnd(QWidget* parent) : QWidget(parent), Window(this) {}

const ui::MessageMap& CMagnifySettingsWnd::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CMagnifySettingsWnd>(ui::Window::BaseMap())
          .Message(ui::WM_HSCROLL, &CMagnifySettingsWnd::OnHScroll)
          .Notify(kSmooth, ui::BN_CLICKED, &CMagnifySettingsWnd::OnSmoothClicked)
          .Notify(kRelative, ui::BN_CLICKED, &CMagnifySettingsWnd::OnRelativeClicked);
  return map;
}

// A second call keeps the existing controls, takes the new magnifier and options and applies the
// stored values again.
bool CMagnifySettingsWnd::Init(plugins::MagnifyWindow* magnifier, app::COptions* options) {
  magnifier_ = magnifier;
  options_ = options;
  if (!slider_) {
    slider_ = new ui::SliderCtrl(Qt::Horizontal, this);
    ui::SetControlId(slider_, kSlider);
  }
  if (!caption_) {
    caption_ = new ui::Static(resources::LoadString(kStringCaption), this);
    ui::SetControlId(caption_, kCaption);
  }
  if (!factor_) {
    factor_ = new ui::Static({}, this);
    ui::SetControlId(factor_, kFactor);
  }
  if (!smooth_) {
    smooth_ = new ui::CheckBox(resources::LoadString(kStringSmooth), false, this);
    ui::SetControlId(smooth_, kSmooth);
  }
  if (!relative_) {
    relative_ = new ui::CheckBox(resources::LoadString(kStringRelative), false, this);
    ui::SetControlId(relative_, kRelative);
  }
  for (QWidget* control :
       std::initializer_list<QWidget*>{slider_, caption_, factor_, smooth_, relative_})
    control->show();
  caption_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  factor_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

  // These stand in when there are no options: power 4 is raised to 10 by the clamp below, so the
  // magnifier starts at 1.0 with smoothing on.
  int power = 4, smoothing = 1;
  if (options_) {
    auto handle = options_->GetViewerOptions();
    auto access = handle.Access();
    power = access->magnifierPower;
    smoothing = access->magnifierSmoothing;
  }
  slider_->SetRange(kMinPower, kMaxPower);
  // A stored power the slider cannot show (the default 4, a hand-edited 0 or 1000) stands at
  // the nearest end of its range.
  slider_->SetPos(std::clamp(power, kMinPower, kMaxPower));
  // Read back from the slider, so that thumb, text and magnifier agree: a stored 35 gives 3.5. A
  // clamped power is not written back to the options here.
  ApplyFactor(slider_->GetPos() / 10.0);
  smooth_->SetCheck(smoothing ? 1 : 0);
  // The message carries 2 for smoothing on, while the option and the box use 1.
  SendToMagnifier(plugins::WM_MAGNIFY_SET_SMOOTHING, smoothing ? 2 : 0);
  RepaintMagnifier();
  // The magnifier starts relative to the view's zoom; nothing is sent for the box.
  resizeEvent(nullptr);
  return true;
}

// Slider, factor and smoothing box line the bottom edge, with 125 pixels kept on the right. At 300
// x 50 the slider takes x 0 to 175, the factor 175 to 225 and the box the last 75.
void CMagnifySettingsWnd::resizeEvent(QResizeEvent*) {
  const int w = width(), h = height();
  if (slider_) slider_->setGeometry(0, h - 30, std::max(0, w - 125), 30);
  if (factor_) factor_->setGeometry(w - 125, h - 30, 50, 30);
  if (smooth_) smooth_->setGeometry(w - 75, h - 26, 75, 30);
  if (relative_) relative_->setGeometry(w - 75, 0, 75, 30);
  if (caption_) caption_->setGeometry(0, 0, w, 20);
}

// Without a magnifier the message is dropped and 0 returned, so the strip's controls still work
// and store their values.
LRESULT CMagnifySettingsWnd::SendToMagnifier(UINT msg, LPARAM value) {
  return magnifier_ ? magnifier_->SendMessage(msg, 0, value) : 0;
}

void CMagnifySettingsWnd::RepaintMagnifier() {
  if (magnifier_) magnifier_->repaint();
}

void CMagnifySettingsWnd::ApplyFactor(double factor) {
  // The factor goes by address because a double is not passed in the LPARAM itself; the pointer is
  // good only while this call lasts.
  SendToMagnifier(plugins::WM_MAGNIFY_SET_POWER, LPARAM(&factor));
  RepaintMagnifier();
  if (factor_) factor_->SetWindowText(foundation::FormatResString(kStringFactor, factor));
}

LRESULT CMagnifySettingsWnd::OnHScroll(WPARAM, LPARAM) {
  const int position = slider_->GetPos();
  ApplyFactor(position / 10.0);
  if (options_) options_->GetViewerOptions().Access()->magnifierPower = position;
  return 0;
}

void CMagnifySettingsWnd::StepPower(int direction) {
  if (!slider_) return;
  const int position = slider_->GetPos();
  const int next = std::clamp(position + direction, kMinPower, kMaxPower);
  // At either end the clamp returns the old position (200 + 1 gives 200), and nothing is sent or
  // repainted.
  if (next == position) return;
  slider_->SetPos(next);
  ApplyFactor(next / 10.0);
}

void CMagnifySettingsWnd::OnSmoothClicked() {
  const bool on = smooth_->GetCheck() == 1;
  SendToMagnifier(plugins::WM_MAGNIFY_SET_SMOOTHING, on ? 2 : 0);
  RepaintMagnifier();
  if (options_) options_->GetViewerOptions().Access()->magnifierSmoothing = on ? 1 : 0;
}

void CMagnifySettingsWnd::OnRelativeClicked() {
  // Ticked: the factor magnifies the image's own pixels; unticked: the picture as zoomed.
  SendToMagnifier(plugins::WM_MAGNIFY_SET_RELATIVE, relative_->GetCheck() == 1 ? 0 : 1);
  // Sends the current smoothing again and does the repaint that the new mode needs; the smoothing
  // option is rewritten with the box's present state.
  OnSmoothClicked();
}

// ---------------------------------------------------------------- the bar

CMagnifyBar::CMagnifyBar(QWidget* parent)
    : CViewerToolBar(kViewerMagnifierPane, kTitle, kMagnifierHelpTopic, parent) {}

CMagnifyBar::~CMagnifyBar() = default;

void CMagnifyBar::CreateContents() {
  if (view_) {
    // Docked in the bar: rectangular, smoothed, at 1.0 until the strip applies its power.
    plugins::MagnifierSettings settings;
    settings.round = 0;
    settings.smoothing = 1;
    settings.docked = 1;
    settings.power = 1.0;
    settings.size = kFloatingLensSize;
    // Settings and parent are given before the magnifier is shown, and the strip comes last
    // because it takes the magnifier's pointer from the view. Without a view the strip is still
    // made, with a null magnifier.
    view_->SetMagnifierSettings(settings);
    view_->SetMagnifierParent(GetClient());
    view_->ShowMagnifier(true);
  }
  settings_ = new CMagnifySettingsWnd(GetClient());
  ui::SetControlId(settings_, kSettingsId);
  settings_->setGeometry(0, 0, 0, kSettingsHeight);
  settings_->Init(view_ ? view_->GetMagnifier() : nullptr, options_);
  settings_->show();
}

void CMagnifyBar::RefreshMagnifier() {
  if (!view_) return;
  if (plugins::MagnifyWindow* magnifier = view_->GetMagnifier()) magnifier->repaint();
}

void CMagnifyBar::ZoomIn() {
  if (settings_) settings_->StepPower(+1);
}

void CMagnifyBar::ZoomOut() {
  if (settings_) settings_->StepPower(-1);
}

void CMagnifyBar::OnShowWindow(bool show) {
  CPicoraDockingControlBar::OnShowWindow(show);
  Layout();
}

// The magnifier is told its size by message as well as being given its geometry, and both must
// match. A 300 x 250 client with the 50 pixel strip gives it 300 x 200 and puts the strip at y =
// 200. If the view has no magnifier, the strip is placed all the same.
void CMagnifyBar::Layout() {
  if (!settings_ || !view_) return;
  const QRect client = GetClient()->rect();
  const int h = settings_->height();
  if (plugins::MagnifyWindow* magnifier = view_->GetMagnifier()) {
    const SIZE size{client.width(), std::max(0, client.height() - h)};
    magnifier->SendMessage(plugins::WM_MAGNIFY_SET_SIZE, 0, LPARAM(&size));
    magnifier->SendMessage(plugins::WM_MAGNIFY_SET_ROUND, 0, 0);
    magnifier->setGeometry(0, 0, size.cx, size.cy);
  }
  settings_->setGeometry(0, client.height() - h, client.width(), h);
}
