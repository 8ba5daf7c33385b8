#pragma once
// ui::DockPane: a docking pane of a frame window. It has an id (also its command id in
// the frame's View menu), a caption, the sides it may dock to, a minimum size, and may
// float, close, sit as a tab beside other panes or be collapsed to a tab on the frame's
// edge (auto-hide, when it allows it). The frame (ui::FrameWnd) places it.
#include <QDockWidget>
#include <string>

#include "platform/wintypes.h"
#include "ui/window.h"

namespace ui {

class FrameWnd;

inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;

Qt::DockWidgetArea AreaOf(DWORD side);
DWORD SideOf(Qt::DockWidgetArea area);

class DockPane : public QDockWidget, public Window {
 public:
  DockPane(UINT id, const std::string& caption, QWidget* parent = nullptr);

  static const MessageMap& BaseMap();
  const MessageMap& GetMessageMap() const override { return BaseMap(); }

  UINT GetId() const { return id_; }
  void SetContent(QWidget* content);
  QWidget* GetContent() const { return content_; }
  void EnableDocking(DWORD sides);
  void SetMinSize(const QSize& size);
  void SetCanClose(bool on);
  void SetCanFloat(bool on);
  // A pane that may auto-hide carries a pin button on its caption that pins it to the
  // frame's edge.
  void SetCanAutoHide(bool on);
  bool CanAutoHide() const { return canAutoHide_; }
  bool IsAutoHide() const { return autoHide_; }
  // Shown, or collapsed to its shown tab in auto-hide mode (the View menu checks both).
  bool IsPaneVisible() const;
  FrameWnd* GetFrame() const;

 protected:
  // The pane was shown or hidden (the place to create contents on first show).
  virtual void OnShowWindow(bool show);
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  friend class FrameWnd;
  UINT id_;
  QWidget* content_ = nullptr;
  bool canAutoHide_ = false;
  bool autoHide_ = false;
  bool autoHideTabShown_ = false;
  QWidget* pinBar_ = nullptr;
  Qt::DockWidgetArea autoHideArea_ = Qt::LeftDockWidgetArea;
  QSize autoHideSize_;
};

}  // namespace ui
