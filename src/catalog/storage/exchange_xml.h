#pragma once
// The catalog exchange file: the keywords, the category trees, the assets with their texts,
// keywords and categories, and the removable roots their folders stand on.
//   <ZavDB Version="1.2.3">
//   <KeywordList> <Keyword> <Name/> [<NewName/>] </Keyword>... </KeywordList>
//   <CategoryList> <Category> <Name/> <Attributes/> [<IconID/>] [<NewName/>]
//       [<CategoryList>...</CategoryList>] </Category>... </CategoryList>
//   <AssetList> <Asset> <Name/> <Folder/> <FileType/> <ImageType/> [<SortOrder/>] [<CRC/>]
//       [<DBDate/>] [<Caption/>] [<Author/>] [<Notes/>] [<Rating/>]
//       [<AssetKeywordList><AssetKeyword>word</AssetKeyword>...</AssetKeywordList>]
//       [<AssetCategoryList><AssetCategory>a\b</AssetCategory>...</AssetCategoryList>]
//     </Asset>... </AssetList>
//   <RemovableRootList> <RemovableRoot> <Name/> <DiscID/> <RootType/> <SysPath/>
//       <DBRootPath/> </RemovableRoot>... </RemovableRootList>
//   </ZavDB>
// Written without a declaration, every line ending in CR LF, a list only when it holds an
// element. The reader also takes the form this program wrote before: a declaration, lists
// that may be empty, the removable roots before the assets and a <Name> child in the asset's
// keyword and category elements.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/xml/xml_binding.h"

namespace catalog {

inline constexpr int kKindZavDB = 7801;
inline constexpr int kKindKeyword = 7802;
inline constexpr int kKindCategory = 7803;
inline constexpr int kKindAsset = 7804;
inline constexpr int kKindAssetKeyword = 7805;
inline constexpr int kKindAssetCategory = 7806;
inline constexpr int kKindRemovableRoot = 7807;

// A typed list of elements owned by their parent, absent (empty) until the first is added.
template <class T>
using xmlList = std::vector<std::unique_ptr<T>>;

class xmlKeyword : public foundation::xmlBBase {
 public:
  xmlKeyword() : xmlBBase(kKindKeyword) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  // After the start tag's name: the rest of the element up to its end tag.
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  std::optional<std::string> Name, NewName;
};

class xmlCategory : public foundation::xmlBBase {
 public:
  explicit xmlCategory(int depth = 1) : xmlBBase(kKindCategory), depth_(depth) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddCategory(std::unique_ptr<xmlCategory> sub);
  const xmlList<xmlCategory>& CategoryList() const { return categories_; }
  int GetDepth() const { return depth_; }

  std::optional<std::string> Name;
  int IconID = 0;
  int Attributes = 0;
  std::optional<std::string> NewName;

 private:
  int depth_;
  xmlList<xmlCategory> categories_;
};

// An asset's keyword (the item's value) or category (its path "a\b"), as the element's text.
class xmlAssetKeyword : public foundation::xmlBBase {
 public:
  xmlAssetKeyword() : xmlBBase(kKindAssetKeyword) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void Read(foundation::xmlBContext& c);
  std::optional<std::string> Value;
};

class xmlAssetCategory : public foundation::xmlBBase {
 public:
  xmlAssetCategory() : xmlBBase(kKindAssetCategory) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void Read(foundation::xmlBContext& c);
  std::optional<std::string> Value;
};

// One asset. Its folder is a native path ("/home/u/Pictures/", the user's special folders
// as "%MyDocuments%/..." and "%Desktop%/..."), or on a removable root the root's name and
// the stored path below it ("Disc 1\2004\").
class xmlAsset : public foundation::xmlBBase {
 public:
  xmlAsset() : xmlBBase(kKindAsset) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddAssetKeyword(std::unique_ptr<xmlAssetKeyword> keyword);
  void AddAssetCategory(std::unique_ptr<xmlAssetCategory> category);
  const xmlList<xmlAssetKeyword>& AssetKeywordList() const { return keywords_; }
  const xmlList<xmlAssetCategory>& AssetCategoryList() const { return categories_; }

  std::optional<std::string> Name, Folder, FileType, ImageType;
  int SortOrder = 0, CRC = 0;
  std::optional<std::string> DBDate, Caption, Author, Notes;
  int Rating = 0;

