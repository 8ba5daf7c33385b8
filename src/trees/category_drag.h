#pragma once
// A category on the clipboard and in a drag: the formats that carry it. The category's
// 64-bit id travels in the program's category format (8 bytes, least significant first);
// the effect the source prefers in the shared cut-selection format ("1" for a cut); and the
// identity of the catalog the id belongs to, so that the clip of a program running on
// another catalog never matches a category of this one.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/wintypes.h"

class QMimeData;

namespace categoryclip {

inline constexpr const char* kCatalogIdentity = "application/x-picora-category-catalog";

// A new data object carrying the category of `catalog`; `effect` 2 for a cut, else 1.
QMimeData* MakeCategoryData(std::int64_t categoryId, DWORD effect, const std::string& catalog);
bool HasCategory(const QMimeData* data);
// The category id when the data carries one that belongs to `catalog`.
std::optional<std::int64_t> CategoryOf(const QMimeData* data, const std::string& catalog);
// The effect the source prefers: 2 (move) for a cut, else 1 (copy).
DWORD PreferredEffectOf(const QMimeData* data);

}  // namespace categoryclip
