#pragma once
// The converter of the older product generation's catalog store into the open catalog: one
// folder root per volume of the store's "Local" and "Remote" groups, one folder per folder
// node below it, one asset per folder and per file, a file type for each extension the
// catalog lacks, and the files' keywords as items of the keyword list, all written through
// the catalog's own services on the request's connection.
//
// The old catalog was made on another system: its volume and folder paths stay as data (the
// roots are offline until rebound) and its texts, stored in the old code page, become UTF-8.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "catalog/services/catalog_converters.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "maintenance/convert/ddf_store.h"

namespace catalog {
class CDBAssetInterface;
class CDBAssetPathTempTable;
class CDBFolderInterface;
}  // namespace catalog

namespace maintenance::convert {

// The old catalogs' code page.
inline constexpr const char* kOldCatalogCodePage = "CP950";
// Deeper folder chains are not followed: no path of the old system was that deep, and the
// walk must stay bounded on a damaged store.
inline constexpr int kMaxFolderDepth = 200;

// Strings of the conversion's messages.
inline constexpr unsigned kTextConvertingCatalog = 22624;
inline constexpr unsigned kTextConvertingExtended = 22623;
inline constexpr unsigned kTextDamagedEntries = 22625;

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

// A message of a conversion on its request's queue: a status text and, on the final message,
// the collected lines. Queues of text lists carry it as their record; other queues get no
// data. False when the queue refused it.
bool PostConversionMessage(catalog::QueryResultQueue* queue, const std::string& text, int status,
                           int percent);

class CatalogConverter : public catalog::CatalogConversionJob {
 public:
  explicit CatalogConverter(const catalog::ConversionJobArgs& args);
  // The first stage of the previous catalog's reader: file dates become local time, progress
  // runs to 50, no final message is posted (neither on success nor on failure), and each new
  // file asset's upper-cased full path is recorded in `registry`.
  CatalogConverter(const catalog::ConversionJobArgs& args,
                   catalog::CDBAssetPathTempTable* registry);
  ~CatalogConverter() override;

  // kDbOk, kDbNoCatalog when the store cannot be opened, or the first failure of the
  // catalog's services.
  int Run() override;
  // The files of one photo disc's volume (found by the label key made from the disc name)
  // into a "PhotoDisc" root: kDbOk, kDbNoCatalog, kDbEngineError when the store has no such
  // volume, or the services' failure.
  int ConvertPhotoDisc(const std::string& discId, const std::string& discName);

  int Open();
  int Close();

  // Where a converted volume or folder went.
  struct Place {
    std::int64_t rootId = 0;
    std::int64_t folderId = 0;
    std::string path;
  };

  int AddVolumeRoot(const DdfNode& volume, Place* place);
  // Whether the folder holds an asset of that name already; an asset this run added there.
  bool HasAsset(std::int64_t folderId, const std::string& name);
  void NoteAdded(std::int64_t folderId, const std::string& name);
  // The chain of folder nodes starting at `node`, below `parent`; depth counts the levels.
  int ConvertFolder(const DdfNode* node, const Place& parent, int depth);
  // The folder of one node below `parent`: kDbOk, kDbExists when it is there already,
  // kDbInvalidArg for a node without a valid parent or parent file list.
  int AddFolderForNode(const DdfNode& node, const Place& parent, Place* place);
  // The asset that stands for a folder (named in UTF-8) in its parent folder.
  int AddFolderAsset(const DdfFileRecord& entry, const std::string& name, std::int64_t parentFolder,
                     bool dated);
  // Every file of the node's list into `folder`.
  int ConvertFiles(const DdfNode& node, const Place& folder);
  int ConvertFile(const DdfFileRecord& file, const Place& folder);
  int GetFileTypeId(const std::string& extension, std::int64_t* id);
  // The image-type list's item for an image-type code; 0 when the list has none.
  std::int64_t GetImageTypeId(int code);
  // The keyword items of a text of words into the keywords value of `values`.
  int SetKeywords(const std::string& text, catalog::FieldValueSet& values);

  // File entries of the lists converted that were left out as damaged.
  int DamagedEntries() const { return damaged_; }

 private:
  int ConvertGroup(int type);
  void Count(const DdfNode* first);
  void Progress();
  void PostFinal(int code);
  void PrepareFieldSets();
  int LoadKeywords();

  catalog::ConversionJobArgs args_;
  ConversionParams params_;
  catalog::CDBAssetPathTempTable* registry_ = nullptr;
  bool firstStage_ = false;
  bool photoDisc_ = false;
  catalog::CDBFolderInterface* folders_ = nullptr;
  catalog::CDBAssetInterface* assets_ = nullptr;
  DdfStore store_;
  // The nodes handled in this pass (by slot, which every node has).
  std::set<int32_t> visited_;
  // The records reused for every file and every folder asset, each with its keywords value.
  catalog::CDBAssetRec fileAsset_;
  catalog::CDBAssetRec folderAsset_;
  std::unordered_map<std::string, std::int64_t> fileTypes_;  // upper-case extension -> ID
  std::map<int, std::int64_t> imageTypes_;                   // code -> item ID
  // The keyword list's items by their upper-cased value, read once per run.
  std::unordered_map<std::string, std::int64_t> keywords_;
  bool keywordsLoaded_ = false;
  // The folders this run made, each with the names of the assets it added there: in such a
  // folder nothing but this run's assets can be, so whether a name is there already needs no
  // look-up in the catalog.
  std::unordered_map<std::int64_t, std::unordered_set<std::string>> madeFolders_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  int damaged_ = 0;
};

}  // namespace maintenance::convert
