#pragma once
// CHistogramBar: the viewer's histogram tool window. It holds the image editor's histogram
// graph and, under it, CHistogramSettingsWnd with the four check boxes (R, G, B, L) that
// choose the curves; the choice lives in the viewer options ("HistRed", "HistGreen",
// "HistBlue", "HistGrey"). The viewer hands it the shown image whenever that changes while
// the bar is visible.
#include <string>

#include "imaging/handles.h"
#include "ui/window.h"
#include "viewer/tool_bars/viewer_tool_bar.h"

namespace app {
class COptions;
}  // namespace app
namespace editor {
class CHistogramGraph;
}  // namespace editor
namespace imaging {
class Dib;
}  // namespace imaging
namespace ui {
class CheckBox;
}  // namespace ui

inline constexpr UINT kHistogramHelpTopic = 11510;

class CHistogramSettingsWnd : public QWidget, public ui::Window {
 public:
  static constexpr UINT kRed = 1000, kGreen = 1001, kBlue = 1002, kGrey = 1003;
  static constexpr int kHeight = 17;

  explicit CHistogramSettingsWnd(QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;

  // Creates the four boxes (each only when missing) and ticks them after the options; false
  // when a box cannot be made.
  bool Init(QWidget* graphWindow, editor::CHistogramGraph* graph, app::COptions* options);
  ui::CheckBox* GetBox(UINT id) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnBoxClicked(UINT id);

  ui::CheckBox* boxes_[4] = {};
  QWidget* graphWindow_ = nullptr;
  editor::CHistogramGraph* graph_ = nullptr;
  app::COptions* options_ = nullptr;
};

class CHistogramBar : public CViewerToolBar {
 public:
  explicit CHistogramBar(QWidget* parent);
  ~CHistogramBar() override;

  void CreateContents() override;
  // The window's options (not owned); the curve choice is read from and written to them.
  void SetOptions(app::COptions* options) { options_ = options; }
  // A bitmap, counted without being copied; null shows an empty graph.
  void SetImage(imaging::HBITMAP bitmap);
  void SetDib(const imaging::Dib* dib);

  editor::CHistogramGraph* GetGraph() const { return graph_; }
  CHistogramSettingsWnd* GetSettings() const { return settings_; }

 protected:
  void OnShowWindow(bool show) override;

 private:
  void Layout() override;

  editor::CHistogramGraph* graph_ = nullptr;
  CHistogramSettingsWnd* settings_ = nullptr;
  app::COptions* options_ = nullptr;
};
