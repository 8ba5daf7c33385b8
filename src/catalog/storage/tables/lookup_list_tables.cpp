/*
 * Keeps named lists and the key/value items in them, in two tables joined by the list ID in each
 * item's LUL_ID. Item look-ups run through two tag walkers that hand each live row to a callback,
 * which returns false to stop; finding, listing and import matching are built on these. Adding an
 * item consults the list table for its parent, while the rating list reaches into the item table
 * to fill itself. Lists must exist before their items: the initial file finds them by name, and a
 * catalog merge asks the list table for the remapped ID.
 */
#include "catalog/storage/tables/lookup_list_tables.h"

#include <QStandardPaths>
#include <filesystem>

#include "catalog/storage/catalog.h"
#include "catalog/storage/catalog_text.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/db_init_xml.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "xbase/codes.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr int kTextWidth = 255;

// Cuts spaces only, not tabs or line breaks; a text of nothing but spaces becomes empty. For "  a
// b " first is 2 and last is 4, so three characters remain: "a b".
std::string TrimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

// Leading spaces stay, since only the padding at the end carries no meaning in a stored text
// column.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// ---------------------------------------------------------------- LookupList

xbase::FieldList CDBLookupListTable::Columns() {
  return {
      {"NAME", xbase::kTypeText, kTextWidth},       {"KEY_NAME", xbase::kTypeText, kTextWidth},
      {"VALUE_NAME", xbase::kTypeText, kTextWidth}, {"IS_KEY_HD", xbase::kTypeInteger, 4},
      {"IS_KEY_AT", xbase::kTypeInteger, 4},
  };
}

// Reads whatever row the table stands on, so the caller must have positioned it first; the walkers
// and row helpers do that before they call back.
void CDBLookupListTable::ReadCurrent(CDBLookupListRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = GetString("NAME");
  rec.keyName = GetString("KEY_NAME");
  rec.valueName = GetString("VALUE_NAME");
  // Only the low eight bits of the integer column survive the cast: a stored 256 would read as 0.
  rec.keyHidden = std::uint8_t(GetInt("IS_KEY_HD"));
  rec.keyAutomatic = std::uint8_t(GetInt("IS_KEY_AT"));
  GetDateTime(rec.ts);
}

int CDBLookupListTable::ReadByID(std::int64_t id, CDBLookupListRec& out) {
  return ReadLiveRow(id, [&] { ReadCurrent(out); });
}

// Trailing blanks come off on both sides, by TRIM for the stored name and by TrimRight for the one
// asked for, so padding never decides the match.
int CDBLookupListTable::FindByName(const std::string& name, CDBLookupListRec& out) {
  return FindFirstWhere("TRIM(NAME) == " + QuoteXBaseString(TrimRight(name)),
                        [&] { ReadCurrent(out); });
}

int CDBLookupListTable::GetList(foundation::CollectionClass<CDBLookupListRec>& out) {
  return CollectWhere("", out, [this](CDBLookupListRec& rec) { ReadCurrent(rec); });
}

// Stops at the first column that fails and returns its code. The ID and time stamp are not set
// here; this runs as the fill step of the add and edit row helpers.
int CDBLookupListTable::WriteColumns(const CDBLookupListRec& rec) {
  int rc = SetString("NAME", rec.name);
  if (rc == kDbOk) rc = SetString("KEY_NAME", rec.keyName);
  if (rc == kDbOk) rc = SetString("VALUE_NAME", rec.valueName);
  if (rc == kDbOk) rc = SetInt("IS_KEY_HD", rec.keyHidden);
  if (rc == kDbOk) rc = SetInt("IS_KEY_AT", rec.keyAutomatic);
  return rc;
}

int CDBLookupListTable::AddRecord(CDBLookupListRec& rec) {
  return AddRecordRow(rec, kIdColumn, [&] { return WriteColumns(rec); });
}

int CDBLookupListTable::EditRecord(CDBLookupListRec& rec) {
  return EditRecordRow(rec, [&] { return WriteColumns(rec); });
}

