/*
 * Builds the libisofs tree of one session and keeps beside it a running estimate of its size in
 * sectors. AddFile and AddContent put a node into the tree first and then count it with Account.
 * Taking a node out goes the other way round, Unaccount first and removal second, because the
 * counting reads the node's name and children and uses node pointers as map keys. EstimatedSectors
 * then only adds up the totals. MoveChildrenInto carries nodes and their counts over to another
 * tree, and the two functions at the end choose the options for writing.
 */
#include "disc/recording/image_tree.h"

#include <sys/stat.h>

#include <algorithm>

#include "disc/recording/burner_codes.h"
#include "disc/recording/disc_content_node.h"
#include "disc/recording/disc_toc.h"
#include "platform/utf8.h"

namespace disc {
namespace {

// What one entry of a folder takes at most, by tree. An ISO 9660 record is 33 bytes and
// its name (level 3: 30 characters and ";1"), padded; Rock Ridge adds its name, times,
// permissions and the like (continued in an area of its own when long). A Joliet record
// holds at most 64 UTF-16 characters and ";1".
constexpr std::size_t kIsoRecordBytes = 33 + 34;
constexpr std::size_t kRockRidgeBytes = 160;
// The 4 is ";1" as two UTF-16 characters and the 1 a padding byte; the name itself is added for
// each entry in AccountEntry.
constexpr std::size_t kJolietRecordBytes = 33 + 4 + 1;
constexpr std::size_t kJolietNameUnits = 64;
// A folder's own "." and ".." records in both trees, and the root's extension record.
constexpr std::size_t kFolderSelfBytes = 2 * 34 + 2 * kRockRidgeBytes;
constexpr std::size_t kRootExtraBytes = 256;
// A record never crosses a sector: up to one record's worth of each sector stays empty.
constexpr std::size_t kUsableSectorBytes = kSectorBytes - 256;
// The system area (16 sectors), three volume descriptors, four path tables at least and
// what the libraries add to a session (a checksum tag, the copy of the superblock).
constexpr DWORD kFixedSectors = 16 + 3 + 4 + 16;

// Counts the UTF-16 units of a UTF-8 name, up to the Joliet limit. A character above U+FFFF needs
// a surrogate pair and counts 2. Where Decode answers 0, one byte is stepped over and counted as
// one unit, so the loop still moves on.
std::size_t JolietUnits(std::string_view name) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < name.size();) {
    char32_t cp = 0;
    const std::size_t length = platform::utf8::Decode(name, at, &cp);
    units += length != 0 && cp > 0xFFFF ? 2 : 1;
    at += length != 0 ? length : 1;
  }
  return std::min(units, kJolietNameUnits);
}

// Rounds up to whole sectors: with sectors of 2048 bytes, 1 byte takes 1, 2048 bytes take 1 and
// 2049 take 2. An empty file takes none.
DWORD DataSectors(off_t bytes) {
  if (bytes <= 0) return 0;
  return DWORD((std::uint64_t(bytes) + kSectorBytes - 1) / kSectorBytes);
}

// Errors about the source become kErrorSourceUnreadable and all others kErrorInImageOrNoRoot, as
// does a result that is no error but came without a node.
int CodeFor(int isoError) {
  // libisofs's codes are unsigned literals of negative ints.
  for (const unsigned code :
       {unsigned(ISO_FILE_DOESNT_EXIST), unsigned(ISO_FILE_ACCESS_DENIED),
        unsigned(ISO_FILE_BAD_PATH), unsigned(ISO_FILE_ERROR), unsigned(ISO_FILE_IS_DIR),
        unsigned(ISO_FILE_IS_NOT_DIR), unsigned(ISO_FILE_READ_ERROR)})
    if (isoError == int(code)) return kErrorSourceUnreadable;
  return kErrorInImageOrNoRoot;
}

bool IsFolder(IsoNode* node) {
  return node && iso_node_get_type(node) == LIBISO_DIR;
}

}  // namespace

ImageTree::ImageTree(IsoImage* image) : image_(image) {}

