/*
 * Draws the histogram of the viewer's image and lets four check boxes choose its curves. The strip
 * and the bar share the graph and the options: a click goes from the strip straight to the graph
 * and into the options, while showing the bar reads the options back and sets the curves afresh.
 * An image handed in first makes sure the contents exist, then goes to the graph. The options have
 * to be set before the contents are made, since the strip keeps the pointer it is given then.
 */
#include "viewer/tool_bars/histogram_bar.h"

#include <QKeyEvent>
#include <QPalette>

#include "app/settings/options.h"
#include "editor/controls/histogram_graph.h"
#include "imaging/dib.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "viewer/tool_bars/wheel_forwarder.h"
#include "viewer/viewer_frame.h"

namespace {

constexpr UINT kGraphId = 123;
constexpr UINT kSettingsId = 1239;
constexpr UINT kTitle = 1000;
constexpr const char* kCaptions[4] = {"R", "G", "B", "L"};

// The option of each box, in the order R, G, B, L.
int app::CViewerOptions::*const kOptions[4] = {
    &app::CViewerOptions::histRed, &app::CViewerOptions::histGreen, &app::CViewerOptions::histBlue,
    &app::CViewerOptions::histGrey};

// The graph's active channel (it colours the strip under the curves): the grey strip with L
// or any mix of colours, else the one colour chosen (graph codes: 0 red, 1 blue, 2 green).
int ActiveChannel(int r, int g, int b, int l) {
  // L wins over the colours: R with L gives 3, while R alone gives 0. R with G, or no box at all,
  // falls through to 3.
  if (l) return 3;
  if (r && !g && !b) return 0;
  if (g && !r && !b) return 2;
  if (b && !r && !g) return 1;
  return 3;
}

}  // namespace

// ---------------------------------------------------------------- the settings strip

CHistogramSettingsWnd::CHistogramSettingsWnd(QWidget* parent) : QWidget(parent), Window(this) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  setPalette(p);
}

const ui::MessageMap& CHistogramSettingsWnd::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CHistogramSettingsWnd>(ui::Window::BaseMap())
          .NotifyRange(kRed, kGrey, ui::BN_CLICKED, &CHistogramSettingsWnd::OnBoxClicked);
  return map;
}

bool CHistogramSettingsWnd::Init(QWidget* graphWindow, editor::CHistogramGraph* graph,
                                 app::COptions* options) {
  graphWindow_ = graphWindow;
  graph_ = graph;
  options_ = options;
  for (int i = 0; i < 4; ++i) {
    if (boxes_[i]) continue;
    boxes_[i] = new ui::CheckBox(kCaptions[i], false, this);
    // Ids run on from kRed in box order (box 2 gets 1002, kBlue), so `id - kRed` indexes both
    // boxes_ and kOptions, and one range entry in the message map serves all four.
    ui::SetControlId(boxes_[i], kRed + UINT(i));
    boxes_[i]->show();
  }
  if (options_) {
    auto handle = options_->GetViewerOptions();
    auto access = handle.Access();
    for (int i = 0; i < 4; ++i) boxes_[i]->SetCheck(access.Get()->*kOptions[i] ? 1 : 0);
  }
  resizeEvent(nullptr);
  return true;
}

ui::CheckBox* CHistogramSettingsWnd::GetBox(UINT id) const {
  return id >= kRed && id <= kGrey ? boxes_[id - kRed] : nullptr;
}

void CHistogramSettingsWnd::resizeEvent(QResizeEvent*) {
  for (int i = 0; i < 3; ++i)
    if (boxes_[i]) boxes_[i]->setGeometry(40 * i, 0, 40, kHeight);
  if (boxes_[3]) boxes_[3]->setGeometry(120, 0, width(), kHeight);
}

// The graph takes the whole set of curves at once, so all four boxes are read again, but only the
// option of the clicked one is written.
void CHistogramSettingsWnd::OnBoxClicked(UINT id) {
  int on[4] = {};
  for (int i = 0; i < 4; ++i) on[i] = boxes_[i] && boxes_[i]->GetCheck() == 1 ? 1 : 0;
  if (graph_)
    graph_->SetChannels(ActiveChannel(on[0], on[1], on[2], on[3]), on[0], on[1], on[2], on[3],
                        nullptr, 1);
  if (options_ && id >= kRed && id <= kGrey) {
    auto handle = options_->GetViewerOptions();
    handle.Access().Get()->*kOptions[id - kRed] = on[id - kRed];
  }
}

// ---------------------------------------------------------------- the bar

CHistogramBar::CHistogramBar(QWidget* parent)
    : CViewerToolBar(kViewerHistogramPane, kTitle, kHistogramHelpTopic, parent) {}

CHistogramBar::~CHistogramBar() = default;

void CHistogramBar::CreateContents() {
  if (!graph_) {
    graph_ = new editor::CHistogramGraph(GetClient());
    ui::SetControlId(graph_, kGraphId);
    // The graph only shows here: no range to drag out.
    graph_->SetAllowRange(false);
    graph_->setMouseTracking(false);
    graph_->show();
  }
  if (!settings_) {
    settings_ = new CHistogramSettingsWnd(GetClient());
    ui::SetControlId(settings_, kSettingsId);
    // Layout reads the height back from the widget, so it is fixed here first; the zero width
    // lasts until Layout runs.
    settings_->setGeometry(0, 0, 0, CHistogramSettingsWnd::kHeight);
    settings_->Init(graph_, graph_, options_);
    settings_->show();
  }
  Layout();
}

void CHistogramBar::SetImage(imaging::HBITMAP bitmap) {
  EnsureContents();
  CreateContents();
  // Wrapped, not copied: the bitmap stays its owner's.
  imaging::Dib wrapper;
  // The wrapper is a local, so the pointer given to the graph is valid only until this method
  // returns. With a null or unusable bitmap the graph gets null instead.
  if (bitmap) wrapper.AttachBitmap(bitmap, 0);
  graph_->SetImage(bitmap && !wrapper.IsEmpty() ? &wrapper : nullptr);
}

void CHistogramBar::SetDib(const imaging::Dib* dib) {
  EnsureContents();
  CreateContents();
  graph_->SetImage(dib);
}

void CHistogramBar::OnShowWindow(bool show) {
  CPicoraDockingControlBar::OnShowWindow(show);
  if (!graph_) return;
  graph_->setVisible(show);
  if (show) {
    // Without options all four curves are shown.
    int on[4] = {1, 1, 1, 1};
    if (options_) {
      auto handle = options_->GetViewerOptions();
      auto access = handle.Access();
      for (int i = 0; i < 4; ++i) on[i] = access.Get()->*kOptions[i];
    }
    // Every chosen curve over the grey strip, until a box is clicked.
    graph_->SetChannels(3, on[0], on[1], on[2], on[3], nullptr, 1);
  }
  Layout();
}

// In a 200 x 150 client the 17 pixel strip sits at y = 133 and the graph gets the 133 pixels
// above; a client lower than the strip leaves the graph a height of 0, not a negative one.
void CHistogramBar::Layout() {
  if (!graph_ || !settings_) return;
  const QRect client = GetClient()->rect();
  const int h = settings_->height();
  settings_->setGeometry(0, client.height() - h, client.width(), h);
  graph_->setGeometry(0, 0, client.width(), std::max(0, client.height() - h));
}
