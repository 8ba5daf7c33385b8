#pragma once
// The user's category trees: "CategoryRoot" holds one row per tree (its name and icon),
// "Category" one row per node. Each tree has exactly one root category (parent 0, the
// tree's name); every other category names its parent. Siblings come in index order.
//
// Parent links are followed by every walk here, so a walk that meets a category twice has
// found a cycle (a damaged file): it stops with kDbDamaged instead of running for ever, and
// MoveTree refuses a move that would make one.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

class QueueProgress;

// The record backup of a category table: a copy without one tree.
class CategoryTransfer {
 public:
  virtual ~CategoryTransfer() = default;
  // With flag bit 1 and a root ID, copies the live rows of every other tree (IDs kept) to
  // folder + name (the table's own name when empty); otherwise the whole table.
  virtual int ExportTableExcludingRoot(const std::string& folder, int flags, std::int64_t rootId,
                                       const std::string& name, QueueProgress* progress) = 0;
};

class CDBCategoryTable : public NamedTable<CDBCategoryTable, "Category", "CAT_ID">,
                         public CategoryTransfer {
 public:
  static constexpr std::uint32_t kChangeMask = 16;
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // Deletes the category with its whole subtree, their asset links and share definitions.
  int DeleteByID(std::int64_t categoryId) override;
  // Merges another catalog's categories under the trees CategoryRoot's import matched or
  // added: a category matches a live child of the same name under its translated parent.
  // Without option 2 only categories whose subtree holds assets come over.
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override;
  int ExportTableExcludingRoot(const std::string& folder, int flags, std::int64_t rootId,
                               const std::string& name, QueueProgress* progress) override;

  // The trees of the exchange document: each root category without attribute bit 4 with
  // its name, attributes and its tree's icon, its descendants with their names only.
  int ExportCategoriesXml(xmlZavDB& out);
  // Matches the document's trees and categories by name (a NewName renames, unless another
  // category there carries it), adding what is missing; children with attribute bit 4 are
  // skipped with their subtrees. Option bit 1: existing categories are left unchanged. One
  // progress step per tree; a refused step answers kDbCancelled.
  int ImportCategoriesXml(QueueProgress* progress, const xmlList<xmlCategory>& list, int options);

  void ReadCurrent(CDBCategoryRec& rec) const;
  int ReadByID(CDBCategoryRec& rec);
  // Appends a child of `parentId` (0 for a root category); fills the record's ID and parent.
  // No duplicate-name check: siblings may share a name.
  int AddRecord(std::int64_t parentId, CDBCategoryRec& rec, bool notify);
  // Name, attributes and share definition; kDbChanged when the row changed since read.
  int EditRecord(CDBCategoryRec& rec);
  int HasChildren(std::int64_t categoryId, bool& has);
  // kDbInvalidArg (nothing changed) when the new parent is the category or lies inside it.
  int MoveTree(std::int64_t categoryId, std::int64_t newRootId, std::int64_t newParentId);
  int FindRootCategory(std::int64_t rootId, CDBCategoryRec& out);
  // The first live child whose name equals `name` ignoring case; 0 when none.
  int FindChildID(std::int64_t parentId, const std::string& name, std::int64_t& id);
  int FindChildByName(std::int64_t parentId, const std::string& name, bool& found,
                      std::int64_t& id);
  // The category and its descendants, pre-order.
  int CollectSubtreeIDs(std::int64_t categoryId, CDBIDVector& out);
  int HasAssetsInTree(std::int64_t categoryId, bool& has);
  int ListChildren(std::int64_t parentId, foundation::CollectionClass<CDBCategoryRec>& out);
  int GetTree(std::int64_t categoryId, foundation::CollectionClass<CDBCategoryRec>& out);
  // Appends "tree\child\grandchild" of the category to `path`.
  int GetPath(std::int64_t categoryId, std::string& path);
  // Finds (and with `create` makes) the category of a backslash-separated path whose first
  // part names a tree. `id` is the deepest category reached.
  int FindOrCreateByPath(const std::string& path, bool create, std::int32_t iconId, bool& created,
                         std::int64_t& id);

  // "%010lld%010d" of root and parent 0: the key of a tree's root category in "CR_PR_TAG".
  static std::string RootKey(std::int64_t rootId);

 private:
  int SeekByID(std::int64_t id);
  int WriteColumns(const CDBCategoryRec& rec);
  // IDs of the live children in "PRID_TAG" order.
  int ChildIDs(std::int64_t parentId, std::vector<std::int64_t>& out);
  template <class Match>
  int FindChild(std::int64_t parentId, Match match, std::int64_t& id);
  bool Notify();
  int ExportChildren(std::int64_t parentId, xmlCategory& out, std::set<std::int64_t>& seen);
  int ImportChildren(const xmlCategory& element, std::int64_t parentId, std::int64_t rootId,
                     int options);
};

class CDBCategoryRootTable : public NamedTable<CDBCategoryRootTable, "CategoryRoot", "CAT_ROOTID">,
                             public CategoryTransfer {
 public:
  static constexpr int kNameWidth = 255;
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();

  // Merges another catalog's trees: a tree matches a live root of the same name and is
  // otherwise added with a new ID. Without option 2 only trees holding assets come over.
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override;
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;
  int AcceptImportRow(CDBTableBase* source, int& accept) override;
  int ExportTableExcludingRoot(const std::string& folder, int flags, std::int64_t rootId,
                               const std::string& name, QueueProgress* progress) override;

  void ReadCurrent(CDBCategoryRootRec& rec) const;
  int ReadByID(CDBCategoryRootRec& rec);
  // The first live root of exactly this name (case counts); kDbNotFound when none.
  int FindByName(const std::string& name, CDBCategoryRootRec& out);
  int AddRecord(CDBCategoryRootRec& rec);
  int EditRecord(CDBCategoryRootRec& rec);
  // kDbInvalidArg without a collection.
  int GetList(foundation::CollectionClass<CDBCategoryRootRec>* out);

 private:
  int WriteColumns(const CDBCategoryRootRec& rec);
};

}  // namespace catalog
