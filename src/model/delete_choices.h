#pragma once
// What a delete the user asked for may skip, as the file-operation settings and the held
// keys say: Shift deletes for good, Ctrl asks nothing. Every window's Delete builds its
// request's flags here.
#include "model/file_operation_request.h"

struct DeleteChoices {
  bool useRecycleBin = true;
  bool confirmDelete = true;
  bool confirmFolderDelete = true;
  bool confirmReadOnly = true;
  bool shift = false;
  bool ctrl = false;
};

inline DWORD DeleteRequestFlags(const DeleteChoices& c) {
  DWORD flags = 0;
  if (!c.useRecycleBin || c.shift) flags |= FileOperationFlags::DeletePermanently;
  if (!c.confirmDelete || c.ctrl) flags |= FileOperationFlags::NoConfirmFiles;
  if (!c.confirmFolderDelete || c.ctrl) flags |= FileOperationFlags::NoConfirmFolders;
  if (!c.confirmReadOnly) flags |= FileOperationFlags::NoConfirmReadOnly;
  return flags;
}
