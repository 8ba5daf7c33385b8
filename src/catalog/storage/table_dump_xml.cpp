/*
 * Turns a tree of catalog, tables, records and fields into XML and builds the same tree back from
 * text. Writing walks down the tree: an element puts its own tags around its content, and the
 * content writes the children. Reading goes the same way with one shared context, which holds both
 * the position and the first cause of failure to report; the acceptor makes the elements, and a
 * parent takes ownership of the children it reads. ReadDumpTable runs the whole path for a file
 * and hands out the records of a single table.
 */
#include "catalog/storage/table_dump_xml.h"

#include "catalog/storage/xml_grammar.h"
#include "platform/markup.h"

namespace catalog {
namespace {

using foundation::xmlBBuffer;
using foundation::xmlBContext;
using namespace catalog::xml;

}  // namespace

// ---- Field

void xmlField::Write(xmlBBuffer& out) const {
  std::string text = "<Field Name=\"";
  if (Name) text += *Name;
  text += "\">";
  if (Value) text += platform::EscapeMarkupValue(*Value);
  text += "</Field>";
  out.Append(text);
}

void xmlField::Read(xmlBContext& c) {
  // Ends at the first thing that is not a Name attribute. Any other attribute is therefore left
  // for the '>' test below to refuse.
  for (;;) {
    c.SkipMisc();
    if (c.HasError() || !c.MatchString("Name=")) break;
    ReadAttribute(c, "Name", Name);
  }
  // Tested first so that the missing-name message is set only when no earlier error stands.
  if (c.HasError()) return;
  if (!Name) {
    c.SetError("Mandatory attribute missing: Name in Field");
    return;
  }
  // <Field Name="NAME"/> has no text and no end tag to read: Value stays unset, and GetValue gives
  // an empty string for it.
  if (c.Match2('/', '>')) return;
  ExpectChar(c, '>');
  Value = ReadText(c);
  ReadEndTag(c, "Field");
}

// ---- Record

void xmlRecord::Write(xmlBBuffer& out) const {
  WriteLine(out, "<Record>");
  WriteContent(out);
  out.Append("</Record>");
}

void xmlRecord::WriteContent(xmlBBuffer& out) const {
  for (const auto& f : fields_) f->Write(out);
}

void xmlRecord::Read(xmlBContext& c) {
  // The context must already stand just past the tag's name, so only blanks and '>' may be left of
  // the start tag. A record takes no attributes.
  c.SkipMisc();
  ExpectChar(c, '>');
  ReadContent(c);
  ReadEndTag(c, "Record");
}

void xmlRecord::ReadContent(xmlBContext& c) {
  const CatalogAcceptor_& acceptor = CatalogAcceptor_::Instance();
  ReadRepetition(
      c, "<Field", [&] { return acceptor.CreateField(c); },
      [this](auto field) { AddField(std::move(field)); });
}

void xmlRecord::AddField(std::unique_ptr<xmlField> field) {
  AdoptInto(fields_, std::move(field));
}

void xmlRecord::AddField(std::string name, std::string value) {
  AddField(std::make_unique<xmlField>(std::move(name), std::move(value)));
}

// The pointers are borrowed: they point at the record's own fields and must not be used after the
// record is gone.
std::vector<const xmlField*> xmlRecord::Fields() const {
  std::vector<const xmlField*> out;
  out.reserve(fields_.size());
  for (const auto& f : fields_) out.push_back(f.get());
  return out;
}

// ---- Table

void xmlTable::Write(xmlBBuffer& out) const {
  WriteLine(out, "<Table>");
  WriteContent(out);
  out.Append("</Table>");
}

void xmlTable::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Name", Name);
  WriteLine(out, "<Records>");
  for (const auto& r : records_) r->Write(out);
  WriteLine(out, "</Records>");
}

void xmlTable::Read(xmlBContext& c) {
  c.SkipMisc();
  ExpectChar(c, '>');
  ReadContent(c);
  ReadEndTag(c, "Table");
}

void xmlTable::ReadContent(xmlBContext& c) {
  // Reading is strictly in sequence, so Name has to come before Records, the order WriteContent
  // keeps.
  ReadRequiredText(c, "Name", Name);
  c.SkipMisc();
  ExpectString(c, "<Records");
  if (c.HasError()) return;
  // "<Records" also matches the start of a longer name such as "<Records2>". A letter or digit
  // right after it means another tag.
  if (c.IsAlnum()) {
    c.SetError("White space expected after TAG");
    return;
  }
  c.SkipMisc();
  // <Records/> is a table without rows. It returns here because no </Records> follows.
  if (c.Match2('/', '>')) return;
  ExpectChar(c, '>');
  const CatalogAcceptor_& acceptor = CatalogAcceptor_::Instance();
  ReadRepetition(
      c, "<Record", [&] { return acceptor.CreateRecord(c); },
      [this](auto record) { AddRecord(std::move(record)); }, true);
  ReadEndTag(c, "Records");
}

void xmlTable::AddRecord(std::unique_ptr<xmlRecord> record) {
  AdoptInto(records_, std::move(record));
}

// ---- Catalog

void xmlCatalog::Write(xmlBBuffer& out) const {
  WriteLine(out, "<Catalog>");
  WriteContent(out);
  out.Append("</Catalog>");
}

