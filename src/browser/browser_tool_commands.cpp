// The browser's Tools and Create commands, its print drop-down and its wallpaper submenu.
// The handlers do little themselves: they choose the items a tool gets, stop what would
// disturb it (the browse and scan jobs, the folder watchers), hand the items to the
// subsystem that does the work and afterwards bring the window up to date with what changed
// on disk. A subsystem that is not installed leaves its slot empty: its commands are greyed
// and their prompts say why.

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser/tool_commands.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/mount_points.h"
#include "frames/batch_tools.h"
#include "frames/comparator.h"
#include "frames/creation_wizards.h"
#include "frames/disc_wizard.h"
#include "frames/file_list_generator.h"
#include "frames/help_file.h"
#include "frames/print_request.h"
#include "frames/product_name.h"
#include "frames/slide_show.h"
#include "frames/viewer.h"
#include "frames/window_host.h"
#include "model/data_manager.h"
#include "model/folder_change_monitor.h"
#include "model/virtual_folder.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "platform/disc_burner.h"
#include "platform/folders.h"
#include "platform/last_error.h"
#include "platform/named_sync.h"
#include "plugins/image/image.h"
#include "plugins/view/plugin_settings_sheet.h"
#include "plugins/view/set_desktop_wallpaper.h"
#include "resources/strings.h"
#include "ui/menu.h"
#include "ui/message_box.h"

