#pragma once
// The window's metadata manager as the windows, hosts and items see it: the catalog's
// keyword list and its image-type list. Declared here with the operations its callers use;
// the metadata subsystem implements it.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/records.h"

// A decoder format key: the three or four letters of the format's name as the bytes of a
// little-endian int32 ("JPG" is 0x47504A). 1 stands for a format no decoder knows.
constexpr std::uint32_t FormatKey(const char* letters) {
  std::uint32_t key = 0;
  for (int i = 0; i < 4 && letters[i]; ++i)
    key |= std::uint32_t(std::uint8_t(letters[i])) << (8 * i);
  return key;
}

class CMetadataManager {
 public:
  virtual ~CMetadataManager() = default;
  // The catalog's keyword list; false when it cannot be read.
  virtual bool GetKeywordList(std::vector<std::string>& out) = 0;
  // Adds a keyword to the catalog's list; false when the catalog refused it.
  virtual bool AddKeyword(const std::string& keyword, std::int64_t* id) = 0;

  // The item of the image-type lookup list with that ID; false when there is none.
  virtual bool GetImageTypeItem(std::int64_t /*itemId*/, catalog::CDBLookupListItemRec& /*out*/) {
    return false;
  }
  // The item of the image-type list whose key is the decimal text of the format key.
  virtual bool FindImageTypeItem(std::uint32_t /*formatKey*/,
                                 catalog::CDBLookupListItemRec& /*out*/) {
    return false;
  }

  // Whether files of the format carry EXIF data.
  static bool IsExifFormat(std::uint32_t formatKey) {
    static constexpr const char* kExifFormats[] = {"MRW",  "PEF",  "RAF",  "CR2",  "X3F",  "NEF",
                                                   "DCR",  "ORF",  "JPG",  "CRW",  "CRAW", "KTIF",
                                                   "TIFF", "CTIF", "PH1T", "LRAW", "PRAW", "CNTX"};
    for (const char* letters : kExifFormats)
      if (FormatKey(letters) == formatKey) return true;
    return false;
  }
};
