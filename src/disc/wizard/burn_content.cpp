// The disc's content tree and its incremental build, on the build worker: the user's files
// from the chosen source, flat or in their folder or category structure, with names made
// safe for the disc, and the staging folder that holds what the build generates.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "disc/wizard/burn_messages.h"
#include "disc/wizard/burn_names.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "disc/wizard/transcoding_progress_dlg.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "platform/text_case.h"

namespace disc {

namespace {

// Turns the chosen source into a tree of nodes and brings it up to date for each build. Build
// compares the wanted settings with those of the last run, clears what no longer fits, then fills
// the tree, settles the names and adds the album, MPV, HighMAT and catalogue parts. The structured
// root owns the user's nodes and the flat root lists them as views, so the flat one must be
// cleared first. Generated files and their nodes have separate flags, such as albumBuilt_ and
// autorunAdded_, because either can go without the other.
constexpr std::uint16_t kQueryCategories = 0x400;
constexpr std::uint16_t kQueryIncludeSubCategories = 0x2;

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---------------------------------------------------------------- nodes

CBurnWizardSheet::CNode::CNode(int k, std::string name, bool folder, DirEntryRefCountPtr it)
    : kind(k),
      displayName(name),
      sourceName(std::move(name)),
      isFolder(folder ? 1 : 0),
      item(std::move(it)) {}

CBurnWizardSheet::CNode::~CNode() = default;

// Takes ownership and returns a plain pointer that is good until the node is removed or cleared;
// the node itself does not move when the lists grow.
CBurnWizardSheet::CNode* CBurnWizardSheet::CNode::Append(std::unique_ptr<CNode> node) {
  node->parent = this;
  children.push_back(node.get());
  owned_.push_back(std::move(node));
  return children.back();
}

// Lists a node that is owned elsewhere. Its parent stays as it is, and its owner must not destroy
// it while it is listed here.
void CBurnWizardSheet::CNode::AppendView(CNode* node) {
  children.push_back(node);
}

// Takes the node off the list and destroys it, with the nodes it owns, when it belongs to this
// one; a view is merely forgotten.
void CBurnWizardSheet::CNode::Remove(CNode* node) {
  children.erase(std::remove(children.begin(), children.end(), node), children.end());
  owned_.erase(
      std::remove_if(owned_.begin(), owned_.end(),
                     [node](const std::unique_ptr<CNode>& own) { return own.get() == node; }),
      owned_.end());
}

void CBurnWizardSheet::CNode::Clear() {
  children.clear();
  owned_.clear();
}

// Moves owned nodes and views alike, in their order. Only the owned ones get the new parent; a
// view keeps the one it has in its own tree.
void CBurnWizardSheet::CNode::MoveChildrenTo(CNode& into) {
  for (CNode* child : children) into.children.push_back(child);
  for (std::unique_ptr<CNode>& own : owned_) {
    own->parent = &into;
    into.owned_.push_back(std::move(own));
  }
  children.clear();
  owned_.clear();
}

bool CBurnWizardSheet::CNode::GetLocalPath(std::string& path) const {
  path = localPath;
  return !localPath.empty();
}

// Null past the last child, so a caller can count up until it gets none.
const IDiscContentNode* CBurnWizardSheet::CNode::GetChild(std::size_t index) const {
  return index < children.size() ? children[index] : nullptr;
}

// ---------------------------------------------------------------- errors and cancels

void CBurnWizardSheet::SetError(int code, const std::string& path) {
  buildError_ = code;
  buildErrorPath_ = path;
}

// An errno without a case of its own becomes kBuildFailed, and the path is then not kept.
void CBurnWizardSheet::SetErrorFromErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return SetError(kBuildFileNotFound, path);
    case ENOTDIR:
      return SetError(kBuildPathNotFound, path);
    case ENOMEDIUM:
    case EIO:
      return SetError(kBuildNotReady, path);
    case EINVAL:
    case ENAMETOOLONG:
      return SetError(kBuildInvalidName, path);
    default:
      return SetError(kBuildFailed);
  }
}

