// The viewer's commands that hand the shown image, or the whole item list, to another
// subsystem or open a tool, and afterwards bring the viewer's own display up to date. Unlike
// the browser's, they work on the current item and the current image. A subsystem that is not
// installed leaves its slot empty: its commands are greyed and their prompts say why.
#include "viewer/viewer_tool_commands.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <filesystem>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/photo_editor_dialogs.h"
#include "app/settings/photo_editors.h"
#include "foundation/util/message_box.h"
#include "frames/batch_tools.h"
#include "frames/help_file.h"
#include "frames/print_request.h"
#include "frames/product_name.h"
#include "frames/window_host.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "panes/docking_control_bar.h"
#include "platform/folders.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "plugins/view/plugin_settings_sheet.h"
#include "plugins/view/set_desktop_wallpaper.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/help.h"
#include "ui/menu.h"
#include "viewer/image_flipper_dlg.h"
#include "viewer/tool_bars/histogram_bar.h"
#include "viewer/tool_bars/magnify_bar.h"
#include "viewer/tool_bars/survey_bar.h"
#include "viewer/viewer_batch_tools.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/viewer_navigation.h"

namespace {

using namespace viewer;

// The help viewer's table-of-contents command.
constexpr UINT kHelpDisplayToc = 0x0001;
constexpr UINT kStringTechSupportAddress = 599;
// The help contexts of the help-file commands outside the tool panes.
constexpr UINT kHelpContextViewing = 11;
constexpr UINT kHelpContextEditing = 12;
constexpr UINT kHelpContextWhatsNew = 13;
// The pixel formats the exposure filter works on: 24 bits, 64-bit colour, 256 grey levels.
constexpr int kFormatRgb24 = 40;
constexpr int kFormatRgb64 = 48;
constexpr int kFormatGrey8 = 72;

// The optional subsystem a command depends on. kNone marks commands that are not checked for one.
enum class Slot { kNone, kPrint, kBatch, kEmail };

// ToolUnavailableReason and MarkUnavailableTools both decide by this table. A new command that
// needs one of these subsystems must be added here, or it will not be reported as unavailable and
// its menu prompt will stay unchanged.
Slot SlotOf(UINT id) {
  switch (id) {
    case VIEWER_FILE_PRINT:
    case VIEWER_FILE_PRINTALL:
      return Slot::kPrint;
    case VIEWER_TOOLS_CONVERTFILEFORMAT:
    case VIEWER_TOOLS_ROTATEFLIP:
    case VIEWER_TOOLS_CHANGETIMESTAMP:
      return Slot::kBatch;
    case FILE_EMAIL:
      return Slot::kEmail;
    default:
      return Slot::kNone;
  }
}

// Every id but the two named ones gives kConvert, so the answer means something only for ids that
// SlotOf puts under kBatch.
BatchToolKind BatchKindOf(UINT id) {
  switch (id) {
    case VIEWER_TOOLS_ROTATEFLIP:
      return BatchToolKind::kRotate;
    case VIEWER_TOOLS_CHANGETIMESTAMP:
      return BatchToolKind::kTimeStamp;
    default:
      return BatchToolKind::kConvert;
  }
}

// The current image answers a format id: it is a picture the commands can hand on.
bool HasFormat(plugins::Image* image) {
  // An empty pointer answers false, so callers can pass GetCurrentImage() directly and use the
  // pointer after this test in the same condition.
  return image && image->GetFormatId() != 0;
}

// A decoded page to print or set as the wallpaper.
bool HasDecodedPage(plugins::Image* image) {
  // This asks for more than HasFormat, which is what enables printing and the wallpaper commands.
  // A command can thus be enabled before the page has a width, and the handler then returns
  // without doing anything.
  return image && image->GetDecodedWidth(image->GetCurrentPage()) > 0;
}

// Focus on a child widget counts as focus on the pane. A pane that was not created, or an
// application without a focus widget, answers false.
bool HasKeyboardFocus(const QWidget* pane) {
  const QWidget* focus = QApplication::focusWidget();
  return pane && focus && (focus == pane || pane->isAncestorOf(focus));
}

}  // namespace

