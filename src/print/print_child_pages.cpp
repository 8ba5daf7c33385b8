#include "print/print_child_pages.h"

namespace print {

CPrintChildPage::CPrintChildPage(UINT templateId, CPrintDlg& owner)
    : ui::Dialog(ui::tpl::Template(templateId).Child(), nullptr), owner_(owner) {}

}  // namespace print
