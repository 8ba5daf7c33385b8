#pragma once
// CBrowser: the browser window. A docking frame around the file list that owns the seven
// panes, the menu bar, the tool bars, the status bar and the task pane, the view filter that
// decides what the list shows, and the file-list controller that shows it. Panes, lists,
// dialogs and the viewer drive it through IBrowser. Every window has its own options, colour
// manager, data hub and catalog registration, all made by the application and handed in.
//
// Life: constructed → LoadFrame (bars, panes, saved layout and placement; the deferred start
// is posted) → ShowFirstTime → WM_DEFERRED_INIT (first run, backup reminder, tip of the day,
// drive watcher, timer 9) → running → close (layout and options saved, data hub handed back)
// → destroyed (placement saved) → deleted.
//
// The window's code lives in several files: the frame itself (browser_frame*.cpp), the status
// bar and title (browser_status.cpp), the host interface (browser_host.cpp, view_items.cpp)
// and the background messages and timers (browser_messages.cpp, browser_timers.cpp). The
// last two keep their members in their own sections below.
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/animate_control.h"
#include "browser/selective/selective_browsing_host.h"
#include "browser/viewfilter/view_filter.h"
#include "browser/viewfilter/view_filter_ctrl.h"  // VIEW_FULLSCREEN
#include "catalog/storage/calendar_date_range.h"
#include "foundation/controls/rating_popup.h"
#include "foundation/threads/observer.h"
#include "foundation/threads/thread_store.h"
#include "frames/browser.h"
#include "frames/device_sync.h"
#include "frames/slide_show.h"
#include "model/dir_entry.h"
#include "model/selection_properties.h"
#include "panes/property_bar.h"
#include "platform/mounts.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_map.h"

class CDynamicDataBar;
class CFolderTreeBar;
class CCategoryTreeBar;
class CCategoryTreeCtrl;
class CFolderTreeCtrl;
class CCalendarBar;
class CSearchBar;
class CPreviewBar;
class CImageBasketBar;
class CPicoraPaneExtBar;
class CPicoraMenuBar;
class CPicoraStatusBar;
class CPicoraToolBar;
class CFileListController;
class CFileListControllerBase;
class CWrapperWnd;
class CSelectiveBrowsingPane;
class FolderChangeMonitor;
class FolderTreeScopeRelay;
class ViewerWindow;
class DriveWatcher;
class DBMaintenanceCommands;
class CCategoryTreeNode;
struct StatusTexts;
struct BatchToolResult;
class QWidget;
namespace plugins {
class CMCIPlayer;
class CPlugInView;
struct PlugInHelpKind;
}  // namespace plugins
struct MenuPlugIns;
class QMenu;
namespace catalog {
class CDBSyncDeviceRec;
}  // namespace catalog
namespace app {
class CCmdExtTable;
class CPaneExtensions;
class PhotoEditor;
class PhotoEditorList;
}  // namespace app

// Posted to itself at the end of creation: the start steps that need a shown window.
inline constexpr UINT WM_DEFERRED_INIT = 0x8000 + 12;

