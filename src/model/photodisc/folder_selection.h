#pragma once
// The folder table of an other CD: the disc's folder tree as ImageFolder records, each
// knowing whether pictures lie in it or below it, and the selection the user makes in it.
#include <string>

#include "foundation/containers/table.h"
#include "model/photodisc/photo_disc_index.h"

namespace model {

// Appends a folder for every subfolder of `path` (name order, depth first: each folder is
// followed by its descendants) with `parent` as parent index; 1 when pictures lie in the
// path or below it.
int BuildFolderTree(const std::string& path, foundation::Table<ImageFolder>& folders, int parent);

// 1 when a file directly in the folder is a picture (the first one ends the search).
int FolderHasPictures(const std::string& path);

// Fills `selected` with the indexes of the folders whose selected flag is 1 and marks them
// and all their ancestors as on a selected path; the number of selected folders.
int MarkSelectedPaths(foundation::Table<int>& selected, PhotoDiscIndex& index);

// The caller's sequence before the dialog: a root folder for the disc root, the tree below
// it, and every folder with pictures below it selected.
void BuildDiscFolderTable(const std::string& root, PhotoDiscIndex& index);

}  // namespace model
