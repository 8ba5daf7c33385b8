#pragma once
// Viewer: the top-level window that shows one image at a time from a list of items. Any
// number may be open; the application makes them, keeps them in its viewer table and
// reuses a visible one. The frame owns its bars and panes, restores and saves its layout
// and placement, answers the window messages outside the command table, runs the idle work
// and the timers, fills the dynamic menus and closes, either back to the browser that handed
// it its items or for good. The item list and navigation live in their own files
// (viewer_items.cpp and its neighbours) and declare their members in their own section
// below.
//
// Its neighbours: the Properties pane is the browser's bar (panes/property_bar.h) over the
// viewer; the histogram, navigator and magnifier bars live in tool_bars/, the page view in
// page_view.h; edit mode runs the image editor of viewer_editor.h, or the one a maker in the
// editor's slot makes (frames/editor_host.h).
#include <QCursor>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/extensions/cmd_ext_table.h"
#include "app/settings/photo_editors.h"
#include "foundation/controls/progress_dialog.h"
#include "foundation/threads/observer.h"
#include "frames/browser.h"
#include "frames/color_profile_message.h"
#include "frames/editor_host.h"
#include "frames/host_app_cb.h"
#include "frames/slide_show.h"
#include "frames/viewer.h"
#include "imaging/dib.h"
#include "model/dir_entry.h"
#include "platform/wintypes.h"
#include "ui/frame/frame_wnd.h"
#include "viewer/folder_sync.h"
#include "viewer/image_history.h"
#include "viewer/viewer_frame_pacing.h"
#include "viewer/viewer_navigation.h"

enum class BatchToolKind;
struct BatchToolRequest;
struct BatchToolResult;
struct PrintRequest;
class CCategoryTreeCtrl;
class CCategoryTreeNode;
class CEditPanel;
class CHistogramBar;
class CImageBasketBar;
class CImageViewWnd;
class CMagnifyBar;
class CPageView;
class CPicoraDockingControlBar;
class CPropertyBar2;
class CPreviewWnd;
class CSurveyBar;
class CPicoraMenuBar;
class CPicoraStatusBar;
class CPicoraToolBar;
class QMenu;
class QScreen;
namespace plugins {
class CMCIPlayer;
class CPlugInView;
class Image;
class ImageView;
class SaveImageAsDialog;
}  // namespace plugins

// ---- messages the viewer answers (WM_USER + n)
inline constexpr UINT WM_IMAGEVIEW_NOTIFY = 0x0400 + 2;  // an image is on screen
inline constexpr UINT WM_NEWS_CLIENT_RELEASED = 0x0400 + 24;
inline constexpr UINT WM_VIEWER_CLOSE_DEFERRED = 0x0400 + 187;
inline constexpr UINT WM_VIEWER_ACTIVATE = 0x0400 + 188;
// wParam: the print dialog; lParam: its ColorProfileRecord.
// Registered messages of the tool-bar customisation.
inline constexpr const char* kToolbarCustomizeMessage = "PICORA_TOOLBAR_CUSTOMIZE";
inline constexpr const char* kToolbarPopupMenuMessage = "PICORA_TOOLBAR_POPUPMENU";
inline constexpr const char* kToolbarCustomizeHelpMessage = "PICORA_TOOLBAR_CUSTOMIZEHELP";

// ---- commands of the frame
inline constexpr UINT VIEWER_ALWAYS_ON_TOP = 200;
inline constexpr UINT VIEWER_FILE_EXIT = 2232;
inline constexpr UINT VIEWER_TAB = 2324;
inline constexpr UINT VIEWER_SHOW_MENU = 2325;
inline constexpr UINT VIEWER_QUITVIEWING = 2326;
inline constexpr UINT VIEWER_MINIMIZE = 2327;
inline constexpr UINT VIEWER_CUSTOMIZETOOLBAR = 2349;
inline constexpr UINT VIEWER_SS_CLOSE = 2352;
inline constexpr UINT VIEWER_MAG_ZOOM_OUT = 2431;
inline constexpr UINT VIEWER_MAG_ZOOM_IN = 2432;
inline constexpr UINT PROPERTYTAB_RIGHT = 2533;
inline constexpr UINT PROPERTYTAB_LEFT = 2534;

// ---- status bar panes, in order
inline constexpr UINT VIEWER_SB_IMAGENO = 2341;
inline constexpr UINT VIEWER_SB_FILENAME = 2342;
inline constexpr UINT VIEWER_SB_FILESIZE = 2343;
inline constexpr UINT VIEWER_SB_IMAGEDIM = 2344;
inline constexpr UINT VIEWER_SB_ZOOM = 2345;
inline constexpr UINT VIEWER_SB_RESAMPLE = 2346;
inline constexpr UINT VIEWER_SB_PROGRESS = 2347;
inline constexpr UINT VIEWER_SB_DESCRIPTION = 2348;

// ---- panes (control id = the command that shows them)
inline constexpr UINT kViewerHistogramPane = 2088;
inline constexpr UINT kViewerNavigatorPane = 2314;
inline constexpr UINT kViewerMagnifierPane = 2313;
inline constexpr UINT kViewerPropertiesPane = 2351;
inline constexpr UINT kViewerPageViewPane = 2310;

// ---- timers
inline constexpr UINT kAutoAdvanceTimer = 100;
inline constexpr UINT kHideCursorTimer = 102;
inline constexpr UINT kDecodePriorityTimer = 103;
inline constexpr UINT kStatusDateTimer = 104;
inline constexpr UINT kNavigatorTimer = 68547;

// The registry value of the placement, and the layout section of the bars.
inline constexpr const char* kViewerPlacementValue = "ViewerWndPos";
inline constexpr const char* kViewerLayoutSection = "Viewer";

namespace viewer {

// The status bar's date: the label of the date type (0 modified, 1 created, 2 accessed,
// 3 catalog, 4 EXIF; others as 0), ": " and the date (file times in UTC) in the locale's
// short form, or "N/A" when that date is not set.
std::string StatusDateText(int dateType, const std::array<std::uint64_t, 5>& dates);

}  // namespace viewer

class Viewer : public ui::FrameWnd, public ViewerWindow, public IHostAppCB {
 public:
  // The four parts are the application's and outlive the viewer.
  explicit Viewer(const WindowParts& parts);
  ~Viewer() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override;

  // Creates the window's contents (bars, panes, image window) and restores the saved bar
  // layout; the viewer stays hidden.
  bool LoadFrame();

