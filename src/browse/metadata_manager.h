#pragma once
// The window's metadata manager: one field object per client field code (0 to 235), the 18
// group records, and their join with the catalog's field sets (which field-set field stores
// a field, its value type and the lookup list of its choices). Everything that shows, sorts,
// searches or writes metadata reaches the fields through it.
//
// The fields and groups are built on construction, so a window whose catalog could not be
// reached still has names, default columns and text types; Init only joins them with the
// catalog. After Init everything is only read, from the UI and the scanner threads alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browse/column_info.h"
#include "catalog/storage/records.h"
#include "model/item_metadata.h"
#include "model/metadata_field.h"

class DataManager;
namespace catalog {
class CLocalDatabase;
}
struct MakerNoteRow;
struct ExifTagRow;

struct GroupDisplayNameInfo {
  int id;
  std::string name;
};

struct TagDisplayNameInfo {
  int code;
  std::string fieldName;
  std::string groupName;
};

// Where a client field lives: its group (-1 until placed), its field-set field and its field.
struct ClientFieldRow {
  int group = -1;
  std::int64_t fieldSetFieldId = 0;
  std::unique_ptr<MetadataField> field;
};

class CMetadataManager : public ItemMetadata {
 public:
  // The hub and the window's catalog handle may be null: the manager then has its fields and
  // groups but no catalog to join them with.
  explicit CMetadataManager(DataManager* hub = nullptr, catalog::CLocalDatabase* db = nullptr);
  CMetadataManager(const CMetadataManager&) = delete;
  CMetadataManager& operator=(const CMetadataManager&) = delete;
  virtual ~CMetadataManager();
  using ItemMetadata::FindImageTypeItem;

  // The step of Init that brings the catalog's asset and file types in line with the formats
  // (the hub's catalog session supplies it); it may add image-type items.
  void SetFileTypeSync(std::function<void()> sync) { syncFileTypes_ = std::move(sync); }
  // Joins the fields and groups with the catalog: field-set ids, types, lookup lists and the
  // cached items of the lists that keep them. Catalog failures leave a field as it was built
  // (text, stored nowhere).
  void Init();
  DataManager* GetHub() const { return hub_; }

  // ---- fields and groups (a code outside 0-235 or a group outside 0-17 has nothing)
  MetadataField* GetField(int group, int code) const override;
  bool GetFieldSetFieldId(int group, int code, std::int64_t& out) const;
  bool GetGroupId(int group, std::int64_t& out) const override;
  bool GetLookupListId(int group, int code, std::int64_t& out) const override;
  // The field's type code; 1 (nothing to format or import) for an unknown code.
  int GetFieldType(int group, int code) const;
  int GetColumnFlag(int group, int code) const;
  bool GetFieldName(int group, int code, std::string& out) const;
  bool GetGroupName(int group, std::string& out) const;
  bool GetRows(const ClientFieldRow*& rows, int& count) const;
  bool GetGroups(const MetadataGroupInfo*& groups, int& count) const;
  // The group a code is placed in; -1 for none.
  int GetGroupOf(int code) const { return IsMetadataCode(code) ? rows_[code].group : -1; }

  static bool IsComputedField(int code) {
    return (code >= 4 && code <= 7) || code == 9 || (code >= 30 && code <= 33);
  }
  static bool IsFileSystemField(int code) {
    return code == 4 || code == 8 || (code >= 10 && code <= 14);
  }
  static bool IsTypeOrKilobyteField(int code) { return code == 7 || code == 9; }
  // The codes a computed field's value is derived from.
  static bool GetSourceFields(int code, std::vector<int>& out);

  // Fills `tree` below `parent` (its root when null) with the group's tables, keeping the
  // fields whose flags meet `mask` (every field for 0). With a list of field-set-definition
  // ids, a group not in it gets no node and its child groups hang from the root.
  void BuildFieldTree(MetadataFieldTree& tree, int mask, const std::int64_t* groupIds,
                      int groupIdCount, int group = 0, CTree::Node* parent = nullptr) const;

  // Default columns and caption lines, appended as new records the caller's table disposes of.
  void BuildDefaultColumns(browse::ColumnInfoTable& out) const;
  void BuildDefaultTilesLines(browse::CTilesInfoTable& out) const;
  void BuildDefaultThumbnailLines(browse::CTilesInfoTable& out) const;

  // By display name exactly as shown (case-sensitive): a group's id (-1 for the root), a
  // field's code; -1 when nothing matches.
  int FindGroupByDisplayName(const std::string& name) const;
  int FindFieldByDisplayNames(const std::string& groupName, const std::string& fieldName) const;

  // ---- the keyword list (code 22) and the image types (code 28)
  // The keywords' texts; false when the catalog cannot be read.
  virtual bool GetKeywordList(std::vector<std::string>& out);
  // The keyword list's items; false when the catalog cannot be read.
  bool GetKeywordItems(std::vector<catalog::CDBLookupListItemRec>& out);
  // Adds a keyword whose key and value are the text; false when the catalog refused it.
  virtual bool AddKeyword(const std::string& keyword, std::int64_t* id);
  bool AddNewListItems(std::vector<catalog::CDBLookupListItemRec>& items) override;
  bool DeleteLookupListItem(std::int64_t itemId);
  bool ReplaceLookupListItem(std::int64_t itemId, const std::string& text);

  bool FindImageTypeItem(std::int64_t itemId, catalog::CDBLookupListItemRec& out) const override;
  bool FindImageTypeItemByNumber(std::uint32_t number,
                                 catalog::CDBLookupListItemRec& out) const override;

  // ---- EXIF tags and maker notes
  static bool LookupExifTag(std::uint16_t tag, int& code);
  static bool GetExifTagRow(std::uint16_t tag, ExifTagRow& out);
  static bool FindMakerNoteField(const MakerNoteRow* rows, int count, const std::string& name,
                                 int& code);

 private:
  void BuildFields();
  void SetUpGroup(int group, int& running);
  void Place(int group, std::unique_ptr<MetadataField> field);
  void JoinCatalog();
  std::vector<catalog::CDBLookupListItemRec> ReadListItems(std::int64_t listId, bool& ok) const;
  void BuildDisplayNameTables() const;
  void AddLines(browse::CTilesInfoTable& out, int flag) const;

  DataManager* hub_;
  catalog::CLocalDatabase* db_;
  std::function<void()> syncFileTypes_;
  ClientFieldRow rows_[kMetadataFieldCount];
  MetadataGroupInfo groups_[kMetadataGroupCount];
  // The display-name tables, built on first use under their lock.
  mutable std::once_flag displayNamesOnce_;
  mutable std::vector<GroupDisplayNameInfo> groupNames_;
  mutable std::vector<TagDisplayNameInfo> tagNames_;
};

// The window's metadata manager: the hub hands it to the items as ItemMetadata, the layers
// above see all of it. Null without a hub or a manager.
CMetadataManager* MetadataManagerOf(DataManager* hub);

// Fills the hub's creation table with the metadata manager, made over the window's catalog
// session (which brings the catalog's file types in line with the formats as it starts).
void InstallMetadataService();
