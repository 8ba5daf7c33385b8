#include "search_catalog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/type_tables.h"
#include "platform/text_case.h"

namespace catalog::searchgen {
namespace {

const std::vector<std::string> kVocabulary = {"sunset", "Sea",   "école",   "été",  "写真",
                                              "dog",    "Dogs",  "red",     "blue", "ÉCOLE",
                                              "city",   "river", "mountain"};
const std::vector<std::string> kExtensions = {".jpg", ".JPG", ".png", ".tif"};

template <class T>
T* Table(CDBConnection& conn, TableSlot slot) {
  return static_cast<T*>(conn.Core()->GetCatalog()->GetTable(slot));
}

template <class T>
const T& Pick(const std::vector<T>& v, std::mt19937& rng) {
  return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

int Roll(std::mt19937& rng, int n) {
  return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

DBDateTime Day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME st{};
  st.wYear = WORD(year);
  st.wMonth = WORD(month);
  st.wDay = WORD(day);
  st.wHour = WORD(hour);
  st.wMinute = WORD(minute);
  st.wSecond = WORD(second);
  DBDateTime d;
  d.FromSystemTime(st);
  return d;
}

DBDateTime RandomDay(std::mt19937& rng) {
  return Day(2000 + Roll(rng, 21), 1 + Roll(rng, 12), 1 + Roll(rng, 28), Roll(rng, 24),
             Roll(rng, 60), Roll(rng, 60));
}

std::string Words(std::mt19937& rng, int most) {
  std::string out;
  for (int i = Roll(rng, most + 1); i > 0; --i) {
    if (!out.empty()) out += Roll(rng, 4) ? " " : "\t";
    out += Pick(kVocabulary, rng);
  }
  return out;
}

std::int64_t FieldOf(CDBConnection& conn, const std::string& column, int kind) {
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  Table<CDBFieldSetFieldTable>(conn, TableSlot::kFieldSetField)->GetAll(all);
  for (auto* f = all.GetFirst(); f; f = all.GetNext())
    if ((column.empty() || f->columnName == column) && f->dataType == kind) return f->id;
  return 0;
}

bool Contains(const std::string& text, const std::string& word) {
  return platform::FoldCase(text).find(platform::FoldCase(word)) != std::string::npos;
}

// The rule one text passes under: the words somewhere in it (the engine's pre-test), and
// with whole words the same words as whole tokens.
bool WordsIn(const std::string& text, const std::vector<std::string>& words, bool all) {
  for (const std::string& w : words) {
    const bool has = Contains(text, w);
    if (all && !has) return false;
    if (!all && has) return true;
  }
  return all;
}
bool WholeWordsIn(const std::string& text, const std::vector<std::string>& words, bool all) {
  for (const std::string& w : words) {
    const bool has = CDBSearch::ContainsWord(text, w);
    if (all && !has) return false;
    if (!all && has) return true;
  }
  return all;
}

// Reads every live row of the catalog the model needs back from the tables.
int ReadBack(CDBConnection& conn, SearchModel& m) {
  CDBCatalog* cat = conn.Core()->GetCatalog();
  CDBTableBase* assets = cat->GetTable(TableSlot::kAsset);
  m.assets.clear();
  int rc = assets->ForEachWhere(".T.", [&] {
    ModelAsset a;
    a.id = assets->GetInt64("ASSET_ID");
    a.folderId = assets->GetInt64("FOLDER_ID");
    a.fileTypeId = assets->GetInt64("FILE_TP_ID");
    a.crc = assets->GetInt("CRC");
    a.name = assets->GetString("NAME");
    a.caption = assets->GetMemo("CAPTION");
    a.notes = assets->GetMemo("NOTES");
    assets->GetDateTime(a.exifDate, "EXIFDATE");
    m.assets[a.id] = std::move(a);
    return true;
  });
  if (rc != kDbOk) return rc;
  CDBTableBase* folders = cat->GetTable(TableSlot::kFolder);
  rc = folders->ForEachWhere(".T.", [&] {
    const std::int64_t id = folders->GetInt64("FOLDER_ID");
    m.folderParent[id] = folders->GetInt64("PRNT_ID");
    m.folderName[id] = folders->GetString("NAME");
    return true;
  });
  if (rc != kDbOk) return rc;
  CDBTableBase* categories = cat->GetTable(TableSlot::kCategory);
  rc = categories->ForEachWhere(".T.", [&] {
    const std::int64_t id = categories->GetInt64("CAT_ID");
    m.categoryParent[id] = categories->GetInt64("PRNT_ID");
    m.categoryName[id] = categories->GetString("NAME");
    return true;
  });
  if (rc != kDbOk) return rc;
  CDBTableBase* join = cat->GetTable(TableSlot::kJoinCategoryAsset);
  rc = join->ForEachWhere(".T.", [&] {
    auto it = m.assets.find(join->GetInt64("ASSET_ID"));
    if (it != m.assets.end()) it->second.categories.insert(join->GetInt64("CAT_ID"));
    return true;
  });
  if (rc != kDbOk) return rc;
  CDBTableBase* values = cat->GetTable(TableSlot::kLookupValueItem);
  rc = values->ForEachWhere(".T.", [&] {
    auto it = m.assets.find(values->GetInt64("ASSET_ID"));
    if (it != m.assets.end() && values->GetInt64("FLD_SET_ID") == m.keywordFieldId)
      it->second.keywords.insert(values->GetInt64("LLITEM_ID"));
    return true;
  });
  if (rc != kDbOk) return rc;
  CDBTableBase* items = cat->GetTable(TableSlot::kLookupListItem);
  rc = items->ForEachWhere(".T.", [&] {
    m.keywordValue[items->GetInt64("LLITEM_ID")] = items->GetString("VALUE");
    return true;
  });
  if (rc != kDbOk) return rc;
  CDBTableBase* types = cat->GetTable(TableSlot::kJoinAssetTypeFileType);
  m.assetTypesOfFileType.clear();
  return types->ForEachWhere(".T.", [&] {
    m.assetTypesOfFileType[types->GetInt64("FILE_TP_ID")].insert(types->GetInt64("ASST_TP_ID"));
    return true;
  });
}

}  // namespace

std::set<std::int64_t> SearchModel::FolderTree(std::int64_t folder) const {
  std::set<std::int64_t> out{folder};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [id, parent] : folderParent)
      if (out.count(parent) && out.insert(id).second) grew = true;
  }
  return out;
}

