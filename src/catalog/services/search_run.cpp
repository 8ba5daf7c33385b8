// Running a search: the three roads, the stages of the general road and the delivery of
// the results.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

#include "catalog/services/field_set_interface.h"
#include "catalog/services/search.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/folder_caches.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/temp_tables.h"
#include "platform/text_case.h"
#include "xbase/context.h"
#include "xbase/index.h"
#include "xbase/relation.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr std::int64_t kFolderEntryFileType = 1;
constexpr std::uint32_t kRootTypeBit = 1u << 29;
constexpr std::uint32_t kFullPathBit = 1u << 30;

using xbase::RelationMissing;
using xbase::RelationType;

// The ASSET_ID of every row a relation set walks; `each` answers a result code.
template <class Each>
int WalkRelation(CDBTableBase* owner, xbase::Relation& rel, Each each) {
  int rc = rel.Top();
  for (; rc == xbase::kSuccess; rc = rel.Skip(1))
    if (const int r = each(); r != kDbOk) return r;
  if (rc == xbase::kEof || rc == xbase::kBof) return kDbOk;
  return owner->MapResult(rc);
}

// As WalkRelation, each row handed over the moment the set finds it (no sort applies).
template <class Each>
int StreamRelation(CDBTableBase* owner, xbase::Relation& rel, Each each) {
  int result = kDbOk;
  const int rc = rel.Stream([&] {
    result = each();
    return result == kDbOk;
  });
  if (result != kDbOk) return result;
  return rc < 0 ? owner->MapResult(rc) : kDbOk;
}

int SlaveResult(CDBTableBase* owner, int handle) {
  return handle < 0 ? owner->MapResult(handle) : kDbOk;
}

// The set reaches its master only through the IDs of an earlier stage, by the master's tag
// on the column that holds them: far fewer records than a walk of the whole master.
template <class Ids>
int DriveBy(CDBTableBase* owner, xbase::Relation& rel, const Ids& ids, const char* tag) {
  const int rc = rel.SetMasterDriver(ids.Keys(), tag);
  return rc < 0 ? owner->MapResult(rc) : kDbOk;
}

constexpr const char* kAssetFolderTag = "F_ID_TAG";
constexpr const char* kJoinAssetTag = "ASS_ID_TAG";
constexpr const char* kJoinCategoryTag = "CAT_ID_TAG";

}  // namespace

// The text of one field a text search reads.
struct TextField {
  CDBFieldSetFieldRec rec;
  CDBTableBase* table = nullptr;  // the Asset table or the side table holding the column
  std::string alias;              // "" for the Asset table
};

int CDBSearch::DoSearch() {
  if (!initialised_) return kDbInvalidArg;
  core_->LogTime("CDBSearch::DoSearch", "Search Do Start");
  const bool noFolders = folderIds_.GetCount() == 0, noCategories = categoryIds_.GetCount() == 0;
  const bool onlyMasks =
      ranges_.empty() && phrases_.empty() && !uncategorizedOnly_ && !textSearch_ && !assetFilter_;
  if (!fileMaskText_.empty() && noFolders && noCategories && onlyMasks) {
    const int rc = RunFileMaskSearch();
    core_->LogTime("CDBSearch::DoSearch", "End of DoSearch(), only doing FileMask search");
    return rc;
  }
  if (fileMaskText_.empty() && noFolders && !noCategories && onlyMasks) {
    const int rc = DoCategoryQuery(true);
    core_->LogTime("CDBSearch::DoSearch", "End of DoCategoryQuery(), only doing Category search");
    return rc;
  }
  int rc = CollectFolders();
  if (rc == kDbOk) rc = BuildDateExpr();
  if (rc == kDbOk && !phrases_.empty()) {
    std::string phraseFilter;
    rc = BuildPhraseFilter(phraseFilter);
    if (rc == kDbOk && !phraseFilter.empty()) {
      if (!filter_.empty()) filter_ += " .AND. ";
      filter_ += phraseFilter;
    }
  }
  // The plan: the folders' tag drives the relation stage when there are folders; else the
  // category links, read first, drive it through the asset IDs they give; else the asset
  // filter; the whole Asset table is walked only when no term has an index.
  const bool relationStage = !filter_.empty() || !lookupPhrases_.empty() || folderSet_.open;
  const bool categoriesFirst =
      rc == kDbOk && relationStage && !folderSet_.open && !noCategories && !uncategorizedOnly_;
  if (assetFilter_) current_ = assetFilter_.get();
  if (categoriesFirst) rc = DoCategoryQuery(false);
  // The relation stage delivers its assets itself when nothing comes after it.
  const bool relationLast =
      (noCategories || categoriesFirst) && !uncategorizedOnly_ && !textSearch_;
  bool delivered = false;
  if (rc == kDbOk && relationStage) {
    rc = RunRelationQuery(relationLast);
    delivered = relationLast;
  }
  // So does the category stage after it, unless words are still to be tested: its first
  // batch leaves while it walks, in its driver's order, the earlier assets' ascending IDs.
  if (rc == kDbOk && !categoriesFirst && (!noCategories || uncategorizedOnly_)) {
    rc = uncategorizedOnly_ ? RunUncategorizedQuery(!textSearch_) : DoCategoryQuery(!textSearch_);
    delivered = !textSearch_;
  }
  if (rc == kDbOk && textSearch_) {
    textSet_.Open();
    rc = RunTextSearch();
    textSet_.Seal();
    current_ = &textSet_;
  }
  core_->LogTime("CDBSearch::DoSearch", "Search just before FillAssetRecList");
  if (rc == kDbOk && current_->open && !delivered) rc = FillAssetRecList();
  // Every relation is gone by now; the calculations go on every path, so that a failed
  // search leaves none behind on the connection.
  ReleaseCalculations();
  core_->LogTime("CDBSearch::DoSearch", "Search Do End");
  return rc;
}

