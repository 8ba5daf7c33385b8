#include "catalog/storage/exchange_xml.h"

#include <cstdio>
#include <cstdlib>

#include "platform/regular_file.h"

namespace catalog {
namespace {

void Element(foundation::xmlBBuffer& out, const char* name, std::string_view text) {
  out.Append(std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">");
}

std::int32_t Number(const std::string& text) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || v < INT32_MIN || v > INT32_MAX) return 0;
  return std::int32_t(v);
}

std::optional<std::string> Optional(const xmlNode& node, const char* name) {
  if (!node.Child(name)) return std::nullopt;
  return node.ChildText(name);
}

// The longest run of bytes between two '<' of the file, read in pieces: a text that long
// would otherwise be held whole in memory before anything could refuse it.
bool TextRunsWithin(const std::string& path, std::size_t limit) {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  if (!platform::IsRegularFile(path)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  std::size_t run = 0, n = 0;
  bool ok = true;
  while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      run = buf[i] == '<' ? 0 : run + 1;
      if (run > limit) {
        ok = false;
        break;
      }
    }
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

}  // namespace

void xmlRemovableRoot::Write(foundation::xmlBBuffer& out) const {
  out.Append("<RemovableRoot>");
  Element(out, "Name", name);
  Element(out, "DiscID", discId);
  Element(out, "RootType", rootType);
  Element(out, "SysPath", sysPath);
  Element(out, "DBRootPath", dbRootPath);
  out.Append("</RemovableRoot>\n");
}

void xmlAsset::Write(foundation::xmlBBuffer& out) const {
  out.Append("<Asset>");
  Element(out, "Name", name);
  Element(out, "Folder", folder);
  Element(out, "FileType", fileType);
  Element(out, "ImageType", imageType);
  if (sortOrder != 0) Element(out, "SortOrder", std::to_string(sortOrder));
  if (crc != 0) Element(out, "CRC", std::to_string(crc));
  if (dbDate && !dbDate->empty()) Element(out, "DBDate", *dbDate);
  if (caption && !caption->empty()) Element(out, "Caption", *caption);
  if (author && !author->empty()) Element(out, "Author", *author);
  if (notes && !notes->empty()) Element(out, "Notes", *notes);
  Element(out, "Rating", std::to_string(rating));
  out.Append("<AssetKeywordList>");
  for (const std::string& k : keywords) {
    out.Append("<AssetKeyword>");
    Element(out, "Name", k);
    out.Append("</AssetKeyword>");
  }
  out.Append("</AssetKeywordList><AssetCategoryList>");
  for (const std::string& c : categories) {
    out.Append("<AssetCategory>");
    Element(out, "Name", c);
    out.Append("</AssetCategory>");
  }
  out.Append("</AssetCategoryList></Asset>\n");
}

void xmlZavDB::Write(foundation::xmlBBuffer& out) const {
  out.Append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZavDB Version=\"" + XmlEscape(version) +
             "\">\n<KeywordList>");
  for (const auto& k : keywords) k->Write(out);
  out.Append("</KeywordList>\n");
  categories.Write(out);
  out.Append("\n<RemovableRootList>");
  for (const auto& r : removableRoots) r->Write(out);
  out.Append("</RemovableRootList>\n<AssetList>");
  for (const auto& a : assets) a->Write(out);
  out.Append("</AssetList>\n</ZavDB>\n");
}

bool ReadExchangeFile(const std::string& path, ExchangeDocument& doc, std::string& error) {
  if (!TextRunsWithin(path, kMaxExchangeText)) {
    error = "unreadable, or a text longer than the exchange file allows";
    return false;
  }
  auto root = ReadXmlFile(path, error);
  if (!root) return false;
  if (root->name != "ZavDB") {
    error = "the root is not ZavDB";
    return false;
  }
  doc.version = root->Attribute("Version").value_or("");
  if (const xmlNode* list = root->Child("KeywordList"))
    for (const auto& k : list->nodes)
      if (k->name == "Keyword")
        doc.keywords.emplace_back(k->ChildText("Name"), k->ChildText("NewName"));
  if (const xmlNode* list = root->Child("CategoryList")) CategoriesFromNode(*list, doc.categories);
  if (const xmlNode* list = root->Child("RemovableRootList"))
    for (const auto& r : list->nodes) {
      if (r->name != "RemovableRoot") continue;
      auto root = std::make_unique<xmlRemovableRoot>();
      root->name = r->ChildText("Name");
      root->discId = r->ChildText("DiscID");
      root->rootType = r->ChildText("RootType");
      root->sysPath = r->ChildText("SysPath");
      root->dbRootPath = r->ChildText("DBRootPath");
      doc.removableRoots.push_back(std::move(root));
    }
  if (const xmlNode* list = root->Child("AssetList"))
    for (const auto& a : list->nodes) {
      if (a->name != "Asset") continue;
      auto asset = std::make_unique<xmlAsset>();
      asset->name = a->ChildText("Name");
      asset->folder = a->ChildText("Folder");
      asset->fileType = a->ChildText("FileType");
      asset->imageType = a->ChildText("ImageType");
      asset->sortOrder = Number(a->ChildText("SortOrder"));
      asset->crc = Number(a->ChildText("CRC"));
      asset->rating = Number(a->ChildText("Rating"));
      asset->dbDate = Optional(*a, "DBDate");
      asset->caption = Optional(*a, "Caption");
      asset->author = Optional(*a, "Author");
      asset->notes = Optional(*a, "Notes");
      if (const xmlNode* words = a->Child("AssetKeywordList"))
        for (const auto& k : words->nodes)
          if (k->name == "AssetKeyword") asset->keywords.push_back(k->ChildText("Name"));
      if (const xmlNode* cats = a->Child("AssetCategoryList"))
        for (const auto& c : cats->nodes)
          if (c->name == "AssetCategory") asset->categories.push_back(c->ChildText("Name"));
      doc.assets.push_back(std::move(asset));
    }
  return true;
}

}  // namespace catalog
