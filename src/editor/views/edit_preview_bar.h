#pragma once
// CEditPreviewBar: the docked window under the image in edit mode with two stacked views,
// "之前" (the image) and "此後" (the filter's result), linked so that they scroll together,
// a row of zoom buttons between them and the navigator button, which opens a small overview
// of the image while it is held and pans both views as the pointer drags.
#include <QPointer>
#include <memory>

#include "editor/controls/survey_button.h"
#include "editor/manager/edit_panel_seams.h"
#include "editor/views/edit_dib_view.h"
#include "imaging/dib.h"
#include "plugins/view/survey_window.h"
#include "ui/controls/buttons.h"
#include "ui/window.h"

namespace editor {

class CEditMgr;

// From the navigator: lParam a POINT* to scroll the before view to; a POINT* to fill with its
// scroll position.
inline constexpr UINT WM_PREVIEW_BAR_SCROLL_TO = ui::WM_USER + 22;
inline constexpr UINT WM_PREVIEW_BAR_GET_SCROLL = ui::WM_USER + 26;

class CEditPreviewBar : public QWidget, public ui::Window, public IEditPreviewBar {
 public:
  static constexpr UINT kViewId = 59648;
  static constexpr UINT kNavButton = 26200;
  static constexpr UINT kZoomInButton = 26201;
  static constexpr UINT kZoomOutButton = 26202;
  static constexpr UINT kActualSizeButton = 26203;
  static constexpr UINT kFitButton = 26204;
  static constexpr int kButtonRowHeight = 20;
  static constexpr int kZoomLevels = 35;
  static constexpr int kActualSizeIndex = 17;
  static constexpr int kFitLevel = 999999;

  // The zoom table: index 0..15 1:(17 - index), 16 2:3, 17 1:1, 18 3:2, 19..34 (index - 17):1.
  static void ZoomRatio(int index, int* num, int* den);

  explicit CEditPreviewBar(QWidget* parent = nullptr);
  ~CEditPreviewBar() override;

  const ui::MessageMap& GetMessageMap() const override;

  // ---- IEditPreviewBar
  CEditDIBView* GetBeforeView() override { return beforeView; }
  CEditDIBView* GetAfterView() override { return afterView; }
  void SetBeforeImage(imaging::Dib* image) override;
  void SetAfterImage(imaging::Dib* image) override;
  void SetSmoothReduce(int on) override;
  bool IsBarVisible() override { return isVisible(); }

  void SetManager(CEditMgr* m) { manager = m; }
  // 999999 while the zoom follows the view size, else the table index.
  int GetZoomLevel() const { return fit ? kFitLevel : zoomIndex; }
  int SetZoomLevel(int level);
  void ApplyZoom();
  void Fit();

  // ---- commands and the navigator
  void OnZoomIn();
  void OnZoomOut();
  void OnActualSize();
  void OnFit();
  void OpenNavigator();
  void CloseNavigator();

  // ---- state the tests read
  int GetZoomIndex() const { return zoomIndex; }
  int IsFit() const { return fit; }
  ui::Button* GetButton(UINT id) const;
  CSurveyButton* GetNavButton() const { return navButton; }
  plugins::SurveyWindow* GetNavigator() const { return navWindow.data(); }
  const imaging::Dib* GetBeforeImage() const { return beforeImage; }
  int OwnsBeforeImage() const { return ownsBeforeImage; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LRESULT OnNavButtonDown(WPARAM, LPARAM);
  LRESULT OnNavButtonUp(WPARAM, LPARAM);
  LRESULT OnScrollTo(WPARAM, LPARAM point);
  LRESULT OnGetScroll(WPARAM, LPARAM point);
  void Layout();
  void SetButtonChecked(UINT id, bool checked);
  bool IsButtonChecked(UINT id) const;

  // ---- fields, in the order of the design
  CEditDIBView* beforeView = nullptr;
  CEditDIBView* afterView = nullptr;
  CSurveyButton* navButton = nullptr;
  ui::Button* zoomOutButton = nullptr;
  ui::Button* zoomInButton = nullptr;
  ui::Button* actualSizeButton = nullptr;
  ui::Button* fitButton = nullptr;
  imaging::Dib* beforeImage = nullptr;
  int ownsBeforeImage = 0;
  std::unique_ptr<imaging::Dib> ownedBefore;
  QPointer<plugins::SurveyWindow> navWindow;
  int zoomIndex = 10;
  int fit = 1;
  CEditMgr* manager = nullptr;
};

}  // namespace editor
