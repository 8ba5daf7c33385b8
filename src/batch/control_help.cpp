/*
 * Builds zero-ended tables of control and topic pairs and opens the pop-up help for the control
 * that asked.
 */
#include "batch/control_help.h"

#include "ui/dialog.h"
#include "ui/help.h"

namespace batch {

std::vector<DWORD> ControlHelpTable(ControlHelpRows rows) {
  std::vector<DWORD> table;
  for (const auto& [control, topic] : rows) {
    table.push_back(control);
    table.push_back(topic);
  }
  table.push_back(0);
  table.push_back(0);
  return table;
}

LRESULT ShowControlHelpTopic(QWidget* dialog, const std::string& helpFile,
                             const std::vector<DWORD>& table, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  // A table made from no rows holds just the two closing zeros, so nothing is shown.
  if (help && help->item && table.size() > 2)
    ui::ShowControlHelp(help->item, helpFile, ui::HH_TP_HELP_WM_HELP, table, dialog);
  return 1;
}

}  // namespace batch