// ---------------------------------------------------------------- delivery

int CDBSearch::PostBatch(int status, int progress) {
  CDBAssetRecList* batch = ownedResults_.get();
  if (queue_->Insert(batch, status, progress) == 0) {
    ownedResults_.reset();
    results_ = nullptr;
    return kDbCancelled;
  }
  ownedResults_.release();
  ownedResults_ = std::make_unique<CDBAssetRecList>();
  results_ = ownedResults_.get();
  return kDbOk;
}

int CDBSearch::PostFinalBatch(int result) {
  if (!queue_) return result;
  // A failed search ends with its failure as the status: a consumer must not take a
  // partial list for a complete one.
  if (!ownedResults_) ownedResults_ = std::make_unique<CDBAssetRecList>();
  const int status = result == kDbOk ? kQueryStatusDone : result;
  if (queue_->Insert(ownedResults_.get(), status, 100) == 0) {
    ownedResults_.reset();
    results_ = nullptr;
    return result == kDbOk ? kDbCancelled : result;
  }
  ownedResults_.release();
  results_ = nullptr;
  return result;
}

int CDBSearch::AddRecord(std::unique_ptr<CDBAssetRec> rec, int progress) {
  if (held_) {
    held_->push_back(std::move(rec));
    return kDbOk;
  }
  if (!results_) return kDbCancelled;
  // A request cancelled while this batch fills stops here, not after the batch is read.
  if (queue_ && queue_->Refuses()) return kDbCancelled;
  if (results_->Add(rec->id, rec.get())) rec.release();
  if (queue_ && results_->GetCount() >= kSearchBatchSize) return PostBatch(0, progress);
  return kDbOk;
}

int CDBSearch::AddAssetToResults(std::int64_t assetId, int progress, bool seek) {
  if (seek)
    if (const int rc = static_cast<CDBAssetTable*>(assets_)->SeekAsset(assetId); rc != kDbOk)
      return rc;
  return RecordPasses() ? DeliverRecord(assetId, progress) : kDbOk;
}

bool CDBSearch::RecordPasses() {
  // The name and the file type decide before anything else is read; without masks the
  // name decides nothing. The column is read in place, without a copy.
  if (!maskPatterns_.empty()) {
    if (!nameField_) nameField_ = assets_->GetField("NAME");
    const std::string_view raw = nameField_ ? nameField_->Raw() : std::string_view();
    // Names that are not UTF-8 are stored escaped; masks are matched against the real name.
    if (raw.starts_with(folder_path::kEscapedNameMark)) {
      if (!NamePasses(folder_path::NativeFileName(nameField_->Trimmed()))) return false;
    } else if (!NamePasses(raw)) {
      return false;
    }
  }
  return !(flags_ & kSearchNoFolderEntries) ||
         assets_->GetInt64("FILE_TP_ID") != kFolderEntryFileType;
}

int CDBSearch::DeliverRecord(std::int64_t assetId, int progress) {
  auto* assets = static_cast<CDBAssetTable*>(assets_);
  auto rec = std::make_unique<CDBAssetRec>();
  CDBIDVector fieldIds;
  if (!resultFieldIds_.empty()) {
    fieldIds.AddArray(resultFieldIds_.data(), int(resultFieldIds_.size()));
    rec->fieldValues = std::make_unique<FieldValueSet>();
    if (const int rc = InitFields(catalog_, *rec->fieldValues, fieldIds); rc != kDbOk) return rc;
  }
  const std::uint32_t mask = resultMask_ & ~(kRootTypeBit | kFullPathBit);
  if (mask == kSearchDefaultMask && fieldIds.GetCount() == 0) {
    // The columns a list shows are the basic ones: found once for the whole search, not
    // by name for every record.
    if (!basicColumns_) basicColumns_ = assets->FindBasicColumns();
    if (const int rc = assets->ReadBasic(*rec, *basicColumns_); rc != kDbOk) return rc;
    rec->columnMask |= mask;
  } else if (const int rc = assets->GetRecord(
                 assetId, mask, fieldIds.GetCount() ? &fieldIds : nullptr, *rec, false);
             rc != kDbOk) {
    return rc;
  }
  if (rec->id == 0) rec->id = assetId;
  if (resultMask_ & kFullPathBit) {
    if (!pathCache_) pathCache_ = std::make_unique<FolderPathCache>(core_);
    if (const int rc = pathCache_->FillAssetPath(*rec); rc != kDbOk) return rc;
  }
  if (resultMask_ & kRootTypeBit) {
    if (!rootCache_) rootCache_ = std::make_unique<FolderRootTypeCache>(core_);
    if (const int rc = rootCache_->FillAssetRemovable(*rec); rc != kDbOk) return rc;
  }
  return AddRecord(std::move(rec), progress);
}