  // ---- ViewerWindow
  void ShowInitial() override { ShowAtStart(); }
  int SyncToFolder(const std::string& folder) override;
  void ToggleAutoAdvance() override;
  void StartAutoAdvance() override;
  bool OnIdle(LONG count) override;
  void SetPairedBrowser(BrowserWindow* browser) override { pairedBrowser_ = browser; }
  void Activate() override;
  void ShowFloatingBars(bool show) override;

  // ---- IBrowser: the viewer as the host of panes, dialogs and tools (viewer_host.cpp). Every
  // selection is the current item; the browsing operations have no meaning here and keep the
  // interface's defaults, which do nothing.
  DataManager* GetDataManager() override { return parts_.dataManager; }
  app::COptions* GetOptions() override { return parts_.options; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  app::PhotoEditorList* GetPhotoEditors() override { return &editors_; }
  // Outside edit mode: back to the paired browser with the current item (the folders are
  // not used).
  void BrowseFolders(const CDirRefTable& folders, int flag) override;
  // Both post event 16 with a copy of the items to the viewer's observers.
  void ItemsChanged(const CDirRefTable& items) override;
  void ItemAttributesChanged(const CDirRefTable& items) override;
  // The current item, whatever the source; nothing in an empty viewer.
  void GetSelection(int source, CDirRefTable& items, bool selectedOnly) override;
  void GetSelectionCount(int source, int& count) override;
  bool SetFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items,
                          int flag) override;
  bool SetFolderExcluded(QWidget* owner, bool exclude, DirEntryRefCountPtr item, int flag) override;
  void SetNotificationHandlers(CDBNotificationHandlers* handlers) override;
  // Event 43 to the viewer's observers.
  void CategoriesChanged() override;
  // The text in the status bar's first pane, as the browser shows it.
  void SetStatusText(const std::string& text) override;

  // ---- IHostAppCB: the image editor's calls while it runs in edit mode
  // (viewer_edit_host.cpp)
  int ReportProgress(int ignored, int done, int total) override;
  int BeginProgress(int useDialog) override;
  void EndProgress() override;
  void CommitImage(std::unique_ptr<imaging::Dib> dib, int ignored, const std::string& description,
                   int keepEditing) override;
  void EndEditOperation() override;
  void Undo() override;
  void Redo() override;
  int GetUndoCount() override { return history_.GetUndoCount(); }
  bool CanRedo() override { return history_.CanRedo(); }
  std::string GetUndoDescription() override { return history_.GetUndoDescription(); }
  std::string GetRedoDescription() override { return history_.GetRedoDescription(); }
  void ShowEditBar(int show) override;
  void ShowEditTab(const std::string& text) override;
  void SelectEditTab() override;
  void SelectViewTab() override;
  void SetEditTabText(const std::string& text) override;
  void UpdateCursor(unsigned flags, int x, int y) override;
  int GetZoomLevel() override;
  int SetZoomLevel(int level) override;
  void FitImage() override;

  // ---- showing and placement
  // Updates the title; auto-sizes when "ViewerAutoSizeWindow" is set, else restores the
  // stored placement (SW_SHOWDEFAULT when none); takes the focus.
  void ShowAtStart();
  // Applies the 44-byte placement of `value` under HKEY_CURRENT_USER\`keyPath`; a stored
  // minimised show command is applied as normal. Answers the stored show command, or
  // `defaultShow` (the window then shown with it) when nothing valid is stored.
  UINT RestorePlacement(const std::string& keyPath, const std::string& value, UINT defaultShow);
  // Writes the bar layout under the section "Viewer" (the page view hidden first).
  void SaveBarState();
  // Closes the viewer, or goes back to its paired browser; see the closing steps.
  void QuitViewing();
  // "EditPanelWidth" of the read-only system defaults; 250 when absent.
  int GetEditPanelWidth() const;

  // ---- idle pacing
  void ScrollByArrowKeys();

  // ---- state others read
  plugins::ImageView* GetView() const { return view_; }
  CImageViewWnd* GetImageWindow() const { return imageWnd_; }
  CPicoraMenuBar* GetMenuBar() const { return menuBar_; }
  CPicoraToolBar* GetMainToolBar() const { return mainToolBar_; }
  CPicoraToolBar* GetModeToolBar() const { return modeToolBar_; }
  CPicoraStatusBar* GetViewerStatusBar() const { return statusBar_; }
  CPicoraDockingControlBar* GetPaneBar(UINT id) const;
  CPropertyBar2* GetPropertyBar() const { return propertiesPane_; }
  // The Properties pane sees every command first.
  bool OnCmdMsg(UINT id, int code, ui::CmdUI* ui, bool queryOnly = false) override;
  // The pane of the pages of a multi-page image, and the same as one of the bars.
  CPageView* GetPageView() const { return pageViewPane_; }
  CPicoraDockingControlBar* PageViewBar() const;
  CImageHistory& GetHistory() { return history_; }
  const std::string& GetTempAudioPath() const { return tempAudioPath_; }
  const std::string& GetDateText() const { return dateText_; }
  const std::string& GetCaptionText() const { return captionText_; }
  bool IsPhotoEditorInstalled() const { return photoEditorInstalled_; }
  // The bands the read-ahead decode asks of its image per call, as it last adapted them.
  int GetBandsPerStep() const { return bandsPerStep_; }
  void SetSaving(bool on) { saving_ = on; }
  bool IsSaving() const { return saving_; }
  // Tool-bar customisation mode of the bars (the customise sheet is open).
  void SetCustomizing(bool on) { customizing_ = on; }
  bool IsCustomizing() const { return customizing_; }
  BrowserWindow* GetPairedBrowser() const { return pairedBrowser_; }
  // The process-wide show command honoured once by the next viewer created.
  static UINT& StartupShowCommand();
  // The scroll the last arrow-key step asked of the view.
  QPoint GetLastScrollStep() const { return lastScrollStep_; }
  // The four arrow-key flags (the keys held down), as key presses set them.
  void SetArrowKeys(bool up, bool down, bool left, bool right);
  // The tick source of the idle pacing; tests script it.
  void SetTickSourceForTest(std::function<DWORD()> tick) { tick_ = std::move(tick); }
  // The display names of the installed plug-ins of a kind; tests answer it themselves.
  void SetPlugInNamesForTest(std::function<std::vector<std::string>(int kind)> names) {
    plugInNames_ = std::move(names);
  }
  // The request the last drop opened.
  const ViewerOpenRequest& GetLastDropRequest() const { return lastDropRequest_; }
  // Opens the dropped files as the drop target mode says; the image window calls it.
  void OnDropFiles(const std::vector<std::string>& files);
  // Fills the dynamic submenus of a pop-up before it opens.
  void OnShowPopupMenu(QMenu* popup) override;