// Built once, on top of EditCommandsMap(). Help and news ids are registered as ranges of a single
// id, because the range form passes the id to the handler and one method can serve several
// commands. The wallpaper commands are a true range, so their ids must stay together.
const ui::MessageMap& Viewer::ToolCommandsMap() {
  static const auto map =
      ui::MessageMap::For<Viewer>(EditCommandsMap())
          // File
          .Command(VIEWER_FILE_PRINT, &Viewer::OnPrint)
          .Update(VIEWER_FILE_PRINT, &Viewer::OnUpdatePrint)
          .Command(VIEWER_FILE_PRINTALL, &Viewer::OnPrintAll)
          .Update(VIEWER_FILE_PRINTALL, &Viewer::OnUpdatePrintAll)
          .Command(FILE_EMAIL, &Viewer::OnEmail)
          .Update(FILE_EMAIL, &Viewer::OnUpdateEmail)
          // Modify
          .Command(VIEWER_TOOLS_CHANGETIMESTAMP, &Viewer::OnChangeTimeStamp)
          .Update(VIEWER_TOOLS_CHANGETIMESTAMP, &Viewer::OnUpdateChangeTimeStamp)
          .Command(VIEWER_TOOLS_RESIZEIMAGE, &Viewer::OnResizeImage)
          .Update(VIEWER_TOOLS_RESIZEIMAGE, &Viewer::OnUpdateResizeImage)
          .Command(VIEWER_TOOLS_ADJUSTEXPOSURE, &Viewer::OnAdjustExposure)
          .Update(VIEWER_TOOLS_ADJUSTEXPOSURE, &Viewer::OnUpdateAdjustExposure)
          .Command(VIEWER_TOOLS_PHOTOENHANCE, &Viewer::OnPhotoEnhance)
          .Update(VIEWER_TOOLS_PHOTOENHANCE, &Viewer::OnUpdatePhotoEnhance)
          .Command(CONFIGURE_EDITORS, &Viewer::OnConfigureEditors)
          .Update(CONFIGURE_EDITORS, &Viewer::OnUpdateAlways)
          // Tools
          .Command(TOOLS_SCREENCAPTURE, &Viewer::OnScreenCapture)
          .Update(TOOLS_SCREENCAPTURE, &Viewer::OnUpdateAlways)
          .CommandRange(VIEWER_WALLPAPER, VIEWER_WALLPAPER_BLANK, &Viewer::OnWallpaper)
          .UpdateRange(VIEWER_WALLPAPER, VIEWER_WALLPAPER_BLANK, &Viewer::OnUpdateWallpaper)
          .Command(VIEWER_TOOLS_SETBGTILE, &Viewer::OnSetBackgroundTile)
          .Update(VIEWER_TOOLS_SETBGTILE, &Viewer::OnUpdateSetBackgroundTile)
          .Command(VIEWER_TOOLS_RESETBGTILE, &Viewer::OnResetBackgroundTile)
          .Update(VIEWER_TOOLS_RESETBGTILE, &Viewer::OnUpdateResetBackgroundTile)
          .Command(VIEWER_TOOLS_PLUGINSETTINGS, &Viewer::OnPlugInSettings)
          .Update(VIEWER_TOOLS_PLUGINSETTINGS, &Viewer::OnUpdateAlways)
          .Command(VIEWER_TOOLS_FILEASSOCIATIONS, &Viewer::OnFileAssociations)
          .Update(VIEWER_TOOLS_FILEASSOCIATIONS, &Viewer::OnUpdateAlways)
          // auto play
          .Command(VIEWER_IMAGEFLIPPER, &Viewer::OnImageFlipper)
          .Update(VIEWER_IMAGEFLIPPER, &Viewer::OnUpdateImageFlipper)
          // Help
          .CommandRange(VIEWER_HELP_TOPICS, VIEWER_HELP_TOPICS, &Viewer::OnHelpCommand)
          .CommandRange(VIEWER_HELP_HELP, VIEWER_HELP_HELP, &Viewer::OnHelpCommand)
          .CommandRange(VIEWER_HELP_KEYBOARD, VIEWER_HELP_KEYBOARD, &Viewer::OnHelpCommand)
          .CommandRange(VIEWER_HELP_WHATSNEW, VIEWER_HELP_WHATSNEW, &Viewer::OnHelpCommand)
          .CommandRange(VIEWER_HELP_QUICKSTART, VIEWER_HELP_QUICKSTART, &Viewer::OnHelpCommand)
          .CommandRange(VIEWER_HELP_TECHSUPPORT, VIEWER_HELP_TECHSUPPORT, &Viewer::OnHelpCommand)
          .CommandRange(VIEWER_HELP_CONTACTZAV, VIEWER_HELP_CONTACTZAV, &Viewer::OnHelpCommand)
          .CommandRange(VIEWER_HELP_USERGUIDE, VIEWER_HELP_USERGUIDE, &Viewer::OnNewsCommand)
          .CommandRange(VIEWER_HELP_PCSCONNECT, VIEWER_HELP_PCSCONNECT, &Viewer::OnNewsCommand)
          .CommandRange(VIEWER_HELP_CHECKFORUPDATE, VIEWER_HELP_CHECKFORUPDATE,
                        &Viewer::OnNewsCommand)
          .CommandRange(UPDATES_SUBSCRIBETOZAVNEWSLETTERS, UPDATES_SUBSCRIBETOZAVNEWSLETTERS,
                        &Viewer::OnNewsCommand)
          .Command(VIEWER_HELP_ABOUT, &Viewer::OnAbout)
          .Update(VIEWER_HELP_ABOUT, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_TOPICS, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_HELP, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_KEYBOARD, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_WHATSNEW, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_QUICKSTART, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_USERGUIDE, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_PCSCONNECT, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_CHECKFORUPDATE, &Viewer::OnUpdateAlways)
          .Update(UPDATES_SUBSCRIBETOZAVNEWSLETTERS, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_TECHSUPPORT, &Viewer::OnUpdateAlways)
          .Update(VIEWER_HELP_CONTACTZAV, &Viewer::OnUpdateAlways);
  return map;
}

