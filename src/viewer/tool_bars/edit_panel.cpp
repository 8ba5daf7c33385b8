/*
 * Hosts two existing widgets in dockable panes: an editor panel and a preview bar. Each is moved
 * into its pane's client area and resized with it. The edit pane also follows the panel's minimum
 * width, growing when the panel needs more room and going back once it needs less.
 */
#include "viewer/tool_bars/edit_panel.h"

#include <QEvent>
#include <algorithm>

#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"

namespace {

constexpr int kInitialHeight = 525;
constexpr UINT kStringPreviewWnd = 765;

}  // namespace

// ---------------------------------------------------------------- the edit panel

CEditPanel::CEditPanel(QWidget* parent, QWidget* panel, int width)
    : CPicoraDockingControlBar(kEditPanelId, "EditPanel", parent), panel_(panel) {
  SetCanAutoHide(true);
  SetMinSize(GetMinSize());
  SetCanClose(false);
  EnableDocking(ui::CBRS_ALIGN_LEFT | ui::CBRS_ALIGN_RIGHT);
  // The pane's own menu never shows over the editor's controls.
  setContextMenuPolicy(Qt::PreventContextMenu);
  resize(width, kInitialHeight);
  if (panel_) {
    // Qt hides a widget when its parent changes, so it has to be shown again afterwards.
    panel_->setParent(GetClient());
    panel_->move(0, 0);
    panel_->show();
  }
  // The panel's requests for another size arrive at the client area it lies in.
  GetClient()->installEventFilter(this);
  EnsureContents();
}

void CEditPanel::OnSize(int cx, int cy) {
  if (!panel_) return;
  panel_->setGeometry(0, 0, cx, cy);
  panel_->update();
}

bool CEditPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GetClient() && event->type() == QEvent::LayoutRequest) FollowPanel();
  return CPicoraDockingControlBar::eventFilter(watched, event);
}

// With a pane 200 wide, a client area of 190 and a panel needing 250, least becomes 260: the pane
// widens and 200 is remembered. When the need drops to 180, least is 190 and the pane returns to
// 200.
void CEditPanel::FollowPanel() {
  if (!panel_) return;
  const int shown = width();
  const int chrome = shown - GetClient()->width();
  const int needed = panel_->minimumSizeHint().width();
  const int least = std::max(GetMinSize().width(), needed > 0 ? needed + chrome : 0);
  int wanted = shown;
  if (shown < least) {
    // Kept from the first widening, so several in a row still lead back to the starting width.
    // Zero means none is remembered.
    if (!widthBeforeWidening_) widthBeforeWidening_ = shown;
    wanted = least;
  } else if (widthBeforeWidening_ && least <= widthBeforeWidening_) {
    wanted = widthBeforeWidening_;
    widthBeforeWidening_ = 0;
  }
  // A larger least width widens the pane at once, wherever it stands.
  setMinimumWidth(least);
  // Compares the current width, as the new minimum may already have widened the pane.
  if (wanted == width()) return;
  ui::FrameWnd* frame = GetFrame();
  // A docked pane's width belongs to the frame's layout; a floating or auto-hidden one is resized
  // directly.
  if (frame && !isFloating() && !IsAutoHide())
    frame->resizeDocks({this}, {wanted}, Qt::Horizontal);
  else
    resize(wanted, height());
}

// ---------------------------------------------------------------- the preview window

// The client area: the preview bar fills it whenever it changes size.
class CPreviewWnd::Client : public QWidget {
 public:
  explicit Client(CPreviewWnd* bar) : QWidget(bar), bar_(bar) {}

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (bar_->previewBar_) bar_->previewBar_->setGeometry(rect());
  }

 private:
  CPreviewWnd* bar_;
};

CPreviewWnd::CPreviewWnd(QWidget* parent, QWidget* previewBar, std::function<void(bool)> shown)
    : ui::DockPane(kPreviewWndId, resources::LoadString(kStringPreviewWnd), parent),
      client_(new Client(this)),
      previewBar_(previewBar),
      shown_(std::move(shown)) {
  setContextMenuPolicy(Qt::PreventContextMenu);
  EnableDocking(ui::CBRS_ALIGN_ANY);
  SetContent(client_);
  if (previewBar_) {
    previewBar_->setParent(client_);
    previewBar_->move(0, 0);
    previewBar_->show();
  }
}

QWidget* CPreviewWnd::GetClient() const {
  return client_;
}

void CPreviewWnd::OnShowWindow(bool show) {
  ui::DockPane::OnShowWindow(show);
  if (shown_) shown_(show);
}