std::set<std::int64_t> SearchModel::CategoryTree(std::int64_t category) const {
  std::set<std::int64_t> out{category};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [id, parent] : categoryParent)
      if (out.count(parent) && out.insert(id).second) grew = true;
  }
  return out;
}

int Generate(CDBConnection& conn, const GenerateOptions& options, SearchModel& m) {
  std::mt19937 rng(options.seed);
  m = SearchModel{};
  m.vocabulary = kVocabulary;
  auto* folders = Table<CDBFolderTable>(conn, TableSlot::kFolder);
  auto* assets = Table<CDBAssetTable>(conn, TableSlot::kAsset);
  m.exifFieldId = FieldOf(conn, "EXIFDATE", kFieldDateTime);
  m.captionFieldId = FieldOf(conn, "CAPTION", kFieldMemo);
  m.notesFieldId = FieldOf(conn, "NOTES", kFieldMemo);
  m.keywordFieldId = FieldOf(conn, "", kFieldIDList);

  // Two asset types that share a file type, and a file type of one type only.
  CDBFileTypeRec shared, single;
  shared.name = "SearchShared";
  shared.extensions = "jpg;png";
  single.name = "SearchSingle";
  single.extensions = "tif";
  auto* fileTypes = Table<CDBFileTypeTable>(conn, TableSlot::kFileType);
  if (int rc = fileTypes->AddRecord(shared); rc != kDbOk) return rc;
  if (int rc = fileTypes->AddRecord(single); rc != kDbOk) return rc;
  auto* assetTypes = Table<CDBAssetTypeTable>(conn, TableSlot::kAssetType);
  auto* typeJoin = Table<CDBJoinAssetTypeFileTypeTable>(conn, TableSlot::kJoinAssetTypeFileType);
  for (const char* name : {"SearchOne", "SearchTwo"}) {
    CDBAssetTypeRec t;
    t.name = name;
    if (int rc = assetTypes->AddRecord(t); rc != kDbOk) return rc;
    m.assetTypes.push_back(t.id);
  }
  for (auto [ft, at] :
       {std::pair{shared.id, m.assetTypes[0]}, std::pair{shared.id, m.assetTypes[1]},
        std::pair{single.id, m.assetTypes[0]}})
    if (int rc = typeJoin->AddPair(ft, at); rc != kDbOk) return rc;
  m.fileTypes = {shared.id, single.id};

  // Folders four deep below one root.
  CDBFolderRootRec root;
  root.name = "/";
  root.rootType = kRootTypeLocal;
  std::int64_t rootFolder = 0;
  if (int rc = Table<CDBFolderRootTable>(conn, TableSlot::kFolderRoot)
                   ->AddRecordWithRootFolder(folders, &root, &rootFolder);
      rc != kDbOk)
    return rc;
  std::vector<std::int64_t> allFolders{rootFolder};
  std::vector<std::pair<std::string, std::int64_t>> level{{"\\", rootFolder}};
  for (int depth = 0; depth < 4; ++depth) {
    std::vector<std::pair<std::string, std::int64_t>> next;
    for (const auto& [path, id] : level) {
      for (int i = 0; i < options.folderFanOut; ++i) {
        const std::string stored = path + Pick(kVocabulary, rng) + std::to_string(i) + "\\";
        bool created = false;
        std::int64_t folderId = 0;
        if (int rc = folders->FindByPath(root.id, stored, true, false, created, folderId, assets);
            rc != kDbOk)
          return rc;
        next.emplace_back(stored, folderId);
        allFolders.push_back(folderId);
      }
    }
    level = std::move(next);
  }

  // Category trees: roots, children, grandchildren.
  auto* categoryRoots = Table<CDBCategoryRootTable>(conn, TableSlot::kCategoryRoot);
  auto* categories = Table<CDBCategoryTable>(conn, TableSlot::kCategory);
  std::vector<std::int64_t> allCategories;
  for (int r = 0; r < 3; ++r) {
    CDBCategoryRootRec rootRec;
    rootRec.name = kVocabulary[std::size_t(r)] + " tree";
    if (int rc = categoryRoots->AddRecord(rootRec); rc != kDbOk) return rc;
    CDBCategoryRec top;
    top.name = rootRec.name;
    top.rootId = rootRec.id;
    if (int rc = categories->AddRecord(0, top, false); rc != kDbOk) return rc;
    allCategories.push_back(top.id);
    for (int c = 0; c < 3; ++c) {
      CDBCategoryRec child;
      child.name = Pick(kVocabulary, rng);
      child.rootId = rootRec.id;
      if (int rc = categories->AddRecord(top.id, child, false); rc != kDbOk) return rc;
      allCategories.push_back(child.id);
      for (int g = 0; g < 2; ++g) {
        CDBCategoryRec grand;
        grand.name = Pick(kVocabulary, rng) + " " + std::to_string(g);
        grand.rootId = rootRec.id;
        if (int rc = categories->AddRecord(child.id, grand, false); rc != kDbOk) return rc;
        allCategories.push_back(grand.id);
      }
    }
  }

  // Keyword items.
  std::vector<std::int64_t> keywordItems;
  if (options.keywords) {
    CDBLookupListRec list;
    auto* lists = Table<CDBLookupListTable>(conn, TableSlot::kLookupList);
    if (int rc = lists->FindByName("Keyword", list); rc != kDbOk) return rc;
    auto* items = Table<CDBLookupListItemTable>(conn, TableSlot::kLookupListItem);
    for (std::size_t i = 0; i < kVocabulary.size() + 4; ++i) {
      CDBLookupListItemRec item;
      item.lookupListId = list.id;
      item.value = i < kVocabulary.size() ? kVocabulary[i]
                                          : kVocabulary[i % 5] + " " + kVocabulary[i % 7 + 3];
      if (int rc = items->AddRecord(true, item); rc != kDbOk) return rc;
      keywordItems.push_back(item.id);
    }
  }

  auto* join = Table<CDBJoinCategoryAssetTable>(conn, TableSlot::kJoinCategoryAsset);
  auto* values = Table<CDBLookupValueItemTable>(conn, TableSlot::kLookupValueItem);
  for (int i = 0; i < options.assets; ++i) {
    CDBAssetRec rec;
    rec.folderId = Pick(allFolders, rng);
    rec.fileTypeId = Pick(m.fileTypes, rng);
    rec.name = Pick(kVocabulary, rng) + "_" + std::to_string(i) + Pick(kExtensions, rng);
    rec.crc = Roll(rng, 10);
    rec.caption = Words(rng, 3);
    rec.notes = Words(rng, 4);
    if (Roll(rng, 10)) rec.exifDate = RandomDay(rng);
    rec.columnMask = kAssetMaskAllColumns;
    if (int rc = assets->AddRecord(rec); rc != kDbOk) return rc;
    for (int n = Roll(rng, 4) - 1; n > 0; --n) {
      CDBJoinCategoryAssetRec link;
      link.assetId = rec.id;
      link.categoryId = Pick(allCategories, rng);
      if (int rc = join->AddRecord(link, false); rc != kDbOk && rc != kDbExists) return rc;
    }
    if (!keywordItems.empty() && Roll(rng, 3)) {
      CDBIDVector ids;
      std::set<std::int64_t> chosen;
      for (int n = 1 + Roll(rng, 3); n > 0; --n) chosen.insert(Pick(keywordItems, rng));
      for (std::int64_t k : chosen) ids.Add(k);
      if (int rc = values->ReplaceItems(rec.id, m.keywordFieldId, ids); rc != kDbOk) return rc;
    }
  }
  return ReadBack(conn, m);
}

