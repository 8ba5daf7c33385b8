#pragma once
// ui::FrameWnd: a frame window (QMainWindow + ui::Window) with a menu bar from a menu
// resource, tool bars from tool-bar resources, a status bar with panes, docking panes
// (docked, tabbed, floating or auto-hidden on an edge), full-screen mode, and its layout
// saved to and restored from the registry store.
//
// Auto-hide: the pane collapses to a tab on the frame's edge; hovering or clicking the tab
// slides the pane's contents out over the centre, keeping the pane's width (or height); they
// slide back when the pointer leaves them (unless the keyboard focus is inside) or at once
// when the keyboard focus leaves them. The slide steps on a plain timer.
#include <QMainWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/wintypes.h"
#include "ui/accelerators.h"
#include "ui/frame/dock_pane.h"
#include "ui/window.h"

class QFrame;
class QMenu;
class QToolButton;

namespace ui {

class StatusBar;
class ToolBar;

class FrameWnd : public QMainWindow, public Window {
 public:
  explicit FrameWnd(QWidget* parent = nullptr);
  ~FrameWnd() override;

  static const MessageMap& BaseMap();
  const MessageMap& GetMessageMap() const override { return BaseMap(); }

  // ---- resources: the menu, icon and accelerator table of `resourceId`.
  bool LoadFrame(UINT resourceId);
  Accelerators& GetAccelerators() { return accelerators_; }
  // Called for every pop-up of the menu bar just before it opens (before its update
  // handlers run): add, remove or fill items here.
  virtual void OnShowPopupMenu(QMenu* popup);

  // ---- bars
  ToolBar* CreateToolBar(UINT id, const std::string& caption, UINT resourceId,
                         Qt::ToolBarArea area = Qt::TopToolBarArea);
  // Docks a tool bar made by the caller (a derived class) like one CreateToolBar makes.
  void AddToolBar(ToolBar* bar, Qt::ToolBarArea area = Qt::TopToolBarArea);
  ToolBar* GetToolBar(UINT id) const;
  StatusBar* CreateStatusBar(const std::vector<UINT>& indicators);
  StatusBar* GetStatusBar() const { return status_; }
  // Makes a status bar of the caller's (a derived class) the frame's own.
  void SetStatusBar(StatusBar* bar);

  // ---- panes
  void AddPane(DockPane* pane, DWORD side);
  // Docks `pane` beside `other`, on `side` of it (bottom or right; top and left put it
  // before `other`). Dock beside a pane before other panes are attached to it as tabs: a
  // pane in a tab group only takes more tabs.
  void DockPaneNextTo(DockPane* pane, DockPane* other, DWORD side);
  void AttachAsTab(DockPane* pane, DockPane* host);
  // Shows or hides a pane; `delay` does it once the current event is handled.
  void ShowPane(DockPane* pane, bool show, bool delay = false, bool activate = true);
  void FloatPane(DockPane* pane, const QRect& rect);
  DockPane* GetPane(UINT id) const;
  const std::vector<DockPane*>& Panes() const { return panes_; }
  // Hides every pane and tool bar (remembering which were shown) / shows them again.
  void HideAllBars();
  void RestoreAllBars();

  // ---- auto-hide
  bool SetAutoHide(DockPane* pane, bool on);
  void SlideOut(DockPane* pane, bool animate = true);
  void SlideIn(DockPane* pane, bool animate = true);
  bool IsSlidOut(const DockPane* pane) const;
  // One step of a slide under way (the slide timer runs it); false once it has ended.
  bool StepSlide(DockPane* pane);
  bool IsSliding(const DockPane* pane) const;
  // Shows or hides the edge tab of an auto-hidden pane (the pane's show and hide while it
  // is pinned to the edge).
  void ShowAutoHideTab(DockPane* pane, bool show);
  QToolButton* AutoHideTab(const DockPane* pane) const;
  // The widget that slides out with the pane's contents.
  QWidget* AutoHideOverlay(const DockPane* pane) const;

  // ---- full screen
  void SetFullScreen(bool on);
  bool IsFullScreen() const { return fullScreen_; }

  // ---- layout: panes, tool bars and their states under root\key.
  bool SaveLayout(HKEY root, const std::string& key) const;
  bool LoadLayout(HKEY root, const std::string& key);
  // Writes the layout to `key` only when it does not exist yet (the default layout that a
  // reset loads again); answers whether it wrote.
  bool SaveDefaultLayoutOnce(HKEY root, const std::string& key) const;

  // ---- size: the smallest the user may make the frame. The frame never gets smaller than
  // what its tool bars and docked panes need either, whatever this floor says.
  void SetMinTrackSize(const QSize& size);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A key no child and no shortcut took runs its accelerator (the window may not count as
  // active for its shortcuts just after a menu closed).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct AutoHide;
  AutoHide* AutoHideOf(const DockPane* pane) const;
  QRect SlideRect(const DockPane* pane) const;
  QRect CollapsedRect(const DockPane* pane) const;
  void OnFocusChanged(QWidget* now);
  void KeepMinimumSize();
  QSize DockOverflow() const;

  Accelerators accelerators_;
  std::vector<ToolBar*> toolBars_;
  std::vector<DockPane*> panes_;
  StatusBar* status_ = nullptr;
  std::map<Qt::DockWidgetArea, QToolBar*> strips_;
  std::vector<std::unique_ptr<AutoHide>> autoHides_;
  QSize minTrackSize_;
  std::vector<std::pair<const QDockWidget*, int>> dockedPanes_;
  QSize dockOverrun_{0, 0};
  bool fullScreen_ = false;
  bool wasMaximized_ = false;
  std::vector<QWidget*> hiddenBars_;
  QMetaObject::Connection focusConnection_;
};

}  // namespace ui
