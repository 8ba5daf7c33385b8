#pragma once
// One client field of the metadata model (what the program can show, sort by, search for or
// write about an item), the group record the fields are arranged in, and the field tables
// and trees handed to the panes and pickers. The manager owns every field; tables and trees
// only point at them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "model/tree.h"

// Value type codes: the catalog's field data types.
enum MetadataType : int {
  kMetaInt = 0,
  kMetaReserved = 1,
  kMetaReal = 2,
  kMetaBool = 3,
  kMetaDateTime = 4,
  kMetaText = 5,
  kMetaLongText = 6,
  kMetaReserved7 = 7,
  kMetaCachedList = 8,
  kMetaList = 9,
  kMetaRational = 10,
};

// Where a field is offered.
enum MetadataFlag : int {
  kFieldDetailsColumn = 0x01,
  kFieldPropertiesTree = 0x02,
  kFieldSearchCriterion = 0x04,
  kFieldTilesLine = 0x08,
  kFieldThumbnailLine = 0x10,
};

// The editor the properties pane uses for a field.
enum MetadataEditor : int {
  kEditorText = 0,
  kEditorDateTime = 1,
  kEditorChoice = 2,
  kEditorKeywords = 3,
};

constexpr int kMetadataFieldCount = 236;
constexpr int kMetadataGroupCount = 18;

constexpr bool IsMetadataCode(int code) {
  return code >= 0 && code < kMetadataFieldCount;
}
constexpr bool IsMetadataGroup(int group) {
  return group >= 0 && group < kMetadataGroupCount;
}

class MetadataField {
 public:
  MetadataField(int code, int flags, int order, int editorKind, int readOnly, int columnFlag,
                unsigned nameId, int listedWhenEmpty, int itemMask, std::uint16_t tag);

  // Type 4 also asks for the date editor; the text types get their length limit.
  void SetType(int type);
  void SetFieldSetFieldId(std::int64_t id) { fieldSetFieldId = id; }
  // Attaches the lookup list; a field of type 8 gets its own (empty) cache of the list's items.
  void SetLookupList(std::int64_t listId);
  // The cached item whose key is exactly the text (type 8 only).
  bool FindLookupItemByKey(const std::string& key, catalog::CDBLookupListItemRec& out) const;
  // The cached item with the id (type 8 only).
  bool FindLookupItemById(std::int64_t id, catalog::CDBLookupListItemRec& out) const;
  // Replaces the cached items (type 8 only; ignored otherwise).
  void SetLookupItems(std::vector<catalog::CDBLookupListItemRec> items);
  bool HasLookupCache() const { return lookupItems != nullptr; }
  const std::vector<catalog::CDBLookupListItemRec>* GetLookupItems() const {
    return lookupItems.get();
  }
  const std::string& GetName() const { return name; }

  int type = kMetaText;
  int code;
  int flags;
  int order;
  std::int64_t fieldSetFieldId = 0;
  int readOnly;
  int maxTextLength = 80;
  std::int64_t lookupListId = 0;
  // Set once at start and only read afterwards, from the UI and scanner threads alike.
  std::unique_ptr<std::vector<catalog::CDBLookupListItemRec>> lookupItems;
  int editorKind;
  int columnFlag;
  std::string name;
  int listedWhenEmpty;
  int itemMask;
  std::uint16_t tag;
};

struct MetadataGroupInfo {
  std::vector<int> members;
  std::int64_t fieldSetDefnId = 0;
  unsigned icon = 0;  // icon resource id, 0 for none
  int order = 0;
  std::string name;
  unsigned nameId = 0;
  int kind = 0;  // -1 root, 0 top-level group, 4 EXIF sub-group
  std::vector<int> children;
};

// The fields of one group a caller asked for; it never owns them.
class MetadataFieldTable {
 public:
  MetadataFieldTable(int group, std::string groupName)
      : group_(group), groupName_(std::move(groupName)) {}
  int GetGroupIndex() const { return group_; }
  const std::string& GetGroupName() const { return groupName_; }
  void Add(MetadataField* field) { fields_.push_back(field); }
  int GetCount() const { return int(fields_.size()); }
  MetadataField* GetAt(int i) const {
    return i >= 0 && i < GetCount() ? fields_[std::size_t(i)] : nullptr;
  }

 private:
  int group_;
  std::string groupName_;
  std::vector<MetadataField*> fields_;
};

class MetadataFieldTree : public CTree {
 public:
  class MetadataFieldTreeNode : public CTree::Node {
   public:
    explicit MetadataFieldTreeNode(std::unique_ptr<MetadataFieldTable> t = nullptr)
        : table(std::move(t)) {}
    std::unique_ptr<MetadataFieldTable> table;  // null for an empty node and for the root
  };

  MetadataFieldTree() : CTree(new MetadataFieldTreeNode) {}

  // Depth first from `start` (the root when null), the node itself before its children: the
  // first node whose table is of the group.
  MetadataFieldTreeNode* FindTable(int group, CTree::Node* start = nullptr) const;
  // The field with the code in the group's table; null when either is missing.
  MetadataField* FindField(int group, int code) const;
};