std::string SearchRequest::Describe() const {
  std::ostringstream o;
  o << "masks=" << (masks ? "\"" + *masks + "\"" : "null") << " folders=" << folders.size()
    << " categories=" << categories.size() << " ranges=" << ranges.size()
    << " phrases=" << phrases.size();
  for (const auto& p : phrases) o << " [" << p.fieldName << " " << p.oper << " " << p.value << "]";
  o << " words=" << words.size();
  for (const auto& w : words) o << " '" << w << "'";
  o << " fields=" << textFields.size() << " lookup=" << lookupFieldId << " flags=0x" << std::hex
    << flags;
  return o.str();
}

std::set<std::int64_t> Expected(const SearchModel& m, const SearchRequest& r, int& rc) {
  rc = kDbOk;
  const bool uncategorized = r.categories.empty() && (r.flags & kSearchUncategorized);
  if (!r.masks && r.folders.empty() && r.categories.empty() && r.ranges.empty() &&
      r.phrases.empty() && !uncategorized) {
    rc = kDbInvalidArg;
    return {};
  }
  const std::vector<std::string> masks = CDBSearch::SplitFileMasks(r.masks.value_or(""));
  const bool text = !r.words.empty() && (r.flags & kSearchText);
  const auto delivered = [&](const ModelAsset& a) {
    return CDBSearch::MatchFileMasks(masks, a.name) &&
           !((r.flags & kSearchNoFolderEntries) && a.fileTypeId == 1);
  };
  const bool only = r.ranges.empty() && r.phrases.empty() && !uncategorized && !text;
  const std::string maskText = r.masks.value_or("");
  std::set<std::int64_t> folderSet;
  for (std::int64_t f : r.folders) {
    if (r.flags & kSearchFolderDescendants) {
      const auto tree = m.FolderTree(f);
      folderSet.insert(tree.begin(), tree.end());
    } else {
      folderSet.insert(f);
    }
  }
  const auto inCategories = [&](const ModelAsset& a) {
    const bool desc = r.flags & kSearchCategoryDescendants;
    const bool all = r.flags & kSearchAllCategories;
    std::vector<std::set<std::int64_t>> groups;
    for (std::int64_t c : r.categories)
      groups.push_back(desc ? m.CategoryTree(c) : std::set<std::int64_t>{c});
    const auto hits = [&](const std::set<std::int64_t>& g) {
      return std::any_of(a.categories.begin(), a.categories.end(),
                         [&](std::int64_t c) { return g.count(c) > 0; });
    };
    if (!all) return std::any_of(groups.begin(), groups.end(), hits);
    return std::all_of(groups.begin(), groups.end(), hits);
  };
  std::set<std::int64_t> out;
  if (!maskText.empty() && r.folders.empty() && r.categories.empty() && only) {
    for (const auto& [id, a] : m.assets)
      if (delivered(a)) out.insert(id);
    return out;
  }
  if (maskText.empty() && r.folders.empty() && !r.categories.empty() && only) {
    for (const auto& [id, a] : m.assets)
      if (inCategories(a) && delivered(a)) out.insert(id);
    return out;
  }
  const auto inRange = [](const DBDateTime& d, const CCalendarDateRange& range) {
    if (d.IsEmpty()) return false;
    if (!range.start.IsEmpty() && d < range.start) return false;
    if (!range.end.IsEmpty() && d > range.end) return false;
    return true;
  };
  const auto phrasePasses = [&](const ModelAsset& a, const CDBQueryPhraseRec& p) {
    std::vector<std::string> values;
    for (int i = 1; i <= p.GetValueCount(); ++i) values.push_back(p.GetValue(i));
    std::set<std::int64_t> numbers;
    for (const auto& v : values) numbers.insert(std::strtoll(v.c_str(), nullptr, 10));
    if (platform::EqualsNoCase(p.fieldName, "NAME")) {
      const std::string name = platform::FoldCase(a.name), v = platform::FoldCase(values[0]);
      return p.oper == kPhraseContains ? name.find(v) != std::string::npos
                                       : name.compare(0, v.size(), v) == 0;
    }
    if (p.fieldName == "CRC") {
      if (p.oper == kPhraseBetween)
        return a.crc >= std::strtoll(values[0].c_str(), nullptr, 10) &&
               a.crc <= std::strtoll(values[1].c_str(), nullptr, 10);
      return numbers.count(a.crc) > 0;
    }
    if (p.fieldName == "FileTypeID") return numbers.count(a.fileTypeId) > 0;
    if (p.fieldName == "AssetTypeID") {
      bool any = false;
      auto it = m.assetTypesOfFileType.find(a.fileTypeId);
      if (it != m.assetTypesOfFileType.end())
        for (std::int64_t t : it->second) any = any || numbers.count(t);
      return p.oper == kPhraseIsNot ? !any : any;
    }
    if (p.fieldName == std::to_string(m.exifFieldId))
      return !a.exifDate.IsEmpty() && a.exifDate >= p.date1;
    // The keyword list: any of the items, or every one.
    bool all = true, any = false;
    for (std::int64_t item : numbers) {
      const bool has = a.keywords.count(item) > 0;
      all = all && has;
      any = any || has;
    }
    return p.oper == kPhraseIncludes ? all : any;
  };
  std::optional<std::set<std::int64_t>> current;
  const bool stageOne = !folderSet.empty() || !r.ranges.empty() || !r.phrases.empty();
  if (stageOne) {
    current.emplace();
    for (const auto& [id, a] : m.assets) {
      if (!r.folders.empty() && !folderSet.count(a.folderId)) continue;
      if (!r.ranges.empty() &&
          std::none_of(r.ranges.begin(), r.ranges.end(),
                       [&](const CCalendarDateRange& x) { return inRange(a.exifDate, x); }))
        continue;
      if (!std::all_of(r.phrases.begin(), r.phrases.end(),
                       [&](const CDBQueryPhraseRec& p) { return phrasePasses(a, p); }))
        continue;
      current->insert(id);
    }
  }
  if (!r.categories.empty() || uncategorized) {
    std::set<std::int64_t> next;
    for (const auto& [id, a] : m.assets) {
      if (current && !current->count(id)) continue;
      const bool pass = uncategorized ? a.categories.empty() && a.fileTypeId != 1 : inCategories(a);
      if (pass) next.insert(id);
    }
    current = std::move(next);
  }
  if (text) {
    std::set<std::int64_t> next;
    const bool searchAll = !current && (r.flags & kSearchTextWholeCatalog);
    if ((current && !current->empty()) || searchAll) {
      const bool all = r.flags & kSearchTextAllWords, whole = r.flags & kSearchTextWholeWords;
      const auto rowPasses = [&](const std::string& t) {
        return WordsIn(t, r.words, all) && (!whole || WholeWordsIn(t, r.words, all));
      };
      // Rows related to an asset (its keywords, its categories): with all words every word
      // is in some row, otherwise some row holds any.
      const auto relatedPass = [&](const std::vector<std::string>& rows) {
        if (!all) return std::any_of(rows.begin(), rows.end(), rowPasses);
        return std::all_of(r.words.begin(), r.words.end(), [&](const std::string& w) {
          return std::any_of(rows.begin(), rows.end(), [&](const std::string& t) {
            return Contains(t, w) && (!whole || CDBSearch::ContainsWord(t, w));
          });
        });
      };
      for (const auto& [id, a] : m.assets) {
        if (current && !current->count(id)) continue;
        std::vector<std::string> texts;
        for (std::int64_t f : std::set<std::int64_t>(r.textFields.begin(), r.textFields.end()))
          texts.push_back(f == m.captionFieldId ? a.caption : a.notes);
        // A field passes the engine's test; with whole words any field must hold them.
        bool pass = std::any_of(texts.begin(), texts.end(),
                                [&](const std::string& t) { return WordsIn(t, r.words, all); }) &&
                    (!whole || std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
                      return WholeWordsIn(t, r.words, all);
                    }));
        if (!pass && r.lookupFieldId) {
          std::vector<std::string> rows;
          for (std::int64_t k : a.keywords)
            if (auto v = m.keywordValue.find(k); v != m.keywordValue.end())
              rows.push_back(v->second);
          pass = relatedPass(rows);
        }
        if (!pass && (r.flags & kSearchTextFolders)) {
          auto f = m.folderName.find(a.folderId);
          pass = f != m.folderName.end() && rowPasses(f->second);
        }
        if (!pass && (r.flags & kSearchTextCategories)) {
          std::vector<std::string> rows;
          for (std::int64_t c : a.categories) rows.push_back(m.categoryName.at(c));
          pass = relatedPass(rows);
        }
        if (pass) next.insert(id);
      }
    }
    current = std::move(next);
  }
  if (!current) return out;
  for (std::int64_t id : *current)
    if (delivered(m.assets.at(id))) out.insert(id);
  return out;
}

