/*
 * Opens an old catalog's record file read-only and turns its records into structures in memory:
 * the array of folder nodes during Open, and each folder's file list when it is first asked for.
 * Nodes refer to one another by array index, and the lookups along children, siblings and parents
 * count their steps, so that a looping chain ends in an error text. File lists are kept under
 * their upper-cased paths and hash their names without regard to ASCII case. Nodes and lists
 * handed out belong to the store and last until Close.
 */
#include "maintenance/convert/ddf_store.h"

#include <algorithm>
#include <cstring>

namespace maintenance::convert {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only a to z are folded, and other bytes must match exactly. DdfFileChain folds through the same
// Upper, which it must, or equal names could land in different chains.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

int32_t GetInt(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

uint16_t GetShort(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A NUL-terminated text in a field of `size` bytes (the whole field when it has no NUL).
std::string FieldText(const uint8_t* p, size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, size));
  return std::string(reinterpret_cast<const char*>(p), end ? static_cast<size_t>(end - p) : size);
}

// A dot counts only after the last slash: "pics/cat.abc" becomes "pics/cat.ddf", while "old.d/cat"
// becomes "old.d/cat.ddf".
std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasDot ? path.substr(0, dot) : path) + "." + extension;
}

}  // namespace

// Adding 1 before multiplying keeps the first step from being zero. "ab" is taken as "AB": (0 + 1)
// * 65 = 65, then (65 + 1) * 66 = 4356, and the remainder picks the chain. Overflow wraps, as the
// type is unsigned.
uint32_t DdfFileChain(const std::string& name) {
  uint32_t h = 0;
  for (char c : name) h = (h + 1) * static_cast<uint32_t>(static_cast<unsigned char>(Upper(c)));
  return h % kDdfFileChains;
}

DdfStore::~DdfStore() {
  Close();
}

int32_t DdfStore::Fail(std::string text) {
  error_ = std::move(text);
  return kE_FAIL;
}

int32_t DdfStore::Open(const std::string& path) {
  // Close takes the same lock while this guard holds it, so lock_ has to be of a kind its owner
  // can take again.
  std::lock_guard guard(lock_);
  Close();
  error_.clear();
  fileName_ = ReplaceExtension(path, "ddf");
  file_.SetSignature(kDdfSignature);
  file_.SetEntriesPerChunk(200);
  // Read only: the old catalog is the user's, and converting it must not change it.
  const int rc =
      file_.Open(fileName_, DdfRecordFile::kModeReadOnly | DdfRecordFile::kModeCheckSignature);
  // The file object keeps its descriptor after a signature mismatch, so it is closed here
  // explicitly.
  if (rc != 0) {
    Fail(file_.ErrorText());
    file_.Close();
    return kE_FAIL;
  }
  if (LoadNodes() != 0) {
    file_.Close();
    return kE_FAIL;
  }
  open_ = true;
  return 0;
}

int32_t DdfStore::LoadNodes() {
  uint8_t* user = nullptr;
  int userSize = 0;
  file_.GetUserHeader(&user, &userSize);
  // Only a user header of exactly 256 bytes is taken to name the record of the node array;
  // otherwise it is record 0.
  const int32_t arrayIndex = userSize == 256 ? GetInt(user) : 0;
  const uint8_t* data = nullptr;
  int type = 0;
  int length = 0;
  if (file_.ReadRecord(arrayIndex, &data, &type, &length) != 0)
    return Fail("the store's node array cannot be read: " + file_.ErrorText());
  int32_t result = 0;
  if (type != kDdfNodeArrayType || length < kDdfNodeArrayHead) {
    result = Fail("the store's node array is not one");
  } else {
    const int32_t count = GetInt(data);
    const int32_t capacity = GetInt(data + 4);
    const int64_t slots = (length - kDdfNodeArrayHead) / kDdfNodeSize;
    // Count within capacity and capacity within the slots that fit the record keep the loop below
    // inside the data.
    if (count < 0 || capacity < count || capacity > slots) {
      result = Fail("the store's node array names more nodes than it holds");
    } else {
      const int32_t root = GetInt(data + 8);
      // A root outside the array becomes -1, for which GetNode returns null, so lookups from the
      // root find nothing.
      root_ = root >= 0 && root < count ? root : -1;
      nodes_.resize(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kDdfNodeArrayHead + static_cast<ptrdiff_t>(i) * kDdfNodeSize;
        DdfNode& n = nodes_[static_cast<size_t>(i)];
        n.index = i;
        n.flags = static_cast<uint32_t>(GetInt(p));
        n.fileList = GetInt(p + 4);
        n.firstChild = GetInt(p + 8);
        n.nextSibling = GetInt(p + 12);
        n.parent = GetInt(p + 16);
        // The texts are copied, because the record's buffer is only held until the release at the
        // end.
        n.name = FieldText(p + 20, 40);
        n.rootPath = FieldText(p + 60, 32);
        n.label = FieldText(p + 92, 20);
        n.type = GetInt(p + 112);
        n.serial = static_cast<uint32_t>(GetInt(p + 116));
      }
    }
  }
  file_.ReleaseRecord(arrayIndex, false);
  return result;
}