  // ---- item list and navigation (viewer_items.cpp)
  // What the frame uses of the item list; its own files define these.
  // The item list's messages and commands; the frame's map chains to it.
  // ---- the full-screen slide show of the item list (viewer_show_command.cpp)
  void OnToolsSlideShow();
  void OnUpdateToolsSlideShow(ui::CmdUI& cmd);
  std::unique_ptr<SlideShowWindow> slideShow_;  // the last show this window started

  static const ui::MessageMap& ItemListMap();
  // The current item and its image (null when nothing is shown or it failed to open), and
  // the read-ahead image (null when none).
  DirEntryRefCountPtr GetCurrentItem() const;
  plugins::Image* GetCurrentImage() const;
  plugins::Image* GetAheadImage() const;
  // The current image is decoding band by band on the UI thread (a reload, a full-size
  // page decode).
  bool IsCurrentDecodingBands() const;
  // Ends the band-by-band decode of the current image, keeping what it decoded.
  void StopCurrentBandDecode();
  // An open-files request (modes 0 replace, 3 add; ViewerOpenRequest's option bits); true
  // when the focus item could be shown.
  bool OpenFiles(const ViewerOpenRequest& request);
  void ClearItems();
  void UpdateTitle();
  void UpdateStatusBar();
  // The zoom of the zoom type (a fit or the actual size), unless it is a kept zoom.
  void ApplyZoomType();
  void UpdateOverlays();
  // Asks whether to save the edits of the shown image; false (with `cancelled` set on
  // Cancel) when what follows must not leave it.
  bool ConfirmDiscardEdits(bool* cancelled);
  // The auto-advance step of timer 100.
  void OnAutoAdvanceTimer();
  // ---- the rest of the item list (viewer_items.cpp, viewer_slide_show.cpp)
  // A list from a browser: appended (after emptying with `replace`), the start item shown;
  // true for an empty list.
  bool SetItems(const CDirRefTable& items, int startIndex, bool openInEditMode,
                bool replace) override;
  // The folder listing a followed folder sends (WM_VIEWER_SET_ITEMS): gone files leave,
  // new ones join; with "ViewerSyncSort" the list is sorted and the shown file stays current.
  void UpdateFromFolderSync(const CDirRefTable* listing);
  // Follows a folder without the dialog, with the "ViewerSync*" options: the folder's images
  // join the list at once, and later ones as they arrive. True when it started.
  bool StartFolderSync(const std::string& folder);
  // The folder dialog and the watcher of VIEWER_TOOLS_SYNCTOFOLDER.
  viewer::FolderSync& GetFolderSync() { return folderSync_; }
  // Shows item `index`; `reload` opens its image afresh. False when the user kept unsaved
  // edits or the item could not be opened.
  bool ShowImage(int index, bool reload);
  bool DisplayCurrentImage();
  bool DisplayCurrentMedia();
  // Gives the current item to the plug-in view when a plug-in shows it in a view of its own
  // (true); otherwise puts the plug-in view away, the image window and its bars back (false).
  bool ShowInPlugInView();
  int NextIndex(int direction, bool wrap);
  void BuildRandomOrder();
  void RemoveCurrentItem(bool clearWhenEmpty);
  // The unsaved edits of the picture that leaves the list go with it (outside edit mode).
  void DropEditsOfLeavingPicture();
  // Drops the read-ahead item and the current item when their files are gone.
  void CheckItemsExist();
  // Shows page `n` of the current image (nothing for the page shown).
  void ShowPage(int n);
  // The image window has a new size: a fitted picture is fitted to it again and centred.
  void OnImageWindowResized();
  app::CPicoraColorManager* GetColorManager() const { return parts_.colorManager; }
  void StartSlideShow();
  void StopSlideShow();
  bool IsSlideShowRunning() const;
  // The image point under the view's centre.
  POINT GetViewCentre() const;
  const viewer::ViewerItemState& GetItemState() const { return items_; }
  int GetStepDirection() const { return stepDirection_; }
  // Test hook: a fixed seed for the random order.
  void SetRandomSeedForTest(UINT seed);

 private:
  viewer::ItemSettings ReadItemSettings() const;
  void SetFullScreenOption(bool on);
  // What every display brings the window to: restored, in the mode "ViewerFullScreenMode"
  // asks (again in full screen when a screen change left that pending), on top or not.
  void ApplyDisplayMode(const viewer::ItemSettings& s);
  LRESULT OnSetItemsMessage(WPARAM, LPARAM listing);
  // VIEWER_TOOLS_SYNCTOFOLDER: stops a running watcher; else asks for the folder and its
  // options and follows it.
  void OnSyncToFolder();
  void OnUpdateSyncToFolder(ui::CmdUI& cmd);
  // The entries one path of an open request brings, and where its own item lies in them.
  void CollectOpenEntries(const std::string& path, bool viewAll, CDirRefTable& entries,
                          int& requestedAt);
  std::shared_ptr<plugins::Image> OpenItemImage(int index, int openFlags);
  bool NavigationGuarded() const;
  void StepKeepingPointer(UINT command, int index);
  void SlideShowStep(int direction);
  bool PageTarget(UINT id, int& target) const;
  void ShowPageOf(int n);
  void ScrollViewToOrigin();
  void OnNextImage();
  void OnPrevImage();
  void OnViewFirst();
  void OnViewLast();
  void OnSlideShowNext();
  void OnSlideShowPrev();
  void OnPageCommand(UINT id);
  void OnReload();
  void OnStopResume();
  void OnSlideShowPause();
  void OnSlideShowPlay();
  void OnUpdateNextImage(ui::CmdUI& cmd);
  void OnUpdatePrevImage(ui::CmdUI& cmd);
  void OnUpdateViewFirst(ui::CmdUI& cmd);
  void OnUpdateViewLast(ui::CmdUI& cmd);
  void OnUpdateSlideShowStep(ui::CmdUI& cmd);
  void OnUpdatePageCommand(ui::CmdUI& cmd);
  void OnUpdateReload(ui::CmdUI& cmd);
  void OnUpdateStopResume(ui::CmdUI& cmd);
  void OnUpdateSlideShowPause(ui::CmdUI& cmd);
  void OnUpdateSlideShowPlay(ui::CmdUI& cmd);

