#pragma once
// CViewFilterCtrl: the strip above the file list that shows the view filter's scope text.
// For now a read-only line; the path box with its history buttons replaces it.
#include "ui/window.h"

class CViewFilter;
class QLineEdit;

class CViewFilterCtrl : public ui::Wnd {
 public:
  // A child of `parent` with the control id and the window name "ViewFilter".
  CViewFilterCtrl(CViewFilter* filter, QWidget* parent, UINT id);
  // Shows the scope text again.
  void Refresh();
  // The keyboard focus is in the strip's text.
  bool HasTextFocus() const;
  QLineEdit* GetTextBox() const { return text_; }

 protected:
  // Tab and Shift+Tab in the text walk the window's parts as from anywhere else: the
  // window's keys are text keys here, so the strip hands these two on itself.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CViewFilter* filter_;
  QLineEdit* text_;
};