namespace {

// The subsystems the commands hand their items to, each behind its slot.
enum class ToolSlot { kNone, kBatch, kPrint, kComparator, kSlideShow, kCreation, kDisc, kFileList };

struct ToolSlotRow {
  UINT id;
  ToolSlot slot;
};

// Ties each command to the subsystem it needs. A command missing from this table counts as kNone:
// it is never reported as unavailable, and MarkUnavailableTools leaves its prompt alone. A batch
// command needs a row in kBatchTools as well.
constexpr ToolSlotRow kToolSlots[] = {
    {TOOLS_CONVERTFILEFORMAT, ToolSlot::kBatch},
    {TOOLS_ROTATEFLIP, ToolSlot::kBatch},
    {TOOLS_RESIZEIMAGES, ToolSlot::kBatch},
    {TOOLS_ADJUSTEXPOSURE, ToolSlot::kBatch},
    {TOOLS_CHANGETIMESTAMP, ToolSlot::kBatch},
    {TOOLS_BATCHRENAME, ToolSlot::kBatch},
    {DATABASE_COPYEXIF, ToolSlot::kBatch},
    {TOOLS_SETEXIF, ToolSlot::kBatch},
    {FILE_PRINT1, ToolSlot::kPrint},
    {PRINT_IMAGES, ToolSlot::kPrint},
    {PRINT_CONTACTSHEET, ToolSlot::kPrint},
    {CREATE_CONTACTSHEET, ToolSlot::kPrint},
    {PRINT_PRINTWISE, ToolSlot::kPrint},
    {TOOLS_COMPARE, ToolSlot::kComparator},
    {CREATE_SLIDESHOW, ToolSlot::kSlideShow},
    {CREATE_SLIDESHOW_CONFIGURE, ToolSlot::kSlideShow},
    {CREATE_GLIMMERBOX, ToolSlot::kCreation},
    {CREATE_KESPA, ToolSlot::kCreation},
    {CREATE_PDF, ToolSlot::kCreation},
    {CREATE_CREATECD, ToolSlot::kDisc},
    {TOOLS_GENERATEFILELIST, ToolSlot::kFileList},
};

ToolSlot SlotOf(UINT id) {
  for (const ToolSlotRow& row : kToolSlots)
    if (row.id == id) return row.slot;
  return ToolSlot::kNone;
}

// Reads the slot at each call, so a subsystem that is installed later is noticed at the next
// update of the command or menu. kNone stands for commands without a subsystem and counts as
// installed.
bool IsInstalled(ToolSlot slot) {
  switch (slot) {
    case ToolSlot::kNone:
      return true;
    case ToolSlot::kBatch:
      return BatchToolsSlot() != nullptr;
    case ToolSlot::kPrint:
      return PrintDialogsSlot() != nullptr;
    case ToolSlot::kComparator:
      return ImageComparatorsSlot() != nullptr;
    case ToolSlot::kSlideShow:
      return SlideShowsSlot() != nullptr;
    case ToolSlot::kCreation:
      return CreationWizardsSlot() != nullptr;
    case ToolSlot::kDisc:
      return DiscWizardsSlot() != nullptr;
    case ToolSlot::kFileList:
      return FileListGeneratorsSlot() != nullptr;
  }
  return true;
}

// The texts are shown to the user as status tips. kNone has no text, which the callers read as
// "nothing to report".
const char* ReasonOf(ToolSlot slot) {
  switch (slot) {
    case ToolSlot::kBatch:
      return "批次工具尚未安裝";  // the batch tools are not installed
    case ToolSlot::kPrint:
      return "列印功能尚未安裝";  // printing is not installed
    case ToolSlot::kComparator:
      return "圖像比對尚未安裝";  // the comparator is not installed
    case ToolSlot::kSlideShow:
      return "投影片尚未安裝";  // the slide show is not installed
    case ToolSlot::kCreation:
      return "建立精靈尚未安裝";  // the creation wizards are not installed
    case ToolSlot::kDisc:
      return "光碟建立精靈尚未安裝";  // the disc wizard is not installed
    case ToolSlot::kFileList:
      return "檔案列表產生器尚未安裝";  // the file-list generator is not installed
    case ToolSlot::kNone:
      break;
  }
  return "";
}

// ---- batch tools

struct BatchToolRow {
  UINT id;
  BatchToolKind kind;
};

constexpr BatchToolRow kBatchTools[] = {
    {TOOLS_CONVERTFILEFORMAT, BatchToolKind::kConvert},
    {TOOLS_ROTATEFLIP, BatchToolKind::kRotate},
    {TOOLS_RESIZEIMAGES, BatchToolKind::kResize},
    {TOOLS_ADJUSTEXPOSURE, BatchToolKind::kExposure},
    {TOOLS_CHANGETIMESTAMP, BatchToolKind::kTimeStamp},
    {TOOLS_BATCHRENAME, BatchToolKind::kRename},
    {DATABASE_COPYEXIF, BatchToolKind::kCopyExif},
    {TOOLS_SETEXIF, BatchToolKind::kSetExif},
};

BatchToolKind BatchKindOf(UINT id) {
  for (const BatchToolRow& row : kBatchTools)
    if (row.id == id) return row.kind;
  // An id without a row falls back to conversion, so a new batch command that is added to the map
  // but not to the table would open the convert tool.
  return BatchToolKind::kConvert;
}

// Whether the tool of `kind` takes the item (before it is made a local file).
bool BatchToolTakes(BatchToolKind kind, CDirEntry& item) {
  switch (kind) {
    case BatchToolKind::kConvert:
      return !item.IsAudio();
    case BatchToolKind::kRotate:
    case BatchToolKind::kResize:
    case BatchToolKind::kExposure:
      return IsPictureWritable(item);
    case BatchToolKind::kTimeStamp:
      return item.IsFile() && item.CanRename();
    case BatchToolKind::kRename:
      return (item.IsFile() || item.IsFolder()) && item.CanRename();
    case BatchToolKind::kCopyExif:
    case BatchToolKind::kSetExif: {
      if (item.IsMedia()) return false;
      bool exif = false;
      // Two answers are needed: the call must succeed and must also have set `exif`. Media files
      // are turned away before the question is asked.
      return item.IsExifFormat(exif, 0) && exif;
    }
  }
  return false;
}

// The time-stamp and rename tools work on a shortcut itself, the others on its target.
bool FollowsShortcuts(BatchToolKind kind) {
  return kind != BatchToolKind::kTimeStamp && kind != BatchToolKind::kRename;
}

// The desktop's pictures folder, the tools' default destination.
std::string PicturesFolder() {
  return platform::GetUserFolder(platform::UserFolder::kPictures);
}

// ---- printing

struct PrintRow {
  UINT id;
  // A pointer to the dialog's member function lets OnPrint choose the dialog from the table; the
  // dialogs listed must therefore share this signature.
  int (PrintDialogs::*show)(const PrintRequest&, DataManager&,
                            const std::vector<DirEntryRefCountPtr>&);
};

constexpr PrintRow kPrintRows[] = {
    {FILE_PRINT1, &PrintDialogs::ShowPrintDialog},
    {PRINT_IMAGES, &PrintDialogs::ShowPrintImagesDialog},
    {PRINT_CONTACTSHEET, &PrintDialogs::ShowPrintContactSheetDialog},
    {CREATE_CONTACTSHEET, &PrintDialogs::ShowCreateContactSheetDialog},
};

constexpr const char* kPrintLayoutHelpFile = "Printwise3_CS.chm";
// In order of preference: OnPrintwise runs the first one that is installed and does not go on to
// the next.
constexpr const char* kPrintwisePlugIns[] = {"CX_Printwise31.apl", "CX_Printwise3.apl"};

// ---- the others

constexpr const char* kDiscWizardCaption = "Create Disc Wizard";
constexpr const char* kPdfWizardTitle = "Export PDF";
constexpr UINT kStringMediaPackMissing = 45;
constexpr UINT kStringMediaPackCaption = 46;
constexpr UINT kStringDiscWizardOpen = 1510;

// The disc-recording library can be loaded.
bool DiscRecordingAvailable() {
  return platform::CanLoadDiscBurner(kDiscRecordingLibrary);
}

}  // namespace

