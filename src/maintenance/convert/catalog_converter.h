#pragma once
// The converter of the older product generation's catalog store into the open catalog: one
// folder root per volume of the store's "Local" and "Remote" groups and one folder per folder
// node below it, written through the catalog's own services on the request's connection.
//
// The old catalog was made on another system: its volume and folder paths stay as data (the
// roots are offline until rebound) and its texts, stored in the old code page, become UTF-8.
#include <cstdint>
#include <set>
#include <string>

#include "catalog/services/catalog_converters.h"
#include "maintenance/convert/ddf_store.h"

namespace catalog {
class CDBFolderInterface;
}

namespace maintenance::convert {

// The old catalogs' code page.
inline constexpr const char* kOldCatalogCodePage = "CP950";
// Deeper folder chains are not followed: no path of the old system was that deep, and the
// walk must stay bounded on a damaged store.
inline constexpr int kMaxFolderDepth = 200;

// The catalog IDs a conversion request carries, by their places in the request's record.
struct ConversionParams {
  std::int64_t keywordsField = 0;
  std::int64_t keywordList = 0;
  std::int64_t imageTypeList = 0;
  std::int64_t categoryRoot = 0;
  std::int64_t fieldSetDefinition1 = 0;
  std::int64_t fieldSetDefinition2 = 0;

  static ConversionParams From(const catalog::CDBConvertParamsRec* record);
};

class CatalogConverter : public catalog::CatalogConversionJob {
 public:
  explicit CatalogConverter(const catalog::ConversionJobArgs& args);
  ~CatalogConverter() override;

  // kDbOk, kDbNoCatalog when the store cannot be opened, or the first failure of the
  // catalog's services.
  int Run() override;

  int Open();
  int Close();

  // Where a converted volume or folder went.
  struct Place {
    std::int64_t rootId = 0;
    std::int64_t folderId = 0;
    std::string path;
  };

  int AddVolumeRoot(const DdfNode& volume, Place* place);
  // The chain of folder nodes starting at `node`, below `parent`; depth counts the levels.
  int ConvertFolder(const DdfNode* node, const Place& parent, int depth);
  // The folder of one node below `parent`: kDbOk, kDbExists when it is there already,
  // kDbInvalidArg for a node without a valid parent or parent file list.
  int AddFolderForNode(const DdfNode& node, const Place& parent, Place* place);

 private:
  int ConvertGroup(int type);
  void PostFinal(int code);

  catalog::ConversionJobArgs args_;
  ConversionParams params_;
  catalog::CDBFolderInterface* folders_ = nullptr;
  DdfStore store_;
  // The nodes handled in this pass (by slot, which every node has).
  std::set<int32_t> visited_;
};

}  // namespace maintenance::convert
