/*
 * Lays out the comparator's panes and carries out what the user does in them: stepping through
 * items, zooming, scrolling together, dropping files. All four slots are created once, and a
 * change of pane count only resizes, shows and hides them. Pane windows and strips pass their
 * events to the bar, which changes the views itself and asks its host for images, texts, list rows
 * and the zoom mode. The active pane follows the keyboard focus: a pane that gains focus calls
 * ActivatePane, which also updates the host's list selection and title. SetPaneCount only stores
 * the number, so Relayout has to follow it before the screen agrees.
 */
#include "viewer/comparator/image_bar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "app/settings/options.h"
#include "app/settings/thumbnail_options.h"
#include "app/settings/viewer_options.h"
#include "editor/controls/histogram_graph.h"
#include "imaging/dib.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "ui/controls/rich_edit.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/wait_cursor.h"
#include "viewer/zoom_steps.h"

namespace viewer {

namespace {

constexpr UINT kPaneMenu = 409;
constexpr COLORREF kActiveFrame = RGB(255, 0, 0);
// The histogram takes what the view leaves of a slot's height (as a double, so that a height
// of five times an integer gives it a pixel less than a fifth).
constexpr double kViewShare = 0.8;

// Drops the fraction, so parts of a slot are rounded down and can leave a pixel between them but
// do not overlap through rounding.
int Truncate(double value) {
  return static_cast<int>(value);
}

}  // namespace

// ---------------------------------------------------------------- layout arithmetic

std::array<PaneSlotRects, kComparatorMaxPanes> ComputePaneLayout(int n, int w, int h, int b,
                                                                 bool histograms) {
  // A count outside 1 to 4 enters neither branch and returns only empty rectangles.
  std::array<PaneSlotRects, kComparatorMaxPanes> out{};
  const double p = histograms ? kViewShare : 1.0;
  // With 500 pixels to share, the view gets 400 but the histogram 99, because 1.0 - 0.8 is
  // slightly below 0.2 as a double and the product is truncated.
  const double q = histograms ? 1.0 - kViewShare : 0.0;
  if (n >= 1 && n <= 3) {
    const int cw = w / n;
    for (int k = 0; k < n; ++k) {
      // The third column starts at two thirds of the full width, not at twice the rounded column
      // width. For w = 1001 the columns are 333 wide and start at 0, 333 and 667, so the lost
      // pixels are spread out.
      const int x = k == 2 ? (2 * w) / 3 : k * (w / n);
      const int viewH = Truncate((h - b) * p);
      out[k].pane = QRect(x, 0, cw, viewH);
      out[k].histogram = QRect(x, viewH, cw, Truncate((h - b) * q));
      out[k].strip = QRect(x, h - b, cw, b);
    }
  } else if (n == 4) {
    const int h2 = h / 2, cw = w / 2;
    const int viewH = Truncate((h2 - b) * p), histH = Truncate((h2 - b) * q);
    for (int k = 0; k < 4; ++k) {
      const int x = (k % 2) ? w / 2 : 0;
      if (k < 2) {
        out[k].pane = QRect(x, 0, cw, viewH);
        out[k].histogram = QRect(x, viewH, cw, histH);
        out[k].strip = QRect(x, h2 - b, cw, b);
      } else {
        out[k].pane = QRect(x, h2, cw, viewH);
        // This is the lower row's start plus the view height, multiplied out: h/2 + p * (h/2 - b).
        // For h = 600, b = 20 and p = 0.8 it gives 540 - 16 = 524, which is 300 + 224. If the
        // split rule of viewH changes, this formula has to change with it.
        out[k].histogram = QRect(x, Truncate(h * (p + 1) * 0.5 - p * b), cw, histH);
        // Counted from the bottom edge, so an odd height leaves its spare pixel above this strip
        // and not below it.
        out[k].strip = QRect(x, h - b, cw, b);
      }
    }
  }
  return out;
}

int InfoStripHeight(int n, int widestText, int areaWidth, int lineHeight) {
  // Division rounded up: a text of 2500 pixels in an area of 1000 needs 3 lines, and 4 with three
  // panes. At 16 pixels a line that makes 64. An empty text or an area without width gives 0 lines
  // here, and the minimum height then applies.
  int lines = areaWidth > 0 ? (widestText + areaWidth - 1) / areaWidth : 0;
  if (n == 3) ++lines;
  return std::max(kMinStripHeight, lines * lineHeight);
}

// ---------------------------------------------------------------- a pane window

CComparatorViewWnd::CComparatorViewWnd(CImageBar& bar, int index, app::COptions* options,
                                       QWidget* parent)
    : QWidget(parent), ui::Window(this), bar_(bar), index_(index), options_(options) {
  // A click gives the pane the focus, and focusInEvent turns that into activation.
  setFocusPolicy(Qt::ClickFocus);
  setAcceptDrops(true);
  view_ = std::make_unique<CCImageView>(*this);
  view_->FitToPane();
}

CComparatorViewWnd::~CComparatorViewWnd() = default;

void CComparatorViewWnd::SetBackground(COLORREF colour) {
  background_ = colour;
  view_->SetBackgroundColor(colour);
  update();
}

void CComparatorViewWnd::FollowScroll(int x, int y) {
  // The scroll spreads only when both the pane's own flag and the host's agree.
  if (panLock_ && bar_.GetHost().IsPanLocked()) bar_.FollowScroll(index_, x, y);
}

void CComparatorViewWnd::ShowContextMenu(const QPoint& global) {
  // Taking the focus first makes this the active pane before the menu opens.
  setFocus();
  bar_.ShowContextMenu(global);
}

void CComparatorViewWnd::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), ui::ToQColor(background_));
  const bool active = bar_.GetActivePane() == index_;
  // An inactive pane draws the frame too, in the background colour, which paints over the red one.
  // The rectangle is a pixel smaller each way because drawRect with a thin pen reaches one pixel
  // past the given width and height.
  dc.setPen(ui::ToQColor(active ? kActiveFrame : background_));
  dc.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CComparatorViewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->FitToPane();
  bar_.GetHost().PaneResized();
}

