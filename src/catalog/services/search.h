#pragma once
// The catalog's search: which assets satisfy every given criterion (file masks on the name,
// folders, categories, date ranges on one date field, query phrases, a free-text search, a
// fixed set of asset IDs). One CDBSearch serves one request: built, set up, run once by
// DoSearch and destroyed. Stages keep the IDs they accept in memory, and the next stage is
// driven through them into its table's ID tag: a search writes nothing. The last stage's IDs
// are read into asset records, delivered all at once in the caller's collection or in
// batches of kSearchBatchSize to a result queue.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/tables/asset_table.h"
#include "foundation/containers/collection.h"
#include "foundation/util/wildcard.h"
#include "xbase/relation.h"

namespace catalog {

class CDBCatalog;
class CDBConnectionCore;
class CDBTableBase;
class CDBFieldSetLookupTempTable;
class QueryResultQueue;
}  // namespace catalog
namespace xbase {
class Field;
}  // namespace xbase
namespace catalog {
class FolderPathCache;
class FolderRootTypeCache;
struct TextField;

using CDBAssetRecList = foundation::CollectionClass<CDBAssetRec>;

// Search flags.
inline constexpr std::uint16_t kSearchFolderDescendants = 0x0001;
inline constexpr std::uint16_t kSearchCategoryDescendants = 0x0002;
inline constexpr std::uint16_t kSearchAllCategories = 0x0004;
inline constexpr std::uint16_t kSearchUncategorized = 0x0008;
inline constexpr std::uint16_t kSearchText = 0x0010;
inline constexpr std::uint16_t kSearchTextCategories = 0x0020;
inline constexpr std::uint16_t kSearchTextAllWords = 0x0040;
inline constexpr std::uint16_t kSearchTextWholeWords = 0x0080;
inline constexpr std::uint16_t kSearchTextWholeCatalog = 0x0200;
inline constexpr std::uint16_t kSearchNoFolderEntries = 0x0400;
inline constexpr std::uint16_t kSearchTextFolders = 0x0800;

// Records posted to a result queue per batch, and the status of the last batch.
inline constexpr int kSearchBatchSize = 500;
// The record-field mask a search reads unless told otherwise.
inline constexpr std::uint32_t kSearchDefaultMask = 23;

// The batches a search posts are CDBAssetRecList objects: a queue that carries them frees
// what its consumer never took with this.
void DeleteAssetRecList(void* batch);

// Text-search limits: words and fields beyond these are not searched by the engine.
inline constexpr int kMaxSearchWords = 10;
inline constexpr int kMaxSearchTextFields = 18;

class CDBSearch {
 public:
  // `assets` is the Asset table of the connection the search runs on.
  explicit CDBSearch(CDBTableBase* assets);
  CDBSearch(const CDBSearch&) = delete;
  CDBSearch& operator=(const CDBSearch&) = delete;
  ~CDBSearch();

  // Stores the request. `fileMasks` null (not empty) with no other criterion: kDbInvalidArg.
  // With a queue the results go there in batches, else into `results`. kDbNoTable when a
  // catalog table the search needs is missing.
  int Init(const char* fileMasks, const std::int64_t* folderIds, int folderCount,
           const std::int64_t* categoryIds, int categoryCount, const CCalendarDateRange* ranges,
           int rangeCount, std::int64_t dateFieldId, const CDBQueryPhraseRec* phrases,
           int phraseCount, std::uint16_t searchFlags, CDBAssetRecList* results,
           QueryResultQueue* queue);
  // The free-text search; it runs only with kSearchText set. Always kDbOk.
  int InitStringORSearch(const std::string* words, int wordCount, const std::int64_t* fieldIds,
                         int fieldCount, std::int64_t lookupFieldId);
  // The field-set values read into each result, and the asset columns (record-field mask).
  int SetResultFields(const std::int64_t* fieldIds, int count, std::uint32_t mask);
  // Only these assets can be found (a category test of known assets). Once only.
  int SetAssetFilter(const CDBIDVector& assetIds);