std::unique_ptr<ImageTree> ImageTree::Create() {
  IsoImage* image = nullptr;
  if (iso_image_new("", &image) < 0 || image == nullptr) return nullptr;
  std::unique_ptr<ImageTree> tree(new ImageTree(image));
  tree->Configure();
  // The root is entered before anything below it: AccountFolder adds a folder's whole sector count
  // to the total, while AccountEntry adds only the change, so the reverse order would count the
  // entries twice.
  tree->AccountFolder(tree->Root(), "", +1);
  return tree;
}

std::unique_ptr<ImageTree> ImageTree::Adopt(IsoImage* image) {
  if (!image) return nullptr;
  std::unique_ptr<ImageTree> tree(new ImageTree(image));
  tree->Configure();
  tree->AccountFolder(tree->Root(), "", +1);
  IsoDirIter* iter = nullptr;
  // What was read from the disc adds its directory records and path table records to the estimate,
  // but not its file data.
  if (iso_dir_get_children(tree->Root(), &iter) == 1) {
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1) tree->Account(tree->Root(), node, true);
    iso_dir_iter_free(iter);
  }
  return tree;
}

ImageTree::~ImageTree() {
  if (image_) iso_image_unref(image_);
}

void ImageTree::Configure() {
  // A file is read from what a link points to; hidden files are added when asked for.
  iso_tree_set_follow_symlinks(image_, 1);
  iso_tree_set_ignore_hidden(image_, 0);
}

IsoDir* ImageTree::Root() const {
  return iso_image_get_root(image_);
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b". When "." or ".." makes the answer false,
// `parts` may already hold the names before it.
bool ImageTree::SplitPath(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("\\/", at), path.size());
    const std::string_view part = path.substr(at, end - at);
    if (part == "." || part == "..") return false;
    if (!part.empty()) parts.emplace_back(part);
    at = end + 1;
  }
  return !parts.empty();
}

IsoNode* ImageTree::Find(const std::vector<std::string>& parts) const {
  IsoNode* node = reinterpret_cast<IsoNode*>(Root());
  for (const std::string& part : parts) {
    // A file in the middle of the path ends the search, since the cast to IsoDir below holds only
    // for a folder. With no parts at all the answer is the root.
    if (!IsFolder(node)) return nullptr;
    IsoNode* child = nullptr;
    if (iso_dir_get_node(reinterpret_cast<IsoDir*>(node), part.c_str(), &child) != 1)
      return nullptr;
    node = child;
  }
  return node;
}

// Adds or takes away the records of one name in `parent`. For "a.txt" that is 33 + 34 + 160 + 5 =
// 232 bytes in the ISO tree and 38 + 2 * 5 = 48 in the Joliet tree. Both signs work the amounts
// out from the name, so a node must still have the name it was counted with when it is taken out.
void ImageTree::AccountEntry(IsoDir* parent, const char* name, int sign) {
  const std::string_view n(name ? name : "");
  FolderBytes& bytes = folders_[parent];
  const DWORD before = FolderSectors(bytes);
  const std::size_t iso = kIsoRecordBytes + kRockRidgeBytes + n.size();
  const std::size_t joliet = kJolietRecordBytes + 2 * JolietUnits(n);
  if (sign > 0) {
    bytes.iso += iso;
    bytes.joliet += joliet;
  } else {
    // The sizes are unsigned: the minimum stops them at zero where a plain subtraction could wrap
    // to a huge value.
    bytes.iso -= std::min(bytes.iso, iso);
    bytes.joliet -= std::min(bytes.joliet, joliet);
  }
  // Rounding is done per folder, so the total changes by the difference of the folder's old and
  // new sector counts, which is often zero for a short name.
  folderSectors_ = folderSectors_ - before + FolderSectors(bytes);
}