void CComparatorViewWnd::mousePressEvent(QMouseEvent* event) {
  setFocus();
  if (event->button() == Qt::RightButton) bar_.ShowContextMenu(event->globalPosition().toPoint());
}

void CComparatorViewWnd::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus is already here, so ActivatePane is told not to set it. This also ends the round
  // trip when ActivatePane itself moved the focus.
  bar_.ActivatePane(index_, false);
  update();
}

void CComparatorViewWnd::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

namespace {

// The one local file of a drop; empty for a drop of several files or of none.
std::string SingleDroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile().toStdString();
}

}  // namespace

void CComparatorViewWnd::dragEnterEvent(QDragEnterEvent* event) {
  // An event that is not accepted makes Qt refuse the drop, so several files or remote links are
  // turned away while still being dragged.
  if (!SingleDroppedFile(event->mimeData()).empty()) event->acceptProposedAction();
}

void CComparatorViewWnd::dropEvent(QDropEvent* event) {
  const std::string path = SingleDroppedFile(event->mimeData());
  if (path.empty()) return;
  event->acceptProposedAction();
  // The host puts the file into the pane and the bar lays itself out again before the view is
  // fitted below, so the fit uses the final size.
  bar_.OnFileDropped(path, index_);
  view_->FitToPane();
  update();
}

// ---------------------------------------------------------------- an information strip

