#include "ui/resizing_dialog.h"

#include <QLayout>
#include <QResizeEvent>
#include <QSizeGrip>
#include <cmath>

namespace {

// The near edge of a proportional control: its share of the new size, truncated at both
// steps as the share was taken.
int ProportionalEdge(int newSize, double ratio) {
  return int(std::trunc(std::trunc(double(newSize) * ratio) / (ratio + 1)));
}

// One direction of a rule: the near and far edges for a change of `delta` (mode 3 from the
// absolute new size).
void Follow(int mode, int& nearEdge, int& farEdge, int delta, int newSize, double ratio) {
  switch (mode) {
    case kResizeStretch:
      farEdge += delta;
      break;
    case kResizeMove:
      nearEdge += delta;
      farEdge += delta;
      break;
    case kResizeProportional: {
      const int extent = farEdge - nearEdge;
      nearEdge = ProportionalEdge(newSize, ratio);
      farEdge = nearEdge + extent;
      break;
    }
    default:
      break;
  }
}

// The share of an edge: edge / (size - edge); 0 when the edge is not inside the size.
double ShareOf(int edge, int size) {
  return size > edge ? double(edge) / double(size - edge) : 0.0;
}

}  // namespace

CResizingDialog::CResizingDialog(ui::DialogTemplate t, QWidget* parent)
    : ui::Dialog(std::move(t), parent) {}

CResizingDialog::CResizingDialog(UINT templateId, QWidget* parent)
    : ui::Dialog(templateId, parent) {}

QRect CResizingDialog::LayOut(const ResizeRule& rule, const QSize& oldSize, const QSize& newSize) {
  // Edges as a Windows rectangle (right and bottom exclusive) keep the sizes exact.
  int left = rule.rect.left(), right = rule.rect.left() + rule.rect.width();
  int top = rule.rect.top(), bottom = rule.rect.top() + rule.rect.height();
  Follow(rule.horizontalMode, left, right, newSize.width() - oldSize.width(), newSize.width(),
         rule.horizontalRatio);
  Follow(rule.verticalMode, top, bottom, newSize.height() - oldSize.height(), newSize.height(),
         rule.verticalRatio);
  return QRect(left, top, right - left, bottom - top);
}

bool CResizingDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The template's layout places everything once; the rules move the controls from then on.
  // A dialog opens at its natural size. A child dialog starts at the least size that shows
  // every control whole, since the window hosting it (a pane) sizes it to its own width and
  // the dialog never gets smaller than it started.
  if (QLayout* layout = this->layout()) {
    layout->activate();
    resize(GetTemplate().child ? minimumSizeHint() : sizeHint().expandedTo(minimumSizeHint()));
    // A dialog not shown yet gets its resize event only when it shows, by which time the
    // layout is off: the controls are placed at the new size now.
    layout->invalidate();
    layout->activate();
    layout->setEnabled(false);
  }
  lastSize_ = size();
  minTrackWidth_ = lastSize_.width();
  minTrackHeight_ = lastSize_.height();

  gripper_ = new QSizeGrip(this);
  gripper_->resize(gripper_->sizeHint());
  gripper_->move(width() - gripper_->width(), height() - gripper_->height());
  gripper_->show();
  ui::Dialog::AddControl(kGripperId, gripper_);
  AddControl(kGripperId, kResizeMove, kResizeMove, true);

  initialised_ = true;
  ApplySizeLimits();
  return true;
}

QSize CResizingDialog::sizeHint() const {
  if (!initialised_) return ui::Dialog::sizeHint();
  return {minTrackWidth_, minTrackHeight_};
}

void CResizingDialog::AddControl(UINT controlId, int horizontalMode, int verticalMode,
                                 bool excludeFromErase) {
  QWidget* control = GetDlgItem(controlId);
  if (!control) return;
  ResizeRule rule;
  rule.controlId = controlId;
  rule.horizontalMode = horizontalMode;
  rule.verticalMode = verticalMode;
  rule.rect = control->geometry();
  rule.excludeFromErase = excludeFromErase;
  if (horizontalMode == kResizeProportional)
    rule.horizontalRatio = ShareOf(rule.rect.left(), lastSize_.width());
  if (verticalMode == kResizeProportional)
    rule.verticalRatio = ShareOf(rule.rect.top(), lastSize_.height());
  rules_.push_back(rule);
}

void CResizingDialog::SetResizeDirections(bool allowHorizontal, bool allowVertical) {
  allowHorizontal_ = allowHorizontal;
  allowVertical_ = allowVertical;
  ApplySizeLimits();
}

void CResizingDialog::HideGripper() {
  if (gripper_) gripper_->hide();
}

void CResizingDialog::ApplySizeLimits() {
  if (!initialised_) return;
  setMinimumSize(minTrackWidth_, minTrackHeight_);
  setMaximumSize(allowHorizontal_ ? QWIDGETSIZE_MAX : minTrackWidth_,
                 allowVertical_ ? QWIDGETSIZE_MAX : minTrackHeight_);
}

void CResizingDialog::resizeEvent(QResizeEvent* e) {
  ui::Dialog::resizeEvent(e);
  if (!initialised_ || rules_.empty()) return;
  // A size the limits do not allow (a maximise that ignores them) is taken back: a locked
  // direction and the minimum stay as they are.
  const QSize size = e->size().expandedTo(minimumSize()).boundedTo(maximumSize());
  if (size != e->size()) resize(size);
  LayOutControls(size);
}

void CResizingDialog::LayOutControls(const QSize& newSize) {
  // Every control of one change is placed in the same pass, before anything is painted;
  // a control whose place does not change is not touched.
  setUpdatesEnabled(false);
  for (ResizeRule& rule : rules_) {
    const QRect r = LayOut(rule, lastSize_, newSize);
    if (r == rule.rect) continue;
    if (QWidget* control = GetDlgItem(rule.controlId)) control->setGeometry(r);
    rule.rect = r;
  }
  setUpdatesEnabled(true);
  lastSize_ = newSize;
}