void Viewer::OnUpdateAlways(ui::CmdUI& cmd) {
  // For commands that can be chosen in any state. Several of their handlers still return quietly
  // when the part they need is absent, as OnFileAssociations does without an application.
  cmd.Enable(true);
}

// ---------------------------------------------------------------- the slots

std::string Viewer::ToolUnavailableReason(UINT id) const {
  // An empty string means the command is available, and that is what callers test. The text itself
  // is shown to the user as the menu prompt.
  switch (SlotOf(id)) {
    case Slot::kPrint:
      if (!PrintDialogsSlot()) return "列印功能尚未安裝";  // printing is not installed
      break;
    case Slot::kBatch:
      // Having the batch tools is not enough: they must also offer the kind this command asks for.
      // The slot is tested first, so Offers is not called on an empty one.
      if (!BatchToolsSlot() || !BatchToolsSlot()->Offers(BatchKindOf(id)))
        return "批次工具尚未安裝";  // the batch tools are not installed
      break;
    case Slot::kEmail:
      if (!commandExtensions_ || !commandExtensions_->FindById(FILE_EMAIL))
        return "電子郵件外掛程式尚未安裝";  // the e-mail plug-in is not installed
      break;
    case Slot::kNone:
      break;
  }
  return {};
}

// Walks the menu and its submenus and changes only the status tips; enabling is left to the update
// handlers. It can be run again on the same menu, since it also puts back the normal prompt of a
// command that has become available.
void Viewer::MarkUnavailableTools(QMenu* popup) const {
  if (!popup) return;
  for (QAction* action : popup->actions()) {
    if (action->menu()) {
      MarkUnavailableTools(action->menu());
      continue;
    }
    const UINT id = ui::CommandOf(action);
    // Entries without a command id and commands without a subsystem keep whatever tip they have.
    if (id == 0 || SlotOf(id) == Slot::kNone) continue;
    const std::string reason = ToolUnavailableReason(id);
    if (!reason.empty()) {
      action->setStatusTip(QString::fromStdString(reason));
      continue;
    }
    // Installed since: the command's own prompt again.
    const std::string prompt = resources::LoadString(id);
    // Only the part before the first line break becomes the tip: "Print the image\nPrint" gives
    // "Print the image". Without a line break, find returns npos and substr keeps the whole text.
    action->setStatusTip(QString::fromStdString(prompt.substr(0, prompt.find('\n'))));
  }
}

