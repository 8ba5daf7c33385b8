/*
 * Backs a folder object with a directory: the id list given to the constructor is turned into a
 * path, and listing, icons and permissions work from that path. One process-wide record of the
 * desktop, computer and documents folders, under its own lock, is filled by InitSpecialFolders. It
 * has to be filled before such a folder is made, since the constructor compares against it once to
 * decide whether the object is special. Drive type and writability are cached per object. The last
 * part hands a device's bytes to an image reader.
 */
#include "model/file_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/util/path_helpers.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/file_operation_request.h"
#include "model/item_images_icons.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/last_error.h"
#include "platform/mounts.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

using catalog::CDBAssetRec;

namespace {

// The address-bar names of the special folders.
constexpr const char* kDesktopName = "Desktop";
constexpr const char* kMyComputerName = "My Computer";
constexpr const char* kMyDocumentsName = "My Documents";

struct SpecialFolder {
  std::string name, path;
  PidlHolder list;
};
// The lock covers all three entries and is not recursive, so code that holds it must not call
// ListIs or the name getters.
struct Specials {
  std::mutex lock;
  SpecialFolder desktop, computer, documents;
};
Specials& Special() {
  static Specials s;
  return s;
}

// The caller holds the lock. The list is made from the normalized path, not the one passed in, so
// path and list name the same place.
void Fill(SpecialFolder& f, const char* name, const std::string& path) {
  f.name = name;
  f.path = NormalizeItemPath(path);
  f.list.Set(foundation::PathToPidl(f.path), true);
}

// `which` picks the entry to compare with. An invalid list is refused first, so it cannot match an
// entry that was never filled.
bool ListIs(const PidlHolder& list, SpecialFolder Specials::*which) {
  std::lock_guard lock(Special().lock);
  return list.IsValid() && list == (Special().*which).list;
}

// An invalid list and one that has no path both give an empty string, which callers test for
// instead of an error.
std::string PathOf(const PidlHolder& list) {
  if (!list.IsValid()) return {};
  return foundation::PidlToPath(list.Get()).value_or(std::string());
}

// The root is its own name.
std::string NamePart(const std::string& path) {
  return path == "/" ? path : std::string(foundation::GetFileNamePart(path));
}

// Keeps the root from doubling its slash: "/" and "etc" give "/etc", "/home" and "a" give
// "/home/a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A one-item id list of a name below the folder's list.
PidlHolder ChildList(const PidlHolder& folder, const std::string& name) {
  PidlHolder out;
  // The longest name is 65,533 bytes: with the two bytes of the count that makes 65,535, the most
  // a 16-bit count can hold.
  if (!folder.IsValid() || name.empty() || name.size() > 0xFFFD) return out;
  // The count comes first, then the name, then two zero bytes that end the list. The count
  // includes itself but not the ending: "a.txt" gives a count of 7 in a buffer of 9 bytes.
  std::vector<BYTE> bytes(name.size() + 4, 0);
  const std::uint16_t count = std::uint16_t(name.size() + 2);
  std::memcpy(bytes.data(), &count, 2);
  std::memcpy(bytes.data() + 2, name.data(), name.size());
  foundation::LPITEMIDLIST item = foundation::PidlFromBytes(bytes.data(), bytes.size());
  if (!item) return out;
  out.Set(foundation::CombinePidls(folder.Get(), item), true);
  foundation::ShellFree(item);
  return out;
}

catalog::DBDateTime Utc(const FILETIME& ft) {
  return catalog::DBDateTime(ft);
}

std::string ErrorText(int error) {
  char buffer[256] = {};
  // The GNU form returns the text, which may or may not be the buffer.
  const char* text = strerror_r(error, buffer, sizeof(buffer));
  return text ? text : "";
}

}  // namespace