// A true result sets no error code; the caller has to set kBuildStopped itself.
bool CBurnWizardSheet::CancelRequested() {
  // The media page's check also tells the page that the stop is on its way.
  return quitBuild_.load() || media_.CheckCancelRequest() != 0;
}

// ---------------------------------------------------------------- building the tree

bool CBurnWizardSheet::ReadSource(const DirEntryRefCountPtr& item, std::string& path, bool& folder,
                                  std::uint64_t& size) {
  if (!item) {
    SetError(kBuildFailed);
    return false;
  }
  // An item that gives no local file is read at its own path.
  if (!item->GetLocalPath(path, true, nullptr, 0) || path.empty()) path = item->GetPath();
  // A root such as "/" has no last part, so FileNamePart would give its entry an empty name.
  if (item->IsRoot()) {
    SetError(kBuildInvalidName, path);
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    SetErrorFromErrno(errno, path);
    return false;
  }
  // DeleteTemporaryFiles deletes whatever is in this list, so only extracted copies may enter it,
  // never a file of the user's.
  if (item->IsExtractedCopy(path)) temporaryPaths_.push_back(path);
  folder = S_ISDIR(st.st_mode);
  size = std::uint64_t(st.st_size);
  return true;
}

// Adds the item and, for a folder, everything below it, depth first. The name comes from the
// item's own path and localPath from ReadSource, so an extracted copy is read at its temporary
// place but keeps its real name on the disc.
bool CBurnWizardSheet::AddItem(const DirEntryRefCountPtr& item, CNode* parent, int kind) {
  if (!parent) {
    SetError(kBuildFailed);
    return false;
  }
  std::string path;
  bool isFolder = false;
  std::uint64_t size = 0;
  if (!ReadSource(item, path, isFolder, size)) return false;
  const std::string name = FileNamePart(item->GetPath());
  if (isFolder) {
    CDirRefTable listed;
    EnumerateFolderArgs args;
    args.quit = &quitBuild_;
    args.quiet = true;
    args.keepEverything = true;
    if (!dataManager_ ||
        dataManager_->EnumerateFolder(item->GetPath(), &item->GetIDList(), listed, args) != 0) {
      SetError(kBuildFailed);
      return false;
    }
    CNode* folder = parent->Append(std::make_unique<CNode>(kind, name, true, item));
    folder->localPath = path;
    for (const DirEntryRefCountPtr& child : listed)
      if (!AddItem(child, folder, kind)) return false;
    return true;
  }
  if (CancelRequested()) {
    SetError(kBuildStopped);
    return false;
  }
  CNode* file = parent->Append(std::make_unique<CNode>(kind, name, false, item));
  file->localPath = path;
  file->size = size;
  return true;
}

// Puts the entry at the top level of the layout in use, the level where RemoveNodesOfKind looks
// for it. A null item ends as kBuildFailed in ReadSource.
bool CBurnWizardSheet::AddPath(const std::string& path, int kind) {
  if (!dataManager_) return false;
  const DirEntryRefCountPtr item = dataManager_->GetItem(path);
  CNode& root = flatLayout_ ? flatRoot_ : structuredRoot_;
  return AddItem(item, &root, kind);
}