// Enters or drops what a folder takes for itself; its entry in the parent is counted by
// AccountEntry. A folder "ab" adds 2 * (8 + 2 + 1) + 2 * (8 + 2 * 2) = 46 bytes to the path
// tables.
void ImageTree::AccountFolder(IsoDir* folder, const char* name, int sign) {
  const std::string_view n(name ? name : "");
  // Its records in the path tables (two per tree: either byte order).
  const std::size_t tables = 2 * (8 + n.size() + 1) + 2 * (8 + 2 * JolietUnits(n));
  if (sign > 0) {
    FolderBytes& bytes = folders_[folder];
    bytes.iso += kFolderSelfBytes + (folder == Root() ? kRootExtraBytes : 0);
    bytes.joliet += 2 * 34;
    folderSectors_ += FolderSectors(bytes);
    pathTableBytes_ += tables;
  } else {
    auto it = folders_.find(folder);
    if (it != folders_.end()) {
      folderSectors_ -= std::min(folderSectors_, FolderSectors(it->second));
      folders_.erase(it);
    }
    pathTableBytes_ -= std::min(pathTableBytes_, tables);
  }
}

// With sectors of 2048 bytes, 1792 count as usable. The root of an empty tree has 644 ISO and 68
// Joliet bytes and so takes 1 + 1 + 1 = 3 sectors.
DWORD ImageTree::FolderSectors(const FolderBytes& bytes) {
  auto sectors = [](std::size_t n) {
    return DWORD((n + kUsableSectorBytes - 1) / kUsableSectorBytes);
  };
  // One more for the Rock Ridge fields continued outside the records.
  return sectors(bytes.iso) + sectors(bytes.joliet) + 1;
}

void ImageTree::Account(IsoDir* parent, IsoNode* node, bool dataOnDisc) {
  AccountEntry(parent, iso_node_get_name(node), +1);
  if (IsFolder(node)) {
    IsoDir* folder = reinterpret_cast<IsoDir*>(node);
    AccountFolder(folder, iso_node_get_name(node), +1);
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(folder, &iter) == 1) {
      IsoNode* child = nullptr;
      while (iso_dir_iter_next(iter, &child) == 1) Account(folder, child, dataOnDisc);
      iso_dir_iter_free(iter);
    }
  } else if (!dataOnDisc && iso_node_get_type(node) == LIBISO_FILE) {
    const DWORD sectors = DataSectors(iso_file_get_size(reinterpret_cast<IsoFile*>(node)));
    // The count is remembered per node, so that Unaccount subtracts exactly what was added here. A
    // file already on the disc gets no entry, and Unaccount then leaves the data total alone.
    fileSectors_[node] = sectors;
    dataSectors_ += sectors;
  }
}

// Children go before their folder: AccountFolder erases the folder's record, and a child handled
// later would create it anew through AccountEntry. The libisofs tree is not changed here, so the
// iterator stays valid.
void ImageTree::Unaccount(IsoDir* parent, IsoNode* node) {
  AccountEntry(parent, iso_node_get_name(node), -1);
  if (IsFolder(node)) {
    IsoDir* folder = reinterpret_cast<IsoDir*>(node);
    IsoDirIter* iter = nullptr;
    if (iso_dir_get_children(folder, &iter) == 1) {
      IsoNode* child = nullptr;
      while (iso_dir_iter_next(iter, &child) == 1) Unaccount(folder, child);
      iso_dir_iter_free(iter);
    }
    AccountFolder(folder, iso_node_get_name(node), -1);
  } else {
    auto it = fileSectors_.find(node);
    if (it != fileSectors_.end()) {
      dataSectors_ -= std::min(dataSectors_, it->second);
      fileSectors_.erase(it);
    }
  }
}

DWORD ImageTree::EstimatedSectors() const {
  // Half of the bytes is one ISO and one Joliet table together; it is rounded up and taken for
  // each of the four tables. An empty tree has 34 bytes, so 17 round up to 1 sector and give 4;
  // with 39 fixed and 3 folder sectors the estimate is 46.
  const DWORD tables = DWORD(4 * ((pathTableBytes_ / 2 + kSectorBytes - 1) / kSectorBytes));
  return kFixedSectors + tables + folderSectors_ + dataSectors_;
}

