#pragma once
// The dialogs that choose metadata fields: the columns of the details view and the property
// lines under thumbnails or in tiles (the properties subsystem builds both), each storing its
// choice in the window's file-list options before it answers IDOK; and the two field
// choosers every other window asks for fields with: several fields ticked in a tree, or one
// field selected. The subsystems fill the slot at start-up; while it
// is empty every one answers Cancel and changes nothing.
#include <vector>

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
  // Several fields: those whose flags meet `fieldMask` (0: every field) are offered, the
  // caption is string `captionId` (0: the chooser's own). After IDOK `groups` and `tags` name
  // the ticked fields in tree order; otherwise both are empty.
  virtual int RunFieldPicker(DataManager* dataManager, QWidget* parent, int fieldMask,
                             unsigned captionId, std::vector<int>& groups,
                             std::vector<int>& tags) = 0;
  // One field: after IDOK `group` and `tag` name it; otherwise both are -1.
  virtual int RunSingleFieldPicker(DataManager* dataManager, QWidget* parent, int fieldMask,
                                   unsigned captionId, int& group, int& tag) = 0;
};

inline PickerDialogs*& PickerDialogsSlot() {
  static PickerDialogs* dialogs = nullptr;
  return dialogs;
}
