/*
 * Commands come from the maker in one function-local static slot when it holds one, otherwise from
 * the do-nothing base class; filling the slot affects later calls only.
 */
#include "browser/db_maintenance.h"

DBMaintenanceMaker& DBMaintenanceMakerSlot() {
  static DBMaintenanceMaker maker;
  return maker;
}

std::unique_ptr<DBMaintenanceCommands> MakeDBMaintenanceCommands(const std::string& catalogFolder,
                                                                 const std::string& registryRoot) {
  if (DBMaintenanceMakerSlot()) return DBMaintenanceMakerSlot()(catalogFolder, registryRoot);
  return std::make_unique<DBMaintenanceCommands>(catalogFolder, registryRoot);
}

bool DBMaintenanceInstalled() {
  return bool(DBMaintenanceMakerSlot());
}
