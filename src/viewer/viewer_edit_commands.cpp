// The viewer's Edit, Organise and Audio commands on the current item: the clipboard,
// delete, rename, copy or move to a folder, the caption, the image basket, ratings,
// categories and the audio annotation. Each acts on the item shown and tells the viewer's
// observers and its browser what changed.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <filesystem>
#include <optional>

#include "app/settings/file_operation_options.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "filelist/clipboard_paste.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "frames/audio_editor.h"
#include "frames/browser_dialogs.h"
#include "frames/clipboard_save.h"
#include "model/data_manager.h"
#include "model/delete_choices.h"
#include "model/drop_data.h"
#include "model/file_operation_request.h"
#include "model/item_audio.h"
#include "model/virtual_folder.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "panes/property_bar.h"
#include "platform/thread.h"
#include "plugins/image/image.h"
#include "plugins/view/image_clipboard.h"
#include "plugins/view/image_view.h"
#include "plugins/view/mci_player.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"
#include "viewer/viewer_file_commands.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"

using namespace viewer;

namespace {

constexpr UINT kStringCannotCopyImage = 605;
constexpr UINT kStringDiscardOnRemove = 723;
constexpr UINT kStringDiscardOnRemoveCaption = 724;
constexpr UINT kStringClipName = 963;

// A selection counts only when both sides are positive: a rectangle from 10 to 10 across and 10 to
// 40 down has no area, and neither has one whose edges are swapped. Copy uses this to choose
// between a crop and no crop, and Select None to grey itself.
bool HasArea(const RECT& r) {
  return r.right > r.left && r.bottom > r.top;
}

// The status of the link itself is read, not of what it points to, so a symbolic link whose target
// is missing still counts as there. The error code form keeps a failed lookup from throwing into
// the paste.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// The home folder stands in when the platform names no desktop.
std::string DesktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  return (desktop.isEmpty() ? QDir::homePath() : desktop).toStdString();
}

// "/pics/a.jpg" gives "/pics" and "/a.jpg" gives "/", not an empty string. A name without a slash
// gives an empty string, which PasteClipboardImage takes as no folder remembered yet.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