// In the flat layout one query fetches the category with its subcategories into one list.
// Otherwise each category is queried alone and its children follow by recursion, each in a folder
// of its own. `noFolder` is set for the chosen category, whose files go straight into `parent`.
bool CBurnWizardSheet::AddCategoryItems(CCategoryTreeNode* category, CNode* parent, bool flat,
                                        bool noFolder) {
  CCategory* record = CCategoryTreeNode::GetCategory(category);
  CDatabaseSession* session = dataManager_ ? dataManager_->GetDatabase() : nullptr;
  if (!record || !session || !parent) {
    SetError(kBuildFailed);
    return false;
  }
  CNode* target = parent;
  if (!noFolder)
    target = parent->Append(
        std::make_unique<CNode>(kNodeFiles, CCategoryTree::GetNodeName(category), true));
  CatalogQuery query;
  // Flat gives 0x400 | 0x2 = 0x402. The structured layout uses 0x400 alone, since the recursion
  // below brings in the subcategories and their files would otherwise appear twice.
  query.flags = kQueryCategories | (flat ? kQueryIncludeSubCategories : 0);
  query.categoryIds = {record->GetCategoryID()};
  std::vector<std::shared_ptr<CDirEntry>> found;
  if (!session->QueryItems(query, found)) {
    SetError(kBuildFailed);
    return false;
  }
  for (const DirEntryRefCountPtr& item : found) {
    if (CancelRequested()) {
      SetError(kBuildStopped);
      return false;
    }
    std::string path;
    bool isFolder = false;
    std::uint64_t size = 0;
    if (!ReadSource(item, path, isFolder, size)) return false;
    CNode* file = target->Append(
        std::make_unique<CNode>(kNodeFiles, FileNamePart(item->GetPath()), false, item));
    file->localPath = path;
    file->size = size;
  }
  if (!flat)
    for (CCategoryTreeNode* child = CCategoryTree::GetFirstChild(category); child;
         child = CCategoryTree::GetNextSibling(child))
      if (!AddCategoryItems(child, target, false, false)) return false;
  return true;
}

// Fills the structured root in both layouts. `flat` only changes the query of a category; a file
// list or basket keeps its folders here and is flattened afterwards by PrepareTree.
bool CBurnWizardSheet::BuildSourceTree(bool flat) {
  structuredRoot_.displayName.clear();
  structuredRoot_.sourceName.clear();
  if (welcome_.chooseCategory) return AddCategoryItems(burnCategory_, &structuredRoot_, flat, true);
  if (!welcome_.chooseFileList && !welcome_.chooseBasket) {
    SetError(kBuildFailed);
    return false;
  }
  if (sourceItems_.empty()) {
    SetError(kBuildNoItems);
    return false;
  }
  for (const DirEntryRefCountPtr& item : sourceItems_)
    if (!AddItem(item, &structuredRoot_, kNodeFiles)) return false;
  return true;
}

// Adds a view of each file below `node` to the flat root, in tree order. Both roots then share the
// same node, so a name changed through one is changed in the other.
bool CBurnWizardSheet::FlattenInto(CNode* node) {
  if (!node->children.empty()) {
    for (CNode* child : node->children)
      if (!FlattenInto(child)) return false;
    return true;
  }
  if (node->isFolder || !node->item) return true;  // an empty folder is dropped
  if (CancelRequested()) {
    SetError(kBuildStopped);
    return false;
  }
  flatRoot_.AppendView(node);
  return true;
}

// The new folder joins the root only after the move, otherwise it would be moved into itself. In
// the flat layout the flat root owns this folder while the files in it remain views.
void CBurnWizardSheet::MoveIntoDataFolder(bool flat) {
  CNode& root = flat ? flatRoot_ : structuredRoot_;
  auto data = std::make_unique<CNode>(kNodeFiles, "Data", true);
  root.MoveChildrenTo(*data);
  root.Append(std::move(data));
}

// The steps build on each other: the views point into the finished structured tree, and the "Data"
// folder then takes in whatever the root in use holds.
bool CBurnWizardSheet::PrepareTree(bool flat) {
  flatLayout_ = flat;
  ClearTree();
  if (!BuildSourceTree(flat)) return false;
  if (flat) {
    flatRoot_.Clear();
    for (CNode* child : structuredRoot_.children)
      if (!FlattenInto(child)) return false;
  }
  // The user's files go one level down here, which leaves the disc's root to the generated files.
  // The catalogue and album options count only on a standard disc.
  if ((tab_.standardDisc && (tab_.catalog || tab_.album)) || tab_.mpv || tab_.highMat)
    MoveIntoDataFolder(flat);
  Log("tree");
  return true;
}

// In the other order the flat root would for a moment list nodes that are already destroyed.
void CBurnWizardSheet::ClearTree() {
  flatRoot_.Clear();
  structuredRoot_.Clear();
}

