#include "trees/dialogs/browser_dialog_stand_ins.h"

#include "model/data_manager.h"
#include "model/file_operation_request.h"
#include "ui/common_dialogs.h"
#include "ui/messages.h"

int RunPlainMoveCopyDialog(QWidget* owner, FileOperationRequest& request, DataManager* hub) {
  if (!hub) return ui::IDCANCEL;
  const bool move = request.operation == FileOperationKind::Move;
  std::string chosen;
  if (!ui::BrowseForFolder(owner, move ? kMoveToFolderTitle : kCopyToFolderTitle, {}, chosen))
    return ui::IDCANCEL;
  FolderPtr folder = hub->GetFolder(chosen, nullptr, nullptr);
  if (!folder) return ui::IDCANCEL;
  request.targetFolder = folder;
  return ui::IDOK;
}