// Derives both captions from the list name: "Rating" gives "RatingKey" and "RatingValue". Opens
// the table when needed and leaves it open. `id` is assigned only on success, so on failure the
// caller's value stays as it was.
int CDBLookupListTable::AddBuiltIn(const std::string& name, std::uint8_t keyHidden,
                                   std::uint8_t keyAutomatic, std::int64_t& id) {
  if (!IsOpen())
    if (const int rc = Open(false); rc != kDbOk) return rc;
  CDBLookupListRec rec;
  rec.name = name;
  rec.keyName = name + "Key";
  rec.valueName = name + "Value";
  rec.keyHidden = keyHidden;
  rec.keyAutomatic = keyAutomatic;
  const int rc = AddRecord(rec);
  if (rc == kDbOk) id = rec.id;
  return rc;
}

int CDBLookupListTable::AddImageTypeList(std::int64_t& id) {
  return AddBuiltIn("ImageType", kFlagUnset, kFlagUnset, id);
}

int CDBLookupListTable::AddMediaTypeList(std::int64_t& id) {
  return AddBuiltIn("MediaType", kFlagUnset, kFlagUnset, id);
}

int CDBLookupListTable::AddKeywordList(std::int64_t& id) {
  // Both flags are 1: keys are hidden and made automatically, which fits the keyword import, where
  // items arrive with a value but no key.
  return AddBuiltIn("Keyword", 1, 1, id);
}

int CDBLookupListTable::AddNamedList(const std::string& name, std::int64_t& id) {
  return AddBuiltIn(name, 1, kFlagUnset, id);
}

// The list row comes first because every item has to carry its ID, and AddRecord of the item table
// checks that the list exists.
int CDBLookupListTable::AddRatingList(std::int64_t& id) {
  if (const int rc = AddBuiltIn("Rating", 1, kFlagUnset, id); rc != kDbOk) return rc;
  CDBCatalog* catalog = Core() ? Core()->GetCatalog() : nullptr;
  // The cast is unchecked: it relies on the kLookupListItem slot holding a table of exactly this
  // type.
  auto* items =
      catalog ? static_cast<CDBLookupListItemTable*>(catalog->GetTable(TableSlot::kLookupListItem))
              : nullptr;
  if (!items) return kDbNoTable;
  if (!items->IsOpen())
    if (const int rc = items->Open(false); rc != kDbOk) return rc;
  static const char* const kValues[] = {"Unrated",  "Rating 1", "Rating 2",
                                        "Rating 3", "Rating 4", "Rating 5"};
  // The loop bound must match the number of entries in kValues. The index serves as the key, so i
  // = 3 stores key "3" with "Rating 3", and "0" is "Unrated". Passing false to AddRecord keeps
  // these keys instead of replacing them by item IDs.
  for (int i = 0; i < 6; ++i) {
    CDBLookupListItemRec item;
    item.lookupListId = id;
    item.key = std::to_string(i);
    item.value = kValues[i];
    if (const int rc = items->AddRecord(false, item); rc != kDbOk) return rc;
  }
  return kDbOk;
}

// Lists of two catalogs are the same when their names are, whatever their IDs. The first match
// ends the walk; matchedId stays 0 when there is none.
int CDBLookupListTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  return ForEachWhere("TRIM(NAME) == " + QuoteXBaseString(source->GetString("NAME")), [&] {
    matchedId = GetInt64(kIdColumn);
    return false;
  });
}

int CDBLookupListTable::ImportUpdate(CDBTableBase* source, std::int64_t id) {
  if (!source || !source->IsOpen()) return kDbNotOpen;
  if (const int rc = LockLiveRow(id); rc != kDbOk) return rc;
  // NAME is left alone, as it is what the two rows were matched by. All values come from the row
  // the source table currently stands on.
  return RewriteRow([&] {
    int rc = SetString("KEY_NAME", source->GetString("KEY_NAME"));
    if (rc == kDbOk) rc = SetString("VALUE_NAME", source->GetString("VALUE_NAME"));
    if (rc == kDbOk) rc = SetInt("IS_KEY_HD", source->GetInt("IS_KEY_HD"));
    if (rc == kDbOk) rc = SetInt("IS_KEY_AT", source->GetInt("IS_KEY_AT"));
    return rc;
  });
}

