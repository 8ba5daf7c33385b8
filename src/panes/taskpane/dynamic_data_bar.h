#pragma once
// The browser's task pane: a strip 55 pixels high across the top of the window. From left
// to right: the navigation strip (back, forward, up, the acquire menu), the task list with
// the commands of the context that has the focus in two rows, and a narrow list at the
// right edge with the news button. The browser reports the context state every 50 ms; a
// click on a command runs it in the browser frame exactly as the menu item with that id.
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <memory>
#include <vector>

#include "panes/taskpane/picora_states.h"
#include "panes/taskpane/state_manager.h"
#include "panes/taskpane/task_buttons.h"
#include "platform/wintypes.h"
#include "ui/cmd_ui.h"

class IBrowser;

// The update request a list sends for each of its buttons: starts enabled.
class CMyCmdUI : public ui::CmdUI {
 public:
  explicit CMyCmdUI(UINT id) : CmdUI(id) {}
};

class CMyTaskList : public QWidget {
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kHoverTimerMs = 50;

  CMyTaskList(QWidget* host, bool autoWidth, bool leftLine, QWidget* parent = nullptr);
  ~CMyTaskList() override;

  void SetState(CPicoraState* state);
  CPicoraState* GetState() const { return state_; }
  int GetWidth() const { return width_; }
  virtual int CalcWidth();
  virtual CDDBarButton* HitTest(int x, int y) const;
  // Updates the disabled flags of the state's visible buttons from the host's command
  // routing: a command no handler takes, or one its update handler disables, is disabled.
  int UpdateCommandUI();

  bool IsPressed() const { return pressed_; }
  bool IsExecuting() const { return executing_; }
  CDDBarButton* GetHotButton() const { return hot_; }
  CDDBarCustomizeButton* GetCustomizeButton() const { return customize_.get(); }
  bool IsHoverTimerActive() const { return hoverTimer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void OnHoverTimer();
  void SetHot(CDDBarButton* button);
  void RestoreFocus();
  // The client area as a RECT (right and bottom exclusive).
  RECT ClientRect() const;

  CTaskIconPainter painter_;
  bool tracking_ = false;
  bool pressed_ = false;
  QPointer<QWidget> focusWindow_;
  QPointer<QWidget> host_;
  CDDBarButton* hot_ = nullptr;
  int width_ = 0;
  bool autoWidth_;
  bool leftLine_;
  bool executing_ = false;
  CPicoraState* state_ = nullptr;
  std::unique_ptr<CDDBarCustomizeButton> customize_;
  QTimer hoverTimer_;
};

class CNavigationBar : public CMyTaskList {
 public:
  explicit CNavigationBar(QWidget* host, QWidget* parent = nullptr);
  int CalcWidth() override;
  CDDBarButton* HitTest(int x, int y) const override;
  int GetTextHeight() const { return textHeight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int textHeight_ = 0;
};

class CDynamicDataBar : public QToolBar {
 public:
  static constexpr UINT kControlId = 21;
  static constexpr int kHeight = 55;

  explicit CDynamicDataBar(IBrowser* browser, QWidget* parent = nullptr);
  ~CDynamicDataBar() override;

  // Makes the bar a child of `frame` and builds its lists, buttons and state manager.
  bool Create(QWidget* frame);
  void SetContext(int number);
  // The number of the current state; 18 ("FileList_NoSelection") when none is current.
  int GetStateId() const;
  // The idle update of the lists' enabled states; never asks for more idle time.
  bool OnIdleUpdate();

  CMyTaskList* GetTaskList() const { return taskList_; }
  CNavigationBar* GetNavigationBar() const { return navigation_; }
  CMyTaskList* GetRightList() const { return rightList_; }
  CStateManager* GetStateManager() const { return manager_.get(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Layout();

  CMyTaskList* taskList_ = nullptr;
  CNavigationBar* navigation_ = nullptr;
  CMyTaskList* rightList_ = nullptr;
  std::unique_ptr<CStateManager> manager_;
  std::unique_ptr<CPicoraState> navigationState_;
  std::unique_ptr<CPicoraState> rightState_;
  IBrowser* browser_;
  std::vector<std::unique_ptr<CDDBarButton>> ownButtons_;
};
