// The album's view of the content tree.
#include "disc/wizard/album_entries.h"

#include "model/dir_entry.h"

namespace disc {

namespace {

using CNode = CBurnWizardSheet::CNode;

// The address of a made copy: beside the album's "Data" folder.
bool CopyAddress(const DirEntryRefCountPtr& copy, std::string& address) {
  std::string path;
  // Only the file name of the local path is kept: "/tmp/a/b.jpg" becomes "../b.jpg". On failure
  // `address` is left unchanged.
  if (!copy->GetLocalPath(path, true, nullptr, 0) || path.empty()) return false;
  const std::size_t slash = path.rfind('/');
  address = "../" + (slash == std::string::npos ? path : path.substr(slash + 1));
  return true;
}

// Appends the entries below `nodes`, `prefix` being the address of their folder.
bool Append(const AlbumNodes& nodes, const std::string& prefix,
            std::vector<AlbumDataEntry>& entries) {
  for (CNode* node : nodes) {
    if (!node) return false;
    // Folders are handled before IsAlbumImage, which refuses them; otherwise their contents would
    // be lost. The prefix grows by a level: "../../" and "Trip" give "../../Trip/".
    if (node->isFolder) {
      if (!Append(node->children, prefix + node->displayName + "/", entries)) return false;
      continue;
    }
    if (!IsAlbumImage(*node)) continue;
    AlbumDataEntry entry;
    const std::string own = prefix + node->displayName;
    // Thumbnail and image are chosen separately, so an entry may pair a made thumbnail with the
    // original picture.
    if (node->thumbnail) {
      if (!CopyAddress(node->thumbnail, entry.thumbnail)) return false;
    } else {
      entry.thumbnail = own;
    }
    if (node->reducedImage) {
      if (!CopyAddress(node->reducedImage, entry.image)) return false;
    } else {
      entry.image = own;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace

bool IsAlbumImage(const CNode& node) {
  // The null test on `item` must come before the calls through it.
  return node.kind == CBurnWizardSheet::kNodeFiles && node.flags == 0 && !node.isFolder &&
         node.item && node.item->IsImage() && !node.item->IsMedia();
}

bool CountAlbumImages(const AlbumNodes& nodes, int& count) {
  // Walks the tree by the same rules as Append, so the count matches the entries. `count` is added
  // to, not reset.
  for (const CNode* node : nodes) {
    if (!node) return false;
    if (node->isFolder) {
      if (!CountAlbumImages(node->children, count)) return false;
    } else if (IsAlbumImage(*node)) {
      ++count;
    }
  }
  return true;
}

bool AlbumEntries(const AlbumNodes& nodes, std::vector<AlbumDataEntry>& entries) {
  // New entries go after those already in `entries`, and a failure leaves the ones added so far.
  return Append(nodes, "../../", entries);
}

}  // namespace disc