// Built once, on the first call, starting from the file commands' map. Copy to and Move to arrive
// at one handler through a command range, as do the ratings and the categories; those handlers
// tell the commands apart by the id they receive, so the order of the ids within a range matters.
const ui::MessageMap& Viewer::EditCommandsMap() {
  static const auto map =
      ui::MessageMap::For<Viewer>(FileCommandsMap())
          // ---- Edit
          .Command(VIEWER_EDIT_CUT, &Viewer::OnEditCut)
          .Update(VIEWER_EDIT_CUT, &Viewer::OnUpdateEditCut)
          .Command(VIEWER_EDIT_COPY, &Viewer::OnEditCopy)
          .Update(VIEWER_EDIT_COPY, &Viewer::OnUpdateEditCopy)
          .Command(VIEWER_EDIT_PASTE, &Viewer::OnEditPaste)
          .Update(VIEWER_EDIT_PASTE, &Viewer::OnUpdateEditPaste)
          .Command(VIEWER_EDIT_DELETE, &Viewer::OnEditDelete)
          .Update(VIEWER_EDIT_DELETE, &Viewer::OnUpdateEditDelete)
          .Command(VIEWER_EDIT_RENAME, &Viewer::OnEditRename)
          .Update(VIEWER_EDIT_RENAME, &Viewer::OnUpdateEditRename)
          .CommandRange(VIEWER_EDIT_COPYTO, VIEWER_EDIT_MOVETO, &Viewer::OnEditCopyOrMoveTo)
          .Update(VIEWER_EDIT_COPYTO, &Viewer::OnUpdateEditCopyOrMoveTo)
          .Update(VIEWER_EDIT_MOVETO, &Viewer::OnUpdateEditCopyOrMoveTo)
          .Command(VIEWER_EDIT_DESCRIBE, &Viewer::OnEditDescribe)
          .Update(VIEWER_EDIT_DESCRIBE, &Viewer::OnUpdateEditDescribe)
          .Command(VIEWER_EDIT_SELECTNONE, &Viewer::OnEditSelectNone)
          .Update(VIEWER_EDIT_SELECTNONE, &Viewer::OnUpdateEditSelectNone)
          // ---- Organise
          .Command(VIEWER_EDIT_ADDTOIMAGEBASKET, &Viewer::OnAddToImageBasket)
          .Update(VIEWER_EDIT_ADDTOIMAGEBASKET, &Viewer::OnUpdateImageBasket)
          .Command(VIEWER_EDIT_REMOVEFROMIMAGEBASKET, &Viewer::OnRemoveFromImageBasket)
          .Update(VIEWER_EDIT_REMOVEFROMIMAGEBASKET, &Viewer::OnUpdateImageBasket)
          .CommandRange(VIEWER_RATING_ZERO, VIEWER_RATING_FIVE, &Viewer::OnRating)
          .UpdateRange(VIEWER_RATING_ZERO, VIEWER_RATING_FIVE, &Viewer::OnUpdateRating)
          .CommandRange(kCategoryFirst, kCategoryLast, &Viewer::OnCategoryCommand)
          .Command(kCategoryClear, &Viewer::OnClearCategories)
          .UpdateRange(kCategoryFirst, kCategoryLast, &Viewer::OnUpdateCategoryCommand)
          // ---- Audio
          .Command(VIEWER_AUDIO, &Viewer::OnAudio)
          .Update(VIEWER_AUDIO, &Viewer::OnUpdateAudio)
          .Command(VIEWER_AUDIO_PLAY, &Viewer::OnAudioPlay)
          .Update(VIEWER_AUDIO_PLAY, &Viewer::OnUpdateAudioPlay)
          .Command(VIEWER_AUDIO_STOP, &Viewer::OnAudioStop)
          .Update(VIEWER_AUDIO_STOP, &Viewer::OnUpdateAudioStop)
          .Command(VIEWER_AUDIO_TOGGLE, &Viewer::OnAudioToggle)
          .Command(VIEWER_AUDIO_EDIT, &Viewer::OnAudioEdit)
          .Update(VIEWER_AUDIO_EDIT, &Viewer::OnUpdateAudioEdit)
          .Command(VIEWER_AUDIO_DELETE, &Viewer::OnAudioDelete)
          .Update(VIEWER_AUDIO_DELETE, &Viewer::OnUpdateAudioDelete);
  return map;
}

// ---------------------------------------------------------------- helpers

bool Viewer::CurrentFileExists() {
  const DirEntryRefCountPtr item = GetCurrentItem();
  return item && item->Exists(true);
}

// Does nothing unless the current image is being decoded in bands, so callers need not test first.
// A caller that wants to resume the decode has to do so itself: copy reloads an undecoded page,
// delete remembers the interruption, and copy or move starts the background decode again.
void Viewer::StopDecodeOfCurrent() {
  if (!IsCurrentDecodingBands()) return;
  if (view_) view_->StopBackgroundDecode();
  StopCurrentBandDecode();
}

// The browser is told separately from the viewer's own observers, and only when this viewer has
// one to go back to.
void Viewer::TellItemChanged(const DirEntryRefCountPtr& item) {
  const CDirRefTable items{item};
  ItemsChanged(items);
  if (pairedBrowser_) pairedBrowser_->ItemsChanged(items);
}

// ---------------------------------------------------------------- clipboard