// This is the live list, not a copy: adding or removing nodes while walking it would break the
// loop.
std::vector<CBurnWizardSheet::CNode*>& CBurnWizardSheet::GetRootChildren() {
  return flatLayout_ ? flatRoot_.children : structuredRoot_.children;
}

void CBurnWizardSheet::RemoveNodesOfKind(int kind) {
  // The flat root first: its views of the structured tree go before what they point to.
  for (CNode* root : {&flatRoot_, &structuredRoot_}) {
    // Remove changes root->children, so the loop runs over a copy.
    std::vector<CNode*> top = root->children;
    for (auto it = top.rbegin(); it != top.rend(); ++it)
      if ((*it)->kind == kind) root->Remove(*it);
  }
}

// ---------------------------------------------------------------- names

CBurnWizardSheet::CNode* CBurnWizardSheet::FindSiblingByName(const CNode* node, const CNode* parent,
                                                             bool fromStart) {
  if (!node || !parent) return nullptr;
  auto it = parent->children.begin();
  // The search starts at the node itself, so only later siblings can match; a node that is not in
  // the list finds none.
  if (!fromStart) it = std::find(parent->children.begin(), parent->children.end(), node);
  for (; it != parent->children.end(); ++it)
    if (*it != node && platform::EqualsNoCase((*it)->displayName, node->displayName)) return *it;
  return nullptr;
}

bool CBurnWizardSheet::LegaliseNames(CNode* folder) {
  // Every entry, folders included, gets a name within the disc's limit; then childless
  // entries are numbered as "name_1.ext" while another entry has their name, and folders
  // that still meet an earlier entry of their name become "name (2)", "name (3)" ...
  for (CNode* child : folder->children) {
    if (!child->children.empty()) {
      if (!LegaliseNames(child)) return false;
    } else if (CancelRequested()) {
      SetError(kBuildStopped);
      return false;
    }
    // Starting from sourceName makes a second run give the same names: "a_1.jpg" goes back to
    // "a.jpg" first and does not grow into "a_1_1.jpg".
    child->displayName = ShortenDiscName(
        child->sourceName.empty() ? child->displayName : child->sourceName, kMaxDiscNameUnits);
  }
  // With `earlierOnly` the search ends at the node itself, so the first of several equal names
  // counts as free.
  const auto taken = [folder](const CNode* node, const std::string& name, bool earlierOnly) {
    for (CNode* other : folder->children) {
      if (other == node) {
        if (earlierOnly) return false;
        continue;
      }
      if (platform::EqualsNoCase(other->displayName, name)) return true;
    }
    return false;
  };
  for (CNode* child : folder->children) {
    if (!child->children.empty()) continue;
    if (!taken(child, child->displayName, false)) continue;
    const std::string original = child->displayName;
    // Three files "a.jpg": the first becomes "a_1.jpg", the second finds that taken and becomes
    // "a_2.jpg", and the third, now alone with its name, stays "a.jpg". An empty folder is
    // numbered the same way.
    for (int n = 1;; ++n) {
      const std::string name = NumberedFileName(original, n, kMaxDiscNameUnits);
      if (!taken(child, name, false)) {
        child->displayName = name;
        break;
      }
    }
  }
  // The childless entries were settled first, so a file has already given way to a folder of the
  // same name.
  for (CNode* child : folder->children) {
    if (child->children.empty()) continue;
    if (!taken(child, child->displayName, true)) continue;
    const std::string original = child->displayName;
    // Of three filled folders "Trip" the first keeps its name, the second becomes "Trip (2)", and
    // the third finds that taken and becomes "Trip (3)".
    for (int n = 2;; ++n) {
      const std::string name = NumberedFolderName(original, n, kMaxDiscNameUnits);
      if (!taken(child, name, false)) {
        child->displayName = name;
        break;
      }
    }
  }
  return true;
}

// Names must differ within one folder only. In the flat layout files from many folders become
// siblings, so names that did not clash before can be numbered here.
bool CBurnWizardSheet::CheckNames() {
  CNode& root = flatLayout_ ? flatRoot_ : structuredRoot_;
  Log("names");
  return LegaliseNames(&root);
}