CCompareMenu::CCompareMenu(CImageBar& bar, int index, QWidget* parent)
    : QWidget(parent), ui::Window(this), bar_(bar), index_(index) {
  previous_ = new QPushButton("<", this);
  next_ = new QPushButton(">", this);
  text_ = new ui::RichEditCtrl(this);
  text_->SetReadOnly(true);
  text_->setFrameShape(QFrame::NoFrame);
  ui::SetControlId(previous_, kPreviousButton);
  ui::SetControlId(next_, kNextButton);
  ui::SetControlId(text_, kTextBox);
  // Clicking a button leaves the focus where it is; Step gives it to the pane itself.
  for (QWidget* control : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_)})
    control->setFocusPolicy(Qt::NoFocus);
  QObject::connect(previous_, &QPushButton::clicked, this, [this] { bar_.ShowPrevious(index_); });
  QObject::connect(next_, &QPushButton::clicked, this, [this] { bar_.ShowNext(index_); });
}

void CCompareMenu::SetText(const std::string& text) {
  text_->SetWindowText(text);
}

QPushButton* CCompareMenu::GetButton(UINT id) const {
  return id == kNextButton ? next_ : id == kPreviousButton ? previous_ : nullptr;
}

int CCompareMenu::MeasureTextWidth(bool average) const {
  const QFontMetrics metrics(text_->font());
  // An estimate, not a measurement of the glyphs: 80 characters at an average width of 7 count as
  // 560 pixels. The widest character gives a larger figure, which reserves more lines.
  const int perChar = average ? metrics.averageCharWidth() : metrics.maxWidth();
  return static_cast<int>(text_->toPlainText().size()) * perChar;
}

int CCompareMenu::GetLineHeight() const {
  return QFontMetrics(text_->font()).height();
}

void CCompareMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width(), h = height();
  // The buttons are 15 pixels square and sit in the lower left corner, so they fit into the
  // minimum strip height of 17. The text starts at 35, and its width stops at 0 when the strip is
  // narrower than that.
  previous_->setGeometry(0, h - 15, 15, 15);
  next_->setGeometry(15, h - 15, 15, 15);
  text_->setGeometry(35, 0, std::max(0, w - 35), h);
}

void CCompareMenu::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), palette().window());
}

// ---------------------------------------------------------------- the pane area

CImageBar::CImageBar(ComparatorHost& host, app::COptions* options, QWidget* parent)
    : QWidget(parent), ui::Window(this), host_(host), options_(options) {
  // The colour has to be known before the loop, which hands it to each pane.
  LoadBackgroundColor();
  for (int i = 0; i < kComparatorMaxPanes; ++i) {
    // The bar is the Qt parent of all three widgets and destroys them, so the arrays hold plain
    // pointers. Later code uses the entries without a null check because all four slots are filled
    // here.
    panes_[i] = new CComparatorViewWnd(*this, i, options, this);
    histograms_[i] = new editor::CHistogramGraph(this);
    strips_[i] = new CCompareMenu(*this, i, this);
    histograms_[i]->SetImage(nullptr);
    histograms_[i]->SetScaleHeight(6);
    panes_[i]->SetBackground(background_);
    panes_[i]->GetView()->SetImage(nullptr);
  }
  // Until the first layout pane 0 takes the top three quarters and its strip the rest.
  const int h = height();
  panes_[0]->setGeometry(0, 0, width(), Truncate(0.75 * h));
  strips_[0]->setGeometry(0, Truncate(0.75 * h), width(), Truncate(0.25 * h));
  for (int i = 1; i < kComparatorMaxPanes; ++i) {
    panes_[i]->hide();
    histograms_[i]->hide();
    strips_[i]->hide();
  }
  // Matches the initial state of the two flags, both off; Relayout shows these parts once the
  // flags are set.
  histograms_[0]->hide();
  strips_[0]->hide();
}

CImageBar::~CImageBar() = default;

void CImageBar::LoadBackgroundColor() {
  background_ = 0;
  if (!options_) return;
  {
    // Style 1 uses the viewer's own colour, any other style the thumbnails' colour, and without
    // options it stays black. The block ends the viewer accessor's life before the thumbnail
    // options are asked for.
    auto viewer = options_->GetViewerOptions();
    if (viewer.Access()->backgroundStyle == 1) {
      background_ = static_cast<COLORREF>(viewer.Access()->backgroundColour);
      return;
    }
  }
  background_ = options_->GetThumbnailOptions().Access()->GetBackgroundColor();
}

