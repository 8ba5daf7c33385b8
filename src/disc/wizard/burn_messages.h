#pragma once
// The messages of the Create Disc wizard's own workers (the recording threads post theirs,
// burner_codes.h): the build worker's status texts and its end, the image worker's end, and
// the media page's note to itself that a cancel waits. All go to the sheet's window.
#include "platform/messages.h"
#include "platform/wintypes.h"

namespace disc {

inline constexpr UINT WM_BURN_STOP_REQUESTED = platform::WM_USER + 240;        // 1264
inline constexpr UINT WM_BURN_STATUS_ALBUM = platform::WM_USER + 250;          // 1274
inline constexpr UINT WM_BURN_ALBUM_IMAGE_PROGRESS = platform::WM_USER + 251;  // 1275: n, of
inline constexpr UINT WM_BURN_ALBUM_THUMB_PROGRESS = platform::WM_USER + 252;  // 1276: n, of
inline constexpr UINT WM_BURN_STATUS_CATALOG = platform::WM_USER + 253;        // 1277
inline constexpr UINT WM_BURN_STATUS_TREE = platform::WM_USER + 255;           // 1279: flat
inline constexpr UINT WM_BURN_STATUS_CHECKING = platform::WM_USER + 256;       // 1280
inline constexpr UINT WM_BURN_STATUS_MPV = platform::WM_USER + 257;            // 1281
inline constexpr UINT WM_BURN_STATUS_HIGHMAT = platform::WM_USER + 258;        // 1282
// Sent, not posted: wParam 0 asks for the conversion dialog (the answer), 1 closes the one
// in lParam.
inline constexpr UINT WM_BURN_TRANSCODE_DIALOG = platform::WM_USER + 259;  // 1283
// wParam 1: the content is complete (its size is the sheet's total); 0: the build error.
inline constexpr UINT WM_BURN_BUILD_DONE = platform::WM_USER + 260;     // 1284
inline constexpr UINT WM_BURN_STATUS_SIZING = platform::WM_USER + 261;  // 1285
// wParam: the image build started; lParam: the content is larger than the disc.
inline constexpr UINT WM_BURN_IMAGE_THREAD_DONE = platform::WM_USER + 262;  // 1286

}  // namespace disc
