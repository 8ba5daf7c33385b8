/*
 * Turns a label into a link by tracking the mouse: moves and leaves switch hovering_, which picks
 * the text colour, and a left release inside the label counts as the click. OnClicked then either
 * notifies the nearest ui::Window above or passes the URL to OpenUrl, where an installed hook
 * takes precedence over the desktop.
 */
#include "foundation/controls/my_hyperlink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include "ui/controls/tool_tip.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace foundation {

namespace {
// A function-local static is built on first use, so a hook can be set even during static
// initialisation.
OpenUrlHook& UrlHook() {
  static OpenUrlHook hook;
  return hook;
}

// The nearest window of ours above the control.
ui::Window* ParentWindow(const QWidget* control) {
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (ui::Window* window = ui::Window::FromWidget(w)) return window;
  return nullptr;
}
}  // namespace

// Passing an empty function brings the desktop's handler back, as OpenUrl tests the hook before
// calling it.
OpenUrlHook SetOpenUrlHook(OpenUrlHook hook) {
  OpenUrlHook old = std::move(UrlHook());
  UrlHook() = std::move(hook);
  return old;
}

void OpenUrl(const std::string& url) {
  if (UrlHook()) {
    UrlHook()(url);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

CMyHyperLink::CMyHyperLink(const std::string& text, QWidget* parent)
    : ui::Static(text, parent), toolTip_(std::make_unique<ui::ToolTipCtrl>()) {
  SetNotify(true);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
  // Without tracking, Qt sends moves only while a button is held, and hovering would go unnoticed.
  setMouseTracking(true);
  toolTip_->AddTool(this, std::string(), QRect(), kHyperLinkToolId);
  // The tool is registered with no text and stays inactive until SetToolTipText supplies one.
  toolTip_->Activate(false);
  ApplyColour();
}

CMyHyperLink::~CMyHyperLink() = default;

void CMyHyperLink::SetToolTipText(const std::string& text) {
  // EnableToolTip(true) has to come first; a text given before it is dropped, not remembered.
  if (!toolTipEnabled_) return;
  toolTip_->UpdateTipText(text, this, kHyperLinkToolId);
  toolTip_->Activate(true);
}

void CMyHyperLink::ApplyColour() {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, ui::ToQColor(hovering_ ? hoverColour_ : normalColour_));
  setPalette(pal);
}

void CMyHyperLink::mouseMoveEvent(QMouseEvent* e) {
  ui::Static::mouseMoveEvent(e);
  // Repaints only on entering. The rectangle test matters while a button is held, as moves outside
  // the label arrive then too.
  if (hovering_ || !rect().contains(e->position().toPoint())) return;
  hovering_ = true;
  ApplyColour();
  repaint();
}

void CMyHyperLink::leaveEvent(QEvent* e) {
  ui::Static::leaveEvent(e);
  if (!hovering_) return;
  hovering_ = false;
  ApplyColour();
  repaint();
}

void CMyHyperLink::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  // Dragging off the label before letting go cancels the click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) OnClicked();
}

void CMyHyperLink::OnClicked() {
  if (notifyParent_) {
    if (ui::Window* parent = ParentWindow(this))
      parent->SendMessage(WM_HYPERLINK_CLICKED, WPARAM(ui::ControlId(this)), 0);
  } else {
    OpenUrl(url_);
  }
  update();
}

}  // namespace foundation