CFileFolder::CFileFolder(FolderPtr parent, const PidlHolder& list)
    : CVirtualFolder(std::move(parent), PathOf(list), {}, kFileSystemFolder) {
  SetPidl(list);
  const std::string path = GetPath();
  SetDisplayName(NamePart(path));
  std::lock_guard lock(Special().lock);
  // The loop runs on after a match, so if two special folders share one directory the later name
  // stays: documents wins over desktop. The lists are compared here directly because ListIs would
  // take the lock a second time.
  for (SpecialFolder* f : {&Special().desktop, &Special().computer, &Special().documents}) {
    if (list.IsValid() && f->list.IsValid() && list == f->list) {
      special_ = true;
      SetDisplayName(f->name);
    }
  }
}

void CFileFolder::InitSpecialFolders() {
  std::lock_guard lock(Special().lock);
  Fill(Special().desktop, kDesktopName, platform::GetUserFolder(platform::UserFolder::kDesktop));
  Fill(Special().computer, kMyComputerName, "/");
  Fill(Special().documents, kMyDocumentsName,
       platform::GetUserFolder(platform::UserFolder::kDocuments));
}

// The first match wins, in the order desktop, computer, documents. Without a match `path` and
// `list` are left as they were.
bool CFileFolder::ResolveSpecialFolderName(const std::string& name, std::string& path,
                                           PidlHolder* list) {
  std::lock_guard lock(Special().lock);
  for (SpecialFolder* f : {&Special().desktop, &Special().computer, &Special().documents}) {
    if (!f->name.empty() && platform::EqualsNoCase(name, f->name) && f->list.IsValid()) {
      path = f->path;
      if (list) *list = f->list;
      return true;
    }
  }
  return false;
}

void CFileFolder::GetDesktopNames(std::string& name, std::string& path) {
  std::lock_guard lock(Special().lock);
  name = Special().desktop.name;
  path = Special().desktop.path;
}

void CFileFolder::GetMyComputerNames(std::string& name, std::string& path) {
  std::lock_guard lock(Special().lock);
  name = Special().computer.name;
  path = Special().computer.path;
}

void CFileFolder::GetMyDocumentsNames(std::string& name, std::string& path) {
  std::lock_guard lock(Special().lock);
  name = Special().documents.name;
  path = Special().documents.path;
}

bool CFileFolder::GetNetworkNames(std::string& name, std::string& path) {
  name.clear();
  path.clear();
  return false;  // network places are plain folders here (mounts, GVfs)
}

// A special folder keeps its given name, which the last part of its path would not yield.
void CFileFolder::RefreshDisplayName() {
  if (!special_) SetDisplayName(NamePart(GetPath()));
}

// The flag set by the constructor is asked first, so ordinary folders answer without taking the
// shared lock. The list is still compared, as the flag does not say which special folder it is.
bool CFileFolder::IsDesktop() const {
  return special_ && ListIs(GetPidl(), &Specials::desktop);
}
bool CFileFolder::IsMyDocuments() const {
  return special_ && ListIs(GetPidl(), &Specials::documents);
}
bool CFileFolder::IsMyComputer() const {
  return special_ && ListIs(GetPidl(), &Specials::computer);
}

// "In" a special folder: the folder is it, or its parent is in it.
bool CFileFolder::IsUnderDesktop() const {
  if (IsDesktop()) return true;
  return parent_ && parent_->IsUnderDesktop();
}
bool CFileFolder::IsUnderMyDocuments() const {
  if (IsMyDocuments()) return true;
  return parent_ && parent_->IsUnderMyDocuments();
}
bool CFileFolder::IsInMyComputer() const {
  if (IsMyComputer()) return true;
  return parent_ && parent_->IsInMyComputer();
}

