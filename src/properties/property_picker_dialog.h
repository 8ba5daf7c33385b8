#pragma once
// The dialog that chooses the columns of the file list's details view. On OK it has stored
// the chosen columns in the window's file-list options and answers IDOK. The properties
// subsystem builds it; until then this stand-in answers Cancel and changes nothing.
#include "app/settings/options.h"
#include "ui/messages.h"

class DataManager;
class QWidget;

class CPropertyPickerDialog {
 public:
  CPropertyPickerDialog(DataManager* dataManager, QWidget* parent,
                        app::COptions::Handle<app::CFileListOptions> options)
      : dataManager_(dataManager), parent_(parent), options_(std::move(options)) {}
  virtual ~CPropertyPickerDialog() = default;
  virtual int DoModal() { return ui::IDCANCEL; }

 protected:
  DataManager* dataManager_;
  QWidget* parent_;
  app::COptions::Handle<app::CFileListOptions> options_;
};
