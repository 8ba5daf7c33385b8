#pragma once
// The table files of a catalog folder as a backup of the catalog sees them: ".cdx", ".dbf",
// ".fpt" and ".bin" files (any letter case), of which those named "thumb..." but not
// "thumbdefn..." hold thumbnails and every other one is a catalog file.
#include <string>
#include <vector>

namespace catalog {

struct CatalogFile {
  std::string name;
  double size = 0;
  bool thumbnail = false;
};

bool IsCatalogTableFile(const std::string& name);
bool IsThumbnailTableFile(const std::string& name);
// The table files (regular files only) of `folder` in name order; kDbNotFound when the
// folder cannot be read.
int ListCatalogFiles(const std::string& folder, std::vector<CatalogFile>& out);

}  // namespace catalog
