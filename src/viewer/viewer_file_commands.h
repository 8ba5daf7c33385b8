#pragma once
// The viewer's commands on the file behind the current item: opening, closing, saving,
// handing it to another program and going back to the browser (viewer_file_commands.cpp);
// the clipboard, delete, rename, copy or move to a folder, caption, the image basket,
// ratings and the audio annotation (viewer_edit_commands.cpp); and Save As
// (viewer_save.cpp). The menus and keys that carry them are listed here, so that the
// frame's tables take them in as one block.
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "resources/menus.h"

namespace viewer {

// ---- File
inline constexpr UINT VIEWER_FILE_SHELLOPEN = 2233;
inline constexpr UINT VIEWER_FILE_CLOSE = 2255;
inline constexpr UINT VIEWER_FILE_CLOSEALL = 2256;
inline constexpr UINT VIEWER_FILE_OPEN = 2258;
inline constexpr UINT VIEWER_FILE_SAVEAS = 2280;
inline constexpr UINT VIEWER_FILE_SHELLEDIT = 2334;
// ---- Edit
inline constexpr UINT VIEWER_EDIT_COPY = 2260;
inline constexpr UINT VIEWER_EDIT_DELETE = 2261;
inline constexpr UINT VIEWER_EDIT_RENAME = 2262;
inline constexpr UINT VIEWER_EDIT_DESCRIBE = 2263;
inline constexpr UINT VIEWER_EDIT_PASTE = 2273;
inline constexpr UINT VIEWER_EDIT_COPYTO = 2274;
inline constexpr UINT VIEWER_EDIT_MOVETO = 2275;
inline constexpr UINT VIEWER_EDIT_SELECTNONE = 2279;
inline constexpr UINT VIEWER_EDIT_CUT = 2281;
// ---- Organise
inline constexpr UINT VIEWER_RATING_ZERO = 2114;  // .. 2119: the rating 0 to 5
inline constexpr UINT VIEWER_RATING_FIVE = 2119;
inline constexpr UINT VIEWER_EDIT_ADDTOIMAGEBASKET = 2380;
inline constexpr UINT VIEWER_EDIT_REMOVEFROMIMAGEBASKET = 2384;
// ---- Audio annotation
inline constexpr UINT VIEWER_AUDIO_PLAY = 2291;
inline constexpr UINT VIEWER_AUDIO_STOP = 2292;
inline constexpr UINT VIEWER_AUDIO_TOGGLE = 2293;
inline constexpr UINT VIEWER_AUDIO_EDIT = 2306;
inline constexpr UINT VIEWER_AUDIO_DELETE = 2309;
inline constexpr UINT VIEWER_AUDIO = 2333;

// Puts the commands into the frame's tables: the File menu's entries before its Exit, the
// Edit menu's before its Undo, the organising and audio entries at the top of the Tools menu,
// the file entries at the end of the image's context menu, and their keys.
void AddFileCommandMenus(resources::Menu& main);
// The context menu and the key table are registered already: they are registered again with
// the entries added.
void AddFileContextItems(UINT contextMenu);
void AddFileCommandKeys(UINT accelerators);

// The folder an image pasted from the clipboard is saved in: empty at start, then the
// folder of the last file pasted; one for the whole program.
std::string& PasteFolder();

}  // namespace viewer
