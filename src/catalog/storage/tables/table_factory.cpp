// The table class of each catalog slot. A table class joins the catalog by its case here;
// its place in the create and open orders is its slot's place there (storage/catalog.cpp).
#include "catalog/storage/catalog.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/backup_tables.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/small_tables.h"
#include "catalog/storage/tables/temp_tables.h"
#include "catalog/storage/tables/type_tables.h"

namespace catalog {

// Constructs the table object and hands its ownership to the caller; creating or opening the table
// is a separate step. `core` goes to the constructor as given, with no test for null. The result
// is held through the base class, so callers reach overrides such as CreateDefaultRecords by
// virtual call.
std::unique_ptr<CDBTableBase> MakeCatalogTable(TableSlot slot, CDBConnectionCore* core) {
  switch (slot) {
    case TableSlot::kAsset:
      return std::make_unique<CDBAssetTable>(core);
    case TableSlot::kFolder:
      return std::make_unique<CDBFolderTable>(core);
    case TableSlot::kFolderRoot:
      return std::make_unique<CDBFolderRootTable>(core);
    case TableSlot::kLookupValueItem:
      return std::make_unique<CDBLookupValueItemTable>(core);
    case TableSlot::kConfig:
      return std::make_unique<CDBConfigTable>(core);
    case TableSlot::kFieldSetTable:
      return std::make_unique<CDBFieldSetTableTable>(core);
    case TableSlot::kFieldSetField:
      return std::make_unique<CDBFieldSetFieldTable>(core);
    case TableSlot::kFileType:
      return std::make_unique<CDBFileTypeTable>(core);
    case TableSlot::kAssetType:
      return std::make_unique<CDBAssetTypeTable>(core);
    case TableSlot::kJoinAssetTypeFileType:
      return std::make_unique<CDBJoinAssetTypeFileTypeTable>(core);
    case TableSlot::kLookupList:
      return std::make_unique<CDBLookupListTable>(core);
    case TableSlot::kLookupListItem:
      return std::make_unique<CDBLookupListItemTable>(core);
    case TableSlot::kFieldSetDefn:
      return std::make_unique<CDBFieldSetDefnTable>(core);
    case TableSlot::kJoinFieldSetFileType:
      return std::make_unique<CDBJoinFieldSetFileTypeTable>(core);
    // The constructor of this class also puts "PASSWORD" among the columns hidden from XML, so a
    // table made here has that rule from the start.
    case TableSlot::kShareDefinition:
      return std::make_unique<CDBShareDefinitionTable>(core);
    case TableSlot::kSyncDevice:
      return std::make_unique<CDBSyncDeviceTable>(core);
    // This class overrides CreateDefaultRecords, so the default sizes are reached through the base
    // pointer returned here.
    case TableSlot::kThumbDefn:
      return std::make_unique<CDBThumbDefnTable>(core);
    case TableSlot::kCategory:
      return std::make_unique<CDBCategoryTable>(core);
    case TableSlot::kCategoryRoot:
      return std::make_unique<CDBCategoryRootTable>(core);
    case TableSlot::kJoinCategoryAsset:
      return std::make_unique<CDBJoinCategoryAssetTable>(core);
    case TableSlot::kJoinSyncDeviceAsset:
      return std::make_unique<CDBJoinSyncDeviceAssetTable>(core);
    case TableSlot::kJoinFieldDefn:
      return std::make_unique<CDBJoinFieldDefnTable>(core);
    case TableSlot::kBackupRoot:
      return std::make_unique<CDBBackupRootTable>(core);
    case TableSlot::kBackupUnit:
      return std::make_unique<CDBBackupUnitTable>(core);
    case TableSlot::kJoinBackupAsset:
      return std::make_unique<CDBJoinBackupAssetTable>(core);
    // Unlike a table that is opened by name, this one answers kDbNotSupported to Open and has to
    // be made with Create. The other classes of temp_tables.h have no case here; their users
    // construct them directly.
    case TableSlot::kRelocation:
      return std::make_unique<CDBRelocationTable>(core);
    // A slot without a case ends here, so callers have to test for null before using the table.
    // Because of this default, compilers commonly give no warning when a new slot is left out of
    // the switch; the omission shows at run time as a null table.
    default:
      return nullptr;
  }
}

}  // namespace catalog
