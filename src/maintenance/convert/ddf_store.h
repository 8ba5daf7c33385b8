#pragma once
// The store of the older product generation's catalog: a ".ddf" record file holding a tree
// of nodes (the root, the "Local", "Remote" and "Removable" groups, volumes and folders) and
// one record per folder listing its files. The store is only read: the user's copy of an old
// catalog stays byte for byte as it was, and a group the file lacks is an empty one.
//
// Texts stay in the bytes of the old code page; names are compared without regard to the
// case of their ASCII letters. Every count, index and chain of the file is checked, so a
// damaged store gives an error text (LastError), never a crash or a loop.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "maintenance/convert/ddf_record_file.h"

namespace maintenance::convert {

inline constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005u);

// Node flags and types.
inline constexpr uint32_t kDdfNodeInUse = 1;
inline constexpr uint32_t kDdfNodeContainer = 2;
inline constexpr int kDdfRootNode = 1;
inline constexpr int kDdfLocalGroup = 10;
inline constexpr int kDdfRemoteGroup = 11;
inline constexpr int kDdfRemovableGroup = 12;
inline constexpr int kDdfLocalVolume = 20;
inline constexpr int kDdfNetworkVolume = 21;
inline constexpr int kDdfRemovableVolume = 22;

inline constexpr int kDdfNodeSize = 120;
inline constexpr int kDdfNodeArrayHead = 12;
inline constexpr int kDdfNodeArrayType = 1;
inline constexpr int kDdfFileListType = 2;
inline constexpr int kDdfFileEntryMinimum = 72;
inline constexpr int kDdfFileChains = 1013;

// The store's signature.
inline constexpr uint8_t kDdfSignature[8] = {0xAC, 0xDC, 0x00, 0x00, 0x00, 0x01, 0xDF, 0x06};

struct DdfNode {
  int32_t index = -1;  // its slot
  uint32_t flags = 0;
  int32_t fileList = -1;
  int32_t firstChild = -1;
  int32_t nextSibling = -1;
  int32_t parent = -1;
  std::string name;
  std::string rootPath;
  std::string label;
  int32_t type = 0;
  uint32_t serial = 0;
};

struct DdfFileRecord {
  uint32_t flags = 0;
  uint64_t size = 0;
  int32_t imageType = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bitsPerPixel = 0;
  uint16_t pages = 0;
  uint64_t fileTime = 0;
  std::string name;
  std::string caption;
  std::string notes;
  std::string author;
  std::string keywords;
  uint32_t attributes = 0;
  uint16_t sortOrder = 0;
  int32_t folderValue = 0;
};

// The chain of a file name among the 1013 of a folder's list.
uint32_t DdfFileChain(const std::string& name);

class DdfStore;

class DdfFolderFiles {
 public:
  DdfFolderFiles(DdfStore& store, std::string path, int32_t record);

  int32_t Load();
  const DdfFileRecord* First();
  const DdfFileRecord* Next();
  const DdfFileRecord* Find(const std::string& name) const;
  // A copy of the file's fields; a name not listed gets an empty record of its own.
  int32_t GetFileInfo(const std::string& name, DdfFileRecord* info);

  const std::string& Path() const { return path_; }
  int32_t FolderValue() const { return folderValue_; }
  size_t Count() const { return files_.size(); }
  // Entries left out because a text of theirs ran past the entry's end.
  int DamagedEntries() const { return damaged_; }

 private:
  const DdfFileRecord* At();

  DdfStore& store_;
  std::string path_;
  int32_t record_ = -1;
  int32_t folderValue_ = 0;
  void Link(DdfFileRecord file);

  // The files in one deque (it keeps them in place when GetFileInfo adds one), chained per
  // name hash through `links_`, each chain's newest file first.
  std::deque<DdfFileRecord> files_;
  std::vector<int32_t> links_;
  std::vector<int32_t> heads_;
  size_t chain_ = 0;
  int32_t position_ = -1;
  int damaged_ = 0;
};

class DdfStore {
 public:
  DdfStore() = default;
  ~DdfStore();
  DdfStore(const DdfStore&) = delete;
  DdfStore& operator=(const DdfStore&) = delete;

  int32_t Open(const std::string& path);
  int32_t Close();
  bool IsOpen() const { return open_; }

  const DdfNode* GetNode(int index) const;
  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  // The root for type 1, else the root's container child of that type; null when the file
  // has none.
  const DdfNode* GetRootNode(int type) const;
  bool GetNodePath(const DdfNode* node, std::string& path) const;
  const DdfNode* FindNodeByPath(const std::string& path) const;
  const DdfNode* FindRemovableByLabel(const std::string& label) const;
  // The folder's file list, loaded once per open; null when it has none or it is damaged.
  DdfFolderFiles* GetFolderFiles(const DdfNode* folder);

  // 0 when the tree below the root is a tree: no node is met twice along first-child and
  // next-sibling links; else E_FAIL with the node named in LastError.
  int32_t CheckTree() const;

  const std::string& LastError() const { return error_; }

 private:
  friend class DdfFolderFiles;
  int32_t Fail(std::string text);
  int32_t LoadNodes();
  const DdfNode* ChildNamed(const DdfNode* parent, const std::string& name) const;

  std::recursive_mutex lock_;
  std::string fileName_;
  DdfRecordFile file_;
  bool open_ = false;
  std::vector<DdfNode> nodes_;
  int32_t root_ = -1;
  // The folders' file lists read so far, by their path in capitals (paths compare without
  // case): a conversion asks for each folder's list several times.
  std::unordered_map<std::string, std::unique_ptr<DdfFolderFiles>> loaded_;
  mutable std::string error_;
};

}  // namespace maintenance::convert
