#pragma once
// The viewer's editing commands: undo and redo, edit mode, the one-step edits, the colour
// depths, and the effect commands that open a filter group of the image editor.
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace viewer {

inline constexpr UINT VIEWER_EXITEDITMODE = 2195;
inline constexpr UINT VIEWER_EDIT_UNDO = 2311;
inline constexpr UINT VIEWER_EDIT_REDO = 2312;
// The colour depths, in command order.
inline constexpr UINT VIEWER_COLOR_2GRAYS = 2315;
inline constexpr UINT VIEWER_COLOR_64_BIT = 2323;
inline constexpr UINT VIEWER_ROTATE_CCW = 2328;
inline constexpr UINT VIEWER_ROTATE_CW = 2329;
inline constexpr UINT VIEWER_TOOLS_CROP = 2355;
inline constexpr UINT VIEWER_EDITMODE = 2356;
inline constexpr UINT VIEWER_COLOR_NEGATIVE = 2497;
inline constexpr UINT VIEWER_COLOR_SEPIA = 2499;
inline constexpr UINT VIEWER_EDGE_DETECT = 2501;
inline constexpr UINT VIEWER_ARTISTIC_CROSSHATCH = 2516;
inline constexpr UINT VIEWER_ARTISTIC_PENCIL_DRAWING = 2521;
inline constexpr UINT VIEWER_ONE_CLICK_EXPOSURE = 2672;

// The pixel formats a filter group's command needs of the image.
enum class EditFormats {
  kAny,           // any image
  kColour,        // 24-bit or 48-bit colour
  kColourOrGrey,  // 24-bit, 48-bit colour or 8-bit grey
  kTrueColour,    // 24-bit colour only
};
bool AcceptsFormat(EditFormats needs, int pixelFormat);

// An effect command: the filter group it opens and the page it opens it at (-1: the group's
// own choice).
struct FilterGroupCommand {
  UINT id;
  const char* menuText;
  const char* group;
  int page;
  EditFormats needs;
};
// In the Effects menu's order.
const std::vector<FilterGroupCommand>& FilterGroupCommands();
// The entry of `id`; null for a command that opens no group.
const FilterGroupCommand* FindFilterGroupCommand(UINT id);

// A one-step edit: the description string stored in the history and what it needs.
struct OneStepEdit {
  UINT id;
  const char* menuText;
  UINT description;
};
const std::vector<OneStepEdit>& OneStepEdits();

// The target pixel format of a colour-depth command (VIEWER_COLOR_2GRAYS .. _64_BIT).
int ColourDepthTarget(UINT id);

// The texts of undo and redo: the command's own text, and when there is an entry a blank,
// its description and seven blanks before the key.
std::string UndoMenuText(const std::string& description, bool hasEntry);
std::string RedoMenuText(const std::string& description, bool hasEntry);

}  // namespace viewer