  int DoSearch();

  // ----- The pieces of the request, exposed for the query service and tests.
  // Masks of a file-mask text: blanks, ';' and '"' separate; "..." keeps blanks and ';'.
  static std::vector<std::string> SplitFileMasks(const std::string& text);
  // Whether `name` passes one of `masks` (lower-case masks; an empty list passes all).
  static bool MatchFileMasks(const std::vector<std::string>& masks, const std::string& name);
  // Whether `word` is one of the blank- or tab-separated tokens of `text`, regardless of case.
  static bool ContainsWord(const std::string& text, const std::string& word);
  // The range term of a date-time column; "" when both ends are empty.
  static std::string BuildDateTimeRangeExpr(const std::string& column, const DBDateTime& start,
                                            const DBDateTime& end);

  // Whether a column or table name from a catalog row can be pasted into an expression:
  // letters, digits and '_', not starting with a digit.
  static bool IsPlainName(const std::string& name);

  // The filter text built so far (after the date and phrase stages).
  const std::string& FilterText() const { return filter_; }
  // How DoSearch reached the rows, stage by stage ("relation:folders category:ids", say):
  // which tag or ID set drove each stage, or "scan" where a whole table was walked.
  const std::string& Plan() const { return plan_; }
  // Builds the phrase filter into `out` (exposed for tests; DoSearch calls it).
  int BuildPhraseFilter(std::string& out);
  // Builds and registers the date calculation, appending its call to the filter text.
  int BuildDateExpr();

 private:
  struct PhraseField {
    std::string column;  // with its table prefix
    std::string prefix;
    int kind = 0;
    int width = 0;
    std::int64_t id = 0;
  };

  int ResolvePhraseField(const std::string& name, PhraseField& field);
  int BuildPhraseTerm(CDBQueryPhraseRec& phrase, std::string& term);
  int BuildAssetTypeTerm(const CDBQueryPhraseRec& phrase, std::string& term);
  int AddLookupTerm(std::int64_t fieldId, const CDBQueryPhraseRec& phrase);
  // The date ranges as key ranges of the date column's tag, when it has one fit to drive
  // the relation stage; else none.
  void PlanDateWalk(const CDBFieldSetFieldRec& rec);
  // The engine's test of the words on a column: all of them with the all-words flag, else any.
  // `anyWord` asks for any of them whatever the flag (a related row holds only some of an
  // asset's words); with `everyWord` the test names every word, not only the first ten.
  std::string TextSearchExpr(const std::string& column, const std::string& alias,
                             bool anyWord = false, bool everyWord = false) const;

  int RunFileMaskSearch();
  // The masks' road through the name tag, from each of `prefixes` to past it.
  int RunNamePrefixSearch(const std::vector<std::string>& prefixes);
  int CollectFolders();
  // With `directFill` the stage is the last one and delivers what it accepts at once.
  int RunRelationQuery(bool directFill);
  int RunRelationStage(bool directFill);
  int DoCategoryQuery(bool directFill);
  int RunUncategorizedQuery(bool directFill);
  int RunTextSearch();
  // The words over the asset's own text fields (and its side tables'), the first `tested`
  // of them tested as the engine tests them.
  int ScanAssetTexts(const std::vector<TextField>& fields, std::size_t tested,
                     const std::function<bool(const std::string&)>& wordsPass);
  int FillAssetRecList();
  int AddAssetToResults(std::int64_t assetId, int progress, bool seek);
  // Whether the current asset record passes the masks and the folder-entry flag.
  bool RecordPasses();
  // Reads the current asset record (asset `assetId`) into the results.
  int DeliverRecord(std::int64_t assetId, int progress);
  int AddRecord(std::unique_ptr<CDBAssetRec> rec, int progress);
  // The records a last stage held, added in ascending IDs.
  int DeliverHeld(std::vector<std::unique_ptr<CDBAssetRec>>& held);
  // Whether a name passes the request's masks, compiled once for the whole walk.
  bool NamePasses(std::string_view name);
  // Whether a name, folded, begins with `prefix` (folded already).
  bool NameBeginsWith(std::string_view name, std::string_view prefix);
  // Whether a stage that is the last one posts its batches as it finds them, in its own
  // order: only to a queue, whose consumer wants the first rows at once; a list delivered
  // all at once keeps ascending IDs.
  bool Streams() const { return queue_ != nullptr; }
  int PostBatch(int status, int progress);
  int PostFinalBatch(int result);
  void ReleaseCalculations();
  void NotePlan(const char* step) { plan_ += (plan_.empty() ? "" : " ") + std::string(step); }