// ---------------------------------------------------------------- printing

void Viewer::FillPrintRequest(PrintRequest& request) const {
  // The request takes a non-const owner while this method is const, hence the cast.
  request.owner = const_cast<Viewer*>(this);
  request.productName = app::kProductName;
  request.optionsKey = RootKey() + "\\PrintOptions";
  request.helpFile = app::kHelpFileName;
  request.layoutHelpFile = kPrintLayoutHelpFile;
  // Without a colour manager the colour fields keep the values the request was constructed with.
  if (parts_.colorManager) parts_.colorManager->FillPrintRequest(request, parts_.options);
}

void Viewer::OnUpdatePrint(ui::CmdUI& cmd) {
  // Besides the subsystem, printing needs a known format, no plug-in view in place of the picture
  // and no edit operation in progress.
  cmd.Enable(ToolUnavailableReason(cmd.Id()).empty() && HasFormat(GetCurrentImage()) &&
             !IsPlugInViewActive() && !editOperationOpen_);
}

void Viewer::OnUpdatePrintAll(ui::CmdUI& cmd) {
  cmd.Enable(ToolUnavailableReason(cmd.Id()).empty() && HasFormat(GetCurrentImage()));
}

void Viewer::OnPrint() {
  PrintDialogs* dialogs = PrintDialogsSlot();
  if (!dialogs || saving_ || !parts_.dataManager) return;
  // Holding Shift turns Print into Print All. The test comes before the slide show is stopped
  // because OnPrintAll stops it itself, after its own checks.
  if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
    OnPrintAll();
    return;
  }
  // The show is stopped before the image and item are fetched, so the timer cannot change the
  // picture while the dialog is open.
  StopSlideShow();
  plugins::Image* image = GetCurrentImage();
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!HasDecodedPage(image) || !item) return;
  PrintRequest request;
  FillPrintRequest(request);
  if (view_) {
    // A zoom of zero or less is replaced by 1.0, so the print scale is always positive when there
    // is a view.
    request.scale = view_->GetZoom() > 0 ? view_->GetZoom() : 1.0;
    const RECT selection = view_->GetSelectionRect(1);
    // An empty or inverted rectangle means no selection, and the request then keeps its initial
    // selection values. For example, left 10 and right 10 does not count.
    if (selection.right > selection.left && selection.bottom > selection.top) {
      request.selectionLeft = selection.left;
      request.selectionTop = selection.top;
      request.selectionRight = selection.right;
      request.selectionBottom = selection.bottom;
    }
  }
  // The unsaved edits are printed, not the file on disk.
  const imaging::Dib* edited = nullptr;
  if (editMode_) {
    request.inMemory = true;
    if (editor_) {
      // With an operation still open, the preview is brought up to date before the result is read,
      // so the print shows its current settings.
      if (editOperationOpen_) editor_->RefreshPreview();
      edited = editor_->GetResult();
    }
  } else if (history_.GetUndoCount() > 0) {
    request.inMemory = true;
    edited = history_.GetCurrentDib();
    // Undo steps without a bitmap end the command. Going on would print the file and silently
    // leave out the edits.
    if (!edited) return;
  }
  if (edited) {
    // The dialog gets a raw pointer, so this shared pointer must live until the call returns.
    const std::shared_ptr<plugins::Image> memory = ImageFromDib(*edited);
    dialogs->ShowPrintDialogForImages(request, {memory.get()});
    return;
  }
  dialogs->ShowPrintImagesDialog(request, *parts_.dataManager, {item});
}

