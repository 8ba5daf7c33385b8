#pragma once
// The XML dump of catalog tables, built in memory table by table:
//   <Catalog>
//   <Location>..</Location>
//   <Tables>
//   <Table>
//   <Name>Asset</Name>
//   <Records>
//   <Record>
//   <Field Name="ASSET_ID">1</Field><Field Name="NAME">a.jpg</Field></Record><Record>
//   ...</Record></Records>
//   </Table></Tables>
//   </Catalog>
// Each record's fields stand on one line; binary memos travel as Base64 text. Written and
// read by the lexical rules of the exchange file (xml_grammar.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/exchange_xml.h"
#include "foundation/xml/xml_binding.h"

namespace catalog {

inline constexpr int kKindCatalog = 7801;
inline constexpr int kKindTable = 7802;
inline constexpr int kKindRecord = 7803;
inline constexpr int kKindField = 7804;

class xmlField : public foundation::xmlBBase {
 public:
  xmlField() : xmlBBase(kKindField) {}
  xmlField(std::string name, std::string value)
      : xmlBBase(kKindField), Name(std::move(name)), Value(std::move(value)) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void Read(foundation::xmlBContext& c);
  std::string GetName() const { return Name.value_or(std::string()); }
  std::string GetValue() const { return Value.value_or(std::string()); }

  std::optional<std::string> Name;  // the column's name, an attribute written as it is
  std::optional<std::string> Value;
};

class xmlRecord : public foundation::xmlBBase {
 public:
  xmlRecord() : xmlBBase(kKindRecord) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddField(std::unique_ptr<xmlField> field);
  void AddField(std::string name, std::string value);
  const xmlList<xmlField>& FieldList() const { return fields_; }
  std::vector<const xmlField*> Fields() const;

 private:
  xmlList<xmlField> fields_;
};

class xmlTable : public foundation::xmlBBase {
 public:
  xmlTable() : xmlBBase(kKindTable) {}
  explicit xmlTable(std::string name) : xmlBBase(kKindTable), Name(std::move(name)) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddRecord(std::unique_ptr<xmlRecord> record);
  const xmlList<xmlRecord>& Records() const { return records_; }

  std::optional<std::string> Name;

 private:
  xmlList<xmlRecord> records_;
};

class xmlCatalog : public foundation::xmlBBase {
 public:
  xmlCatalog() : xmlBBase(kKindCatalog) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddTable(std::unique_ptr<xmlTable> table);
  const xmlList<xmlTable>& Tables() const { return tables_; }
  // Writes the document whole or not at all; false when it cannot be written.
  bool WriteFile(const std::string& path) const;

  std::optional<std::string> Location;

 private:
  xmlList<xmlTable> tables_;
};

class CatalogFactory : public foundation::Factory {
 public:
  std::unique_ptr<xmlCatalog> NewCatalog() const { return std::make_unique<xmlCatalog>(); }
  std::unique_ptr<xmlTable> NewTable() const { return std::make_unique<xmlTable>(); }
  std::unique_ptr<xmlRecord> NewRecord() const { return std::make_unique<xmlRecord>(); }
  std::unique_ptr<xmlField> NewField() const { return std::make_unique<xmlField>(); }
};

// As ZavDBAcceptor_, for this format.
class CatalogAcceptor_ {
 public:
  static const CatalogAcceptor_& Instance();
  CatalogAcceptor_() : factory_(std::make_unique<CatalogFactory>()) {}
  virtual ~CatalogAcceptor_() = default;

  std::unique_ptr<xmlCatalog> CreateCatalog(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlTable> CreateTable(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlRecord> CreateRecord(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlField> CreateField(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlCatalog> ReadDocument(foundation::xmlBContext& c) const;

 private:
  std::unique_ptr<CatalogFactory> factory_;
};

// The standard Base64 of `count` bytes ("=" padded, 4 characters for each started group of
// 3), written to `out` without a terminating NUL; the caller provides room for it. 0, or
// E_POINTER (writing nothing) when `out` or `bytes` is null.
inline constexpr std::int32_t kEPointer = std::int32_t(0x80004003u);
std::int32_t Base64Encode(char* out, std::size_t capacity, const unsigned char* bytes,
                          std::size_t count);
// The same as a string.
std::string Base64Text(const unsigned char* bytes, std::size_t count);

// The records of one table of a dump file, owned by the caller; false (with `error`) when
// the file is unreadable or not a dump, or has no table of that name.
bool ReadDumpTable(const std::string& path, const std::string& table,
                   std::vector<std::unique_ptr<xmlRecord>>& out, std::string& error);

}  // namespace catalog