  viewer::ViewerItemState items_;
  bool refitPending_ = false;
  // The picture the last fit zoomed: the same fit of it again changes nothing.
  std::weak_ptr<plugins::Image> fittedImage_;
  bool suppressEditPrompts_ = false;
  bool hasFileIcon_ = false;
  std::string lastIconExtension_;

 public:
  // ---- end of item list and navigation

  // ---- the decode-ahead cache (viewer_read_ahead.cpp)
  // Stores (index, image) as the ahead entry when "ViewerSSReadAhead" is on (index -1 and no
  // image empty it); what the entry held goes.
  void SetAheadImage(int index, std::shared_ptr<plugins::Image> image);
  // Offers the image being left as the behind entry: kept when "ViewerSSCacheBehind" is on
  // and `complete` (its current page is completely decoded and no thread works in it).
  void KeepBehindImage(int index, std::shared_ptr<plugins::Image> image, bool complete);
  // Opens the image the next step will need as the ahead entry, and starts its decode when
  // the current image is already decoded.
  void ReadAhead();
  // Begins the band-by-band decode of the ahead image at the size it will be shown at.
  void StartAheadDecode();
  // One idle slice (about 100 ms) of the ahead decode.
  void DecodeAheadStep();
  // Makes sure `page` of `image` is decoded at its own full size (and, with `matchDepth`,
  // at its own depth); decodes it at once when not. False when that decode failed.
  bool EnsureFullResolution(plugins::Image& image, int page, bool matchDepth, bool allowHighDepth);

  // ---- editing: the image history, the one-step edits (viewer_one_step_edits.cpp) and
  // edit mode with the image editor (viewer_edit_host.cpp)
  static const ui::MessageMap& EditMap();
  bool IsEditMode() const { return editMode_; }
  bool IsEditOperationOpen() const { return editOperationOpen_; }
  bool IsEditBusy() const { return editBusy_; }
  bool IsLeaveWhenDone() const { return leaveWhenDone_; }
  // The image shown differs from its file.
  bool IsModified() const { return modified_; }
  viewer::EditorHost* GetEditor() const { return editor_.get(); }
  CEditPanel* GetEditPanelBar() const { return editPanel_; }
  CPreviewWnd* GetPreviewBar() const { return previewBar_; }
  // The progress dialog the editor asked for; null when there is none.
  foundation::ProgressDialog* GetEditProgressDialog() const { return editProgress_.get(); }
  // The bitmap the edits apply to: the history's current result, else the current page
  // decoded at its own full size and depth. Null without an image or when that decode
  // fails. The answer stays the history's or the image's.
  imaging::Dib* GetEditImage();
  // The DibPixelFormat of GetEditImage's bitmap (from the page's depth before any edit);
  // -1 without a current image.
  int GetEditPixelFormat();
  // Stores an edit's result in the history and shows it.
  void CommitOneShotEdit(std::unique_ptr<imaging::Dib> dib, const std::string& description);
  // The history's Add; the status bar says once when older steps had to be dropped.
  void AddToHistory(std::unique_ptr<imaging::Dib> dib, const std::string& description);
  // In edit mode while the editor renders or applies: nothing it reads may change.
  bool IsEditorBusy() const;
  // The preview bar's pane takes zoom requests of the editor.
  bool IsPreviewPaneEnabled() const;
  // A step that could not be read back: says why; false when there is no error.
  bool ReportHistoryReadError(const std::string& error);
  // An image of one page showing a copy of `dib`, which the caller keeps.
  static std::shared_ptr<plugins::Image> ImageFromDib(const imaging::Dib& dib);
  // False when edit mode was not entered (already in it, saving, no editor, no catalog).
  bool EnterEditMode();
  // False when the user chose to stay (the unsaved-edits question).
  bool LeaveEditMode();
  void DisplayInEditor();
  // An effect command: edit mode, then its filter group, left again when the operation ends.
  void OpenFilterGroup(UINT id);

  // ---- commands on the current item's file (viewer_file_commands.cpp,
  // viewer_edit_commands.cpp, viewer_save.cpp)
  static const ui::MessageMap& FileCommandsMap();
  static const ui::MessageMap& EditCommandsMap();
  // Save As of the shown image; true when a file was written.
  bool SaveImage();
  // The bitmap a save writes when the image is modified or in edit mode (kept by the
  // history or the image); null when there is none.
  imaging::Dib* GetSaveDib();
  // Back to the browser (made when the viewer has none), with the current item.
  void ReturnToBrowser(bool withItem);
  // The current item's annotation: 1 play, 0 stop, -1 toggle. 0 when it could not play.
  int PlayItemAudio(int mode);
  // During a slide show with its sound setting on: the current picture's sound, when it has
  // one, plays in place of any other.
  void PlaySlideSound(const viewer::ItemSettings& s);
  bool IsAnnotationPlaying() const;
  void CopyOrMoveTo(bool move);
  // The browser rescans the items and hears they changed.
  void RescanInBrowser(const CDirRefTable& items, int flag);

 private:
  void OnFileOpen();
  void OnFileClose();
  void OnFileCloseAll();
  void OnFileSaveAs();
  void OnUpdateFileSaveAs(ui::CmdUI& cmd);
  void OnFileShell(UINT id);
  void OnFileBrowser();
  void OnExternalEditor(UINT id);
  void OnUpdateExternalEditor(ui::CmdUI& cmd);
  void OpenInEditor(app::PhotoEditor& editor);
  void OnUpdateHasItems(ui::CmdUI& cmd);
  void OnUpdateHasItem(ui::CmdUI& cmd);
  // Gives the dialog the colour profile to embed and its description; true when that
  // profile is a copy taken out of the file for the save.
  bool OfferColourProfile(plugins::SaveImageAsDialog& dialog, plugins::Image& opened);
  void AfterSave(const DirEntryRefCountPtr& item, const std::string& sourcePath,
                 const std::string& saved, int embedProfile);
  void OnEditCut();
  void OnUpdateEditCut(ui::CmdUI& cmd);
  void OnEditCopy();
  void OnUpdateEditCopy(ui::CmdUI& cmd);
  void OnEditPaste();
  void OnUpdateEditPaste(ui::CmdUI& cmd);
  std::vector<std::string> PasteClipboardImage();
  void OnEditDelete();