void Viewer::OnEditCut() {
  if (editMode_) return;
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item || !item->CanDelete()) return;
  // The picture leaves the list: its unsaved edits are asked about while it is still shown
  // (a save under a new name shows the new file, which is not what was to be cut).
  bool cancelled = false;
  if (!ConfirmDiscardEdits(&cancelled) || cancelled || GetCurrentItem() != item) return;
  std::string path;
  // The local path is preferred. When the item gives none, or an empty one, its own path goes on
  // the clipboard, so the file list has an entry either way.
  if (!item->GetLocalPath(path, false, nullptr, 0) || path.empty()) path = item->GetPath();
  // QClipboard::setMimeData takes ownership of the object, so it is not deleted here and must not
  // be used as the viewer's own afterwards.
  auto* clip = new CCutPasteDataSource(this);
  clip->SetFiles({path}, true);
  QGuiApplication::clipboard()->setMimeData(clip);
  // The picture leaves the list at the cut and not at the later paste. The file itself is not
  // moved by this method.
  RemoveCurrentItem(true);
}

void Viewer::OnUpdateEditCut(ui::CmdUI& cmd) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  cmd.Enable(item && item->Exists(true) && item->CanDelete());
}

void Viewer::OnEditCopy() {
  if (editMode_) return;
  plugins::Image* image = GetCurrentImage();
  if (!image) return;
  // Decode and animation are both stopped before the page is read, so that the page number and
  // pixels do not change under the copy. The animation is started again below whether or not the
  // copy succeeded.
  StopDecodeOfCurrent();
  if (view_) view_->StopAnimation();
  std::optional<RECT> crop;
  if (view_ && HasArea(view_->GetSelectionRect(1))) {
    // The clipboard's crop counts its right and bottom edges in.
    RECT r = view_->GetSelectionRect(1);
    // A selection from 100 to 300 across is 200 pixels wide and is passed as 100 to 299. HasArea
    // was checked first, so the smallest selection, one pixel, becomes equal edges and not swapped
    // ones.
    r.right -= 1;
    r.bottom -= 1;
    crop = r;
  }
  // Without a selection the crop pointer is null. The page copied is the one the image is on now,
  // not necessarily its first.
  const bool copied = plugins::CopyImageToClipboard(image, image->GetCurrentPage(),
                                                    crop ? &*crop : nullptr, nullptr, this, 0);
  if (!copied) ui::MessageBox(this, kStringCannotCopyImage, kStringCannotCopyImage, ui::MB_OK);
  if (view_) view_->StartAnimation();
  // A decode the copy stopped short is taken up again.
  if (!image->IsPageDecoded()) ReloadImage(false, true);
}

void Viewer::OnUpdateEditCopy(ui::CmdUI& cmd) {
  plugins::Image* image = GetCurrentImage();
  cmd.Enable(image && image->GetFormatId() != 0);
}

void Viewer::OnEditPaste() {
  if (editMode_) return;
  std::vector<std::string> paths;
  {
    ui::WaitCursor wait;
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // Files win over a picture when the clipboard offers both. The picture is not a second try: if
    // the clip holds file names and none of them exists, the list stays empty and the paste ends
    // without opening anything.
    if (CanPasteFrom(clip, true)) {
      // Whole paths, however long or many: only names that are not there are left out.
      CDropData reader;
      reader.Attach(clip);
      if (reader.ReadFiles(true, false))
        for (const std::string& file : reader.GetFiles())
          if (FileExists(file)) paths.push_back(file);
    } else if (clip && clip->hasImage()) {
      paths = PasteClipboardImage();
    }
  }
  if (paths.empty()) return;
  ViewerOpenRequest request;
  request.files = std::move(paths);
  request.focus = 0;
  // The pasted files join the list the viewer already has, whether they came as names or were just
  // saved from a clipboard picture.
  request.addToList = viewer::kOpenInsertBefore;
  OpenFiles(request);
}