// ---------------------------------------------------------------- file-mask road

namespace {

// The fixed beginnings of the masks as the name tag holds names (folded, ASCII only: a
// folded ASCII byte is a character of its own), each once and none inside another; none
// when a mask can match a name whatever it begins with. A name stored escaped (not UTF-8)
// is matched by its real name, so those names are walked too, by their mark.
std::vector<std::string> NamePrefixes(const std::vector<std::string>& foldedMasks,
                                      std::size_t keyBytes) {
  std::vector<std::string> out;
  for (const std::string& mask : foldedMasks) {
    // A mask without a star matches anywhere in a name.
    if (mask.find('*') == std::string::npos) return {};
    std::size_t n = 0;
    while (n < mask.size() && n < keyBytes &&
           std::string_view("*?[\\ ").find(mask[n]) == std::string_view::npos &&
           static_cast<unsigned char>(mask[n]) < 0x80)
      ++n;
    if (n == 0) return {};
    out.push_back(mask.substr(0, n));
  }
  if (out.empty()) return {};
  const std::string mark = platform::FoldCase(folder_path::kEscapedNameMark);
  if (mark.empty() || mark.size() > keyBytes) return {};
  out.push_back(mark);
  std::sort(out.begin(), out.end());
  std::vector<std::string> kept;
  for (std::string& p : out)
    if (kept.empty() || !p.starts_with(kept.back())) kept.push_back(std::move(p));
  return kept;
}

}  // namespace

int CDBSearch::RunFileMaskSearch() {
  xbase::Table* t = assets_->GetDataHandle();
  if (!t) return PostFinalBatch(kDbNotOpen);
  xbase::Tag* nameTag = t->GetTag(CDBAssetTable::kNameTag);
  const std::vector<std::string> prefixes =
      nameTag
          ? NamePrefixes(fileMasks_,
                         std::size_t(std::min(nameTag->KeyLength(), CDBAssetTable::kNameKeyChars)))
          : std::vector<std::string>();
  if (!prefixes.empty()) return RunNamePrefixSearch(prefixes);
  NotePlan("masks:scan");
  // Every name is read: in the order the records lie, the cheapest walk there is, without
  // a tag. A list delivered at once gets them in ascending IDs.
  if (t->SelectTag("") != 0) return PostFinalBatch(kDbNoTag);
  std::vector<std::unique_ptr<CDBAssetRec>> held;
  if (!Streams()) held_ = &held;
  const std::int64_t count = std::max<std::int64_t>(1, t->RecCount());
  int result = kDbOk;
  int rc = t->Top();
  for (; rc == xbase::kSuccess && result == kDbOk; rc = t->Skip(1)) {
    // Most records fail the masks: their ID is never read.
    if (t->Deleted() || !RecordPasses()) continue;
    const std::int64_t recno = t->RecNo();
    result = DeliverRecord(assets_->GetInt64("ASSET_ID"), int(100 * recno / count));
    // Reading a record may move the table (its folder, its categories): stand on it again.
    if (t->RecNo() != recno || t->SelectedTag()) {
      t->SelectTag("");
      t->Go(recno);
    }
  }
  held_ = nullptr;
  if (result == kDbOk && rc != xbase::kEof && rc != xbase::kSuccess)
    result = assets_->MapResult(rc);
  if (result == kDbOk) result = DeliverHeld(held);
  return PostFinalBatch(result);
}

int CDBSearch::DeliverHeld(std::vector<std::unique_ptr<CDBAssetRec>>& held) {
  // Sorted by their IDs alone, side by side: the records themselves are not visited again.
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(held.size());
  for (std::size_t i = 0; i < held.size(); ++i) order.emplace_back(held[i]->id, i);
  std::sort(order.begin(), order.end());
  int result = kDbOk;
  for (const auto& [id, i] : order)
    if (result == kDbOk) result = AddRecord(std::move(held[i]), 100);
  held.clear();
  return result;
}

