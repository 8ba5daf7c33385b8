#pragma once
// CMagnifyBar: the viewer's magnifier tool window. It hosts the magnifier window of the
// viewer's image view (docked in the bar, so it stays put and the pointer stays visible) and,
// under it, CMagnifySettingsWnd with the magnification slider (tenths of the factor,
// "MagnifyingGlassPower"), the smoothing box ("MagnifyingGlassSmoothing") and the box that
// makes the factor apply to the image's own pixels rather than to the picture as zoomed.
#include <string>

#include "ui/window.h"
#include "viewer/tool_bars/viewer_tool_bar.h"

namespace app {
class COptions;
}  // namespace app
namespace plugins {
class ImageView;
class MagnifyWindow;
}  // namespace plugins
namespace ui {
class CheckBox;
class SliderCtrl;
class Static;
}  // namespace ui

inline constexpr UINT kMagnifierHelpTopic = 11520;

class CMagnifySettingsWnd : public QWidget, public ui::Window {
 public:
  static constexpr UINT kSlider = 1000, kSmooth = 1001, kFactor = 1002, kCaption = 1003,
                        kRelative = 1004;
  static constexpr int kMinPower = 10, kMaxPower = 200;  // tenths of the factor

  explicit CMagnifySettingsWnd(QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;

  // Creates the controls (each only when missing), puts the slider at the stored power (a
  // stored value outside the range at its nearest end) and applies it and the smoothing.
  bool Init(plugins::MagnifyWindow* magnifier, app::COptions* options);
  // One slider step up (+1) or down (-1) within the range, applied without storing it.
  void StepPower(int direction);

  ui::SliderCtrl* GetSlider() const { return slider_; }
  ui::CheckBox* GetSmoothBox() const { return smooth_; }
  ui::CheckBox* GetRelativeBox() const { return relative_; }
  ui::Static* GetFactorText() const { return factor_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LRESULT OnHScroll(WPARAM, LPARAM);
  void OnSmoothClicked();
  void OnRelativeClicked();
  void ApplyFactor(double factor);
  void RepaintMagnifier();
  LRESULT SendToMagnifier(UINT msg, LPARAM value);

  ui::SliderCtrl* slider_ = nullptr;
  ui::CheckBox* smooth_ = nullptr;
  ui::Static* factor_ = nullptr;
  ui::Static* caption_ = nullptr;
  ui::CheckBox* relative_ = nullptr;
  plugins::MagnifyWindow* magnifier_ = nullptr;
  app::COptions* options_ = nullptr;
};

class CMagnifyBar : public CViewerToolBar {
 public:
  explicit CMagnifyBar(QWidget* parent);
  ~CMagnifyBar() override;

  void CreateContents() override;
  void SetImageView(plugins::ImageView* view) { view_ = view; }
  void SetOptions(app::COptions* options) { options_ = options; }
  // Repaints the magnifier at once.
  void RefreshMagnifier();
  // VIEWER_MAG_ZOOM_IN / VIEWER_MAG_ZOOM_OUT: one slider step, not stored.
  void ZoomIn();
  void ZoomOut();

  CMagnifySettingsWnd* GetSettings() const { return settings_; }

 protected:
  void OnShowWindow(bool show) override;

 private:
  void Layout() override;

  plugins::ImageView* view_ = nullptr;
  CMagnifySettingsWnd* settings_ = nullptr;
  app::COptions* options_ = nullptr;
};
