#pragma once
// CImageBar: the comparator's client area. It owns four pane slots and lays the ones in use
// out side by side (one, two or three columns) or in a two-by-two grid. A slot is a pane
// window (CComparatorViewWnd) hosting the pane's image view, a histogram under it, and an
// information strip (CCompareMenu) with "<" and ">" buttons and a read-only rich-text box.
// The bar keeps which item each pane shows and which pane is active, and forwards zoom, pan
// and drawing settings to the views; what an item is and how it is shown is asked of the
// window that owns the bar (ComparatorHost).
#include <QRect>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "platform/wintypes.h"
#include "ui/window.h"
#include "viewer/vimage_view.h"

class QPushButton;
namespace app {
class COptions;
class CPicoraColorManager;
}  // namespace app
namespace editor {
class CHistogramGraph;
}  // namespace editor
namespace plugins {
class Image;
}  // namespace plugins
namespace ui {
class RichEditCtrl;
}  // namespace ui

namespace viewer {

// Posted to the comparator by a pane after it was resized.
inline constexpr UINT WM_COMPARE_PANE_RESIZED = 0x0400 + 500;
inline constexpr int kComparatorMaxPanes = 4;
// The least height of a shown information strip.
inline constexpr int kMinStripHeight = 17;

// What the pane area asks of the comparator that owns it.
class ComparatorHost {
 public:
  virtual ~ComparatorHost() = default;
  // A new image of the item (the caller owns it); none when it cannot be opened.
  virtual std::unique_ptr<plugins::Image> GetItemImage(int item) = 0;
  virtual std::string BuildItemText(int item, bool tabbed) = 0;
  // The list row after / before `row`; -1 at the end.
  virtual int NextListRow(int row) = 0;
  virtual int PreviousListRow(int row) = 0;
  virtual void SelectListRow(int row) = 0;
  virtual void UpdateTitle() = 0;
  virtual void RefreshTexts() = 0;
  virtual int GetZoomMode() const = 0;
  virtual bool IsManualZoom() const = 0;
  virtual bool IsPanLocked() const = 0;
  virtual void ShowPathInPane(const std::string& path, int pane) = 0;
  // A pane was resized: the comparator fits the panes again (posted, once the layout is done).
  virtual void PaneResized() = 0;
  // The window the context menu's commands go to.
  virtual QWidget* GetCommandTarget() = 0;
};

// Where the parts of one slot go.
struct PaneSlotRects {
  QRect pane, histogram, strip;
};

// The layout rule for n panes (1..4) in a client area of w x h, with the strips `strip`
// pixels high (0 when hidden) and the histograms shown or not. Slots at n and above keep
// empty rectangles.
std::array<PaneSlotRects, kComparatorMaxPanes> ComputePaneLayout(int n, int w, int h, int strip,
                                                                 bool histograms);

// The strip height for n panes: as many lines as the widest text needs across the whole
// area (one more with three panes), at least kMinStripHeight.
int InfoStripHeight(int n, int widestText, int areaWidth, int lineHeight);

class CImageBar;

// A pane window: hosts the view, draws the active pane's red frame, takes one dropped file.
class CComparatorViewWnd : public QWidget, public ui::Window, public ComparatorPane {
 public:
  CComparatorViewWnd(CImageBar& bar, int index, app::COptions* options, QWidget* parent);
  ~CComparatorViewWnd() override;

  CCImageView* GetView() const { return view_.get(); }
  int GetItem() const { return item_; }
  void SetItem(int item) { item_ = item; }
  void SetPanLock(bool on) { panLock_ = on; }
  void SetBackground(COLORREF colour);

  // ---- ComparatorPane
  QWidget* GetPaneWindow() override { return this; }
  app::COptions* GetPaneOptions() override { return options_; }
  bool IsScrollSynchronised() override { return panLock_; }
  void FollowScroll(int x, int y) override;
  void ShowContextMenu(const QPoint& global) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  CImageBar& bar_;
  const int index_;
  app::COptions* options_;
  std::unique_ptr<CCImageView> view_;
  int item_ = -1;
  bool panLock_ = false;
  COLORREF background_ = 0;
};

// The information strip: "<" and ">" step the pane through the items; the box shows its text.
class CCompareMenu : public QWidget, public ui::Window {
 public:
  static constexpr UINT kNextButton = 600, kPreviousButton = 601, kTextBox = 602;
  CCompareMenu(CImageBar& bar, int index, QWidget* parent);

