#pragma once
// F1 on a control of a batch page or dialog: the table of (control id, help topic) pairs the
// page or dialog keeps, and the pop-up help of the control from it.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

class QWidget;

namespace batch {

// The rows of a page's or dialog's pop-up help, as the help layer takes them (ended by two
// zeros).
using ControlHelpRows = std::initializer_list<std::pair<UINT, DWORD>>;
std::vector<DWORD> ControlHelpTable(ControlHelpRows rows);
// F1 on a control of `dialog` (the HELPINFO of its WM_HELP): that control's topic of `table`
// in `helpFile`. Answers 1: the request is handled.
LRESULT ShowControlHelpTopic(QWidget* dialog, const std::string& helpFile,
                             const std::vector<DWORD>& table, LPARAM info);

}  // namespace batch