  CDBTableBase* assets_;
  CDBConnectionCore* core_ = nullptr;
  CDBCatalog* catalog_ = nullptr;
  CDBTableBase *folders_ = nullptr, *categories_ = nullptr, *joinCategory_ = nullptr,
               *lookupValues_ = nullptr, *fileTypes_ = nullptr, *joinAssetType_ = nullptr;

  CDBAssetRecList* results_ = nullptr;
  std::unique_ptr<CDBAssetRecList> ownedResults_;
  // Records a last stage read for a list, held until they can be added in ID order.
  std::vector<std::unique_ptr<CDBAssetRec>>* held_ = nullptr;
  QueryResultQueue* queue_ = nullptr;

  // The IDs a stage accepted, in ascending order once sealed. A stage that did not run is
  // not open, which is not the same as one that found nothing.
  struct IdSet {
    bool open = false;
    std::vector<std::int64_t> ids;
    void Open() {
      open = true;
      ids.clear();
    }
    void Add(std::int64_t id) { ids.push_back(id); }
    void Seal() {
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    bool Contains(std::int64_t id) const { return std::binary_search(ids.begin(), ids.end(), id); }
    std::vector<double> Keys() const { return {ids.begin(), ids.end()}; }
  };

  IdSet folderSet_, stageOneSet_, textSet_, categorySet_;
  std::unique_ptr<IdSet> assetFilter_;
  IdSet* current_ = nullptr;
  std::unique_ptr<CDBFieldSetLookupTempTable> lookupUnion_;
  std::vector<std::unique_ptr<CDBFieldSetLookupTempTable>> lookupPhrases_;

  CDBIDVector folderIds_, categoryIds_;
  std::vector<CCalendarDateRange> ranges_;
  std::int64_t dateFieldId_ = 0;
  std::vector<xbase::Relation::KeyRange> dateRanges_;  // empty: no tag walks the dates
  std::string dateTag_;
  std::vector<CDBQueryPhraseRec> phrases_;
  bool hasFileMaskText_ = false;
  std::string fileMaskText_;
  std::vector<std::string> fileMasks_;
  std::vector<foundation::WildcardPattern> maskPatterns_;
  std::string foldedName_;                   // NamePasses' buffer, kept between names
  const xbase::Field* nameField_ = nullptr;  // the Asset table's NAME, found at its first read
  std::optional<CDBAssetTable::BasicColumns> basicColumns_;  // found at the first record read
  std::vector<std::string> words_;
  std::vector<std::int64_t> textFieldIds_;
  std::int64_t lookupFieldId_ = 0;
  std::uint16_t flags_ = 0;
  bool uncategorizedOnly_ = false;
  bool textSearch_ = false;

  std::vector<std::int64_t> resultFieldIds_;
  std::uint32_t resultMask_ = kSearchDefaultMask;
  std::string filter_;
  std::string plan_;
  std::uint32_t relationNeeds_ = 0;
  std::map<std::int64_t, CDBTableBase*> sideTables_;
  bool calculationsAdded_ = false;
  std::unique_ptr<FolderPathCache> pathCache_;
  std::unique_ptr<FolderRootTypeCache> rootCache_;
  bool initialised_ = false;
};

}  // namespace catalog