int32_t DdfStore::CheckTree() const {
  // Along first-child and next-sibling links every node is met once at most from the root:
  // a node met again is a loop (or a node two parents share).
  const size_t count = nodes_.size();
  std::vector<char> seen(count, 0);
  // First children wait on this stack while siblings are followed in the inner loop, so a deep
  // tree costs no call depth. Links outside the array simply end a chain.
  std::vector<int32_t> open;
  if (root_ >= 0) open.push_back(root_);
  while (!open.empty()) {
    int32_t at = open.back();
    open.pop_back();
    for (; at >= 0 && static_cast<size_t>(at) < count;
         at = nodes_[static_cast<size_t>(at)].nextSibling) {
      if (seen[static_cast<size_t>(at)]) {
        error_ = "the store's node tree loops at node " + std::to_string(at);
        return kE_FAIL;
      }
      seen[static_cast<size_t>(at)] = 1;
      const int32_t child = nodes_[static_cast<size_t>(at)].firstChild;
      if (child >= 0 && static_cast<size_t>(child) < count) open.push_back(child);
    }
  }
  return 0;
}

// Returns kE_FAIL when nothing is open, which Open ignores when it calls this first. Pointers to
// nodes and file lists end here.
int32_t DdfStore::Close() {
  std::lock_guard guard(lock_);
  if (!open_) return kE_FAIL;
  loaded_.clear();
  file_.Close();
  nodes_.clear();
  root_ = -1;
  open_ = false;
  return 0;
}

// Any index outside the array gives null, and that is how the walks over siblings and parents end.
const DdfNode* DdfStore::GetNode(int index) const {
  if (index < 0 || index >= static_cast<int>(nodes_.size())) return nullptr;
  return &nodes_[static_cast<size_t>(index)];
}

// The root itself answers for kDdfRootNode; for other types it is the first child of the root that
// is a container of that type.
const DdfNode* DdfStore::GetRootNode(int type) const {
  const DdfNode* root = GetNode(root_);
  if (!root || type == kDdfRootNode) return root;
  // A sibling chain visits each node once at most: a longer walk loops.
  size_t steps = nodes_.size();
  for (const DdfNode* n = GetNode(root->firstChild); n; n = GetNode(n->nextSibling)) {
    // With 5 nodes, a sixth one on the way can only be a repeat.
    if (steps-- == 0) {
      error_ = "the children of the store's root loop";
      return nullptr;
    }
    if ((n->flags & kDdfNodeContainer) && n->type == type) return n;
  }
  return nullptr;
}

// Collects names from the node up to the root, which is left out, and joins them in reverse:
// "Paris" below "Photos" gives "Photos\Paris". The root gives an empty path and true.
bool DdfStore::GetNodePath(const DdfNode* node, std::string& path) const {
  path.clear();
  if (!node) return false;
  std::vector<const std::string*> names;
  size_t steps = nodes_.size();
  for (const DdfNode* n = node; n && n->index != root_; n = GetNode(n->parent)) {
    if (steps-- == 0) {
      error_ = "the parents of node " + std::to_string(node->index) + " loop";
      return false;
    }
    if (!n->name.empty()) names.push_back(&n->name);
  }
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += **it;
  }
  return true;
}

