#pragma once
// The hub's file types by extension and their field sets by file type, asked of the catalog
// once per key and answered from memory afterwards. Items ask it whenever they need their
// file type, from the window's thread and its scanner threads alike; an extension the
// catalog does not know gets a generic file type ("<EXT> Files") with the base field sets,
// which a plug-in that later names the extension takes over.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/database_session.h"

class ItemHub;

class FileTypeRegistry : public FileTypeTable {
 public:
  explicit FileTypeRegistry(ItemHub* hub) : hub_(hub) {}

  // The file type of the extension (compared without case), made when the catalog has
  // none; 0 when none could be found or made (asked again next time).
  std::int64_t GetFileTypeId(const std::string& extension) override;
  // The type's field-set definitions; the array stays the registry's and never changes. A
  // failed fetch counts as a type without sets.
  void GetFieldSets(std::int64_t fileTypeId, const std::int64_t*& ids, int& count) override;

  // The hub's creation-table entry of the registry (the browse layer's
  // InstallMetadataService fills the metadata manager's).
  static void InstallServices();

 private:
  ItemHub* hub_;
  // One lock over both tables: the first look-ups of one key from two threads must make one
  // file type, and a later reader must see the whole entry.
  std::mutex lock_;
  std::unordered_map<std::string, std::int64_t> extensions_;
  // Node-based, so a list handed out stays where it is while others are added.
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> fieldSets_;
};
