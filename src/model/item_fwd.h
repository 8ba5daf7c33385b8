#pragma once
// The handles of items and folders, for headers that pass them on without needing either
// class (model/dir_entry.h, model/virtual_folder.h).
#include <memory>
#include <vector>

class CDirEntry;
class CVirtualFolder;

// The counted handle of an item; an empty handle holds none. Two handles are equal when
// they share one holder.
using DirEntryRefCountPtr = std::shared_ptr<CDirEntry>;
// The table of items handed between windows, the command line and the plug-in hosts.
using CDirRefTable = std::vector<DirEntryRefCountPtr>;
// The shared handle of a folder.
using FolderPtr = std::shared_ptr<CVirtualFolder>;