const DdfNode* DdfStore::ChildNamed(const DdfNode* parent, const std::string& name) const {
  size_t steps = nodes_.size();
  for (const DdfNode* n = GetNode(parent->firstChild); n; n = GetNode(n->nextSibling)) {
    if (steps-- == 0) {
      error_ = "the children of node " + std::to_string(parent->index) + " loop";
      return nullptr;
    }
    if (SameText(n->name, name)) return n;
  }
  return nullptr;
}

// Follows the path one name at a time from the root; an empty path gives the root itself.
const DdfNode* DdfStore::FindNodeByPath(const std::string& path) const {
  const DdfNode* node = GetRootNode(kDdfRootNode);
  size_t start = 0;
  while (node && start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    // The path leaves out empty names, so empty parts name no node.
    if (end > start) node = ChildNamed(node, path.substr(start, end - start));
    start = end + 1;
  }
  return node;
}

const DdfNode* DdfStore::FindRemovableByLabel(const std::string& label) const {
  const DdfNode* group = GetRootNode(kDdfRemovableGroup);
  if (!group) return nullptr;
  size_t steps = nodes_.size();
  for (const DdfNode* n = GetNode(group->firstChild); n; n = GetNode(n->nextSibling)) {
    if (steps-- == 0) {
      error_ = "the removable volumes loop";
      return nullptr;
    }
    if (SameText(n->label, label)) return n;
  }
  return nullptr;
}

// The key is upper-cased so that spellings differing in case share one list, while the list keeps
// the path as it was. A list that fails to load is not kept, so the next call tries again.
DdfFolderFiles* DdfStore::GetFolderFiles(const DdfNode* folder) {
  std::string path;
  if (!GetNodePath(folder, path)) return nullptr;
  std::string key = path;
  std::transform(key.begin(), key.end(), key.begin(), Upper);
  if (auto it = loaded_.find(key); it != loaded_.end()) return it->second.get();
  auto files = std::make_unique<DdfFolderFiles>(*this, path, folder->fileList);
  if (files->Load() != 0) return nullptr;
  DdfFolderFiles* loaded = files.get();
  loaded_.emplace(std::move(key), std::move(files));
  return loaded;
}

DdfFolderFiles::DdfFolderFiles(DdfStore& store, std::string path, int32_t record)
    : store_(store), path_(std::move(path)), record_(record), heads_(kDdfFileChains, -1) {}

// Puts the file at the head of its chain. links_ runs parallel to files_ and holds the next
// position, so both must grow together. Growing files_ may move the records, which ends pointers
// from First, Next and Find.
void DdfFolderFiles::Link(DdfFileRecord file) {
  int32_t& head = heads_[DdfFileChain(file.name)];
  links_.push_back(head);
  head = static_cast<int32_t>(files_.size());
  files_.push_back(std::move(file));
}

namespace {

// Parses the entry of `length` bytes at `p`; false when a text or field runs past its end.
bool ParseEntry(const uint8_t* p, size_t length, DdfFileRecord& f) {
  // The fixed fields are read without a check, so the entry must be at least 56 bytes long.
  f.flags = static_cast<uint32_t>(GetInt(p + 4));
  f.size = static_cast<uint32_t>(GetInt(p + 8)) |
           static_cast<uint64_t>(static_cast<uint32_t>(GetInt(p + 12))) << 32;
  f.imageType = GetInt(p + 24);
  f.width = GetShort(p + 28);
  f.height = GetShort(p + 30);
  f.bitsPerPixel = p[32];
  f.pages = GetShort(p + 34);
  f.fileTime = static_cast<uint32_t>(GetInt(p + 44)) |
               static_cast<uint64_t>(static_cast<uint32_t>(GetInt(p + 48))) << 32;
  size_t at = 56;
  for (std::string* text : {&f.name, &f.caption, &f.notes, &f.author, &f.keywords}) {
    // Sizes are compared with what remains, since adding a size from the file to `at` could
    // overflow.
    if (length - at < 4) return false;
    const auto size = static_cast<uint32_t>(GetInt(p + at));
    at += 4;
    if (size > length - at) return false;
    text->assign(reinterpret_cast<const char*>(p + at), size);
    at += size;
  }
  // Each optional field is taken only when it fits before the entry's end.
  if ((f.flags & 2) && length - at >= 4) {
    f.attributes = static_cast<uint32_t>(GetInt(p + at));
    at += 4;
  }
  if ((f.flags & 4) && length - at >= 2) f.sortOrder = GetShort(p + at);
  return true;
}

}  // namespace