// A list row refers to no other table, so it can be copied without translating any ID, unlike an
// item.
int CDBLookupListTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  return AppendFromRecord(source, newId);
}

// ---------------------------------------------------------------- LookupListItem

xbase::FieldList CDBLookupListItemTable::Columns() {
  // LUL_ID is a double, which holds whole numbers exactly up to 2^53; a list ID beyond that would
  // no longer compare equal after reading.
  return {{"LUL_ID", xbase::kTypeDouble, 8},
          {"KEY", xbase::kTypeText, kTextWidth},
          {"VALUE", xbase::kTypeText, kTextWidth}};
}

// The list tag keeps a list's items together; the key and value tags let look-ups by key
// and by value (case ignored, as the engine's UPPER) seek instead of walking a list that
// the keyword import grows to thousands of items.
xbase::TagList CDBLookupListItemTable::OwnTags() {
  return {{"LL_ID_TAG", "LUL_ID", "", false, false},
          {kKeyTag, "KEY", "", false, false},
          {kValueTag, "UPPER(VALUE)", "", false, false}};
}

// Null when the table has no core or its core no catalog, so callers that use the result directly
// test it first.
CDBLookupListTable* CDBLookupListItemTable::Lists() const {
  CDBCatalog* catalog = Core() ? Core()->GetCatalog() : nullptr;
  return catalog ? static_cast<CDBLookupListTable*>(catalog->GetTable(TableSlot::kLookupList))
                 : nullptr;
}

void CDBLookupListItemTable::ReadCurrent(CDBLookupListItemRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.lookupListId = GetInt64("LUL_ID");
  rec.key = GetString("KEY");
  rec.value = GetString("VALUE");
  GetDateTime(rec.ts);
}

// The row is locked while it is copied, and every path after a successful lock has to go through
// UnlockAll.
int CDBLookupListItemTable::ReadByID(std::int64_t id, CDBLookupListItemRec& out) {
  if (const int rc = LockLiveRow(id); rc != kDbOk) return rc;
  ReadCurrent(out);
  return UnlockAll(kDbOk);
}

// The items of one list lie together in "LL_ID_TAG": a look-up reads only those.
template <class F>
int CDBLookupListItemTable::ForEachItem(std::int64_t listId, F each) {
  // Stopping early and running out of items both give kDbOk, so a caller learns what happened only
  // from what its callback recorded. The callback must not move the table or change its tag,
  // because the loop goes on with Skip from the current record.
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag("LL_ID_TAG");
  if (rc == xbase::kNoTag) return kDbNoTag;
  // The key is given as a double because that is the type of the tagged column.
  if (rc == 0) rc = t->Seek(double(listId));
  for (; rc == 0 && !t->Eof(); rc = t->Skip()) {
    if (GetInt64("LUL_ID") != listId) return kDbOk;
    // A deleted row can still turn up inside the run, so it is passed over rather than taken as
    // the end.
    if (t->Deleted()) continue;
    if (!each()) return kDbOk;
  }
  // A seek that stops at a greater key, or runs off the end, means that the list has no items:
  // with lists 3 and 5 in the tag, looking for 4 is no failure.
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

// Walks the live items of one list whose text in `tag` is exactly `key` (trailing blanks
// off, as the tag stores it). `keyOf` gives the current record's text in the tag's form.
// A seek on text compares only the bytes given: the run holds every key that begins with
// `key` (longer ones may sort among the exact ones), and ends at the first that does not.
// kDbNoTag when the table was made without the tag.
template <class KeyOf, class F>
int CDBLookupListItemTable::ForEachKeyed(std::string_view tag, const std::string& key,
                                         std::int64_t listId, KeyOf keyOf, F each) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  int rc = t->SelectTag(tag);
  // Kept apart from other failures so that FindItem can fall back to walking the list.
  if (rc == xbase::kNoTag) return kDbNoTag;
  if (rc == 0) rc = t->Seek(key);
  for (; rc == 0 && !t->Eof(); rc = t->Skip()) {
    const std::string current = keyOf();
    // For the key "SUN", "SUNSET" still belongs to the run but is skipped by the exact test below,
    // while "TAN" ends the walk. An empty key is a prefix of everything, so then this test never
    // ends it.
    if (current.compare(0, key.size(), key) != 0) return kDbOk;
    // The key and value tags run across all lists, so the same text may belong to another list;
    // such rows are skipped, since the wanted one may follow.
    if (current != key || t->Deleted() || GetInt64("LUL_ID") != listId) continue;
    if (!each()) return kDbOk;
  }
  if (rc == xbase::kAfter || rc == xbase::kEof) return kDbOk;
  return MapResult(rc);
}

