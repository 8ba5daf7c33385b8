#pragma once
// The two bars of the viewer's edit mode that host windows of the image editor: CEditPanel,
// the side pane holding the editor's panel dialog (the one program bar that may be pinned
// to a frame edge), and CPreviewWnd, the pane holding the editor's preview bar. Each lays
// its hosted window over its whole client area. Both are made on the first entry into edit
// mode and live until the viewer window is destroyed; the hosted windows are the editor's.
// A page of the panel that cannot narrow to the pane's width (a histogram drawn a pixel to a
// level) widens the pane while it is shown; the pane goes back to its width afterwards.
#include <QPointer>
#include <QSize>
#include <functional>

#include "panes/docking_control_bar.h"
#include "ui/frame/dock_pane.h"

inline constexpr UINT kEditPanelId = 109;
inline constexpr UINT kPreviewWndId = 110;

class CEditPanel : public CPicoraDockingControlBar {
 public:
  // `panel` is the editor's panel dialog; it is shown at once over the client area.
  CEditPanel(QWidget* parent, QWidget* panel, int width);

  QSize GetMinSize() const override { return {200, 160}; }
  QWidget* GetPanel() const { return panel_; }

 protected:
  void OnSize(int cx, int cy) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes the pane at least as wide as the panel's least width, or gives it back the width
  // it had before it was widened.
  void FollowPanel();

  QPointer<QWidget> panel_;
  // The pane's width before the panel widened it; 0 while it is not widened.
  int widthBeforeWidening_ = 0;
};

class CPreviewWnd : public ui::DockPane {
 public:
  // `previewBar` is the editor's preview bar; `shown` tells its preview object the pane's
  // shown state.
  CPreviewWnd(QWidget* parent, QWidget* previewBar, std::function<void(bool)> shown);

  QWidget* GetPreviewBar() const { return previewBar_; }
  void SetShownHandler(std::function<void(bool)> shown) { shown_ = std::move(shown); }
  QWidget* GetClient() const;

 protected:
  void OnShowWindow(bool show) override;

 private:
  class Client;
  Client* client_ = nullptr;
  QPointer<QWidget> previewBar_;
  std::function<void(bool)> shown_;
};
