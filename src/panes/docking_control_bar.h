#pragma once
// The common base of every docking pane of the browser and the viewer, and the tab group
// that panes dropped onto each other form.
//
// A bar hosts one window of another subsystem. It creates that window once (at creation when
// its pane asks for it, else on the first show or hide), keeps it sized to the bar's client
// area, and forwards the browser's operations to it only once it exists. The client area is
// inset by one pixel on the left, right and bottom (a frame the visual style paints) unless
// the bar floats alone or shares a tab group that shows more than one tab: the group then
// draws the frame once around all its tabs.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTabBar>
#include <string>

#include "ui/frame/dock_pane.h"

class CPicoraDockingControlBar : public ui::DockPane {
 public:
  CPicoraDockingControlBar(UINT id, const std::string& caption, QWidget* parent = nullptr);
  ~CPicoraDockingControlBar() override;

  int IsContentCreated() const { return contentsCreated_; }
  // Creates the hosted window; empty here, pane bars that create it lazily override it.
  virtual void CreateContents() {}
  // Runs CreateContents once, as the first show or hide does; panes that create their
  // window at creation call it from their constructor when their condition holds.
  void EnsureContents();
  // Whether the bar sits in a tab group whose current tab is another bar's.
  bool IsBehindTab() const;

  // What the docking asks each bar for.
  virtual QSize GetMinSize() const { return {100, 100}; }
  virtual int GetResizeStep() const { return 0; }  // 0: none
  // Whether the bar may join another as a tab; every program bar may.
  virtual bool CanBeAttached() const { return true; }

  // Drop acceptance while the user drags `bar` (any widget, also one that is no docking
  // bar) over this bar with the cursor at `globalPos`.
  virtual bool CanAcceptBar(const QWidget* bar, const QPoint& globalPos) const;
  // The same for a floating frame, judged by the first docking bar in it.
  bool CanAcceptMiniFrame(const QWidget* frame, const QPoint& globalPos) const;
  // The bar's window rectangle cut to the height of its caption, in screen coordinates.
  QRect CaptionStrip() const;
  // While this bar is dragged: the docked bar under the cursor, and whether it accepts the
  // bar there. Where it refuses, the frame offers no tab drop until the drag ends
  // (EndDropFilter) or the cursor moves where drops are accepted.
  CPicoraDockingControlBar* DropTargetAt(const QPoint& globalPos) const;
  bool FilterDropArea(const QPoint& globalPos);
  void EndDropFilter();

  // The client area (where the hosted window lives) and its inset.
  QWidget* GetClient() const { return client_; }
  QRect ClientRect() const;
  int GetClientInset() const { return inset_; }
  // Works out the inset again (the tab count or floating state changed).
  void RecalcFrame();

  // The tab group this bar sits in when it shares one, else null.
  QTabBar* GetTabBar() const;
  // How many tabs the bar's tab group shows; 1 when the bar is in no group.
  int VisibleTabCount() const;

 protected:
  // Whether a show behind another bar's tab leaves the window unmade until the tab comes
  // forward (a pane whose window is costly and that starts as a hidden tab).
  virtual bool WaitsForItsTab() const { return false; }
  void OnShowWindow(bool show) override;
  // The client area changed size (after the inset).
  virtual void OnSize(int cx, int cy);
  void focusInEvent(QFocusEvent* e) override;
  // The bar received the keyboard focus.
  virtual void OnSetFocus() {}
  bool event(QEvent* e) override;

 private:
  class Frame;
  void LayoutClient();

  int contentsCreated_ = 0;
  int inset_ = 1;
  bool dropFilterActive_ = false;
  int savedDockOptions_ = 0;
  Frame* frame_ = nullptr;
  QWidget* client_ = nullptr;
};

// The tab group panes form when one is dropped onto another: its own tab area is empty
// (the tabs are drawn by the visual style), it moves the keyboard focus to the pane of the
// tab that becomes active, and it draws the one-pixel frame around its panes only while it
// shows more than one tab.
class CZavTabbedControlBar : public QObject {
 public:
  // Watches `tabs`, the frame's tab bar of one tab group.
  explicit CZavTabbedControlBar(QTabBar* tabs);

  QTabBar* GetTabBar() const { return tabs_; }
  // The pane shown by tab `index`, or null.
  ui::DockPane* PaneAt(int index) const;
  // The empty tab area reported to the docking: no cursor lies inside it.
  QRect GetTabArea() const { return {}; }
  // Its own inset: one pixel while more than one tab shows.
  int GetClientInset() const;
  // Dropping: in the caption strip only the dragged bar's attachability counts.
  static bool CanAcceptBar(const CPicoraDockingControlBar* target, const QWidget* bar,
                           const QPoint& globalPos);
  // The tab becoming active: the keyboard focus goes to its pane. Answers 0.
  LRESULT OnChangingActiveTab(int index);

  // The watcher of a frame's tab bar, made on first use; null for a null bar.
  static CZavTabbedControlBar* For(QTabBar* tabs);

 protected:
  // Any event of the tab bar may follow a tab added or removed.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OnTabsChanged();

  QPointer<QTabBar> tabs_;
  int lastCount_ = 0;
};