// A clipboard picture has no file, so it is saved to one first and that path is then opened like
// any pasted file. The result holds one path, or none when no save dialog is installed, the dialog
// is cancelled or it returns no name.
std::vector<std::string> Viewer::PasteClipboardImage() {
  ClipboardSaveAs save = ClipboardSaveAsSlot();
  if (!save) return {};
  // This is a reference on purpose: what is assigned below is still there at the next paste. A
  // copy would make every paste start from the default folder again.
  std::string& folder = PasteFolder();
  if (folder.empty()) {
    const DirEntryRefCountPtr item = GetCurrentItem();
    // The first default is the current item's folder, but only if that item can be deleted; with
    // no item, or one that cannot be deleted, it is the desktop.
    folder = item && item->CanDelete() ? ParentOf(item->GetPath()) : DesktopFolder();
  }
  // The underscore serves only when there are no options; otherwise the user's rename separator
  // goes into the unique name.
  int separator = '_';
  if (parts_.options)
    separator = parts_.options->GetFileOperationOptions().Access()->renameSeparator;
  // The type, and so the extension, is chosen in the dialog: a clip of any type takes the name.
  const std::string proposed = foundation::MakeUniqueFileName(
      folder + "/" + resources::LoadString(kStringClipName), char(separator), true);
  // Only the name after the last slash is proposed, since the folder goes to the dialog
  // separately. Were there no slash, npos + 1 wraps round to 0 and the whole string would be
  // passed.
  const std::size_t slash = proposed.find_last_of('/');
  std::string chosen;
  if (!save(this, folder, proposed.substr(slash + 1), chosen) || chosen.empty()) return {};
  // The folder the user actually chose becomes the next paste's start: saving "/pics/new/clip.png"
  // leaves "/pics/new" here.
  folder = ParentOf(chosen);
  return {chosen};
}

// Accepts the same two kinds of clip as OnEditPaste but does not look for the files, so the
// command can be enabled and still add nothing.
void Viewer::OnUpdateEditPaste(ui::CmdUI& cmd) {
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  cmd.Enable(CanPasteFrom(clip, true) || (clip && clip->hasImage()));
}

// ---------------------------------------------------------------- delete

void Viewer::OnEditDelete() {
  // Delete is also refused while a save is under way, since the save and the deletion would
  // concern the same picture.
  if (editMode_ || saving_) return;
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item) return;
  // Unlike cut and move, which go through ConfirmDiscardEdits, this question offers no save: Yes
  // drops the edits, while No and Cancel both leave the picture, its edits and the file as they
  // are.
  if (history_.GetUndoCount() > 0) {
    const int answer =
        ui::MessageBox(this, resources::LoadString(kStringDiscardOnRemove),
                       resources::LoadString(kStringDiscardOnRemoveCaption), ui::MB_YESNOCANCEL);
    if (answer != ui::IDYES) return;
    modified_ = false;
    history_.Clear();
  }
  if (!item->CanDelete()) return;
  // The running slide show and the interrupted decode are noted before each is stopped, because
  // afterwards the viewer can no longer tell. Both are needed again if the file turns out not to
  // be deleted.
  const bool slideShowRan = IsSlideShowRunning();
  StopSlideShow();
  const bool decodeInterrupted = IsCurrentDecodingBands();
  StopDecodeOfCurrent();
  const FolderPtr folder = item->GetParentFolder();
  FileOperationRequest request;
  request.operation = FileOperationKind::Delete;
  request.ownerWindow = GetSafeHwnd();
  request.items = CDirRefTable{item};
  request.targetFolder = folder;
  // The modifiers are read as they are held now, before the operation can show a question of its
  // own. Shift and Ctrl are combined with the user's options into the request's flags; without
  // options the defaults of DeleteChoices apply.
  const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
  DeleteChoices choices;
  if (parts_.options) {
    auto files = parts_.options->GetFileOperationOptions();
    choices.useRecycleBin = files.Access()->useRecycleBin != 0;
    choices.confirmDelete = files.Access()->confirmDelete != 0;
    choices.confirmFolderDelete = files.Access()->confirmDirectoryDelete != 0;
    choices.confirmReadOnly = files.Access()->confirmReadOnly != 0;
  }
  choices.shift = keys & Qt::ShiftModifier;
  choices.ctrl = keys & Qt::ControlModifier;
  request.flags = DeleteRequestFlags(choices);
  // Taken before the operation, because the browser is told the path of a file that is gone by
  // then.
  const std::string path = item->GetPath();
  // An item without a parent folder has nothing to run the operation, so -1 is reported and the
  // file, still on disk, leads into the branch below.
  const int result = folder ? folder->DoFileOperation(&request, parts_.dataManager) : -1;
  // Only what is gone from the disk counts: a file the trash took is gone from here too.
  if (result != kFileOperationDone || item->Exists(true)) {
    // The picture stays, so what was stopped is taken up again: the decode if it was cut short,
    // and the slide show if it ran and there is more than one item to show.
    if (decodeInterrupted) ReloadImage(false, true);
    if (slideShowRan && items_.Count() > 1) StartSlideShow();
    return;
  }
  // The browser is told before the exit test, so it learns of the deletion also when the viewer
  // closes at once.
  if (pairedBrowser_) pairedBrowser_->RemoveFoldersFromScope({path});
  if (ReadExitAfterDelete()) {
    QuitViewing();
    return;
  }
  RemoveCurrentItem(true);
  if (slideShowRan && items_.Count() > 1) StartSlideShow();
}

