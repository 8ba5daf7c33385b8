/*
 * Constructs the pages' common base as parentless dialogs holding a reference to the print dialog,
 * which must outlive them.
 */
#include "print/print_child_pages.h"

#include <utility>

namespace print {

CPrintChildPage::CPrintChildPage(UINT templateId, CPrintDlg& owner)
    : ui::Dialog(ui::tpl::Template(templateId).Child(), nullptr), owner_(owner) {}

CPrintChildPage::CPrintChildPage(ui::DialogTemplate t, CPrintDlg& owner)
    : ui::Dialog(std::move(t), nullptr), owner_(owner) {}

}  // namespace print
