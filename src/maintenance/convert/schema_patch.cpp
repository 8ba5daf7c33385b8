#include "maintenance/convert/schema_patch.h"

#include <cstdio>

#include "catalog/storage/tables/asset_table.h"
#include "xbase/context.h"
#include "xbase/table.h"

namespace maintenance::convert {
namespace {

// The field columns that keep a tag of their own in the patched index: the file's
// modification date, the catalog date and the EXIF date, by their numbered names and by the
// names this catalog's own Asset table gives them.
struct KeptColumn {
  const char* numbered;
  const char* named;
};
constexpr KeptColumn kKeptColumns[] = {
    {"COL0000002", "FTMODIFIED"},
    {"COL0000015", "ZAVDATE"},
    {"COL0000047", "EXIFDATE"},
};

bool KeepsTag(const std::string& column) {
  for (const KeptColumn& k : kKeptColumns)
    if (column == k.numbered || column == k.named) return true;
  return false;
}

std::string Trim(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

SchemaPatch::SchemaPatch(std::string folder, xbase::Context* context)
    : folder_(std::move(folder)), ctx_(context) {
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  if (ctx_) {
    savedAutoOpen_ = ctx_->settings.autoOpenIndex;
    ctx_->settings.autoOpenIndex = false;
  }
}

SchemaPatch::~SchemaPatch() {
  if (ctx_) ctx_->settings.autoOpenIndex = savedAutoOpen_;
}

xbase::TagList SchemaPatch::AssetTags(xbase::Table* assets) {
  // NAME_TAG keeps the catalog's own expression (the name case folded): the Asset table
  // seeks names by that key, and a tag without the fold would miss every name not written
  // in capitals.
  xbase::TagList tags = {
      {catalog::CDBAssetTable::kNameTag, catalog::CDBAssetTable::NameTagExpression(), "", false,
       false},
      {"F_ID_TAG", "FOLDER_ID", "", false, false},
      {"FTYPID_TAG", "FILE_TP_ID", "", false, false},
      {"ID_TAG", "ASSET_ID", "", true, false},
      {"ID_ND_TAG", "ASSET_ID", ".NOT. DELETED()", true, false},
  };
  // Each date column under the name the table has: a tag over a column the table lacks
  // would make the whole index fail to build.
  for (const KeptColumn& k : kKeptColumns) {
    const char* column = k.numbered;
    if (assets && !assets->GetField(column)) column = assets->GetField(k.named) ? k.named : nullptr;
    if (column) tags.push_back({column, column, "", false, false});
  }
  return tags;
}

std::string SchemaPatch::TablePath(const char* table) const {
  return folder_ + table + ".dbf";
}

int SchemaPatch::Finish(xbase::Table* table, int rc) {
  if (table) {
    const int closed = ctx_->Close(table);
    if (rc == 0) rc = closed;
  }
  return rc;
}

int SchemaPatch::PatchDatabaseSchema() {
  if (!ctx_) return -1;
  int rc = RebuildAssetIndex();
  if (rc == 0) rc = ClearIndexMarks();
  if (rc == 0) rc = RecordPatchLevel();
  // An outcome that is no error (a lock refused, say) still ends the step as failed.
  return rc > 0 ? -1 : rc;
}

int SchemaPatch::RebuildAssetIndex() {
  // The old index is not deleted first: the engine writes the new one beside it under a
  // name of its own and renames it over the old one only once it is complete, so a failure
  // anywhere in the build leaves the table with its old index.
  int rc = 0;
  xbase::Table* assets = ctx_->Open(TablePath(catalog::CDBAssetTable::kName), &rc);
  if (!assets) return rc < 0 ? rc : -1;
  rc = assets->CreateIndex(AssetTags(assets));
  return Finish(assets, rc);
}

int SchemaPatch::ClearIndexMarks() {
  // This table's keys follow its changes: it is opened with its index.
  xbase::SettingsScope withIndex(*ctx_);
  ctx_->settings.autoOpenIndex = true;
  int rc = 0;
  xbase::Table* fields = ctx_->Open(TablePath("FieldSetField"), &rc);
  if (!fields) return rc < 0 ? rc : -1;
  xbase::Field* indexed = fields->GetField("IS_INDEXED");
  xbase::Field* column = fields->GetField("COL_NAME");
  if (!indexed || !column) return Finish(fields, -1);
  const bool text = indexed->Type() == xbase::kTypeText;
  for (rc = fields->Top(); rc == 0; rc = fields->Skip()) {
    // The mark is "T"/"F" in a text column, 1/255 in a number column.
    const bool marked = text ? indexed->AsString().rfind('T', 0) == 0 : indexed->AsInt() == 1;
    if (!marked || KeepsTag(Trim(column->AsString()))) continue;
    rc = text ? indexed->AssignString("F") : indexed->AssignInt(255);
    if (rc == 0) rc = fields->Write();
    if (rc != 0) break;
  }
  if (rc == xbase::kEof) rc = 0;
  return Finish(fields, rc);
}

int SchemaPatch::RecordPatchLevel() {
  // The new record's keys go into the table's index with it: a record appended past a
  // closed index would leave the table unopenable until its index is rebuilt.
  xbase::SettingsScope withIndex(*ctx_);
  ctx_->settings.autoOpenIndex = true;
  int rc = 0;
  xbase::Table* config = ctx_->Open(TablePath("Config"), &rc);
  if (!config) return rc < 0 ? rc : -1;
  if (!config->GetField("PATCH_VER")) return Finish(config, -1);
  rc = config->Bottom();
  // A new record that starts as a copy of the last one.
  if (rc == 0) rc = config->AppendStart();
  if (rc == 0) rc = config->GetField("PATCH_VER")->AssignInt(1);
  if (rc == 0) rc = config->Append();
  return Finish(config, rc > 0 ? -1 : rc);
}

}  // namespace maintenance::convert
