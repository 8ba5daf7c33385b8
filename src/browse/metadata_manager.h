#pragma once
// The window's metadata manager as the windows and hosts see it: the catalog's keyword list.
// Declared here with the operations its callers use; the metadata subsystem implements it.
#include <cstdint>
#include <string>
#include <vector>

class CMetadataManager {
 public:
  virtual ~CMetadataManager() = default;
  // The catalog's keyword list; false when it cannot be read.
  virtual bool GetKeywordList(std::vector<std::string>& out) = 0;
  // Adds a keyword to the catalog's list; false when the catalog refused it.
  virtual bool AddKeyword(const std::string& keyword, std::int64_t* id) = 0;
};