// ---------------------------------------------------------------- sizes

bool CBurnWizardSheet::SumSizes(const std::vector<CNode*>& children) {
  for (const CNode* node : children) {
    totalSize_ += node->size;
    // A node without an item can be a mere container, as category folders and "Data" are, so its
    // children are counted as well.
    if ((node->isFolder || !node->item) && !SumSizes(node->children)) return false;
  }
  return true;
}

bool CBurnWizardSheet::ComputeTotalSize() {
  platform::PostMessage(GetSafeHwnd(), WM_BURN_STATUS_SIZING, 0, 0);
  // SumSizes adds to this member, so it has to start at zero on each call.
  totalSize_ = 0;
  Log("sizes");
  return SumSizes(GetRootChildren());
}

// ---------------------------------------------------------------- the build

bool CBurnWizardSheet::Build() {
  const HWND window = GetSafeHwnd();
  // CancelRequested leaves the error code alone, so the checks between the steps end through here.
  const auto stopped = [this] {
    SetError(kBuildStopped);
    return false;
  };
  Log("build");
  // Also true on the first build, when stagingLocation_ is still empty.
  const bool stagingMoved = stagingLocation_.empty() || stagingLocation_ != wantedStaging_;
  if (singleFile_) {
    if (stagingMoved) {
      if (!stagingLocation_.empty()) {
        // The nodes go before the files, so the tree does not list files that are deleted. With
        // singleFileDiscReady_ false the disc is made anew below.
        RemoveNodesOfKind(kNodeFiles);
        singleFileDiscReady_ = false;
        DeleteAutorunFiles();
        DeleteStagingFolder();
      }
      stagingLocation_ = wantedStaging_;
      // StagingFolder follows stagingLocation_, so this second round clears what an earlier run
      // may have left at the new place.
      DeleteAutorunFiles();
      DeleteStagingFolder();
    }
    if (singleFileDiscReady_) return true;
    return BuildSingleFileDisc();
  }

  const bool flat = tab_.structure == 0;
  if (stagingMoved) {
    if (!stagingLocation_.empty()) {
      RemoveNodesOfKind(kNodeCatalog);
      RemoveNodesOfKind(kNodeAlbum);
      // These must fall together with the nodes: a flag left true would keep the album or the
      // catalogue from being added again.
      catalogAdded_ = autorunAdded_ = false;
      DeleteCatalogFolder();
      DeleteAutorunFiles();
      DeleteStagingFolder();
    }
    stagingLocation_ = wantedStaging_;
    DeleteCatalogFolder();
    DeleteAutorunFiles();
    DeleteStagingFolder();
  }

  // ---- what changed since the last build
  const int sources[3] = {welcome_.chooseCategory, welcome_.chooseFileList, welcome_.chooseBasket};
  const bool sameSelection =
      lastFlat_ == int(flat) && std::equal(std::begin(sources), std::end(sources), lastSources_);
  bool rebuild = false;
  const auto storeReduce = [this] {
    lastReduce_ = wantedReduce_;
    lastReduceWidth_ = wantedReduceWidth_;
    lastReduceHeight_ = wantedReduceHeight_;
  };
  // With the same source and layout the tree is kept, unless it holds media converted for a disc
  // format that is no longer wanted. It is then cleared, and `rebuild` makes PrepareTree fill it
  // again.
  if (sameSelection) {
    if (tab_.mpv) {
      if (highMatTranscoded_) {
        ClearTree();
        highMatTranscoded_ = false;
        rebuild = true;
      }
    } else if (tab_.highMat) {
      if (mpvTranscoded_) {
        ClearTree();
        mpvTranscoded_ = false;
        rebuild = true;
      }
    } else {
      if (mpvTranscoded_ || highMatTranscoded_) {
        ClearTree();
        mpvTranscoded_ = highMatTranscoded_ = false;
        rebuild = true;
      }
      if (IsAlbumChosen()) {
        if (!albumBuilt_) {
          // No album exists yet, so there is nothing to throw away and the sizes are only noted
          // for the next comparison.
          storeReduce();
        } else {
          if (wantedReduce_ != lastReduce_ || wantedReduceWidth_ != lastReduceWidth_ ||
              wantedReduceHeight_ != lastReduceHeight_) {
            storeReduce();
            RemoveNodesOfKind(kNodeAlbum);
            // DeleteAutorunFiles resets albumBuilt_ as well; with both flags false the album step
            // below makes the pictures at the new size and adds them again.
            autorunAdded_ = false;
            DeleteAutorunFiles();
          }
        }
      }
    }
  } else {
    lastFlat_ = int(flat);
    std::copy(std::begin(sources), std::end(sources), lastSources_);
    // The album and the catalogue were made from the old tree, so they go with it and not only the
    // user's nodes.
    ClearTree();
    catalogAdded_ = autorunAdded_ = mpvTranscoded_ = highMatTranscoded_ = false;
    DeleteCatalogFolder();
    DeleteAutorunFiles();
    storeReduce();
    rebuild = true;
  }

  bool changed = false;
  if (rebuild) {
    platform::PostMessage(window, WM_BURN_STATUS_TREE, flat ? 1 : 0, 0);
    if (!PrepareTree(flat)) return false;
    changed = true;
  }
  if (CancelRequested()) return stopped();
  // Runs on each data-disc build that gets this far, even when nothing changed, because it also
  // checks a folder that is already there.
  if (!CreateStagingFolder()) return false;

  // ---- media converted for the MPV and HighMAT layouts
  if (tab_.mpv && (rebuild || !mpvTranscoded_)) {
    CTranscodingProgressDlg* dialog = OpenTranscodeDialog();
    mpvTranscoded_ = TranscodeForMpv(dialog);
    // The dialog is closed before the result is looked at, so a failed conversion does not leave
    // it open.
    CloseTranscodeDialog(dialog);
    if (!mpvTranscoded_) return false;
    changed = true;
  } else if (tab_.highMat && (rebuild || !highMatTranscoded_)) {
    CTranscodingProgressDlg* dialog = OpenTranscodeDialog();
    highMatTranscoded_ = TranscodeForHighMat(dialog);
    CloseTranscodeDialog(dialog);
    if (!highMatTranscoded_) return false;
    changed = true;
  }
  if (CancelRequested()) return stopped();

  // An unchanged tree keeps its names. A changed one is settled before this run adds its generated
  // entries.
  if (changed) {
    platform::PostMessage(window, WM_BURN_STATUS_CHECKING, flat ? 1 : 0, 0);
    if (!CheckNames()) return false;
  }
  if (CancelRequested()) return stopped();

  // ---- the layouts beside the user's files
  if (IsAlbumChosen()) {
    if (rebuild || !autorunAdded_) {
      platform::PostMessage(window, WM_BURN_STATUS_ALBUM, 0, 0);
      // Making and adding are separate: an album switched off and on again still has its files and
      // albumBuilt_, so only its nodes are added.
      if (!albumBuilt_ && !BuildAlbum()) return false;
      if (!autorunAdded_ && !AddAutorunFiles()) return false;
    }
  } else {
    RemoveNodesOfKind(kNodeAlbum);
    autorunAdded_ = false;
  }
  if (CancelRequested()) return stopped();
  if (tab_.mpv) {
    if (rebuild || !mpvBuilt_) {
      platform::PostMessage(window, WM_BURN_STATUS_MPV, 0, 0);
      if (!BuildMpv()) return false;
    }
  } else {
    RemoveNodesOfKind(kNodeMpv);
    // Unlike albumBuilt_, this flag falls when the format is switched off, so choosing MPV again
    // runs BuildMpv again.
    mpvBuilt_ = false;
  }
  if (tab_.highMat) {
    if (rebuild || !highMatBuilt_) {
      platform::PostMessage(window, WM_BURN_STATUS_HIGHMAT, 0, 0);
      if (!BuildHighMat()) return false;
    }
  } else {
    RemoveNodesOfKind(kNodeHighMat);
    highMatBuilt_ = false;
  }
  if (CancelRequested()) return stopped();
  if (tab_.standardDisc && tab_.catalog) {
    if (rebuild || !catalogAdded_) {
      platform::PostMessage(window, WM_BURN_STATUS_CATALOG, 0, 0);
      // When no file qualifies, BuildPhotoDiscCatalog returns false with a count of 0, and the
      // build goes on without a catalogue. With records counted, false ends the build.
      if (!catalogBuilt_ && !BuildPhotoDiscCatalog() && catalogRecordCount_ > 0) return false;
      if (!catalogAdded_ && catalogRecordCount_ > 0 && !AddCatalogFolder()) return false;
    }
  } else {
    RemoveNodesOfKind(kNodeCatalog);
    catalogAdded_ = false;
  }
  if (CancelRequested()) return stopped();
  return true;
}

