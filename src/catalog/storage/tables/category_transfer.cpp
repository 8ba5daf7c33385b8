// Category trees leaving and entering the catalog: the record backup without one tree, and
// the merge of another catalog's trees and categories by name.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/category_tables.h"
#include "xbase/table.h"

namespace catalog {
namespace {

constexpr const char* kRootColumn = "CAT_ROOTID";

// The live rows of `self` outside tree `rootId` copied, IDs kept, into a new table at
// folder + name, made with the same schema through a second object of the same class.
template <class T>
int ExportExcluding(T& self, const std::string& folder, int flags, std::int64_t rootId,
                    const std::string& name, QueueProgress* progress) {
  const std::string target = name.empty() ? self.TableName() : name;
  if (rootId == 0 || (flags & 1) == 0)
    return self.ExportTable(folder, target.c_str(), progress, false);
  xbase::Table* from = self.GetDataHandle();
  if (!from) return kDbNotOpen;
  if (progress && !progress->SetTextAndStep(TextWithName(kTextExportingCopy, target), 1))
    return kDbCancelled;
  const std::string path = folder + target;
  // The copy's ID column numbers nothing by itself: the rows keep the IDs they have.
  if (const int rc = self.CreateEmptyCopy(path, true); rc != kDbOk) return rc;
  T copy(self.Core());
  if (const int rc = copy.OpenTable(path, false); rc != kDbOk) return rc;
  int rc = from->SelectTag(kIdNdTag);
  if (rc == xbase::kNoTag) return kDbNoTag;
  int result = kDbOk;
  for (rc = from->Top(); rc == 0 && !from->Eof() && result == kDbOk; rc = from->Skip(1)) {
    if (self.GetInt64(kRootColumn) == rootId) continue;
    result = copy.UnlockAll(copy.AppendCopy(&self));
  }
  if (result == kDbOk && rc != 0 && rc != xbase::kEof) result = self.MapResult(rc);
  const int closed = copy.Close();
  return result != kDbOk ? result : closed;
}

int ReportImport(const std::string& name, QueueProgress* progress) {
  if (progress && !progress->SetTextAndStep(TextWithName(kTextImportingTable, name), 1))
    return kDbCancelled;
  return kDbOk;
}

}  // namespace

int CDBCategoryTable::ExportTableExcludingRoot(const std::string& folder, int flags,
                                               std::int64_t rootId, const std::string& name,
                                               QueueProgress* progress) {
  return ExportExcluding(*this, folder, flags, rootId, name, progress);
}

int CDBCategoryRootTable::ExportTableExcludingRoot(const std::string& folder, int flags,
                                                   std::int64_t rootId, const std::string& name,
                                                   QueueProgress* progress) {
  return ExportExcluding(*this, folder, flags, rootId, name, progress);
}

// ---------------------------------------------------------------- CategoryRoot merge

int CDBCategoryRootTable::AcceptImportRow(CDBTableBase* source, int& accept) {
  accept = 0;
  auto* roots = dynamic_cast<CDBCategoryRootTable*>(source);
  if (!roots) return kDbInvalidArg;
  auto* categories = dynamic_cast<CDBCategoryTable*>(roots->Catalogued(TableSlot::kCategory));
  if (!categories) return kDbNoTable;
  CDBCategoryRec root;
  const int found = categories->FindRootCategory(roots->GetInt64(kIdColumn), root);
  if (found == kDbNotFound) return kDbOk;
  if (found != kDbOk) return found;
  bool has = false;
  if (const int rc = categories->HasAssetsInTree(root.id, has); rc != kDbOk) return rc;
  accept = has ? 1 : 0;
  return kDbOk;
}

int CDBCategoryRootTable::ImportMatch(CDBTableBase* source, std::int64_t& matchedId) {
  matchedId = 0;
  if (!source || !source->IsOpen()) return kDbNotOpen;
  // Looked up as a value, never pasted into an expression: a name from another catalog
  // may hold anything.
  CDBCategoryRootRec match;
  const int rc = FindByName(source->GetString("NAME"), match);
  if (rc == kDbOk) matchedId = match.id;
  return rc == kDbNotFound ? kDbOk : rc;
}

int CDBCategoryRootTable::ImportAdd(CDBTableBase* source, std::int64_t& newId) {
  return AppendFromRecord(source, newId);
}

int CDBCategoryRootTable::ImportFromTable(CDBTableBase* source, int options,
                                          QueueProgress* progress) {
  if (!IsOpen() || !source || !source->IsOpen()) return kDbNotOpen;
  if (const int rc = ReportImport(kName, progress); rc != kDbOk) return rc;
  idRemap_.clear();
  // The source rows are listed first: the asset test moves through the source's tables.
  std::vector<std::int64_t> ids;
  if (const int rc = source->ForEachWhere("",
                                          [&] {
                                            ids.push_back(source->GetInt64(kIdColumn));
                                            return true;
                                          });
      rc != kDbOk)
    return rc;
  for (const std::int64_t oldId : ids) {
    bool found = false;
    if (const int rc = source->FindByID(oldId, found, true); rc != kDbOk) return rc;
    if (!found) continue;
    if ((options & 2) == 0) {
      int accept = 0;
      if (const int rc = AcceptImportRow(source, accept); rc != kDbOk) return rc;
      if (accept == 0) continue;
    }
    std::int64_t id = 0;
    int rc = ImportMatch(source, id);
    if (rc == kDbOk && id == 0) rc = ImportAdd(source, id);
    if (rc == kDbNotSupported) continue;
    if (rc != kDbOk) return rc;
    if (RemappedID(oldId) <= 0) SetRemappedID(oldId, id);
  }
  return kDbOk;
}

// ---------------------------------------------------------------- Category merge

int CDBCategoryTable::ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) {
  if (!IsOpen() || !source || !source->IsOpen()) return kDbNotOpen;
  auto* from = dynamic_cast<CDBCategoryTable*>(source);
  if (!from) return kDbInvalidArg;
  if (const int rc = ReportImport(kName, progress); rc != kDbOk) return rc;
  idRemap_.clear();
  auto* roots = dynamic_cast<CDBCategoryRootTable*>(Catalogued(TableSlot::kCategoryRoot));
  if (!roots) return kDbNoTable;
  // The trees CategoryRoot's merge brought over or matched, in the order of their old IDs.
  std::vector<std::pair<std::int64_t, std::int64_t>> trees;
  roots->ForEachRemap([&](std::int64_t oldRoot, std::int64_t newRoot) {
    if (newRoot > 0) trees.emplace_back(oldRoot, newRoot);
  });
  for (const auto& [oldRoot, newRoot] : trees) {
    CDBCategoryRec sourceRoot;
    const int found = from->FindRootCategory(oldRoot, sourceRoot);
    if (found == kDbNotFound) continue;
    if (found != kDbOk) return found;
    CDBIDVector tree;
    if (const int rc = from->CollectSubtreeIDs(sourceRoot.id, tree); rc != kDbOk) return rc;
    for (const std::int64_t oldId : tree.Ids()) {
      CDBCategoryRec cat;
      cat.id = oldId;
      if (const int rc = from->ReadByID(cat); rc != kDbOk) return rc;
      if ((options & 2) == 0) {
        bool has = false;
        if (const int rc = from->HasAssetsInTree(oldId, has); rc != kDbOk) return rc;
        if (!has) continue;
      }
      const std::int64_t parent =
          cat.parentId == 0 ? 0 : std::max<std::int64_t>(0, RemappedID(cat.parentId));
      std::int64_t id = 0;
      if (parent == 0) {
        // Root categories match the root category of the matched tree.
        CDBCategoryRec existing;
        const int rc = FindRootCategory(newRoot, existing);
        if (rc == kDbOk) id = existing.id;
        if (rc != kDbOk && rc != kDbNotFound) return rc;
      } else if (const int rc = FindChildID(parent, cat.name, id); rc != kDbOk) {
        return rc;
      }
      if (id == 0) {
        CDBCategoryRec added;
        added.name = cat.name;
        added.rootId = newRoot;
        added.attrs = cat.attrs;
        if (const int rc = AddRecord(parent, added, false); rc != kDbOk) return rc;
        id = added.id;
      }
      if (RemappedID(oldId) <= 0) SetRemappedID(oldId, id);
    }
  }
  return kDbOk;
}

}  // namespace catalog