// Ids and resources of the window's bars.
inline constexpr UINT kBrowserResource = 2;  // menu, icon, accelerators, main tool bar
inline constexpr UINT kBrowserStatusBarId = 0xE801;
inline constexpr UINT kBrowserMainToolBarId = 0xE800;
inline constexpr UINT kBrowserImageHolderResource = 478;
inline constexpr UINT kBrowserTitleTimer = 9;    // 50 ms: task-pane state and title
inline constexpr UINT kFileListCtrlId = 0xE900;  // the first pane of the frame
inline constexpr UINT STATUSBAR_UPDATE = 2145;
inline constexpr UINT VIEW_CUSTOMIZE = 2015;
// The layout commands of the window's View menu and keys (browser_commands.cpp); the pane
// toggles 2000-2007 are the panes' own ids.
inline constexpr UINT VIEW_PROPERTIES2 = 2003;
inline constexpr UINT VIEW_MENU = 2149;
inline constexpr UINT VIEW_TOOLBAR1 = 2150;
inline constexpr UINT VIEW_DYNAMICDATABAR = 2151;
inline constexpr UINT VIEW_STATUSBAR1 = 2152;
inline constexpr UINT FORWARD = 2021;
inline constexpr UINT BACKSPACE = 2157;
inline constexpr UINT ESCAPE = 2162;
inline constexpr UINT VIEW_MAXIMIZEFILELIST = 2181;
inline constexpr UINT MENU_BACK = 2172;
inline constexpr UINT SHIFT_TAB = 2229;
inline constexpr UINT NEXT_PANE = 2235;
inline constexpr UINT BROWSER_PROPERTYTAB_RIGHT = 2533;
inline constexpr UINT BROWSER_PROPERTYTAB_LEFT = 2534;
// The file list's dialogs: its columns, a sort field of any metadata field and its filters
// (list_dialog_commands.cpp).
inline constexpr UINT VIEW_CHOOSEDETAILS = 2041;
inline constexpr UINT VIEW_FILTERS = 2061;
inline constexpr UINT VIEW_PICK_SORT_FIELD = 2422;
// The View menu's list commands (browser_view_commands.cpp): the list modes, the sort
// orders, the column widths, the layout reset, the preview sizes and the new-file checks.
inline constexpr UINT MODE_THUMBNAIL = 2008;
inline constexpr UINT MODE_ICON = 2009;
inline constexpr UINT MODE_LIST = 2010;
inline constexpr UINT MODE_DETAILS = 2011;
inline constexpr UINT MODE_TILES = 2012;
inline constexpr UINT MODE_FILMSTRIP = 2013;
inline constexpr UINT MODE_THUMBSPLUS = 2014;
inline constexpr UINT ARRANGE_BY_MENU_START = 2621;  // + the column's position
inline constexpr UINT ARRANGE_BY_MENU_END = 2671;
inline constexpr UINT VIEW_SORTFORWARD = 2401;
inline constexpr UINT VIEW_SORTBACKWARD = 2402;
inline constexpr UINT VIEW_CUSTOMSORT = 2182;
inline constexpr UINT VIEW_DELETECUSTOMSORT = 2183;
inline constexpr UINT VIEW_USERSORTFIELD = 2423;
inline constexpr UINT VIEW_AUTOSIZECOLUMNS = 2430;
inline constexpr UINT VIEW_RESET = 2107;
inline constexpr UINT PREVIEW_AUTOSIZE = 2120;
inline constexpr UINT PREVIEW_FULLSIZE = 2121;
inline constexpr UINT PREVIEW_HALFSIZE = 2122;
inline constexpr UINT PREVIEW_QUARTERSIZE = 2123;
inline constexpr UINT PREVIEW_EIGHTHSIZE = 2124;
inline constexpr UINT VIEW_CHECKFORNEWFILES = 2398;
inline constexpr UINT VIEW_AUTOCHECKFORNEWFILES = 2399;
// ---- the File and Edit menus' commands and the item commands of the lists' menus
// (browser_file_commands.cpp, browser_edit_commands.cpp).
inline constexpr UINT FILE_NEW_WINDOW = 2024;
inline constexpr UINT FILE_NEW_FOLDER = 2025;
inline constexpr UINT FILE_NEW_SHORTCUT = 2026;
inline constexpr UINT FILE_ADDTOFAVOURITES = 2027;
inline constexpr UINT FILE_PROPERTIES = 2029;
inline constexpr UINT FILE_GOTOFILE = 2064;
inline constexpr UINT FILE_OPEN1 = 2102;
inline constexpr UINT FILE_SHELLOPEN = 2185;
inline constexpr UINT FILE_SHELLEDIT = 2186;
inline constexpr UINT CONFIGURE_EDITORS = 2184;
inline constexpr UINT FAVORITE = 2376;
inline constexpr UINT BROWSER_UP = 2022;  // UP
inline constexpr UINT VIEW_REFRESH = 2143;
inline constexpr UINT DROPDOWN_PATHBOX = 2194;
inline constexpr UINT EDIT_CUT1 = 2103;
inline constexpr UINT EDIT_COPY1 = 2104;
inline constexpr UINT EDIT_PASTE1 = 2105;
inline constexpr UINT EDIT_PASTE2 = 2108;
inline constexpr UINT EDIT_DELETE = 2031;
inline constexpr UINT EDIT_RENAME = 2032;
inline constexpr UINT EDIT_COPYTOFOLDER = 2033;
inline constexpr UINT EDIT_MOVETOFOLDER = 2034;
inline constexpr UINT EDIT_SEARCH = 2035;
inline constexpr UINT EDIT_COPYIMAGES = 2036;
inline constexpr UINT EDIT_SELECTALL = 2037;
inline constexpr UINT EDIT_SELECTALLFILES = 2038;
inline constexpr UINT EDIT_SELECTALLIMAGES = 2039;
inline constexpr UINT EDIT_SELECTNONE = 2040;
inline constexpr UINT EDIT_INVERT_SELECTION = 2494;
inline constexpr UINT EDIT_SELECT_RATING_ONE = 2076;
inline constexpr UINT EDIT_SELECT_RATING_FIVE = 2080;
inline constexpr UINT EDIT_SELECT_RATING_ZERO = 2081;
inline constexpr UINT EDIT_DESCRIBE = 2412;
inline constexpr UINT EDIT_SETKEYWORDS = 2436;
inline constexpr UINT VIEWIMAGE = 2137;
inline constexpr UINT EDITIMAGE = 2138;
inline constexpr UINT BROWSEFOLDER = 2139;
inline constexpr UINT VIEWIMAGES = 2142;
inline constexpr UINT BROWSER_NEXTIMAGE = 2153;  // NEXTIMAGE
inline constexpr UINT BROWSER_PREVIMAGE = 2154;  // PREVIMAGE
inline constexpr UINT ROTATECW = 2155;
inline constexpr UINT ROTATECCW = 2156;
inline constexpr UINT AUTOEXPOSURE = 2163;
inline constexpr UINT TOOLS_BATCHRENAME = 2220;
// ---- the Organise commands (browser_organise_commands.cpp) and the pop-ups that fill
// themselves (browser_popup_menus.cpp).
inline constexpr UINT CT_NEWCATEGORY = 2083;
inline constexpr UINT CT_ASSIGNITEMS = 2084;
inline constexpr UINT CT_REMOVECATEGORY = 2086;
inline constexpr UINT CTM_MATCHALL = 2097;
inline constexpr UINT CTM_MATCHANY = 2098;
inline constexpr UINT CTM_INCLUDESUBFOLDERS = 2099;
inline constexpr UINT CTM_OPTIONS = 2100;
inline constexpr UINT CTM_EMPTYCATEGORY = 2101;
inline constexpr UINT CALENDAR_YEAR_VIEW = 2146;
inline constexpr UINT CALENDAR_MONTH_VIEW = 2147;
inline constexpr UINT CALENDAR_DAY_VIEW = 2148;
inline constexpr UINT CAL_MOVETO_PREV_DATE = 2377;
inline constexpr UINT CAL_MOVETO_NEXT_DATE = 2378;
inline constexpr UINT SELECTIVE_BROWSING = 2437;
inline constexpr UINT SBPANE_FOLDER_INSCOPE = 2438;
inline constexpr UINT SBPANE_FOLDER_CLEARALL = 2439;
inline constexpr UINT SBPANE_SHOWFOLDERSPANE = 2440;
inline constexpr UINT SBPANE_ORGANIZE_INSCOPE = 2441;
inline constexpr UINT SBPANE_ORGANIZE_CLEARALL = 2442;
inline constexpr UINT SBPANE_SHOWORGANIZEPANE = 2443;
inline constexpr UINT SBPANE_CALENDAR_INSCOPE = 2444;
inline constexpr UINT SBPANE_CALENDAR_CLEARALL = 2445;
inline constexpr UINT SBPANE_SHOWCALENDARPANE = 2446;
inline constexpr UINT SBPANE_FOLDER_CLEAR = 2447;
inline constexpr UINT SBPANE_IMAGEWELL_CLEAR = 2448;
inline constexpr UINT SBPANE_UNCATEGORIZED_CLEAR = 2449;
inline constexpr UINT SBPANE_GROUP_RATING_CLEAR = 2450;
inline constexpr UINT SBPANE_RATING_CLEAR = 2451;
inline constexpr UINT SBPANE_CATEGORY_MATCHALL = 2452;
inline constexpr UINT SBPANE_CATEGORY_MATCHANY = 2453;
inline constexpr UINT SBPANE_GROUP_CATEGORY_CLEAR = 2454;
inline constexpr UINT SBPANE_CATEGORY_CLEAR = 2455;
inline constexpr UINT SBPANE_CALENDAR_CLEAR = 2456;
inline constexpr UINT EDIT_ADDTOIMAGEBASKET = 2144;
inline constexpr UINT EDIT_CLEAR_IMAGEBASKET = 2381;
inline constexpr UINT IMAGEBASKET_REMOVE = 2383;
inline constexpr UINT IMAGEAUDIO_PLAY = 2491;
inline constexpr UINT IMAGEAUDIO_STOP = 2189;
inline constexpr UINT IMAGEAUDIO_TOGGLE = 2171;
inline constexpr UINT IMAGEAUDIO_EDIT = 2190;
inline constexpr UINT IMAGEAUDIO_DELETE = 2191;
inline constexpr UINT EXCLUDE_FROMDATABASE = 2546;
inline constexpr UINT EDITORS_FIRST = 33000;
inline constexpr UINT EDITORS_LAST = 33999;
inline constexpr UINT EDITORS_DUMMY = 2215;
inline constexpr UINT CATEGORY_DUMMY1 = 2529;
inline constexpr UINT PI_HELP = 2457;
// The Options dialog's page of the category tree.
inline constexpr int kCategoryOptionsPage = 130;
inline constexpr int kCalendarOptionsPage = 131;
// The kinds of the selective-browsing tree's nodes (its pop-ups are those of menu 416).
enum SelectiveNodeKind {
  ITEM_FOLDER = 3,
  ITEM_IMAGE_WELL = 4,
  ITEM_UNCATEGORIZED = 5,
  ITEM_GROUP_RATING = 6,
  ITEM_RATING = 7,
  ITEM_GRUOP_CATEGORY = 8,
  ITEM_CATEGORY = 9,
  ITEM_CALENDAR = 10,
  ITEM_NONE = 11,
};
// The node of the selective-browsing tree last clicked, with what it stands for.
struct SelectiveContextNode {
  int kind = ITEM_NONE;
  DirEntryRefCountPtr folder;         // ITEM_FOLDER
  int rating = 0;                     // ITEM_RATING
  std::int64_t categoryId = 0;        // ITEM_CATEGORY
  catalog::CCalendarDateRange range;  // ITEM_CALENDAR
};
// ---- end of the Organise commands

// Commands of the window's menu that the frame answers itself.
inline constexpr UINT FILE_EXIT = 2030;
inline constexpr UINT TOOLS_OPTIONS = 2050;
inline constexpr UINT HELP_ABOUT = 0xE140;

// Values under the application key.
inline constexpr const char* kBrowserPlacementValue = "BrowserWndPos";
inline constexpr const char* kBrowserLayoutSection = "Browser";
inline constexpr const char* kEditorsSubKey = "\\Editors";
inline constexpr const char* kTipsFile = "Picora70Tips.tip";