void Viewer::OnUpdateEditDelete(ui::CmdUI& cmd) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  cmd.Enable(item && item->CanDelete());
}

// The option is read at each call, so a change takes effect with the next operation. Without
// options the viewer stays open.
bool Viewer::ReadExitAfterDelete() const {
  return parts_.options && parts_.options->GetViewerOptions().Access()->exitAfterDelete != 0;
}

// ---------------------------------------------------------------- rename

void Viewer::OnEditRename() {
  if (editMode_) return;
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item || !item->CanRename() || !parts_.dataManager) return;
  const std::string path = item->GetPath();
  // The dialog edits the bare name in place: "/pics/a.jpg" is offered as "a.jpg", and the edited
  // text goes into the request.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (foundation::RunRenameDialog(this, name) != ui::IDOK) return;
  // Stopped only after OK, so a cancelled dialog leaves the decode running undisturbed.
  StopDecodeOfCurrent();
  FileOperationRequest request;
  request.operation = FileOperationKind::Rename;
  request.ownerWindow = GetSafeHwnd();
  request.items = CDirRefTable{item};
  request.newName = name;
  request.targetFolder = item->GetParentFolder();
  int result = kFileOperationDone;
  parts_.dataManager->ExecuteFileOperation(&request, parts_.options, false, &result);
  UpdateStatusBar();
  UpdateTitle();
  UpdateOverlays();
}

void Viewer::OnUpdateEditRename(ui::CmdUI& cmd) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  cmd.Enable(item && item->CanRename());
}

// ---------------------------------------------------------------- copy or move to a folder

void Viewer::OnEditCopyOrMoveTo(UINT id) {
  if (editMode_) return;
  CopyOrMoveTo(id == VIEWER_EDIT_MOVETO);
}

