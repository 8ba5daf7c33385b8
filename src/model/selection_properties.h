#pragma once
// The summary of a selection that commands, menus and task-pane entries are enabled by: what
// can be done with every item, and what kinds of item the selection holds. It is computed
// once per selection change and read many times.
//
// CIsEncodableMap remembers, per image format and per extension, whether an enabled encoder
// writes it, so the plug-in manager is asked once per format or extension for the life of
// the program.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "model/dir_entry.h"

namespace plugins {
class PlugInManager;
}  // namespace plugins

// Whether an enabled encoder writes the item's picture format: by its stored image type when
// it has one, else by the extension of its path (an item without one is not writable).
bool IsPictureWritable(CDirEntry& item);

class CSelectionProperties {
 public:
  // Where a selection comes from (the browser's selection sources).
  enum Source : int {
    kFileList = 0,
    kImageBasket = 1,
    kFocusItem = 2,
    kFolderTree = 3,
    kViewFilterList = 4,
    kActivePane = 5,
  };

  explicit CSelectionProperties(int ownerValue = 0) : ownerValue(ownerValue) {}
  // The image basket's summary derives from this one and is deleted through it.
  virtual ~CSelectionProperties() = default;
  CSelectionProperties(const CSelectionProperties&) = default;
  CSelectionProperties& operator=(const CSelectionProperties&) = default;

  // Sets the given facts for a selection that is not a table of items (the folder trees'
  // several tree items); the item count and every other fact 0, all present 1.
  void Init(int ignored, int allDeletable, int allMovable, int allCopyable, int allRenamable,
            int anyFile, int anyFolder, int allPictures);
  // Fills the summary from the items; an empty handle counts but answers nothing. Returns the
  // item count.
  int Compute(const CDirRefTable& items, int source);

  virtual int CanDeleteAll() { return allDeletable; }
  virtual int CanMoveAll() { return allMovable; }
  virtual int CanCopyAll() { return allCopyable; }
  virtual int CanRenameAll() { return allRenamable; }

  int itemCount = 0;
  int allDeletable = 1;
  int allMovable = 1;
  int allCopyable = 1;
  int allRenamable = 1;
  int anyFile = 0;
  int anyFolder = 0;
  int anyPicture = 0;          // a picture that is not audio
  int anyWritablePicture = 0;  // a picture whose format an encoder writes
  int anyNonWritable = 0;      // not a picture, or a picture no encoder writes
  int anyRenamable = 0;
  int anyRoot = 0;
  int anyReadOnly = 0;
  int allPictures = 1;
  int anyMedia = 0;
  int anyFileSystem = 0;
  int anyExcluded = 0;
  int anyFileOrValuedFolder = 0;
  int anyExif = 0;
  int allPresent = 1;
  int anyInArchive = 0;
  int anyOffline = 0;
  int ownerValue = 0;
  int source = 0;

 private:
  void Reset();
};

// The image basket's selection: the same summary, its own type.
class CImageBasketSelectionProperties : public CSelectionProperties {
 public:
  using CSelectionProperties::CSelectionProperties;
};

class CIsEncodableMap {
 public:
  static constexpr std::size_t kTypeBuckets = 97;
  static constexpr std::size_t kExtensionBuckets = 199;
  static constexpr std::size_t kMaxExtension = 259;

  CIsEncodableMap();
  CIsEncodableMap(const CIsEncodableMap&) = delete;
  CIsEncodableMap& operator=(const CIsEncodableMap&) = delete;

  // The map of the state owner (the application object, whose plug-ins filled it; a test's
  // fixture), so that a later owner with other plug-ins never meets its answers.
  static CIsEncodableMap& Instance();

  // True and the stored flag when the key is known; false and flag false otherwise.
  bool LookupType(std::uint32_t formatId, bool& writable);
  bool LookupExtension(const std::string& extension, bool& writable);
  // Inserts at the head of the key's bucket: a second insert of a key is shadowed by the
  // first found. Extensions longer than kMaxExtension are cut there.
  void AddType(std::uint32_t formatId, bool writable);
  void AddExtension(const std::string& extension, bool writable);

  // The answer for a format or an extension (without the dot), asking the manager (outside
  // the lock) and remembering its answer when the map does not know it yet. No manager:
  // not writable, and nothing remembered.
  bool IsTypeWritable(std::uint32_t formatId, plugins::PlugInManager* manager);
  bool IsExtensionWritable(const std::string& extension, plugins::PlugInManager* manager);
  // Fills the map from every enabled encoder's formats and default extensions (program
  // start), so the first selections ask the manager nothing for the formats it writes.
  void AddEncoders(plugins::PlugInManager* manager);

  static std::size_t ExtensionBucket(const std::string& extension);
  std::size_t TypeCount();
  std::size_t ExtensionCount();

 private:
  struct TypeEntry {
    std::uint32_t formatId;
    bool writable;
  };
  struct ExtensionEntry {
    std::string extension;
    bool writable;
  };
  std::mutex lock_;
  // Each bucket holds its entries newest first.
  std::vector<std::vector<TypeEntry>> types_;
  std::vector<std::vector<ExtensionEntry>> extensions_;
  std::size_t typeCount_ = 0;
  std::size_t extensionCount_ = 0;
};