// Finds the first live item of the list whose KEY, or whose VALUE with case ignored, is
// `text` (trailing blanks off), seeking in the key or value tag, or walking the list when
// the table has no such tag. The lower-case look-up folds ASCII letters only (as the
// engine's LOWER), a narrower rule than UPPER's: texts equal under it are equal upper-
// cased too, so the value tag finds every candidate and each is checked under LOWER's rule.
int CDBLookupListItemTable::FindItem(std::int64_t listId, ItemText by, const std::string& text,
                                     bool& found, std::int64_t& id) {
  found = false;
  const bool byKey = by == ItemText::kKey;
  const std::string trimmed = TrimRight(text);
  // The value tag is built on UPPER(VALUE), so the text sought must be upper-cased the same way or
  // the seek would miss it; keys are compared with case kept.
  const std::string key = byKey ? trimmed : CatalogUpper(trimmed);
  const std::string lower = by == ItemText::kValueLower ? CatalogLower(trimmed) : std::string();
  auto keyOf = [&] { return byKey ? GetString("KEY") : CatalogUpper(GetString("VALUE")); };
  // Compares the full text again although ForEachKeyed has done so, because the fallback through
  // ForEachItem hands over every item of the list. `id` is written only on a match.
  auto take = [&] {
    found = keyOf() == key &&
            (by != ItemText::kValueLower || CatalogLower(GetString("VALUE")) == lower);
    if (found) id = GetInt64(kIdColumn);
    return !found;
  };
  const int rc = ForEachKeyed(byKey ? kKeyTag : kValueTag, key, listId, keyOf, take);
  // Only a missing tag leads to the slow walk; any other code, success included, is the final
  // answer.
  if (rc != kDbNoTag) return rc;
  return ForEachItem(listId, take);
}

int CDBLookupListItemTable::ListItems(std::int64_t listId,
                                      foundation::CollectionClass<CDBLookupListItemRec>& out) {
  // Rows arrive in the order of "LL_ID_TAG", without the deleted ones, and not sorted by key or
  // value.
  return CollectRows([&](const std::function<bool()>& each) { return ForEachItem(listId, each); },
                     out, [this](CDBLookupListItemRec& rec) { ReadCurrent(rec); });
}

// The return code reports only whether the search worked; the answer itself is in `exists`.
int CDBLookupListItemTable::KeyExists(std::int64_t listId, const std::string& key, bool& exists) {
  std::int64_t id = 0;
  return FindItem(listId, ItemText::kKey, key, exists, id);
}

// Answers through the result code: kDbReferenced when at least one live item exists, kDbOk when
// the list is empty. One item is enough, so the walk stops there.
int CDBLookupListItemTable::HasItems(std::int64_t listId) {
  bool any = false;
  const int rc = ForEachItem(listId, [&] {
    any = true;
    return false;
  });
  if (rc != kDbOk) return rc;
  return any ? kDbReferenced : kDbOk;
}

// Turns a search that worked but found nothing into kDbNotFound. FindByValueLower keeps the
// separate flag instead, as the keyword import treats a missing item as a normal case.
int CDBLookupListItemTable::FindExisting(std::int64_t listId, ItemText by, const std::string& text,
                                         std::int64_t& id) {
  bool found = false;
  const int rc = FindItem(listId, by, text, found, id);
  if (rc != kDbOk) return rc;
  return found ? kDbOk : kDbNotFound;
}

