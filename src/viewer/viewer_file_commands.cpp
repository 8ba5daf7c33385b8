// The viewer's File commands: open, close, close all, Save As, open or edit the file in
// another program and back to the browser; and the menus and keys of every command on the
// current item's file.
#include "viewer/viewer_file_commands.h"

#include <QApplication>
#include <QGuiApplication>

#include "app/settings/file_operation_options.h"
#include "app/settings/options.h"
#include "app/settings/photo_editor_launch.h"
#include "app/settings/photo_editors.h"
#include "app/settings/viewer_options.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/path_helpers.h"
#include "model/data_manager.h"
#include "model/virtual_folder.h"
#include "panes/docking_control_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "plugins/view/open_image_dialog.h"
#include "plugins/view/plugin_view.h"
#include "ui/cmd_ui.h"
#include "ui/wait_cursor.h"
#include "viewer/image_view_wnd.h"
#include "viewer/tool_bars/edit_panel.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"

namespace viewer {

using resources::Command;
using resources::Popup;
using resources::Separator;

namespace {

// These go in front of entries already in the popup, so the list ends with a separator to divide
// the two groups. The text after each tab only shows the key; the key itself is bound in
// FileCommandAccelerators, and the two must be changed together.
std::vector<resources::MenuItem> FileCommandMenuItems() {
  return {Command(VIEWER_FILE_OPEN, "開啟(&O)...\tCtrl+O"),
          Command(VIEWER_FILE_CLOSE, "關閉(&C)\tCtrl+F4"),
          Command(VIEWER_FILE_CLOSEALL, "全部關閉(&L)\tCtrl+Shift+F4"),
          Separator(),
          Command(VIEWER_FILE_SAVEAS, "另存新檔(&A)...\tCtrl+S"),
          Separator(),
          Popup("外部程式", {Command(VIEWER_FILE_SHELLOPEN, "開啟(&O)\tShift+L"),
                             Command(VIEWER_FILE_SHELLEDIT, "編輯(&E)\tShift+E")}),
          Command(VIEWER_FILE_BROWSER, "瀏覽(&B)...\tEnter"),
          Separator()};
}

std::vector<resources::MenuItem> EditCommandMenuItems() {
  return {Command(VIEWER_EDIT_CUT, "剪下檔案(&U)\tCtrl+X"),
          Command(VIEWER_EDIT_COPY, "複製圖像(&I)\tCtrl+C"),
          Command(VIEWER_EDIT_PASTE, "貼上(&P)\tCtrl+V"),
          Separator(),
          Command(VIEWER_EDIT_DELETE, "移除(&D)\tDEL"),
          Command(VIEWER_EDIT_RENAME, "更名(&R)\tF2"),
          Command(VIEWER_EDIT_COPYTO, "複製到(&C)...\tAlt+C"),
          Command(VIEWER_EDIT_MOVETO, "移到(&M)...\tAlt+M"),
          Separator(),
          Command(VIEWER_EDIT_DESCRIBE, "設定標題(&S)...\tCtrl+D"),
          Command(VIEWER_EDIT_SELECTNONE, "全部不選(&T)\tCtrl+Q"),
          Separator()};
}

// Rating ids are built by offset from VIEWER_RATING_ZERO, so rating 3 is 2114 + 3 = 2117. The six
// ids must stay consecutive, since the key table computes them the same way. Play and Stop both
// show the backquote key, which is bound to a third id, VIEWER_AUDIO_TOGGLE.
std::vector<resources::MenuItem> OrganiseMenuItems() {
  return {
      Command(VIEWER_EDIT_ADDTOIMAGEBASKET, "新增至選圖櫃(&A)\tCtrl+B"),
      Command(VIEWER_EDIT_REMOVEFROMIMAGEBASKET, "從選圖櫃移除(&B)\tAlt+X"),
      Popup("等級(&R)", {Command(VIEWER_RATING_ZERO + 1, "一級(&1)\tCtrl+ 數字鍵 1"),
                         Command(VIEWER_RATING_ZERO + 2, "二級(&2)\tCtrl+ 數字鍵 2"),
                         Command(VIEWER_RATING_ZERO + 3, "三級(&3)\tCtrl+ 數字鍵 3"),
                         Command(VIEWER_RATING_ZERO + 4, "四級(&4)\tCtrl+ 數字鍵 4"),
                         Command(VIEWER_RATING_ZERO + 5, "五級(&5)\tCtrl+ 數字鍵 5"), Separator(),
                         Command(VIEWER_RATING_ZERO, "清除等級(&C)\tCtrl + 數字鍵 0")}),
      Popup("圖像音訊(&U)",
            {Command(VIEWER_AUDIO_PLAY, "播放(&Y)\t`"), Command(VIEWER_AUDIO_STOP, "停止(&S)\t`"),
             Command(VIEWER_AUDIO_EDIT, "編輯(&E)..."), Command(VIEWER_AUDIO_DELETE, "移除(&D)")}),
      Separator()};
}

// Starts with its separator instead of ending with one, because AddFileContextItems appends these
// entries after the ones already there. The labels carry no key text, unlike those of the menu
// bar.
std::vector<resources::MenuItem> FileContextMenuItems() {
  return {Separator(),
          Command(VIEWER_EDIT_COPY, "複製圖像(&I)"),
          Command(VIEWER_EDIT_DELETE, "移除(&D)"),
          Command(VIEWER_EDIT_RENAME, "更名(&R)"),
          Command(VIEWER_EDIT_COPYTO, "複製到(&C)..."),
          Command(VIEWER_EDIT_MOVETO, "移到(&M)..."),
          Command(VIEWER_EDIT_DESCRIBE, "設定標題(&S)..."),
          Command(VIEWER_FILE_SAVEAS, "另存新檔(&A)...")};
}

// Several keys may carry the same command: Delete, for instance, sends VIEWER_EDIT_DELETE with
// Ctrl, Shift, both or neither, so the id alone does not tell a handler which was pressed.
std::vector<resources::Accelerator> FileCommandAccelerators() {
  using resources::FALT;
  using resources::FCONTROL;
  using resources::FKEYPAD;
  using resources::FSHIFT;
  using resources::FVIRTKEY;
  std::vector<resources::Accelerator> keys = {
      {FVIRTKEY | FCONTROL, Qt::Key_O, VIEWER_FILE_OPEN},
      {FVIRTKEY, Qt::Key_Insert, VIEWER_FILE_OPEN},
      {FVIRTKEY | FCONTROL, Qt::Key_F4, VIEWER_FILE_CLOSE},
      {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_F4, VIEWER_FILE_CLOSEALL},
      {FVIRTKEY | FCONTROL, Qt::Key_S, VIEWER_FILE_SAVEAS},
      {FVIRTKEY | FSHIFT, Qt::Key_L, VIEWER_FILE_SHELLOPEN},
      {FVIRTKEY | FSHIFT, Qt::Key_E, VIEWER_FILE_SHELLEDIT},
      // Enter, on the main keys or the keypad, with or without Shift, goes back to the browser.
      {FVIRTKEY, Qt::Key_Return, VIEWER_FILE_BROWSER},
      {FVIRTKEY, Qt::Key_Enter, VIEWER_FILE_BROWSER},
      {FVIRTKEY | FSHIFT, Qt::Key_Return, VIEWER_FILE_BROWSER},
      {FVIRTKEY | FSHIFT, Qt::Key_Enter, VIEWER_FILE_BROWSER},
      {FVIRTKEY | FCONTROL, Qt::Key_X, VIEWER_EDIT_CUT},
      {FVIRTKEY | FCONTROL, Qt::Key_C, VIEWER_EDIT_COPY},
      {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_C, VIEWER_EDIT_COPY},
      {FVIRTKEY | FCONTROL, Qt::Key_Insert, VIEWER_EDIT_COPY},
      {FVIRTKEY | FCONTROL, Qt::Key_V, VIEWER_EDIT_PASTE},
      {FVIRTKEY | FSHIFT, Qt::Key_Insert, VIEWER_EDIT_PASTE},
      {FVIRTKEY, Qt::Key_Delete, VIEWER_EDIT_DELETE},
      {FVIRTKEY | FCONTROL, Qt::Key_Delete, VIEWER_EDIT_DELETE},
      {FVIRTKEY | FSHIFT, Qt::Key_Delete, VIEWER_EDIT_DELETE},
      {FVIRTKEY | FCONTROL | FSHIFT, Qt::Key_Delete, VIEWER_EDIT_DELETE},
      {FVIRTKEY, Qt::Key_F2, VIEWER_EDIT_RENAME},
      {FVIRTKEY | FALT, Qt::Key_R, VIEWER_EDIT_RENAME},
      {FVIRTKEY | FALT, Qt::Key_C, VIEWER_EDIT_COPYTO},
      {FVIRTKEY | FALT, Qt::Key_M, VIEWER_EDIT_MOVETO},
      {FVIRTKEY | FCONTROL, Qt::Key_D, VIEWER_EDIT_DESCRIBE},
      {FVIRTKEY | FALT, Qt::Key_D, VIEWER_EDIT_DESCRIBE},
      {FVIRTKEY | FCONTROL, Qt::Key_Q, VIEWER_EDIT_SELECTNONE},
      {FVIRTKEY | FCONTROL, Qt::Key_B, VIEWER_EDIT_ADDTOIMAGEBASKET},
      {FVIRTKEY | FALT, Qt::Key_X, VIEWER_EDIT_REMOVEFROMIMAGEBASKET},
      {FVIRTKEY, Qt::Key_QuoteLeft, VIEWER_AUDIO_TOGGLE},
  };
  // Key and command advance together: n = 3 gives Ctrl with Key_3 and id 2117. The loop includes
  // 5, which lands on VIEWER_RATING_FIVE, and 0, which is the entry that clears the rating.
  for (int n = 0; n <= 5; ++n)
    keys.push_back({BYTE(FVIRTKEY | FCONTROL | FKEYPAD), Qt::Key_0 + n, VIEWER_RATING_ZERO + n});
  return keys;
}

// The menu bar's pop-up of that title; null when there is none.
resources::MenuItem* PopupTitled(resources::Menu& menu, const std::string& title) {
  // Looks at the top level only and takes the first match. The title must be equal to the last
  // character, mnemonic included. The pointer leads into menu.items and is good only until that
  // vector is changed.
  for (resources::MenuItem& item : menu.items)
    if (item.IsPopup() && item.text == title) return &item;
  return nullptr;
}

// A null popup is skipped, so a menu without the wanted title simply goes without the block. The
// items keep their own order ahead of the old entries.
void InsertAtTop(resources::MenuItem* popup, std::vector<resources::MenuItem> items) {
  if (popup) popup->items.insert(popup->items.begin(), items.begin(), items.end());
}

}  // namespace

// Each popup is looked up by the exact title used in the frame's menu, so renaming one there
// without changing it here drops its block without any error.
void AddFileCommandMenus(resources::Menu& main) {
  InsertAtTop(PopupTitled(main, "檔案(&F)"), FileCommandMenuItems());
  InsertAtTop(PopupTitled(main, "編輯(&E)"), EditCommandMenuItems());
  InsertAtTop(PopupTitled(main, "工具(&T)"), OrganiseMenuItems());
}

void AddFileContextItems(UINT contextMenu) {
  // The registered menu is reached through a const pointer, so the entries are added to a copy,
  // which is then registered. A menu that is not registered yet is left alone, hence this must run
  // after its registration.
  const resources::Menu* registered = resources::FindMenu(contextMenu);
  if (!registered || registered->items.empty()) return;
  resources::Menu context = *registered;
  // The entries go inside the first top-level item, the popup that holds the context menu's
  // contents, not beside it. Calling this twice for one menu would append them twice.
  for (resources::MenuItem& item : FileContextMenuItems())
    context.items.front().items.push_back(std::move(item));
  resources::RegisterMenu(std::move(context));
}

// Works as AddFileContextItems does: copy, append, register again. An unknown table id does
// nothing, and a second call would add each key once more.
void AddFileCommandKeys(UINT accelerators) {
  const resources::AcceleratorTable* registered = resources::FindAccelerators(accelerators);
  if (!registered) return;
  resources::AcceleratorTable keys = *registered;
  for (const resources::Accelerator& key : FileCommandAccelerators()) keys.entries.push_back(key);
  resources::RegisterAccelerators(std::move(keys));
}

// The string is made on the first call and lives until the program ends. Callers get a reference,
// so assigning to the result is how the folder is changed.
std::string& PasteFolder() {
  static std::string folder;
  return folder;
}

}  // namespace viewer