  // A text that begins with "{\rtf1" is rich text.
  void SetText(const std::string& text);
  ui::RichEditCtrl* GetTextBox() const { return text_; }
  QPushButton* GetButton(UINT id) const;
  // The text's width in pixels: its characters times the average (or widest) character.
  int MeasureTextWidth(bool average) const;
  int GetLineHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CImageBar& bar_;
  const int index_;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  ui::RichEditCtrl* text_ = nullptr;
};

class CImageBar : public QWidget, public ui::Window {
 public:
  CImageBar(ComparatorHost& host, app::COptions* options, QWidget* parent);
  ~CImageBar() override;

  void Relayout(int n);
  void SetPaneCount(int n) { paneCount_ = n; }
  int GetPaneCount() const { return paneCount_; }
  // The active pane when it is in use, else -1.
  int GetActivePane() const;
  void ActivatePane(int pane, bool focus);
  int GetPaneItem(int pane) const;
  void SetPaneItem(int pane, int item);
  // The first pane in use that shows the item; -1 when none.
  int FindPaneOfItem(int item) const;

  void SetPaneImage(int pane, std::unique_ptr<plugins::Image> image);
  void SetPaneHistogram(int pane, plugins::Image* image);
  void SetPaneText(int pane, const std::string& text);
  void SetPaneZoom(double percent, int pane);
  double GetPaneZoom(int pane) const;
  double FitWidthZoom(int pane) const;
  double FitHeightZoom(int pane) const;
  double FitImageZoom(int pane) const;
  // The factor of a zoom mode (0 actual size, 1 fit width, 2 fit height, 3 fit image).
  double ModeZoom(int mode, int pane) const;
  void ZoomInPanes(bool zoomLock) { StepZoom(zoomLock, true); }
  void ZoomOutPanes(bool zoomLock) { StepZoom(zoomLock, false); }
  bool CanZoomIn() const;
  bool CanZoomOut() const;
  void SetPanLock(bool on);
  void SetPanePaintEnabled(bool on, int pane);
  void SetPaneResampleLevel(int pane, int level);
  // The exposure marks of the views of all four slots (in use or not), each repainted at
  // once: pixels darker than the under threshold turn green, brighter than the over one red.
  void SetUnderExposureWarning(bool on);
  void SetOverExposureWarning(bool on);
  void SetUnderExposureThreshold(int value);
  void SetOverExposureThreshold(int value);
  // The thresholds last handed to the views.
  int GetUnderExposureThreshold() const { return underThreshold_; }
  int GetOverExposureThreshold() const { return overThreshold_; }
  void SetHistogramSettings(bool shown, bool grey, bool red, bool green, bool blue);
  void ShowInfoStrips(bool on);
  bool AreInfoStripsShown() const { return stripsShown_; }
  bool AreHistogramsShown() const { return histogramShown_; }
  void ShowPrevious(int pane) { Step(pane, false); }
  void ShowNext(int pane) { Step(pane, true); }
  void ShowContextMenu(const QPoint& global);
  void OnFileDropped(const std::string& path, int pane);
  app::CPicoraColorManager* GetPaneColorManager(int pane) const;
  // The pane's other scroll: every slot but the active one follows (x, y).
  void FollowScroll(int fromPane, int x, int y);

  CComparatorViewWnd* GetPane(int pane) const;
  CCompareMenu* GetStrip(int pane) const;
  editor::CHistogramGraph* GetHistogram(int pane) const;
  ComparatorHost& GetHost() const { return host_; }
  COLORREF GetBackground() const { return background_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void LoadBackgroundColor();
  int GetInfoStripHeight(int n) const;
  void UpdatePaneVisibility(int n);
  void StepZoom(bool zoomLock, bool up);
  void Step(int pane, bool forward);
  void ApplyHistogramChannels(int pane);
  template <class Change>
  void ChangeExposureMarks(Change change);

  ComparatorHost& host_;
  app::COptions* options_;
  std::array<CComparatorViewWnd*, kComparatorMaxPanes> panes_{};
  std::array<CCompareMenu*, kComparatorMaxPanes> strips_{};
  std::array<editor::CHistogramGraph*, kComparatorMaxPanes> histograms_{};
  int paneCount_ = 1;
  int activePane_ = 0;
  bool histogramShown_ = false;
  bool grey_ = false, red_ = false, green_ = false, blue_ = false;
  bool stripsShown_ = false;
  COLORREF background_ = 0;
  int underThreshold_ = 1, overThreshold_ = 254;
};

}  // namespace viewer