CComparatorViewWnd* CImageBar::GetPane(int pane) const {
  // A bad index gives null instead of reading outside the array; the methods that take a pane
  // number rely on this for their checks.
  return pane >= 0 && pane < kComparatorMaxPanes ? panes_[pane] : nullptr;
}

CCompareMenu* CImageBar::GetStrip(int pane) const {
  return pane >= 0 && pane < kComparatorMaxPanes ? strips_[pane] : nullptr;
}

editor::CHistogramGraph* CImageBar::GetHistogram(int pane) const {
  return pane >= 0 && pane < kComparatorMaxPanes ? histograms_[pane] : nullptr;
}

int CImageBar::GetInfoStripHeight(int n) const {
  // The widest text of the used strips decides one height for all of them. A single pane is
  // measured with the average character, several panes with the widest one, so the estimate grows
  // when the strips get narrower.
  int widest = 0;
  for (int i = 0; i < n && i < kComparatorMaxPanes; ++i)
    widest = std::max(widest, strips_[i]->MeasureTextWidth(n == 1));
  return InfoStripHeight(n, widest, width(), strips_[0]->GetLineHeight());
}

void CImageBar::Relayout(int n) {
  n = std::clamp(n, 1, kComparatorMaxPanes);
  // Hidden strips take no height, and the views and histograms share the whole slot.
  const int b = stripsShown_ ? GetInfoStripHeight(n) : 0;
  const auto rects = ComputePaneLayout(n, width(), height(), b, histogramShown_);
  for (int k = 0; k < n; ++k) {
    panes_[k]->setGeometry(rects[k].pane);
    histograms_[k]->setGeometry(rects[k].histogram);
    strips_[k]->setGeometry(rects[k].strip);
  }
  UpdatePaneVisibility(n);
}

void CImageBar::UpdatePaneVisibility(int n) {
  // Compared with the stored pane count, not with n, so SetPaneCount must come before Relayout.
  // The focus change normally activates pane 0 through focusInEvent; if no focus event arrives,
  // for example because the window is not active, the second test does it directly.
  if (activePane_ >= paneCount_) panes_[0]->setFocus();
  if (activePane_ >= paneCount_) ActivatePane(0, false);
  for (int k = 0; k < kComparatorMaxPanes; ++k) {
    const bool used = k < n;
    panes_[k]->setVisible(used);
    histograms_[k]->setVisible(used && histogramShown_);
    strips_[k]->setVisible(used && stripsShown_);
    if (used) {
      panes_[k]->update();
      histograms_[k]->update();
      strips_[k]->update();
    }
  }
}

int CImageBar::GetActivePane() const {
  // After the count has dropped, the stored index can point past the used panes until the next
  // layout; callers see -1 meanwhile.
  return activePane_ >= 0 && activePane_ < paneCount_ ? activePane_ : -1;
}

void CImageBar::ActivatePane(int pane, bool focus) {
  if (pane < 0 || pane >= kComparatorMaxPanes) return;
  const int previous = activePane_;
  activePane_ = pane;
  // Both panes are redrawn, the old one to lose its red frame and the new one to gain it.
  if (previous >= 0 && previous < kComparatorMaxPanes) panes_[previous]->update();
  panes_[pane]->update();
  host_.SelectListRow(panes_[pane]->GetItem());
  host_.UpdateTitle();
  if (focus) panes_[pane]->setFocus();
}

int CImageBar::GetPaneItem(int pane) const {
  const CComparatorViewWnd* window = GetPane(pane);
  return window ? window->GetItem() : -1;
}

void CImageBar::SetPaneItem(int pane, int item) {
  if (CComparatorViewWnd* window = GetPane(pane)) window->SetItem(item);
}

int CImageBar::FindPaneOfItem(int item) const {
  for (int k = 0; k < paneCount_ && k < kComparatorMaxPanes; ++k)
    if (panes_[k]->GetItem() == item) return k;
  return -1;
}

