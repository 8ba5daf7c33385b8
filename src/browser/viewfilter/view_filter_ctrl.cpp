/*
 * Shows the view filter's scope on a strip and passes user actions on to the frame. Refresh pulls
 * the scope text from the filter, then either caches it with a shortened copy for the tip, or
 * clears both and hands the text to the path box. paintEvent and the tool tip handler read that
 * cache but ask the filter for the mode afresh, so a scope change needs a Refresh. Layout divides
 * the width between the path box and the exit button.
 */
#include "browser/viewfilter/view_filter_ctrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <algorithm>

#include "browser/viewfilter/path_box.h"
#include "browser/viewfilter/view_filter.h"
#include "foundation/controls/theme.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/messages.h"

namespace {

// Where the painted description starts, from the strip's left edge.
constexpr int kTextIndent = 25;

// `text` as the tool tip holds it: at most `units` UTF-16 units, never half a pair.
QString ToolTipText(const std::string& text, int units) {
  QString tip = QString::fromStdString(text);
  if (tip.size() <= units) return tip;
  // For a 300-unit text and a limit of 259, at(258) is the last unit kept; if it is a high
  // surrogate, its partner would be cut off, so the cut moves to 258. `units` must be positive.
  int cut = units;
  if (tip.at(cut - 1).isHighSurrogate()) --cut;
  tip.truncate(cut);
  return tip;
}

}  // namespace

CViewFilterCtrl::CViewFilterCtrl(CViewFilter* filter, ui::FrameWnd* frame, QWidget* parent, UINT id)
    : ui::Wnd(parent), viewFilter_(filter), browser_(frame) {
  setObjectName(QStringLiteral("ViewFilter"));
  ui::SetControlId(this, id);
  setMouseTracking(true);
  // Qt then skips erasing the background, which relies on paintEvent filling the client area in
  // both modes.
  setAttribute(Qt::WA_OpaquePaintEvent);

  pathBox_ = new CPathBox(filter ? filter->GetBrowser() : nullptr, filter);
  pathBox_->Create(this, kPathBoxId);

  exitButton_ =
      new QPushButton(QString::fromStdString(resources::LoadString(kStringExitFullScreen)), this);
  ui::SetControlId(exitButton_, kExitButtonId);
  exitButton_->setObjectName(QStringLiteral("ExitFullScreen"));
  exitButton_->setFont(QApplication::font());
  exitButton_->setFocusPolicy(Qt::NoFocus);
  exitButton_->hide();
  buttonWidth_ = QFontMetrics(exitButton_->font()).horizontalAdvance(exitButton_->text()) + 10;
  QObject::connect(exitButton_, &QPushButton::clicked, exitButton_, [this] { OnExitButton(); });

  // The size change leads to Layout through resizeEvent, so both children are made before this.
  setGeometry(0, 0, 100, GetHeight());
  show();
}

CViewFilterCtrl::~CViewFilterCtrl() {
  // The path box writes its history while the strip is still whole.
  delete pathBox_;
  pathBox_ = nullptr;
}

// Without a filter the strip counts as not selective: it paints the bare gradient and shows no
// tip.
bool CViewFilterCtrl::IsSelective() const {
  return viewFilter_ && viewFilter_->IsSelectiveMode();
}

// ------------------------------------------------------------------ scope and layout

void CViewFilterCtrl::Refresh() {
  if (!pathBox_ || !viewFilter_) return;
  if (IsSelective()) {
    pathBox_->hide();
    text_ = viewFilter_->GetScopeText();
    toolTipBuffer_ = ToolTipText(text_, kToolTipChars);
    update();
    return;
  }
  text_.clear();
  toolTipBuffer_.clear();
  pathBox_->show();
  // SetPath receives -1 unless GetScopeText writes another icon.
  int icon = -1;
  const std::string scope = viewFilter_->GetScopeText(&icon);
  pathBox_->SetPath(scope, viewFilter_->GetMode(), icon);
  update();
}

void CViewFilterCtrl::ShowExitFullScreenButton(bool show) {
  buttonShown_ = show ? 1 : 0;
  exitButton_->setVisible(show);
  // Changing the button's visibility does not resize the strip, so no resizeEvent would adjust the
  // path box.
  Layout();
}

bool CViewFilterCtrl::IsPathBoxFocused() const {
  return pathBox_ && pathBox_->HasFocusWithin();
}

void CViewFilterCtrl::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  Layout();
}

// At 400 pixels with a 100-pixel button, the button spans 294 to 394 and the box 5 to 290. Without
// the button the box is 390 wide. Narrow strips clamp the box's width to 0.
void CViewFilterCtrl::Layout() {
  if (!pathBox_) return;
  const int cx = width();
  if (buttonShown_) {
    exitButton_->setGeometry(cx - buttonWidth_ - 6, 3, buttonWidth_, 22);
    pathBox_->setGeometry(5, 3, std::max(0, cx - buttonWidth_ - 15), 22);
  } else {
    pathBox_->setGeometry(5, 3, std::max(0, cx - 10), 22);
  }
}

// ------------------------------------------------------------------ painting

void CViewFilterCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const RECT client = GetClientRect();
  ui::GradientFill(painter, client, foundation::GetSelectionColor(),
                   ui::GetSysColor(ui::COLOR_HIGHLIGHT), true);
  if (!IsSelective()) return;
  QFont font = QApplication::font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT)));
  RECT area = client;
  area.left += kTextIndent;
  // DT_NOPREFIX keeps an ampersand in the scope's text as a plain character.
  ui::DrawText(painter, text_, area,
               ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX | ui::DT_END_ELLIPSIS);
}

// ------------------------------------------------------------------ mouse and tool tip

void CViewFilterCtrl::mousePressEvent(QMouseEvent* event) {
  ui::Wnd::mousePressEvent(event);
  if (browser_) browser_->setFocus();
  repaint();
}

// Hides a leftover tip once per visit of the mouse; leaveEvent rearms it.
void CViewFilterCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (!mouseTracked_) {
    // The tip covers the whole strip in selective browsing and nothing otherwise.
    QToolTip::hideText();
    mouseTracked_ = 1;
  }
  ui::Wnd::mouseMoveEvent(event);
}

void CViewFilterCtrl::leaveEvent(QEvent* event) {
  mouseTracked_ = 0;
  ui::Wnd::leaveEvent(event);
}

bool CViewFilterCtrl::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return ui::Wnd::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  if (IsSelective() && !toolTipBuffer_.isEmpty())
    QToolTip::showText(help->globalPos(), toolTipBuffer_, this, rect());
  else
    QToolTip::hideText();
  // Answering true keeps the base class from handling the tool tip event as well.
  return true;
}

void CViewFilterCtrl::OnExitButton() {
  if (browser_) browser_->SendMessage(platform::WM_COMMAND, VIEW_FULLSCREEN, 0);
}
