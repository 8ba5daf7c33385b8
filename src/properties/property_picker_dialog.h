#pragma once
// The column picker of the file list's details view, as the windows that open it see it.
// The properties pane builds the real chooser; until it does, this one closes at once as if
// the user cancelled, so callers keep their columns and report nothing changed.
#include "app/settings/options.h"
#include "model/data_manager.h"
#include "ui/messages.h"

class QWidget;

class CPropertyPickerDialog {
 public:
  CPropertyPickerDialog(DataManager* dataManager, QWidget* parent,
                        app::COptions::Handle<app::CFileListOptions> fileListOptions)
      : dataManager_(dataManager), parent_(parent), fileListOptions_(std::move(fileListOptions)) {}

  // IDOK once the chosen columns are stored in the file-list options; IDCANCEL otherwise.
  int DoModal() { return ui::IDCANCEL; }

 private:
  [[maybe_unused]] DataManager* dataManager_;
  [[maybe_unused]] QWidget* parent_;
  app::COptions::Handle<app::CFileListOptions> fileListOptions_;
};