using namespace viewer;

namespace {

// The folder of a path with its trailing slash, as the open dialog's start folder is kept.
std::string FolderWithSlash(const std::string& path) {
  // "/photos/a.jpg" gives "/photos/" and "/a.jpg" gives "/"; a bare "a.jpg" has no folder and
  // gives an empty string.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// The map is built once, on the first call, on top of ViewCommandsMap(). The two shell commands
// are registered as ranges of a single id because OnFileShell takes the id to tell opening from
// editing. The external editors have a block of 1000 ids, from kFirstEditorCommand to
// kFirstEditorCommand + 999.
const ui::MessageMap& Viewer::FileCommandsMap() {
  static const auto map =
      ui::MessageMap::For<Viewer>(ViewCommandsMap())
          // ---- File
          .Command(VIEWER_FILE_OPEN, &Viewer::OnFileOpen)
          .Command(VIEWER_FILE_CLOSE, &Viewer::OnFileClose)
          .Update(VIEWER_FILE_CLOSE, &Viewer::OnUpdateHasItems)
          .Command(VIEWER_FILE_CLOSEALL, &Viewer::OnFileCloseAll)
          .Update(VIEWER_FILE_CLOSEALL, &Viewer::OnUpdateHasItems)
          .Command(VIEWER_FILE_SAVEAS, &Viewer::OnFileSaveAs)
          .Update(VIEWER_FILE_SAVEAS, &Viewer::OnUpdateFileSaveAs)
          .CommandRange(VIEWER_FILE_SHELLOPEN, VIEWER_FILE_SHELLOPEN, &Viewer::OnFileShell)
          .CommandRange(VIEWER_FILE_SHELLEDIT, VIEWER_FILE_SHELLEDIT, &Viewer::OnFileShell)
          .Update(VIEWER_FILE_SHELLOPEN, &Viewer::OnUpdateHasItem)
          .Update(VIEWER_FILE_SHELLEDIT, &Viewer::OnUpdateHasItem)
          .Command(VIEWER_FILE_BROWSER, &Viewer::OnFileBrowser)
          .CommandRange(app::kFirstEditorCommand, app::kFirstEditorCommand + 999,
                        &Viewer::OnExternalEditor)
          .UpdateRange(app::kFirstEditorCommand, app::kFirstEditorCommand + 999,
                       &Viewer::OnUpdateExternalEditor);
  return map;
}

// For the commands that work on the list, Close and Close All; the ones that hand over a file use
// OnUpdateHasItem, which asks for a current item.
void Viewer::OnUpdateHasItems(ui::CmdUI& cmd) {
  cmd.Enable(items_.Count() > 0);
}

void Viewer::OnUpdateHasItem(ui::CmdUI& cmd) {
  cmd.Enable(GetCurrentItem() != nullptr);
}

// ---------------------------------------------------------------- open and close

void Viewer::OnFileOpen() {
  if (editMode_ || !parts_.options) return;
  plugins::OpenImageDialog dialog;
  dialog.owner = this;
  dialog.multiSelect = true;
  dialog.allowSequences = false;
  {
    // The options object lives only in this block, so it is gone before the dialog runs and is
    // fetched anew afterwards to store the choices.
    auto files = parts_.options->GetFileOperationOptions();
    dialog.showPreview = files.Access()->showOpenPreview != 0;
    dialog.filterChoice = files.Access()->openDefFilter;
    dialog.initialDir = files.Access()->openFolder;
  }
  {
    auto display = parts_.options->GetDisplayOptions();
    // With gamma switched off the dialog gets 1.0, which leaves the tones as they are.
    dialog.gamma = display.Access()->useGamma ? display.Access()->gamma : 1.0;
  }
  // Leaving the dialog without a choice ends here, so neither the stored options nor the list
  // changes.
  if (!dialog.Run()) return;
  {
    auto files = parts_.options->GetFileOperationOptions();
    files.Access()->showOpenPreview = dialog.showPreview ? 1 : 0;
    files.Access()->openDefFilter = dialog.filterChoice;
    // Only the first file's folder is remembered, whatever the number of files chosen.
    if (!dialog.files.empty()) files.Access()->openFolder = FolderWithSlash(dialog.files.front());
  }
  ViewerOpenRequest request;
  request.files = dialog.files;
  request.focus = 0;
  request.addToList = viewer::kOpenInsertAfter;
  OpenFiles(request);
}

void Viewer::OnFileClose() {
  if (editMode_ || items_.Count() == 0) return;
  bool cancelled = false;
  // Both answers count: a false return and a set cancelled flag each stop the close. The question
  // must come before the item is removed, while its edits can still be kept.
  if (!ConfirmDiscardEdits(&cancelled) || cancelled) return;
  RemoveCurrentItem(true);
}

void Viewer::OnFileCloseAll() {
  if (editMode_ || items_.Count() == 0) return;
  bool cancelled = false;
  if (!ConfirmDiscardEdits(&cancelled) || cancelled) return;
  // When a plug-in's view is showing, it is emptied and hidden and the image view brought back
  // before the list is cleared. The pluginViewShown flag has to change along with the windows.
  if (items_.pluginViewShown && plugInView_) {
    plugInView_->Clear();
    plugInView_->hide();
    if (view_) view_->show();
    if (imageWnd_) imageWnd_->repaint();
    items_.pluginViewShown = false;
  }
  ClearItems();
  const bool autoSize =
      parts_.options && parts_.options->GetViewerOptions().Access()->autoSizeWindow != 0;
  // Without options autoSize is false. Full screen is left only on the branch that does not size
  // the window to the image.
  if (!isMaximized() && autoSize)
    AutoSizeToImage();
  else if (IsFullScreen())
    SetFullScreen(false);
  if (view_) view_->Layout();
}

// ---------------------------------------------------------------- save

void Viewer::OnFileSaveAs() {
  // Keeps a second save from starting while one is under way.
  if (saving_) return;
  SaveImage();
}

// In edit mode there must be at least one step to undo and no operation still open: three steps
// with an operation open leave the command disabled. Outside it, the current image must exist and
// have a nonzero format id.
void Viewer::OnUpdateFileSaveAs(ui::CmdUI& cmd) {
  if (editMode_) {
    cmd.Enable(history_.GetUndoCount() > 0 && !editOperationOpen_);
    return;
  }
  plugins::Image* image = GetCurrentImage();
  cmd.Enable(image && image->GetFormatId() != 0);
}

// ---------------------------------------------------------------- other programs

void Viewer::OnFileShell(UINT id) {
  if (editMode_) return;
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item) return;
  // Edit goes to the default editor when one is set. Without one it falls through and opens the
  // file through the shell, just as the Open command does.
  if (id == VIEWER_FILE_SHELLEDIT)
    if (app::PhotoEditor* editor = editors_.GetDefault()) {
      OpenInEditor(*editor);
      return;
    }
  std::string path;
  {
    // The wait cursor covers only the fetching of a local path and is gone before the other
    // program starts. A failed fetch or an empty path ends the command with no message.
    ui::WaitCursor wait;
    if (!item->GetLocalPath(path, true, nullptr, 0) || path.empty()) return;
  }
  CFileListController::OpenPathWithShell(path);
}

void Viewer::OnExternalEditor(UINT id) {
  // The id's offset is the editor's index: kFirstEditorCommand + 2 asks for index 2. The menu must
  // therefore number its entries in the order of editors_; a null result is ignored.
  if (app::PhotoEditor* editor = editors_.GetAt(int(id) - app::kFirstEditorCommand))
    OpenInEditor(*editor);
}

void Viewer::OnUpdateExternalEditor(ui::CmdUI& cmd) {
  cmd.Enable(GetCurrentItem() != nullptr && !IsPlugInViewActive());
}

void Viewer::OpenInEditor(app::PhotoEditor& editor) {
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item) return;
  // The built-in editor is handled before the path is fetched, since edit mode works in this
  // window and needs no path to pass on.
  if (editor.IsBuiltIn()) {
    EnterEditMode();
    return;
  }
  std::string path;
  {
    ui::WaitCursor wait;
    if (!item->GetLocalPath(path, true, nullptr, 0) || path.empty()) return;
  }
  // The path goes as one argument of its own, never through a shell.
  app::EditorCommand command;
  // The program is started only if a command could be built from the editor's traits and this one
  // path.
  if (app::BuildEditorCommand({path}, app::TraitsOf(editor), command))
    app::StartEditorCommand(command);
}