void CImageBar::SetPaneImage(int pane, std::unique_ptr<plugins::Image> image) {
  CComparatorViewWnd* window = GetPane(pane);
  if (!window) return;
  ui::WaitCursor wait;
  // Input to the bar and its children is blocked while the page decodes. Disabling can also take
  // the keyboard focus away from a pane, so a caller that needs it there sets it afterwards, as
  // Step does.
  setEnabled(false);
  CCImageView* view = window->GetView();
  // The old image leaves the view before the new one is decoded; a null image therefore ends with
  // an empty pane.
  view->SetImage(nullptr);
  if (image) {
    const bool decoded = image->IsPageDecoded();
    if (!decoded) {
      plugins::DecodeParams params;
      image->DecodePage(params);
    }
    // No repaint here, because the view is still to be fitted; the repaint at the end draws the
    // image once at its final size.
    view->SetImage(std::move(image), plugins::kNoRepaint);
  }
  view->FitToPane();
  setEnabled(true);
  view->repaint();
}

void CImageBar::ApplyHistogramChannels(int pane) {
  histograms_[pane]->SetChannels(3, red_, green_, blue_, grey_, nullptr, 1);
}

void CImageBar::SetPaneHistogram(int pane, plugins::Image* image) {
  if (pane < 0 || pane >= kComparatorMaxPanes) return;
  // Only a decoded page has a bitmap to count, so SetPaneImage, which decodes, has to run before
  // this for a new image. Anything else clears the histogram.
  if (image && image->IsPageDecoded() && image->GetPageBitmap()) {
    imaging::Dib page;
    page.AttachBitmap(image->GetPageBitmap(), 0);
    histograms_[pane]->SetImage(&page);
  } else {
    histograms_[pane]->SetImage(nullptr);
  }
  ApplyHistogramChannels(pane);
}

void CImageBar::SetPaneText(int pane, const std::string& text) {
  if (CCompareMenu* strip = GetStrip(pane)) strip->SetText(text);
}

void CImageBar::SetPaneZoom(double percent, int pane) {
  CComparatorViewWnd* window = GetPane(pane);
  if (!window || !window->GetView()->GetImage()) return;
  // This method takes percent while the view and GetPaneZoom work with factors: 150 becomes 1.5. A
  // value from GetPaneZoom must be converted before it is passed in here.
  window->GetView()->SetZoom(percent * 0.01);
  window->GetView()->FitToPane();
}

double CImageBar::GetPaneZoom(int pane) const {
  const CComparatorViewWnd* window = GetPane(pane);
  return window ? window->GetView()->GetZoom() : 0.0;
}

double CImageBar::FitWidthZoom(int pane) const {
  const CComparatorViewWnd* window = GetPane(pane);
  plugins::Image* image = window ? window->GetView()->GetImage().get() : nullptr;
  if (!image || image->GetWidth() <= 0) return 0.0;
  // Eight pixels of the pane stay free: a pane 1008 wide gives a 2000 pixel wide image the factor
  // 0.5. Without an image or a valid width the answer is 0.
  return double(window->width() - 8) / image->GetWidth();
}

double CImageBar::FitHeightZoom(int pane) const {
  const CComparatorViewWnd* window = GetPane(pane);
  plugins::Image* image = window ? window->GetView()->GetImage().get() : nullptr;
  if (!image || image->GetHeight() <= 0) return 0.0;
  return double(window->height() - 8) / image->GetHeight();
}

double CImageBar::FitImageZoom(int pane) const {
  const double byWidth = FitWidthZoom(pane), byHeight = FitHeightZoom(pane);
  // The smaller factor keeps both sides inside: 0.5 by width and 0.4 by height give 0.4.
  return byWidth < byHeight ? byWidth : byHeight;
}

double CImageBar::ModeZoom(int mode, int pane) const {
  switch (mode) {
    case kZoomFitWidth:
      return FitWidthZoom(pane);
    case kZoomFitHeight:
      return FitHeightZoom(pane);
    case kZoomFitImage:
      return FitImageZoom(pane);
    default:
      return 1.0;
  }
}

