#pragma once
// The trees subsystem's dialogs that other windows open: the item-selection dialog offered
// to command-extension plug-ins, the file-list filter dialog, and the browser's dialogs of
// its file commands (the target folder of a copy or move, an item's caption, what Delete
// does in the image basket). The subsystem fills the slot at start-up.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class DataManager;
class IBrowser;
class QWidget;
struct FileOperationRequest;
struct SelectItemsRequest;
namespace app {
class COptions;
}  // namespace app

class BrowserDialogs {
 public:
  virtual ~BrowserDialogs() = default;
  // The item-selection dialog over `request` (title, initial selection, filter): 1 with the
  // chosen paths in their order, 0 when cancelled, -1 when it cannot run.
  virtual int RunSelectItemsDialog(QWidget* owner, IBrowser* host,
                                   const SelectItemsRequest& request,
                                   std::vector<std::string>& paths) = 0;
  // The filter dialog: writes each changed "Show..." choice into `options`; true when
  // something changed.
  virtual bool RunFiltersDialog(QWidget* parent, app::COptions& options) = 0;

  // ---- the browser's file commands; a dialog not there answers -1 (the defaults)
  // The target folder of a copy or move of `request`'s items: IDOK with the request's
  // target folder filled in, IDCANCEL otherwise.
  virtual int RunMoveCopyDialog(QWidget* owner, FileOperationRequest& request, IBrowser* host,
                                DataManager* hub, app::COptions* options) {
    (void)owner, (void)request, (void)host, (void)hub, (void)options;
    return -1;
  }
  // Whether the caption dialog can run; the command that opens it is greyed until it can.
  virtual bool HasSetCaptionDialog() const { return false; }
  // One item's caption: `caption` in and out; `applyToAll` (out) only when offered. IDOK or
  // IDCANCEL; -1 when the dialog cannot run.
  virtual int RunSetCaptionDialog(QWidget* owner, const std::string& displayName,
                                  std::string& caption, bool offerApplyToAll, bool& applyToAll) {
    (void)owner, (void)displayName, (void)caption, (void)offerApplyToAll, (void)applyToAll;
    return -1;
  }
  // Deleting the image basket's selected items: IDOK or IDCANCEL; `deleteFromDisk` (in and
  // out) says whether the files go from the disk too or only from the basket.
  virtual int RunImageBasketDeleteDialog(QWidget* owner, bool& deleteFromDisk) {
    (void)owner, (void)deleteFromDisk;
    return -1;
  }

  // ---- the search criteria's value choosers; a dialog not there answers -1
  // A date range: `kind` 4 (up to `to`), 6 (from `from`) or 7 (both), in and out; IDOK or
  // IDCANCEL.
  virtual int RunTimeRangeDialog(QWidget* owner, int& kind, SYSTEMTIME& from, SYSTEMTIME& to) {
    (void)owner, (void)kind, (void)from, (void)to;
    return -1;
  }
  // Entries of the catalog lookup list `lookupListId`: `chosenIds` in, and out on IDOK.
  virtual int RunLookupValuesDialog(QWidget* owner, DataManager* hub, std::int64_t lookupListId,
                                    std::vector<std::int64_t>& chosenIds) {
    (void)owner, (void)hub, (void)lookupListId, (void)chosenIds;
    return -1;
  }

  // ---- the Database menu's description import
  // Imports the descriptions of the "descript.ion" list at `listPath` into catalog captions:
  // its own folder, or with `subfolders` that folder and every folder below it, under a
  // progress window over `host`'s frame. The items that got a caption (the folders done for
  // a tree); -1 when the import cannot run.
  virtual int RunDescriptionImport(IBrowser* host, DataManager* hub, const std::string& listPath,
                                   bool subfolders) {
    (void)host, (void)hub, (void)listPath, (void)subfolders;
    return -1;
  }
};

inline BrowserDialogs*& BrowserDialogsSlot() {
  static BrowserDialogs* dialogs = nullptr;
  return dialogs;
}