// Chained to SyncShareMap and built once. The ranges rely on neighbouring ids: rotate, resize and
// exposure have no entries of their own and reach OnBatchTool through the first range. The
// wallpaper commands run up to TOOLS_WALLPAPER_RESTORE, but the update range stops at
// TOOLS_WALLPAPER_TILED, so restoring the old wallpaper does not depend on the selection.
const ui::MessageMap& CBrowser::ToolMap() {
  static const auto map =
      ui::MessageMap::For<CBrowser>(SyncShareMap())
          // batch tools
          .CommandRange(TOOLS_CONVERTFILEFORMAT, TOOLS_CHANGETIMESTAMP, &CBrowser::OnBatchTool)
          .UpdateRange(TOOLS_CONVERTFILEFORMAT, TOOLS_CHANGETIMESTAMP, &CBrowser::OnUpdateBatchTool)
          .CommandRange(TOOLS_BATCHRENAME, TOOLS_BATCHRENAME, &CBrowser::OnBatchTool)
          .Update(TOOLS_BATCHRENAME, &CBrowser::OnUpdateBatchTool)
          .CommandRange(DATABASE_COPYEXIF, TOOLS_SETEXIF, &CBrowser::OnBatchTool)
          .Update(DATABASE_COPYEXIF, &CBrowser::OnUpdateCopyExif)
          .Update(TOOLS_SETEXIF, &CBrowser::OnUpdateBatchTool)
          // command-extension plug-ins
          .CommandRange(CREATE_ALBUMLYMOBILE, CREATE_ALBUMLYMOBILE, &CBrowser::OnCommandExtension)
          .CommandRange(CREATE_HTMLALBUM, TOOLS_FINDDUPLICATES, &CBrowser::OnCommandExtension)
          .CommandRange(FILE_TIVO, FILE_TIVO, &CBrowser::OnCommandExtension)
          .Update(CREATE_HTMLALBUM, &CBrowser::OnUpdateCommandExtension)
          .Update(CREATE_ARCHIVE, &CBrowser::OnUpdateCommandExtension)
          .Update(FILE_TIVO, &CBrowser::OnUpdateCommandExtension)
          // printing
          .CommandRange(FILE_PRINT1, FILE_PRINT1, &CBrowser::OnPrint)
          .CommandRange(PRINT_CONTACTSHEET, PRINT_IMAGES, &CBrowser::OnPrint)
          .CommandRange(CREATE_CONTACTSHEET, CREATE_CONTACTSHEET, &CBrowser::OnPrint)
          .Update(FILE_PRINT1, &CBrowser::OnUpdatePrint)
          .UpdateRange(PRINT_CONTACTSHEET, PRINT_IMAGES, &CBrowser::OnUpdatePrint)
          .Update(CREATE_CONTACTSHEET, &CBrowser::OnUpdatePrint)
          .Command(PRINT_PRINTWISE, &CBrowser::OnPrintwise)
          .Update(PRINT_PRINTWISE, &CBrowser::OnUpdatePrint)
          // slide shows and the creation wizards
          .CommandRange(CREATE_SLIDESHOW, CREATE_SLIDESHOW, &CBrowser::OnSlideShow)
          .CommandRange(CREATE_SLIDESHOW_CONFIGURE, CREATE_SLIDESHOW_CONFIGURE,
                        &CBrowser::OnSlideShow)
          .Update(CREATE_SLIDESHOW, &CBrowser::OnUpdateSlotCommand)
          .Update(CREATE_SLIDESHOW_CONFIGURE, &CBrowser::OnUpdateSlotCommand)
          .CommandRange(CREATE_GLIMMERBOX, CREATE_GLIMMERBOX, &CBrowser::OnCreationWizard)
          .CommandRange(CREATE_KESPA, CREATE_KESPA, &CBrowser::OnCreationWizard)
          .CommandRange(CREATE_PDF, CREATE_PDF, &CBrowser::OnCreationWizard)
          .Update(CREATE_GLIMMERBOX, &CBrowser::OnUpdateSlotCommand)
          .Update(CREATE_KESPA, &CBrowser::OnUpdateSlotCommand)
          .Update(CREATE_PDF, &CBrowser::OnUpdateSlotCommand)
          .Command(CREATE_CREATECD, &CBrowser::OnCreateDisc)
          .Update(CREATE_CREATECD, &CBrowser::OnUpdateSlotCommand)
          .Command(TOOLS_GENERATEFILELIST, &CBrowser::OnGenerateFileList)
          .Update(TOOLS_GENERATEFILELIST, &CBrowser::OnUpdateSlotCommand)
          // the tools
          .Command(TOOLS_SCREENCAPTURE, &CBrowser::OnScreenCapture)
          .CommandRange(TOOLS_WALLPAPER_CENTERED, TOOLS_WALLPAPER_RESTORE, &CBrowser::OnWallpaper)
          .UpdateRange(TOOLS_WALLPAPER_CENTERED, TOOLS_WALLPAPER_TILED,
                       &CBrowser::OnUpdateWallpaper)
          .Command(TOOLS_COMPARE, &CBrowser::OnCompare)
          .Update(TOOLS_COMPARE, &CBrowser::OnUpdateCompare)
          .Command(TOOLS_PLUGINSETTINGS, &CBrowser::OnPlugInSettings)
          .Command(TOOLS_FILEASSOCIATIONS, &CBrowser::OnFileAssociations)
          // photo discs
          .Command(FT_NEWPHOTODISC, &CBrowser::OnNewPhotoDisc)
          .Command(FT_UPDATEPHOTODISC, &CBrowser::OnUpdatePhotoDisc)
          .Command(DATABASE_IMPORTPHOTODISC, &CBrowser::OnImportPhotoDisc);
  return map;
}

