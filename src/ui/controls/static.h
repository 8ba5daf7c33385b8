#pragma once
// Static text and images. With an ellipsis style the label shows as much of its text as
// fits (end ellipsis, or path ellipsis that keeps the last folder and file name) while
// GetWindowText keeps the whole text. With notify on, a click sends STN_CLICKED.
#include <QLabel>
#include <QString>
#include <string>

namespace ui {

class Static : public QLabel {
 public:
  enum class Ellipsis { None, End, Path };

  explicit Static(const std::string& text = {}, QWidget* parent = nullptr);

  void SetWindowText(const std::string& text);
  std::string GetWindowText() const { return text_; }
  void SetEllipsis(Ellipsis e);
  void SetNotify(bool on) { notify_ = on; }
  void SetBitmap(const QPixmap& pixmap);
  void SetIcon(const QIcon& icon, int size = 32);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void Refresh();
  std::string text_;
  QString shown_;  // what Refresh last gave the label for text_
  Ellipsis ellipsis_ = Ellipsis::None;
  bool notify_ = false;
};

}  // namespace ui
