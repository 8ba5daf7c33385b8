#pragma once
// The viewer's commands that hand its image to another subsystem or open a tool: printing,
// e-mail, the time-stamp tool, the resize and exposure filters, the external editor, the
// Tools menu (screen capture, wallpaper, tiled background, plug-in settings, file
// associations), auto play and the Help menu.
#include "platform/wintypes.h"

namespace viewer {

// ---- File
inline constexpr UINT FILE_EMAIL = 2071;
inline constexpr UINT VIEWER_FILE_PRINT = 2259;
inline constexpr UINT VIEWER_FILE_PRINTALL = 2282;
// ---- Modify (the time-stamp tool's id sits with the other batch tools')
inline constexpr UINT VIEWER_TOOLS_RESIZEIMAGE = 2304;
inline constexpr UINT VIEWER_TOOLS_ADJUSTEXPOSURE = 2305;
inline constexpr UINT VIEWER_TOOLS_PHOTOENHANCE = 2296;
// ---- Tools
inline constexpr UINT VIEWER_WALLPAPER = 2264;
inline constexpr UINT VIEWER_WALLPAPER_CENTERED = 2265;
inline constexpr UINT VIEWER_WALLPAPER_TILED = 2266;
inline constexpr UINT VIEWER_WALLPAPER_BLANK = 2267;
inline constexpr UINT VIEWER_TOOLS_SETBGTILE = 2286;
inline constexpr UINT VIEWER_TOOLS_RESETBGTILE = 2308;
inline constexpr UINT VIEWER_TOOLS_FILEASSOCIATIONS = 2287;
inline constexpr UINT VIEWER_TOOLS_PLUGINSETTINGS = 2288;
inline constexpr UINT TOOLS_SCREENCAPTURE = 2396;
// ---- Help
inline constexpr UINT VIEWER_HELP_ABOUT = 2231;
inline constexpr UINT VIEWER_HELP_HELP = 2241;
inline constexpr UINT VIEWER_HELP_KEYBOARD = 2272;
inline constexpr UINT VIEWER_HELP_TECHSUPPORT = 2294;
inline constexpr UINT VIEWER_HELP_PCSCONNECT = 2295;
inline constexpr UINT VIEWER_HELP_CHECKFORUPDATE = 2408;
inline constexpr UINT UPDATES_SUBSCRIBETOZAVNEWSLETTERS = 2410;
inline constexpr UINT VIEWER_HELP_WHATSNEW = 2411;
inline constexpr UINT VIEWER_HELP_CONTACTZAV = 2416;
inline constexpr UINT VIEWER_HELP_QUICKSTART = 2871;
inline constexpr UINT VIEWER_HELP_TOPICS = 2873;
inline constexpr UINT VIEWER_HELP_USERGUIDE = 2875;

// The help files the Help menu opens.
inline constexpr const char* kQuickStartHelpFile = "Picora7QuickStart.chm";
inline constexpr const char* kContactHelpFile = "ContactInfo.chm";
inline constexpr const char* kPrintLayoutHelpFile = "Printwise3_CS.chm";
inline constexpr UINT kContactHelpContext = 300;
// The help contexts of the three tool panes while one has the keyboard focus.
inline constexpr UINT kNavigatorHelpContext = 11530;
inline constexpr UINT kHistogramHelpContext = 11510;
inline constexpr UINT kMagnifierHelpContext = 11520;
// The pages of the news client the Help menu asks for.
inline constexpr int kNewsPageGate = 0;
inline constexpr int kNewsPageUpdate = 3;
inline constexpr int kNewsPageNewsletter = 10;
inline constexpr int kNewsPageUserGuide = 15;
inline constexpr int kNewsModeFromViewer = 2;

}  // namespace viewer
