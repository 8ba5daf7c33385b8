#pragma once
// The two dialogs that choose what the file list shows of each item: the columns of the
// details view (the properties subsystem builds it) and the property lines under thumbnails
// or in tiles (the file list builds it). Each stores its choice in the window's file-list
// options before it answers IDOK. The subsystems fill the slot at start-up; while it is empty
// both answer Cancel and change nothing.
class DataManager;
class QWidget;
namespace app {
class COptions;
}  // namespace app

class PickerDialogs {
 public:
  virtual ~PickerDialogs() = default;
  // The details view's columns.
  virtual int RunColumnPicker(DataManager* dataManager, QWidget* parent,
                              app::COptions& options) = 0;
  // The lines under thumbnails (mode 0) or in tiles (mode 1).
  virtual int RunTilesPicker(DataManager* dataManager, QWidget* parent, app::COptions& options,
                             int mode) = 0;
};

inline PickerDialogs*& PickerDialogsSlot() {
  static PickerDialogs* dialogs = nullptr;
  return dialogs;
}
