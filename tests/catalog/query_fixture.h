#pragma once
// A catalog reached through a connection with its query service, dated assets, and the
// fields the date questions name.
#include <gtest/gtest.h>

#include <string>

#include "service_fixture.h"

namespace catalog::test {

inline DBDateTime Day(int y, int mo, int d) {
  SYSTEMTIME st{};
  st.wYear = WORD(y);
  st.wMonth = WORD(mo);
  st.wDay = WORD(d);
  DBDateTime v;
  EXPECT_TRUE(v.FromSystemTime(st));
  return v;
}

inline std::string Text(const DBDateTime& d) {
  return d.IsEmpty() ? "<none>" : d.Format().substr(0, 8);
}

// A catalog with one folder of dated assets, and the fields the date questions name.
struct QueryCatalog : ServiceCatalog {
  explicit QueryCatalog(std::string f = NewCatalog("query"), int type = kConnNormal)
      : ServiceCatalog(std::move(f), type) {}
  CDBQueryInterface* Q() const { return conn.GetQueryInterface(); }
  CDBFieldSetFieldRec FieldOf(const std::string& column) const {
    foundation::CollectionClass<CDBFieldSetFieldRec> all;
    EXPECT_EQ(Table<CDBFieldSetFieldTable>(TableSlot::kFieldSetField)->GetAll(all), kDbOk);
    for (auto* f = all.GetFirst(); f; f = all.GetNext())
      if (f->columnName == column) return *f;
    ADD_FAILURE() << "no field " << column;
    return {};
  }
  // A field of `kind` that is (or is not) indexed.
  CDBFieldSetFieldRec FieldOfKind(int kind, bool indexed) const {
    foundation::CollectionClass<CDBFieldSetFieldRec> all;
    EXPECT_EQ(Table<CDBFieldSetFieldTable>(TableSlot::kFieldSetField)->GetAll(all), kDbOk);
    for (auto* f = all.GetFirst(); f; f = all.GetNext())
      if (f->dataType == kind && (f->indexed == 1) == indexed) return *f;
    ADD_FAILURE() << "no field of kind " << kind;
    return {};
  }
  std::int64_t Dated(std::int64_t folder, const std::string& name, const DBDateTime& date,
                     int hidden = 0) const {
    CDBAssetRec rec;
    rec.folderId = folder;
    rec.fileTypeId = kUnknownFileType;
    rec.name = name;
    rec.zavDate = date;
    rec.isHidden = std::uint8_t(hidden);
    EXPECT_EQ(Assets()->AddAsset(&rec), kDbOk) << name;
    return rec.id;
  }
};

}  // namespace catalog::test