void xmlCatalog::WriteContent(xmlBBuffer& out) const {
  WriteTextElement(out, "Location", Location);
  WriteLine(out, "<Tables>");
  for (const auto& t : tables_) t->Write(out);
  WriteLine(out, "</Tables>");
}

void xmlCatalog::Read(xmlBContext& c) {
  c.SkipMisc();
  ExpectChar(c, '>');
  ReadContent(c);
  ReadEndTag(c, "Catalog");
}

void xmlCatalog::ReadContent(xmlBContext& c) {
  // Location must come before Tables, as WriteContent puts them.
  ReadRequiredText(c, "Location", Location);
  ReadRequiredTag(c, "<Tables");
  const CatalogAcceptor_& acceptor = CatalogAcceptor_::Instance();
  ReadRepetition(
      c, "<Table", [&] { return acceptor.CreateTable(c); },
      [this](auto table) { AddTable(std::move(table)); });
  ReadEndTag(c, "Tables");
}

void xmlCatalog::AddTable(std::unique_ptr<xmlTable> table) {
  AdoptInto(tables_, std::move(table));
}

bool xmlCatalog::WriteFile(const std::string& path) const {
  return WriteDocumentFile(*this, path) == FileWrite::kWritten;
}

// ---- acceptor

const CatalogAcceptor_& CatalogAcceptor_::Instance() {
  // Built on first use, which C++ makes safe between threads. Its methods are const and keep the
  // state of a read in the context, so all reads can share it.
  static const CatalogAcceptor_ instance;
  return instance;
}

std::unique_ptr<xmlCatalog> CatalogAcceptor_::CreateCatalog(xmlBContext& c) const {
  return Accepted(factory_->NewCatalog(), c);
}
std::unique_ptr<xmlTable> CatalogAcceptor_::CreateTable(xmlBContext& c) const {
  return Accepted(factory_->NewTable(), c);
}
std::unique_ptr<xmlRecord> CatalogAcceptor_::CreateRecord(xmlBContext& c) const {
  return Accepted(factory_->NewRecord(), c);
}
std::unique_ptr<xmlField> CatalogAcceptor_::CreateField(xmlBContext& c) const {
  return Accepted(factory_->NewField(), c);
}

std::unique_ptr<xmlCatalog> CatalogAcceptor_::ReadDocument(xmlBContext& c) const {
  if (!ReadDocumentStart(c, "<Catalog")) return nullptr;
  return CreateCatalog(c);
}

// ---- Base64

std::int32_t Base64Encode(char* out, std::size_t /*capacity*/, const unsigned char* bytes,
                          std::size_t count) {
  if (!out || !bytes) return kEPointer;
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < count; i += 3) {
    const std::size_t left = count - i;
    // Bytes past the end count as zero bits, and '=' marks their places. The two bytes 4D 61 give
    // v = 4D6100, split into 19, 22, 4 and 0: "TWE=", the last 0 being replaced by '='.
    const unsigned v = unsigned(bytes[i]) << 16 | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u) |
                       (left > 2 ? unsigned(bytes[i + 2]) : 0u);
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    *out++ = left > 2 ? kAlphabet[v & 63] : '=';
  }
  return 0;
}

std::string Base64Text(const unsigned char* bytes, std::size_t count) {
  // Rounds up to whole groups before multiplying: 3 bytes need 4 characters, 4 bytes need 8, and 0
  // bytes none.
  std::string text((count + 2) / 3 * 4, '\0');
  static const unsigned char kNone = 0;
  Base64Encode(text.data(), text.size(), bytes ? bytes : &kNone, bytes ? count : 0);
  return text;
}

// ---- reading a dump file

bool ReadDumpTable(const std::string& path, const std::string& table,
                   std::vector<std::unique_ptr<xmlRecord>>& out, std::string& error) {
  foundation::xmlBFileContext c;
  if (!c.Open(path)) {
    error = c.HasError() ? c.GetErrorText() : "Cannot open file";
    return false;
  }
  std::unique_ptr<xmlCatalog> root = CatalogAcceptor_::Instance().ReadDocument(c);
  if (!root) {
    error = c.GetErrorText() + " at " + std::to_string(c.GetErrorPosition());
    return false;
  }
  // The first table with exactly this name wins, case included, and a later one of the same name
  // is not looked at. A table without records is still a success. Records are added after whatever
  // `out` already holds, and a failed call leaves `out` untouched.
  for (const auto& t : root->Tables()) {
    if (t->Name.value_or(std::string()) != table) continue;
    // The records leave the tree: a copy of each keeps the caller's ownership plain.
    for (const auto& r : t->Records()) {
      auto copy = std::make_unique<xmlRecord>();
      for (const auto& f : r->FieldList()) {
        // The optionals are copied as they are. Going through AddField(name, value) would turn an
        // unset Value into an empty one.
        auto field = std::make_unique<xmlField>();
        field->Name = f->Name;
        field->Value = f->Value;
        copy->AddField(std::move(field));
      }
      out.push_back(std::move(copy));
    }
    return true;
  }
  error = "no table " + table;
  return false;
}

}  // namespace catalog