int CDBSearch::RunNamePrefixSearch(const std::vector<std::string>& prefixes) {
  NotePlan("masks:name");
  xbase::Table* t = assets_->GetDataHandle();
  nameField_ = assets_->GetField("NAME");
  // The names come in the tag's order: a list delivered at once gets them in ascending IDs.
  std::vector<std::unique_ptr<CDBAssetRec>> held;
  if (!Streams()) held_ = &held;
  int result = kDbOk;
  for (std::size_t i = 0; i < prefixes.size() && result == kDbOk; ++i) {
    const std::string& prefix = prefixes[i];
    const int progress = int(100 * i / prefixes.size());
    if (t->SelectTag(CDBAssetTable::kNameTag) != 0) {
      result = kDbNoTag;
      break;
    }
    // After the seek the walk steps along the tag while the names begin with the prefix:
    // the keys that do lie together, and a name is folded as the tag folds it.
    const auto next = [&] {
      if (!nameField_) return t->SeekNext(prefix);
      const int r = t->Skip(1);
      return r == xbase::kSuccess && !NameBeginsWith(nameField_->Raw(), prefix) ? xbase::kEof : r;
    };
    int rc = t->Seek(prefix);
    for (; rc == xbase::kSuccess && result == kDbOk; rc = next()) {
      if (t->Deleted() || !RecordPasses()) continue;
      const std::int64_t recno = t->RecNo();
      result = DeliverRecord(assets_->GetInt64("ASSET_ID"), progress);
      // Reading a record may move the table: the walk goes on from this record's key.
      if (t->RecNo() != recno || !t->SelectedTag() ||
          t->SelectedTag()->Name() != CDBAssetTable::kNameTag) {
        t->SelectTag(CDBAssetTable::kNameTag);
        t->Go(recno);
      }
    }
    if (result == kDbOk && rc != xbase::kEof && rc != xbase::kAfter && rc != xbase::kSuccess)
      result = assets_->MapResult(rc);
  }
  held_ = nullptr;
  if (result == kDbOk) result = DeliverHeld(held);
  return PostFinalBatch(result);
}

// ---------------------------------------------------------------- stages

int CDBSearch::CollectFolders() {
  if (folderIds_.GetCount() == 0) return kDbOk;
  folderSet_.Open();
  if (!(flags_ & kSearchFolderDescendants)) {
    folderSet_.ids = folderIds_.Ids();
    folderSet_.Seal();
    return kDbOk;
  }
  auto* folders = static_cast<CDBFolderTable*>(folders_);
  for (const std::int64_t id : folderIds_.Ids()) {
    CDBIDVector tree;
    if (const int rc = folders->GetChildren(id, tree); rc != kDbOk) return rc;
    folderSet_.ids.insert(folderSet_.ids.end(), tree.Ids().begin(), tree.Ids().end());
  }
  folderSet_.Seal();
  return kDbOk;
}

int CDBSearch::RunRelationQuery(bool directFill) {
  const auto finish = [&](int rc) { return directFill ? PostFinalBatch(rc) : rc; };
  // A last stage that fills a list reads each record once, where the walk stands on it,
  // and the list gets them in ascending IDs once the walk is done.
  std::vector<std::unique_ptr<CDBAssetRec>> held;
  if (directFill && !Streams()) held_ = &held;
  int rc = RunRelationStage(directFill);
  held_ = nullptr;
  if (!directFill) stageOneSet_.Seal();
  if (rc == kDbOk) rc = DeliverHeld(held);
  return finish(rc);
}

