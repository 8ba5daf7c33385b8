#pragma once
// CSurveyBar: the viewer's zoom navigator tool window. It hosts the navigator window of the
// viewer's image view (the whole image small, with the part the view shows marked) and,
// under it, CSurveyWindowControls: a zoom slider in tens of percent (1 = 10 %, 200 = 2000 %)
// and its percentage. Moving the slider zooms the viewer.
#include <functional>
#include <string>

#include "ui/window.h"
#include "viewer/tool_bars/viewer_tool_bar.h"

namespace plugins {
class ImageView;
}  // namespace plugins
namespace ui {
class SliderCtrl;
class Static;
}  // namespace ui

inline constexpr UINT kNavigatorHelpTopic = 11530;

class CSurveyWindowControls : public QWidget, public ui::Window {
 public:
  static constexpr UINT kSlider = 1001, kLabel = 1002;
  static constexpr int kHeight = 25;
  // The viewer's navigator zoom: the slider's position (zoom factor position x 0.1).
  using ZoomHandler = std::function<void(int position)>;

  explicit CSurveyWindowControls(QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;

  // Creates the slider (1 to 200) and the label ("10%" at first).
  bool Init(ZoomHandler zoom);
  // Slider at percent / 10 (kept within 1 to 200), then the label; the viewer is not zoomed.
  void SetZoomPercent(int percent);
  void UpdateLabel();

  ui::SliderCtrl* GetSlider() const { return slider_; }
  ui::Static* GetLabel() const { return label_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LRESULT OnHScroll(WPARAM, LPARAM);

  ui::SliderCtrl* slider_ = nullptr;
  ui::Static* label_ = nullptr;
  ZoomHandler zoom_;
};

class CSurveyBar : public CViewerToolBar {
 public:
  explicit CSurveyBar(QWidget* parent);
  ~CSurveyBar() override;

  void CreateContents() override;
  // The view whose navigator the bar hosts, the viewer window (wheel turns go to it) and the
  // viewer's navigator zoom.
  void SetViewer(plugins::ImageView* view, QWidget* viewer,
                 CSurveyWindowControls::ZoomHandler zoom);
  // Once the contents exist and the view holds an image: the navigator shown for it and laid
  // out above the controls.
  void UpdateNavigator();
  // Once the contents exist: the slider set to the zoom.
  void SetZoomPercent(int percent);

  CSurveyWindowControls* GetControls() const { return controls_; }

 private:
  void Layout() override;

  plugins::ImageView* view_ = nullptr;
  CSurveyWindowControls::ZoomHandler zoom_;
  CSurveyWindowControls* controls_ = nullptr;
};