// Returns an empty text when the command can run, otherwise the prompt to show. The update
// handlers use it as a yes or no, MarkUnavailableTools as the text itself.
std::string CBrowser::ToolUnavailableReason(UINT id) {
  const ToolSlot slot = SlotOf(id);
  // Has to come first: the two tests below call through the batch and creation slots, which this
  // line has shown to be filled.
  if (!IsInstalled(slot)) return ReasonOf(slot);
  // The batch tools are installed one by one.
  if (slot == ToolSlot::kBatch && !BatchToolsSlot()->Offers(BatchKindOf(id))) return ReasonOf(slot);
  // So are the creation wizards.
  if (slot == ToolSlot::kCreation && !CreationWizardsSlot()->Offers(id)) return ReasonOf(slot);
  return {};
}

bool CBrowser::IsWatchingFolders() const {
  return folderMonitor_ && folderMonitor_->IsWatching();
}

namespace {

// Why a print or sheet command is greyed for the selection; empty when it takes it. The full
// print dialog takes any picture among the items, the others pictures only.
const char* PrintSelectionReason(UINT id, const CSelectionProperties& s) {
  // The reasons are tried from the most general to the most particular, so an empty selection is
  // reported as such and not as a lack of pictures.
  if (s.itemCount <= 0) return "請先選取要處理的圖像";   // select the pictures first
  if (!s.allPresent) return "有些選取的項目不在磁碟上";  // some items are not on disk
  const bool full = id == FILE_PRINT1 || id == PRINT_PRINTWISE;
  // For two pictures and a folder, FILE_PRINT1 finds a picture and accepts the selection, while
  // PRINT_CONTACTSHEET needs pictures throughout and gives the text about the folder. With a text
  // file in place of the folder it gives the text about other files.
  if (full ? !s.anyPicture : !s.allPictures) {
    // a folder, or a file that is not a picture, is among the items
    return s.anyFolder ? "只能用於圖像:選取的項目中有資料夾"
                       : "只能用於圖像:選取的項目中有非圖像的檔案";
  }
  return "";
}

}  // namespace

// Only the print commands explain a selection they cannot use. For the other commands the text is
// empty, even where their update handlers grey them because of the selection.
std::string CBrowser::SelectionReason(UINT id) {
  switch (SlotOf(id)) {
    case ToolSlot::kPrint:
      return PrintSelectionReason(id, GetSelectionSummaryTarget());
    default:
      return {};
  }
}

// Refreshes the prompts of the tool commands in a menu. A missing subsystem comes before an
// unsuitable selection, since choosing other items would not help there.
void CBrowser::MarkUnavailableTools(QMenu* popup) {
  if (!popup) return;
  for (QAction* action : popup->actions()) {
    const UINT id = ui::CommandOf(action);
    if (id == 0 || SlotOf(id) == ToolSlot::kNone) continue;
    std::string reason = ToolUnavailableReason(id);
    if (reason.empty()) reason = SelectionReason(id);
    if (!reason.empty()) {
      action->setStatusTip(QString::fromStdString(reason));
      continue;
    }
    // Installed since: the command's own prompt again.
    const std::string prompt = resources::LoadString(id);
    // The resource text can hold a second part after a line break, and just the first belongs in
    // the status bar: "Print pictures\nPrint" gives "Print pictures". Without a break, find
    // returns npos and the whole text is kept.
    action->setStatusTip(QString::fromStdString(prompt.substr(0, prompt.find('\n'))));
  }
}

// ---------------------------------------------------------------- batch tools