int CDBSearch::RunRelationStage(bool directFill) {
  // The assets of an earlier stage, or of the asset filter standing in for it.
  const IdSet* earlier = current_ && current_->open ? current_ : nullptr;
  current_ = &stageOneSet_;
  stageOneSet_.Open();
  xbase::Table* master = assets_->GetDataHandle();
  if (!master) return kDbNotOpen;
  master->SelectTag(kIdTag);
  xbase::Relation rel(*master);
  int rc = kDbOk;
  const auto slave = [&](int parent, CDBTableBase* table, const char* expr, const char* tag,
                         RelationType type, RelationMissing missing) {
    if (rc != kDbOk) return -1;
    xbase::Table* h = table->GetDataHandle();
    if (!h) {
      rc = kDbNotOpen;
      return -1;
    }
    const int handle = rel.AddSlave(parent, *h, expr, tag, type, missing);
    rc = SlaveResult(assets_, handle);
    return handle;
  };
  std::string filter = filter_;
  const bool lookups = !lookupPhrases_.empty();
  if (lookups) {
    const int lv = slave(-1, lookupValues_, "ASSET_ID", "ASS_ID_TAG", RelationType::kScan,
                         RelationMissing::kSkip);
    slave(lv, lookupUnion_.get(), "FSF_LLI_CB", "FSFLLVITAG", RelationType::kExact,
          RelationMissing::kSkip);
    for (auto& phrase : lookupPhrases_)
      slave(lv, phrase.get(), "FSF_LLI_CB", "FSFLLVITAG", RelationType::kExact,
            RelationMissing::kBlank);
    if (!filter.empty()) filter += " .AND. ";
    filter += "(ASSET_ID = " + lookupValues_->GetDataHandle()->Alias() + "->ASSET_ID)";
  }
  if (relationNeeds_ & 0x01)
    slave(-1, fileTypes_, "FILE_TP_ID", kIdTag, RelationType::kExact, RelationMissing::kSkip);
  for (const auto& [id, side] : sideTables_)
    slave(-1, side, "ASSET_ID", kIdTag, RelationType::kExact, RelationMissing::kBlank);
  if (rc != kDbOk) return rc;
  // The folders drive the walk and the earlier assets are a test of each asset, or these
  // drive it alone.
  if (folderSet_.open) {
    rc = DriveBy(assets_, rel, folderSet_, kAssetFolderTag);
    if (earlier)
      rel.SetMasterFilter([&] { return earlier->Contains(assets_->GetInt64("ASSET_ID")); });
    NotePlan("relation:folders");
  } else if (earlier) {
    rc = DriveBy(assets_, rel, *earlier, kIdTag);
    NotePlan("relation:ids");
  } else if (!dateRanges_.empty()) {
    // The dates' tag, sought at each range and walked to its end: only assets in range.
    if (const int d = rel.SetMasterRanges(dateRanges_, dateTag_); d < 0) rc = assets_->MapResult(d);
    NotePlan("relation:dates");
  } else {
    NotePlan("relation:scan");
  }
  if (rc != kDbOk) return rc;
  if (!filter.empty()) {
    if (const int q = rel.SetQuery(filter); q != 0) return assets_->MapResult(q);
  }
  std::int64_t previous = 0;
  std::unordered_set<std::int64_t> delivered;
  rc = StreamRelation(assets_, rel, [&]() -> int {
    if (master->Deleted()) return kDbOk;
    if (lookups && lookupValues_->GetDataHandle()->Deleted()) return kDbOk;
    const std::int64_t id = assets_->GetInt64("ASSET_ID");
    if (lookups) {
      if (id != previous)
        for (auto& p : lookupPhrases_) p->matches = 0;
      previous = id;
      bool all = true;
      for (auto& p : lookupPhrases_) {
        xbase::Table* h = p->GetDataHandle();
        if (h && !h->Eof() && p->GetInt64("LLITEM_ID") > 0) ++p->matches;
        const std::int64_t rows = h ? h->RecCount() : 0;
        all = all && ((p->mode & 1) ? p->matches >= rows : p->matches > 0);
      }
      if (!all) return kDbOk;
    }
    if (!directFill) {
      stageOneSet_.Add(id);
      return kDbOk;
    }
    // An asset with several lookup rows passes on more than one of them; without lookup
    // rows each asset comes once.
    if (lookups && !delivered.insert(id).second) return kDbOk;
    return AddAssetToResults(id, int(100 * rel.StreamProgress()), false);
  });
  return rc;
}

int CDBSearch::DoCategoryQuery(bool directFill) {
  const auto finish = [&](int rc) { return directFill ? PostFinalBatch(rc) : rc; };
  // Only the assets of the earlier stage, or of the asset filter standing in for it.
  const IdSet* earlier = current_ && current_->open ? current_ : nullptr;
  current_ = &categorySet_;
  categorySet_.Open();
  IdSet work;
  work.Open();
  std::vector<IdSet> groups;
  const bool all = flags_ & kSearchAllCategories;
  if (!(flags_ & kSearchCategoryDescendants)) {
    work.ids = categoryIds_.Ids();
  } else {
    auto* categories = static_cast<CDBCategoryTable*>(categories_);
    for (const std::int64_t id : categoryIds_.Ids()) {
      CDBIDVector tree;
      if (const int rc = categories->CollectSubtreeIDs(id, tree); rc != kDbOk) return finish(rc);
      work.ids.insert(work.ids.end(), tree.Ids().begin(), tree.Ids().end());
      if (!all) continue;
      IdSet& group = groups.emplace_back();
      group.Open();
      group.ids = tree.Ids();
      group.Seal();
    }
  }
  work.Seal();
  xbase::Table* master = joinCategory_->GetDataHandle();
  xbase::Table* assetHandle = assets_->GetDataHandle();
  if (!master || !assetHandle) return finish(kDbNotOpen);
  if (master->SelectTag("ASS_ID_TAG") != 0) return finish(kDbNoTag);
  xbase::Relation rel(*master);
  // The asset's record is read only to deliver it here. A stage that only collects IDs
  // leaves that to the next one, which reads each asset it keeps and leaves out a deleted
  // or missing one as this one would.
  int rc =
      directFill ? SlaveResult(assets_, rel.AddSlave(-1, *assetHandle, "ASSET_ID", kIdTag)) : kDbOk;
  // With every category asked for, the rows of one asset must come together: through the
  // earlier stage's IDs they do; through the categories they are sorted by asset. With any
  // of them an asset passes on its first row, and the rows are handed over as found unless
  // a list delivered at once wants ascending IDs.
  const bool sorted = !earlier && (all || (directFill && !Streams()));
  if (rc == kDbOk && earlier) {
    rc = DriveBy(assets_, rel, *earlier, kJoinAssetTag);
    rel.SetMasterFilter([&] { return work.Contains(joinCategory_->GetInt64("CAT_ID")); });
    NotePlan("category:ids");
  } else if (rc == kDbOk) {
    rc = DriveBy(assets_, rel, work, kJoinCategoryTag);
    NotePlan("category:categories");
    if (rc == kDbOk && sorted && rel.SetSort("ASSET_ID") != 0) rc = kDbEngineError;
  }
  if (rc != kDbOk) return finish(rc);
  const std::int64_t count = sorted ? std::max<std::int64_t>(1, rel.Count()) : 0;
  const std::int64_t wanted = std::int64_t(work.ids.size());
  std::int64_t step = 0, current = 0;
  std::vector<std::int64_t> categoriesOfAsset;
  // Only a stage that delivers must remember whom it delivered; collected IDs are made
  // unique when the set is sealed.
  std::unordered_set<std::int64_t> accepted;
  std::vector<bool> marks(groups.size(), false);
  const auto progress = [&] {
    return sorted ? int(100 * step / count) : int(100 * rel.StreamProgress());
  };
  const auto each = [&]() -> int {
    ++step;
    if (master->Deleted() || (directFill && assetHandle->Deleted())) return kDbOk;
    const std::int64_t assetId = joinCategory_->GetInt64("ASSET_ID");
    if (assetId != current) {
      current = assetId;
      categoriesOfAsset.clear();
      marks.assign(groups.size(), false);
    }
    const std::int64_t categoryId = joinCategory_->GetInt64("CAT_ID");
    bool accept = true;
    if (all && groups.empty()) {
      // Every given category, each counted once however many links it has.
      if (std::find(categoriesOfAsset.begin(), categoriesOfAsset.end(), categoryId) ==
          categoriesOfAsset.end())
        categoriesOfAsset.push_back(categoryId);
      accept = std::int64_t(categoriesOfAsset.size()) >= wanted;
    } else if (all) {
      for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].Contains(categoryId)) marks[g] = true;
        accept = accept && marks[g];
      }
    }
    if (!accept) return kDbOk;
    if (!directFill) {
      categorySet_.Add(assetId);
      return kDbOk;
    }
    // An asset is delivered once, whichever of its rows completes it.
    if (!accepted.insert(assetId).second) return kDbOk;
    return AddAssetToResults(assetId, progress(), false);
  };
  rc = sorted ? WalkRelation(assets_, rel, each) : StreamRelation(assets_, rel, each);
  categorySet_.Seal();
  return finish(rc);
}

