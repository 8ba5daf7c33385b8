#include "app/options_dialog/options_dlg_template.h"

#include <QWidget>

#include "resources/strings.h"
#include "ui/help.h"
#include "ui/messages.h"

namespace app {
std::vector<DWORD> MakeHelpIds(const ui::DialogTemplate& t) {
  return ui::ControlHelpIds(t);
}

bool ShowControlHelp(QWidget* control, UINT command, const std::vector<DWORD>& ids,
                     const QWidget* stop) {
  return ui::ShowControlHelp(control, kOptionsHelpFile, command, ids, stop);
}

COptionsDlgTemplate::COptionsDlgTemplate(ui::DialogTemplate t, UINT titleId, COptions* options,
                                         QWidget* parent)
    : ui::Dialog(std::move(t), parent), options_(options) {
  if (titleId != 0) title_ = resources::LoadString(titleId);
}

COptionsDlgTemplate::~COptionsDlgTemplate() = default;

const ui::MessageMap& COptionsDlgTemplate::BaseMap() {
  static const auto map = ui::MessageMap::For<COptionsDlgTemplate>(ui::Dialog::BaseMap())
                              .Message(ui::WM_HELP, &COptionsDlgTemplate::OnHelp)
                              .Message(ui::WM_CONTEXTMENU, &COptionsDlgTemplate::OnContextMenu);
  return map;
}

bool COptionsDlgTemplate::OnInitDialog() {
  Load();
  UpdateData(false);
  return true;
}

const std::vector<DWORD>& COptionsDlgTemplate::GetHelpIds() const {
  if (helpIds_.empty()) helpIds_ = MakeHelpIds(GetTemplate());
  return helpIds_;
}

LRESULT COptionsDlgTemplate::OnHelp(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item) ShowControlHelp(help->item, ui::HH_TP_HELP_WM_HELP, GetHelpIds(), this);
  return 1;  // handled
}

LRESULT COptionsDlgTemplate::OnContextMenu(WPARAM window, LPARAM) {
  auto* clicked = reinterpret_cast<QWidget*>(window);
  // The dialog hands over the control under the point; the page's own background has none.
  if (clicked && clicked != this)
    ShowControlHelp(clicked, ui::HH_TP_HELP_CONTEXTMENU, GetHelpIds(), this);
  return 0;
}

}  // namespace app
