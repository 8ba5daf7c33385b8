#include "app/options_dialog/options_dlg_template.h"

#include <QWidget>
#include <cstdlib>

#include "resources/strings.h"
#include "ui/data_exchange.h"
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

void COptionsDlgTemplate::Load() {
  for (Setting& setting : settings_)
    if (setting.read(setting.loaded)) *setting.value = setting.loaded;
}

void COptionsDlgTemplate::Save() {
  for (const Setting& setting : settings_) {
    const int value = *setting.value;
    const bool changed = setting.shown == Shown::kSwitch  ? (value != 0) != (setting.loaded != 0)
                         : setting.shown == Shown::kRadio ? value >= 0 && value != setting.loaded
                                                          : value != setting.loaded;
    if (changed) setting.write(value);
  }
}

void COptionsDlgTemplate::SetDefaults() {
  for (Setting& setting : settings_) *setting.value = setting.reset;
}

void COptionsDlgTemplate::DoDataExchange(ui::DataExchange& dx) {
  for (Setting& setting : settings_) {
    switch (setting.shown) {
      case Shown::kCheck:
        dx.Check(setting.control, *setting.value);
        break;
      case Shown::kSwitch: {
        int on = *setting.value != 0 ? 1 : 0;
        dx.Check(setting.control, on);
        if (dx.IsSaving()) *setting.value = on;
        break;
      }
      case Shown::kRadio:
        dx.Radio(setting.control, *setting.value);
        break;
      case Shown::kListIndex:
        dx.ComboIndex(setting.control, *setting.value);
        break;
      case Shown::kByPage:
        break;
    }
  }
}

COptionsDlgTemplate::Setting& COptionsDlgTemplate::SettingOf(UINT control) {
  for (Setting& setting : settings_)
    if (setting.control == control && setting.shown != Shown::kByPage) return setting;
  // A page asks only for the controls it bound: anything else is a fault of the page.
  std::abort();
}

int& COptionsDlgTemplate::Value(UINT control) {
  return *SettingOf(control).value;
}

bool COptionsDlgTemplate::Modified(UINT control) {
  const Setting& setting = SettingOf(control);
  return *setting.value != setting.loaded;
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