int CDBSearch::RunUncategorizedQuery(bool directFill) {
  const auto finish = [&](int rc) { return directFill ? PostFinalBatch(rc) : rc; };
  const IdSet* earlier = current_ && current_->open ? current_ : nullptr;
  current_ = &categorySet_;
  categorySet_.Open();
  xbase::Table* master = assets_->GetDataHandle();
  xbase::Table* join = joinCategory_->GetDataHandle();
  if (!master || !join) return finish(kDbNotOpen);
  master->SelectTag(kIdTag);
  xbase::Relation rel(*master);
  int rc = SlaveResult(assets_, rel.AddSlave(-1, *join, "ASSET_ID", "AID_ND_TAG",
                                             RelationType::kExact, RelationMissing::kBlank));
  for (const auto& [id, side] : sideTables_)
    if (rc == kDbOk && side->GetDataHandle())
      rc = SlaveResult(assets_, rel.AddSlave(-1, *side->GetDataHandle(), "ASSET_ID", kIdTag,
                                             RelationType::kExact, RelationMissing::kBlank));
  if (rc == kDbOk && earlier) rc = DriveBy(assets_, rel, *earlier, kIdTag);
  NotePlan(earlier ? "uncategorized:ids" : "uncategorized:scan");
  if (rc != kDbOk) return finish(rc);
  const std::string query = "FILE_TP_ID <> " + std::to_string(kFolderEntryFileType) + " .AND. " +
                            join->Alias() + "->ASSET_ID = 0";
  if (const int q = rel.SetQuery(query); q != 0) return finish(assets_->MapResult(q));
  // The walk goes in ascending IDs (the ID tag, or the earlier stage's IDs): a last stage
  // delivers each asset where the walk stands on it.
  rc = StreamRelation(assets_, rel, [&]() -> int {
    if (master->Deleted()) return kDbOk;
    const std::int64_t id = assets_->GetInt64("ASSET_ID");
    if (directFill) return AddAssetToResults(id, int(100 * rel.StreamProgress()), false);
    categorySet_.Add(id);
    return kDbOk;
  });
  categorySet_.Seal();
  return finish(rc);
}

// ---------------------------------------------------------------- text search

namespace {

std::string ReadText(const TextField& f, std::int64_t assetId) {
  // A side table is sought for the asset: the walk stands on the asset alone.
  if (!f.alias.empty() && f.table->SeekID(assetId) != xbase::kSuccess) return {};
  return f.rec.dataType == kFieldMemo ? f.table->GetMemo(f.rec.columnName)
                                      : f.table->GetString(f.rec.columnName);
}

}  // namespace