// The dialog fills in the request, the target folder above all, and the data manager carries it
// out. Nothing is stopped for good before the dialog is confirmed: the slide show pauses while it
// is open and resumes when it is cancelled.
void Viewer::CopyOrMoveTo(bool move) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!item || !dialogs || !parts_.dataManager) return;
  // A move takes the picture away: its unsaved edits are asked about first (a save under a
  // new name shows the new file, which is not what was to be moved).
  bool cancelled = false;
  if (move && (!ConfirmDiscardEdits(&cancelled) || cancelled || GetCurrentItem() != item)) return;
  const bool slideShowRan = IsSlideShowRunning();
  StopSlideShow();
  FileOperationRequest request;
  request.operation = move ? FileOperationKind::Move : FileOperationKind::Copy;
  request.ownerWindow = GetSafeHwnd();
  request.items = CDirRefTable{item};
  // OK without a target folder is handled like a cancel, as there is nowhere to copy or move to.
  if (dialogs->RunMoveCopyDialog(this, request, this, parts_.dataManager, parts_.options) !=
          ui::IDOK ||
      !request.targetFolder) {
    if (slideShowRan && items_.Count() > 1) StartSlideShow();
    return;
  }
  StopDecodeOfCurrent();
  int result = kFileOperationDone;
  parts_.dataManager->ExecuteFileOperation(&request, parts_.options, true, &result);
  if (ReadExitAfterDelete()) {
    QuitViewing();
    return;
  }
  // The list is brought up to date by checking its items, not by reading the operation's result.
  CheckItemsExist();
  if (slideShowRan && items_.Count() > 1) StartSlideShow();
  // Fetched only now, because after a move the current image may be another one. A page not fully
  // decoded, for instance because the decode was stopped above, is continued in the background.
  plugins::Image* image = GetCurrentImage();
  if (image && !image->IsPageDecoded() && view_) {
    view_->update();
    view_->StartBackgroundDecode(platform::THREAD_PRIORITY_HIGHEST, -1);
  }
}

void Viewer::OnUpdateEditCopyOrMoveTo(ui::CmdUI& cmd) {
  cmd.Enable(CurrentFileExists());
}

// ---------------------------------------------------------------- caption and selection

void Viewer::OnEditDescribe() {
  if (editMode_) return;
  const DirEntryRefCountPtr item = GetCurrentItem();
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!item || !dialogs || !dialogs->HasSetCaptionDialog()) return;
  // The caption is both the dialog's starting text and its result; on cancel the item is left
  // untouched.
  std::string caption = item->GetCaption(1);
  bool applyToAll = false;
  if (dialogs->RunSetCaptionDialog(this, item->GetDisplayName(), caption, false, applyToAll) !=
      ui::IDOK)
    return;
  item->SetCaption(caption, 1);
  UpdateStatusBar();
  UpdateOverlays();
  ItemsChanged(CDirRefTable{item});
}

void Viewer::OnUpdateEditDescribe(ui::CmdUI& cmd) {
  // Greyed when no caption dialog is installed in the dialogs' slot.
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  const DirEntryRefCountPtr item = GetCurrentItem();
  cmd.Enable(dialogs && dialogs->HasSetCaptionDialog() && item && !item->IsExcluded());
}

void Viewer::OnEditSelectNone() {
  if (editMode_ || !view_) return;
  view_->ClearSelection();
  view_->update();
}

void Viewer::OnUpdateEditSelectNone(ui::CmdUI& cmd) {
  // Greyed while a plug-in view is active, as the selection belongs to the viewer's own image
  // view.
  cmd.Enable(view_ && HasArea(view_->GetSelectionRect(1)) && !IsPlugInViewActive());
}

// ---------------------------------------------------------------- organise

CImageBasketBar* Viewer::PairedImageBasket() const {
  // The basket pane of the browser this viewer goes back to; none while it runs alone.
  ui::FrameWnd* frame = pairedBrowser_ ? pairedBrowser_->GetFrameWnd() : nullptr;
  if (!frame) return nullptr;
  // findChildren searches at every depth, so the pane is found wherever it is docked inside the
  // frame, and the first match is taken. The result is looked up anew for each command and not
  // kept, so no pointer outlives the pane.
  for (QWidget* child : frame->findChildren<QWidget*>())
    if (auto* bar = dynamic_cast<CImageBasketBar*>(child)) return bar;
  return nullptr;
}