SearchRequest RandomRequest(const SearchModel& m, std::mt19937& rng) {
  SearchRequest r;
  const int maskRoll = Roll(rng, 10);
  static const std::vector<std::string> kMasks = {
      "*.jpg", "SEA*", "é", "[a-m]*", "*写*", "_1", "\"dog_1\" *.png", "*.t?f"};
  if (maskRoll >= 3) r.masks = maskRoll < 6 ? "" : Pick(kMasks, rng);
  std::vector<std::int64_t> folders, categories;
  for (const auto& [id, p] : m.folderParent) folders.push_back(id);
  for (const auto& [id, p] : m.categoryParent) categories.push_back(id);
  if (Roll(rng, 10) < 3)
    for (int n = 1 + Roll(rng, 2); n > 0; --n) r.folders.push_back(Pick(folders, rng));
  if (Roll(rng, 2)) r.flags |= kSearchFolderDescendants;
  if (Roll(rng, 10) < 4)
    for (int n = 1 + Roll(rng, 2); n > 0; --n) r.categories.push_back(Pick(categories, rng));
  if (Roll(rng, 2)) r.flags |= kSearchCategoryDescendants;
  if (Roll(rng, 3) == 0) r.flags |= kSearchAllCategories;
  if (Roll(rng, 10) == 0) r.flags |= kSearchUncategorized;
  if (Roll(rng, 4) == 0) {
    r.dateFieldId = m.exifFieldId;
    for (int n = 1 + Roll(rng, 2); n > 0; --n) {
      const int kind = Roll(rng, 3);
      DBDateTime a = RandomDay(rng), b = RandomDay(rng);
      if (b < a) std::swap(a, b);
      r.ranges.emplace_back(kind == 2 ? DBDateTime() : a, kind == 1 ? DBDateTime() : b);
    }
  }
  const std::string sep(1, CDBQueryPhraseRec::kValueSeparator);
  if (Roll(rng, 10) < 4) {
    for (int n = 1 + Roll(rng, 2); n > 0; --n) {
      switch (Roll(rng, 7)) {
        case 0:
          r.phrases.emplace_back("NAME", kPhraseContains, Pick(m.vocabulary, rng).substr(0, 3));
          break;
        case 1:
          r.phrases.emplace_back("name", kPhraseStartsWith, Pick(m.vocabulary, rng));
          break;
        case 2: {
          const int lo = Roll(rng, 10);
          r.phrases.emplace_back("CRC", kPhraseBetween,
                                 std::to_string(lo) + sep + std::to_string(lo + Roll(rng, 4)));
          break;
        }
        case 3:
          r.phrases.emplace_back("AssetTypeID", Roll(rng, 2) ? kPhraseIs : kPhraseIsNot,
                                 std::to_string(Pick(m.assetTypes, rng)));
          break;
        case 4:
          r.phrases.emplace_back("FileTypeID", kPhraseIs, std::to_string(Pick(m.fileTypes, rng)));
          break;
        case 5:
          r.phrases.emplace_back(std::to_string(m.exifFieldId), kPhraseGreaterEqual, "",
                                 RandomDay(rng));
          break;
        default: {
          if (m.keywordValue.empty()) break;
          std::vector<std::int64_t> items;
          for (const auto& [id, v] : m.keywordValue) items.push_back(id);
          std::string values = std::to_string(Pick(items, rng));
          if (Roll(rng, 2)) values += sep + std::to_string(Pick(items, rng));
          r.phrases.emplace_back(std::to_string(m.keywordFieldId),
                                 Roll(rng, 2) ? kPhraseAnyOf : kPhraseIncludes, values);
        }
      }
    }
  }
  if (Roll(rng, 10) < 4) {
    r.flags |= kSearchText;
    for (int n = 1 + Roll(rng, 2); n > 0; --n) {
      std::string w = Pick(m.vocabulary, rng);
      if (Roll(rng, 4) == 0) w = w.substr(0, 3);
      r.words.push_back(w);
    }
    if (Roll(rng, 4)) r.textFields.push_back(m.captionFieldId);
    if (Roll(rng, 2)) r.textFields.push_back(m.notesFieldId);
    if (Roll(rng, 2) && !m.keywordValue.empty()) r.lookupFieldId = m.keywordFieldId;
    for (std::uint16_t f : {kSearchTextCategories, kSearchTextAllWords, kSearchTextWholeWords,
                            kSearchTextWholeCatalog, kSearchTextFolders})
      if (Roll(rng, 2)) r.flags |= f;
  }
  if (Roll(rng, 10) < 3) r.flags |= kSearchNoFolderEntries;
  return r;
}

