#pragma once
// What an item's record holds in memory, copied under its record lock in one go: the list
// reads these while it paints, so nothing here loads a record or touches the file.
#include <cstdint>
#include <string>

#include "model/dir_entry.h"

namespace filelist_detail {

struct ItemFacts {
  bool hasSize = false;
  double size = 0;
  std::uint64_t modified = 0, created = 0, accessed = 0, catalogDate = 0, exifDate = 0;
  std::int32_t width = 0, height = 0, numPages = 0, bpp = 0;
  bool hasCaption = false;
  std::string caption;
  bool hasRating = false;
  std::int32_t rating = 0;
  std::int64_t folderId = 0;
};

// The date a date field holds in the facts (file times in UTC); 0 for a field the record
// does not hold in memory.
std::uint64_t DateOfField(const ItemFacts& facts, int group, int tag);

// False for a null item or one without a record.
bool ReadItemFacts(const DirEntryRefCountPtr& item, ItemFacts& out);

}  // namespace filelist_detail
