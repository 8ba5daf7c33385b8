#pragma once
// The rename editor of the thumbnail and tile views: the list's own label edit, held at the
// label rectangle the painter computed whatever position the list tries to give it.
#include <QObject>
#include <QPointer>

#include "platform/wintypes.h"

class QWidget;

class CListViewEdit : public QObject {
 public:
  explicit CListViewEdit(QObject* parent = nullptr) : QObject(parent) {}

  // Holds `edit` from now on (the list's edit control; null lets go).
  void Subclass(QWidget* edit);
  // The label rectangle in the list's viewport coordinates; the edit lies one pixel right
  // and two down of it, as wide and two pixels taller.
  void SetRect(const RECT& rect);
  const RECT& GetRect() const { return rect_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Hold();

  QPointer<QWidget> edit_;
  RECT rect_{};
  bool holding_ = false;
};