bool CBurnWizardSheet::BuildSingleFileDisc() {
  if (!CreateStagingFolder()) return false;
  // AddItem is given the structured root, but AddPath, which adds the launcher, follows
  // flatLayout_; false keeps both on one root.
  flatLayout_ = false;
  if (!AddItem(preparedFile_, &structuredRoot_, kNodeFiles)) return false;
  if (!AddSingleFileLauncher()) return false;
  Log("tree");
  // Set last, so Build does not take a disc that failed halfway for a finished one.
  singleFileDiscReady_ = true;
  return true;
}

// ---------------------------------------------------------------- staging and clean-up

std::string CBurnWizardSheet::StagingFolder() const {
  // "/tmp//" becomes "/tmp" before the folder name is added.
  std::string location = stagingLocation_;
  while (location.size() > 1 && location.back() == '/') location.pop_back();
  return location + "/" + kStagingFolderName;
}

bool CBurnWizardSheet::CreateStagingFolder() {
  if (stagingLocation_.empty()) {
    SetError(kBuildFailed);
    return false;
  }
  const std::string folder = StagingFolder();
  struct stat st {};
  // lstat does not follow a link, so a link under this name fails the folder test below.
  if (::lstat(folder.c_str(), &st) != 0) {
    std::error_code error;
    // An error here is not looked at by itself; the mkdir that follows fails and its errno is
    // reported.
    std::filesystem::create_directories(stagingLocation_, error);
    // EEXIST means that something took the name after the first lstat; the second lstat and the
    // checks after it decide whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      SetErrorFromErrno(errno, folder);
      return false;
    }
    if (::lstat(folder.c_str(), &st) != 0) {
      SetErrorFromErrno(errno, folder);
      return false;
    }
  }
  // The image has a fixed name: its folder is the user's alone, never a link to elsewhere.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || ::chmod(folder.c_str(), 0700) != 0) {
    SetError(kBuildFailed);
    return false;
  }
  cleaned_ = false;
  return true;
}

bool CBurnWizardSheet::DeleteFolderRecursive(const std::string& path) {
  struct stat st {};
  // Nothing there counts as success, so clean-up can be repeated.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  // A link is removed itself: what it points to is not the folder's to delete.
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  bool ok = true;
  std::vector<std::string> names;
  // The names are collected and the directory is closed before anything is deleted, so deletions
  // do not disturb the listing and a deep tree does not hold one open directory per level.
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    if (!DeleteFolderRecursive(path + "/" + name)) {
      ok = false;
      break;
    }
  }
  // rmdir takes only an empty folder, so it is not tried once a child could not be deleted.
  return ok && ::rmdir(path.c_str()) == 0;
}

void CBurnWizardSheet::DeleteStagingFolder() {
  if (!stagingLocation_.empty()) DeleteFolderRecursive(StagingFolder());
}

// The paths were noted by ReadSource. DeleteFolderRecursive handles files as well as folders, and
// emptying the list keeps a later call from going over them again.
void CBurnWizardSheet::DeleteTemporaryFiles() {
  for (const std::string& path : temporaryPaths_) DeleteFolderRecursive(path);
  temporaryPaths_.clear();
}

}  // namespace disc
