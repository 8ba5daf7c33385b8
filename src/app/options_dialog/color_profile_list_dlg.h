#pragma once
// CColorProfileListDlg: the report of every colour profile (file, names, intent, class and
// colour space) in a read-only text box, opened from the colour page.
#include <string>

#include "ui/dialog.h"

namespace app {

class CColorProfileListDlg : public ui::Dialog {
 public:
  static constexpr UINT kDialogId = 154;
  static constexpr UINT kTextId = 3907;

  CColorProfileListDlg(QWidget* parent, std::string text);
  bool OnInitDialog() override;

 private:
  std::string text_;
};

}  // namespace app
