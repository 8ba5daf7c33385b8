#pragma once
// The ISO 9660 tree of one new session over libisofs: folders and files (each file naming
// the source it is read from when the image is written), with Rock Ridge names for POSIX
// readers and Joliet names for Windows. Sizes are kept as the tree grows, so whether a file
// still fits is answered at once; the exact size comes from libisofs when the image is made.
// Included by the .cpp files of this folder alone.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "disc/recording/burn_libraries.h"
#include "platform/wintypes.h"

namespace disc {

class IDiscContentNode;

class ImageTree {
 public:
  // An empty tree (its root alone).
  static std::unique_ptr<ImageTree> Create();
  // The tree of an image read from a disc: takes over one reference to `image`. Its files
  // stay where they are on the disc; only their folders are written again.
  static std::unique_ptr<ImageTree> Adopt(IsoImage* image);
  ~ImageTree();
  ImageTree(const ImageTree&) = delete;
  ImageTree& operator=(const ImageTree&) = delete;

  IsoImage* image() const { return image_; }

  // An image path ("\a\b\x.jpg"; '/' separates too) as its names; false when a part is
  // "." or ".." or there is no name at all.
  static bool SplitPath(std::string_view path, std::vector<std::string>& parts);
  // The node at the path, or null.
  IsoNode* Find(const std::vector<std::string>& parts) const;

  // Adds the file `source` as the last part of `parts`, making the folders before it where
  // they are missing. Nothing is added (and nothing left behind) unless the tree then still
  // fits in `roomSectors`. Answers 0 or the layer's error code: the name taken or a bad
  // path (27), no room (28), the source missing or not a readable file (29).
  int AddFile(const std::vector<std::string>& parts, const std::string& source, DWORD roomSectors);
  // Adds a content node and, for a folder, its children under `parent` (the root when
  // null); on failure every node added by this call is taken out again. Same codes.
  int AddContent(const IDiscContentNode& node, IsoDir* parent = nullptr);

  // The sectors the session will take at most: file data not yet on a disc, folders,
  // path tables and the volume descriptors.
  DWORD EstimatedSectors() const;

  void SetVolumeName(const std::string& name);
  std::string VolumeName() const;

  // Moves every node below this tree's root into `target`'s root; 27 when a name there is
  // taken (nothing is moved then).
  int MoveChildrenInto(ImageTree& target);

 private:
  struct FolderBytes {
    std::size_t iso = 0;     // directory records with their Rock Ridge fields
    std::size_t joliet = 0;  // Joliet directory records
  };

  explicit ImageTree(IsoImage* image);
  void Configure();
  IsoDir* Root() const;
  // Accounts a new node (and, for an adopted tree, what lies below it) in the estimate.
  void Account(IsoDir* parent, IsoNode* node, bool dataOnDisc);
  void Unaccount(IsoDir* parent, IsoNode* node);
  void AccountEntry(IsoDir* parent, const char* name, int sign);
  void AccountFolder(IsoDir* folder, const char* name, int sign);
  static DWORD FolderSectors(const FolderBytes& bytes);
  int AddContentNode(const IDiscContentNode& node, IsoDir* parent, std::vector<IsoNode*>& added);
  int AddFileNode(IsoDir* parent, const std::string& name, const std::string& source,
                  IsoNode** node);

  IsoImage* image_ = nullptr;
  std::unordered_map<IsoDir*, FolderBytes> folders_;
  std::unordered_map<const IsoNode*, DWORD> fileSectors_;
  std::size_t pathTableBytes_ = 0;
  DWORD folderSectors_ = 0;
  DWORD dataSectors_ = 0;
};

// Write options for an image written whole (the image device) and the same choices for a
// session grown onto a disc: ISO 9660 level 3 (files over 4 GB), Rock Ridge and Joliet,
// names in UTF-8, and permissions and owners made readable for anyone who reads the disc.
IsoWriteOpts* NewImageWriteOptions();
isoburn_imgen_opts* NewSessionWriteOptions();

}  // namespace disc
