#pragma once
// The dialog that chooses the property lines shown under thumbnails (mode 0) or in tiles
// (mode 1). The file list builds it; until then this stand-in answers Cancel and changes
// nothing.
#include "app/settings/options.h"
#include "platform/wintypes.h"
#include "ui/messages.h"

class DataManager;
class QWidget;

class CTilesPickerDialog {
 public:
  CTilesPickerDialog(DataManager* dataManager, QWidget* parent,
                     app::COptions::Handle<app::CFileListOptions> options, int mode)
      : dataManager_(dataManager), parent_(parent), options_(std::move(options)), mode_(mode) {}
  virtual ~CTilesPickerDialog() = default;
  // IDOK after storing the chosen lines in the options.
  virtual int DoModal() { return ui::IDCANCEL; }

 protected:
  DataManager* dataManager_;
  QWidget* parent_;
  app::COptions::Handle<app::CFileListOptions> options_;
  int mode_;
};
