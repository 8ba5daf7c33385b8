/*
 * Walks one list of bound settings to fill, show, reset and store a page's numbers. Load brings
 * group values into the members, data exchange moves them to and from the controls, and Save
 * compares each member with its loaded copy. Save therefore needs a data exchange from the
 * controls first, or it sees stale members.
 */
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
    : COptionsPage(std::move(t), titleId, parent), options_(options) {}

COptionsDlgTemplate::~COptionsDlgTemplate() = default;

void COptionsDlgTemplate::Load() {
  // With no group, read returns false and leaves its argument alone, so the member and its loaded
  // copy keep their earlier values, at first the reset value.
  for (Setting& setting : settings_)
    if (setting.read(setting.loaded)) *setting.value = setting.loaded;
}

void COptionsDlgTemplate::Save() {
  for (const Setting& setting : settings_) {
    const int value = *setting.value;
    // A switch loaded as 5 and still checked comes back as 1; both count as on, so 5 stays stored.
    // A radio value of -1 is never written.
    const bool changed = setting.shown == Shown::kSwitch  ? (value != 0) != (setting.loaded != 0)
                         : setting.shown == Shown::kRadio ? value >= 0 && value != setting.loaded
                                                          : value != setting.loaded;
    if (changed) setting.write(value);
  }
}

void COptionsDlgTemplate::SetDefaults() {
  // The loaded copy stays as it was, so Save still writes just the defaults that differ from it.
  for (Setting& setting : settings_) *setting.value = setting.reset;
}

void COptionsDlgTemplate::DoDataExchange(ui::DataExchange& dx) {
  for (Setting& setting : settings_) {
    switch (setting.shown) {
      case Shown::kCheck:
        dx.Check(setting.control, *setting.value);
        break;
      case Shown::kSwitch: {
        // Normalised in a local, so showing a stored 5 leaves the member at 5; only saving
        // replaces it.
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

}  // namespace app