// ---------------------------------------------------------------- exchange document

namespace catalog {
namespace {

constexpr std::int32_t kLeftOutOfExchange = 4;

}  // namespace

int CDBCategoryTable::ExportChildren(std::int64_t parentId, xmlCategory& out,
                                     std::set<std::int64_t>& seen) {
  foundation::CollectionClass<CDBCategoryRec> children;
  if (const int rc = ListChildren(parentId, children); rc != kDbOk) return rc;
  for (CDBCategoryRec* c = children.GetFirst(); c; c = children.GetNext()) {
    // A category met twice closes a loop of parent links: the file is damaged.
    if (!seen.insert(c->id).second) return kDbDamaged;
    // Below the top level a category carries its name and its children only.
    auto element = std::make_unique<xmlCategory>();
    element->Name = c->name;
    if (const int rc = ExportChildren(c->id, *element, seen); rc != kDbOk) return rc;
    out.AddCategory(std::move(element));
  }
  return kDbOk;
}

int CDBCategoryTable::ExportCategoriesXml(xmlZavDB& out) {
  if (!IsOpen()) return kDbNotOpen;
  auto* roots = dynamic_cast<CDBCategoryRootTable*>(Catalogued(TableSlot::kCategoryRoot));
  if (!roots) return kDbNoTable;
  foundation::CollectionClass<CDBCategoryRootRec> trees;
  if (const int rc = roots->GetList(&trees); rc != kDbOk) return rc;
  foundation::CollectionClass<CDBCategoryRec> tops;
  if (const int rc = ListChildren(0, tops); rc != kDbOk) return rc;
  std::set<std::int64_t> seen;
  for (CDBCategoryRec* top = tops.GetFirst(); top; top = tops.GetNext()) {
    if (top->attrs & kLeftOutOfExchange) continue;
    seen.insert(top->id);
    auto element = std::make_unique<xmlCategory>();
    element->Name = top->name;
    element->Attributes = top->attrs;
    if (const CDBCategoryRootRec* tree = trees.Lookup(top->rootId)) element->IconID = tree->iconId;
    if (const int rc = ExportChildren(top->id, *element, seen); rc != kDbOk) return rc;
    out.AddCategory(std::move(element));
  }
  return kDbOk;
}

int CDBCategoryTable::ImportChildren(const xmlCategory& element, std::int64_t parentId,
                                     std::int64_t rootId, int options) {
  for (const auto& child : element.CategoryList()) {
    if (child->Attributes & kLeftOutOfExchange) continue;
    const std::string name = child->Name.value_or(std::string());
    std::optional<std::string> newName = child->NewName;
    if (newName) {
      bool taken = false;
      std::int64_t other = 0;
      if (const int rc = FindChildByName(parentId, *newName, taken, other); rc != kDbOk) return rc;
      if (taken) newName.reset();
    }
    bool found = false;
    std::int64_t id = 0;
    if (const int rc = FindChildByName(parentId, name, found, id); rc != kDbOk) return rc;
    if (found && (options & 1) == 0) {
      CDBCategoryRec rec;
      rec.id = id;
      if (const int rc = ReadByID(rec); rc != kDbOk) return rc;
      if (newName) rec.name = *newName;
      rec.attrs = child->Attributes;
      if (const int rc = EditRecord(rec); rc != kDbOk) return rc;
    } else if (!found) {
      CDBCategoryRec rec;
      rec.name = name;
      rec.rootId = rootId;
      rec.attrs = child->Attributes;
      if (const int rc = AddRecord(parentId, rec, false); rc != kDbOk) return rc;
      id = rec.id;
    }
    if (const int rc = ImportChildren(*child, id, rootId, options); rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CDBCategoryTable::ImportCategoriesXml(QueueProgress* progress, const xmlList<xmlCategory>& list,
                                          int options) {
  if (!IsOpen()) return kDbNotOpen;
  auto* roots = dynamic_cast<CDBCategoryRootTable*>(Catalogued(TableSlot::kCategoryRoot));
  if (!roots) return kDbNoTable;
  for (const auto& top : list) {
    if (progress && !progress->Step(1)) return kDbCancelled;
    const std::string name = top->Name.value_or(std::string());
    std::optional<std::string> newName = top->NewName;
    if (newName) {
      bool taken = false;
      std::int64_t other = 0;
      if (const int rc = FindChildByName(0, *newName, taken, other); rc != kDbOk) return rc;
      if (taken) newName.reset();
    }
    bool found = false;
    std::int64_t id = 0;
    if (const int rc = FindChildByName(0, name, found, id); rc != kDbOk) return rc;
    CDBCategoryRec rootCategory;
    if (found) {
      rootCategory.id = id;
      if (const int rc = ReadByID(rootCategory); rc != kDbOk) return rc;
      if ((options & 1) == 0) {
        rootCategory.attrs = top->Attributes;
        if (newName) rootCategory.name = *newName;
        if (const int rc = EditRecord(rootCategory); rc != kDbOk) return rc;
        CDBCategoryRootRec tree;
        const int rc = roots->FindByName(name, tree);
        if (rc != kDbOk && rc != kDbNotFound) return rc;
        // The new name and the icon in one write of the tree's row.
        if (rc == kDbOk && (newName || top->IconID > 0)) {
          if (newName) tree.name = *newName;
          if (top->IconID > 0) tree.iconId = top->IconID;
          if (const int erc = roots->EditRecord(tree); erc != kDbOk) return erc;
        }
      }
    } else {
      // A new tree takes the new name in both its rows, so the tree and its root category
      // never disagree.
      CDBCategoryRootRec tree;
      tree.name = newName.value_or(name);
      tree.iconId = top->IconID;
      if (const int rc = roots->AddRecord(tree); rc != kDbOk) return rc;
      rootCategory.name = tree.name;
      rootCategory.rootId = tree.id;
      rootCategory.attrs = top->Attributes;
      if (const int rc = AddRecord(0, rootCategory, false); rc != kDbOk) return rc;
    }
    if (const int rc = ImportChildren(*top, rootCategory.id, rootCategory.rootId, options);
        rc != kDbOk)
      return rc;
  }
  return kDbOk;
}

}  // namespace catalog
