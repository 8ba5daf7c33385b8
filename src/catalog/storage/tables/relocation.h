#pragma once
// The location texts of a backup's relocation rows:
//   <NAME,DISC_ID,ROOT_TYPE,DB_RT_PATH>:\dir\sub\file
// a root descriptor of the four root values, then the stored path below that root and the
// file name. The values are escaped ('%', ',', '<', '>' as "%XX"): a volume label may hold a
// comma, and it must not spill into the next value.
#include <string>
#include <string_view>

#include "catalog/storage/records.h"

namespace catalog {

// The position of the last `part` in `text`, or -1 (also for a null part).
int FindLast(std::string_view text, const char* part);

std::string EscapeDescriptorValue(std::string_view value);
// A '%' not followed by two hex digits stays as it stands.
std::string UnescapeDescriptorValue(std::string_view value);
// "<NAME,DISC_ID,ROOT_TYPE,DB_RT_PATH>" of a root.
std::string BuildRootDescriptor(const CDBFolderRootRec& root);
// The location of `fileName` in the folder of stored path `storedFolderPath` ("\a\b\")
// below `root`.
std::string BuildTargetLocation(const CDBFolderRootRec& root, std::string_view storedFolderPath,
                                std::string_view fileName);
// The descriptor, the stored folder path (from the first '\' to the last, both kept) and
// the file name of a location; kDbNotFullPath without ":\" or '\' after it.
int SplitTargetLocation(std::string_view location, std::string& descriptor, std::string& folder,
                        std::string& fileName);
// NAME (also SYS_PATH), DISC_ID, ROOT_TYPE and DB_RT_PATH of a descriptor; missing values are
// empty. kDbNotFullPath for a text not enclosed in '<' and '>'.
int ParseRootDescriptor(std::string_view descriptor, CDBFolderRootRec& rec);

}  // namespace catalog