void Viewer::OnPrintAll() {
  PrintDialogs* dialogs = PrintDialogsSlot();
  // Edit mode is refused because the list is printed from its items, which do not hold the unsaved
  // edits.
  if (!dialogs || editMode_ || !parts_.dataManager) return;
  StopSlideShow();
  // The current picture must be decoded even though the whole list is handed over below.
  if (!HasDecodedPage(GetCurrentImage())) return;
  PrintRequest request;
  FillPrintRequest(request);
  dialogs->ShowPrintDialog(request, *parts_.dataManager, items_.items);
}

// ---------------------------------------------------------------- e-mail

void Viewer::OnUpdateEmail(ui::CmdUI& cmd) {
  cmd.Enable(ToolUnavailableReason(cmd.Id()).empty() && GetCurrentItem() != nullptr);
}

void Viewer::OnEmail() {
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item || !commandExtensions_) return;
  // Only the current item is passed, whatever the length of the viewer's list.
  commandExtensions_->RunCommand(this, CDirRefTable{item}, FILE_EMAIL, this);
}

// ---------------------------------------------------------------- the time-stamp tool

void Viewer::OnUpdateChangeTimeStamp(ui::CmdUI& cmd) {
  cmd.Enable(ToolUnavailableReason(cmd.Id()).empty() && GetCurrentItem() && !editMode_);
}

void Viewer::OnChangeTimeStamp() {
  // The wizard keeps its choices under the program's root, as it does from the browser.
  BatchToolRequest request;
  BatchToolResult result;
  // When the tool does not run or reports failure, nothing on screen is refreshed. The request
  // goes in without items and its list is read again below, so it is the call that has to fill it.
  if (!RunBatchToolOnShown(BatchToolKind::kTimeStamp, request, result)) return;
  // New and removed files do not change the list; the dates shown do.
  UpdateStatusBar();
  UpdateOverlays();
  ItemsChanged(request.items);
}

// ---------------------------------------------------------------- resize and exposure

void Viewer::OpenFilterFromViewing(const std::string& group, int page, bool singlePage) {
  // The filter commands start from viewing only. If edit mode is already on or cannot be entered,
  // nothing has been changed yet and there is nothing to undo.
  if (editMode_ || !EnterEditMode()) return;
  // Marks that edit mode was entered for this one filter. It is set before the filter opens and
  // taken back if the opening fails.
  leaveWhenDone_ = true;
  editor_->Reset();
  if (singlePage) editor_->SetSinglePageMode(1, 1);
  // The exposure page follows the bitmap edits start from, known once in edit mode.
  if (page == -2) page = GetEditPixelFormat() == kFormatGrey8 ? 1 : -1;
  // On failure the steps are undone in reverse: the mark is cleared first, then edit mode is left
  // explicitly, so the user is back where the command was given.
  if (!editor_->OpenFilterGroup(group, page)) {
    leaveWhenDone_ = false;
    LeaveEditMode();
  }
}

void Viewer::OnResizeImage() {
  // Page -1 is handed to the editor as it is, and single-page mode is switched on for this filter.
  OpenFilterFromViewing("RESIZE", -1, true);
}

void Viewer::OnAdjustExposure() {
  // Page -2 asks OpenFilterFromViewing to choose the page once edit mode is on. A bitmap of format
  // 72 gets page 1; one of format 40 gets -1.
  OpenFilterFromViewing("EXPOSURE", -2, false);
}

void Viewer::OnUpdateResizeImage(ui::CmdUI& cmd) {
  cmd.Enable(!editMode_ && GetCurrentImage() && !IsPlugInViewActive());
}

void Viewer::OnUpdateAdjustExposure(ui::CmdUI& cmd) {
  // The cheap conditions come first, so the pixel format is asked for only when there is an item
  // and an image to edit.
  bool on = !editMode_ && GetCurrentItem() && GetCurrentImage() && !IsPlugInViewActive();
  if (on) {
    const int format = GetEditPixelFormat();
    on = format == kFormatRgb24 || format == kFormatRgb64 || format == kFormatGrey8;
  }
  cmd.Enable(on);
}

// ---------------------------------------------------------------- editors

void Viewer::OnUpdatePhotoEnhance(ui::CmdUI& cmd) {
  cmd.Enable(HasFormat(GetCurrentImage()));
}

