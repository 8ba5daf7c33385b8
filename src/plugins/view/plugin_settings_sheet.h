#pragma once
// The plug-in settings sheet: one page per plug-in kind, each listing the kind's plug-ins in
// priority order with a check box for enabled, their settings dialog and help, moves that
// change the order of the kinds whose order matters, and the plug-in folder. OK keeps the
// changes (the information cache stores flags and priorities); Cancel puts back the flags
// and priorities the sheet found.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plugins/plugin_manager.h"
#include "ui/property_sheet.h"

namespace ui {
class ListCtrl;
}

namespace plugins {

// The application's help: (window, command, data); command 1 with data 700 for the sheet's
// help button.
using PlugInHelpFunction = std::function<int(QWidget* window, uint32_t command, uintptr_t data)>;

class PlugInSettingsPage : public ui::PropertyPage {
 public:
  enum : UINT {
    kFolder = 6716,
    kBrowse = 6717,
    kList = 6710,
    kProperties = 6711,
    kHelp = 6723,
    kMoveUp = 6714,
    kMoveDown = 6715,
  };

  PlugInSettingsPage(PlugInManager& manager, int kind, const PlugInHelpFunction* help,
                     bool* centred);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnApply() override;

  int kind() const { return kind_; }
  ui::ListCtrl* List() const;
  PlugIn* RowPlugIn(int row) const;

  void OnItemChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnDoubleClick(ui::NotifyHeader& header, LRESULT& result);
  void OnProperties();
  void OnPlugInHelp();
  void OnMoveUp();
  void OnMoveDown();
  void OnBrowse();

 private:
  bool Orderable() const;
  int FocusedRow() const;
  void FillRow(int row, PlugIn* plugIn);
  void Move(int step);
  void UpdateButtons();

  PlugInManager& manager_;
  int kind_;
  const PlugInHelpFunction* help_;
  bool* centred_;
  bool filling_ = false;  // rows are being (re)written: their changes are not the user's
};

class PlugInSettingsSheet : public ui::PropertySheet {
 public:
  // The pages of the kinds in `mask`, in the sheet's order; none for a mask without kinds.
  PlugInSettingsSheet(PlugInManager& manager, QWidget* parent, PlugInHelpFunction help, int mask);
  ~PlugInSettingsSheet() override;

  PlugInSettingsPage* Page(int index) const;

 protected:
  void OnCancelPressed() override;
  void OnHelp() override;

 private:
  struct Saved {
    PlugIn* plugIn;
    uint16_t flags;
    uint16_t priority;
  };
  PlugInHelpFunction help_;
  bool centred_ = false;
  std::vector<std::unique_ptr<PlugInSettingsPage>> pages_;
  std::vector<Saved> saved_;
};

// Runs the sheet modally over `parent`, then puts the kind tables back in priority order; the
// sheet's result, or -1 when the mask selects no page (nothing is shown).
int ShowPlugInSettings(PlugInManager& manager, QWidget* parent, PlugInHelpFunction help, int mask);

}  // namespace plugins