  // ---- batch tools on the shown image (viewer_batch_tools.cpp)
  void OnConvertFileFormat();
  void OnUpdateConvertFileFormat(ui::CmdUI& cmd);
  // Rotate/Flip on the shown image: a file written over is shown again, turned.
  void OnRotateFlip();
  void OnUpdateRotateFlip(ui::CmdUI& cmd);
  // The tool's outputs join the list after `shown`; a removed `shown` leaves it.
  void ApplyConvertResult(const DirEntryRefCountPtr& shown, const BatchToolResult& result);
  // Runs batch tool `kind` on the shown image, the slide show stopped (and, for a tool that
  // may write the file, its decoding); false, running nothing, without the tools, an image
  // or while editing.
  bool RunBatchToolOnShown(BatchToolKind kind, BatchToolRequest& request, BatchToolResult& result);
  // Enables a command of tool `kind` while the tools offer it and an image is shown unedited.
  void EnableForBatchTool(ui::CmdUI& cmd, BatchToolKind kind) const;
  void OnUpdateEditDelete(ui::CmdUI& cmd);
  bool ReadExitAfterDelete() const;
  void OnEditRename();
  void OnUpdateEditRename(ui::CmdUI& cmd);
  void OnEditCopyOrMoveTo(UINT id);
  void OnUpdateEditCopyOrMoveTo(ui::CmdUI& cmd);
  void OnEditDescribe();
  void OnUpdateEditDescribe(ui::CmdUI& cmd);
  void OnEditSelectNone();
  void OnUpdateEditSelectNone(ui::CmdUI& cmd);
  void OnAddToImageBasket();
  void OnRemoveFromImageBasket();
  void OnUpdateImageBasket(ui::CmdUI& cmd);
  void OnRating(UINT id);
  void OnUpdateRating(ui::CmdUI& cmd);
  // The category submenu's commands (6200-6698) and the clearing of the item's categories
  // (6699), carried out by the category tree of the Properties pane.
  void OnCategoryCommand(UINT id);
  void OnClearCategories();
  void OnUpdateCategoryCommand(ui::CmdUI& cmd);
  CCategoryTreeCtrl* PropertiesCategoryTree() const;
  void OnAudio();
  void OnUpdateAudio(ui::CmdUI& cmd);
  void OnAudioPlay();
  void OnUpdateAudioPlay(ui::CmdUI& cmd);
  void OnAudioStop();
  void OnUpdateAudioStop(ui::CmdUI& cmd);
  void OnAudioToggle();
  void OnUpdateAudioDelete(ui::CmdUI& cmd);
  void OnAudioDelete();
  void OnAudioEdit();
  void OnUpdateAudioEdit(ui::CmdUI& cmd);
  bool CurrentItemHasAudio();
  void CloseAnnotationPlayer();
  bool CurrentFileExists();
  void StopDecodeOfCurrent();
  void TellItemChanged(const DirEntryRefCountPtr& item);
  CImageBasketBar* PairedImageBasket() const;
  // Plays the items' annotations; made on the first play.
  std::unique_ptr<plugins::CMCIPlayer> audioPlayer_;

 public:
  // ---- end of the commands on the current item's file
  // ---- the tool panes: histogram, magnifier and navigator (viewer_tool_panes.cpp)
  CHistogramBar* GetHistogramBar() const { return histogramPane_; }
  CMagnifyBar* GetMagnifyBar() const { return magnifierPane_; }
  CSurveyBar* GetSurveyBar() const { return navigatorPane_; }
  // When the histogram shows: `dib`, or (null) the page the view shows; a page of more than
  // 8 bits a channel is counted at its own size and depth, not as decoded for the screen.
  void GiveHistogramImage(const imaging::Dib* dib = nullptr);
  // When the navigator shows: refreshed for the view's image and given the view's zoom.
  void RefreshNavigator();
  // The navigator slider's zoom: factor position x 0.1, without a new fit.
  void OnNavigatorZoom(int position);

  // ---- options application and view commands (viewer_apply_options.cpp,
  // viewer_view_commands.cpp)
  static const ui::MessageMap& ViewCommandsMap();
  // Brings the window in step with the options in force after a change: `old` holds the
  // values as last stored (made before the change), `flags` the option pages applied
  // (0x8000 the viewer-window page, 0x10000 the colour page). Only what differs is touched;
  // a hidden viewer takes no more than the caches, the view's looks and the zoom mode.
  void ApplyOptions(app::COptions& old, int flags);
  // The bar commands (menu bar, main tool bar, status bar): windowed, the bar's option follows
  // the bar; in full screen only what is shown changes.
  void ToggleBar(UINT id);
  // Shows, refreshes or hides the page-view pane for the current item.
  void UpdatePageView();
  // After the image window changed size: the fit zoom again when a fit mode is in effect
  // and the window is not sized to the image; 1 when it was applied.
  int RefitAfterResize();
  // The plug-in view exists and holds an item; the commands that need an image are off.
  bool IsPlugInViewActive() const;
  // The plug-in view over the image window, where media items show.
  plugins::CPlugInView* GetPlugInView() const { return plugInView_; }
  // Places the plug-in view over the whole image window.
  void LayoutPlugInView();
  // The tile of background style 2, opened from "ViewerBackgroundImage" (null when none).
  void LoadBackgroundImage();
  const std::shared_ptr<plugins::Image>& GetBackgroundImage() const { return backgroundImage_; }
  // The screen's bits per pixel as the pane rules see it; tests inject a depth.
  int ScreenBitDepth() const;
  void SetScreenDepthForTest(std::function<int()> depth) { screenDepth_ = std::move(depth); }

  // ---- display modes (viewer_display_modes.cpp)
  static const ui::MessageMap& DisplayModesMap();
  // Full screen exactly when the window's state says so (also while minimised from it).
  bool IsFullScreen() const;
  // Enters (true) or leaves full screen; "ViewerFullScreenMode" keeps the choice for the next
  // image and the next viewer. Leaving restores the placement this viewer had before.
  void SetFullScreen(bool on);
  // Leaves full screen when needed, then sizes and places the window around the current image
  // at the current zoom, within the work area of its screen.
  void AutoSizeToImage();
  bool IsAutoSized() const { return autoSized_; }
  bool IsFullScreenPending() const { return fullScreenPending_; }
  bool IsCursorHidden() const { return cursorHidden_; }
  // The screen under the window's centre; the window's own or the primary one when none is.
  QScreen* NearestScreen() const;
  // The frame the window system draws around the window (estimated until it is shown).
  QMargins FrameMargins() const;
  // A screen came, went or changed its size.
  void OnDisplayChange();
  // A mouse move over the frame or the image, at a screen point: the hidden cursor comes back
  // and the timer that hides it starts again.
  void OnCursorMove(const QPoint& global);

