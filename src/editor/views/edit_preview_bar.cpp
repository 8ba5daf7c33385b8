/*
 * Stacks two linked image views with a row of zoom buttons between them, and runs their shared
 * zoom, layout and pop-up navigator. The zoom state is a table index plus a fit flag: the button
 * handlers and SetZoomLevel change it, and ApplyZoom turns the index into a ratio, hands it to
 * both views and asks the after view's manager for a new preview. Fit picks the index from the
 * before view's client size, so Layout places the views before calling it. The navigator is opened
 * and closed by messages from its button, and scroll messages reaching the bar move the before
 * view, with the link carrying the after view along.
 */
#include "editor/views/edit_preview_bar.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "editor/edit_view_manager.h"
#include "imaging/pixel_format.h"
#include "plugins/view/image_view.h"
#include "plugins/view/survey_window.h"
#include "resources/strings.h"
#include "ui/icons.h"

namespace editor {

namespace {

constexpr UINT kIdsAfter = 26713;
constexpr UINT kIdsBefore = 26814;

constexpr UINT kIconZoomIn = 26102;
constexpr UINT kIconZoomOut = 26103;
constexpr UINT kIconNavigator = 26105;
constexpr UINT kIconFit = 26112;
constexpr UINT kIconActualSize = 26133;

}  // namespace

// Out-of-range indices are clamped, so num and den are always set and den is never 0. The ratios
// rise strictly with the index, which the search in Fit relies on: 0 gives 1:17, 10 gives 1:7, 15
// gives 1:2, 19 gives 2:1 and 34 gives 17:1.
void CEditPreviewBar::ZoomRatio(int index, int* num, int* den) {
  index = std::clamp(index, 0, kZoomLevels - 1);
  if (index <= 15) {
    *num = 1;
    *den = 17 - index;
  } else if (index == 16) {
    *num = 2;
    *den = 3;
  } else if (index == 17) {
    *num = *den = 1;
  } else if (index == 18) {
    *num = 3;
    *den = 2;
  } else {
    *num = index - 17;
    *den = 1;
  }
}

CEditPreviewBar::CEditPreviewBar(QWidget* parent) : QWidget(parent), ui::Window(this) {
  const auto makeView = [this](UINT label) {
    auto* view = new CEditDIBView(this);
    // Both views carry the same control id, so they are told apart by pointer only.
    ui::SetControlId(view, kViewId);
    view->SetLabel(resources::LoadString(label));
    view->ShowLabel(1);
    view->SetShowScrollBars(false);
    view->SetInPreviewBar(1);
    return view;
  };
  beforeView = makeView(kIdsBefore);
  afterView = makeView(kIdsAfter);
  beforeView->SetLinkedView(afterView);
  afterView->SetLinkedView(beforeView);

  const QFont guiFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const auto makeButton = [&](ui::Button* button, UINT id, UINT icon, bool checkable) {
    ui::SetControlId(button, id);
    button->SetIcon(ui::LoadIcon(icon));
    button->setCheckable(checkable);
    button->setChecked(false);
    button->setFont(guiFont);
  };
  zoomInButton = new ui::Button({}, this);
  makeButton(zoomInButton, kZoomInButton, kIconZoomIn, false);
  zoomOutButton = new ui::Button({}, this);
  makeButton(zoomOutButton, kZoomOutButton, kIconZoomOut, false);
  actualSizeButton = new ui::Button({}, this);
  // This button and the fit button are checkable because their handlers read the checked state to
  // decide whether to act.
  makeButton(actualSizeButton, kActualSizeButton, kIconActualSize, true);
  fitButton = new ui::Button({}, this);
  makeButton(fitButton, kFitButton, kIconFit, true);
  navButton = new CSurveyButton("<>", this);
  makeButton(navButton, kNavButton, kIconNavigator, false);
}

// The views are deleted by hand because children left to the QWidget destructor would go only
// after the members, ownedBefore included. CloseNavigator comes first, while navButton still
// exists.
CEditPreviewBar::~CEditPreviewBar() {
  CloseNavigator();
  // The views go before the copy they may show.
  delete beforeView;
  delete afterView;
}

const ui::MessageMap& CEditPreviewBar::GetMessageMap() const {
  using B = CEditPreviewBar;
  // Built on the first call and then shared by all bars.
  static const auto map = ui::MessageMap::For<B>(ui::Window::BaseMap())
                              .Command(kZoomInButton, &B::OnZoomIn)
                              .Command(kZoomOutButton, &B::OnZoomOut)
                              .Command(kActualSizeButton, &B::OnActualSize)
                              .Command(kFitButton, &B::OnFit)
                              .Message(WM_SURVEY_BUTTON_DOWN, &B::OnNavButtonDown)
                              .Message(WM_SURVEY_BUTTON_UP, &B::OnNavButtonUp)
                              .Message(WM_PREVIEW_BAR_SCROLL_TO, &B::OnScrollTo)
                              .Message(WM_PREVIEW_BAR_GET_SCROLL, &B::OnGetScroll);
  return map;
}

// Answers null for an id that belongs to none of the five buttons; both callers below check for
// that.
ui::Button* CEditPreviewBar::GetButton(UINT id) const {
  for (ui::Button* b : {zoomInButton, zoomOutButton, actualSizeButton, fitButton,
                        static_cast<ui::Button*>(navButton)})
    if (ui::ControlId(b) == id) return b;
  return nullptr;
}

void CEditPreviewBar::SetButtonChecked(UINT id, bool checked) {
  if (ui::Button* b = GetButton(id)) b->setChecked(checked);
}

bool CEditPreviewBar::IsButtonChecked(UINT id) const {
  const ui::Button* b = GetButton(id);
  return b && b->isChecked();
}

// ---- images --------------------------------------------------------------------------------

void CEditPreviewBar::SetBeforeImage(imaging::Dib* image) {
  std::unique_ptr<imaging::Dib> previous = std::move(ownedBefore);
  ownsBeforeImage = 0;
  beforeImage = image;
  // The views draw 24-bit pictures: deep images are shown through a copy of that depth.
  if (image) {
    // Images of other formats are shown directly and stay the caller's, so they must live as long
    // as the bar uses them.
    const int format = image->GetPixelFormat();
    if (format == imaging::kFormatRgb64)
      ownedBefore.reset(image->ConvertRgb64To24());
    else if (format == imaging::kFormatGrey16Bit)
      ownedBefore.reset(image->ConvertGray16To24());
    // If a conversion yields null, the original image stays in place and ownsBeforeImage stays 0.
    if (ownedBefore) {
      beforeImage = ownedBefore.get();
      ownsBeforeImage = 1;
    }
  }
  beforeView->SetImage(beforeImage, true);
  // The previous copy goes only once the view no longer shows it.
  previous.reset();
}

void CEditPreviewBar::SetAfterImage(imaging::Dib* image) {
  afterView->SetImage(image, true);
  // Drops the result computed for the previous image, so the new image itself shows until the next
  // preview arrives.
  afterView->SetResultImage(nullptr, 0, 0, 0, 0);
}

void CEditPreviewBar::SetSmoothReduce(int on) {
  beforeView->SetSmoothReduce(on != 0);
  afterView->SetSmoothReduce(on != 0);
}

// ---- zoom ----------------------------------------------------------------------------------

int CEditPreviewBar::SetZoomLevel(int level) {
  SetButtonChecked(kFitButton, false);
  SetButtonChecked(kActualSizeButton, false);
  // Tested before the clamp, which would turn 999999 into index 34, a zoom of 17:1.
  if (level == kFitLevel) {
    // Must precede Fit, which returns at once while this button is unchecked.
    SetButtonChecked(kFitButton, true);
    Fit();
    return 1;
  }
  level = std::clamp(level, 0, kZoomLevels - 1);
  fit = 0;
  zoomIndex = level;
  if (level == kActualSizeIndex) SetButtonChecked(kActualSizeButton, true);
  ApplyZoom();
  return 1;
}

// Leaves the fit flag and the buttons' checked states to the callers.
void CEditPreviewBar::ApplyZoom() {
  int num = 1, den = 1;
  ZoomRatio(zoomIndex, &num, &den);
  beforeView->SetZoomKeepingResult(num, den, false);
  afterView->SetZoomKeepingResult(num, den, false);
  // Through the view's link, which the manager takes back when it goes.
  if (IEditViewManager* link = afterView->GetManager()) link->RefreshPreview(0, 1);
  afterView->update();
}

void CEditPreviewBar::Fit() {
  if (!IsButtonChecked(kFitButton)) return;
  // Set before the image is tested, so a bar without an image keeps the mode and a later Layout
  // can try again.
  fit = 1;
  const imaging::Dib* image = beforeView->GetImage();
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;
  const RECT client = beforeView->ClientRect();
  // The smaller of the two ratios, so that neither side overflows the view.
  const double ratio = std::min(double(client.Width()) / image->GetWidth(),
                                double(client.Height()) / image->GetHeight());
  // The largest ratio of the table strictly below the one that fits.
  int index = 0;
  // Walks down from the largest zoom. A 1000 x 800 image in a 300 x 200 view gives min(0.3, 0.25)
  // = 0.25; index 13 (1:4) equals that and is passed over, so index 12 (1:5) is taken. If even
  // 1:17 is not below the ratio, index 0 stays.
  for (int i = kZoomLevels - 1; i >= 0; --i) {
    int num = 1, den = 1;
    ZoomRatio(i, &num, &den);
    if (double(num) / den < ratio) {
      index = i;
      break;
    }
  }
  zoomIndex = index;
  ApplyZoom();
  SetButtonChecked(kActualSizeButton, false);
}

void CEditPreviewBar::OnZoomIn() {
  zoomIndex = std::min(zoomIndex + 1, kZoomLevels - 1);
  // Leaving fit mode keeps the chosen index through later resizes.
  fit = 0;
  ApplyZoom();
  SetButtonChecked(kFitButton, false);
  SetButtonChecked(kActualSizeButton, false);
}

void CEditPreviewBar::OnZoomOut() {
  zoomIndex = std::max(zoomIndex - 1, 0);
  fit = 0;
  ApplyZoom();
  SetButtonChecked(kFitButton, false);
  SetButtonChecked(kActualSizeButton, false);
}

void CEditPreviewBar::OnActualSize() {
  // A click that leaves the button unchecked keeps the current zoom.
  if (!IsButtonChecked(kActualSizeButton)) return;
  zoomIndex = kActualSizeIndex;
  fit = 0;
  ApplyZoom();
  SetButtonChecked(kFitButton, false);
}

void CEditPreviewBar::OnFit() {
  Fit();
}

// ---- layout --------------------------------------------------------------------------------

void CEditPreviewBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CEditPreviewBar::Layout() {
  // The clamp keeps the view height from going negative when the bar is lower than its button row.
  // A height of 420 gives each view 200.
  const int w = width(), h = std::max(0, (height() - kButtonRowHeight) / 2);
  beforeView->setGeometry(0, 0, w, h);
  const int buttonWidth = w / 5;
  int x = 0;
  for (ui::Button* b : {zoomInButton, zoomOutButton, actualSizeButton, fitButton}) {
    b->setGeometry(x, h, buttonWidth, kButtonRowHeight);
    x += buttonWidth;
  }
  // The last button takes the rounding remainder: at width 303 the first four get 60 each and this
  // one 63.
  navButton->setGeometry(x, h, w - x, kButtonRowHeight);
  afterView->setGeometry(0, h + kButtonRowHeight, w, h);
  ApplyZoom();
  beforeView->update();
  afterView->update();
  // Fit measures the before view, so it needs the geometry set above.
  if (fit) Fit();
}

// ---- the navigator -------------------------------------------------------------------------

LRESULT CEditPreviewBar::OnNavButtonDown(WPARAM, LPARAM) {
  OpenNavigator();
  return 0;
}

LRESULT CEditPreviewBar::OnNavButtonUp(WPARAM, LPARAM) {
  CloseNavigator();
  return 0;
}

void CEditPreviewBar::OpenNavigator() {
  // Without an image there is nothing to survey (and nothing to divide the place by).
  const imaging::Dib* image = beforeImage;
  const double s = beforeView->GetZoom();
  // Written as a negation so that a NaN zoom is refused as well.
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0 || !(s > 0)) return;
  // An open navigator is reused; the QPointer turns null by itself if the window is destroyed
  // elsewhere.
  if (!navWindow) navWindow = plugins::CreateSurveyWindow(this, false);
  plugins::SurveyWindow* nav = navWindow.data();
  nav->SendMessage(plugins::WM_SURVEY_SET_DIB, 0, LPARAM(image));
  nav->SendMessage(plugins::WM_SURVEY_SET_VIEW, 0, LPARAM(GetSafeHwnd()));
  // The pointer stands at the centre of the navigator's marker.
  const double nw = nav->width(), nh = nav->height();
  const double iw = image->GetWidth(), ih = image->GetHeight();
  const POINT scroll = beforeView->GetScrollPosition();
  // Half the visible share of the image plus the scrolled share, both in navigator pixels. With a
  // navigator 200 wide, an image 1000 wide at zoom 0.5, a bar 250 wide and scroll.x 100, that is
  // 50 + 40 - 0.3, cut to 89.
  const int ox = int(0.5 * nw * width() / (iw * s) + nw * scroll.x / (s * iw) - 0.3);
  // The bar's height holds two views.
  const int oy = int(0.25 * nh * height() / (ih * s) + nh * scroll.y / (s * ih) - 1.0);
  const QPoint pointer = QCursor::pos();
  nav->move(pointer.x() - ox, pointer.y() - oy);
  nav->show();
  double zoom = s;
  nav->SendMessage(plugins::WM_SURVEY_SET_ZOOM, 0, LPARAM(&zoom));
  POINT position = scroll;
  nav->SendMessage(plugins::WM_SURVEY_SET_SCROLL_POS, 0, LPARAM(&position));
  // The part of the scaled image the view does not show, which the navigator's marker takes
  // off the whole.
  const RECT client = beforeView->ClientRect();
  // An image 1000 wide at zoom 0.5 in a view 200 wide leaves 300 hidden. The value is negative
  // where the scaled image is smaller than the view.
  POINT hidden{LONG(std::lround(iw * s)) - client.Width(),
               LONG(std::lround(ih * s)) - client.Height()};
  nav->SendMessage(plugins::WM_SURVEY_SET_SCROLL_RANGE, 0, LPARAM(&hidden));
  nav->setFocus();
  nav->SendMessage(plugins::WM_SURVEY_SET_DRIVE_VIEW, 0, 0);
  const QPointF at(ox, oy);
  // The real press went to the navigator button, so the navigator is sent one of its own at the
  // marker's centre, followed by a move to the same point with the left button held.
  QMouseEvent press(QEvent::MouseButtonPress, at, nav->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(nav, &press);
  nav->SendMessage(ui::WM_MOUSEMOVE, plugins::MK_LBUTTON, LPARAM(MAKELONG(WORD(ox), WORD(oy))));
  navButton->SetNavigator(nav->GetSafeHwnd(), ox, oy);
}

void CEditPreviewBar::CloseNavigator() {
  // The button lets go of the handle before the window is deleted. This also runs with no
  // navigator open, so the destructor can call it unconditionally.
  navButton->SetNavigator(nullptr, 0, 0);
  if (!navWindow) return;
  // Capture is released while the window still exists, so it does not stay with a deleted one.
  if (ui::Window::GetCapture() == navWindow.data()) ui::Window::ReleaseCapture();
  delete navWindow.data();
  navWindow = nullptr;
}

LRESULT CEditPreviewBar::OnScrollTo(WPARAM, LPARAM point) {
  const auto* p = reinterpret_cast<const POINT*>(point);
  if (!p) return 0;
  // The after view follows through the link.
  const POINT now = beforeView->GetScrollPosition();
  // The message carries an absolute position but ScrollBy takes a distance: from (100, 50) to
  // (130, 40) it is called with 30 and -10.
  beforeView->ScrollBy(p->x - now.x, p->y - now.y);
  return 0;
}

LRESULT CEditPreviewBar::OnGetScroll(WPARAM, LPARAM point) {
  // A null pointer is ignored; the answer is 0 either way, so the position travels only through
  // the POINT.
  if (auto* p = reinterpret_cast<POINT*>(point)) *p = beforeView->GetScrollPosition();
  return 0;
}

}  // namespace editor
