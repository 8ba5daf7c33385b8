#pragma once
// Metadata templates: texts in which bracketed tokens "<group:field>", naming a group and a
// field by their displayed names, stand for an item's values (acquire naming, batch rename,
// captions, printing, disc labels); the builder of such tokens; and the catalog step a batch
// tool takes after it wrote a new file.
#include <functional>
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "model/metadata_value.h"

class CMetadataManager;
namespace catalog {
class CLocalDatabase;
}

class CMetadataUtility {
 public:
  virtual ~CMetadataUtility() = default;

  // Reads one field's value of the item a template is expanded for; false when it cannot.
  using FieldValueReader = std::function<bool(int group, int code, MetadataValue& value)>;

  // "<group name:field name>".
  static std::string BuildTemplateToken(const CMetadataManager& manager, int group, int code);
  // The tokens of the pairs, one after the other; pairs beyond the shorter list are ignored.
  static std::string BuildTemplateTokens(const CMetadataManager& manager,
                                         const std::vector<int>& groups,
                                         const std::vector<int>& codes);

  // Replaces every token by the item's value and keeps the literal text between tokens;
  // stray brackets and unknown tokens vanish. With a separator every piece is followed by
  // it; with labels a value is preceded by its field name and a colon (and the separator).
  // Dates use the pictures given with `useCustomFormats`, the user's locale otherwise.
  static void ExpandMetadataTemplate(const CMetadataManager& manager, std::string tmpl,
                                     std::string& out, const FieldValueReader& read,
                                     const char* separator, bool withLabels, bool useCustomFormats,
                                     std::string dateFormat, std::string timeFormat);

  static void AppendTemplatePiece(const std::string& label, const std::string& value,
                                  std::string& out, const char* separator, bool withLabel);

  // Copies the source item's catalog record to the target file's folder under the target's
  // name. True only when the catalog made the copy.
  static bool CopyCatalogRecordToNewFile(catalog::CLocalDatabase* db,
                                         const DirEntryRefCountPtr& source,
                                         const DirEntryRefCountPtr& target);
};