int CDBSearch::ScanAssetTexts(const std::vector<TextField>& fields, std::size_t tested,
                              const std::function<bool(const std::string&)>& wordsPass) {
  const bool whole = flags_ & kSearchTextWholeWords, allWords = flags_ & kSearchTextAllWords;
  std::vector<std::string> folded;
  for (std::size_t i = 0; i < std::min<std::size_t>(words_.size(), kMaxSearchWords); ++i)
    folded.push_back(platform::FoldCase(words_[i]));
  // The engine's test of one text: UPPER(word) $ UPPER(text), all of them or any.
  const auto enginePasses = [&](const std::string& text) {
    const std::string upper = platform::FoldCase(text);
    for (const std::string& w : folded) {
      const bool has = upper.find(w) != std::string::npos;
      if (allWords && !has) return false;
      if (!allWords && has) return true;
    }
    return allWords;
  };
  std::vector<std::string> texts(fields.size());
  // The text as the engine reads it: a text column at its full width, a memo whole, a
  // side table's column blank where the asset has no row there.
  const auto readText = [&](const TextField& f, std::int64_t id) -> std::string {
    xbase::Table* t = f.table->GetDataHandle();
    xbase::Field* column = t ? t->GetField(f.rec.columnName) : nullptr;
    if (!column) return {};
    const bool memo = column->IsMemo();
    if (!f.alias.empty() && f.table->SeekID(id) != xbase::kSuccess)
      return memo ? std::string() : std::string(std::size_t(column->Length()), ' ');
    return memo ? column->Memo() : std::string(column->Raw());
  };
  const auto test = [&](std::int64_t id) {
    bool passes = false;
    std::size_t read = 0;  // the texts read for this asset so far
    for (; read < tested && !passes; ++read) {
      texts[read] = readText(fields[read], id);
      passes = enginePasses(texts[read]);
    }
    if (passes && whole) {
      passes = false;
      for (std::size_t i = 0; i < fields.size() && !passes; ++i)
        passes = wordsPass(i < read ? texts[i] : ReadText(fields[i], id));
    }
    if (passes) textSet_.Add(id);
  };
  auto* assets = static_cast<CDBAssetTable*>(assets_);
  xbase::Table* t = assets_->GetDataHandle();
  if (current_->open) {
    for (const std::int64_t id : current_->ids) {
      const int rc = assets->SeekAsset(id);
      if (rc == kDbNotFound) continue;
      if (rc != kDbOk) return rc;
      test(id);
    }
    return kDbOk;
  }
  if (t->SelectTag(kIdNdTag) != 0) return kDbNoTag;
  int rc = t->Top();
  for (; rc == xbase::kSuccess; rc = t->Skip(1))
    if (!t->Deleted()) test(assets_->GetInt64("ASSET_ID"));
  return rc == xbase::kEof ? kDbOk : assets_->MapResult(rc);
}

