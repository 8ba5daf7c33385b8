/*
 * Hands the program's help file to the batch page base and adds helpers that do nothing when the
 * sheet or title widget is missing.
 */
#include "acquire/acquire_wizard_page.h"

#include <QFont>
#include <QWidget>

#include "frames/help_file.h"
#include "ui/property_sheet.h"

namespace acquire {

CAcquireWizardPage::CAcquireWizardPage(ui::DialogTemplate t, UINT helpContext)
    : batch::CWizardPage(std::move(t), app::kHelpFileName, helpContext) {}

void CAcquireWizardPage::SetButtons(DWORD flags) {
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(flags);
}

void CAcquireWizardPage::MakeTitleFont(UINT id) {
  QWidget* title = GetDlgItem(id);
  if (!title) return;
  // Starting from the widget's own font keeps the attributes not set here.
  QFont font = title->font();
  font.setFamily("Verdana");
  font.setPointSize(12);
  font.setBold(true);
  title->setFont(font);
}

}  // namespace acquire
