/*
 * Runs the property picker dialogs for windows that know only the PickerDialogs interface. Each
 * method builds its dialog on the stack, runs it modally and returns the result of DoModal; the
 * two field pickers also hand the choice back through their reference parameters.
 * RegisterPickerDialogs makes the one instance reachable through the slot.
 */
#include "properties/picker_dialogs.h"

#include "app/settings/options.h"
#include "frames/picker_dialogs.h"
#include "properties/column_picker.h"
#include "properties/field_picker.h"
#include "properties/single_field_picker.h"
#include "properties/tiles_picker.h"

namespace {

class PropertyPickers : public PickerDialogs {
 public:
  int RunColumnPicker(DataManager* dataManager, QWidget* parent, app::COptions& options) override {
    CPropertyPickerDialog dialog(dataManager, options.GetFileListOptions(), parent);
    return dialog.DoModal();
  }
  int RunTilesPicker(DataManager* dataManager, QWidget* parent, app::COptions& options,
                     int mode) override {
    CTilesPickerDialog dialog(dataManager, options.GetFileListOptions(), parent, mode);
    return dialog.DoModal();
  }
  int RunFieldPicker(DataManager* dataManager, QWidget* parent, int fieldMask, unsigned captionId,
                     std::vector<int>& groups, std::vector<int>& tags) override {
    CMultiplePropertyPickerDialog dialog(dataManager, parent, fieldMask, captionId);
    const int result = dialog.DoModal();
    // Whatever the caller passed in is replaced: any result but IDOK leaves both lists empty.
    groups = result == ui::IDOK ? dialog.groups : std::vector<int>();
    tags = result == ui::IDOK ? dialog.tags : std::vector<int>();
    return result;
  }
  int RunSingleFieldPicker(DataManager* dataManager, QWidget* parent, int fieldMask,
                           unsigned captionId, int& group, int& tag) override {
    CSinglePropertyPickerDialog dialog(dataManager, parent, fieldMask, captionId);
    const int result = dialog.DoModal();
    // -1 in both marks that nothing was chosen.
    group = result == ui::IDOK ? dialog.group : -1;
    tag = result == ui::IDOK ? dialog.tag : -1;
    return result;
  }
};

}  // namespace

void RegisterPickerDialogs() {
  // The slot keeps a plain pointer, so the object is static and outlives the call.
  static PropertyPickers pickers;
  PickerDialogsSlot() = &pickers;
}
