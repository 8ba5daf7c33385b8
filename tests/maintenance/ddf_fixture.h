/*
 * Catalog bytes are built from the inside out: PutInt and the Append helpers lay down integers and
 * length-prefixed text, FileEntry and FileList turn specs into one folder's list, and Tree::Bytes
 * flattens linked nodes into one array. WriteStore adds these blocks to a DdfRecordFile as
 * records, lists before the array, because the nodes hold the lists' record indices. Nodes refer
 * to each other by their position in Tree::nodes, so a parent has to be added before its children.
 * ReadBytes and WriteBytes let a test alter a finished file on disk.
 */
#pragma once
// Stores of older catalogs written by the record file's own writer: the node array and the
// folders' file lists laid out byte for byte, for the store's tests and its mutation test.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "maintenance/convert/ddf_record_file.h"
#include "maintenance/convert/ddf_store.h"

namespace ddf_fixture {

using namespace maintenance::convert;

// Overwrites four bytes that must already exist: the vector is not grown and `at` is not checked.
// The lowest byte goes first whatever the host's byte order, so 260 becomes 04 01 00 00 and -1
// becomes FF FF FF FF.
inline void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

inline void AppendInt(std::vector<uint8_t>& b, int32_t v) {
  b.resize(b.size() + 4);
  PutInt(b, b.size() - 4, v);
}

// The length counts bytes and no terminator follows: "abc" takes 7 bytes, an empty text still
// takes 4.
inline void AppendText(std::vector<uint8_t>& b, const std::string& text) {
  AppendInt(b, static_cast<int32_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
}

// Tests also fill this by position in a braced list, so a field added or moved in the middle
// shifts the values after it.
struct FileSpec {
  std::string name;
  std::string caption;
  std::string notes;
  std::string author;
  std::string keywords;
  uint64_t size = 0;
  int32_t imageType = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t bits = 0;
  uint16_t pages = 1;
  uint64_t fileTime = 0;
  uint32_t flags = 0;
  uint32_t attributes = 0;
  uint16_t sortOrder = 0;
};

inline FileSpec Named(const std::string& name) {
  FileSpec f;
  f.name = name;
  return f;
}

// One file entry of a folder's list.
inline std::vector<uint8_t> FileEntry(const FileSpec& f) {
  // The fixed part is 56 bytes. Those not set below (16 to 23, 33, 36 to 43 and 52 to 55) stay
  // zero.
  std::vector<uint8_t> e(56, 0);
  PutInt(e, 4, static_cast<int32_t>(f.flags));
  PutInt(e, 8, static_cast<int32_t>(f.size & 0xFFFFFFFFu));
  PutInt(e, 12, static_cast<int32_t>(f.size >> 32));
  PutInt(e, 24, f.imageType);
  e[28] = static_cast<uint8_t>(f.width);
  e[29] = static_cast<uint8_t>(f.width >> 8);
  e[30] = static_cast<uint8_t>(f.height);
  e[31] = static_cast<uint8_t>(f.height >> 8);
  e[32] = f.bits;
  e[34] = static_cast<uint8_t>(f.pages);
  e[35] = static_cast<uint8_t>(f.pages >> 8);
  PutInt(e, 44, static_cast<int32_t>(f.fileTime & 0xFFFFFFFFu));
  PutInt(e, 48, static_cast<int32_t>(f.fileTime >> 32));
  // The texts have no field numbers, so their order is the layout, and an empty one still writes
  // its zero length.
  for (const std::string* t : {&f.name, &f.caption, &f.notes, &f.author, &f.keywords})
    AppendText(e, *t);
  // The optional tail follows the flags: 2 adds four bytes of attributes, 4 adds two bytes of sort
  // order after them. Without its flag a value set in the spec is left out of the entry.
  if (f.flags & 2) AppendInt(e, static_cast<int32_t>(f.attributes));
  if (f.flags & 4) {
    e.push_back(static_cast<uint8_t>(f.sortOrder));
    e.push_back(static_cast<uint8_t>(f.sortOrder >> 8));
  }
  if (e.size() < 72) e.resize(72, 0);
  // The entry's own length goes in last, once texts and tail are known. Named("A.JPG") gives 56 +
  // 5 * 4 + 5 = 81.
  PutInt(e, 0, static_cast<int32_t>(e.size()));
  return e;
}

// Entries follow the two leading integers without gaps, so the length at the start of each one
// tells where the next begins. No entries gives 8 bytes with a count of 0.
inline std::vector<uint8_t> FileList(int32_t folderValue,
                                     const std::vector<std::vector<uint8_t>>& entries) {
  std::vector<uint8_t> b;
  AppendInt(b, folderValue);
  AppendInt(b, static_cast<int32_t>(entries.size()));
  for (const auto& e : entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

// In the index fields -1 means none. The field order matters to MakeSampleTree, which fills specs
// by position.
struct NodeSpec {
  uint32_t flags = kDdfNodeInUse;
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

// A tree of nodes and the node array holding it.
struct Tree {
  std::vector<NodeSpec> nodes;
  // Add does not set this; the builder of the tree has to, or the array is written with root -1.
  int32_t root = -1;
  int32_t capacity = 0;  // 0: as many slots as nodes

  // Adds a node below `parent` (as its last child) and returns its index.
  int Add(int parent, NodeSpec n) {
    const int index = static_cast<int>(nodes.size());
    // The parent given in the spec is replaced, while its child and sibling links are kept and
    // should be -1 for a new node.
    n.parent = parent;
    nodes.push_back(n);
    if (parent >= 0) {
      // The pointer is taken only after push_back, which may move the nodes. The walk ends at the
      // first -1, either the parent's empty firstChild or the last child's nextSibling: with
      // children 1 and 2 present, node 3 goes into node 2's nextSibling.
      int32_t* link = &nodes[static_cast<size_t>(parent)].firstChild;
      while (*link != -1) link = &nodes[static_cast<size_t>(*link)].nextSibling;
      *link = index;
    }
    return index;
  }

  std::vector<uint8_t> Bytes() const {
    const int32_t slotCount = capacity > 0 ? capacity : static_cast<int32_t>(nodes.size());
    // Room for every node even when the capacity claims fewer, so a damaged array can be made.
    const size_t room = std::max(static_cast<size_t>(slotCount), nodes.size());
    // A header of 12 bytes (node count, slot count, root) is followed by 120 bytes per slot, so
    // the ten sample nodes take 1212 bytes.
    std::vector<uint8_t> b(12 + 120 * room, 0);
    PutInt(b, 0, static_cast<int32_t>(nodes.size()));
    PutInt(b, 4, slotCount);
    PutInt(b, 8, root);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const NodeSpec& n = nodes[i];
      const size_t at = 12 + 120 * i;
      PutInt(b, at, static_cast<int32_t>(n.flags));
      PutInt(b, at + 4, n.fileList);
      PutInt(b, at + 8, n.firstChild);
      PutInt(b, at + 12, n.nextSibling);
      PutInt(b, at + 16, n.parent);
      // Each text is cut one byte short of its field (40, 32 and 20 bytes), so the zeroed buffer
      // always leaves a terminator.
      std::memcpy(&b[at + 20], n.name.data(), std::min<size_t>(n.name.size(), 39));
      std::memcpy(&b[at + 60], n.rootPath.data(), std::min<size_t>(n.rootPath.size(), 31));
      std::memcpy(&b[at + 92], n.label.data(), std::min<size_t>(n.label.size(), 19));
      PutInt(b, at + 112, n.type);
      PutInt(b, at + 116, static_cast<int32_t>(n.serial));
    }
    return b;
  }
};

// Writes a store: the file lists first (their indices fill the nodes' `fileList` through
// `lists`: node index -> list bytes), then the node array, named by the user header.
inline void WriteStore(const std::filesystem::path& path, Tree tree,
                       const std::vector<std::pair<int, std::vector<uint8_t>>>& lists,
                       int entriesPerChunk = 200) {
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  file.SetEntriesPerChunk(entriesPerChunk);
  if (file.Create(path.string(), 256) != 0) throw std::runtime_error(file.ErrorText());
  for (const auto& [node, bytes] : lists) {
    const int index =
        file.AddRecord(bytes.data(), kDdfFileListType, static_cast<int>(bytes.size()));
    if (index < 0) throw std::runtime_error(file.ErrorText());
    // `tree` is a copy, so the caller's nodes keep their old value. Nodes not named in `lists`
    // keep theirs too, normally -1.
    tree.nodes[static_cast<size_t>(node)].fileList = index;
  }
  // The array is laid out only now, since it copies each node's fileList; built before the loop it
  // would hold the old indices.
  const std::vector<uint8_t> array = tree.Bytes();
  const int arrayIndex =
      file.AddRecord(array.data(), kDdfNodeArrayType, static_cast<int>(array.size()));
  if (arrayIndex < 0) throw std::runtime_error(file.ErrorText());
  uint8_t* user = nullptr;
  int size = 0;
  file.GetUserHeader(&user, &size);
  // Only the low 16 bits of the index are stored, low byte first, so it has to stay below 65536.
  // They are set before Close, while the header is still open for change.
  user[0] = static_cast<uint8_t>(arrayIndex);
  user[1] = static_cast<uint8_t>(arrayIndex >> 8);
  if (file.Close() != 0) throw std::runtime_error("the store could not be closed");
}

// The usual tree: the root, its three groups, volumes and folders.
struct SampleTree {
  Tree tree;
  // Positions in tree.nodes, valid as long as nodes are not removed or reordered.
  int root, local, remote, removable, volumeC, photos, trip, empty, server, disc;
};

inline SampleTree MakeSampleTree() {
  SampleTree s;
  Tree& t = s.tree;
  // Root, groups and volumes carry the container flag; the plain folders Photos, Trip 2003 and
  // Empty are only marked in use.
  const uint32_t container = kDdfNodeInUse | kDdfNodeContainer;
  s.root = t.Add(-1, {container, -1, -1, -1, -1, "Root", "", "", kDdfRootNode, 0});
  t.root = s.root;
  s.local = t.Add(s.root, {container, -1, -1, -1, -1, "Local", "", "", kDdfLocalGroup, 0});
  s.remote = t.Add(s.root, {container, -1, -1, -1, -1, "Remote", "", "", kDdfRemoteGroup, 0});
  s.removable =
      t.Add(s.root, {container, -1, -1, -1, -1, "Removable", "", "", kDdfRemovableGroup, 0});
  s.volumeC = t.Add(s.local, {container, -1, -1, -1, -1, "C", "C:\\", "", kDdfLocalVolume, 7});
  s.photos = t.Add(s.volumeC, {kDdfNodeInUse, -1, -1, -1, -1, "Photos", "", "", 0, 0});
  s.trip = t.Add(s.photos, {kDdfNodeInUse, -1, -1, -1, -1, "Trip 2003", "", "", 0, 0});
  s.empty = t.Add(s.photos, {kDdfNodeInUse, -1, -1, -1, -1, "Empty", "", "", 0, 0});
  s.server = t.Add(s.remote, {container, -1, -1, -1, -1, "server\\share", "\\\\server\\share", "",
                              kDdfNetworkVolume, 0});
  s.disc = t.Add(s.removable, {container, -1, -1, -1, -1, "Holiday CD", "D:\\", "HOLIDAY_01",
                               kDdfRemovableVolume, 99});
  return s;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The braces pick the iterator range constructor, as these iterators do not convert to bytes. A
  // file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Truncation matters when a shorter version replaces a longer file, whose old tail would
  // otherwise remain.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ddf_fixture
