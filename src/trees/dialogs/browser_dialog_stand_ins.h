#pragma once
// Plain forms of the browser's file-command dialogs, in use until the trees subsystem's own
// dialogs take their place in the slot (frames/browser_dialogs.h): the target folder of a
// copy or move chosen with the common folder picker, and the image basket's delete asked
// with one check box for deleting the files from the disk too. The caption dialog has no
// plain form: its command stays greyed until the dialog comes.
#include <string>

class DataManager;
class QWidget;
struct FileOperationRequest;

// The folder picker's answer becomes the request's target folder: IDOK, or IDCANCEL when
// the user cancelled or the chosen folder cannot be opened.
int RunPlainMoveCopyDialog(QWidget* owner, FileOperationRequest& request, DataManager* hub);

// OK or Cancel with the delete-from-disk box; `deleteFromDisk` is the box's state in and out.
int RunPlainImageBasketDeleteDialog(QWidget* owner, bool& deleteFromDisk);

// The texts of the plain forms (the program's language).
inline constexpr const char* kCopyToFolderTitle = "複製到資料夾";
inline constexpr const char* kMoveToFolderTitle = "移到資料夾";
inline constexpr const char* kBasketDeleteQuestion = "您想怎麼做?";
inline constexpr const char* kBasketDeleteFromDiskText = "同時從磁碟永久移除選取的檔案(&P)";