bool CBrowser::CollectBatchItems(UINT id, const CDirRefTable& items, CDirRefTable& out) {
  // Fills `out` with the selected items that the tool takes. Unsuitable items are passed over in
  // silence, so a mixed selection still works with the rest.
  out.clear();
  const BatchToolKind kind = BatchKindOf(id);
  for (const DirEntryRefCountPtr& item : items) {
    if (!item || !BatchToolTakes(kind, *item)) continue;
    std::string local;
    // An item that cannot be had as a local file ends the whole batch, not just its own part.
    // `out` may be partly filled by then, so the result must be tested before the list is used.
    if (!item->GetLocalPath(local, true, nullptr, 0)) return false;
    DirEntryRefCountPtr taken = item;
    if (FollowsShortcuts(kind) && item->IsShortcut()) {
      taken = item->GetShortcutTarget();
      // A shortcut whose target cannot be found is left out, and the other items go on.
      if (!taken) continue;
    }
    out.push_back(std::move(taken));
  }
  return true;
}

void CBrowser::OnUpdateBatchTool(ui::CmdUI& state) {
  const std::string reason = ToolUnavailableReason(state.Id());
  if (!reason.empty()) {
    state.Enable(false);
    return;
  }
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  bool on = s.itemCount > 0;
  // The tests mirror BatchToolTakes but work on the summary of the selection, without visiting the
  // items. One suitable item is mostly enough, as CollectBatchItems drops the others; a single
  // item inside an archive, however, greys the tools that rewrite pictures.
  switch (BatchKindOf(state.Id())) {
    case BatchToolKind::kConvert:
      on = on && s.anyPicture;
      break;
    case BatchToolKind::kRotate:
    case BatchToolKind::kResize:
    case BatchToolKind::kExposure:
      on = on && s.anyWritablePicture && !s.anyInArchive;
      break;
    case BatchToolKind::kTimeStamp:
      on = on && s.anyRenamable && s.anyFile;
      break;
    case BatchToolKind::kRename:
      on = on && s.anyRenamable;
      break;
    case BatchToolKind::kSetExif:
      on = on && s.anyWritablePicture && !s.anyInArchive && s.anyExif;
      break;
    // Adds no test here because the map sends this command's update to OnUpdateCopyExif.
    case BatchToolKind::kCopyExif:
      break;
  }
  state.Enable(on);
}

void CBrowser::OnUpdateCopyExif(ui::CmdUI& state) {
  if (!ToolUnavailableReason(state.Id()).empty()) {
    state.Enable(false);
    return;
  }
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  // Stricter than the other batch tools: the items must all be on disk and none may be excluded,
  // in addition to a writable picture and some EXIF data.
  state.Enable(!s.anyExcluded && s.anyExif && s.itemCount > 0 && s.anyWritablePicture &&
               s.allPresent && !s.anyInArchive);
}

void CBrowser::OnBatchTool(UINT id) {
  BatchTools* tools = BatchToolsSlot();
  if (!tools) return;
  CDirRefTable selected;
  GetSelection(kSelectionActivePart, selected, true);
  BatchToolRequest request;
  request.kind = BatchKindOf(id);
  // Comes before the jobs and the watch are stopped, so a selection with nothing for the tool
  // returns with nothing to restart.
  if (!CollectBatchItems(id, selected, request.items) || request.items.empty()) return;

  // Remembers whether a job was cancelled, so that the scan at the end is asked for again on that
  // account only if there was something to resume.
  const bool jobsWereRunning = CancelJobsIfRunning();
  StopFolderWatch();
  request.browser = this;
  request.helpFile = app::kHelpFileName;
  if (application_) application_->GetRegistryRoot(request.registryRoot);
  request.destination = PicturesFolder();
  if (request.kind == BatchToolKind::kExposure) request.filterName = "EXPOSURE";
  // The tray icon would be rebuilt under the tool's feet while it rewrites the metadata.
  const bool trayHidden = id == DATABASE_COPYEXIF && application_ && application_->HideTrayIcon();
  BatchToolResult result;
  tools->RunWizard(request, result);
  if (trayHidden) application_->UpdateTrayIcon();
  // The results are entered while the folder watch is still off; the watch starts again as the
  // last step, once the window knows about the tool's changes.
  ApplyBatchToolResult(result);
  if (jobsWereRunning) StartFolderScan();
  StartFolderWatch();
}

