#pragma once
// Turning the children of a folder into items, for browsing and for cataloguing. Three
// enumerators list a folder: the file system's own listing, the "shell" listing (the
// folder's own entries matched against the folder's file-system listing, so that plain files
// take their sizes, times and attributes from one directory read), and the folder object's
// own enumeration (archives, photo discs, offline media, the root). A fixed rule chooses one
// per folder.
//
// Every enumerator appends to the output table in the order its source lists the children,
// checks the job's cancellation after each child and leaves nothing out for being hidden, a
// system file, an archive or a shortcut: the view filter or the catalogue filter decides
// later what is shown. Items are always made through the hub, so each path has one item.
//
// A folder that cannot be read (missing, unmounted, no permission) is a failure, never an
// empty success: a caller comparing the listing with what it showed before must not take an
// unreachable folder for an emptied one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/dir_entry.h"
#include "model/pidl_holder.h"
#include "model/virtual_folder.h"
#include "platform/files.h"

class DataManager;

namespace browse {

// What an enumeration needs of the job it runs for; the browse manager's jobs implement it.
class EnumerationJob {
 public:
  virtual ~EnumerationJob() = default;
  // Asked after every child: a cancelled job ends the listing at once.
  virtual bool IsCancelled() = 0;
  // A job that serves a window's view; the folder's own enumeration is then told it runs
  // for a window (flag 0) rather than for a background scan (flag 1).
  virtual bool IsWindowJob() const = 0;
  // The job's scan type (0 rebuild thumbnails, 1 full catalogue, 2 update changed files,
  // 3 refresh file data then full catalogue). A folder below the documents folder listed
  // through its own enumeration turns the job's scan into an update scan.
  virtual void SetScanType(int type) = 0;
  // Told once, when a file-system listing (which lists in name order) has appended its first
  // kFirstItemsListed items to `out` and goes on with the rest: a view can show them, and
  // have them catalogued, while the rest arrives.
  virtual void FirstItemsListed(const CDirRefTable& /*out*/) {}
};

// How many items a file-system listing appends before it tells its job of its first items:
// more than any screen of the list shows.
inline constexpr std::size_t kFirstItemsListed = 1000;

// A job for synchronous callers: cancelled when the quit flag (when given) is set; not a
// window job unless asked; it keeps the scan type it is given.
class QuitFlagJob : public EnumerationJob {
 public:
  explicit QuitFlagJob(const std::atomic<bool>* quit = nullptr, bool windowJob = false)
      : quit_(quit), windowJob_(windowJob) {}
  bool IsCancelled() override { return quit_ && quit_->load(std::memory_order_relaxed); }
  bool IsWindowJob() const override { return windowJob_; }
  void SetScanType(int type) override { scanType_ = type; }
  int GetScanType() const { return scanType_; }

 private:
  const std::atomic<bool>* quit_;
  bool windowJob_;
  int scanType_ = 1;
};

// The find data of one folder's children keyed by full path (the folder path with the name
// appended); keys compare exactly, case included. Each entry is the map's own copy.
using FindDataMap = std::unordered_map<std::string, platform::FindData>;

// Which enumerator lists a folder.
enum class FolderEnumerator { kFileSystem, kShell, kOwn };

// The choice, first match wins:
// 1. a special shell folder (desktop, computer, network, documents) goes through the shell,
//    except the desktop while `desktopThroughShell` is clear, which goes on with 2;
// 2. a folder that says the item's id list is a link goes through the shell;
// 3. a folder in or below the network goes through the shell when it is a file-system
//    folder, else through its own enumeration;
// 4. any other folder through the file system when it is a file-system folder, else
//    through its own enumeration.
// `desktopThroughShell` is set for folders a browse names and for the first level of a
// catalogued folder tree, clear for the subfolders the tree's recursion reaches.
FolderEnumerator ChooseFolderEnumerator(CVirtualFolder& folder, const PidlHolder* itemList,
                                        bool desktopThroughShell);

// The folder's directory listing, "." and ".." left out, each entry an item of the folder.
// With `firstFourImages` only images are appended and the listing ends after the fourth
// (a folder's composite thumbnail). False when the job was cancelled or the folder could not
// be read (the last error says why); the items appended so far stay.
bool EnumerateFileSystemFolder(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                               CDirRefTable& out, bool firstFourImages);

// The folder's own entries (CVirtualFolder::EnumerateItems), each made from the folder's
// file-system find data when its path is a key of the folder's find-data map, else looked up
// through the hub by path with its id list. False when the folder has no shell folder, its
// entries or its directory cannot be read, or the job was cancelled.
bool EnumerateShellFolder(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                          CDirRefTable& out);

// The folder object's own enumeration: each record becomes an item through the hub with the
// id list at the same index (none when the lists run short). A folder in or below the
// documents folder turns the job's scan into an update scan (2). False when the folder
// answers false or the job was cancelled.
bool EnumerateVirtualFolder(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                            CDirRefTable& out);

// Fills `map` with the find data of the folder's children ("." and ".." left out). False
// when the job was cancelled or the folder could not be read.
bool CollectFindData(EnumerationJob& job, FindDataMap& map, const std::string& folderPath);

// Lists a folder with the enumerator the choice gives for it.
bool EnumerateFolderItems(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
                          const PidlHolder* itemList, CDirRefTable& out, bool desktopThroughShell);

// The folders on the path of a recursive listing, by (device, inode): a link to an ancestor
// (or to the folder itself) would otherwise be listed again and again until the stack ends.
// The recursion calls Enter before it lists a folder and, when that answered true, Leave
// after. Folders that have no directory of their own (archives, discs) are not tracked.
class FolderAncestry {
 public:
  // False when the folder's directory is on the path already, or was walked before in this
  // walk (reached again through a link); true otherwise, and then it is on the path until
  // Leave. The first folder entered at the top is a root of the walk.
  bool Enter(const CVirtualFolder& folder);
  bool Enter(const std::string& directory);
  void Leave();
  std::size_t Depth() const { return path_.size(); }
  // Whether `directory` is a link to a folder at or below a root of the walk: that folder is
  // walked under its own path, never through the link.
  bool LinksInside(const std::string& directory) const;
  // Names a root of the walk before it is entered (a walk of several folders names them all
  // first, so that a link in one to another is known as one).
  void AddRoot(const std::string& directory);

 private:
  using Id = std::pair<std::uint64_t, std::uint64_t>;
  // (device, inode); a folder without a directory is held as (0, 0) and never matches.
  std::vector<Id> path_;
  std::vector<Id> walked_;          // every directory entered, in order
  std::vector<std::string> roots_;  // the roots' real paths
};

// A test's stand-in for the system refusing to open a directory: while set, a directory the
// hook answers a non-zero errno for fails to open with that errno. Root opens every folder
// whatever its permissions, so the tests inject the refusal here. Set it only while no
// listing runs.
std::function<int(const std::string& directory)>& FolderOpenFaultHook();

}  // namespace browse