void Viewer::OnPhotoEnhance() {
  // A negative index means no default editor is set, and the command does nothing.
  if (editMode_ || editors_.defaultIndex < 0) return;
  // The editor is started through its own command, numbered by its place in the list: index 2
  // sends kFirstEditorCommand + 2. The order of the list and the command ids must therefore agree.
  SendCommand(UINT(app::kFirstEditorCommand + editors_.defaultIndex));
}

void Viewer::OnConfigureEditors() {
  app::CConfigPhotoEditors dialog(this);
  // The dialog works directly on the viewer's own list, so changes are seen by the next
  // OnPhotoEnhance and the result of DoModal needs no handling.
  dialog.list = &editors_;
  dialog.DoModal();
}

// ---------------------------------------------------------------- the tools

void Viewer::OnScreenCapture() {
  if (!parts_.application) return;
  ScreenCaptureRequest request;
  request.owner = this;
  // Collects the program's windows that are on screen. Empty entries, windows without a frame, and
  // hidden or minimized frames are left out.
  for (IBrowser* window : parts_.application->CollectAllWindows())
    if (ui::FrameWnd* frame = window ? window->GetFrameWnd() : nullptr;
        frame && frame->isVisible() && !frame->isMinimized())
      request.windows.push_back(frame);
  // Without a default editor the path stays as the request was constructed.
  if (const app::PhotoEditor* editor = editors_.GetDefault())
    request.editorPath = editor->GetPath();
  const DirEntryRefCountPtr item = GetCurrentItem();
  // The capture goes next to the shown picture: an item at /pics/a.png gives /pics. With no item,
  // the program folder is used.
  request.destinationFolder = item ? std::filesystem::path(item->GetPath()).parent_path().string()
                                   : platform::GetProgramFolder();
  request.saveToGivenFolder = 1;
  request.registryRoot = RootKey();
  request.helpFile = app::kHelpFileName;
  parts_.application->RunScreenCapture(request);
}

void Viewer::OnUpdateWallpaper(ui::CmdUI& cmd) {
  // Removing the wallpaper needs no picture, so only edit mode greys this command; the others need
  // an image with a known format.
  if (cmd.Id() == VIEWER_WALLPAPER_BLANK) {
    cmd.Enable(!editMode_);
    return;
  }
  cmd.Enable(!editMode_ && !IsPlugInViewActive() && HasFormat(GetCurrentImage()));
}

void Viewer::OnWallpaper(UINT id) {
  if (editMode_) return;
  const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
  // The general command is turned into a specific one by the keys held: Alt removes the wallpaper,
  // Shift tiles it, neither centres it, and Alt wins over Shift. This has to come before the test
  // for the blank id below.
  if (id == VIEWER_WALLPAPER) {
    if (keys & Qt::AltModifier)
      id = VIEWER_WALLPAPER_BLANK;
    else
      id = (keys & Qt::ShiftModifier) ? VIEWER_WALLPAPER_TILED : VIEWER_WALLPAPER_CENTERED;
  }
  if (id == VIEWER_WALLPAPER_BLANK) {
    // A null path removes the wallpaper. Returning here, ahead of the item and image checks, lets
    // it work with an empty viewer.
    plugins::SetDesktopWallpaper(this, nullptr, 0, 1.0, nullptr);
    setFocus();
    return;
  }
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item || !HasDecodedPage(GetCurrentImage()) || !parts_.options) return;
  // Tiling takes precedence and ignores the stretch option. Zero is left for a centred picture
  // that is not to be stretched.
  int flags = 0;
  if (id == VIEWER_WALLPAPER_TILED)
    flags = plugins::kWallpaperTile;
  else if (parts_.options->GetGenericOptions().Access()->stretchWallpaper)
    flags = plugins::kWallpaperFit;
  RECT crop{};
  // The lambda fills crop as it tests it. Without a view it is not run, selected is false and a
  // null crop is passed, which stands for the whole picture.
  const bool selected = view_ && [&] {
    crop = view_->GetSelectionRect(1);
    return crop.right > crop.left && crop.bottom > crop.top;
  }();
  std::string local;
  // The wallpaper is made from a file on disk, so an item that cannot give a local path ends the
  // command here.
  if (!item->GetLocalPath(local, true, nullptr, 0) || local.empty()) return;
  double gamma = 1.0;
  {
    // The options handle lives only in this block and is released before the wallpaper is set.
    auto display = parts_.options->GetDisplayOptions();
    if (display.Access()->useGamma) gamma = display.Access()->gamma;
  }
  plugins::SetDesktopWallpaper(this, local.c_str(), flags, gamma, selected ? &crop : nullptr);
  // Only a copy the item extracted for the purpose goes; the user's own file stays.
  if (item->IsExtractedCopy(local)) {
    // The copy is deleted after the wallpaper call, which needs the file. The error_code form does
    // not throw, and a failed deletion is ignored.
    std::error_code error;
    std::filesystem::remove(local, error);
  }
  setFocus();
}