int32_t DdfFolderFiles::Load() {
  std::lock_guard guard(store_.lock_);
  // A folder without a record number of its own gets a second chance by looking its path up in the
  // tree.
  if (record_ == -1) {
    if (const DdfNode* node = store_.FindNodeByPath(path_)) record_ = node->fileList;
  }
  if (record_ == -1) return store_.Fail("the folder " + path_ + " has no file list");
  const uint8_t* data = nullptr;
  int type = 0;
  int length = 0;
  if (store_.file_.ReadRecord(record_, &data, &type, &length) != 0)
    return store_.Fail("the file list of " + path_ +
                       " cannot be read: " + store_.file_.ErrorText());
  int32_t result = 0;
  // The list begins with 8 bytes ahead of the entries, so a length of 8 is a folder without files
  // and anything shorter is refused.
  if (type != kDdfFileListType || length <= 7) {
    result = store_.Fail("the file list of " + path_ + " is not one");
  } else {
    folderValue_ = GetInt(data);
    size_t at = 8;
    const auto end = static_cast<size_t>(length);
    while (at < end) {
      if (end - at < 4) {
        result = store_.Fail("the file list of " + path_ + " ends inside an entry");
        break;
      }
      const auto size = static_cast<uint32_t>(GetInt(data + at));
      // The size covers the whole entry and leads to the next: an entry at 8 with size 100 is
      // followed by one at 108. An impossible size fails the whole list, as the next start is then
      // unknown.
      if (size < kDdfFileEntryMinimum || size > end - at) {
        result = store_.Fail("the file list of " + path_ + " has an entry of an impossible size");
        break;
      }
      DdfFileRecord file;
      if (ParseEntry(data + at, size, file)) {
        file.folderValue = folderValue_;
        Link(std::move(file));
      } else {
        // The size was plausible even though the contents were not, so just this entry is left out
        // and counted.
        ++damaged_;
      }
      at += size;
    }
  }
  store_.file_.ReleaseRecord(record_, false);
  // Entries linked before the failure are removed, so a failed load leaves an empty list and not
  // part of one.
  if (result != 0) {
    files_.clear();
    links_.clear();
    heads_.assign(kDdfFileChains, -1);
  }
  return result;
}

// Moves on to the next chain that has a file, or gives null after the last one.
const DdfFileRecord* DdfFolderFiles::At() {
  while (position_ == -1 && ++chain_ < heads_.size()) position_ = heads_[chain_];
  return position_ == -1 ? nullptr : &files_[static_cast<size_t>(position_)];
}

// Starts a walk in chain order, which is not the order of the file; within a chain the file linked
// last comes first.
const DdfFileRecord* DdfFolderFiles::First() {
  chain_ = 0;
  position_ = heads_[0];
  return At();
}

const DdfFileRecord* DdfFolderFiles::Next() {
  // Once the walk has ended, further calls keep returning null.
  if (position_ == -1) return nullptr;
  position_ = links_[static_cast<size_t>(position_)];
  return At();
}

const DdfFileRecord* DdfFolderFiles::Find(const std::string& name) const {
  for (int32_t at = heads_[DdfFileChain(name)]; at != -1; at = links_[static_cast<size_t>(at)])
    if (SameText(files_[static_cast<size_t>(at)].name, name))
      return &files_[static_cast<size_t>(at)];
  return nullptr;
}

// An unknown name gets an empty record with just its name and the folder's value, so the call
// succeeds either way. The record is kept in memory, and later calls find it.
int32_t DdfFolderFiles::GetFileInfo(const std::string& name, DdfFileRecord* info) {
  std::lock_guard guard(store_.lock_);
  const DdfFileRecord* found = Find(name);
  if (!found) {
    DdfFileRecord empty;
    empty.name = name;
    empty.folderValue = folderValue_;
    Link(std::move(empty));
    found = &files_.back();
  }
  *info = *found;
  return 0;
}

}  // namespace maintenance::convert
