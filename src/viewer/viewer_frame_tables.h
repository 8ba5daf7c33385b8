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

// Placeholder commands the dynamic menus replace before a pop-up opens.
inline constexpr UINT EDITORS_DUMMY = 2215;
inline constexpr UINT CONFIGURE_EDITORS = 2184;
inline constexpr UINT PI_HELP = 2457;
inline constexpr UINT CATEGORY_DUMMY1 = 2529;
inline constexpr UINT VIEWER_EFFECTS = 2539;
inline constexpr UINT VIEWER_ZOOM_TO_SELECTION = 2338;
inline constexpr UINT kCategoryFirst = 6200;
inline constexpr UINT kCategoryLast = 6698;
inline constexpr UINT kCategoryClear = 6699;

// Registers the tables once (later calls do nothing).
void RegisterViewerTables();

}  // namespace viewer
