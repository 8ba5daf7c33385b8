/*
 * Reads a disc's directories into a flat folder table and marks which folders lead to pictures and
 * which are chosen. BuildDiscFolderTable puts the root at index 0 and BuildFolderTree appends each
 * folder ahead of its subfolders, the order in which the dialog's tree is filled.
 */
#include "model/photodisc/folder_selection.h"

#include <memory>

#include "model/photodisc/photo_disc.h"
#include "model/photodisc/photo_item.h"
#include "platform/files.h"

namespace model {

int FolderHasPictures(const std::string& path) {
  platform::FileFinder finder;
  if (!finder.FindFirst(JoinDiscPath(path, "*"))) return 0;
  do {
    const platform::FindData& data = finder.Data();
    if (!data.IsDirectory() && IsPictureFile(JoinDiscPath(path, data.name))) return 1;
  } while (finder.FindNext());
  return 0;
}

int BuildFolderTree(const std::string& path, foundation::Table<ImageFolder>& folders, int parent) {
  const int parentDepth = folders.GetAt(parent) ? folders.GetAt(parent)->depth : -1;
  int pictures = FolderHasPictures(path);
  platform::FileFinder finder;
  if (!finder.FindFirst(JoinDiscPath(path, "*"))) return pictures;
  do {
    const platform::FindData& data = finder.Data();
    // Following "." or ".." would make the recursion endless.
    if (!data.IsDirectory() || data.name == "." || data.name == "..") continue;
    auto folder = std::make_unique<ImageFolder>();
    folder->name = data.name;
    folder->parentPath = path;
    folder->parent = parent;
    folder->depth = parentDepth + 1;
    // Stays usable while the recursion adds folders, because the table holds pointers and not the
    // folders themselves.
    ImageFolder* added = folder.get();
    folders.Add(folder.release());
    const int index = folders.GetCount() - 1;
    if (BuildFolderTree(JoinDiscPath(path, data.name), folders, index)) {
      // If A/B/x.jpg is the only picture, B's call returns 1 for its own file and A's returns 1
      // because of B, so both get the flag.
      added->picturesBelow = 1;
      pictures = 1;
    }
  } while (finder.FindNext());
  return pictures;
}

int MarkSelectedPaths(foundation::Table<int>& selected, PhotoDiscIndex& index) {
  foundation::Table<ImageFolder>& folders = index.Folders();
  selected.RemoveAll();
  selected.ownsItems = 1;
  for (int i = 0; i < folders.GetCount(); ++i) folders.GetAt(i)->onSelectedPath = 0;
  // With root 0, A 1 (parent 0) and A/B 2 (parent 1), selecting only 2 marks 2, 1 and 0 and
  // returns 1.
  for (int i = 0; i < folders.GetCount(); ++i)
    if (folders.GetAt(i)->selected == 1) selected.Add(new int(i));
  for (int n = 0; n < selected.GetCount(); ++n) {
    // Up the parent chain to the root; a damaged chain ends after as many steps as folders.
    int at = *selected.GetAt(n);
    for (int steps = 0; steps <= folders.GetCount() && folders.GetAt(at); ++steps) {
      ImageFolder* folder = folders.GetAt(at);
      folder->onSelectedPath = 1;
      if (at == 0) break;
      at = folder->parent;
    }
  }
  return selected.GetCount();
}

void BuildDiscFolderTable(const std::string& root, PhotoDiscIndex& index) {
  foundation::Table<ImageFolder>& folders = index.Folders();
  folders.RemoveAll();
  auto top = std::make_unique<ImageFolder>();
  top->name = root;
  ImageFolder* rootFolder = top.get();
  folders.Add(top.release());
  if (BuildFolderTree(root, folders, 0)) rootFolder->picturesBelow = 1;
  // Folders with pictures only below them start selected too; the dialog never shows those as
  // kSelected, so its OnOK sets their flag to 0.
  for (int i = 0; i < folders.GetCount(); ++i)
    folders.GetAt(i)->selected = folders.GetAt(i)->picturesBelow ? 1 : 0;
}

}  // namespace model
