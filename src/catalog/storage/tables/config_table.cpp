#include "catalog/storage/tables/config_table.h"

#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "xbase/table.h"

namespace catalog {

xbase::FieldList CDBConfigTable::Columns() {
  return {
      {"MAJOR_VER", xbase::kTypeInteger, 10},  {"MINOR_VER", xbase::kTypeInteger, 10},
      {"PATCH_VER", xbase::kTypeInteger, 10},  {"ATTRS", xbase::kTypeInteger, 10},
      {"BKUP_N_DT", xbase::kTypeDateTime, 8},  {"BKUP_N_DYS", xbase::kTypeInteger, 10},
      {"BKUP_I_CNT", xbase::kTypeInteger, 10},
  };
}

int CDBConfigTable::CreateDefaultRecords() {
  CDBConfigRec rec;
  rec.majorVersion = 1;
  rec.minorVersion = 0;
  rec.patchVersion = 0;
  rec.attrs = 0;
  rec.backupNextDate.SetToNow();
  rec.backupDays = 120;
  rec.backupCount = 0;
  return AddRecord(rec);
}

int CDBConfigTable::AddRecord(CDBConfigRec& rec) {
  auto fill = [&] {
    for (auto [column, value] :
         {std::pair{"MAJOR_VER", rec.majorVersion}, std::pair{"MINOR_VER", rec.minorVersion},
          std::pair{"PATCH_VER", rec.patchVersion}, std::pair{"ATTRS", rec.attrs},
          std::pair{"BKUP_N_DYS", rec.backupDays}, std::pair{"BKUP_I_CNT", rec.backupCount}})
      if (const int rc = SetInt(column, value); rc != kDbOk) return rc;
    return SetDateTime(rec.backupNextDate, "BKUP_N_DT");
  };
  return AppendRow(fill, [&] {
    rec.id = GetInt64(kIdColumn);
    return kDbOk;
  });
}

int CDBConfigTable::GetRecord(CDBConfigRec& rec) {
  xbase::Table* t = GetDataHandle();
  if (!t) return kDbNotOpen;
  if (const int rc = MapResult(t->SelectTag("")); rc != kDbOk) return rc;
  const int brc = t->Bottom();
  if (const int rc = MapResult(brc); rc != kDbOk) return rc;
  if (brc != 0 || t->Eof()) return kDbNotFound;
  rec.id = GetInt64(kIdColumn);
  rec.majorVersion = GetInt("MAJOR_VER");
  rec.minorVersion = GetInt("MINOR_VER");
  rec.patchVersion = GetInt("PATCH_VER");
  rec.attrs = GetInt("ATTRS");
  GetDateTime(rec.backupNextDate, "BKUP_N_DT");
  rec.backupDays = GetInt("BKUP_N_DYS");
  rec.backupCount = GetInt("BKUP_I_CNT");
  return kDbOk;
}

int CDBConfigTable::CheckVersion() {
  CDBConfigRec rec;
  if (GetRecord(rec) != kDbOk) return 0;
  const int major = rec.majorVersion, minor = rec.minorVersion;
  if (major == 1 && minor == 0) return 2;
  if (major < 1) return 1;
  return minor < 0 ? 1 : 3;
}

int CDBConfigTable::GetVersionString(std::string& out) {
  CDBConfigRec rec;
  const int rc = GetRecord(rec);
  if (rc == kDbOk)
    out = std::to_string(rec.majorVersion) + "." + std::to_string(rec.minorVersion) + "." +
          std::to_string(rec.patchVersion);
  return rc;
}

}  // namespace catalog
