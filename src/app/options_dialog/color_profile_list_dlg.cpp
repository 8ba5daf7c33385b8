/*
 * Shows a ready-made text in a read-only multi-line box that grows with the window; the
 * constructor only stores the text, and OnInitDialog puts it in the box after the base class has
 * done its own set-up.
 */
#include "app/options_dialog/color_profile_list_dlg.h"

#include "ui/controls/edit.h"
#include "ui/dialog_template.h"

namespace app {
namespace {

ui::DialogTemplate ProfileListTemplate() {
  using namespace ui::tpl;
  return Template(CColorProfileListDlg::kDialogId, "簡介清單")
      .Row(Edit(CColorProfileListDlg::kTextId, ui::ES_MULTILINE | ui::ES_READONLY)
               .Chars(80)
               .Lines(24)
               .Stretch())
      .Buttons({ui::IDOK});
}

}  // namespace

CColorProfileListDlg::CColorProfileListDlg(QWidget* parent, std::string text)
    : ui::Dialog(ProfileListTemplate(), parent), text_(std::move(text)) {}

bool CColorProfileListDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kTextId, text_);
  return true;
}

}  // namespace app
