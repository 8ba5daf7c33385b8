#include "catalog/storage/table_dump_xml.h"

#include <cstdio>

#include "catalog/storage/db_init_xml.h"

namespace catalog {

void xmlField::Write(foundation::xmlBBuffer& out) const {
  out.Append("<Field Name=\"" + XmlEscape(name) + "\">" + XmlEscape(text) + "</Field>");
}

void xmlRecord::Write(foundation::xmlBBuffer& out) const {
  out.Append("<Record>");
  WriteChildren(out);
  out.Append("</Record>\n");
}

void xmlRecord::AddField(std::string name, std::string text) {
  AddChild(std::make_unique<xmlField>(std::move(name), std::move(text)));
}

std::vector<const xmlField*> xmlRecord::Fields() const {
  std::vector<const xmlField*> out;
  for (const auto& c : GetChildren())
    if (auto* f = dynamic_cast<const xmlField*>(c.get())) out.push_back(f);
  return out;
}

void xmlTable::Write(foundation::xmlBBuffer& out) const {
  out.Append("<Table Name=\"" + XmlEscape(name) + "\">\n");
  WriteChildren(out);
  out.Append("</Table>\n");
}

void xmlCatalog::Write(foundation::xmlBBuffer& out) const {
  out.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>\n");
  WriteChildren(out);
  out.Append("</Catalog>\n");
}

bool xmlCatalog::WriteFile(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  foundation::xmlBFileBuffer out(f);
  Write(out);
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

bool ReadDumpTable(const std::string& path, const std::string& table,
                   std::vector<std::unique_ptr<xmlRecord>>& out, std::string& error) {
  auto root = ReadXmlFile(path, error);
  if (!root) return false;
  if (root->name != "Catalog") {
    error = "the root is not Catalog";
    return false;
  }
  for (const auto& t : root->nodes) {
    if (t->name != "Table" || t->Attribute("Name").value_or("") != table) continue;
    for (const auto& r : t->nodes) {
      if (r->name != "Record") continue;
      auto rec = std::make_unique<xmlRecord>();
      for (const auto& f : r->nodes)
        if (f->name == "Field") rec->AddField(f->Attribute("Name").value_or(""), f->text);
      out.push_back(std::move(rec));
    }
    return true;
  }
  error = "no table " + table;
  return false;
}

}  // namespace catalog