void CImageBar::StepZoom(bool zoomLock, bool up) {
  const int active = GetActivePane();
  // Without the lock only the active pane steps. With the lock, or when no pane is active, each
  // used pane with an image steps from its own zoom, so panes at different factors are not brought
  // to the same one.
  if (!zoomLock && active >= 0) {
    SetPaneZoom(ZoomStepPercent(GetPaneZoom(active), up), active);
    return;
  }
  for (int k = 0; k < paneCount_; ++k) {
    CCImageView* view = panes_[k]->GetView();
    if (!view->GetImage()) continue;
    // ZoomStepPercent takes a factor and returns percent, hence the conversion back.
    view->SetZoom(ZoomStepPercent(view->GetZoom(), up) * 0.01);
    view->FitToPane();
  }
}

bool CImageBar::CanZoomIn() const {
  const int active = GetActivePane();
  // Judged by the active pane alone, even if the zoom lock would step the others as well. With no
  // active pane both directions are unavailable.
  return active >= 0 && ZoomPercentOf(GetPaneZoom(active)) < MaxZoomPercent;
}

bool CImageBar::CanZoomOut() const {
  const int active = GetActivePane();
  return active >= 0 && ZoomPercentOf(GetPaneZoom(active)) > 1;
}

void CImageBar::SetPanLock(bool on) {
  // Unused slots are set too, so a pane that is shown later already has the right state.
  for (CComparatorViewWnd* pane : panes_) pane->SetPanLock(on);
}

void CImageBar::SetPanePaintEnabled(bool on, int pane) {
  CComparatorViewWnd* window = GetPane(pane);
  if (!window) return;
  window->GetView()->setUpdatesEnabled(on);
  // Changes made while updates were off have not been drawn, so the view is painted at once.
  if (on) window->GetView()->repaint();
}

// Reads a view's current marks, lets `change` alter its part and writes all four values back. A
// new shadow level thus keeps the highlight level and both switches, and setting a threshold does
// not turn its warning on.
template <class Change>
void CImageBar::ChangeExposureMarks(Change change) {
  for (CComparatorViewWnd* pane : panes_) {
    if (!pane) continue;
    CCImageView* view = pane->GetView();
    imaging::ExposureWarnings marks = view->GetClippingMarks();
    change(marks);
    view->SetClippingMarks(marks.showShadows != 0, marks.showHighlights != 0, marks.shadowLevel,
                           marks.highlightLevel);
    view->repaint();
  }
}

void CImageBar::SetUnderExposureWarning(bool on) {
  ChangeExposureMarks([on](imaging::ExposureWarnings& m) { m.showShadows = on ? 1 : 0; });
}

void CImageBar::SetOverExposureWarning(bool on) {
  ChangeExposureMarks([on](imaging::ExposureWarnings& m) { m.showHighlights = on ? 1 : 0; });
}

void CImageBar::SetUnderExposureThreshold(int value) {
  underThreshold_ = value;
  ChangeExposureMarks([value](imaging::ExposureWarnings& m) { m.shadowLevel = value; });
}

void CImageBar::SetOverExposureThreshold(int value) {
  overThreshold_ = value;
  ChangeExposureMarks([value](imaging::ExposureWarnings& m) { m.highlightLevel = value; });
}

void CImageBar::SetPaneResampleLevel(int pane, int level) {
  CComparatorViewWnd* window = GetPane(pane);
  if (!window) return;
  window->GetView()->SetResampleMode(level);
  window->GetView()->update();
}

void CImageBar::SetHistogramSettings(bool shown, bool grey, bool red, bool green, bool blue) {
  histogramShown_ = shown;
  grey_ = grey;
  red_ = red;
  green_ = green;
  blue_ = blue;
  // Showing the histograms cuts the views to four fifths of their share, so the layout has to be
  // computed again.
  Relayout(paneCount_);
  for (int k = 0; k < kComparatorMaxPanes; ++k) ApplyHistogramChannels(k);
}

