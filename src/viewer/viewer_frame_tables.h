#pragma once
// The viewer's menus, tool bars and accelerators, by resource id.
#include "platform/wintypes.h"

namespace viewer {

inline constexpr UINT kViewerMenu = 405;           // the menu bar
inline constexpr UINT kViewerContextMenu = 406;    // over the image
inline constexpr UINT kViewerSelectionMenu = 407;  // over the selection
inline constexpr UINT kViewerEffectsMenu = 417;
inline constexpr UINT kViewerEffectsEditorMenu = 418;  // with the photo editor installed
inline constexpr UINT kViewerEditorsMenu = 419;
inline constexpr UINT kViewerMainToolBar = 479;
inline constexpr UINT kViewerThirdToolBar = 480;
inline constexpr UINT kViewerModeToolBar = 481;
inline constexpr UINT kViewerToolBarMenu = 551;  // sub-menu 1: the customise entry
inline constexpr UINT kViewerAccelerators = 552;
// The icons of the main tool bar's strip, one id each from here.
inline constexpr UINT kViewerToolBarIcons = 47900;
// The icons of the edit tool bar (the mode tool bar edit mode shows), one id each from here.
inline constexpr UINT kViewerEditToolBarIcons = 47940;

// Placeholder commands the dynamic menus replace before a pop-up opens.
inline constexpr UINT EDITORS_DUMMY = 2215;
inline constexpr UINT CONFIGURE_EDITORS = 2184;
inline constexpr UINT PI_HELP = 2457;
inline constexpr UINT CATEGORY_DUMMY1 = 2529;
inline constexpr UINT VIEWER_EFFECTS = 2539;

// Zoom and the view's tools.
inline constexpr UINT VIEWER_PANLOCK = 2160;
inline constexpr UINT VIEWER_ZOOM_IN = 2238;
inline constexpr UINT VIEWER_ZOOM_OUT = 2239;
inline constexpr UINT VIEWER_ZOOM_AUTO = 2253;
inline constexpr UINT VIEWER_ZOOM_100 = 2254;
inline constexpr UINT VIEWER_ZOOM_LOCK = 2277;
inline constexpr UINT VIEWER_ZOOM_WIDTH = 2300;
inline constexpr UINT VIEWER_ZOOM_HEIGHT = 2301;
inline constexpr UINT VIEWER_ZOOM_TO = 2302;
inline constexpr UINT VIEWER_ZOOM_AREA = 2331;
inline constexpr UINT VIEWER_ZOOM_TO_SELECTION = 2338;
inline constexpr UINT VIEWER_CYCLE_RESAMPLE_LEVEL = 2340;
inline constexpr UINT VIEWER_SCROLL_MODE = 2371;
inline constexpr UINT VIEWER_SELECT_MODE = 2372;
inline constexpr UINT VIEWER_ZOOM_MODE = 2373;
// Commands the image's mouse gestures run.
inline constexpr UINT VIEWER_FILE_BROWSER = 2240;
inline constexpr UINT VIEWER_VIEW_FULLSCREEN = 2242;
// Escape, as the browser names it.
inline constexpr UINT VIEWER_ESCAPE = 2162;
inline constexpr UINT kCategoryFirst = 6200;
inline constexpr UINT kCategoryLast = 6698;
inline constexpr UINT kCategoryClear = 6699;

// The View menu's bars and panes, the captions, the colour switch and the Options command.
inline constexpr UINT VIEWER_VIEW_HISTOGRAM = 2088;
inline constexpr UINT VIEWER_TOOLS_OPTIONS = 2230;
inline constexpr UINT VIEWER_VIEW_STATUSBAR = 2247;
inline constexpr UINT VIEWER_VIEW_TOOLBAR = 2252;
inline constexpr UINT VIEWER_VIEW_SAVEWNDPOS = 2278;
inline constexpr UINT VIEWER_VIEW_CAPTIONS = 2303;
inline constexpr UINT VIEWER_VIEW_PAGEVIEW = 2310;
inline constexpr UINT VIEWER_VIEW_MAGNIFYINGGLASS = 2313;
inline constexpr UINT VIEWER_VIEW_SURVEYWINDOW = 2314;
inline constexpr UINT VIEWER_VIEW_MENU = 2325;
inline constexpr UINT VIEWER_VIEW_PROPERTIES = 2351;
inline constexpr UINT VIEWER_SHOWCAPTIONS = 2375;
inline constexpr UINT PREVIEW_BAR = 2496;
inline constexpr UINT VIEW_COLORMGT_TOGGLE = 2862;

// Registers the tables once (later calls do nothing).
void RegisterViewerTables();

}  // namespace viewer