void Viewer::OnAddToImageBasket() {
  CImageBasketBar* bar = PairedImageBasket();
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!bar || !item) return;
  // A hidden pane is opened before the item is added, so the user sees where it went; removing
  // does not open it. pairedBrowser_ needs no test here, since a bar can only have been found
  // through it.
  if (!bar->IsPaneVisible()) pairedBrowser_->GetFrameWnd()->ShowPane(bar, true, false, false);
  if (CImageBasket* basket = bar->GetBasket()) basket->AddItems(CDirRefTable{item});
}

void Viewer::OnRemoveFromImageBasket() {
  CImageBasketBar* bar = PairedImageBasket();
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!bar || !item) return;
  if (CImageBasket* basket = bar->GetBasket()) basket->RemoveItems(CDirRefTable{item});
}

void Viewer::OnUpdateImageBasket(ui::CmdUI& cmd) {
  CImageBasketBar* bar = PairedImageBasket();
  CImageBasket* basket = bar ? bar->GetBasket() : nullptr;
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!basket || !item) {
    cmd.Enable(false);
    return;
  }
  const bool in = basket->Contains(item);
  // Both basket commands share this handler and are never enabled together: with the item already
  // in the basket, Add is greyed and Remove enabled, and the other way round when it is not.
  cmd.Enable(cmd.Id() == VIEWER_EDIT_ADDTOIMAGEBASKET ? !in : in);
}

void Viewer::OnRating(UINT id) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item || item->IsExcluded()) return;
  // The rating is the distance from the first id, so the rating ids must stay consecutive:
  // VIEWER_RATING_ZERO sets 0, and the id three above it sets 3.
  item->SetRating(std::int32_t(id - VIEWER_RATING_ZERO), 1);
  TellItemChanged(item);
}

void Viewer::OnUpdateRating(ui::CmdUI& cmd) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  cmd.Enable(item && !item->IsExcluded());
}

CCategoryTreeCtrl* Viewer::PropertiesCategoryTree() const {
  // The catalog page's tree, made with the pane's contents when they are not made yet.
  return propertiesPane_ ? dynamic_cast<CCategoryTreeCtrl*>(propertiesPane_->GetCategoryTree())
                         : nullptr;
}

void Viewer::OnCategoryCommand(UINT id) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  CCategoryTreeCtrl* tree = PropertiesCategoryTree();
  // The map ties each menu id to a node of the tree. An id it does not hold is ignored, so a
  // command left over from an older menu assigns nothing.
  const auto found = categoryMenuMap_.find(id);
  if (!item || item->IsExcluded() || !tree || found == categoryMenuMap_.end()) return;
  // The tree assigns its host's selection, here the current item, and its check marks then
  // follow that item again.
  tree->AssignToNode(found->second);
  tree->PostMessage(WM_CATEGORY_STATUS_REFRESH, 1, 0);
}

void Viewer::OnClearCategories() {
  CCategoryTreeCtrl* tree = PropertiesCategoryTree();
  CDirRefTable items;
  // Works on the selection the viewer reports and not directly on the current item. Observers are
  // told only when the tree says it changed something.
  GetSelection(kSelectionActivePart, items, true);
  if (!tree || items.empty() || !tree->UncategorizeItems(items)) return;
  ItemAttributesChanged(items);
  CategoriesChanged();
  tree->PostMessage(WM_CATEGORY_STATUS_REFRESH, 1, 0);
}

void Viewer::OnUpdateCategoryCommand(ui::CmdUI& cmd) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  cmd.Enable(item && !item->IsExcluded());
}

// ---------------------------------------------------------------- audio annotation

bool Viewer::CurrentItemHasAudio() {
  return HasAudioAnnotation(GetCurrentItem());
}

bool Viewer::IsAnnotationPlaying() const {
  return audioPlayer_ && audioPlayer_->IsPlaying();
}

void Viewer::CloseAnnotationPlayer() {
  if (audioPlayer_) audioPlayer_->Close();
}