int ImageTree::AddFileNode(IsoDir* parent, const std::string& name, const std::string& source,
                           IsoNode** node) {
  // stat follows links, as the tree is set to do, so a link to a regular file is accepted, while a
  // folder or a device is refused.
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kErrorSourceUnreadable;
  IsoNode* existing = nullptr;
  if (iso_dir_get_node(parent, name.c_str(), &existing) == 1) return kErrorInImageOrNoRoot;
  const int result = iso_tree_add_new_node(image_, parent, name.c_str(), source.c_str(), node);
  // Callers hand in a null `*node`, so that this test also catches a call that reports success
  // without giving a node.
  if (result < 0 || *node == nullptr) return CodeFor(result);
  Account(parent, *node, false);
  return kErrorNone;
}

int ImageTree::AddFile(const std::vector<std::string>& parts, const std::string& source,
                       DWORD roomSectors) {
  if (parts.empty()) return kErrorInImageOrNoRoot;
  IsoDir* folder = Root();
  IsoNode* firstMade = nullptr;  // the highest folder this call made, taken out on failure
  IsoDir* firstMadeParent = nullptr;
  // Unaccount must run while the nodes still exist. Taking out the highest new folder takes with
  // it the folders made below it and the file, if that was added.
  auto undo = [&](int code) {
    if (firstMade) {
      Unaccount(firstMadeParent, firstMade);
      iso_node_remove_tree(firstMade, nullptr);
    }
    return code;
  };
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    IsoNode* child = nullptr;
    if (iso_dir_get_node(folder, parts[i].c_str(), &child) == 1) {
      if (!IsFolder(child)) return undo(kErrorInImageOrNoRoot);  // a file of that name
      folder = reinterpret_cast<IsoDir*>(child);
      continue;
    }
    IsoDir* made = nullptr;
    if (iso_tree_add_new_dir(folder, parts[i].c_str(), &made) < 0 || made == nullptr)
      return undo(kErrorInImageOrNoRoot);
    Account(folder, reinterpret_cast<IsoNode*>(made), false);
    // Only the first folder made is kept. For "a/b/c/x.jpg" with "a" already there, that is "b",
    // and its parent is "a".
    if (!firstMade) {
      firstMade = reinterpret_cast<IsoNode*>(made);
      firstMadeParent = folder;
    }
    folder = made;
  }
  IsoNode* file = nullptr;
  const int code = AddFileNode(folder, parts.back(), source, &file);
  if (code != kErrorNone) return undo(code);
  // The test comes after the file is in the tree, so that new folders, records and path tables
  // count as well as the data. An exact fit is accepted.
  if (EstimatedSectors() > roomSectors) {
    if (!firstMade) {
      Unaccount(folder, file);
      iso_node_remove(file);
    }
    return undo(kErrorNoRoom);
  }
  return kErrorNone;
}

// Unlike AddFile this takes no limit; a caller who has one must compare EstimatedSectors() itself.
int ImageTree::AddContent(const IDiscContentNode& node, IsoDir* parent) {
  if (!parent) parent = Root();
  std::vector<IsoNode*> added;  // the nodes made directly below `parent`
  const int code = AddContentNode(node, parent, added);
  if (code != kErrorNone) {
    for (IsoNode* n : added) {
      Unaccount(parent, n);
      iso_node_remove_tree(n, nullptr);
    }
  }
  return code;
}

