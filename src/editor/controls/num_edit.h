#pragma once
// CNumEdit: the number field of the crop, resize and levels-tolerance pages. It refuses
// letters and most punctuation as they are typed, takes a decimal point and a minus sign only
// when asked to, and at most one of each; the minus only in front. Keys are judged on the
// text outside the selection, which a typed key replaces.
#include "ui/controls/edit.h"

namespace editor {

class CNumEdit : public ui::Edit {
 public:
  enum Flags { kAllowDecimal = 1, kAllowSign = 2 };
  explicit CNumEdit(int flags = 0, QWidget* parent = nullptr);

  bool AllowsDecimal() const { return allowDecimal_; }
  bool AllowsSign() const { return allowSign_; }
  // Whether a typed character would be taken with the present text and selection.
  bool Accepts(char32_t key) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool allowDecimal_;
  bool allowSign_;
};

}  // namespace editor
