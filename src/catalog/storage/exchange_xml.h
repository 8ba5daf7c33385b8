#pragma once
// The catalog exchange document as the text export writes it:
//   <ZavDB Version="1.0.0"><KeywordList>..</KeywordList><CategoryList>..</CategoryList>
//     <RemovableRootList/><AssetList/></ZavDB>
// The removable roots and the assets are written by the Asset table's exchange export.
//   <RemovableRoot><Name/><DiscID/><RootType/><SysPath/><DBRootPath/></RemovableRoot>
//   <Asset><Name/><Folder/><FileType/><ImageType/><SortOrder/><CRC/><DBDate/><Caption/>
//     <Author/><Notes/><Rating/><AssetKeywordList><AssetKeyword><Name/>..</AssetKeywordList>
//     <AssetCategoryList><AssetCategory><Name/>..</AssetCategoryList></Asset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/category_xml.h"
#include "catalog/storage/db_init_xml.h"
#include "foundation/xml/xml_binding.h"

namespace catalog {

class xmlRemovableRoot : public foundation::xmlBBase {
 public:
  xmlRemovableRoot() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string name, discId, rootType, sysPath, dbRootPath;
};

// One asset: its folder as a native path ("/home/u/Pictures/", the special folders as
// "%MyDocuments%/..." and "%Desktop%/..."), or on a removable root as the root's name and
// the stored path below it ("Disc 1\2004\").
class xmlAsset : public foundation::xmlBBase {
 public:
  xmlAsset() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string name, folder, fileType, imageType;
  std::int32_t sortOrder = 0, crc = 0, rating = 0;
  std::optional<std::string> dbDate, caption, author, notes;
  std::vector<std::string> keywords;    // AssetKeywordList/AssetKeyword/Name
  std::vector<std::string> categories;  // AssetCategoryList/AssetCategory/Name
};

class xmlZavDB : public foundation::xmlBBase {
 public:
  xmlZavDB() : xmlBBase(0) {}
  void Write(foundation::xmlBBuffer& out) const override;
  std::string version;
  std::vector<std::unique_ptr<xmlKeyword>> keywords;
  xmlCategoryList categories;
  std::vector<std::unique_ptr<xmlRemovableRoot>> removableRoots;
  std::vector<std::unique_ptr<xmlAsset>> assets;
};

// An exchange document as read. Bounds: a text of more than kMaxExchangeText bytes between
// two tags, or nesting deeper than the element reader allows, makes the file unreadable.
inline constexpr std::size_t kMaxExchangeText = std::size_t(16) << 20;
struct ExchangeDocument {
  std::string version;
  std::vector<std::pair<std::string, std::string>> keywords;  // name, new name
  xmlCategoryList categories;
  std::vector<std::unique_ptr<xmlRemovableRoot>> removableRoots;
  std::vector<std::unique_ptr<xmlAsset>> assets;
};
// False (with `error`) when the file is missing, unreadable, not well-formed or its root is
// not "ZavDB".
bool ReadExchangeFile(const std::string& path, ExchangeDocument& doc, std::string& error);

}  // namespace catalog
