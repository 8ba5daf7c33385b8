#pragma once
// The large catalogs the catalog and model benchmarks read: a private temporary folder for
// one benchmark run, and a catalog of many assets appended straight into the Asset table in
// one optimisation bracket (far faster than adding them one by one through the service).
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "xbase/field.h"
#include "xbase/table.h"

namespace bench {

// A new folder below $TMPDIR named after `hint`, made once per run and removed at its end;
// the program's settings and temporary files go below it too.
inline const std::string& BenchDir(const char* hint) {
  static const std::string dir = [hint] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + hint + "-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    return templ;
  }();
  // The folder goes when the run ends: some benchmarks write gigabytes below it.
  static const struct Remover {
    const std::string& folder;
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } remover{dir};
  return dir;
}

// The bytes of the files directly in `folder` (a catalog folder and its copies).
inline std::int64_t FolderBytes(const std::string& folder) {
  std::int64_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file()) n += std::int64_t(e.file_size());
  return n;
}

inline catalog::CDBAssetTable* AssetTable(catalog::CDBConnectionCore& core) {
  return static_cast<catalog::CDBAssetTable*>(
      core.GetCatalog()->GetTable(catalog::TableSlot::kAsset));
}

// One asset of a bulk catalog as the filler sees it: its index and the row to fill.
using AssetFiller = std::function<void(int index, xbase::Table& row)>;

// The usual columns of a camera picture: size, dimensions, a date and every third a caption.
inline void FillPhotoColumns(int i, xbase::Table& t) {
  t.GetField("FILE_TP_ID")->AssignDouble(2);
  t.GetField("WIDTH")->AssignInt(6000);
  t.GetField("HEIGHT")->AssignInt(4000);
  t.GetField("SIZE")->AssignDouble(2000000 + i * 13 % 999983);
  t.GetField("FTMODIFIED")
      ->AssignDateTime(
          xbase::DateTime{xbase::JulianDay(2020, 1, 1) + i % 1500, (i * 977) % 86400000});
  if (i % 3 == 0) t.GetField("CAPTION")->AssignMemo("Caption " + std::to_string(i));
}

// Appends `count` assets to the catalog in `folder` (made when `create` is set); `fill`
// writes each row's columns, NAME and FOLDER_ID included.
inline void AppendAssets(const std::string& folder, bool create, int count,
                         const AssetFiller& fill) {
  catalog::CDBConnectionCore core(nullptr);
  if (create ? core.CreateCatalog(folder, true, false) != catalog::kDbOk
             : core.Connect(folder, catalog::kConnNormal, false) != catalog::kDbOk)
    abort();
  xbase::Table* t = AssetTable(core)->GetDataHandle();
  core.StartOptimization(catalog::kOptimizeAssets);
  for (int i = 0; i < count; ++i) {
    t->AppendStart();
    t->Blank();
    fill(i, *t);
    if (t->Append() != 0) abort();
  }
  core.EndOptimization();
}

}  // namespace bench
