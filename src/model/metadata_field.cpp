/*
 * Holds the set-up of a metadata field, its cached lookup items, and the search for a field
 * through a tree of group tables. A field's type must be set before its lookup list, because only
 * a cached-list field gets an item store, and items can be neither stored nor found without it.
 */
#include "model/metadata_field.h"

#include "resources/strings.h"

MetadataField::MetadataField(int code_, int flags_, int order_, int editorKind_, int readOnly_,
                             int columnFlag_, unsigned nameId, int listedWhenEmpty_, int itemMask_,
                             std::uint16_t tag_)
    : code(code_),
      flags(flags_),
      order(order_),
      readOnly(readOnly_),
      editorKind(editorKind_),
      columnFlag(columnFlag_),
      name(nameId ? resources::LoadString(nameId) : std::string()),
      listedWhenEmpty(listedWhenEmpty_),
      itemMask(itemMask_),
      tag(tag_) {}

// A date-time type replaces the editor kind given to the constructor. The two text types get a
// limit of 80, the others 0.
void MetadataField::SetType(int newType) {
  type = newType;
  if (type == kMetaDateTime) editorKind = kEditorDateTime;
  maxTextLength = type == kMetaText || type == kMetaLongText ? 80 : 0;
}

// Other types keep just the list id. A second call changes the id but leaves items already stored
// in place.
void MetadataField::SetLookupList(std::int64_t listId) {
  lookupListId = listId;
  if (type == kMetaCachedList && !lookupItems)
    lookupItems = std::make_unique<std::vector<catalog::CDBLookupListItemRec>>();
}

// Copies out the first exact match; `out` stays untouched when false is returned.
bool MetadataField::FindLookupItemByKey(const std::string& key,
                                        catalog::CDBLookupListItemRec& out) const {
  if (type != kMetaCachedList || !lookupItems) return false;
  for (const auto& item : *lookupItems)
    if (item.key == key) {
      out = item;
      return true;
    }
  return false;
}

bool MetadataField::FindLookupItemById(std::int64_t id, catalog::CDBLookupListItemRec& out) const {
  if (type != kMetaCachedList || !lookupItems) return false;
  for (const auto& item : *lookupItems)
    if (item.id == id) {
      out = item;
      return true;
    }
  return false;
}

// Items for a field without a store are dropped silently.
void MetadataField::SetLookupItems(std::vector<catalog::CDBLookupListItemRec> items) {
  if (type != kMetaCachedList || !lookupItems) return;
  *lookupItems = std::move(items);
}

// Searches depth first, the start node included. A node without a table is passed over, but its
// children are still searched.
MetadataFieldTree::MetadataFieldTreeNode* MetadataFieldTree::FindTable(int group,
                                                                       CTree::Node* start) const {
  CTree::Node* node = start ? start : GetRoot();
  auto* own = static_cast<MetadataFieldTreeNode*>(node);
  if (own->table && own->table->GetGroupIndex() == group) return own;
  for (CTree::Node* child = node->firstChild; child; child = child->nextSibling)
    if (MetadataFieldTreeNode* found = FindTable(group, child)) return found;
  return nullptr;
}

// Only the first table found for the group is searched.
MetadataField* MetadataFieldTree::FindField(int group, int code) const {
  const MetadataFieldTreeNode* node = FindTable(group);
  if (!node) return nullptr;
  for (int i = 0; i < node->table->GetCount(); ++i)
    if (node->table->GetAt(i)->code == code) return node->table->GetAt(i);
  return nullptr;
}