namespace {

// Runs the request into `results` or `queue` (one of them null); the search's result code.
int Run(const SearchRequest& r, CDBSearch& search, CDBAssetRecList* results,
        QueryResultQueue* queue) {
  int rc = search.Init(r.masks ? r.masks->c_str() : nullptr, r.folders.data(),
                       int(r.folders.size()), r.categories.data(), int(r.categories.size()),
                       r.ranges.data(), int(r.ranges.size()), r.dateFieldId, r.phrases.data(),
                       int(r.phrases.size()), r.flags, results, queue);
  if (rc == kDbOk)
    rc = search.InitStringORSearch(r.words.data(), int(r.words.size()), r.textFields.data(),
                                   int(r.textFields.size()), r.lookupFieldId);
  if (rc == kDbOk) rc = search.SetResultFields(nullptr, 0, kSearchDefaultMask);
  if (rc == kDbOk) rc = search.DoSearch();
  return rc;
}

}  // namespace

std::size_t CountSearch(CDBConnection& conn, const SearchRequest& request, int& rc) {
  CDBAssetRecList results;
  CDBSearch search(conn.Core()->GetCatalog()->GetTable(TableSlot::kAsset));
  rc = Run(request, search, &results, nullptr);
  return std::size_t(results.GetCount());
}

