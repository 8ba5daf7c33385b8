#pragma once
// The plain form of a browser file-command dialog, in use until the trees subsystem's own
// dialog takes its place in the slot (frames/browser_dialogs.h): the target folder of a copy
// or move chosen with the common folder picker.
#include <string>

class DataManager;
class QWidget;
struct FileOperationRequest;

// The folder picker's answer becomes the request's target folder: IDOK, or IDCANCEL when
// the user cancelled or the chosen folder cannot be opened.
int RunPlainMoveCopyDialog(QWidget* owner, FileOperationRequest& request, DataManager* hub);

// The titles of the plain form (the program's language).
inline constexpr const char* kCopyToFolderTitle = "複製到資料夾";
inline constexpr const char* kMoveToFolderTitle = "移到資料夾";
