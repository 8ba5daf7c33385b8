#pragma once
// CResizingDialog: the base of the program's resizable dialogs. A subclass registers some of
// its controls with a horizontal and a vertical rule; whenever the dialog changes size every
// registered control is moved and/or sized by the change of the dialog's width and height.
// The dialog never gets smaller than it was when initialised, either direction can be locked
// at that size, and a size gripper sits in the bottom-right corner.
//
// The template's layout places the controls once; from then on the rules alone move them
// (the layout is switched off), so a control without a rule stays where it was put.
//
//   bool CSearchBasicDlg::OnInitDialog() {
//     CResizingDialog::OnInitDialog();
//     SetResizeDirections(true, true);
//     AddControl(3501, kResizeStretch, kResizeFixed);
//     HideGripper();
//     return true;
//   }
#include <QRect>
#include <vector>

#include "ui/dialog.h"

class QSizeGrip;

// The modes of one direction of a rule.
inline constexpr int kResizeFixed = 0;         // the control stays
inline constexpr int kResizeStretch = 1;       // the far edge follows the change
inline constexpr int kResizeMove = 2;          // both edges follow the change
inline constexpr int kResizeProportional = 3;  // the near edge keeps its share, the size stays

struct ResizeRule {
  UINT controlId = 0;
  int horizontalMode = kResizeFixed;
  int verticalMode = kResizeFixed;
  QRect rect;  // the control's current place in its parent
  bool excludeFromErase = false;
  double horizontalRatio = 0;  // mode 3: left / (window width - left) at registration
  double verticalRatio = 0;    // mode 3: top / (window height - top) at registration
};

class CResizingDialog : public ui::Dialog {
 public:
  static constexpr UINT kGripperId = 17733;

  explicit CResizingDialog(ui::DialogTemplate t, QWidget* parent = nullptr);
  CResizingDialog(UINT templateId, QWidget* parent);

  // Registers a control after the base OnInitDialog; an id without a control is ignored.
  void AddControl(UINT controlId, int horizontalMode, int verticalMode,
                  bool excludeFromErase = false);
  using ui::Dialog::AddControl;
  // False locks that direction at the initial size, maximised too.
  void SetResizeDirections(bool allowHorizontal, bool allowVertical);
  // Hides the gripper; its rule stays and keeps moving it.
  void HideGripper();

  bool OnInitDialog() override;
  // Once initialised, the size the dialog started at: its layout is off, and a window that
  // hosts it gives it that much unless it stretches it.
  QSize sizeHint() const override;

  const std::vector<ResizeRule>& GetRules() const { return rules_; }
  QSize GetMinTrackSize() const { return {minTrackWidth_, minTrackHeight_}; }

  // One rule's new place for a change from `oldSize` to `newSize` (the pure arithmetic of a
  // layout pass).
  static QRect LayOut(const ResizeRule& rule, const QSize& oldSize, const QSize& newSize);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void ApplySizeLimits();
  void LayOutControls(const QSize& newSize);

  std::vector<ResizeRule> rules_;
  QSize lastSize_;
  int minTrackWidth_ = 0;
  int minTrackHeight_ = 0;
  bool allowHorizontal_ = true;
  bool allowVertical_ = true;
  QSizeGrip* gripper_ = nullptr;
  bool initialised_ = false;
};