// Brings the catalog and the lists in line with the tool's report in three steps: overwritten
// files are announced as changed, created ones join the scope, removed ones leave the data
// manager. A path for which the data manager has no item is passed over.
void CBrowser::ApplyBatchToolResult(const BatchToolResult& result) {
  if (!dataManager_) return;
  CDirRefTable changed;
  for (const std::string& path : result.overwritten)
    if (DirEntryRefCountPtr item = dataManager_->GetItem(path)) changed.push_back(item);
  if (!changed.empty()) ItemsChanged(changed);

  // New files join the scope one run of equal parent folders at a time.
  CDirRefTable group;
  FolderPtr groupParent;
  // Hands the collected run to the scope under its parent folder and empties it for the next. With
  // nothing collected it does nothing, which covers the first change of parent in the loop.
  const auto handOver = [&] {
    if (group.empty() || !groupParent) return;
    DirEntryRefCountPtr folderItem = dataManager_->GetItem(groupParent->GetPath());
    AddItemsToScope(folderItem, group, 1);
    group.clear();
  };
  for (const std::string& path : result.created) {
    DirEntryRefCountPtr item = dataManager_->GetItem(path);
    if (!item) continue;
    const FolderPtr parent = item->GetParentFolder();
    // Files in the order A/1, A/2, B/3, A/4 make three runs: A with 1 and 2, B with 3, and A again
    // with 4. The list is not sorted, so a folder can come up more than once.
    if (parent != groupParent) {
      handOver();
      groupParent = parent;
    }
    group.push_back(std::move(item));
  }
  // The loop hands a run over when the parent changes, so the last run is still waiting here and
  // would be lost without this call.
  handOver();

  for (const std::string& path : result.removed)
    if (DirEntryRefCountPtr item = dataManager_->GetItem(path))
      dataManager_->RemoveItem(item, false, true);
  StartFolderScan();
}

// ---------------------------------------------------------------- command extensions

void CBrowser::OnUpdateCommandExtension(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  bool on = s.itemCount > 0 && s.allPresent;
  // An archive can hold any kind of file, so the pictures test is dropped for it; in exchange the
  // items must come from the file list or the image basket.
  if (state.Id() == CREATE_ARCHIVE) {
    const int pane = GetFocusedPane();
    on = on && (pane == kPaneFileList || pane == kPaneImageBasket);
  } else {
    on = on && s.allPictures;
  }
  state.Enable(on);
}

void CBrowser::OnCommandExtension(UINT id) {
  // The watch stays off while the plug-in works on the files. There is no early return between
  // this line and the restart, and one added later would leave the browser without its watch.
  StopFolderWatch();
  CDirRefTable items;
  // The duplicate search can be given whole folders: with the folder tree focused it takes the
  // tree's selection by name, where the other commands take that of the active part.
  if (id == TOOLS_FINDDUPLICATES && GetFocusedPane() == kPaneFolders)
    GetSelection(kSelectionFolderTree, items, true);
  else
    GetSelection(kSelectionActivePart, items, true);
  const int changed = RunCommandExtension(id, items);
  StartFolderWatch();
  // A result other than 0 means that something changed on disk, and just then are new files looked
  // for and the scan started.
  if (changed) {
    OnViewCheckForNewFiles();
    StartFolderScan();
  }
}

// ---------------------------------------------------------------- printing

void CBrowser::OnUpdatePrint(ui::CmdUI& state) {
  if (!ToolUnavailableReason(state.Id()).empty()) {
    state.Enable(false);
    return;
  }
  // An empty reason begins with the terminating zero, so testing the first character tells whether
  // the selection is accepted. Menu prompt and command state thus come from the same function and
  // cannot disagree.
  state.Enable(*PrintSelectionReason(state.Id(), GetSelectionSummaryTarget()) == '\0');
}

void CBrowser::OnPrint(UINT id) {
  PrintDialogs* dialogs = PrintDialogsSlot();
  if (!dialogs || !dataManager_) return;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (items.empty()) return;
  PrintRequest request;
  request.owner = this;
  request.productName = app::kProductName;
  if (application_) application_->GetRegistryRoot(request.optionsKey);
  // The dialogs keep their options in a branch of their own below the program's registry root, so
  // the suffix has to follow the call that fills in the root.
  request.optionsKey += "\\PrintOptions";
  request.helpFile = app::kHelpFileName;
  if (id == FILE_PRINT1) request.layoutHelpFile = kPrintLayoutHelpFile;
  if (colorManager_) colorManager_->FillPrintRequest(request, options_);
  // Each id has one row in the table, so at most one dialog opens. An id without a row would do
  // nothing.
  for (const PrintRow& row : kPrintRows)
    if (row.id == id) (dialogs->*row.show)(request, *dataManager_, items);
}

// Tries the plug-ins in the order of the table and runs the first one present. With neither
// installed the command ends without doing anything.
void CBrowser::OnPrintwise() {
  if (!PrintDialogsSlot()) return;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  for (const char* file : kPrintwisePlugIns)
    if (HasCommandExtension(file, 0)) {
      RunCommandExtensionFile(file, items);
      return;
    }
}

// ---------------------------------------------------------------- slide shows and wizards

void CBrowser::OnUpdateSlotCommand(ui::CmdUI& state) {
  state.Enable(ToolUnavailableReason(state.Id()).empty());
}

