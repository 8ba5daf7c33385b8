#pragma once
// The dialog that chooses the property lines shown under thumbnails (mode 0) or in tiles
// (mode 1). The file list builds it; until then this stand-in answers Cancel and changes
// nothing.
#include "platform/wintypes.h"
#include "ui/messages.h"

class CFileListOptions;
class DataManager;
class QWidget;

class CTilesPickerDialog {
 public:
  CTilesPickerDialog(DataManager* dataManager, QWidget* parent, CFileListOptions* options, int mode)
      : dataManager_(dataManager), parent_(parent), options_(options), mode_(mode) {}
  virtual ~CTilesPickerDialog() = default;
  // IDOK after storing the chosen lines in the options.
  virtual int DoModal() { return ui::IDCANCEL; }

 protected:
  DataManager* dataManager_;
  QWidget* parent_;
  CFileListOptions* options_;
  int mode_;
};
