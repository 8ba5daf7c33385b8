#pragma once
// The XML dump of catalog tables:
//   <Catalog><Table Name="Asset"><Record><Field Name="NAME">a.jpg</Field>...</Record>
//   </Table></Catalog>
// Binary memos travel as Base64 text. A dump is read back through the element reader of
// db_init_xml.h, whose nesting bound keeps a hostile file from recursing deeply.
#include <memory>
#include <string>
#include <vector>

#include "foundation/xml/xml_binding.h"

namespace catalog {

class xmlField : public foundation::xmlBBase {
 public:
  xmlField(std::string n, std::string v) : xmlBBase(0), name(std::move(n)), text(std::move(v)) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string name, text;
};

class xmlRecord : public foundation::xmlBBase {
 public:
  xmlRecord() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void AddField(std::string name, std::string text);
  std::vector<const xmlField*> Fields() const;
};

class xmlTable : public foundation::xmlBBase {
 public:
  explicit xmlTable(std::string n) : xmlBBase(0), name(std::move(n)) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string name;
};

class xmlCatalog : public foundation::xmlBBase {
 public:
  xmlCatalog() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  // Writes the document to a file; false when it cannot be written whole.
  bool WriteFile(const std::string& path) const;
};

// The records of one table of a dump file, owned by the caller; false (with `error`) when
// the file is unreadable or not a dump, or has no table of that name.
bool ReadDumpTable(const std::string& path, const std::string& table,
                   std::vector<std::unique_ptr<xmlRecord>>& out, std::string& error);

}  // namespace catalog