// ---------------------------------------------------------------- back to the browser

void Viewer::OnFileBrowser() {
  if (editMode_) return;
  // The panel is hidden first, so SaveBarState runs with it already out of sight.
  if (editPanel_) editPanel_->hide();
  SaveBarState();
  ReturnToBrowser(true);
}

void Viewer::ReturnToBrowser(bool withItem) {
  // Done ahead of the question below, so the editor list is saved even if the user then decides to
  // stay.
  editors_.Save();
  bool cancelled = false;
  if (!ConfirmDiscardEdits(&cancelled) || cancelled) return;
  // Alone, without the application to make a browser, there is nothing to go back to.
  if (!pairedBrowser_ && !parts_.application) return;
  PlayItemAudio(0);
  // A browser made now needs the catalog; one that is there has it already.
  if (!OpenCatalogLayer() && !pairedBrowser_) return;
  folderSync_.Stop();
  if (plugInView_) plugInView_->Clear();
  if (editMode_) LeaveEditMode();
  // The item only supplies the start folder of a browser made here. With withItem false, or an
  // item without a parent folder, the folder passed is empty; a browser already paired skips this
  // block.
  const DirEntryRefCountPtr item = withItem ? GetCurrentItem() : DirEntryRefCountPtr();
  if (!pairedBrowser_) {
    std::string folder;
    if (item)
      if (FolderPtr parent = item->GetParentFolder()) folder = parent->GetPath();
    ui::WaitCursor wait;
    BrowserWindow* browser = parts_.application->MakeBrowserForViewer(parts_, folder);
    if (!browser) return;
    pairedBrowser_ = browser;
    // That browser does not know this viewer: its going must not leave the viewer holding it.
    if (ui::FrameWnd* frame = browser->GetFrameWnd())
      QObject::connect(frame, &QObject::destroyed, this, [this, browser] {
        // The captured pointer is only compared, not followed, as the browser may be gone by now.
        // The comparison keeps a later pairing with another browser intact, and having the viewer
        // as context object ends the connection if the viewer goes first.
        if (pairedBrowser_ == browser) pairedBrowser_ = nullptr;
      });
  }
  ReturnToPairedBrowser();
}
