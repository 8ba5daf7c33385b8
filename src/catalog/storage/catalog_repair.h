#pragma once
// The check a catalog folder gets once at start-up, before any connection opens its tables,
// with every table to itself: a table file cut short keeps its whole records (and, for the
// asset table, the rows of other tables that named the assets lost go too), a damaged memo
// file is compressed once, keeping every memo that lies whole in it. What was done goes to
// the error log, entry by entry, and to the user once, as notices the client hands on. A
// table whose memo file could not be repaired is opened read-only until the next start.
#include <string>
#include <vector>

namespace catalog {

// The lock file "Catalog.lock" in a catalog folder, held while one process creates or checks
// the catalog there: another process starting on the same folder waits for it, then finds
// the catalog made. The folder is made when missing; where no lock file can be made (a
// read-only folder) nobody can create anything there either, and the lock is not held.
class CatalogStartLock {
 public:
  explicit CatalogStartLock(const std::string& folder);
  ~CatalogStartLock();
  CatalogStartLock(const CatalogStartLock&) = delete;
  CatalogStartLock& operator=(const CatalogStartLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Runs the check over the ".dbf" files of `folder` (ending in '/'). A table another process
// holds is passed over: that process checked it when it started.
void RepairCatalogAtStart(const std::string& folder);

// Whether the table at `dbfPath` is to be opened read-only (its repair failed).
bool TableHeldReadOnly(const std::string& dbfPath);
// Marks a table read-only for the rest of the process.
void HoldTableReadOnly(const std::string& dbfPath);

// A write the disk had no room for, in the catalog at `folder`: from now on the process
// catalogues nothing (CatalogDiskFull answers true) and the user is told once.
void NoteDiskFull(const std::string& folder);
bool CatalogDiskFull();

// Texts for the user, each handed out once.
void PostCatalogNotice(std::string text);
std::vector<std::string> TakeCatalogNotices();

// The text of string `id` with each "%s" replaced by the next of `args`.
std::string FillText(unsigned id, const std::vector<std::string>& args);

}  // namespace catalog
