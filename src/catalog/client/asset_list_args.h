#pragma once
// The arguments of an asset-list query, in the two forms the asynchronous list needs: views
// of the caller's values, and copies a worker or query thread owns, since those threads run
// on after the request has returned and its caller has freed every argument.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/client/protocols.h"

namespace catalog {

// The query arguments as the caller gives them, in the order of the protocol's argument
// list: views, valid only while the caller waits.
struct AssetListQueryArgs {
  const char* fileMask = nullptr;
  const std::int64_t* folders = nullptr;
  std::int32_t folderCount = 0;
  const std::int64_t* categories = nullptr;
  std::int32_t categoryCount = 0;
  const CDBDateRangeRec* ranges = nullptr;
  std::int32_t rangeCount = 0;
  std::int64_t dateFieldId = 0;
  const CDBQueryPhraseRec* phrases = nullptr;
  std::int32_t phraseCount = 0;
  const char* const* words = nullptr;
  std::int32_t wordCount = 0;
  const std::int64_t* textFields = nullptr;
  std::int32_t textFieldCount = 0;
  std::int64_t lookupFieldId = 0;
  std::int16_t searchFlags = 0;
  const std::int64_t* resultFields = nullptr;
  std::int32_t resultFieldCount = 0;
  const std::int32_t* recordMask = nullptr;
};

// The same query with its own copies.
struct AssetListRequest {
  std::optional<std::string> fileMask;
  std::vector<std::int64_t> folders;
  std::vector<std::int64_t> categories;
  std::vector<CDBDateRangeRec> ranges;
  std::int64_t dateFieldId = 0;
  std::vector<CDBQueryPhraseRec> phrases;
  std::vector<std::optional<std::string>> words;  // an empty word is kept as null
  std::vector<const char*> wordViews;             // into `words`
  std::vector<std::int64_t> textFields;
  std::int64_t lookupFieldId = 0;
  std::int16_t searchFlags = 0;
  std::vector<std::int64_t> resultFields;
  std::int32_t recordMask = 0;

  // Null when a copy cannot be made.
  static AssetListRequest* Copy(const AssetListQueryArgs& args);
  // Views of the copies, valid while this request lives.
  AssetListQueryArgs Views() const;
};

}  // namespace catalog