int CDBLookupListItemTable::FindByKey(std::int64_t listId, const std::string& key,
                                      std::int64_t& id) {
  return FindExisting(listId, ItemText::kKey, key, id);
}

int CDBLookupListItemTable::FindByValue(std::int64_t listId, const std::string& value,
                                        std::int64_t& id) {
  return FindExisting(listId, ItemText::kValue, value, id);
}

int CDBLookupListItemTable::FindByValueLower(std::int64_t listId, const std::string& value,
                                             bool& found, std::int64_t& id) {
  return FindItem(listId, ItemText::kValueLower, value, found, id);
}

// With given keys, a key must be new within its list, and the trimmed form is written back to the
// caller's record. An empty key is checked like any other. With automatic keys the record's own
// key is ignored and replaced.
int CDBLookupListItemTable::AddRecord(bool keyAutomatic, CDBLookupListItemRec& rec) {
  if (!IsOpen()) return kDbNotOpen;
  if (!keyAutomatic) {
    rec.key = TrimBlanks(rec.key);
    bool exists = false;
    if (const int rc = KeyExists(rec.lookupListId, rec.key, exists); rc != kDbOk) return rc;
    if (exists) return kDbExists;
  }
  // Done before the append, so no item is stored under a list that is not there.
  if (const int rc = CheckReference(Lists(), rec.lookupListId); rc != kDbOk) return rc;
  auto fill = [&] {
    int rc = SetInt64("LUL_ID", rec.lookupListId);
    // An automatic key cannot be set yet, as the new row's ID is known only after the append.
    if (rc == kDbOk && !keyAutomatic) rc = SetString("KEY", rec.key);
    if (rc == kDbOk) rc = SetString("VALUE", rec.value);
    if (rc == kDbOk) rc = SetGivenId(kIdColumn, rec.id);
    return rc;
  };
  // An automatic key is the new item's own ID.
  return AppendRow(fill, [&] {
    rec.id = GetInt64(kIdColumn);
    GetDateTime(rec.ts);
    if (!keyAutomatic) return kDbOk;
    // The row is already appended here, so the key needs a second write: an item that got ID 57
    // receives key "57". Uniqueness within the list follows from that of the ID.
    rec.key = std::to_string(rec.id);
    const int rc = SetString("KEY", rec.key);
    return rc == kDbOk ? WriteRecord() : rc;
  });
}

int CDBLookupListItemTable::EditRecord(CDBLookupListItemRec& rec) {
  // LUL_ID is not written, so a changed lookupListId in the record does not move the item to
  // another list.
  return EditRecordRow(rec, [&] {
    const int rc = SetString("KEY", rec.key);
    return rc == kDbOk ? SetString("VALUE", rec.value) : rc;
  });
}

// Appends to `names` without clearing it, and does so even when the listing failed, so the caller
// must look at the code before using the names.
int CDBLookupListItemTable::ExportKeywordsXml(std::vector<std::string>& names,
                                              std::int64_t listId) {
  foundation::CollectionClass<CDBLookupListItemRec> items;
  const int rc = ListItems(listId, items);
  for (auto* r = items.GetFirst(); r; r = items.GetNext()) names.push_back(r->value);
  return rc;
}

// A keyword not in the list is added under k.name. One that is there gets its new name, unless bit
// 0 of `options` is set or that name is taken. With "car" to "Auto", a list holding only "car" is
// renamed; one holding both keeps both. A change of ASCII case alone, "car" to "Car", finds the
// item itself and so counts as taken.
int CDBLookupListItemTable::ImportKeywordsXml(QueueProgress* progress,
                                              const std::vector<Keyword>& keywords, int options,
                                              std::int64_t listId) {
  for (const Keyword& k : keywords) {
    // Keywords handled before a cancel are already stored and stay.
    if (progress && !progress->Step(1)) return kDbCancelled;
    std::string newName = k.newName;
    bool found = false;
    std::int64_t id = 0;
    if (!newName.empty()) {
      // A new name that is taken already is not applied.
      if (const int rc = FindByValueLower(listId, newName, found, id); rc != kDbOk) return rc;
      if (found) newName.clear();
    }
    if (const int rc = FindByValueLower(listId, k.name, found, id); rc != kDbOk) return rc;
    if (!found) {
      CDBLookupListItemRec rec;
      rec.lookupListId = listId;
      rec.value = k.name;
      if (const int rc = AddRecord(true, rec); rc != kDbOk) return rc;
    } else if (!(options & 1) && !newName.empty()) {
      CDBLookupListItemRec rec;
      // EditRecord writes the key along with the value, so the whole record is read first to keep
      // the key it has.
      if (const int rc = ReadByID(id, rec); rc != kDbOk) return rc;
      rec.value = newName;
      if (const int rc = EditRecord(rec); rc != kDbOk) return rc;
    }
  }
  return kDbOk;
}