void CBrowser::OnSlideShow(UINT id) {
  SlideShows* shows = SlideShowsSlot();
  if (!shows) return;
  SlideShowRequest request;
  request.owner = this;
  request.hub = dataManager_;
  if (application_)
    application_->GetRegistryRoot(request.registryRoot);
  else if (options_)
    request.registryRoot = options_->GetKeyPath();  // a window without the program
  {
    auto display = options_->GetDisplayOptions();
    request.gamma = display.Access()->useGamma ? display.Access()->gamma : 1.0;
  }
  if (previewBar_) previewBar_->ClearPreview();
  // The show gets three lists: the selection in the file list, everything the view lists, and the
  // selection in the image basket. Choosing among them is left to the slide show part.
  GetSelection(kSelectionFileList, request.listSelection, true);
  if (viewFilter_) viewFilter_->GetItems(request.listedItems);
  GetSelection(kSelectionImageBasket, request.basketSelection, true);
  request.configure = id == CREATE_SLIDESHOW_CONFIGURE;
  request.show = &slideShow_;
  shows->RunSlideShow(request);
}

// The last branch takes any id that is not one of the first two; of the ids the map sends here,
// that leaves CREATE_PDF. The Glimmerbox wizard is also told whether the image basket has the
// focus.
void CBrowser::OnCreationWizard(UINT id) {
  CreationWizards* wizards = CreationWizardsSlot();
  if (!wizards || !dataManager_) return;
  if (id == CREATE_GLIMMERBOX)
    wizards->RunGlimmerboxWizard(*dataManager_, this, GetFocusedPane() == kPaneImageBasket);
  else if (id == CREATE_KESPA)
    wizards->RunKespaDialog(this);
  else
    wizards->RunPdfWizard(*dataManager_, kPdfWizardTitle, this);
}

void CBrowser::OnCreateDisc() {
  DiscWizards* wizards = DiscWizardsSlot();
  if (!wizards) return;
  if (!DiscRecordingAvailable()) {
    ui::MessageBox(this, kStringMediaPackMissing, kStringMediaPackCaption, ui::MB_OK);
    return;
  }
  // One disc wizard for the user in the whole system: the lock lives while it runs.
  std::unique_ptr<platform::NamedMutex> lock = platform::NamedMutex::Create(kDiscWizardLockName);
  // The last error has to be read right after Create, before another call can replace it. Creating
  // a mutex that exists already still returns an object, so the pointer alone would not show that
  // a wizard is open elsewhere.
  if (!lock || platform::GetLastError() == ERROR_ALREADY_EXISTS) {
    ui::MessageBox(this, kStringDiscWizardOpen);
    return;
  }
  const int pane = GetFocusedPane();
  // The two flags tell the wizard where the command was given, in the file list or in the image
  // basket; both are false for any other pane.
  wizards->RunBurnWizard(kDiscWizardCaption, this, pane == kPaneFileList, pane == kPaneImageBasket);
}

void CBrowser::OnGenerateFileList() {
  FileListGenerators* generators = FileListGeneratorsSlot();
  if (!generators) return;
  // The listing covers the active list: the image basket's when it is the active pane.
  const bool fromBasket = GetFocusedPane() == kPaneImageBasket;
  CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr;
  CFileListControllerBase* list = fromBasket && basket
                                      ? static_cast<CFileListControllerBase*>(basket)
                                      : static_cast<CFileListControllerBase*>(fileList_.get());
  // Reached with null when the window has no file list and the basket was not chosen.
  if (!list) return;
  std::string description;
  // The call below fills these two along with the description, but the listing needs just the
  // text.
  int mode = 0, folders = 0;
  GetScopeDescription(description, mode, folders);
  generators->GenerateFileList(this, list, fromBasket, description);
}

// ---------------------------------------------------------------- the tools

void CBrowser::OnScreenCapture() {
  if (!application_) return;
  ScreenCaptureRequest request;
  request.owner = this;
  if (application_)
    for (IBrowser* window : application_->CollectAllWindows())
      if (ui::FrameWnd* frame = window ? window->GetFrameWnd() : nullptr;
          frame && frame->isVisible() && !frame->isMinimized())
        request.windows.push_back(frame);
  if (photoEditors_)
    if (const app::PhotoEditor* editor = photoEditors_->GetDefault())
      request.editorPath = editor->GetPath();
  CDirRefTable folders;
  if (viewFilter_) viewFilter_->GetFolders(folders, false);
  // The capture is saved in the first folder the view shows. When the view has none, or no view
  // filter exists, the program's folder takes its place.
  request.destinationFolder = !folders.empty() && folders.front() ? folders.front()->GetPath()
                                                                  : platform::GetProgramFolder();
  request.saveToGivenFolder = 1;
  if (application_) application_->GetRegistryRoot(request.registryRoot);
  request.helpFile = app::kHelpFileName;
  application_->RunScreenCapture(request);
}

