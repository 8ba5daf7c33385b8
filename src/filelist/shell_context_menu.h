#pragma once
// The desktop's own menu for one or more files or folders, shown instead of the program's
// menu: the applications that open them all ("Open With", from the desktop's MIME
// associations), their containing folders, and moving them to the trash. Each path is
// taken whole, wherever it lies.
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Moves the paths to the trash through the program's delete operation; true when done.
using ShellTrashAction = std::function<bool(const std::vector<std::string>& paths)>;

// Shows the menu at (x, y) in screen coordinates and runs the chosen entry. 1 when the menu
// was shown and the chosen entry (if any) succeeded; 0 for no path, a path that does not
// exist, or a failed entry. Without `trash` the trash entry is left out.
int ShowShellContextMenu(QWidget* owner, const std::vector<std::string>& paths, int x, int y,
                         const ShellTrashAction& trash = nullptr);
