/*
 * Compile-time numbers without any logic, each value used once; since they name entries in the
 * string table, changing a number here without changing the table makes it name a different entry
 * or none.
 */
#pragma once
// Ids of the ui layer's own texts in the string table.
#include "platform/wintypes.h"

namespace ui {
inline constexpr UINT kIdsOk = 61200;
inline constexpr UINT kIdsCancel = 61201;
inline constexpr UINT kIdsYes = 61202;
inline constexpr UINT kIdsNo = 61203;
inline constexpr UINT kIdsAbort = 61204;
inline constexpr UINT kIdsRetry = 61205;
inline constexpr UINT kIdsIgnore = 61206;
inline constexpr UINT kIdsHelp = 61207;
inline constexpr UINT kIdsBack = 61208;
inline constexpr UINT kIdsNext = 61209;
inline constexpr UINT kIdsFinish = 61210;
inline constexpr UINT kIdsClose = 61211;
inline constexpr UINT kIdsApply = 61212;
// The numbering jumps from 61212 to 61220 here and from 61227 to 61230 below, so the ids cannot be
// walked as one range.
inline constexpr UINT kIdsParseInt = 61220;
inline constexpr UINT kIdsParseIntRange = 61221;
inline constexpr UINT kIdsParseReal = 61222;
inline constexpr UINT kIdsParseRealRange = 61223;
inline constexpr UINT kIdsMaxChars = 61224;
inline constexpr UINT kIdsFileNotFound = 61225;
inline constexpr UINT kIdsPathNotFound = 61226;
inline constexpr UINT kIdsFileReplace = 61227;
inline constexpr UINT kIdsHelpNotInstalled = 61230;
inline constexpr UINT kIdsAppTitle = 61231;
}  // namespace ui