  // ---- zoom and the view's tools (viewer_zoom.cpp)
  static const ui::MessageMap& ZoomMap();
  // The zoom mode (0 actual size, 1 fit width, 2 fit height, 3 fit image, 4 zoom lock).
  int GetZoomMode() const { return zoomMode_; }
  bool IsPanLocked() const;
  bool IsZoomChangedByUser() const { return zoomChangedByUser_; }
  bool IsZoomAreaPending() const { return zoomAreaPending_; }
  // The box the image must fit: in full screen the monitor, windowed with `autoSize` the
  // work area less the frame and the bars, else the image window.
  SIZE GetFitBox(bool autoSize) const;
  // The fit box when a fit mode is in effect, else 0 x 0 (the image's own size).
  SIZE GetAutoSizeFitBox() const;
  // A bar's height plus 2 when its option shows it (0 menu, 1 main tool bar, 2 status bar).
  int GetBarHeight(int bar) const;
  void ApplyFitZoom();
  // The factor the fit mode gives a page of `image` pixels in the fit box, with the fit
  // options and the view's zoom; none when the fit has nothing to fit (as ApplyFitZoom
  // decides for the picture shown, so the read-ahead decodes the size it will be shown at).
  std::optional<double> FitZoomFor(SIZE image, bool editing) const;
  void SetZoomFactor(double factor, bool refit);
  // Opens the current image afresh and shows it again on its page, with its scroll position
  // and (with `keepZoom`) its zoom.
  void ReloadImage(bool refit, bool keepZoom);
  // Scrolls the view so that the pan point of the current image is in its middle.
  void RecentreOnPanPoint();
  // The pan point taken anew from the view's centre.
  void TakePanPoint();
  void ApplyBackgroundColour();
  // Pane 6: the progress of the shown image's decode, or the status texts when it is over.
  void UpdateDecodeProgress();
  // Pane 7: the selection's size, or the colour of the pixel under `viewPoint`.
  void ShowPixelInfo(const QPoint& viewPoint);
  // What the view tells the viewer of the mouse over the image.
  void OnViewMouseMove(const QPoint& viewPoint, UINT keys);
  void ZoomToolClick(const QPoint& viewPoint);
  void ZoomToSelection();
  // Drags the current item's file out of the view.
  virtual void DragCurrentItem();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // ---- creation
  int OnCreate();
  void CreateBars();
  void CreatePanes();
  // The histogram, navigator and magnifier bars, bound to the view, the options and the
  // help file (viewer_tool_panes.cpp).
  void CreateToolPanes();
  // Shows or hides the edit panel, or only its edge tab while it is pinned to an edge.
  void ShowEditPanel(bool show);
  QPoint FloatOrigin() const;
  void FloatToolPanes();
  void MakeCheckMarkImages();
  void ApplyShowMenu(bool show);
  void ApplyAlwaysOnTop(bool on);
  void BindColorManager();
  std::string RootKey() const;
  std::string LayoutKey() const;
  // ---- messages
  // WM_VIEWER_OPEN_FILES: answered here (the program's event log notes it) and opened by
  // OpenFiles; non-zero when the focus file could be shown.
  LRESULT OnOpenFilesMessage(WPARAM, LPARAM request);
  LRESULT OnImageViewNotify(WPARAM, LPARAM);
  LRESULT OnDatabaseChanged(WPARAM mask, LPARAM);
  LRESULT OnCloseDeferred(WPARAM, LPARAM);
  LRESULT OnActivateViewer(WPARAM, LPARAM);
  LRESULT OnColorProfileChanged(WPARAM, LPARAM record);
  LRESULT OnNewsClientReleased(WPARAM, LPARAM);
  LRESULT OnToolbarCustomize(WPARAM ended, LPARAM);
  LRESULT OnToolbarPopupMenu(WPARAM, LPARAM point);
  LRESULT OnToolbarCustomizeHelp(WPARAM, LPARAM);
  void OnTimer(UINT id);
  void OnStatusDateTimer();
  // Updates the status bar again once the view's decode thread has ended (checked every
  // 10 ms, at most `tries` times).
  void UpdateStatusBarWhenDecodeEnds(int tries = 100);
  void OnDecodePriorityTimer();
  void OnNavigatorTimer();
  // ---- commands
  void OnCustomizeToolbar();
  void OnTab();
  void OnMagnifierZoom(UINT id);
  void OnPropertyTab(UINT id);
  void OnToggleAlwaysOnTop();
  void OnUpdateAlwaysOnTop(ui::CmdUI& cmd);
  // ---- options and view commands (viewer_apply_options.cpp, viewer_view_commands.cpp)
  void OnToolsOptions();
  void OnUpdateToolsOptions(ui::CmdUI& cmd);
  void OnColorManagementToggle();
  void OnUpdateBar(ui::CmdUI& cmd);
  void OnToggleToolPane(UINT id);
  void OnUpdateToolPane(ui::CmdUI& cmd);
  void OnMagnifier();
  void OnProperties();
  void OnUpdateProperties(ui::CmdUI& cmd);
  void OnPageView();
  void OnUpdatePageView(ui::CmdUI& cmd);
  void OnPreviewBar();
  void OnUpdatePreviewBar(ui::CmdUI& cmd);
  void OnEditCaptions();
  void OnShowCaptions();
  void OnUpdateCaptions(ui::CmdUI& cmd);
  void OnSaveWindowPosition();
  void OnUpdateSaveWindowPosition(ui::CmdUI& cmd);
  // The reload ApplyOptions ends with: refit keeping the zoom outside edit mode; the ahead
  // image's decoded pages go in both.
  void ReloadAfterOptions();
  QWidget* BarOf(int bar) const;

