// Picora's entry point: the subsystems fill their slots in the application, which does the
// rest (app/program.h).
#include "app/program.h"
#include "batch/batch_tools.h"
#include "browser/browser_frame.h"
#include "editor/filters/filter_groups.h"
#include "model/folder_model.h"
#include "print/print_entry.h"
#include "properties/audio/audio_editor.h"
#include "properties/picker_dialogs.h"
#include "properties/property_framework.h"
#include "trees/busy_dialogs.h"
#include "trees/dialogs/arc_password_dialog.h"
#include "trees/dialogs/file_operation_progress.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/generate_file_list.h"
#include "trees/tree_choosers.h"
#include "viewer/comparator/image_comparator.h"
#include "viewer/slideshow/slide_show_start.h"
#include "viewer/viewer_frame.h"

namespace {

// The subsystems the application reaches through slots: the real ones, registered for the
// application object once it is made.
void RegisterProgramParts() {
  // The folder and item model, and the windows the application opens.
  RegisterFolderModel();
  RegisterBrowserFactory();
  viewer::RegisterViewerFactory();
  RegisterPickerDialogs();
  RegisterBrowserDialogs();
  // Encrypted archives ask for their password through the trees' dialog.
  RegisterArchivePasswordDialog();
  // Every copy and move shows its progress and asks about taken names.
  trees::RegisterFileOperationProgressDlg();
  InstallExclusionBusyDialog();
  // The browser's and the viewer's slide shows play in the full-screen engine.
  viewer::RegisterSlideShows();
  // Command 2528 compares the selected pictures side by side.
  viewer::RegisterImageComparators();
  // Ctrl+G writes the active list as a text listing and opens it.
  RegisterFileListGenerators();
  // Every print command and "/p" open the print dialog.
  print::RegisterPrintDialogs();
  // The Properties pane's pages, and the Search pane's category and folder choosers.
  RegisterPropertyPageFramework();
  // Commands 2190 and 2306 edit the audio annotation of a picture.
  RegisterAudioEditor();
  RegisterTreeChoosers();
  // Tools > Resize Images and the other batch tools built so far.
  batch::RegisterBatchTools();
  // The image editor opens its filter groups by factory key.
  editor::RegisterFilterGroups();
}

}  // namespace

int main(int argc, char* argv[]) {
  return app::RunProgram(argc, argv, &RegisterProgramParts);
}
