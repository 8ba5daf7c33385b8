#pragma once
// The texts of the plug-in host by string-table id: the result-code texts, the fault
// messages and the filter and dialog captions, from the program's string table.
#include <string>

#include "platform/wintypes.h"

namespace plugins {

inline constexpr UINT kStringPlugInFaultMessage = 6719;  // "%s 偵測到此外掛程式已造成..."
inline constexpr UINT kStringPlugInFaultTrace = 6753;    // "%s: %s 插件導致一個..."
inline constexpr UINT kStringAllImageFiles = 6766;       // "全部圖像檔案"
inline constexpr UINT kStringFileNameColumn = 6769;
inline constexpr UINT kStringPathColumn = 6770;

// The text of `id`; empty when the table has no such entry.
std::string PlugInString(UINT id);

// The text of `id` with each "%s" replaced by the next argument.
std::string FormatString(UINT id, const std::string& first, const std::string& second = {});

}  // namespace plugins
