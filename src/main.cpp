// Picora's entry point: the subsystems fill their slots in the application, which does the
// rest (app/program.h).
#include "acquire/acquire_device_sync.h"
#include "acquire/acquire_wizards.h"
#include "app/picora_app.h"
#include "app/program.h"
#include "batch/batch_tools.h"
#include "browser/browser_frame.h"
#include "create/pdf/wizard/pdf_wizard.h"
#include "create/slideshow/creation_wizards.h"
#include "disc/wizard/disc_wizards.h"
#include "editor/filters/filter_groups.h"
#include "maintenance/commands/db_maintenance_commands.h"
#include "maintenance/convert/converter_jobs.h"
#include "model/folder_model.h"
#include "print/print_entry.h"
#include "properties/audio/audio_editor.h"
#include "properties/picker_dialogs.h"
#include "properties/property_framework.h"
#include "share/dialogs/photo_server_page.h"
#include "share/dialogs/sharing_slot.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_slot.h"
#include "trees/busy_dialogs.h"
#include "trees/dialogs/arc_password_dialog.h"
#include "trees/dialogs/file_operation_progress.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/generate_file_list.h"
#include "trees/tree_choosers.h"
#include "ui/app.h"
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
  // Create Disc (command 2060) and a finished slide show's hand-off open the disc wizard.
  disc::RegisterDiscWizards();
  // File > Acquire and every card or camera that arrives open the acquire wizard.
  acquire::RegisterAcquireWizards();
  // The Sync menu's wizard, lists and schedules.
  acquire::RegisterDeviceSync();
  // The image editor opens its filter groups by factory key.
  editor::RegisterFilterGroups();
  // Database > Backup and the backup reminder at start-up.
  maintenance::RegisterDBMaintenance();
  // The catalog's conversion requests (older catalogs and photo discs) and its upgrade
  // request reach the converters of older catalogs and the schema patch.
  maintenance::convert::InstallCatalogConverters();
  // Create > slide show and Create > screen saver run the slide-show wizard and the screen
  // saver's set-up.
  create::RegisterCreationWizards();
  // Create > PDF runs the PDF wizard, beside them.
  create::RegisterPdfWizard();
  // The photo web server: the browser's start and stop, the Options dialog's page and the
  // step at exit.
  share::RegisterPhotoServer();
  // The server's catalog is the program's own, as its application-wide settings name it.
  share::SetApplicationCatalogPathSource([] {
    std::string path;
    if (auto* program = dynamic_cast<app::CPicoraApp*>(ui::App::Instance()))
      program->GetGlobalOptions().Access()->GetDBPath(path);
    return path;
  });
  // Sharing folders and categories: the share wizard, the share dialogs, unsharing and the
  // mailed link, from the browser's share commands and the category tree.
  share::RegisterPhotoSharing();
  // The photo web server's page of the Options dialog (offered while the server is
  // installed), with its settings dialogs.
  share::RegisterPhotoServerOptionsPage();
}

}  // namespace

int main(int argc, char* argv[]) {
  return app::RunProgram(argc, argv, &RegisterProgramParts);
}