// Fills two vectors in step: the record and the id list at the same index belong to one entry, so
// whatever skips an entry must do so before either is appended.
bool CFileFolder::EnumerateItems(std::vector<std::unique_ptr<CDBAssetRec>>& records,
                                 std::vector<PidlHolder>& lists, ItemHub*, int) {
  const PidlHolder own = GetPidl();
  const std::string path = GetPath();
  if (!own.IsValid() || path.empty()) return false;
  platform::FileFinder finder;
  if (!finder.FindFirst(Join(path, "*"))) {
    // "*" matches "." and "..", so a folder that opened and gave nothing lost its entries
    // while it was read: an empty listing. A folder that could not be opened (missing,
    // unmounted, no permission) is a failure, so that nobody takes it for an emptied one.
    return platform::GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const platform::FindData& data = finder.Data();
    if (data.name == "." || data.name == "..") continue;
    // A name that cannot be put into an id list is left out of the listing altogether, rather than
    // given a record without a list.
    PidlHolder list = ChildList(own, data.name);
    if (!list.IsValid()) continue;
    auto rec = std::make_unique<CDBAssetRec>();
    rec->fullPath = Join(path, data.name);
    rec->name = data.name;
    // The file times are UTC and stay UTC: the catalog's time columns hold UTC.
    rec->ftModified = Utc(data.lastWriteTime);
    rec->ftCreated = Utc(data.creationTime);
    rec->ftAccessed = Utc(data.lastAccessTime);
    // Both flags are written as 1 for yes and 255 for no; 0 is not used for no here.
    rec->isReadOnly = (data.attributes & platform::FILE_ATTRIBUTE_READONLY) ? 1 : 255;
    rec->isHidden = (data.attributes & platform::FILE_ATTRIBUTE_HIDDEN) ? 1 : 255;
    // A double holds whole byte counts exactly up to 2^53.
    rec->size = double(data.size);
    // The mask names the columns set above apart from path and name. A column added there needs
    // its bit here too.
    rec->MarkLoaded(catalog::kAssetMaskFtModified | catalog::kAssetMaskFtCreated |
                    catalog::kAssetMaskFtAccessed | catalog::kAssetMaskReadOnly |
                    catalog::kAssetMaskHidden | catalog::kAssetMaskSize);
    records.push_back(std::move(rec));
    lists.push_back(std::move(list));
  } while (finder.FindNext());
  finder.Close();
  return true;
}

// stat follows links, so a link to a directory counts as a folder; IsLinkItem uses lstat and can
// say yes for the same item.
bool CFileFolder::IsFolderItem(const std::string&, const PidlHolder& list, ItemHub*) {
  const std::string path = PathOf(list);
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool CFileFolder::HasChildren(ItemHub*, bool includeHidden) {
  return platform::AnyFolderEntry(GetPath(), [&](const std::string& name, bool) {
    return includeHidden || !name.starts_with('.');
  });
}

// May answer true without looking, so a true result does not promise that a subfolder exists.
// Where the directory is read, an entry counts if it is a folder or, when asked for, an archive by
// its name.
bool CFileFolder::HasSubfolders(ItemHub*, int countArchives, int includeHidden) {
  const int drive = GetDriveType();
  if (drive == platform::DRIVE_REMOVABLE || drive == platform::DRIVE_REMOTE ||
      drive == platform::DRIVE_CDROM)
    return true;  // asking a slow or absent medium is not worth the wait
  if (IsMyComputer() || IsDesktop()) return true;
  return platform::AnyFolderEntry(GetPath(), [&](const std::string& name, bool isFolder) {
    // Hidden names are dropped before the folder test, so a directory such as ".cache" does not
    // count unless hidden ones are included.
    if (includeHidden == 0 && name.starts_with('.')) return false;
    if (isFolder) return true;
    if (countArchives == 0) return false;
    plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
    // Without a plug-in manager no file counts as an archive.
    return manager && manager->IsArchiveFile(name);
  });
}

// The item's id list goes before the path, which is used only when the list gives none. With
// neither, the index is 0; the folder's own path is not used in their place.
int CFileFolder::GetIconIndex(bool, bool, const PidlHolder* item, const std::string* path) {
  std::string target = item && item->IsValid() ? PathOf(*item) : std::string();
  if (target.empty() && path) target = *path;
  if (target.empty()) return 0;
  return ItemIconList::Instance().IndexForName(target, IsDirectory(target));
}

std::shared_ptr<QIcon> CFileFolder::GetIcon(bool, bool plain, const PidlHolder* item,
                                            const std::string* path) {
  if ((!item || !item->IsValid()) && !path) return {};
  const int index = GetIconIndex(false, plain, item, path);
  return std::make_shared<QIcon>(ItemIconList::Instance().IconAt(index));
}

bool CFileFolder::CheckWritable(std::string* message) {
  // Held through the test as well as the reading of its result, so two threads do not probe at
  // once and the error text fits the answer. A success is kept for the life of the object.
  std::lock_guard lock(writableLock_);
  // A refusal is tested again: the user may have made the folder writable meanwhile.
  if (writableUntested_ || !writable_) {
    std::string name = Join(GetPath(), "zavXXXXXX");
    // mkstemp replaces the X's in `name` with the characters it chose, so the unlink below removes
    // the very file made here.
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
      ::close(fd);
      ::unlink(name.c_str());
      writable_ = true;
    } else {
      writable_ = false;
      // errno is read before any other system call could overwrite it.
      writableError_ = ErrorText(errno);
    }
    writableUntested_ = false;
  }
  if (!writable_ && message) *message = writableError_;
  return writable_;
}