// Answers of GetFocusedPane.
enum BrowserPane {
  kPaneNone = -1,
  kPaneFolders = 0,
  kPaneCategories = 1,
  kPaneCalendar = 2,
  kPaneImageBasket = 3,
  kPaneFileList = 4,
  kPaneSearch = 5,
  kPaneProperties = 6,
  kFocusPathBox = 7,  // a focus position only: the path box above the list
};

class CBrowser : public ui::FrameWnd,
                 public BrowserWindow,
                 public IViewFilterWindow,
                 public ISelectiveBrowsingHost {
 public:
  explicit CBrowser(const WindowParts& parts);
  ~CBrowser() override;

  const ui::MessageMap& GetMessageMap() const override;
  // The properties pane sees every command and update first; what it does not handle goes
  // the frame's ordinary way (its map, then the application).
  bool OnCmdMsg(UINT id, int code, ui::CmdUI* ui, bool queryOnly = false) override;
  // The frame's own messages; the host interface's and the background messages' maps chain
  // onto it (HostMap, BackgroundMap).
  static const ui::MessageMap& FrameMap();

  // Loads menu, icon and accelerators of `resourceId` and builds the window (OnCreate):
  // false only when the base frame could not be loaded.
  bool LoadFrame(UINT resourceId = kBrowserResource);

  // ---- the parts every window hands out
  DataManager* GetDataManager() override { return dataManager_; }
  app::COptions* GetOptions() override { return options_; }
  ui::FrameWnd* GetFrameWnd() override { return this; }

  // ---- the application's view of the window
  void ShowFirstTime() override;
  void BrowsePath(const std::string& path) override;
  bool OnIdle(LONG count) override;
  // Fills the placeholders of a pop-up shown on the window's behalf (the task pane's menus).
  void OnShowPopupMenu(QMenu* popup) override;

  // ---- operations other parts of the program call
  // Called by the viewer when the user goes back: reselects `item` (unless the viewer was
  // opened for one image) and shows the window again; `rescan` catalogues the scope anew.
  void ReturnFromViewer(const DirEntryRefCountPtr& item, bool rescan) override;
  bool IsInImageBasket(const DirEntryRefCountPtr& item);
  void UpdateTitle();
  // Fills the status bar for `selection` (an empty table: the file list's selection).
  void UpdateStatusBar(const CDirRefTable& selection);
  // The part that holds the keyboard focus (BrowserPane).
  int GetFocusedPane() const;
  void GetScopeFoldersText(std::string& out);
  void GetListedItems(CDirRefTable& out);
  void RelayoutFileList();
  void ShowScopeInPanes(const std::string& folder,
                        const std::vector<CCategoryTreeNode*>& categories,
                        const catalog::CCalendarDateRange& range);
  void ShowPathInFolders(const std::string& path);
  void AddToImageBasket(const CDirRefTable& items);
  void RemoveFromImageBasket(const CDirRefTable& items);
  // Cancels the browse-and-scan jobs when any run; answers whether some did, so the caller
  // can start a folder scan again afterwards.
  bool CancelJobsIfRunning();
  void SetRememberedIds(const std::vector<std::uint32_t>& ids);
  // True (after telling the user) when another program window is visible.
  bool CheckOtherWindowsClosed();
  // ---- what the view filter asks of the window
  void RecalcFileListLayout() override { RelayoutFileList(); }
  int GetVisibleScopePane() override;
  void DropPendingThumbnails() override;
  void ReloadFileList() override;
  // ---- ISelectiveBrowsingHost: what the selective-browsing pane asks of the window
  unsigned GetScopeMode() override { return viewFilter_ ? viewFilter_->GetMode() : 0; }
  CFileListControllerBase* GetScopeFileList() override;
  void FocusFileListSoon() override;
  QWidget* GetAreaWindow() override;
  void RelayoutFileListArea() override { RelayoutFileList(); }
  void ToggleSelectiveAutoHide() override;
  // ---- end of ISelectiveBrowsingHost

  // Docks a plug-in's pane; such panes are taken out again before any layout is saved.
  void AddPaneExtBar(CPicoraPaneExtBar* bar);

  // ---- parts, for the other files of the window and for tests
  CFolderTreeBar* GetFolderBar() const { return folderBar_; }
  CCategoryTreeBar* GetCategoryBar() const { return categoryBar_; }
  CCalendarBar* GetCalendarBar() const { return calendarBar_; }
  CSearchBar* GetSearchBar() const { return searchBar_; }
  CPropertyBar2* GetPropertyBar() const { return propertyBar_; }
  CPreviewBar* GetPreviewBar() const { return previewBar_; }
  CImageBasketBar* GetImageBasketBar() const { return imageBasketBar_; }
  CDynamicDataBar* GetTaskPane() const { return taskPane_; }
  CPicoraStatusBar* GetPicoraStatusBar() const { return statusBar_; }
  CPicoraToolBar* GetMainToolBar() const { return mainToolBar_; }
  CWrapperWnd* GetFileListArea() const { return fileListArea_; }
  CSelectiveBrowsingPane* GetSelectivePane() const { return selectivePane_; }
  CFileListController* GetFileListController() const { return fileList_.get(); }
  CAnimateControl* GetActivityIndicator() const { return activity_; }
  const std::vector<std::uint32_t>& GetRememberedIds() const { return rememberedIds_; }
  const std::string& GetAudioFileName() const { return audioFile_; }
  const std::string& GetTotalSizeText() const { return totalSizeText_; }
  // The registry base of the layout ("70\<workspace>\Settings2") and of the default one.
  static std::string LayoutKey();
  static std::string DefaultLayoutKey();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Creation steps, in the order OnCreate runs them.
  bool OnCreate();
  void CreateSelectivePane();
  void DestroySelectivePane();
  void CreateFileListArea();
  void CreateBars();
  void BuildExtensionImages();
  void RemoveUnavailableButtons();
  void CreatePanes();
  void ShowDefaultPanes();
  void BuildCategoryStateImages();
  LRESULT OnDeferredInit(WPARAM, LPARAM);
  // File > Exit closes the window as its close button does; Tools > Options opens the
  // Options dialog on the window's settings; Help > About shows the application's box.
  void OnFileExit();
  void OnToolsOptions();
  void OnHelpAbout();
  // The first-run and backup-reminder step of the deferred start; false stops the rest.
  bool RunStartupCatalogChecks();
  // Converts a catalog of an older version; true when the program restarts for it.
  bool ConvertOldCatalog(DBMaintenanceCommands& maintenance);
  void RestartWatchIfAutoRefresh();
  // False when the window was closed while the dialog ran.
  bool ShowTipOfTheDay();
  // Takes the pane-extension bars out of the layout (docking the floating ones first).
  void RemovePaneExtensionBars();
  void SaveBarsAndLayout(const std::string& key) const;
  void OnClose();
  void OnDestroy();
  // The view filter's description of its scope, its mode and how many folders it holds.
  void GetScopeDescription(std::string& description, int& mode, int& folderCount);
  // The file list selects the remembered ids; asks for the thumbnails it shows; the scope's
  // items are catalogued again.
  void SelectRememberedItems();
  void RequestVisibleThumbnails();
  void RescanScope();
  void ShowStatusTexts(const StatusTexts& texts, const QIcon& itemIcon);

  // ---- parts of the window [owned; children of the frame, deleted in the destructor's order]
  CFolderTreeBar* folderBar_ = nullptr;
  CCategoryTreeBar* categoryBar_ = nullptr;
  CCalendarBar* calendarBar_ = nullptr;
  CSearchBar* searchBar_ = nullptr;
  CPropertyBar2* propertyBar_ = nullptr;
  CPreviewBar* previewBar_ = nullptr;
  CImageBasketBar* imageBasketBar_ = nullptr;
  CDynamicDataBar* taskPane_ = nullptr;
  std::unique_ptr<CViewFilter> viewFilter_;
  // The browser's own file list; made with the file-list area, gone before the view filter.
  std::unique_ptr<CFileListController> fileList_;
  CWrapperWnd* fileListArea_ = nullptr;  // the strip, the list and their parts
  // ---- selective browsing: the side pane (a child of the frame), gone before the list.
  CSelectiveBrowsingPane* selectivePane_ = nullptr;
  // ---- end of selective browsing
  QPointer<plugins::CPlugInView> mediaView_;  // the file list's media view, made on first use
  CAnimateControl* activity_ = nullptr;
  std::unique_ptr<CRatingPopup> ratingPopup_;
  DirEntryRefCountPtr ratingItem_;  // the item whose rating overlay opened the pop-up
  std::unique_ptr<plugins::CMCIPlayer> audioPlayer_;
  std::unique_ptr<SlideShowWindow> slideShow_;  // the last show this window started

  // ---- bars [children of the frame]
  CPicoraMenuBar* menuBar_ = nullptr;
  CPicoraStatusBar* statusBar_ = nullptr;
  CPicoraToolBar* mainToolBar_ = nullptr;
  CPicoraToolBar* imageHolder_ = nullptr;         // only the images of resource 478
  CPicoraToolBar* editorIconHolder_ = nullptr;    // the photo editors' icons
  CPicoraToolBar* categoryIconHolder_ = nullptr;  // the two category-state icons

  // ---- handed in by the application [not owned]
  DataManager* dataManager_;
  app::COptions* options_;
  app::CPicoraColorManager* colorManager_;
  CDBNotificationHandlers* handlers_;
  WindowHost* application_;
  // The viewer this window opened and hides behind; null when none.
  ViewerWindow* viewer_ = nullptr;

  // ---- plug-in hosting [owned]
  std::unique_ptr<app::CCmdExtTable> cmdExtTable_;
  std::unique_ptr<app::CPaneExtensions> paneExtensions_;
  std::vector<CPicoraPaneExtBar*> paneExtBars_;
  std::unique_ptr<app::PhotoEditorList> photoEditors_;
  std::vector<UINT> extensionImageCommands_;

  // ---- worker bookkeeping: the quit tokens of the total-size workers
  foundation::CThreadStore totalSizeThreads_;

  // ---- text state
  std::string totalSizeText_;  // of the listed items; empty after each new browse
  std::string clipboardMarkerText_;
  DirEntryRefCountPtr clipboardMarkerItem_;
  std::string audioFile_;  // the window's temporary ".wav" file

  // ---- folder watching
  std::vector<std::string> watchedFolders_;
  std::unique_ptr<FolderChangeMonitor> folderMonitor_;
  // The window's scope events reach its folder model through it.
  std::unique_ptr<FolderTreeScopeRelay> folderTreeRelay_;
  std::vector<std::string> changedFolders_;  // reported by the monitor, not handled yet
  std::unique_ptr<DriveWatcher> driveWatcher_;

  // ---- selection memory: ids to select again after the next browse completes
  std::vector<std::uint32_t> rememberedIds_;
  // The remembered selection's items, held until that browse completes: a rebrowse empties
  // the list, and an item nothing holds leaves the hub, so the browse would list the same
  // file as a new item under a new id and the selection would be lost.
  CDirRefTable rememberedItems_;

  // ---- category menu: command ids 6200-6698 to their categories; the state icons' images
  std::map<UINT, CCategoryTreeNode*> categoryCommands_;
  int categoryStateImages_[2] = {-1, -1};
  // Set by the category tree while its assignment or rating job runs.
  bool categoryJobRunning_ = false;

  // ---- focus state
  DirEntryRefCountPtr focusItem_;  // the item the panes follow
  // The part that gets the focus when the window is active again; kPaneNone once used.
  int refocusPane_ = kPaneFileList;

  // ---- layout state
  bool fullScreen_ = false;
  bool maximizedBeforeFullScreen_ = false;
  bool fileListMaximized_ = false;
  // 2015 turned customising on with the menu bar visible: it comes back when it ends.
  bool menuBarHiddenForCustomize_ = false;

  // ---- flags
  bool singleImage_ = false;  // the viewer was opened for one image
  bool rebrowseAllowed_ = true;
  bool scanAfterJob_ = false;
  CDirRefTable* attachedItems_ = nullptr;  // not owned

  // ---- handles
  QIcon icon_;

  // ---- life: the saved layout was applied; the window's destroy step ran
  bool layoutRestored_ = false;
  bool destroyed_ = false;

  // ---- host interface (browser_host.cpp)
  // The map of the host interface's messages, chained to FrameMap.
  static const ui::MessageMap& HostMap() { return FrameMap(); }

 public:
  // ---- IBrowser as the browser answers it, in slot order (browser_host.cpp; ViewItems in
  // view_items.cpp)
  CDirRefTable* GetAttachedItems() override { return attachedItems_; }
  void SetAttachedItems(CDirRefTable* items) override { attachedItems_ = items; }
  void SetSelectiveScope(const CHistoryItem& scope) override;
  void BrowseFolders(const CDirRefTable& folders, int flag) override;
  void NotifyFolderNamesChanged(const CDirRefTable& items) override;
  void BrowseCategories(const std::vector<CCategory>& categories, int matchMode,
                        const std::vector<int>& ratings, unsigned flags) override;
  void NotifyCategoryDisplayChanged(const CDirRefTable* table) override;
  void BrowseCalendarRanges(const std::vector<catalog::CCalendarDateRange>& ranges,
                            int flag) override;
  void ItemsChanged(const CDirRefTable& items) override;
  void AddItemsToScope(DirEntryRefCountPtr folder, const CDirRefTable& items, int flag) override;
  void RemoveFoldersFromScope(const std::vector<std::string>& paths) override;
  void ItemAttributesChanged(const CDirRefTable& items) override;
  void FocusChanged(const CDirRefTable& items) override;
  void BroadcastEvent(BrowserEvent* event) override;
  void NotifyEvent29() override;
  void NotifyEvent37() override;
  void NotifyCategoriesReloaded() override;
  void OptionsChanged(DWORD mask) override;
  // The event that tells the observers of changed options.
  BrowserOptionsChangedEvent MakeOptionsChangedEvent(DWORD mask);
  void SelectItems(const CDirRefTable& items) override;
  void UpdateSelectionProperties(const CDirRefTable& items) override;
  void ClearPreview() override;
  bool IsSingleFolderScope() override;
  void SetClipboardMarker(const std::string& text) override;
  void SetStatusText(const std::string& text) override;
  void HandlePaste(bool succeeded, bool moved) override;
  void RelayoutIfFilmstrip() override;
  void Refresh(int keepCustomOrder) override;
  void GetSelection(int source, CDirRefTable& items, bool selectedOnly) override;
  void GetSelectionCount(int source, int& count) override;
  void GetFocusedItem(DirEntryRefCountPtr& item, int source) override;
  void OnOverlayClicked(DirEntryRefCountPtr item, int x, int y, int kind) override;
  void IsCalendarMode(bool& calendar) override;
  void ShowCalendarOptions() override;
  void ShowOptionsDialog() override;
  void ScanItems(CDirRefTable items, int flag) override;
  void ViewItems(CDirRefTable items, int start, bool singleImage, int viewerFlag,
                 bool noViewAll) override;
  void Rebrowse() override;
  void RedrawPanes() override;
  // 48, 49: `showMessages` non-zero shows refusals and the confirmation.
  bool SetFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items,
                          int showMessages) override;
  bool SetFolderExcluded(QWidget* owner, bool exclude, DirEntryRefCountPtr item,
                         int showMessages) override;
  void EnableCustomSort() override;
  void StartFolderWatch() override;
  void StopFolderWatch() override;
  void RemoveCategoriesFromScope(const std::vector<CCategory>& categories) override;
  DWORD GetPlayingAudioItemId() override;
  void ApplyThumbSize(bool full) override { OnThumbnailSizeChanged(full); }
  bool IsCustomSortActive() override;
  bool GetSingleFolder(DirEntryRefCountPtr& folder) override;
  bool CanShowAsMedia(const DirEntryRefCountPtr& item) override;
  // The file list asks it of a file it opens: the media view's answer (CanShowAsMedia), so
  // that a file a viewer plug-in shows opens in the viewer as a picture does.
  bool ShowInPlugInView(const DirEntryRefCountPtr& item) override { return CanShowAsMedia(item); }
  DirEntryRefCountPtr GetFocusItem() override { return focusItem_; }
  void SetFocusItem(DirEntryRefCountPtr item) override;
  void ShowBrowserWindow() override;
  void SetNotificationHandlers(CDBNotificationHandlers* /*handlers*/) override {}
  void CategoriesChanged() override;
  void GetScope(CDirRefTable* folders, std::vector<CCategory>* categories,
                std::vector<catalog::CCalendarDateRange>* ranges) override;
  void SearchCategory(const CCategory& category) override;
  void NotifyEvent42(int value) override;
  bool IsCategoryJobRunning() override { return categoryJobRunning_; }
  void SetCategoryJobRunning(bool running) override { categoryJobRunning_ = running; }
  bool AddPhotoDiscForPath(const std::string& driveRoot) override;
  CDBNotificationHandlers* GetNotificationHandlers() override { return handlers_; }
  app::PhotoEditorList* GetPhotoEditors() override { return photoEditors_.get(); }
  int GetScopeFolderCount() override { return viewFilter_ ? viewFilter_->GetFolderCount() : 0; }
  int GetScopeDateRangeCount() override {
    return viewFilter_ ? viewFilter_->GetDateRangeCount() : 0;
  }
  // What the window's file list shows.
  CViewFilter* GetViewFilter() { return viewFilter_.get(); }

  // Opens the active part's selection in `editor` (the built-in one: this window's viewer).
  void OpenWithEditor(app::PhotoEditor& editor);
  // Runs an outside editor on the items; false when nothing was started.
  bool LaunchEditor(const CDirRefTable& items, app::PhotoEditor& editor);
  // The summary of the focused part's selection that the commands decide from.
  const CSelectionProperties& GetSelectionProperties() const { return selectionSummary_; }
  // The viewer this window hides behind; null when it has none (or it went away).
  ViewerWindow* GetOwnViewer();
  // Hides the floating panes while the window hides behind its viewer, or shows those
  // again. Docked panes go and come with the window and keep their state for the layout.
  void ShowFloatingPanes(bool show);

 protected:
  // Source 5 as it stands now: the image basket, the folder tree (3) or the file list.
  int ActiveSource() const;
  // The file list's selected items become the ids to select after the next browse.
  void RememberSelectedIds();
  // The total-size text is dropped; the file list's empty text follows the scope.
  void ClearTotalSize() { totalSizeText_.clear(); }
  void RefreshEmptyText();
  // The window's own viewer, made on first use; null when none can be made.
  ViewerWindow* MakeOwnViewer();
  // Puts the items into `viewer` at `start`; true when it shows the start item.
  bool OpenInViewer(ViewerWindow* viewer, const CDirRefTable& items, int start, int viewerFlag);

  CSelectionProperties selectionSummary_;
  QPointer<QWidget> viewerFrame_;  // the frame of viewer_, to see it go
  std::vector<QPointer<QWidget>> hiddenFloatingPanes_;
  // ---- end of host interface

  // ---- commands and keys (browser_commands.cpp)
 public:
  // The map of the layout commands, chained to BackgroundMap; the window's own map.
  static const ui::MessageMap& CommandsMap();
  // Whether the window's accelerators may run now: not while the path box has the focus
  // or the file list or a tree edits a name (the keys are text keys there).
  bool AcceleratorsAllowed() const;
  // Tab and Shift+Tab: the keyboard focus to the next or previous visible part.
  void FocusNextPane() override;
  void FocusPreviousPane() override;
  bool IsFileListMaximized() const { return fileListMaximized_; }
  // The status bar's size grip (only when not maximised) and the activity indicator's place.
  void PlaceStatusBarParts();
  // The window hidden, left or disabled: the part with the focus is kept, unless one is
  // kept already. Back active: a docked pane kept gets the focus again, else the list.
  void RememberFocus();
  void RestoreFocus();
  // The system colours changed: the thumbnail colour schemes follow, the list repaints.
  void OnSystemColorsChanged();

 protected:
  // Installs the key filter and the accelerators' guard (LoadFrame).
  void InstallKeyHandling();
  // The frame's reactions to sizing, activation and colours: the smallest size, the status
  // bar's size grip and activity indicator, the list laid out again and the focus given
  // back on activation, the colour schemes made again (OnCreate).
  void InstallFrameReactions();
  void OnViewPane(UINT id);
  void OnUpdateViewPane(ui::CmdUI& state);
  void OnViewProperties2();
  void OnViewBar(UINT id);
  void OnUpdateViewBar(ui::CmdUI& state);
  QWidget* BarOfCommand(UINT id) const;
  void OnViewCustomize();
  void OnViewFullScreen();
  void OnUpdateViewFullScreen(ui::CmdUI& state);
  void EnterFullScreen();
  void LeaveFullScreen();
  void OnEscape();
  void OnViewMaximizeFileList();
  void OnUpdateViewMaximizeFileList(ui::CmdUI& state);
  void OnBackspace();
  void OnBack();
  void OnForward();
  void OnUpdateBack(ui::CmdUI& state);
  void OnUpdateForward(ui::CmdUI& state);
  void OnUpdateBackspace(ui::CmdUI& state);
  void OnPropertyTabRight();
  void OnPropertyTabLeft();
  void OnViewChooseDetails();
  void OnViewPickSortField();
  void OnViewFilters();
  // Command 2053: the Catalog Files wizard over this window.
  void OnDatabaseCatalogFiles();
  void StepPropertyPage(int step);
  // The part of a focus position (BrowserPane, or kFocusPathBox) when it is visible.
  QWidget* FocusTarget(int position) const;
  void FocusPosition(int position);
  int CurrentFocusPosition() const;
  QObject* keyFilter_ = nullptr;       // a child of the window
  QObject* frameReactions_ = nullptr;  // a child of the window, deleted first
                                       // ---- end of commands

  // ---- view commands (browser_view_commands.cpp)
 public:
  // Compares a browsed folder with the disk: new items join the list (selected when
  // "AutoSelectNewFiles" is on), items gone leave it. A folder never browsed, or one that
  // cannot be read now, changes nothing.
  void CheckFolderForNewFiles(const DirEntryRefCountPtr& folder);
  // The folders the change watchers follow now.
  const std::vector<std::string>& GetWatchedFolders() const { return watchedFolders_; }

 protected:
  void OnViewMode(UINT id);
  void OnUpdateViewMode(ui::CmdUI& state);
  void OnArrangeBy(UINT id);
  void OnUpdateArrangeBy(ui::CmdUI& state);
  void OnViewSortForward();
  void OnViewSortBackward();
  void SetSortDirection(bool reverse);
  void OnUpdateSortDirection(ui::CmdUI& state);
  void OnViewCustomSort();
  void OnViewDeleteCustomSort();
  void OnUpdateCustomSort(ui::CmdUI& state);
  bool CanUseCustomSort() const;
  void OnViewUserSortField();
  void OnUpdateViewUserSortField(ui::CmdUI& state);
  void OnViewAutoSizeColumns();
  void OnViewReset();
  void OnPreviewSize(UINT id);
  void OnViewCheckForNewFiles();
  void OnViewAutoCheckForNewFiles();
  void OnUpdateViewAutoCheckForNewFiles(ui::CmdUI& state);
  // The list's sort order or column set changed: the header's sort arrow follows.
  void RebuildListColumns();
  // ---- end of view commands
  // ---- File and Edit commands (browser_file_commands.cpp, browser_edit_commands.cpp)
 public:
  // The map of the File and Edit commands, chained to CommandsMap.
  static const ui::MessageMap& FileEditMap();
  // The summary of the focused part's selection that the File and Edit commands decide from:
  // the Folders, Categories or image basket pane's when one of them has the focus, else the
  // file list's.
  const CSelectionProperties& GetSelectionSummaryTarget();
  // The cut marks of the Folders pane and the file list go, the clipboard watch stops, and
  // the cut text and item are forgotten.
  void ClearCutState();
  // The serial numbers the file list selects when the next browse completes.
  std::vector<std::uint32_t>& PendingSelection() { return rememberedIds_; }
  // The text of the last cut; empty when none is marked.
  const std::string& GetCutText() const { return clipboardMarkerText_; }
  // The rebrowse delay of VIEW_REFRESH ran out (timer 7): another refresh may browse, and
  // one asked for meanwhile browses now.
  void OnRebrowseDelayOver();

 protected:
  // Navigation and window
  void OnUp();
  void OnUpdateUp(ui::CmdUI& state);
  void OnDropDownPathBox();
  void OnViewRefresh();
  void OnFileNewWindow();
  // File
  void OnFileOpen();
  void OnFileNewFolder();
  void OnFileNewShortcut();
  void OnUpdateFileNew(ui::CmdUI& state);
  void OnFileAddToFavourites();
  void OnUpdateFileAddToFavourites(ui::CmdUI& state);
  void OnFavorite() {}
  void OnFileProperties();
  void OnFileGoToFile();
  void OnUpdateFileGoToFile(ui::CmdUI& state);
  void OnFileShell(UINT id);
  void OnUpdateFileShell(ui::CmdUI& state);
  void OnConfigureEditors();
  // Clipboard and files
  void OnEditCut();
  void OnEditCopy();
  void OnUpdateEditCut(ui::CmdUI& state);
  void OnUpdateEditCopy(ui::CmdUI& state);
  // Puts the focused part's selection on the clipboard; false when nothing was put there.
  bool PutSelectionOnClipboard(bool cut);
  void OnEditPaste(UINT id);
  void OnUpdateEditPaste(ui::CmdUI& state);
  void OnEditDelete();
  void DeleteFromImageBasket();
  void OnUpdateEditDelete(ui::CmdUI& state);
  void OnEditRename();
  void OnUpdateEditRename(ui::CmdUI& state);
  void OnEditToFolder(UINT id);
  void OnUpdateEditToFolder(ui::CmdUI& state);
  void OnEditCopyImages();
  // The list the selection commands act on.
  CFileListControllerBase* SelectionCommandList();
  void OnUpdateEditCopyImages(ui::CmdUI& state);
  // Selection
  void OnEditSelect(UINT id);
  void OnEditSelectRating(UINT id);
  // Items
  void OnEditSearch();
  void OnEditDescribe();
  void OnUpdateEditDescribe(ui::CmdUI& state);
  void OnEditSetKeywords();
  void OnViewImages();
  void OnUpdateViewImage(ui::CmdUI& state);
  void OnEditImage();
  void OnUpdateEditImage(ui::CmdUI& state);
  // Whether `editor` takes the active part's selection (true when there is no editor yet or
  // nothing to give it).
  bool EditorTakesSelection(const app::PhotoEditor* editor);
  void OnBrowseFolder();
  void OnUpdateBrowseFolder(ui::CmdUI& state);
  void OnStepImage(UINT id);
  void OnUpdateStepImage(ui::CmdUI& state);
  void OnRotate(UINT id);
  void OnUpdateRotate(ui::CmdUI& state);
  void OnAutoExposure();
  // The one-item rescan after a rotation or an exposure fix, and the observers told.
  void RescanChangedItem(const DirEntryRefCountPtr& item);
  CSelectionProperties paneSummary_;  // the image basket's, made when asked
  bool refreshAsked_ = false;         // a refresh came while the rebrowse delay ran

  // ---- end of File and Edit commands

  // ---- Organise commands (browser_organise_commands.cpp)
 public:
  // The map of the Organise commands, chained to FileEditMap; the window's own map.
  static const ui::MessageMap& OrganiseMap();
  // The selective-browsing tree tells which node its menu was opened on; without one the
  // remove-from-scope commands find no node and do nothing.
  using SelectiveContextSource = std::function<SelectiveContextNode()>;
  void SetSelectiveContextSource(SelectiveContextSource source) {
    selectiveContext_ = std::move(source);
  }
  plugins::CMCIPlayer* GetAudioPlayer() const { return audioPlayer_.get(); }

 protected:
  bool IsCategoryTreeReady() const { return GetCategoryTreeCtrl() != nullptr; }
  // Categories
  void OnCategoryTreeCommand(UINT id);
  void OnUpdateCategoryTreeCommand(ui::CmdUI& state);
  void OnMatchMode(UINT id);
  void OnUpdateMatchMode(ui::CmdUI& state);
  void OnIncludeSubcategories();
  void OnUpdateIncludeSubcategories(ui::CmdUI& state);
  void OnCategoryOptions();
  void OnUpdateCategoryMenuCommand(ui::CmdUI& state);
  void OnUpdateUncategorizeCommand(ui::CmdUI& state);
  // Calendar
  void OnCalendarView(UINT id);
  void OnCalendarStep(UINT id);
  // Selective browsing
  void OnSelectiveBrowsing();
  void OnUpdateSelectiveBrowsing(ui::CmdUI& state);
  void OnScopeBit(UINT id);
  void OnUpdateScopeBit(ui::CmdUI& state);
  void OnScopeClearAll(UINT id);
  void OnUpdateScopeClearAll(ui::CmdUI& state);
  void OnShowScopePane(UINT id);
  void OnUpdateAlwaysEnabled(ui::CmdUI& state);
  void OnRemoveFromScope(UINT id);
  void OnSelectiveMatchMode(UINT id);
  void OnUpdateSelectiveMatchMode(ui::CmdUI& state);
  SelectiveContextNode GetSelectiveContextNode() const;
  // The Folders pane's tree; null before the pane has made it.
  CFolderTreeCtrl* FolderPaneTree() const;
  // Image basket
  void OnAddToImageBasket();
  void OnUpdateAddToImageBasket(ui::CmdUI& state);
  void OnClearImageBasket();
  void OnUpdateClearImageBasket(ui::CmdUI& state);
  void OnRemoveFromImageBasket();
  void OnUpdateRemoveFromImageBasket(ui::CmdUI& state);
  // Image audio: play (1), stop (0) or toggle (-1); false when nothing plays for a play.
  bool PlayItemAudio(int how);
  // The same for `item` (the thumbnail whose audio overlay was clicked).
  bool PlayItemAudio(int how, const DirEntryRefCountPtr& item);
  void OnImageAudio(UINT id);
  void OnUpdateImageAudioPlay(ui::CmdUI& state);
  void OnUpdateImageAudioStop(ui::CmdUI& state);
  void OnUpdateImageAudioToggle(ui::CmdUI& state);
  void OnImageAudioEdit();
  void OnImageAudioDelete();
  void OnUpdateImageAudioChange(ui::CmdUI& state);
  DirEntryRefCountPtr FocusedPaneItem();
  void RedrawListItem(std::uint32_t serial);
  // Catalog exclusion
  void OnExcludeFromDatabase();
  void OnUpdateExcludeFromDatabase(ui::CmdUI& state);
  bool CanExcludeListSelection();
  // External editors
  void OnEditorCommand(UINT id);
  void OnUpdateEditorCommand(ui::CmdUI& state);

  SelectiveContextSource selectiveContext_;
  // ---- end of Organise commands

  // ---- pop-ups that fill themselves (browser_popup_menus.cpp)
 public:
  // Fills the pop-up's placeholders; false while the tool bars are customised (the pop-up
  // shows as loaded).
  bool FillPopupMenu(QMenu* popup);
  // The tool bars' context menu for a click at `screen`; without the Customize entry when
  // the main tool bar is hidden or the point lies outside the window.
  std::unique_ptr<QMenu> MakeToolBarContextMenu(QPoint screen);
  void ShowToolBarContextMenu(QPoint screen);
  // Tests list plug-ins of their own in the help lists.
  void SetPlugInHelpNamesForTesting(std::function<std::vector<std::string>(int)> names) {
    plugInHelpNames_ = std::move(names);
  }

 protected:
  QMenu* createPopupMenu() override;
  void FillCategoryPopup(QMenu* popup);
  void WatchCategorySubmenus(QMenu* menu);
  void MarkCategoryStates(QMenu* popup);
  void FillArrangePopup(QMenu* popup);
  void FillEditorsPopup(QMenu* popup);
  std::vector<std::string> PlugInHelpNames(int kind) const;
  void InsertPlugInHelpSubmenus(QMenu* popup);
  void FillPlugInHelpList(QMenu* popup, const plugins::PlugInHelpKind& kind);
  void FillPluginAndDevicePopups(QMenu* popup, const MenuPlugIns& plugIns);
  std::function<std::vector<std::string>(int)> plugInHelpNames_;
  // ---- end of pop-ups

  // ---- acquire, synchronisation and sharing commands (browser_sync_commands.cpp)
 public:
  // The map of these commands, chained to OrganiseMap; the window's own map.
  static const ui::MessageMap& SyncShareMap();
  // The pop-ups list the synchronisations as 25000 + n and 26000 + n; each item runs the
  // record it was made for, or nothing once that record is gone.
  void ForgetSyncMenuEntries(UINT first, UINT last);
  void NoteSyncMenuEntry(UINT id, std::int64_t recordId) { syncMenuRecords_[id] = recordId; }
  // Greyed commands whose part of the program is not installed say so in the status bar.
  void MarkCommandsWaitingForSlots(QMenu* popup);
  // Tests hand in the mount table the memory-card lookup walks, and the serial of a mount.
  void SetMountTableForTesting(std::function<std::vector<platform::MountPoint>()> mounts,
                               std::function<DWORD(const platform::MountPoint&)> serialOf) {
    mountTable_ = std::move(mounts);
    mountSerial_ = std::move(serialOf);
  }

 protected:
  void OnAcquireImages(UINT id);
  void OnGetPhotosFromMobilePhone();
  void OnEditMemCardSync();
  void OnUpdateEditMemCardSync(ui::CmdUI& state);
  void OnToolsDevDetect();
  void OnCardSync(UINT id);
  void OnCreateSync();
  void OnEditSync();
  void OnUpdateEditSync(ui::CmdUI& state);
  void OnFolderSync(UINT id);
  void OnUpdateNeedsDeviceSync(ui::CmdUI& state);
  void OnShareWithPhotoServer();
  void OnUpdateShareWithPhotoServer(ui::CmdUI& state);
  void OnShare();
  void OnUpdateShare(ui::CmdUI& state);
  void OnShareTellFriend();
  void OnShareProperties();
  void OnUpdateShareRuleS(ui::CmdUI& state);
  void OnShareConfigure();
  void OnShareSettings(UINT id);
  void OnUpdateNeedsSharing(ui::CmdUI& state);
  void OnUpdateShareWebSettings(ui::CmdUI& state);
  void OnUpdateAcquireImages(ui::CmdUI& state);
  void OnShareStartStop();
  void OnUpdateShareStartStop(ui::CmdUI& state);
  void OnShareGoToMyWebPage();
  void OnUpdateShareGoToMyWebPage(ui::CmdUI& state);
  // The catalog's record that the menu item `id` was made for, when it is still there and
  // of the kind; false otherwise.
  bool FindSyncMenuRecord(UINT id, bool folderSync, catalog::CDBSyncDeviceRec& out);
  // Writes the settings file of a folder synchronisation and starts the program on it.
  bool RunFolderSync(const std::string& name, const SyncSettings& settings);
  // The first item of the active part's selection; null when none.
  DirEntryRefCountPtr FirstSelectedItem();
  // The Categories pane's selected category; 0 when none.
  std::int64_t SelectedCategoryId() const;
  // The share tests of algorithm 4 and rule S on an item.
  bool IsShareableFolderItem(const DirEntryRefCountPtr& item, bool checkFolderKind);
  std::map<UINT, std::int64_t> syncMenuRecords_;
  std::function<std::vector<platform::MountPoint>()> mountTable_;
  std::function<DWORD(const platform::MountPoint&)> mountSerial_;
  // ---- end of acquire, synchronisation and sharing commands

  // ---- background messages (browser_messages.cpp)
 public:
  // The map of the background messages and timers, chained to HostMap.
  static const ui::MessageMap& BackgroundMap();
  // Starts summing the listed items' sizes on a worker (an earlier sum is told to quit).
  void StartTotalSizeThread();
  // Catalogues the listed items in the background for this window.
  void StartFolderScan();
  // Watches the scope's folders again when "AutoRefresh" is on.
  void RestartFolderWatch();
  // The close's first step for the background work: the changed-folder queue and the
  // timers are dropped, and every total-size worker is told to quit and waited for, so
  // none outlives the data hub the close hands back.
  void QuitTotalSizeWorkers();
  // The Options dialog at `startPage` (-1: the remembered page), and the reactions to a
  // change of settings (the viewer's Options dialog calls ApplyChangedOptions).
  void ShowOptionsDialog(int startPage);
  void ApplyChangedOptions(DWORD mask) override;
  void OnThumbnailSizeChanged(bool rescan);
  // The scan request filled from the window's options; the metadata import only for a
  // completed browse.
  void FillScanParam(class CScanParam& scan, bool importMetadata);
  // The task pane's state for the part with the focus; -1 keeps the current one.
  int ComputeTaskPaneStateNow();
  // The folders queued by WM_FOLDER_CHANGED and not yet read again.
  const std::vector<std::string>& GetChangedFolders() const { return changedFolders_; }
  static bool IsAcquireWizardRunning();

 protected:
  LRESULT OnBrowseCompleted(WPARAM completed, LPARAM job);
  LRESULT OnThumbnailReady(WPARAM, LPARAM serial);
  LRESULT OnFolderChangedMessage(WPARAM, LPARAM path);
  LRESULT OnJobFinished(WPARAM, LPARAM);
  LRESULT OnJobProgress(WPARAM done, LPARAM total);
  LRESULT OnDeviceArrived(WPARAM kind, LPARAM record);
  // Tells the observers of one batch of a search (lParam: a heap CDirRefTable, taken over).
  void BroadcastSearchBatch(int code, LPARAM table);
  LRESULT OnBrowseResultsPartial(WPARAM, LPARAM table);
  LRESULT OnBrowseFirstRows(WPARAM rows, LPARAM job);
  LRESULT OnBrowseResults(WPARAM, LPARAM table);
  LRESULT OnShellDriveChange(WPARAM, LPARAM record);
  LRESULT OnMediaInserted(WPARAM, LPARAM record);
  LRESULT OnCreateDiscFromPath(WPARAM, LPARAM path);
  LRESULT OnNewsgateReset(WPARAM, LPARAM);
  LRESULT OnNewsgateOpenPage(WPARAM, LPARAM);
  LRESULT OnTotalSizeText(WPARAM, LPARAM text);
  LRESULT OnColorProfileChanged(WPARAM parent, LPARAM record);
  LRESULT OnDatabaseChanged(WPARAM flags, LPARAM);
  LRESULT OnRatingChanged(WPARAM, LPARAM change);
  // The rating pop-up over an item's rating overlay, and its choice posted as RATING_CHANGED.
  void ShowRatingPopup(const DirEntryRefCountPtr& item, int screenX, int screenY);
  void OnRatingPopupChosen();

  // ---- ratings and category assignment through the Categories pane's tree
  // (browser_category_commands.cpp)
  CCategoryTreeCtrl* GetCategoryTreeCtrl() const;
  void OnRatingCommand(UINT id);
  void OnUpdateRatingCommand(ui::CmdUI& state);
  void OnCategoryMenuCommand(UINT id);
  void OnUncategorizeCommand();
  void OnBrowserTimer(UINT id);
  // A queued folder is worked off: read again when the scope shows it.
  void OnFolderChanged(const std::string& path);
  void DropChangedFolders();
  void RefreshEmptyListText();
  void PublishFirstVisibleIndex();
  void TraceFirstScreen();
  bool ApplyOptionChanges(DWORD mask);
  void RebuildThumbnails();

  // The state of the background work: the total-size workers, the job progress shown, the
  // closing flag. Made on first use, ended (workers joined) before the thread store goes.
  struct Background;
  struct BackgroundDeleter {
    void operator()(Background* background) const;
  };
  Background& Bg();
  std::unique_ptr<Background, BackgroundDeleter> background_;
  // ---- end of background messages

  // ---- tool and creation commands (browser_tool_commands.cpp)
 public:
  // The map of the Tools and Create menus' commands, chained to OrganiseMap; the window's
  // own map.
  static const ui::MessageMap& ToolMap();
  // Why the command is greyed while the subsystem it hands its items to is not installed;
  // empty when the command is offered.
  static std::string ToolUnavailableReason(UINT id);
  // The items a batch tool of command `id` works on, chosen and made local files from
  // `items`; false (and no tool runs) when an item could not be made a local file.
  static bool CollectBatchItems(UINT id, const CDirRefTable& items, CDirRefTable& out);
  // The window takes in what a batch tool wrote, made and removed.
  void ApplyBatchToolResult(const BatchToolResult& result);
  // Why the command is greyed for the present selection (a folder among the items of a
  // command that takes pictures only); empty when the selection suits it.
  std::string SelectionReason(UINT id);
  // The greyed tool commands of the pop-up show why in their prompts.
  void MarkUnavailableTools(QMenu* popup);
  // The folder-change watchers of the scope run (they stop while a tool writes files).
  bool IsWatchingFolders() const;

 protected:
  void OnBatchTool(UINT id);
  void OnUpdateBatchTool(ui::CmdUI& state);
  void OnUpdateCopyExif(ui::CmdUI& state);
  void OnCommandExtension(UINT id);
  void OnUpdateCommandExtension(ui::CmdUI& state);
  void OnPrint(UINT id);
  void OnUpdatePrint(ui::CmdUI& state);
  void OnPrintwise();
  void OnSlideShow(UINT id);
  void OnUpdateSlotCommand(ui::CmdUI& state);
  void OnCreationWizard(UINT id);
  void OnCreateDisc();
  void OnGenerateFileList();
  void OnScreenCapture();
  void OnWallpaper(UINT id);
  void OnUpdateWallpaper(ui::CmdUI& state);
  void OnCompare();
  void OnUpdateCompare(ui::CmdUI& state);
  void OnPlugInSettings();
  void OnFileAssociations();
  void OnNewPhotoDisc();
  void OnUpdatePhotoDisc();
  void OnImportPhotoDisc();
  // The command-extension table's side (browser_frame.cpp, beside the table): the command of
  // that id, or the first command of that plug-in file, run on the items; what the plug-in
  // answered, 0 when nothing ran.
  int RunCommandExtension(UINT id, const CDirRefTable& items);
  int RunCommandExtensionFile(const std::string& fileName, const CDirRefTable& items);
  bool HasCommandExtension(const std::string& fileName, int command) const;
  // ---- end of tool and creation commands

  // ---- Database menu (browser_database_commands.cpp)
 public:
  // The map of the Database commands, chained to ToolMap.
  static const ui::MessageMap& DatabaseMap();
  // The greyed commands that wait for the maintenance wizards say so in their prompts.
  void MarkMaintenanceCommands(QMenu* popup);

 protected:
  // What a maintenance command changed of the window, to be put back.
  struct MaintenanceState {
    bool jobsRan = false;
    bool trayRemoved = false;
  };
  std::unique_ptr<DBMaintenanceCommands> MakeMaintenance() const;
  // Busy mark on, jobs cancelled, tray icon away.
  MaintenanceState BeginMaintenance();
  // The tray icon back, the scan started again (also when `scan`), the watch, busy mark off.
  void EndMaintenance(const MaintenanceState& state, bool scan);
  // Tells the user, sets the restart flag and closes the program's main window.
  void RestartForMaintenance(UINT message, UINT caption);
  void RunMaintenanceWizard(UINT id);
  // Cancels the jobs and waits for them to end, with a window that can give up: false then.
  bool WaitForJobsToEnd();
  std::string SingleFolderLocalPath();
  void OnUpdateMaintenanceCommand(ui::CmdUI& state);
  void OnImportDatabase();
  void OnOptimizeDatabase();
  void OnConvertDatabase();
  void OnRestoreDatabase();
  void OnExportDatabaseInformation();
  void OnBackupDatabase();
  void OnMaintainDatabase();
  void OnRebuildThumbnailsCommand();
  void OnUpdateRebuildThumbnails(ui::CmdUI& state);
  void OnImportAlbumCommand();
  void OnQuarantineFiles();
  void OnExcludedFolderSettings();
  void OnImportDescription();
  void OnExportDescription();
  void OnUpdateExportDescription(ui::CmdUI& state);
  bool rebuildJobsRan_ = false;  // the jobs the last thumbnail rebuild cancelled
                                 // ---- end of Database menu

  // ---- Help menu and the plug-in ranges (browser_help_commands.cpp)
 public:
  // The map of the Help commands and the plug-in ranges, chained to DatabaseMap; the
  // window's own map.
  static const ui::MessageMap& HelpMap();
  // The bar made for the pane extension of that id; null when none was.
  CPicoraPaneExtBar* FindPaneExtBar(UINT id) const;

 protected:
  void OnHelpContents();
  void OnHelpTopics();
  void OnHelpQuickStart();
  void OnHelpWhatsNew();
  void OnHelpTipOfDay();
  void OnHelpTechnicalSupport();
  void OnHelpContact();
  void OnNewsPage(UINT id);
  void OnPlugInHelp(UINT id);
  void OnCommandExtensionRange(UINT id);
  void OnUpdateCommandExtensionRange(ui::CmdUI& state);
  void OnPaneExtension(UINT id);
  // ---- end of Help menu

 private:
  friend class BrowserFrameTest;
};

// The strip of 16-pixel cells the extension commands' images are drawn on: each cell a
// gradient from the caption colour to the panes' background with the icon over it, in the
// colour depth the screen has (`screenBits`).
QImage ExtensionImageStrip(const std::vector<QIcon>& icons, int screenBits);

// Makes browser windows for the application (registered at start-up).
class CBrowserFactory : public BrowserFactory {
 public:
  BrowserWindow* NewBrowser(const WindowParts& parts) override;
};
// Puts a factory of browser windows, owned by the state owner (the application object), into
// its slot.
void RegisterBrowserFactory();
