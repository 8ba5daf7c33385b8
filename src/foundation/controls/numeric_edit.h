#pragma once
// CNumericEdit: an edit control for non-negative decimal numbers written with the user's
// decimal separator. Only digits and one separator get in, typed or pasted.
#include <string>

#include "ui/controls/edit.h"

namespace foundation {

class CNumericEdit : public ui::Edit {
 public:
  explicit CNumericEdit(QWidget* parent = nullptr);

  // The number shown, read whatever the process locale is; 0 for no number.
  double GetValue() const;
  // Six decimals with trailing zeros cut, but never ending on the separator: 3 shows as
  // "3,00" and 2.5 as "2,5" where the separator is a comma.
  void SetValue(double value);
  const std::string& Separator() const { return separator_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string separator_;
};

}  // namespace foundation
