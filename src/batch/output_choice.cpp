/*
 * Fills, enables and reads the controls that say where a batch tool writes its pictures. Fill
 * comes before the dialog's data exchange, so that the policy index has rows to select; Enable
 * follows once the radio buttons are set, and Accept runs on the values read back. Only a
 * reference to the dialog is kept, so the dialog must outlive this object, and the controls are
 * looked up by id on each call.
 */
#include "batch/output_choice.h"

#include "batch/batch_tool.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog.h"

namespace batch {

namespace {

constexpr UINT kStringBrowseTitle = 4020;
constexpr UINT kPolicyStrings[] = {4013, 4014, 4015, 4016};
constexpr int kHistoryEntries = 12;
constexpr int kHistoryBytes = 1024;

}  // namespace

OutputChoice::OutputChoice(ui::Dialog& dialog, OutputChoiceIds ids, std::string keyPath,
                           std::string historyValue)
    : dialog_(dialog),
      ids_(ids),
      keyPath_(std::move(keyPath)),
      historyValue_(std::move(historyValue)) {}

void OutputChoice::Fill(const std::string& folder) {
  if (auto* combo = dynamic_cast<ui::ComboBox*>(dialog_.GetDlgItem(ids_.overwriteCombo))) {
    combo->ResetContent();
    // Row order matters: the options dialog exchanges the row index with the tool's Overwrite.
    for (UINT s : kPolicyStrings) combo->AddString(resources::LoadString(s));
  }
  if (auto* combo = dynamic_cast<ui::ComboBox*>(dialog_.GetDlgItem(ids_.folderCombo))) {
    if (!foundation::LoadComboHistory(combo, keyPath_, historyValue_) || combo->GetCount() == 0)
      if (!folder.empty()) combo->AddString(folder);
    if (combo->GetCount() > 0) combo->SetCurSel(0);
  }
}

void OutputChoice::Enable() {
  const UINT checked = dialog_.GetCheckedRadioButton(ids_.replaceRadio, ids_.folderRadio);
  dialog_.EnableDlgItem(ids_.folderCombo, checked == ids_.folderRadio);
  dialog_.EnableDlgItem(ids_.browseButton, checked == ids_.folderRadio);
  dialog_.EnableDlgItem(ids_.overwriteCombo, checked != ids_.replaceRadio);
}

void OutputChoice::OnOutputChanged() {
  Enable();
  auto* combo = dynamic_cast<ui::ComboBox*>(dialog_.GetDlgItem(ids_.folderCombo));
  // Only a combo without a selection is touched, so an entry picked earlier survives a switch
  // between the radio buttons.
  if (combo &&
      dialog_.GetCheckedRadioButton(ids_.replaceRadio, ids_.folderRadio) == ids_.folderRadio &&
      combo->GetCount() > 0 && combo->GetCurSel() < 0)
    combo->SetCurSel(0);
}

void OutputChoice::OnBrowse() {
  auto* combo = dynamic_cast<ui::ComboBox*>(dialog_.GetDlgItem(ids_.folderCombo));
  if (!combo) return;
  std::string folder = combo->GetWindowText();
  if (!foundation::BrowseForFolder(&dialog_, folder, resources::LoadString(kStringBrowseTitle),
                                   true))
    return;
  combo->InsertString(0, folder);
  combo->SetCurSel(0);
}

bool OutputChoice::Accept(BatchTool& tool, int fileOutput, std::string& folder) {
  // Checked before the history is saved, so a refused folder never enters it; the other outputs
  // skip the check.
  if (fileOutput == 2 && !tool.ValidateOutputFolder(&dialog_, folder, tool.SelectionFolder()))
    return false;
  if (auto* combo = dynamic_cast<ui::ComboBox*>(dialog_.GetDlgItem(ids_.folderCombo))) {
    // Validation may have rewritten the folder, so the combo takes the new text before the history
    // is saved from it.
    if (fileOutput == 2) combo->SetWindowText(folder);
    foundation::SaveComboHistory(combo, true, kHistoryEntries, kHistoryBytes, keyPath_,
                                 historyValue_);
  }
  return true;
}

}  // namespace batch
