#pragma once
// The in-place label editor of list and tree views: a line edit over an item's label.
// Enter or a click elsewhere (the focus leaves it) accepts, Escape cancels; the end is
// reported once, after the edit is gone and the focus is back on the view, so the
// view's end notification may start another edit or change the item.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <string>

class QLineEdit;
class QWidget;

namespace ui {

class LabelEditor : public QObject {
 public:
  // accepted false: cancelled (text empty).
  using EndFn = std::function<void(bool accepted, const std::string& text)>;

  // `view` gets the focus back when an edit ends.
  explicit LabelEditor(QWidget* view);
  ~LabelEditor() override;

  // Starts editing `text` over `label` (viewport coordinates; made at least as tall as
  // the edit needs) with everything selected. An edit still running ends first,
  // accepted. Answers the edit.
  QLineEdit* Begin(QWidget* viewport, QRect label, const std::string& text, EndFn onEnd);
  // Ends the running edit; nothing when none runs.
  void End(bool accept);

  bool IsEditing() const { return !edit_.isNull(); }
  explicit operator bool() const { return IsEditing(); }
  QLineEdit* GetEdit() const { return edit_.data(); }
  QLineEdit* operator->() const { return edit_.data(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* view_;
  QPointer<QLineEdit> edit_;
  EndFn onEnd_;
};

}  // namespace ui
