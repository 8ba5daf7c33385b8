#pragma once
// The ids of the browser's Tools and Create commands, its print drop-down and its wallpaper
// submenu (browser_tool_commands.cpp), and the photo-disc commands of the Folders pane.
#include "platform/wintypes.h"

// ---- batch tools
inline constexpr UINT TOOLS_CONVERTFILEFORMAT = 2043;
inline constexpr UINT TOOLS_ROTATEFLIP = 2044;
inline constexpr UINT TOOLS_RESIZEIMAGES = 2045;
inline constexpr UINT TOOLS_ADJUSTEXPOSURE = 2046;
inline constexpr UINT TOOLS_CHANGETIMESTAMP = 2047;
// TOOLS_BATCHRENAME (2220) is with the Edit commands, which start it for a multiple rename.
inline constexpr UINT DATABASE_COPYEXIF = 2434;
inline constexpr UINT TOOLS_SETEXIF = 2435;
// ---- command-extension plug-ins with ids of their own
inline constexpr UINT CREATE_ALBUMLYMOBILE = 2066;
inline constexpr UINT CREATE_HTMLALBUM = 2069;
inline constexpr UINT CREATE_ARCHIVE = 2070;
inline constexpr UINT FILE_EMAIL = 2071;
inline constexpr UINT CREATE_ALBUMLY = 2072;
inline constexpr UINT TOOLS_FINDDUPLICATES = 2073;
inline constexpr UINT FILE_TIVO = 2397;
// ---- printing
inline constexpr UINT FILE_PRINT1 = 2106;
inline constexpr UINT PRINT_IMAGES = 10377;
inline constexpr UINT PRINT_CONTACTSHEET = 10376;
inline constexpr UINT CREATE_CONTACTSHEET = 2068;
inline constexpr UINT PRINT_PRINTWISE = 2858;
// ---- the others
inline constexpr UINT CREATE_SLIDESHOW = 2042;
inline constexpr UINT CREATE_SLIDESHOW_CONFIGURE = 2201;
inline constexpr UINT CREATE_GLIMMERBOX = 2193;
inline constexpr UINT CREATE_KESPA = 2049;
inline constexpr UINT CREATE_PDF = 2535;
inline constexpr UINT CREATE_CREATECD = 2060;
inline constexpr UINT TOOLS_GENERATEFILELIST = 2048;
inline constexpr UINT TOOLS_SCREENCAPTURE = 2396;
inline constexpr UINT TOOLS_WALLPAPER_CENTERED = 2178;
inline constexpr UINT TOOLS_WALLPAPER_TILED = 2179;
inline constexpr UINT TOOLS_WALLPAPER_RESTORE = 2180;
inline constexpr UINT TOOLS_COMPARE = 2528;
// TOOLS_OPTIONS (2050) is the frame's own.
inline constexpr UINT TOOLS_PLUGINSETTINGS = 2051;
inline constexpr UINT TOOLS_FILEASSOCIATIONS = 2052;
// ---- photo discs
inline constexpr UINT FT_NEWPHOTODISC = 2082;
inline constexpr UINT FT_UPDATEPHOTODISC = 2382;
inline constexpr UINT DATABASE_IMPORTPHOTODISC = 2226;

// The disc wizard's lock, one per user in the whole system.
inline constexpr const char* kDiscWizardLockName = "Picora7CreateDiscWizard";
// The disc-recording library the disc wizard needs.
inline constexpr const char* kDiscRecordingLibrary = "libburn.so.4";