std::set<std::int64_t> RunSearch(CDBConnection& conn, const SearchRequest& r, int& rc,
                                 SearchRun* run) {
  const bool queued = run && run->queued;
  CDBAssetRecList results;
  QueryResultQueue queue(kQueueDataNotOwned, DeleteAssetRecList);
  std::set<std::int64_t> out;
  std::thread consumer;
  if (queued)
    consumer = std::thread([&] {
      void* data = nullptr;
      int status = 0, progress = 0;
      while (queue.Remove(data, status, progress)) {
        std::unique_ptr<CDBAssetRecList> list(static_cast<CDBAssetRecList*>(data));
        run->batches.emplace_back(list ? list->GetCount() : 0, progress);
        for (auto* rec = list ? list->GetFirst() : nullptr; rec; rec = list->GetNext())
          out.insert(rec->id);
        if (status != 0) break;
      }
    });
  CDBSearch search(conn.Core()->GetCatalog()->GetTable(TableSlot::kAsset));
  rc = Run(r, search, queued ? nullptr : &results, queued ? &queue : nullptr);
  if (queued) {
    // A search refused before it ran posts nothing: the consumer must not wait for it.
    queue.EndProducer();
    consumer.join();
  }
  if (run) run->plan = search.Plan();
  std::int64_t previous = 0;
  for (auto* rec = results.GetFirst(); rec; rec = results.GetNext()) {
    if (run && rec->id <= previous) run->ascending = false;
    previous = rec->id;
    out.insert(rec->id);
  }
  return out;
}

}  // namespace catalog::searchgen