int ImageTree::AddContentNode(const IDiscContentNode& node, IsoDir* parent,
                              std::vector<IsoNode*>& added) {
  const std::string name = node.GetDisplayName();
  if (name.empty()) return kErrorInImageOrNoRoot;
  std::string source;
  const bool hasSource = node.HasItem() && node.GetLocalPath(source);
  // An item without a local path fails the whole call, whereas a file node without any item is
  // skipped below.
  if (node.HasItem() && !hasSource) return kErrorSourceUnreadable;
  if (!node.IsFolder()) {
    if (!node.HasItem()) return kErrorNone;  // a file node without an item is left out
    IsoNode* file = nullptr;
    const int code = AddFileNode(parent, name, source, &file);
    if (code == kErrorNone) added.push_back(file);
    return code;
  }
  IsoNode* existing = nullptr;
  if (iso_dir_get_node(parent, name.c_str(), &existing) == 1) return kErrorInImageOrNoRoot;
  IsoNode* made = nullptr;
  if (hasSource) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kErrorSourceUnreadable;
    // The folder takes its item's attributes; its children come from the content tree.
    const int result = iso_tree_add_new_node(image_, parent, name.c_str(), source.c_str(), &made);
    if (result < 0 || !made) return CodeFor(result);
  } else {
    IsoDir* dir = nullptr;
    if (iso_tree_add_new_dir(parent, name.c_str(), &dir) < 0 || !dir) return kErrorInImageOrNoRoot;
    made = reinterpret_cast<IsoNode*>(dir);
  }
  Account(parent, made, false);
  // Recorded before the children are added: when one of them fails, AddContent finds this folder
  // in its list and removes it with all that was made below it.
  added.push_back(made);
  IsoDir* folder = reinterpret_cast<IsoDir*>(made);
  std::vector<IsoNode*> below;  // removed with the folder when a child fails
  for (std::size_t i = 0; i < node.GetChildCount(); ++i) {
    const IDiscContentNode* child = node.GetChild(i);
    if (!child) continue;
    const int code = AddContentNode(*child, folder, below);
    if (code != kErrorNone) return code;
  }
  return kErrorNone;
}

void ImageTree::SetVolumeName(const std::string& name) {
  iso_image_set_volume_id(image_, name.c_str());
  iso_image_set_volset_id(image_, name.c_str());
}

std::string ImageTree::VolumeName() const {
  const char* id = iso_image_get_volume_id(image_);
  return id ? id : "";
}

int ImageTree::MoveChildrenInto(ImageTree& target) {
  // The nodes are collected first because taking a node out of the root while iterating over it
  // would upset the iterator.
  std::vector<IsoNode*> children;
  IsoDirIter* iter = nullptr;
  if (iso_dir_get_children(Root(), &iter) == 1) {
    IsoNode* node = nullptr;
    while (iso_dir_iter_next(iter, &node) == 1) children.push_back(node);
    iso_dir_iter_free(iter);
  }
  // All names are checked before the first node moves, so a clash leaves both trees as they were.
  for (IsoNode* node : children) {
    IsoNode* existing = nullptr;
    if (iso_dir_get_node(target.Root(), iso_node_get_name(node), &existing) == 1)
      return kErrorInImageOrNoRoot;
  }
  for (IsoNode* node : children) {
    // The node's data sectors move with it: its file sizes are counted again there.
    Unaccount(Root(), node);
    iso_node_take(node);  // the reference the folder held is ours now
    if (iso_dir_add_node(target.Root(), node, ISO_REPLACE_NEVER) < 0) {
      iso_node_unref(node);
      return kErrorInImageOrNoRoot;
    }
    target.Account(target.Root(), node, false);
  }
  return kErrorNone;
}

IsoWriteOpts* NewImageWriteOptions() {
  IsoWriteOpts* options = nullptr;
  // libisofs reports failure with a negative number, while libisoburn below reports it with zero
  // or less. The caller owns the options and frees them with iso_write_opts_free.
  if (iso_write_opts_new(&options, 0) < 0) return nullptr;
  iso_write_opts_set_iso_level(options, 3);
  iso_write_opts_set_rockridge(options, 1);
  iso_write_opts_set_joliet(options, 1);
  iso_write_opts_set_output_charset(options, "UTF-8");
  iso_write_opts_set_replace_mode(options, 1, 1, 1, 1);
  return options;
}

isoburn_imgen_opts* NewSessionWriteOptions() {
  isoburn_imgen_opts* options = nullptr;
  if (isoburn_igopt_new(&options, 0) <= 0) return nullptr;
  isoburn_igopt_set_level(options, 3);
  isoburn_igopt_set_extensions(options, 1 | 2);  // Rock Ridge, Joliet
  isoburn_igopt_set_out_charset(options, const_cast<char*>("UTF-8"));
  // The two ones ask for default permissions on folders and files; the zeros after them are values
  // used only in another mode. The next call does the same for owner and group.
  isoburn_igopt_set_over_mode(options, 1, 1, 0, 0);
  isoburn_igopt_set_over_ugid(options, 1, 1, 0, 0);
  return options;
}

}  // namespace disc