void CImageBar::ShowInfoStrips(bool on) {
  stripsShown_ = on;
  Relayout(paneCount_);
}

void CImageBar::Step(int pane, bool forward) {
  CComparatorViewWnd* window = GetPane(pane);
  if (!window) return;
  // Remembered before the image is replaced, since SetPaneImage fits the view again and a manual
  // zoom is to survive the step.
  const double zoom = GetPaneZoom(pane);
  int row = window->GetItem();
  const auto next = [&](int r) {
    return forward ? host_.NextListRow(r) : host_.PreviousListRow(r);
  };
  row = next(row);
  // Rows already shown in another pane are passed over. If this pane shows row 3 and its neighbour
  // row 4, stepping forward lands on 5. At the end of the list the pane keeps its item and only
  // takes the focus.
  while (row != -1) {
    const int shownIn = FindPaneOfItem(row);
    if (shownIn == -1 || shownIn == pane) break;
    row = next(row);
  }
  if (row == -1) {
    window->setFocus();
    return;
  }
  std::unique_ptr<plugins::Image> image = host_.GetItemImage(row);
  const std::string text = host_.BuildItemText(row, false);
  // If the item could not be opened, the pane keeps its old image, item and text.
  if (image) {
    // The plain pointer is taken before ownership moves to the view. The histogram comes after
    // SetPaneImage because the page is decoded there.
    plugins::Image* shown = image.get();
    SetPaneImage(pane, std::move(image));
    SetPaneHistogram(pane, shown);
    window->SetItem(row);
    SetPaneText(pane, text);
    // A manual zoom carries over as a factor. Otherwise the mode is worked out afresh, which needs
    // the new image in the view because the fit depends on its size.
    const double factor = host_.IsManualZoom() ? zoom : ModeZoom(host_.GetZoomMode(), pane);
    if (window->GetView()->GetImage()) {
      window->GetView()->SetZoom(factor);
      window->GetView()->FitToPane();
    }
  }
  window->setFocus();
  // Comes after SetItem, because activation selects the list row of the item the pane holds now.
  ActivatePane(pane, false);
  // A new item in one pane can change which values differ in the texts of the others.
  host_.RefreshTexts();
  host_.UpdateTitle();
}

void CImageBar::ShowContextMenu(const QPoint& global) {
  QWidget* target = host_.GetCommandTarget();
  // The menu is owned here and goes away on return; its commands go to the host's target, not to
  // the bar.
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kPaneMenu, 0, target));
  if (menu) ui::TrackPopupMenu(menu.get(), global, target);
}

void CImageBar::OnFileDropped(const std::string& path, int pane) {
  host_.ShowPathInPane(path, pane);
  if (CComparatorViewWnd* window = GetPane(pane)) {
    window->setFocus();
    window->update();
  }
  // The strip height depends on the text length, which the new item may have changed.
  Relayout(paneCount_);
}

app::CPicoraColorManager* CImageBar::GetPaneColorManager(int pane) const {
  const CComparatorViewWnd* window = GetPane(pane);
  // The manager belongs to the view; the pointer is borrowed and must not be kept beyond the
  // view's life.
  return window ? &window->GetView()->GetColorManager() : nullptr;
}

void CImageBar::FollowScroll(int fromPane, int x, int y) {
  (void)fromPane;
  // The slot left out is the active one, whatever pane number was passed in.
  const int active = activePane_;
  for (int k = 0; k < kComparatorMaxPanes; ++k)
    if (k != active) panes_[k]->GetView()->ScrollToQuiet(x, y);
}

void CImageBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout(paneCount_);
}

void CImageBar::paintEvent(QPaintEvent*) {
  // Shows wherever no child covers the bar, such as the pixels lost when widths and heights are
  // rounded down.
  QPainter(this).fillRect(rect(), ui::ToQColor(background_));
}

}  // namespace viewer