int CDBLookupListItemTable::LoadInitialItems(const std::string& path) {
  std::string error;
  std::unique_ptr<xmlDBInit> doc = path.empty() ? nullptr : ReadDBInitFile(path, error);
  // An empty path, a file that could not be read and any version but "1.0" all give the same code;
  // the text in `error` is not passed on.
  if (!doc || doc->Version != "1.0") return kDbBadInitFile;
  CDBLookupListTable* lists = Lists();
  if (!lists) return kDbNoTable;
  int rc = kDbOk;
  for (const auto& l : doc->LookupListInit()) {
    if (rc != kDbOk) break;
    CDBLookupListRec list;
    // The lists are not created here: a name without a row ends the load, and a missing name is
    // looked up as an empty one.
    if (lists->FindByName(l->Name.value_or(std::string()), list) != kDbOk) return kDbNotFound;
    // Every item of a list is offered; the last one's answer decides whether to go on. The
    // file's key flags are read but the catalog's own list decides how keys are made.
    for (const auto& i : l->LookupListItems()) {
      CDBLookupListItemRec item;
      item.lookupListId = list.id;
      item.key = i->Key.value_or(std::string());
      item.value = i->Value.value_or(std::string());
      // For a list with automatic keys, the key read from the file is dropped in favour of the new
      // item's ID.
      rc = AddRecord(list.keyAutomatic == 1, item);
    }
  }
  return rc;
}

std::string CDBLookupListItemTable::InitialListsPath() {
  // Beside the executable for runs from the build tree, else the installed data folder.
  std::error_code ec;
  // The error-code forms do not throw on file system errors, so when the link cannot be read the
  // search simply moves on to the data folder.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = exe.parent_path() / "dbinit.xml";
    if (std::filesystem::exists(beside, ec)) return beside.string();
  }
  // Gives an empty string when no such file is found, which LoadInitialItems answers with
  // kDbBadInitFile.
  return QStandardPaths::locate(QStandardPaths::GenericDataLocation, "picora/dbinit.xml")
      .toStdString();
}

// Needs the rows of the lists named in the file to be there already.
int CDBLookupListItemTable::CreateDefaultRecords() {
  return LoadInitialItems(InitialListsPath());
}

// Items match by value within the counterpart of their list, with case respected and the key
// ignored. The list ID must be translated first, since the source's own number may belong to a
// different list here.
int CDBLookupListItemTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  CDBLookupListTable* lists = Lists();
  if (!lists) return kDbNoTable;
  const std::int64_t listId = lists->RemappedID(source->GetInt64("LUL_ID"));
  const std::string value = source->GetString("VALUE");
  return ForEachItem(listId, [&] {
    if (GetString("VALUE") != value) return true;
    matchedId = GetInt64(kIdColumn);
    return false;
  });
}

int CDBLookupListItemTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  CDBLookupListTable* lists = Lists();
  if (!lists) return kDbNoTable;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  const std::int64_t listId = lists->RemappedID(source->GetInt64("LUL_ID"));
  // The copied row still names the source catalog's list, so LUL_ID is overwritten: if list 4
  // there became 9 here, the new item gets 9.
  return AppendCopyOf(source, kIdColumn, newId, [&] { return SetInt64("LUL_ID", listId); });
}

}  // namespace catalog
