#pragma once
// What the catalog has to tell the user, outside any request: the repairs it made when it
// opened, and a disk that ran out of room.
#include <string>
#include <vector>

namespace catalog {

// The texts for the user, each handed out once.
std::vector<std::string> DBTakeCatalogNotices();
// True once a catalog write found no room left on the disk: nothing is catalogued any more.
bool DBCatalogDiskFull();

}  // namespace catalog
