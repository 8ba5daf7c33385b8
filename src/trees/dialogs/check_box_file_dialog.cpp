#include "trees/dialogs/check_box_file_dialog.h"

CCheckBoxFileDialog::CCheckBoxFileDialog(bool open, const std::string& defaultExt,
                                         const std::string& fileName, DWORD flags,
                                         const std::string& filter, QWidget* parent)
    : ui::FileDialog(open, defaultExt, fileName, flags, filter, parent) {}