void CBrowser::OnUpdateWallpaper(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  DirEntryRefCountPtr focused;
  GetFocusedItem(focused, kSelectionActivePart);
  // The selection must be a single item that is on disk, and the focused item, which OnWallpaper
  // will use, must be an image.
  state.Enable(s.itemCount == 1 && s.allPresent && focused && focused->IsImage());
}

void CBrowser::OnWallpaper(UINT id) {
  // Restoring needs no item, so it is done before the selection is looked at; the null path stands
  // for "no new picture".
  if (id == TOOLS_WALLPAPER_RESTORE) {
    plugins::SetDesktopWallpaper(this, nullptr, 0, 1.0, nullptr);
    return;
  }
  int flags = 0;
  // Tiling was asked for by name and so goes before the stretch option. For the other commands the
  // option decides: on, the picture is fitted; off, the flags stay 0.
  if (id == TOOLS_WALLPAPER_TILED)
    flags = plugins::kWallpaperTile;
  else if (options_->GetGenericOptions().Access()->stretchWallpaper)
    flags = plugins::kWallpaperFit;
  DirEntryRefCountPtr item;
  GetFocusedItem(item, kSelectionActivePart);
  if (!item) return;
  std::string local;
  if (!item->GetLocalPath(local, true, nullptr, 0)) return;
  double gamma = 1.0;
  {
    // The block ends the access to the options before the wallpaper is set, so they are not held
    // during that work. Without the gamma option the factor stays 1.0, which changes nothing.
    auto display = options_->GetDisplayOptions();
    if (display.Access()->useGamma) gamma = display.Access()->gamma;
  }
  plugins::SetDesktopWallpaper(this, local.c_str(), flags, gamma, nullptr);
  // Only a copy the item extracted for the purpose goes: the local path of a shortcut or of
  // a plain file is the user's own picture.
  if (item->IsExtractedCopy(local)) {
    std::error_code error;
    // The form with an error code is used so that a copy that cannot be deleted does not throw;
    // the wallpaper has been set by then, and the error is dropped.
    std::filesystem::remove(local, error);
  }
}

void CBrowser::OnUpdateCompare(ui::CmdUI& state) {
  if (!ToolUnavailableReason(state.Id()).empty()) {
    state.Enable(false);
    return;
  }
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  // The comparator takes still pictures only: one folder, one missing file or one media file in
  // the selection greys the command.
  state.Enable(s.itemCount > 0 && s.allPictures && s.allPresent && !s.anyMedia);
}

void CBrowser::OnCompare() {
  ImageComparators* comparators = ImageComparatorsSlot();
  if (!comparators || !dataManager_) return;
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  if (previewBar_) previewBar_->ClearPreview();
  ClearPreview();
  // The focused pane must be noted while the browser is still visible, because hiding the window
  // takes the focus away.
  refocusPane_ = GetFocusedPane();
  // The browser hides only behind a comparator that stands; one that could not show its
  // items leaves the browser as it was.
  if (!comparators->OpenComparator(items, *dataManager_, this, options_)) return;
  ShowFloatingPanes(false);
  hide();
}

void CBrowser::OnPlugInSettings() {
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager())
    plugins::ShowPlugInSettings(*manager, this, nullptr, -1);
}

void CBrowser::OnFileAssociations() {
  if (application_) application_->RunFileAssociations(this);
}

// ---------------------------------------------------------------- photo discs

void CBrowser::OnNewPhotoDisc() {
  if (!folderBar_) return;
  // The empty path asks for a new disc that is not tied to a drive. The pane is shown afterwards,
  // so the user sees the entry that was added.
  folderBar_->AddPhotoDisc({});
  ShowPane(folderBar_, true, false, true);
}

bool CBrowser::AddPhotoDiscForPath(const std::string& driveRoot) {
  // An empty root is refused here because AddPhotoDisc would take it as the request for a new
  // disc, as OnNewPhotoDisc uses it.
  if (!folderBar_ || driveRoot.empty()) return false;
  return folderBar_->AddPhotoDisc(driveRoot);
}

void CBrowser::OnUpdatePhotoDisc() {
  if (folderBar_) folderBar_->UpdatePhotoDisc();
}

// The running jobs are stopped for the length of the import and the scan is started again only if
// one had been cancelled. The folder watch is restarted only when the file list's automatic
// refresh is switched on.
void CBrowser::OnImportPhotoDisc() {
  const bool jobsWereRunning = CancelJobsIfRunning();
  if (folderBar_) folderBar_->ImportPhotoDiscFiles({});
  if (jobsWereRunning) StartFolderScan();
  if (options_->GetFileListOptions().Access()->autoRefresh) RestartFolderWatch();
}