// Mode 1 plays, 0 stops and -1 toggles. The result is 1 when the request was met and 0 when
// nothing could be played; with no annotation on the item, stopping and toggling therefore still
// count as met, but playing does not.
int Viewer::PlayItemAudio(int mode) {
  if (!audioPlayer_) audioPlayer_ = std::make_unique<plugins::CMCIPlayer>();
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!HasAudioAnnotation(item)) {
    CloseAnnotationPlayer();
    return mode == 1 ? 0 : 1;
  }
  const std::string path = item->GetPath();
  // Toggling stops only the sound of the item now shown. If the annotation of a.jpg is playing and
  // the viewer has moved on to b.jpg, the paths differ, so -1 closes the first and starts the
  // second. This has to be worked out before the player is closed, which ends the playing state it
  // reads.
  const bool stop =
      mode == 0 || (mode == -1 && IsAnnotationPlaying() && audioPlayer_->GetItemPath() == path);
  // Closed before the temporary file is replaced, since the player may still be using the sound
  // written there by the previous play.
  CloseAnnotationPlayer();
  if (stop) return 1;
  if (!plugins::ReplaceSoundFile(tempAudioPath_,
                                 [&](const std::string& to) { return item->SaveAudioAs(to); }))
    return 0;
  // The play and stop commands read the player's state at the next idle update.
  return audioPlayer_->Play(this, tempAudioPath_, path, std::uint32_t(item->GetSerial()), {}) ? 1
                                                                                              : 0;
}

void Viewer::OnAudio() {
  // An annotation can outlast the item it belongs to. On an item without one, the call reaches
  // PlayItemAudio's first branch, which closes the player, so the command then silences the
  // earlier sound.
  if (CurrentItemHasAudio() || IsAnnotationPlaying()) PlayItemAudio(1);
}

void Viewer::OnUpdateAudio(ui::CmdUI& cmd) {
  cmd.Enable(GetCurrentItem() && !IsPlugInViewActive());
}

void Viewer::OnAudioPlay() {
  PlayItemAudio(1);
}

void Viewer::OnUpdateAudioPlay(ui::CmdUI& cmd) {
  cmd.Enable(CurrentItemHasAudio());
  cmd.SetCheck(IsAnnotationPlaying() && !IsPlugInViewActive() ? 1 : 0);
}

void Viewer::OnAudioStop() {
  PlayItemAudio(0);
}

void Viewer::OnUpdateAudioStop(ui::CmdUI& cmd) {
  cmd.Enable(IsAnnotationPlaying() && !IsPlugInViewActive());
}

void Viewer::OnAudioToggle() {
  if (editMode_) return;
  PlayItemAudio(-1);
}

void Viewer::OnAudioEdit() {
  AudioAnnotationEditor* editor = AudioAnnotationEditorSlot();
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!editor || !item) return;
  // The editor is handed the same temporary path the player uses, so playing must end before it
  // opens.
  PlayItemAudio(0);
  // The editor refreshes the item's attributes and audio state after OK.
  editor->EditItemAudio(item, tempAudioPath_, this);
}

void Viewer::OnUpdateAudioEdit(ui::CmdUI& cmd) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  const FolderPtr folder = item ? item->GetParentFolder() : nullptr;
  // An annotation can be edited only for an image in a folder that accepts drops, which serves
  // here as the test that the folder takes changes. Delete applies the same folder test.
  cmd.Enable(AudioAnnotationEditorSlot() && item && item->IsImage() && folder &&
             folder->AcceptsDrop() && !IsPlugInViewActive());
}

void Viewer::OnAudioDelete() {
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item) return;
  // The removal the browser's command makes, with the viewer's player stopped first.
  RemoveAudioAnnotation(item, this, [this] { PlayItemAudio(0); });
}

void Viewer::OnUpdateAudioDelete(ui::CmdUI& cmd) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  const FolderPtr folder = item ? item->GetParentFolder() : nullptr;
  cmd.Enable(HasAudioAnnotation(item) && folder && folder->AcceptsDrop() && !IsPlugInViewActive());
}
