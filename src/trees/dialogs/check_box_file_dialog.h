#pragma once
// CCheckBoxFileDialog: an open or save file dialog with one check box of the caller's text
// (the read-only box of the common dialog, renamed). The box's state after OK is the
// OFN_READONLY bit of the dialog's flags; the caller keeps OFN_HIDEREADONLY off.
#include <string>

#include "ui/common_dialogs.h"

class CCheckBoxFileDialog : public ui::FileDialog {
 public:
  CCheckBoxFileDialog(bool open, const std::string& defaultExt = {},
                      const std::string& fileName = {}, DWORD flags = 0,
                      const std::string& filter = {}, QWidget* parent = nullptr);

  void SetCheckBoxText(const std::string& text) { MutableRequest().checkBoxText = text; }
  bool IsChecked() const { return (GetFlags() & ui::OFN_READONLY) != 0; }
};