int CDBSearch::RunTextSearch() {
  const bool restrict = current_->open;
  NotePlan(restrict ? "text:ids" : "text:scan");
  if (restrict && current_->ids.empty()) return kDbOk;
  if (!restrict && !(flags_ & kSearchTextWholeCatalog)) return kDbOk;
  auto* fieldSets = core_->GetFieldSetInterface();
  if (!fieldSets) return kDbNoTable;
  auto* assets = static_cast<CDBAssetTable*>(assets_);
  std::vector<TextField> fields;
  std::set<std::int64_t> seen;
  for (const std::int64_t id : textFieldIds_) {
    if (!seen.insert(id).second) continue;
    TextField f;
    if (const int rc = fieldSets->GetFieldSetFieldInfo(id, &f.rec); rc != kDbOk) return rc;
    if (f.rec.dataType != kFieldString && f.rec.dataType != kFieldMemo) return kDbInvalidArg;
    if (!IsPlainName(f.rec.columnName)) return kDbInvalidArg;
    f.table = assets_;
    if (f.rec.sideTableId != 0) {
      f.table = assets->SideTable(f.rec.sideTableId);
      if (!f.table || !f.table->GetDataHandle()) return kDbNoTable;
      f.alias = f.table->GetDataHandle()->Alias();
      if (!IsPlainName(f.alias)) return kDbInvalidArg;
    }
    fields.push_back(std::move(f));
  }
  CDBFieldSetFieldRec lookupField;
  if (lookupFieldId_ != 0) {
    if (const int rc = fieldSets->GetFieldSetFieldInfo(lookupFieldId_, &lookupField); rc != kDbOk)
      return rc;
    if (lookupField.dataType != kFieldIDList) return kDbInvalidArg;
  }
  const bool whole = flags_ & kSearchTextWholeWords, allWords = flags_ & kSearchTextAllWords;
  const auto accept = [&](std::int64_t id) {
    textSet_.Add(id);
    return kDbOk;
  };
  // Whether the words pass on one text: all of them, or any.
  const auto wordsPass = [&](const std::string& text) {
    for (const std::string& w : words_) {
      const bool has = ContainsWord(text, w);
      if (allWords && !has) return false;
      if (!allWords && has) return true;
    }
    return allWords;
  };
  const auto restrictTo = [&](xbase::Relation& rel, const char* masterTag) {
    return restrict ? DriveBy(assets_, rel, *current_, masterTag) : kDbOk;
  };
  xbase::Table* assetHandle = assets_->GetDataHandle();
  if (!assetHandle) return kDbNotOpen;

  // Asset text fields: one walk over the assets (or the earlier stage's), each text read
  // and folded once. An asset passes when the words pass the engine's test on one of the
  // first fields (the first words only, a word anywhere in the text), and with whole words
  // when besides all words lie whole in one field, or any word in any field.
  const std::size_t fieldWalks = std::min<std::size_t>(fields.size(), kMaxSearchTextFields);
  if (fieldWalks > 0)
    if (const int rc = ScanAssetTexts(fields, fieldWalks, wordsPass); rc != kDbOk) return rc;

  // With all words an asset's words may lie in several related rows (a keyword each): a row
  // passes the engine's test with any word, and the asset once every word is in some row.
  const std::size_t checkedWords =
      whole ? words_.size() : std::min<std::size_t>(words_.size(), kMaxSearchWords);
  const auto wordIn = [&](const std::string& text, const std::string& word) {
    return whole ? ContainsWord(text, word)
                 : platform::FoldCase(text).find(platform::FoldCase(word)) != std::string::npos;
  };
  // One related name column: the master's ASSET_ID is accepted when the names pass.
  const auto scanRelated = [&](CDBTableBase* masterTable, const char* assetTag,
                               CDBTableBase* slaveTable, const char* masterExpr,
                               const char* calcName, const char* column,
                               const std::string& prefixQuery) -> int {
    xbase::Table* m = masterTable->GetDataHandle();
    xbase::Table* s = slaveTable ? slaveTable->GetDataHandle() : nullptr;
    if (!m || !s) return kDbNotOpen;
    if (!IsPlainName(s->Alias())) return kDbInvalidArg;
    calculationsAdded_ = true;
    if (const int c = assets_->GetCodeBase()->AddCalculation(
            *m, calcName, TextSearchExpr(column, s->Alias(), allWords, allWords && whole));
        c != 0)
      return assets_->MapResult(c);
    m->SelectTag("");
    xbase::Relation rel(*m);
    int rc = restrictTo(rel, assetTag);
    if (rc == kDbOk) rc = SlaveResult(assets_, rel.AddSlave(-1, *s, masterExpr, kIdTag));
    if (rc != kDbOk) return rc;
    const std::string query = prefixQuery + calcName + std::string("() .AND. .NOT. DELETED()");
    if (const int q = rel.SetQuery(query); q != 0) return assets_->MapResult(q);
    std::map<std::int64_t, std::vector<bool>> wordsFound;  // all words: per asset, per word
    rc = WalkRelation(assets_, rel, [&]() -> int {
      if (m->Deleted()) return kDbOk;
      const std::int64_t id = masterTable->GetInt64("ASSET_ID");
      if (allWords) {
        const std::string text = slaveTable->GetString(column);
        std::vector<bool>& found = wordsFound[id];
        found.resize(checkedWords);
        for (std::size_t i = 0; i < checkedWords; ++i)
          if (!found[i] && wordIn(text, words_[i])) found[i] = true;
        return kDbOk;
      }
      // Whole words: one related row holds any of the words as a whole word.
      if (whole && !wordsPass(slaveTable->GetString(column))) return kDbOk;
      return accept(id);
    });
    for (const auto& [id, found] : wordsFound)
      if (rc == kDbOk && std::find(found.begin(), found.end(), false) == found.end())
        rc = accept(id);
    return rc;
  };
  if (lookupFieldId_ != 0) {
    const std::string query = "FLD_SET_ID = " + std::to_string(lookupFieldId_) + " .AND. ";
    if (const int rc = scanRelated(lookupValues_, kJoinAssetTag,
                                   catalog_->GetTable(TableSlot::kLookupListItem), "LLITEM_ID",
                                   "LLIStringORExp", "VALUE", query);
        rc != kDbOk)
      return rc;
  }
  if (flags_ & kSearchTextFolders)
    if (const int rc =
            scanRelated(assets_, kIdTag, folders_, "FOLDER_ID", "CStringORExp", "NAME", "");
        rc != kDbOk)
      return rc;
  if (flags_ & kSearchTextCategories)
    if (const int rc = scanRelated(joinCategory_, kJoinAssetTag, categories_, "CAT_ID",
                                   "CStringORExp", "NAME", "");
        rc != kDbOk)
      return rc;
  return kDbOk;
}

int CDBSearch::FillAssetRecList() {
  const std::int64_t count = std::max<std::int64_t>(1, std::int64_t(current_->ids.size()));
  std::int64_t step = 0;
  int result = kDbOk;
  for (const std::int64_t id : current_->ids) {
    ++step;
    result = AddAssetToResults(id, int(100 * step / count), true);
    // An asset deleted since an earlier stage accepted it is simply no longer found.
    if (result == kDbNotFound) result = kDbOk;
    if (result != kDbOk) break;
  }
  return PostFinalBatch(result);
}

}  // namespace catalog
