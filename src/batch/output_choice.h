#pragma once
// The output choice of a batch tool's options dialog: replace the source, write beside it
// under a new name, or write into a folder picked from a combo box with its history and a
// Browse button; and the existing-target policy, which a replace does not need.
#include <string>

#include "platform/wintypes.h"

namespace ui {
class Dialog;
}  // namespace ui

namespace batch {

class BatchTool;

struct OutputChoiceIds {
  UINT replaceRadio, besideRadio, folderRadio;  // FileOutput 0, 1, 2
  UINT folderCombo, browseButton, overwriteCombo;
};

class OutputChoice {
 public:
  // `historyValue`: the registry value of the folder history under `keyPath`.
  OutputChoice(ui::Dialog& dialog, OutputChoiceIds ids, std::string keyPath,
               std::string historyValue);
  // Before the data exchange: the policy texts, and the history (else `folder`) in the combo.
  void Fill(const std::string& folder);
  // The folder controls follow the radio buttons.
  void Enable();
  // A radio button was clicked: the controls follow; the folder radio selects the first entry.
  void OnOutputChanged();
  void OnBrowse();
  // OK after the data exchange: with `fileOutput` 2 the folder must be valid (made absolute
  // in `folder`); the history is saved with the current text at the top. False keeps the
  // dialog open.
  bool Accept(BatchTool& tool, int fileOutput, std::string& folder);

 private:
  ui::Dialog& dialog_;
  OutputChoiceIds ids_;
  std::string keyPath_, historyValue_;
};

}  // namespace batch
