/*
 * Gives the maintenance wizards' pages their header, their wizard buttons and their help. Help
 * requests arrive through the page's message map and leave through the HelpCall given at
 * construction, so the page itself opens no help window.
 */
#include "maintenance/maintenance_wizard_page.h"

#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/property_sheet.h"

namespace maintenance {

CMaintenanceWizardPage::CMaintenanceWizardPage(ui::DialogTemplate t, HelpCall help, UINT helpTopic,
                                               UINT titleId, UINT subTitleId,
                                               const DWORD* controlHelp)
    : batch::CWizardPage(std::move(t), std::string(), 0),
      help_(std::move(help)),
      helpTopic_(helpTopic),
      controlHelp_(controlHelp) {
  // A title id of 0 hides the header, and subTitleId is then ignored.
  if (titleId == 0)
    SetHideHeader(true);
  else
    SetHeader(titleId, subTitleId);
}

const ui::MessageMap& CMaintenanceWizardPage::PageMap() {
  using P = CMaintenanceWizardPage;
  // Built once and shared by all pages; it extends the base page's map, so the base's handlers
  // stay in force.
  static const auto map = ui::MessageMap::For<P>(batch::CWizardPage::PageMap())
                              .Command(ui::ID_HELP, &P::OnHelpButton)
                              .Message(ui::WM_HELP, &P::OnControlHelp);
  return map;
}

void CMaintenanceWizardPage::SetButtons(DWORD flags) {
  // Without a sheet around the page the call does nothing.
  if (GetSheet()) GetSheet()->SetWizardButtons(flags);
}

void CMaintenanceWizardPage::OnHelpButton() {
  if (const UINT topic = HelpTopic(); topic != 0 && help_)
    help_(this, ui::HH_HELP_CONTEXT, std::uintptr_t(topic));
}

LRESULT CMaintenanceWizardPage::OnControlHelp(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  // The help call gets the control and the whole topic table, not one topic; the control's entry
  // is looked up there.
  if (help && help->item && controlHelp_ && help_)
    help_(help->item, ui::HH_TP_HELP_WM_HELP, std::uintptr_t(controlHelp_));
  return 1;
}

}  // namespace maintenance
