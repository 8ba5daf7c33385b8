#pragma once
// Lookup lists (named lists of key/value items that asset columns take values from) and
// their items: the built-in lists, item look-ups by key and value, the keyword part of the
// exchange document and the initial items of a new catalog.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

class QueueProgress;

class CDBLookupListTable : public NamedTable<CDBLookupListTable, "LookupList", "LUL_ID"> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();

  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportUpdate(CDBTableBase* source, std::int64_t id) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

  void ReadCurrent(CDBLookupListRec& rec) const;
  int ReadByID(std::int64_t id, CDBLookupListRec& out);
  // Exact name, case kept.
  int FindByName(const std::string& name, CDBLookupListRec& out);
  int GetList(foundation::CollectionClass<CDBLookupListRec>& out);
  int AddRecord(CDBLookupListRec& rec);
  int EditRecord(CDBLookupListRec& rec);

  int AddImageTypeList(std::int64_t& id);
  int AddMediaTypeList(std::int64_t& id);
  int AddKeywordList(std::int64_t& id);
  // The list and its six items "0".."5".
  int AddRatingList(std::int64_t& id);
  int AddNamedList(const std::string& name, std::int64_t& id);

 private:
  int WriteColumns(const CDBLookupListRec& rec);
  int AddBuiltIn(const std::string& name, std::uint8_t keyHidden, std::uint8_t keyAutomatic,
                 std::int64_t& id);
};

class CDBLookupListItemTable
    : public NamedTable<CDBLookupListItemTable, "LookupListItem", "LLITEM_ID"> {
 public:
  static constexpr const char* kKeyTag = "LL_KEY_TAG";
  static constexpr const char* kValueTag = "LL_VAL_TAG";
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // The initial items of the initial-lists file (kDbBadInitFile when it is missing or bad).
  int CreateDefaultRecords() override;
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

  void ReadCurrent(CDBLookupListItemRec& rec) const;
  int ReadByID(std::int64_t id, CDBLookupListItemRec& out);
  int ListItems(std::int64_t listId, foundation::CollectionClass<CDBLookupListItemRec>& out);
  int KeyExists(std::int64_t listId, const std::string& key, bool& exists);
  // kDbReferenced while the list has a live item.
  int HasItems(std::int64_t listId);
  int FindByKey(std::int64_t listId, const std::string& key, std::int64_t& id);
  // Case ignored (as the engine's UPPER).
  int FindByValue(std::int64_t listId, const std::string& value, std::int64_t& id);
  // Always kDbOk unless the engine fails; `found` says whether the value is there.
  int FindByValueLower(std::int64_t listId, const std::string& value, bool& found,
                       std::int64_t& id);
  // With `keyAutomatic` the key becomes the new item's own ID in decimal; without it the
  // record's key is trimmed and must be new in its list (kDbExists).
  int AddRecord(bool keyAutomatic, CDBLookupListItemRec& rec);
  int EditRecord(CDBLookupListItemRec& rec);

  // Keyword exchange: the values of the list's items as keyword names, and back.
  int ExportKeywordsXml(std::vector<std::string>& names, std::int64_t listId);
  struct Keyword {
    std::string name, newName;
  };
  int ImportKeywordsXml(QueueProgress* progress, const std::vector<Keyword>& keywords, int options,
                        std::int64_t listId);

  // Adds the items of the initial-lists file at `path` to the lists that exist.
  int LoadInitialItems(const std::string& path);
  // Where the initial-lists file is looked for when the catalog is created.
  static std::string InitialListsPath();

 private:
  // Walks the live items of one list in "LL_ID_TAG" order until `each` answers false.
  template <class F>
  int ForEachItem(std::int64_t listId, F each);
  template <class KeyOf, class F>
  int ForEachKeyed(std::string_view tag, const std::string& key, std::int64_t listId, KeyOf keyOf,
                   F each);
  enum class ItemText { kKey, kValue, kValueLower };
  // FindItem, kDbNotFound when there is no such item.
  int FindExisting(std::int64_t listId, ItemText by, const std::string& text, std::int64_t& id);
  int FindItem(std::int64_t listId, ItemText by, const std::string& text, bool& found,
               std::int64_t& id);
  CDBLookupListTable* Lists() const;
};

}  // namespace catalog