// ---------------------------------------------------------------- tiled background

bool Viewer::IsBackgroundTiled() const {
  // Style 2 is the tiled background, the value OnSetBackgroundTile stores; OnResetBackgroundTile
  // puts back 0. Without options the answer is false.
  return parts_.options && parts_.options->GetViewerOptions().Access()->backgroundStyle == 2;
}

void Viewer::OnUpdateSetBackgroundTile(ui::CmdUI& cmd) {
  plugins::Image* image = GetCurrentImage();
  // HasFormat rules out an empty image before IsDecoding is called on it, so the order of these
  // conditions matters.
  cmd.Enable(!editMode_ && HasFormat(image) && !image->IsDecoding() && !IsCurrentDecodingBands());
}

void Viewer::OnSetBackgroundTile() {
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (editMode_ || !item || !GetCurrentImage() || !parts_.options || !view_) return;
  // The old tile is dropped first. If the new file cannot be opened, the pointer stays empty, and
  // that is what sends the code to LoadBackgroundImage further down.
  backgroundImage_.reset();
  const std::string path = item->GetPath();
  auto tile = std::make_shared<plugins::Image>(path.c_str());
  if (tile->GetLastError() == plugins::kImageOk) backgroundImage_ = tile;
  {
    // The block ends the access to the viewer options before IsBackgroundTiled opens them again
    // for the palette flag. The style must be stored by then, or the flag would follow the old
    // setting.
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    access->backgroundStyle = 2;
    access->SetBackgroundImage(path);
  }
  view_->SetDecodePaletteFlag(IsBackgroundTiled() ? 1 : 0);
  // The tile the file makes when the shown image could not be taken as one.
  if (!backgroundImage_) LoadBackgroundImage();
  // The view gets the tile only after both ways of making it have been tried. View and frame are
  // then repainted separately.
  view_->SetBackgroundImage(backgroundImage_);
  view_->update();
  update();
}

void Viewer::OnUpdateResetBackgroundTile(ui::CmdUI& cmd) {
  cmd.Enable(!editMode_ && IsBackgroundTiled());
}

void Viewer::OnResetBackgroundTile() {
  if (editMode_ || !parts_.options || !view_) return;
  // The style is stored before the background image and colour are refreshed, so anything reading
  // the options from here on finds tiling switched off.
  parts_.options->GetViewerOptions().Access()->backgroundStyle = 0;
  LoadBackgroundImage();
  ApplyBackgroundColour();
  view_->SetDecodePaletteFlag(0);
  // Besides the stored setting, the view holds a tile of its own, which has to be taken away
  // explicitly.
  view_->SetBackgroundImage(nullptr);
  view_->update();
  update();
}

// ---------------------------------------------------------------- settings

void Viewer::OnPlugInSettings() {
  // Without a plug-in manager there is nothing to configure and the command ends silently.
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager())
    plugins::ShowPlugInSettings(*manager, this, nullptr, -1);
}

void Viewer::OnFileAssociations() {
  if (parts_.application) parts_.application->RunFileAssociations(this);
}

// ---------------------------------------------------------------- auto play

void Viewer::OnUpdateImageFlipper(ui::CmdUI& cmd) {
  plugins::Image* image = GetCurrentImage();
  // One item is enough if it has several pages, because the auto advance also steps through pages.
  cmd.Enable(items_.Count() > 1 || (image && image->IsMultiPage()));
}

