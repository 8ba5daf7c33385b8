#pragma once
// A seeded catalog for searches and the same catalog held in memory. Generate writes a real
// catalog through the storage layer (folders four deep, a category tree, dates, memo text,
// keywords, two asset types that share a file type, UTF-8 names) and reads every asset
// back into the model; Expected answers a request from the model alone, so a search can
// be checked against it as a set of asset IDs. RandomRequest draws requests over every
// criterion and flag. Tests and benchmarks share it.
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalog/services/connection.h"
#include "catalog/services/search.h"
#include "catalog/storage/calendar_date_range.h"
#include "catalog/storage/records.h"

namespace catalog::searchgen {

struct ModelAsset {
  std::int64_t id = 0, folderId = 0, fileTypeId = 0;
  std::int32_t crc = 0;
  std::string name, caption, notes;
  DBDateTime exifDate;
  std::set<std::int64_t> categories, keywords;
};

struct SearchModel {
  std::map<std::int64_t, ModelAsset> assets;
  std::map<std::int64_t, std::int64_t> folderParent;    // folder → parent (0 at the top)
  std::map<std::int64_t, std::string> folderName;       // as the Folder table holds it
  std::map<std::int64_t, std::int64_t> categoryParent;  // category → parent (0 for a root)
  std::map<std::int64_t, std::string> categoryName;
  std::map<std::int64_t, std::string> keywordValue;  // item → text
  std::map<std::int64_t, std::set<std::int64_t>> assetTypesOfFileType;
  std::vector<std::int64_t> fileTypes;   // the file types assets are given
  std::vector<std::int64_t> assetTypes;  // the two asset types made
  std::int64_t exifFieldId = 0, captionFieldId = 0, notesFieldId = 0, keywordFieldId = 0;
  std::vector<std::string> vocabulary;  // words the texts are made of

  std::set<std::int64_t> FolderTree(std::int64_t folder) const;
  std::set<std::int64_t> CategoryTree(std::int64_t category) const;
};

// One request of the search, as the query service passes it.
struct SearchRequest {
  std::optional<std::string> masks;  // none: a null mask text
  std::vector<std::int64_t> folders, categories;
  std::vector<CCalendarDateRange> ranges;
  std::int64_t dateFieldId = 0;
  std::vector<CDBQueryPhraseRec> phrases;
  std::vector<std::string> words;
  std::vector<std::int64_t> textFields;
  std::int64_t lookupFieldId = 0;
  std::uint16_t flags = 0;

  std::string Describe() const;
};

struct GenerateOptions {
  unsigned seed = 1;
  int assets = 3000;
  int folderFanOut = 3;  // folders per folder, four levels deep
  bool keywords = true;
};

// Writes the catalog into the connected catalog of `conn`; 1013 or the first failure.
int Generate(CDBConnection& conn, const GenerateOptions& options, SearchModel& model);

// The asset IDs a request finds, from the model. `rc` receives the result code the search
// must answer (1013, or 1030 for a request without a criterion).
std::set<std::int64_t> Expected(const SearchModel& model, const SearchRequest& request, int& rc);

SearchRequest RandomRequest(const SearchModel& model, std::mt19937& rng);

// How a request is run and what its run tells besides the IDs.
struct SearchRun {
  bool queued = false;  // the results in batches through a result queue to a consumer thread
  std::string plan;     // out: CDBSearch::Plan()
  std::vector<std::pair<int, int>> batches;  // out, queued: each message's size and progress
  bool ascending = true;                     // out, not queued: the list came in ascending IDs
};

// Runs the request through CDBSearch on `conn` into a set of IDs; `rc` its result code.
std::set<std::int64_t> RunSearch(CDBConnection& conn, const SearchRequest& request, int& rc,
                                 SearchRun* run = nullptr);
// As RunSearch into a list, answering only how many assets it holds: a benchmark times the
// search, not a set made of its IDs.
std::size_t CountSearch(CDBConnection& conn, const SearchRequest& request, int& rc);

}  // namespace catalog::searchgen
