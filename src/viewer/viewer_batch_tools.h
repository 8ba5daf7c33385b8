#pragma once
// The batch tools the viewer starts on the image it shows.
#include "platform/wintypes.h"

inline constexpr UINT VIEWER_TOOLS_CONVERTFILEFORMAT = 2268;
inline constexpr UINT VIEWER_TOOLS_CHANGETIMESTAMP = 2284;
inline constexpr UINT VIEWER_TOOLS_ROTATEFLIP = 2285;
