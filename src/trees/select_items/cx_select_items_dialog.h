#pragma once
// CCXSelectItemsDialog: the item-selection dialog as command-extension plug-ins and the album
// wizards' file pages meet it. It takes its title and first selection from the request, opens
// on the host's current folder (else the default folder of the browser settings), and after
// OK hands the chosen items' full paths to the caller.
#include <string>
#include <vector>

#include "trees/select_items/select_items_dialog.h"

class CCXSelectItemsDialog : public CSelectItemsDialog {
 public:
  // `chosen` receives the paths after OK (left alone otherwise).
  CCXSelectItemsDialog(QWidget* owner, IBrowser* host, const SelectItemsRequest& request,
                       std::vector<std::string>* chosen);

  int DoModal();
  bool OnInitDialog() override;

  // The folder the dialog opens on: the host's first scope folder, else the stored default
  // folder when it is a folder on a fixed local disk, else the user's pictures folder (which
  // then becomes the stored default).
  DirEntryRefCountPtr StartFolder();

 private:
  // The stored default folder when it still stands on a fixed local disk; null otherwise.
  DirEntryRefCountPtr UsableDefaultFolder();

  SelectItemsRequest request_;
  std::vector<std::string>* chosen_;
};

// Whether a folder lies on a fixed local disk: a block device that is not removable and not a
// network file system.
bool IsOnFixedDrive(const std::string& path);
