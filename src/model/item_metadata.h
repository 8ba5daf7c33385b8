#pragma once
// The window's metadata manager as the items see it: the field of a client field code (its
// type and the field-set field that stores it), the catalog ids of groups and lookup lists,
// the image-type items, and adding typed-in list items to the catalog. The browse layer's
// CMetadataManager is the one implementation; the hub hands it to the items as this.
#include <cstdint>
#include <vector>

#include "catalog/storage/records.h"

class MetadataField;

// A decoder format key: the three or four letters of the format's name as the bytes of a
// little-endian int32 ("JPG" is 0x47504A). 1 stands for a format no decoder knows.
constexpr std::uint32_t FormatKey(const char* letters) {
  std::uint32_t key = 0;
  for (int i = 0; i < 4 && letters[i]; ++i)
    key |= std::uint32_t(std::uint8_t(letters[i])) << (8 * i);
  return key;
}

class ItemMetadata {
 public:
  // The field of a client field code; null for a code outside 0-235.
  virtual MetadataField* GetField(int group, int code) const = 0;
  // The catalog's field-set definition id of a group; false when it has none.
  virtual bool GetGroupId(int group, std::int64_t& out) const = 0;
  // The lookup list of a field's choices; false when it has none.
  virtual bool GetLookupListId(int group, int code, std::int64_t& out) const = 0;
  // Adds to the catalog every item of a list value that is not there yet (id 0, set from a
  // text) and gives it the id the catalog assigned; false when one could not be added. The
  // item record calls it before it stores a list value as item ids.
  virtual bool AddNewListItems(std::vector<catalog::CDBLookupListItemRec>& items) = 0;

  // The image-type item with the id; GetImageTypeItem is the same look-up.
  virtual bool FindImageTypeItem(std::int64_t itemId, catalog::CDBLookupListItemRec& out) const = 0;
  bool GetImageTypeItem(std::int64_t itemId, catalog::CDBLookupListItemRec& out) const {
    return FindImageTypeItem(itemId, out);
  }
  // The image-type item whose key is the decimal text of the format key; the overload for a
  // format key is the same look-up.
  virtual bool FindImageTypeItemByNumber(std::uint32_t number,
                                         catalog::CDBLookupListItemRec& out) const = 0;
  bool FindImageTypeItem(std::uint32_t formatKey, catalog::CDBLookupListItemRec& out) const {
    return FindImageTypeItemByNumber(formatKey, out);
  }

  // The fields whose values live in the image file itself.
  static bool IsFixedField(int code) { return code == 4 || (code >= 6 && code <= 17); }
  // Whether files of the format carry EXIF data.
  static bool IsExifFormat(std::uint32_t formatKey) {
    static constexpr const char* kExifFormats[] = {"MRW",  "PEF",  "RAF",  "CR2",  "X3F",  "NEF",
                                                   "DCR",  "ORF",  "JPG",  "CRW",  "CRAW", "KTIF",
                                                   "TIFF", "CTIF", "PH1T", "LRAW", "PRAW", "CNTX"};
    for (const char* letters : kExifFormats)
      if (FormatKey(letters) == formatKey) return true;
    return false;
  }

 protected:
  ItemMetadata() = default;
  ~ItemMetadata() = default;
};
