#include "catalog/client/asset_list_args.h"

#include <memory>
#include <new>

namespace catalog {
namespace {

template <class T>
std::vector<T> CopyArray(const T* items, std::int32_t count) {
  if (!items || count <= 0) return {};
  return std::vector<T>(items, items + count);
}

template <class T>
const T* View(const std::vector<T>& items) {
  return items.empty() ? nullptr : items.data();
}

template <class T>
std::int32_t Count(const std::vector<T>& items) {
  return static_cast<std::int32_t>(items.size());
}

}  // namespace

AssetListRequest* AssetListRequest::Copy(const AssetListQueryArgs& args) {
  try {
    auto request = std::make_unique<AssetListRequest>();
    if (args.fileMask) request->fileMask = std::string(args.fileMask);
    request->folders = CopyArray(args.folders, args.folderCount);
    request->categories = CopyArray(args.categories, args.categoryCount);
    request->ranges = CopyArray(args.ranges, args.rangeCount);
    request->dateFieldId = args.dateFieldId;
    request->phrases = CopyArray(args.phrases, args.phraseCount);
    if (args.words && args.wordCount > 0) {
      for (std::int32_t i = 0; i < args.wordCount; ++i) {
        const char* word = args.words[i];
        request->words.push_back(word && *word ? std::optional<std::string>(word) : std::nullopt);
      }
      for (const auto& word : request->words)
        request->wordViews.push_back(word ? word->c_str() : nullptr);
    }
    request->textFields = CopyArray(args.textFields, args.textFieldCount);
    request->lookupFieldId = args.lookupFieldId;
    request->searchFlags = args.searchFlags;
    request->resultFields = CopyArray(args.resultFields, args.resultFieldCount);
    request->recordMask = args.recordMask ? *args.recordMask : 0;
    return request.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

AssetListQueryArgs AssetListRequest::Views() const {
  return {fileMask ? fileMask->c_str() : nullptr,
          View(folders),
          Count(folders),
          View(categories),
          Count(categories),
          View(ranges),
          Count(ranges),
          dateFieldId,
          View(phrases),
          Count(phrases),
          View(wordViews),
          Count(wordViews),
          View(textFields),
          Count(textFields),
          lookupFieldId,
          searchFlags,
          View(resultFields),
          Count(resultFields),
          &recordMask};
}

}  // namespace catalog