  // ---- display modes (viewer_display_modes.cpp)
  void OnToggleFullScreen();
  void OnUpdateFullScreen(ui::CmdUI& cmd);
  void OnMinimize();
  void OnHideCursorTimer();
  void ShowHiddenCursor();
  void WatchScreens();
  // Gives the window a client rectangle of the viewer's choosing; the moves and sizes that
  // follow are not the user's.
  void PlaceWindow(const QRect& client);
  // The window stands where the viewer itself last placed it.
  bool IsOwnGeometry() const;
  // A move or size the user made: the placement is kept and a fitted image fitted again.
  void OnUserPlacement(bool sized);
  void OnWindowStateChanged();
  // ---- zoom commands (viewer_zoom.cpp)
  void OnZoomStep(UINT id);
  void OnZoom100();
  void OnZoomFit(UINT id);
  void OnZoomLock();
  void OnZoomTo();
  void OnZoomArea();
  void OnPanLock();
  void OnToolMode(UINT id);
  void OnCycleResampleLevel();
  void OnUpdateZoomStep(ui::CmdUI& cmd);
  void OnUpdateZoomMode(ui::CmdUI& cmd);
  void OnUpdateZoomTo(ui::CmdUI& cmd);
  void OnUpdatePanLock(ui::CmdUI& cmd);
  void OnUpdateToolMode(ui::CmdUI& cmd);
  bool HasZoomableImage() const;
  void SetZoomMode(int mode);
  void ApplyViewTool(int tool);
  // Runs `zoom` and puts the pointer back on the command's tool-bar button when the window
  // moved from under it.
  void KeepPointerOnButton(UINT command, const std::function<void()>& zoom);
  // The keys of the image (arrows and the keypad's, Shift, Ctrl, P); true when consumed.
  bool OnViewKey(QKeyEvent* event, bool down);
  // ---- idle
  DWORD Tick() const;
  UINT FlipDelay() const;
  bool IdleDecodeAhead();
  void EndAheadSession();
  // ---- keys
  bool AcceleratorsAllowed() const;
  void ClearArrowKeys();
  // ---- closing and placement
  void OnCloseRequest();
  void ReturnToPairedBrowser();
  void DestroyFrame();
  void SavePlacementIfAuto();
  // ---- dynamic menus
  void FillCategoryMenu(QMenu* popup);
  void FillEffectsMenu(QMenu* popup);
  void FillEditorsMenu(QMenu* popup);
  void FillHelpSubmenus(QMenu* popup);
  void FillPlugInHelpPlaceholder(QMenu* popup);
  void ShowOpenWithMenu(const QPoint& global);
  std::vector<std::string> PlugInNames(int kind) const;

  // ---- editing (viewer_one_step_edits.cpp, viewer_edit_host.cpp)
  void OnEditUndo();
  void OnEditRedo();
  void OnUpdateEditUndo(ui::CmdUI& cmd);
  void OnUpdateEditRedo(ui::CmdUI& cmd);
  void OnOneStepEdit(UINT id);
  void OnUpdateOneStepEdit(ui::CmdUI& cmd);
  void OnColourDepth(UINT id);
  void OnUpdateColourDepth(ui::CmdUI& cmd);
  void OnEditMode();
  void OnUpdateEditMode(ui::CmdUI& cmd);
  void OnExitEditMode();
  void OnUpdateExitEditMode(ui::CmdUI& cmd);
  // Escape: cancels an open filter group, else leaves edit mode, else full screen.
  void OnEscape();
  void OnEffectCommand(UINT id);
  void OnUpdateEffectCommand(ui::CmdUI& cmd);
  // The result of an edit command, or null when it gives none.
  std::unique_ptr<imaging::Dib> RunOneStepEdit(UINT id, const imaging::Dib& source);
  // Shows a bitmap of the history outside edit mode, or the image as loaded for null.
  void ShowEditResult(const imaging::Dib* dib);
  // In edit mode: hands the history's step to the editor.
  void ShowEditResultInEditor(const imaging::Dib* dib);
  // After a step through the history outside edit mode: the zoom again, the window's size,
  // the navigator.
  void AfterHistoryStep();
  // The catalog layer is open for the viewer (opened now when it was not); false when it
  // cannot be opened.
  bool OpenCatalogLayer();
  // The editor is there (made on first use); false when it could not be made.
  bool MakeEditor();
  bool CanEditImage() const;
  void CreateEditBars();
  // Histogram, navigator, magnifier, properties, menu bar, status bar and page view: the bars
  // edit mode hides besides the main tool bar.
  std::array<QWidget*, 7> EditModeBars() const;
  void RememberBarsBeforeEditMode();
  void RestoreBarsAfterEditMode();
  void LoadEditCursors();
  std::string EditModeLayoutKey() const;
  // The page of `image` decoded at its own full size and depth: its full-precision bitmap,
  // or `wrapper` made to wrap its bitmap. Null when that decode fails.
  imaging::Dib* FullResolutionPage(plugins::Image& image, imaging::Dib& wrapper);
  // The edit tab and the preview bar go; the view tab is selected.
  void CloseEditOperation();

  // ---- print, e-mail, batch tools, filters, wallpaper, tiled background, tools and help
  // (viewer_tool_commands.cpp)
 public:
  static const ui::MessageMap& ToolCommandsMap();
  // "ViewerBackgroundStyle" is 2 (a tiled image).
  bool IsBackgroundTiled() const;
  // Why a command that hands the image to another subsystem is greyed: that subsystem is not
  // installed. Empty when it is.
  std::string ToolUnavailableReason(UINT id) const;
  // The greyed commands of `popup` say why in their prompts.
  void MarkUnavailableTools(QMenu* popup) const;

 private:
  void OnPrint();
  void OnPrintAll();
  void OnUpdatePrint(ui::CmdUI& cmd);
  void OnUpdatePrintAll(ui::CmdUI& cmd);
  // The request both print commands fill: owner, product, settings key, help files, colour.
  void FillPrintRequest(PrintRequest& request) const;
  void OnEmail();
  void OnUpdateEmail(ui::CmdUI& cmd);
  void OnChangeTimeStamp();
  void OnUpdateChangeTimeStamp(ui::CmdUI& cmd);
  void OnResizeImage();
  void OnAdjustExposure();
  void OnUpdateResizeImage(ui::CmdUI& cmd);
  void OnUpdateAdjustExposure(ui::CmdUI& cmd);
  // Edit mode, left again when the filter's operation ends, with `group` open at `page`.
  void OpenFilterFromViewing(const std::string& group, int page, bool singlePage);
  void OnPhotoEnhance();
  void OnUpdatePhotoEnhance(ui::CmdUI& cmd);
  void OnConfigureEditors();
  void OnScreenCapture();
  void OnWallpaper(UINT id);
  void OnUpdateWallpaper(ui::CmdUI& cmd);
  void OnSetBackgroundTile();
  void OnUpdateSetBackgroundTile(ui::CmdUI& cmd);
  void OnResetBackgroundTile();
  void OnUpdateResetBackgroundTile(ui::CmdUI& cmd);
  void OnPlugInSettings();
  void OnFileAssociations();
  void OnImageFlipper();
  void OnUpdateImageFlipper(ui::CmdUI& cmd);
  void OnHelpCommand(UINT id);
  void OnNewsCommand(UINT id);
  void OnAbout();
  void OnUpdateAlways(ui::CmdUI& cmd);
  // The help context of the pane that has the keyboard focus (navigator, histogram,
  // magnifier); 0 when none of them has it.
  UINT FocusedPaneHelpContext() const;

