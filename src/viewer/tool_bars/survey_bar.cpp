/*
 * Hosts the view's navigator window above a zoom slider and keeps slider, percentage and viewer
 * zoom in step. Control runs both ways: a slider move calls the zoom handler, while a zoom
 * reported by the viewer only moves the slider and rewrites the label. The view and the handler
 * have to be set before the contents are made, because they are passed on at that point.
 */
#include "viewer/tool_bars/survey_bar.h"

#include <QKeyEvent>
#include <QPalette>
#include <algorithm>

#include "plugins/view/image_view.h"
#include "plugins/view/survey_window.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "viewer/tool_bars/wheel_forwarder.h"
#include "viewer/viewer_frame.h"

namespace {

constexpr UINT kControlsId = 1236;
constexpr UINT kTitle = 1001;
constexpr int kMinPosition = 1, kMaxPosition = 200;
constexpr int kLabelWidth = 40;

}  // namespace

// ---------------------------------------------------------------- the controls strip

CSurveyWindowControls::CSurveyWindowControls(QWidget* parent) : QWidget(parent), Window(this) {}

const ui::MessageMap& CSurveyWindowControls::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CSurveyWindowControls>(ui::Window::BaseMap())
                              .Message(ui::WM_HSCROLL, &CSurveyWindowControls::OnHScroll);
  return map;
}

bool CSurveyWindowControls::Init(ZoomHandler zoom) {
  zoom_ = std::move(zoom);
  if (!slider_) {
    slider_ = new ui::SliderCtrl(Qt::Horizontal, this);
    ui::SetControlId(slider_, kSlider);
    slider_->show();
  }
  if (!label_) {
    label_ = new ui::Static({}, this);
    ui::SetControlId(label_, kLabel);
    label_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    label_->show();
  }
  // The range is set before the label is written, since the label's text is worked out from the
  // slider's position.
  slider_->SetRange(kMinPosition, kMaxPosition);
  UpdateLabel();
  resizeEvent(nullptr);
  return true;
}

void CSurveyWindowControls::SetZoomPercent(int percent) {
  if (!slider_) return;
  // The fraction is cut off, so 155 % gives position 15 and the label reads 150%. 5 % gives 0,
  // raised to 1 (10%), and 5000 % stops at 200 (2000%).
  slider_->SetPos(std::clamp(int(percent * 0.1), kMinPosition, kMaxPosition));
  UpdateLabel();
}

void CSurveyWindowControls::UpdateLabel() {
  if (slider_ && label_) label_->SetWindowText(std::to_string(slider_->GetPos() * 10) + "%");
}

// At a width of 200 the slider gets 160 pixels and the label the last 40; in a strip narrower than
// the label the slider's width is 0.
void CSurveyWindowControls::resizeEvent(QResizeEvent*) {
  const int w = width(), b = height();
  if (slider_) slider_->setGeometry(0, b - kHeight, std::max(0, w - kLabelWidth), kHeight);
  if (label_) label_->setGeometry(w - kLabelWidth, b - kHeight, kLabelWidth, kHeight);
}

LRESULT CSurveyWindowControls::OnHScroll(WPARAM, LPARAM) {
  // Every notification zooms, so dragging the thumb zooms as it goes.
  const int position = slider_->GetPos();
  UpdateLabel();
  if (zoom_) zoom_(position);
  return 0;
}

// ---------------------------------------------------------------- the bar

CSurveyBar::CSurveyBar(QWidget* parent)
    : CViewerToolBar(kViewerNavigatorPane, kTitle, kNavigatorHelpTopic, parent) {}

CSurveyBar::~CSurveyBar() = default;

void CSurveyBar::SetViewer(plugins::ImageView* view, QWidget* viewer,
                           CSurveyWindowControls::ZoomHandler zoom) {
  view_ = view;
  Wheel()->SetTarget(viewer);
  zoom_ = std::move(zoom);
}

void CSurveyBar::CreateContents() {
  // The navigator is made inside the bar; around it the bar shows the workspace colour.
  if (view_) view_->SetNavigatorParent(GetClient());
  QWidget* client = GetClient();
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
  client->setPalette(palette);
  // The client paints its palette's Window colour by itself only with this switched on.
  client->setAutoFillBackground(true);
  controls_ = new CSurveyWindowControls(GetClient());
  ui::SetControlId(controls_, kControlsId);
  controls_->setGeometry(0, 0, 0, CSurveyWindowControls::kHeight);
  // Has to come before the Watch calls below, which use the slider and label it makes. The handler
  // is copied, so the bar keeps its own.
  controls_->Init(zoom_);
  controls_->show();
  // Turns over the strip, its slider included, reach the viewer too.
  for (QWidget* part :
       std::initializer_list<QWidget*>{controls_, controls_->GetSlider(), controls_->GetLabel()})
    Wheel()->Watch(part);
}

void CSurveyBar::UpdateNavigator() {
  if (!IsContentCreated() || !view_ || !view_->GetImage()) return;
  // The navigator is shown first and placed afterwards, because Layout positions the one the view
  // holds at that moment.
  view_->ShowNavigator(controls_->height());
  Layout();
}

void CSurveyBar::SetZoomPercent(int percent) {
  if (IsContentCreated() && controls_) controls_->SetZoomPercent(percent);
}

void CSurveyBar::Layout() {
  if (!controls_ || !view_) return;
  const QRect client = GetClient()->rect();
  const int h = controls_->height();
  // A view without a navigator still gets its controls placed along the bottom edge.
  if (plugins::SurveyWindow* navigator = view_->GetNavigator())
    navigator->setGeometry(0, 0, client.width(), std::max(0, client.height() - h));
  controls_->setGeometry(0, client.height() - h, client.width(), h);
}