namespace {

// Renaming, deleting and moving change the folder that holds the item.
bool CanChangeEntry(const std::string& itemPath) {
  // Taking an entry out of a folder needs write and search permission on the folder, not write
  // permission on the item, so a read-only file can still pass.
  const std::string folder = foundation::GetFolderPart(itemPath);
  return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0 &&
         ::access(itemPath.c_str(), F_OK) == 0;
}

// The id list has precedence; `path` serves only when the list is invalid or has no path. A caller
// that wants the path to decide passes an empty holder.
std::string ItemPath(const std::string& path, const PidlHolder& list) {
  std::string p = PathOf(list);
  return p.empty() ? path : p;
}

}  // namespace

bool CFileFolder::CanRename(const std::string& path, const PidlHolder& list) {
  return CanChangeEntry(ItemPath(path, list));
}
bool CFileFolder::CanDelete(const std::string& path, const PidlHolder& list) {
  return CanChangeEntry(ItemPath(path, list));
}
bool CFileFolder::CanMove(const std::string& path, const PidlHolder& list) {
  return CanChangeEntry(ItemPath(path, list));
}
bool CFileFolder::CanCopy(const std::string& path, const PidlHolder& list) {
  return ::access(ItemPath(path, list).c_str(), R_OK) == 0;
}
bool CFileFolder::IsFileSystem(const std::string& path, const PidlHolder& list) {
  const std::string p = ItemPath(path, list);
  return p.starts_with('/') && ::access(p.c_str(), F_OK) == 0;
}

// Gives the same answers as the single questions, but resolves the path once and tests the folder
// once for delete, rename and move. Null pointers mark answers the caller does not want.
void CFileFolder::GetCapabilities(const std::string& path, const PidlHolder& list, bool* canDelete,
                                  bool* canRename, bool* canMove, bool* canCopy, bool* fileSystem) {
  const std::string p = ItemPath(path, list);
  const bool change = CanChangeEntry(p);
  if (canDelete) *canDelete = change;
  if (canRename) *canRename = change;
  if (canMove) *canMove = change;
  if (canCopy) *canCopy = ::access(p.c_str(), R_OK) == 0;
  if (fileSystem) *fileSystem = p.starts_with('/') && ::access(p.c_str(), F_OK) == 0;
}

