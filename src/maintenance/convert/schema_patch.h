#pragma once
// The patch step that brings a catalog of the current major version up to patch level 1: the
// Asset table's production index rebuilt with a fixed set of tags, the "indexed" mark of every
// field column that has no tag of its own any more cleared, and the patch level recorded in
// the Config table. It works on the catalog folder's table files directly, with the
// connection's engine context, on an upgrade connection that no one else holds.
//
// The catalog is never left without its index: the new index is written under a name of its
// own and takes the old one's name only when complete, and the marks and the patch level
// change only after that. A failure before the swap leaves the catalog as it was; one after it
// leaves the patch level as it was, so the next upgrade runs the step again.
#include <string>

#include "xbase/field_info.h"

namespace xbase {
class Context;
class Table;
}  // namespace xbase

namespace maintenance::convert {

class SchemaPatch {
 public:
  // The folder gets a trailing slash when it lacks one; the context's automatic opening of
  // production indexes is off while the object lives.
  SchemaPatch(std::string folder, xbase::Context* context);
  virtual ~SchemaPatch();
  SchemaPatch(const SchemaPatch&) = delete;
  SchemaPatch& operator=(const SchemaPatch&) = delete;

  // 0, -1 when a table lacks a column the step needs, or the engine's (negative) error.
  virtual int PatchDatabaseSchema();

  // The tags of the patched Asset index for the open Asset table (null: the numbered date
  // columns).
  static xbase::TagList AssetTags(xbase::Table* assets);

 private:
  std::string TablePath(const char* table) const;
  int RebuildAssetIndex();
  int ClearIndexMarks();
  int RecordPatchLevel();
  int Finish(xbase::Table* table, int rc);

  std::string folder_;
  xbase::Context* ctx_;
  bool savedAutoOpen_ = true;
};

}  // namespace maintenance::convert
