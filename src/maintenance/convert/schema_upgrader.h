#pragma once
// The conversion of the previous generation's catalog folder (tables of the current format
// with an older schema, Config MAJOR_VER 0) into the open catalog, table by table, through
// the catalog's own services. Rows keep their IDs; where the schema changed the job converts:
// nested-set trees of folders and categories become parent IDs, the old image-type values
// become the asset column, duplicate keywords are merged, the old keywords field is mapped to
// the current one, and stored thumbnails of photo-disc assets are copied.
//
// The old folder is only read (its tables opened read-only). Both nested-set trees are read
// whole and checked before anything is written: walks that overlap, that enclose nothing
// ("left" not below "right"), that repeat, or that nest deeper than any real tree are
// refused as damaged, and nothing is added.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/services/catalog_converters.h"
#include "maintenance/convert/catalog_converter.h"
#include "xbase/context.h"

namespace catalog {
class CDBTableBase;
}

namespace xbase {
class Table;
}

namespace maintenance::convert {

// Trees of the old catalog nested deeper than this are refused: no real folder or category
// tree was, and a damaged one must not be followed down.
inline constexpr int kMaxNestedDepth = 1000;

// One row of a nested-set tree: its ID, the group it belongs to (folder root or category
// root) and its walk numbers.
struct NestedSetRow {
  std::int64_t id = 0;
  std::int64_t group = 0;
  std::int64_t left = 0;
  std::int64_t right = 0;
};

// The smallest enclosing row of each row of the same group (0 for a row nothing encloses):
// kDbOk, or kDbDamaged when the walks do not form a tree (see the file comment), with the
// offending row's ID in `badRow`.
int NestedSetParents(std::vector<NestedSetRow> rows, std::map<std::int64_t, std::int64_t>& parents,
                     std::int64_t* badRow = nullptr);

class SchemaUpgrader : public catalog::CatalogConversionJob {
 public:
  explicit SchemaUpgrader(const catalog::ConversionJobArgs& args);
  ~SchemaUpgrader() override;

  // kDbOk or the first failure: kDbNoTable (an old table cannot be opened), kDbEngineError
  // (Config unreadable, or the Asset table without COL0000001), kDbOlderVersion and
  // kDbNewerVersion (Config MAJOR_VER below or above 0), kDbDamaged (a nested-set tree that
  // is none), or a service's failure where a step checks it.
  int Run() override;

 private:
  int CheckVersion();
  int CountRows();
  int ReadTrees();
  int FolderRoots();
  int Folders();
  int FileTypes();
  int AssetTypes();
  int LookupItems();
  int Assets();
  int FieldSetJoins();
  int AssetTypeJoins();
  int LookupValues();
  int CategoryRoots();
  int Categories();
  int CategoryMemberships();
  int Thumbnails();

  // The old table of that name, open read-only; null (and kDbNoTable in `rc`) when it cannot
  // be opened.
  xbase::Table* OpenOld(const char* name, int* rc);
  void CloseOld(xbase::Table* table);
  // The catalog's table of the slot, open, keeping the IDs it is given until the job ends.
  int KeepIds(int slot);
  void Unit();

  catalog::ConversionJobArgs args_;
  ConversionParams params_;
  std::string folder_;
  xbase::Context ctx_;
  std::vector<catalog::CDBTableBase*> keeping_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::int64_t thumbRows_ = 0;
  int lastPercent_ = -1;
  std::vector<std::int64_t> photoDiscRoots_;
  std::map<std::string, std::int64_t> keywords_;     // cleaned text -> first LLITEM_ID
  std::map<std::int64_t, std::int64_t> duplicates_;  // LLITEM_ID -> the one that stays
  std::map<std::int64_t, std::int64_t> folderParents_;
  std::map<std::int64_t, std::int64_t> categoryParents_;
  std::map<std::int64_t, std::int64_t> topCategories_;  // old top category -> new top
};

}  // namespace maintenance::convert