// Without a valid item the question is about this folder itself.
bool CFileFolder::IsLinkItem(const PidlHolder* item) {
  const std::string path = PathOf(item && item->IsValid() ? *item : GetPidl());
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int CFileFolder::GetDriveType() const {
  int type = driveType_.load(std::memory_order_acquire);
  // Negative means not asked yet. Two threads may both get here and ask; each stores its own
  // answer, which needs no lock.
  if (type < 0) {
    type = int(platform::GetDriveType(GetPath()));
    driveType_.store(type, std::memory_order_release);
  }
  return type;
}

// The computer folder is settled before the drive is asked. Removable and CD drives answer false
// whatever their share definition; for other folders an id of 0 or less means unset.
bool CFileFolder::IsFolderValueUnset() const {
  if (IsMyComputer()) return false;
  const int drive = GetDriveType();
  if (drive == platform::DRIVE_REMOVABLE || drive == platform::DRIVE_CDROM) return false;
  return GetShareDefinitionId() <= 0;
}

// The order matters: the computer folder is never excluded, whatever drive it reports, then
// removable and CD media always are, and only the rest go to the base class.
bool CFileFolder::IsExcluded(ItemHub* hub, bool cachedOnly) {
  if (IsMyComputer()) return false;
  const int drive = GetDriveType();
  if (drive == platform::DRIVE_REMOVABLE || drive == platform::DRIVE_CDROM) return true;
  return CVirtualFolder::IsExcluded(hub, cachedOnly);
}

plugins::Image* CFileFolder::OpenItemImage(std::shared_ptr<CDirEntry> item, int) {
  // Every item of this kind is a file of its own, opened by path (OpenImage), which takes
  // only regular files. Nothing else under a picture's name is read at all: opening a FIFO
  // waits for a writer, a socket cannot be opened, and a device may never end.
  (void)item;
  return nullptr;
}

// ---- StreamImageSource

StreamImageSource::StreamImageSource(std::unique_ptr<QIODevice> device, std::uint64_t size)
    : device_(std::move(device)), total_(size) {
  if (device_ && !device_->isSequential()) {
    // A device that knows its size bounds the claimed one, and the buffer is made once.
    const qint64 known = device_->size();
    // A claim of 10 MB over a device of 2 KB gives 2 KB; a size of zero or less gives an empty
    // source.
    total_ = std::min<std::uint64_t>(total_, known > 0 ? std::uint64_t(known) : 0);
    buffer_.resize(total_);
  } else if (device_) {
    // A pure stream: read what it has (at most the claimed size) so the buffer never moves
    // under a reader later.
    std::uint64_t count = 0;
    // Each round makes room for at most 65,536 more bytes. With 100,000 claimed and a first read
    // of 4,096, the buffer goes from 65,536 to 69,632 bytes, so it follows what arrived and not
    // the claim.
    while (count < total_) {
      const std::uint64_t chunk = std::min<std::uint64_t>(total_ - count, 1 << 16);
      buffer_.resize(count + chunk);
      // Waits up to one second for more data; after that, what has arrived so far is taken as the
      // whole.
      if (!device_->bytesAvailable() && !device_->waitForReadyRead(1000)) break;
      const qint64 got =
          device_->read(reinterpret_cast<char*>(buffer_.data() + count), qint64(chunk));
      if (got <= 0) break;
      count += std::uint64_t(got);
    }
    // Cuts off the room the last read did not fill. From here on total and available are equal, so
    // EnsureAvailable does not read from a pure stream again.
    buffer_.resize(count);
    total_ = count;
    available_ = count;
  } else {
    total_ = 0;
  }
  // Taken after the last resize, since a resize may move the bytes. The buffer must keep its size
  // from now on, or readers would hold a dangling pointer.
  data_ = buffer_.data();
  size_ = total_;
}

// A request past the end is cut to the total: asking for 5,000 bytes of a 2,000-byte source
// returns 1 once the 2,000 are there. So 1 does not promise n bytes, and the caller has to mind
// the size.
int StreamImageSource::EnsureAvailable(std::uint64_t n) {
  n = std::min(n, total_);
  while (available_ < n && device_) {
    const qint64 got =
        device_->read(reinterpret_cast<char*>(buffer_.data() + available_), qint64(n - available_));
    // An error or early end stops the reading, but the bytes already read stay counted, and a
    // later call goes on from there.
    if (got <= 0) break;
    available_ += std::uint64_t(got);
  }
  return available_ >= n ? 1 : 0;
}