  // ---- parts, in construction order (destroyed in reverse by their owners)
  WindowParts parts_;
  CPicoraMenuBar* menuBar_ = nullptr;
  CPicoraToolBar* mainToolBar_ = nullptr;
  CPicoraToolBar* modeToolBar_ = nullptr;
  CPicoraToolBar* thirdToolBar_ = nullptr;  // never shown; holds resource 480
  CPicoraStatusBar* statusBar_ = nullptr;
  CSurveyBar* navigatorPane_ = nullptr;
  CHistogramBar* histogramPane_ = nullptr;
  CMagnifyBar* magnifierPane_ = nullptr;
  CPropertyBar2* propertiesPane_ = nullptr;
  CPageView* pageViewPane_ = nullptr;
  app::PhotoEditorList editors_;
  CImageViewWnd* imageWnd_ = nullptr;
  std::unique_ptr<app::CCmdExtTable> commandExtensions_;
  viewer::FolderSync folderSync_;
  CImageHistory history_;
  // Edit results the view stops showing end on this thread, not on the window's.
  viewer::BitmapReleaser shownReleaser_;
  std::unique_ptr<viewer::EditorHost> editor_;
  CEditPanel* editPanel_ = nullptr;
  CPreviewWnd* previewBar_ = nullptr;
  std::unique_ptr<foundation::ProgressDialog> editProgress_;
  // Wrappers of the current page's bitmap (not owning it): GetEditImage's, and the one the
  // editor's second layer view shows.
  imaging::Dib pageWrapper_;
  imaging::Dib secondWrapper_;
  // In edit mode after a save over the file: what the file now holds, for the saved pane.
  std::unique_ptr<imaging::Dib> savedInEditMode_;
  // The category of each item of the category submenu, as it was last built.
  std::map<UINT, CCategoryTreeNode*> categoryMenuMap_;
  CPicoraToolBar* checkMarkHolder_ = nullptr;  // never shown; carries the check images

  // ---- held, not owned
  plugins::ImageView* view_ = nullptr;
  BrowserWindow* pairedBrowser_ = nullptr;
  // The floating bars hidden while the browser has the screen, shown again by Activate.
  std::vector<QPointer<QWidget>> hiddenFloatingBars_;
  // The ahead image's decode: its driver, and the list it was begun for.
  std::unique_ptr<viewer::BandDecoder> aheadDecoder_;
  std::uint64_t aheadGeneration_ = 0;
  std::function<DWORD()> tick_;
  std::function<std::vector<std::string>(int kind)> plugInNames_;
  ViewerOpenRequest lastDropRequest_;
  QPoint lastScrollStep_;

  // ---- frame state
  bool placementValid_ = false;
  bool autoSized_ = false;
  bool sizing_ = false, moving_ = false;
  bool fullScreenPending_ = false;
  // The windowed placement taken when full screen is entered, used once when it is left; each
  // viewer keeps its own.
  struct SavedPlacement {
    QRect normal;
    bool maximized = false;
  };
  std::optional<SavedPlacement> savedPlacement_;
  // Where the viewer last placed the window itself (full screen, auto-size, a stored placement).
  QRect ownGeometry_;
  bool placing_ = false;
  // The frame the window system last drew around the windowed viewer.
  mutable std::optional<QMargins> frameMargins_;
  bool cursorHidden_ = false;
  int zoomMode_ = 3;
  bool zoomChangedByUser_ = false;
  bool zoomAreaPending_ = false;
  bool arrowUp_ = false, arrowDown_ = false, arrowLeft_ = false, arrowRight_ = false;
  // The held flag of an arrow key; null for another key.
  bool* HeldArrow(int key);
  bool pKeyHeld_ = false;  // the status bar shows the full path while P is down
  DWORD lastScrollTick_ = 0;
  int scrollInterval_ = 0;
  int bandsPerStep_ = 1;
  // Auto advance: the item list starts and stops it, the frame runs its timer.
  bool autoAdvanceRunning_ = false;
  bool autoAdvancePaused_ = false;
  bool advancePending_ = false;
  int stepDirection_ = 0;
  QPoint cursorHiddenAt_;
  QPoint lastAutoAdvanceCursor_;
  bool menuHiddenForCustomizing_ = false;
  bool photoEditorInstalled_ = false;
  bool saving_ = false;
  bool customizing_ = false;
  bool statusDateTimerSet_ = false;
  std::string captionText_;
  std::string dateText_;
  int partialCheckImage_ = -1;
  int fullCheckImage_ = -1;
  std::string tempAudioPath_;
  bool created_ = false;
  // ---- edit state
  bool editMode_ = false;
  bool editOperationOpen_ = false;
  bool editBusy_ = false;
  bool leaveWhenDone_ = false;
  bool modified_ = false;
  bool progressInDialog_ = false;
  bool mainToolBarBeforeEdit_ = false;
  // The EditModeBars shown before edit mode.
  std::array<bool, 7> barsBeforeEdit_{};
  struct BarPlacement {
    bool known = false;
    bool floating = false;
    QRect rect;
    bool shown = false;
  };
  BarPlacement editPanelPlacement_, previewBarPlacement_;
  std::optional<QCursor> editCursors_[2];
  // ---- options and view commands
  std::shared_ptr<plugins::Image> backgroundImage_;
  plugins::CPlugInView* plugInView_ = nullptr;
  std::function<int()> screenDepth_;
  bool previewBarWanted_ = false;
};

namespace viewer {

// Makes viewers for the application; registered at start-up.
class ViewerFrameFactory : public ViewerFactory {
 public:
  ViewerWindow* NewViewer(const WindowParts& parts) override;
};

// Fills the viewer slot of the state owner (the application object) with the frame factory.
void RegisterViewerFactory();

}  // namespace viewer