void Viewer::OnImageFlipper() {
  if (!parts_.options) return;
  CImageFlipperDlg dialog(parts_.options->GetViewerOptions(), this);
  // Only OK starts the show; any other result leaves things as they were. StartSlideShow reads the
  // settings afresh, so nothing has to be passed on from the dialog.
  if (dialog.DoModal() == ui::IDOK) StartSlideShow();
}

// ---------------------------------------------------------------- help

UINT Viewer::FocusedPaneHelpContext() const {
  // The panes are tried in turn and the first one holding the focus wins. Zero means that none has
  // it, and OnHelpCommand then goes by the command.
  if (HasKeyboardFocus(navigatorPane_)) return kNavigatorHelpContext;
  if (HasKeyboardFocus(histogramPane_)) return kHistogramHelpContext;
  if (HasKeyboardFocus(magnifierPane_)) return kMagnifierHelpContext;
  return 0;
}

void Viewer::OnHelpCommand(UINT id) {
  // The commands with a fixed destination return from inside the switch. The rest fall through to
  // the context lookup below.
  switch (id) {
    case VIEWER_HELP_TOPICS:
      ui::HtmlHelp(nullptr, app::kHelpFileName, kHelpDisplayToc, 0);
      return;
    case VIEWER_HELP_QUICKSTART:
      ui::HtmlHelp(this, kQuickStartHelpFile, ui::HH_DISPLAY_TOPIC, 0);
      return;
    case VIEWER_HELP_CONTACTZAV:
      ui::HtmlHelp(this, kContactHelpFile, ui::HH_HELP_CONTEXT, kContactHelpContext);
      return;
    case VIEWER_HELP_TECHSUPPORT: {
      // Only a web address is opened, never a local program or file.
      const QUrl page(QString::fromStdString(resources::LoadString(kStringTechSupportAddress)));
      if (page.isValid() && (page.scheme() == "https" || page.scheme() == "http"))
        QDesktopServices::openUrl(page);
      return;
    }
    default:
      break;
  }
  // A focused tool pane outranks the command: with the histogram focused, even
  // VIEWER_HELP_WHATSNEW opens the histogram's topic. Only without such a pane do the command and
  // edit mode choose.
  UINT context = FocusedPaneHelpContext();
  if (context == 0) {
    if (id == VIEWER_HELP_HELP)
      context = editMode_ ? kHelpContextEditing : kHelpContextViewing;
    else if (id == VIEWER_HELP_WHATSNEW)
      context = kHelpContextWhatsNew;
  }
  ui::HtmlHelp(nullptr, app::kHelpFileName, ui::HH_HELP_CONTEXT, context);
}

void Viewer::OnNewsCommand(UINT id) {
  if (!parts_.application) return;
  // The initial value serves VIEWER_HELP_PCSCONNECT, the one id mapped to this handler that has no
  // branch below. A new news command without a branch would open the same page.
  int kind = kNewsPageGate;
  if (id == VIEWER_HELP_USERGUIDE)
    kind = kNewsPageUserGuide;
  else if (id == VIEWER_HELP_CHECKFORUPDATE)
    kind = kNewsPageUpdate;
  else if (id == UPDATES_SUBSCRIBETOZAVNEWSLETTERS)
    kind = kNewsPageNewsletter;
  // With no service to reach, the user is told so, as in the browser.
  std::string answer;
  // The box appears only when the request failed and supplied a text. A failure with an empty
  // answer stays silent.
  if (!parts_.application->RequestNewsPage(this, kind, kNewsModeFromViewer, answer) &&
      !answer.empty())
    foundation::ShowMessageBox(GetSafeHwnd(), answer, {}, foundation::MB_ICONINFORMATION);
}

void Viewer::OnAbout() {
  // The state is read before StopSlideShow clears it. The show is stopped so that pictures do not
  // change behind the box, and the restart gives the current one a full new delay.
  const bool advancing = IsSlideShowRunning();
  StopSlideShow();
  if (parts_.application) parts_.application->ShowAboutBox(this);
  if (advancing) StartSlideShow();
}
