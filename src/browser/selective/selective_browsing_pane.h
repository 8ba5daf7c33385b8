#pragma once
// CSelectiveBrowsingPane: the side pane at the left of the file-list area while selective
// browsing is on. From top to bottom: the information pane (a one-line description and the
// auto-hide button) and the scope tree; a 7-pixel splitter strip along its right edge sizes
// it. Docked, it pushes the list to the right; in auto-hide mode only the strip stays over
// the list's left edge and the pane slides out over the list on demand (timers 1-4).
//
// The pane is a child of the frame, not of the file-list area, so that when it slides open
// it covers the list. The area's wrapper places it on every layout.
#include <QPointer>
#include <string>

#include "browser/selective/selective_browsing_host.h"
#include "ui/window.h"

class CSelectiveBrowsingTree;
class IBrowser;
class QLabel;
class QToolButton;

// The information pane (dialog 183): the description and the auto-hide button.
class CSelectiveBrowsingInfoPane : public ui::Wnd {
 public:
  static constexpr UINT kTemplateId = 183;
  static constexpr UINT kTextId = 3370;
  static constexpr UINT kButtonId = 3582;
  static constexpr UINT kIconAutoHideOff = 312;
  static constexpr UINT kIconAutoHideOn = 313;

  CSelectiveBrowsingInfoPane(ISelectiveBrowsingPane* pane, ISelectiveBrowsingHost* services);
  bool Create(QWidget* parent);
  // The button's icon: 313 in auto-hide mode, 312 docked.
  UINT GetButtonIcon() const { return buttonIcon_; }
  QToolButton* GetButton() const { return button_; }
  void OnAutoHideClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetButtonIcon();

  ISelectiveBrowsingPane* pane_;
  ISelectiveBrowsingHost* services_;
  QLabel* text_ = nullptr;
  QToolButton* button_ = nullptr;
  UINT buttonIcon_ = 0;
};

class CSelectiveBrowsingPane : public ui::Wnd, public ISelectiveBrowsingPane {
 public:
  static constexpr UINT kId = 112;
  static constexpr int kCollapsedWidth = 7;
  static constexpr int kMinWidth = 120;
  static constexpr int kInfoHeight = 75;
  static constexpr int kSlideStep = 50;
  // The slides' timers and their periods.
  static constexpr UINT kHoverTimer = 1, kHoverMs = 1000;
  static constexpr UINT kOpenTimer = 2, kOpenMs = 40;
  static constexpr UINT kWaitTimer = 3, kWaitMs = 1200;
  static constexpr UINT kCloseTimer = 4, kCloseMs = 50;
  static constexpr const char* kWidthValue = "SBPaneWidth";
  static constexpr const char* kAutoHideValue = "SBPaneAutoHide";

  CSelectiveBrowsingPane(IBrowser* host, ISelectiveBrowsingHost* services);
  // Stores the width and the auto-hide mode.
  ~CSelectiveBrowsingPane() override;
  CSelectiveBrowsingPane(const CSelectiveBrowsingPane&) = delete;
  CSelectiveBrowsingPane& operator=(const CSelectiveBrowsingPane&) = delete;

  const ui::MessageMap& GetMessageMap() const override;

  // A hidden child of the frame named "SelectiveBrowsingPane" with id 112; reads the
  // stored width (at least 120) and auto-hide mode and makes the info pane and the tree.
  bool Create(QWidget* frame);

  // ---- ISelectiveBrowsingPane
  QWidget* GetPaneWindow() override { return this; }
  bool IsAutoHide() const override { return autoHide_ != 0; }
  void SetAutoHide(bool on) override;
  int GetCollapsedWidth() const override { return kCollapsedWidth; }
  int GetPaneWidth() const override { return width_; }

  // Opens an auto-hidden pane that is closed or closing; otherwise nothing.
  void SlideOpen();
  CSelectiveBrowsingTree* GetTree() const { return tree_; }
  CSelectiveBrowsingInfoPane* GetInfoPane() const { return infoPane_; }
  QRect GetSplitterRect() const { return splitterRect_; }
  // The slide states.
  bool IsOpening() const { return isOpening_ != 0; }
  bool IsOpen() const { return isOpen_ != 0; }
  bool IsClosing() const { return isClosing_ != 0; }
  bool IsClosed() const { return isClosed_ != 0; }
  bool IsDragging() const { return dragging_ != 0; }
  QWidget* GetDragBar() const { return dragBar_; }
  // A tick of timer `id` (the timers call it; tests step it).
  void OnTimer(UINT id);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Layout();
  void ReadSettings();
  void WriteSettings() const;
  // The pane's width as the slides see it, and one step to a new width.
  int CurrentWidth() const;
  void MoveToWidth(int width);
  void ArmHover();
  void RestoreCursor();
  void StartDrag(const QPoint& globalPos);
  void DragTo(const QPoint& globalPos);
  void EndDrag();
  std::string KeyPath() const;

  IBrowser* host_;
  ISelectiveBrowsingHost* services_;
  CSelectiveBrowsingInfoPane* infoPane_ = nullptr;
  CSelectiveBrowsingTree* tree_ = nullptr;
  int width_ = kMinWidth;
  int autoHide_ = 0;
  QRect splitterRect_;
  int dragging_ = 0;
  QPointer<QWidget> dragBar_;  // the cross-hatched bar over the frame while dragging
  int lastDragX_ = 0;
  int cursorSaved_ = 0;
  int hovered_ = 0;
  int hoverArmed_ = 0, waitingToClose_ = 0, isOpening_ = 0, isOpen_ = 0, isClosing_ = 0;
  int isClosed_ = 1;
  int relayoutWhenClosed_ = 0;
};