 private:
  xmlList<xmlAssetKeyword> keywords_;
  xmlList<xmlAssetCategory> categories_;
};

class xmlRemovableRoot : public foundation::xmlBBase {
 public:
  xmlRemovableRoot() : xmlBBase(kKindRemovableRoot) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  std::optional<std::string> Name, DiscID, RootType, SysPath, DBRootPath;
};

class xmlZavDB : public foundation::xmlBBase {
 public:
  xmlZavDB() : xmlBBase(kKindZavDB) {}
  void Write(foundation::xmlBBuffer& out) const override;
  void WriteContent(foundation::xmlBBuffer& out) const;
  void Read(foundation::xmlBContext& c);
  void ReadContent(foundation::xmlBContext& c);

  void AddKeyword(std::unique_ptr<xmlKeyword> keyword);
  void AddCategory(std::unique_ptr<xmlCategory> category);
  void AddAsset(std::unique_ptr<xmlAsset> asset);
  void AddRemovableRoot(std::unique_ptr<xmlRemovableRoot> root);
  const xmlList<xmlKeyword>& KeywordList() const { return keywords_; }
  const xmlList<xmlCategory>& CategoryList() const { return categories_; }
  const xmlList<xmlAsset>& AssetList() const { return assets_; }
  const xmlList<xmlRemovableRoot>& RemovableRootList() const { return roots_; }

  std::optional<std::string> Version;

  // Files of the earlier form may hold empty keyword and category lists.
  void AcceptEmptyLists() { acceptEmptyLists_ = true; }

 private:
  bool acceptEmptyLists_ = false;
  xmlList<xmlKeyword> keywords_;
  xmlList<xmlCategory> categories_;
  xmlList<xmlAsset> assets_;
  xmlList<xmlRemovableRoot> roots_;
};

// Makes each element kind zero-initialised.
class ZavDBFactory : public foundation::Factory {
 public:
  std::unique_ptr<xmlZavDB> NewZavDB() const { return std::make_unique<xmlZavDB>(); }
  std::unique_ptr<xmlKeyword> NewKeyword() const { return std::make_unique<xmlKeyword>(); }
  std::unique_ptr<xmlCategory> NewCategory(int depth) const {
    return std::make_unique<xmlCategory>(depth);
  }
  std::unique_ptr<xmlAsset> NewAsset() const { return std::make_unique<xmlAsset>(); }
  std::unique_ptr<xmlAssetKeyword> NewAssetKeyword() const {
    return std::make_unique<xmlAssetKeyword>();
  }
  std::unique_ptr<xmlAssetCategory> NewAssetCategory() const {
    return std::make_unique<xmlAssetCategory>();
  }
  std::unique_ptr<xmlRemovableRoot> NewRemovableRoot() const {
    return std::make_unique<xmlRemovableRoot>();
  }
};

// Creates an element, lets it read itself, and discards it when the context then holds an
// error. It holds nothing but its factory, so every thread may use the one instance.
class ZavDBAcceptor_ {
 public:
  static const ZavDBAcceptor_& Instance();
  ZavDBAcceptor_() : factory_(std::make_unique<ZavDBFactory>()) {}
  virtual ~ZavDBAcceptor_() = default;

  std::unique_ptr<xmlZavDB> CreateZavDB(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlKeyword> CreateKeyword(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlCategory> CreateCategory(foundation::xmlBContext& c, int depth) const;
  std::unique_ptr<xmlAsset> CreateAsset(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlAssetKeyword> CreateAssetKeyword(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlAssetCategory> CreateAssetCategory(foundation::xmlBContext& c) const;
  std::unique_ptr<xmlRemovableRoot> CreateRemovableRoot(foundation::xmlBContext& c) const;
  // The root with its whole tree, or null with the first error in the context.
  std::unique_ptr<xmlZavDB> ReadDocument(foundation::xmlBContext& c) const;

 private:
  std::unique_ptr<ZavDBFactory> factory_;
};

// Reads an exchange file; null, with the first error and its position in `error`, when the
// file is missing, unreadable or not of the format.
std::unique_ptr<xmlZavDB> ReadExchangeFile(const std::string& path, std::string& error);

}  // namespace catalog
