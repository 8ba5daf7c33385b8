/*
 * Gives a dock widget its id, allowed sides, features and caption pin, and translates between
 * CBRS_ALIGN_ sides and Qt's dock areas. The content pointer is kept apart from the dock's own
 * widget, because in auto-hide mode the frame holds the content in an overlay. The pin merely asks
 * the enclosing FrameWnd to collapse the pane; the frame moves the content and sets the auto-hide
 * flags read here.
 */
#include "ui/frame/dock_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "ui/frame/frame_wnd.h"

namespace ui {

// The first matching bit wins, in the order left, right, top, bottom, so CBRS_ALIGN_ANY gives the
// left area, as does a value with no side bit.
Qt::DockWidgetArea AreaOf(DWORD side) {
  if (side & CBRS_ALIGN_LEFT) return Qt::LeftDockWidgetArea;
  if (side & CBRS_ALIGN_RIGHT) return Qt::RightDockWidgetArea;
  if (side & CBRS_ALIGN_TOP) return Qt::TopDockWidgetArea;
  if (side & CBRS_ALIGN_BOTTOM) return Qt::BottomDockWidgetArea;
  return Qt::LeftDockWidgetArea;
}

DWORD SideOf(Qt::DockWidgetArea area) {
  switch (area) {
    case Qt::RightDockWidgetArea:
      return CBRS_ALIGN_RIGHT;
    case Qt::TopDockWidgetArea:
      return CBRS_ALIGN_TOP;
    case Qt::BottomDockWidgetArea:
      return CBRS_ALIGN_BOTTOM;
    default:
      return CBRS_ALIGN_LEFT;
  }
}

DockPane::DockPane(UINT id, const std::string& caption, QWidget* parent)
    : QDockWidget(QString::fromStdString(caption), parent), Window(this), id_(id) {
  // QMainWindow matches docks to a saved state by object name, so ids must differ within a frame
  // and stay the same between runs.
  setObjectName(QString("pane-%1").arg(id));
  SetDlgCtrlID(id);
}

const MessageMap& DockPane::BaseMap() {
  return Window::BaseMap();
}

void DockPane::SetContent(QWidget* content) {
  content_ = content;
  // While auto-hidden the pointer is just recorded; the frame puts it into the dock when the pane
  // is docked again.
  if (!autoHide_) setWidget(content);
}

void DockPane::EnableDocking(DWORD sides) {
  Qt::DockWidgetAreas areas;
  if (sides & CBRS_ALIGN_LEFT) areas |= Qt::LeftDockWidgetArea;
  if (sides & CBRS_ALIGN_RIGHT) areas |= Qt::RightDockWidgetArea;
  if (sides & CBRS_ALIGN_TOP) areas |= Qt::TopDockWidgetArea;
  if (sides & CBRS_ALIGN_BOTTOM) areas |= Qt::BottomDockWidgetArea;
  setAllowedAreas(areas);
}

void DockPane::SetMinSize(const QSize& size) {
  setMinimumSize(size);
}

void DockPane::SetCanClose(bool on) {
  setFeatures(on ? features() | DockWidgetClosable : features() & ~DockWidgetClosable);
}
void DockPane::SetCanFloat(bool on) {
  setFeatures(on ? features() | DockWidgetFloatable : features() & ~DockWidgetFloatable);
}

bool DockPane::IsPaneVisible() const {
  return autoHide_ ? autoHideTabShown_ : !isHidden();
}

void DockPane::SetCanAutoHide(bool on) {
  canAutoHide_ = on;
  if (!on || pinBar_) return;
  // The caption: the title, and the pin that collapses the pane to the frame's edge. Mouse
  // events on the title fall through to the dock, which drags and floats the pane.
  pinBar_ = new QWidget(this);
  auto* row = new QHBoxLayout(pinBar_);
  row->setContentsMargins(4, 1, 1, 1);
  auto* title = new QLabel(windowTitle(), pinBar_);
  connect(this, &QDockWidget::windowTitleChanged, title, &QLabel::setText);
  row->addWidget(title, 1);
  auto* pin = new QToolButton(pinBar_);
  pin->setObjectName("autohide-pin");
  pin->setAutoRaise(true);
  pin->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
  connect(pin, &QToolButton::clicked, this, [this] {
    if (FrameWnd* frame = GetFrame()) frame->SetAutoHide(this, true);
  });
  row->addWidget(pin);
  setTitleBarWidget(pinBar_);
}

FrameWnd* DockPane::GetFrame() const {
  // A floating pane keeps its main window as parent, so the walk finds the frame then too.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = dynamic_cast<FrameWnd*>(w)) return f;
  return nullptr;
}

void DockPane::OnShowWindow(bool) {}

void DockPane::showEvent(QShowEvent* e) {
  QDockWidget::showEvent(e);
  OnShowWindow(true);
}

void DockPane::hideEvent(QHideEvent* e) {
  QDockWidget::hideEvent(e);
  OnShowWindow(false);
}

}  // namespace ui
