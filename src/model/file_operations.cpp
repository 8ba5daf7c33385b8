/*
 * Carries out copies, moves and shortcuts for a list of items and keeps the catalog in step with
 * the files. RunItems walks the list: BuildPaths works out source and target, RunItem picks the
 * operation and offers a retry, and the outcome decides whether the item stays listed. A folder
 * that is copied, or that a rename cannot move, goes through TransferFolder, which calls RunItems
 * again with a request of its own. The progress record points at the item's target name, so a
 * callback can rewrite it. In copies and moves the catalog follows once the file step has
 * succeeded.
 */
#include "model/file_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/util/shell_helpers.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_ref_table.h"
#include "model/item_hub.h"
#include "platform/file_copy.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kStringCopyPrefix = 1245;    // the name of a copy onto its own folder
constexpr UINT kStringNumberedCopy = 1259;  // the same with a number (n, name)
constexpr UINT kStringOverwriteQuestion = 1467;
constexpr UINT kStringApplicationName = 2;

// The test for a trailing slash is there for the root: "/" and "a" give "/a", not "//a".
std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root keeps its one slash and gives
// an empty name, which BuildPaths and CreateShortcutItem treat as a case of its own.
std::string NameOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.find_last_of('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives an empty string. A trailing
// slash is not trimmed here, unlike in NameOf: "/a/b/" gives "/a/b".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Uses lstat, so a link whose destination is gone still counts as a taken name. A path that cannot
// be examined counts as absent, which is why the copy and move steps still have to handle EEXIST.
bool Exists(const std::string& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0;
}

// A link to a folder is not a folder here, because lstat looks at the link itself.
bool IsDirectory(const std::string& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// A name the file system can hold as one entry of a folder.
bool FitsAsName(const std::string& name) {
  // The length is counted in bytes, not characters. "." and ".." must be refused because joined to
  // a folder they would name that folder or its parent.
  return !name.empty() && name.size() <= kMaxTargetName && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// "photo.jpg" -> "photo.lnk"; a name without a dot gets ".lnk".
std::string LinkName(const std::string& name) {
  // Only the last extension goes: "a.tar.gz" becomes "a.tar.lnk". A leading dot is part of the
  // name, so ".profile" becomes ".profile.lnk" and not just ".lnk".
  const std::size_t dot = name.find_last_of('.');
  return (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".lnk";
}

// Fills a resource pattern that takes the number first and the name second; a pattern with other
// placeholders or another order would make snprintf read the wrong arguments. The first call
// measures, the second writes.
std::string Format(const std::string& pattern, int number, const std::string& name) {
  const int size = std::snprintf(nullptr, 0, pattern.c_str(), number, name.c_str());
  // An encoding error (negative) or an empty result falls back to the plain name.
  if (size <= 0) return name;
  // One byte more than the text for the terminator that snprintf writes; the resize below takes it
  // off again.
  std::string out(std::size_t(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern.c_str(), number, name.c_str());
  out.resize(std::size_t(size));
  return out;
}

// `inner` is `outer` or lies below it.
bool IsAtOrBelow(const std::string& inner, const std::string& outer) {
  if (outer.empty()) return false;
  if (inner == outer) return true;
  // The slash at the end keeps siblings apart: "/a/bc" does not start with "/a/b/", so it is not
  // below "/a/b", while "/a/b/c" is. The root already ends in a slash and must not get a second
  // one.
  const std::string prefix = outer.back() == '/' ? outer : outer + "/";
  return inner.compare(0, prefix.size(), prefix) == 0;
}

// Resolves links and dots in the part of the path that exists and keeps the rest as written, so a
// target that is not there yet can still be compared. If resolving fails, the path comes back
// unchanged.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(path, error);
  return error ? path : real.string();
}

}  // namespace

// ---------------------------------------------------------------- progress

bool CopyProgressThunk(std::uint64_t done, std::uint64_t total, CopyProgressData& data) {
  // True means go on. With nobody to report to, the copy runs through without a way to cancel.
  if (!data.request || !data.request->callback || !data.progress) return true;
  data.progress->kind = 0;
  data.progress->bytesDone = done;
  data.progress->bytesTotal = total;
  // Zero is the one answer that stops the transfer; the other answers have no special meaning in a
  // plain progress report.
  if (data.request->callback(data.request->callbackData, 0, data.progress) != 0) return true;
  data.cancelled = true;
  return false;
}

// ---------------------------------------------------------------- the target check

int CheckCopyTarget(const FileOperationRequest& request, const std::string& targetFolder) {
  // Returns 0 or kFileOperationIntoItself. The target is resolved once here, as it is compared
  // with each folder and with each link to a folder found below them.
  const std::string target = Canonical(targetFolder);
  for (const DirEntryRefCountPtr& item : request.items) {
    if (!item || !item->IsFolder()) continue;
    const std::string path = item->GetPath();
    // The paths are compared both as written and resolved, so a target reached through a link is
    // caught too. With folder "/a/b", the targets "/a/b" and "/a/b/c" are refused, while "/a"
    // passes.
    if (IsAtOrBelow(targetFolder, path) || IsAtOrBelow(target, Canonical(path)))
      return kFileOperationIntoItself;
    // A link inside the folder that leads to the target or above it would make the copy
    // walk into what it writes.
    std::error_code error;
    // By default the iterator lists links to folders without going into them, so a loop of links
    // cannot keep the walk going. Subfolders that may not be read are passed over instead of
    // ending it.
    fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
      if (!walk->is_symlink(error) || !walk->is_directory(error)) continue;
      // The arguments are this way round because the danger is a link that leads to the target or
      // to a folder above it. If "/src/up" links to "/data" and the target is "/data/new", copying
      // "/src" would meet its own output.
      if (IsAtOrBelow(target, Canonical(walk->path().string()))) return kFileOperationIntoItself;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- the item loop

struct FileOperationContext::Run {
  // A reference, since the loop prunes the caller's own item list and the steps add to its target
  // lists while the run goes on.
  FileOperationRequest& request;
  // One record for the whole list; a folder's inner run has a record of its own.
  FileOperationProgress progress;
  // Only catalog records are copied and no file is touched. CopyArchiveMembers sets it for the
  // members of an archive, which have no files of their own.
  bool catalogOnly = false;
  // Set by an item that was passed over without a question: it leaves the list and its
  // code becomes the run's result.
  bool leftOut = false;
};

// hub_ is null when the hub is not a DataManager. The file work then goes on and the catalog steps
// are skipped, while ListFolder still works through itemHub_.
FileOperationContext::FileOperationContext(ItemHub* hub)
    : itemHub_(hub), hub_(dynamic_cast<DataManager*>(hub)) {}

// Handles the items in order and returns 0 or the last outcome that counted as a problem, so one
// failed item does not stop those after it. A cancel or an item without a usable path ends the run
// at once. TransferFolder and CopyArchiveMembers call it again for contents, passing the target
// path directly instead of setting targetFolder in the request.
int FileOperationContext::RunItems(FileOperationRequest& request, const std::string& targetFolder,
                                   bool catalogOnly) {
  Run run{request, {}, catalogOnly};
  FileOperationProgress& progress = run.progress;
  progress.callbackData = request.callbackData;
  progress.targetFolder = targetFolder;
  progress.range = progress.filesTotal = int(request.items.size());
  progress.bytesTotal = 1;
  int result = 0;
  for (std::size_t i = 0; i < request.items.size(); ++i) {
    // A pointer of its own, as the list entry may be erased below and a move makes the hub forget
    // the item.
    const DirEntryRefCountPtr item = request.items[i];
    FileOperationPaths paths;
    paths.targetFolder = targetFolder;
    if (const int built = BuildPaths(run, item, paths); built != 0) {
      // Cuts this item and those after it, so the list ends with what was dealt with before the
      // stop. The later items are not entered in leftBehind, as they were never tried.
      request.items.erase(request.items.begin() + std::ptrdiff_t(i), request.items.end());
      return built;
    }
    progress.bytesDone = 0;
    progress.position = progress.filesDone = int(i);
    progress.item = item;
    progress.kind = 0;
    // Lets the callback write a new name straight into paths. The pointer is cleared after RunItem
    // because paths ends with this pass of the loop.
    progress.targetName = &paths.name;
    if (request.callback && request.callback(request.callbackData, 0, &progress) == 0) {
      request.items.erase(request.items.begin() + std::ptrdiff_t(i), request.items.end());
      return kFileOperationCancelled;
    }
    // Both are per item: a flag or errno left from the item before would be taken for this one's.
    run.leftOut = false;
    run.progress.systemError = 0;
    // Remembered to see afterwards whether a folder's inner run has already told failures of its
    // own.
    const std::size_t failuresBefore = request.leftBehind.size();
    const int outcome = RunItem(run, item, paths);
    progress.targetName = nullptr;
    switch (outcome) {
      case kFileOperationDone:
        break;
      case kFileOperationLeftOut:
      case kFileOperationMoveSkipped:
        // The index steps back because the next item slides into this place. At i = 0 the unsigned
        // value wraps round and the loop's ++i brings it back to 0, so the new first item is not
        // missed.
        request.items.erase(request.items.begin() + std::ptrdiff_t(i--));
        // An item with nothing to do, or one skipped by an answer, leaves the run's result alone.
        // It counts when no one could be asked, so that the caller learns of it.
        if (run.leftOut) result = outcome;
        break;
      case kFileOperationPathTooLong:
      case kFileOperationNoLocalFile:
      case kFileOperationCancelled:
      case kFileOperationNoItem:
        request.items.erase(request.items.begin() + std::ptrdiff_t(i), request.items.end());
        return outcome;
      default:
        result = outcome;
        if (run.leftOut) {
          request.items.erase(request.items.begin() + std::ptrdiff_t(i--));
        } else if (outcome != kFileOperationCopySkipped && !HandledInPart(run, item, paths)) {
          // Failed: the item is not among what was handled, and the request says why. A
          // folder whose own items told their failures is not told again.
          if (request.leftBehind.size() == failuresBefore)
            request.leftBehind.push_back({item->GetPath(), ReasonOf(run.progress)});
          request.items.erase(request.items.begin() + std::ptrdiff_t(i--));
        }
        break;
    }
  }
  return result;
}

// Decides whether an item with a failure stays in the list. If one file of a copied folder fails,
// the target folder stands, so the folder stays listed and leftBehind names the file. If a moved
// folder is still in its place, it is taken off the list.
bool FileOperationContext::HandledInPart(const Run& run, const DirEntryRefCountPtr& item,
                                         const FileOperationPaths& paths) {
  // A move is done when the item left its place; a copy of a folder has its target, into
  // which some of its items may have gone (its failures are told item by item).
  if (run.request.operation == FileOperationKind::Move) return !Exists(paths.source);
  return item->IsFolder() && Exists(paths.target);
}

// EIO stands in when no errno was recorded, because the text for 0 would describe no error at all.
std::string FileOperationContext::ReasonOf(const FileOperationProgress& progress) {
  return std::strerror(progress.systemError != 0 ? progress.systemError : EIO);
}

// Fills the paths for one item and returns 0, or a code that ends the whole run. A shortcut to
// "/a/photo.jpg" in "/b" gets the name "photo.lnk", the target "/b/photo.lnk" and the source
// folder "/a".
int FileOperationContext::BuildPaths(Run& run, const DirEntryRefCountPtr& item,
                                     FileOperationPaths& paths) {
  if (!item) return kFileOperationNoItem;
  const std::string path = item->GetPath();
  // A shortcut or a catalog record needs just the item's own path. For the rest a local file must
  // be obtainable, or there is nothing to read from.
  if (run.catalogOnly || run.request.operation == FileOperationKind::CreateShortcut) {
    paths.source = path;
  } else if (!item->GetLocalPath(paths.source, true, nullptr, 0) || paths.source.empty()) {
    return kFileOperationNoLocalFile;
  }
  paths.name = NameOf(path);
  // A new name is used for a single item only; given to several, it would send them all to the
  // same target.
  if (!run.request.newName.empty() && run.request.items.size() == 1)
    paths.name = run.request.newName;
  if (run.request.operation == FileOperationKind::CreateShortcut && !paths.name.empty() &&
      path != "/")
    paths.name = LinkName(paths.name);
  // The root has no name and is let through here; CreateShortcutItem gives its link one.
  if (path != "/" && !FitsAsName(paths.name)) return kFileOperationPathTooLong;
  paths.target = Join(paths.targetFolder, paths.name);
  if (paths.target.size() >= kMaxTargetPath) return kFileOperationPathTooLong;
  // Taken from the item's own path, not from the local file, so that the comparison with the
  // target folder tells whether the item already lives there.
  paths.sourceFolder = FolderOf(path);
  return 0;
}

// Runs the operation until it succeeds or the callback gives up on it. Outcomes that a second try
// could not change, such as a path that is too long or a cancel, are returned without asking for a
// retry.
int FileOperationContext::RunItem(Run& run, const DirEntryRefCountPtr& item,
                                  FileOperationPaths& paths) {
  for (;;) {
    int outcome;
    switch (run.request.operation) {
      case FileOperationKind::Copy:
        outcome = CopyItem(run, item, paths);
        if (outcome == kFileOperationPathTooLong || outcome == kFileOperationNoLocalFile ||
            outcome == kFileOperationCancelled)
          return outcome;
        break;
      case FileOperationKind::Move:
        outcome = MoveItem(run, item, paths);
        if (outcome == kFileOperationLeftOut || outcome == kFileOperationPathTooLong ||
            outcome == kFileOperationNoLocalFile || outcome == kFileOperationMoveSkipped ||
            outcome == kFileOperationCancelled)
          return outcome;
        break;
      case FileOperationKind::CreateShortcut:
        outcome = CreateShortcutItem(run, item, paths);
        break;
      default:
        // Delete and Rename are not carried out by this loop and end the run here.
        return kFileOperationNoItem;
    }
    if (outcome == 0 || !run.request.callback) return outcome;
    // Set before asking, because the callback reads the reason for the failure from the progress
    // record.
    run.progress.errorCode = outcome;
    const int answer = Ask(run, 2, 2);
    if (answer == 0) return kFileOperationCancelled;
    // Answer 1 goes round the loop again; other answers accept the failure, and RunItems goes on
    // with the next item.
    if (answer != 1) return outcome;
    run.progress.systemError = 0;  // retried
  }
}

// Without a callback the fallback is the answer. The kind is also put into the record for the
// length of the call and then set back to 0, the value of plain progress.
int FileOperationContext::Ask(Run& run, int kind, int fallback) {
  if (!run.request.callback) return fallback;
  run.progress.kind = kind;
  const int answer = run.request.callback(run.request.callbackData, kind, &run.progress);
  run.progress.kind = 0;
  return answer;
}

// ---------------------------------------------------------------- copy

int FileOperationContext::CopyItem(Run& run, const DirEntryRefCountPtr& item,
                                   FileOperationPaths& paths) {
  if (paths.sourceFolder == paths.targetFolder) {
    // A copy onto its own folder gets a name of its own: "copy of", then numbered.
    std::string name = resources::LoadString(kStringCopyPrefix) + paths.name;
    const std::string numbered = resources::LoadString(kStringNumberedCopy);
    // Numbering starts at 2, since the unnumbered name counts as the first copy. The bound ends
    // the search even if the names never come free; a name still taken then meets the overwrite
    // question below.
    for (int n = 2; Exists(Join(paths.targetFolder, name)) && n < 100000; ++n)
      name = Format(numbered, n, paths.name);
    // Checked again because the added words can push a name that fitted over the limit.
    if (!FitsAsName(name)) return kFileOperationPathTooLong;
    paths.name = name;
    paths.target = Join(paths.targetFolder, name);
  }
  if (paths.target.size() >= kMaxTargetPath) return kFileOperationPathTooLong;
  int outcome = 0;
  if (!run.catalogOnly && item->IsFolder()) {
    // A folder that already exists at the target raises no question: the contents are merged into
    // it, and the questions come for the files inside.
    outcome = TransferFolder(run, item, paths.target);
  } else if (run.catalogOnly) {
    outcome = CopyFileItem(run, item, paths, false);
  } else {
    // Only an answer to replace the very name that was found taken overwrites; a fresh
    // target and a renamed one are put in place without replacing, so a name another program
    // took in the meantime comes back as a new question instead of being overwritten.
    bool replace = false;
    for (;;) {
      if (replace || !Exists(paths.target)) {
        outcome = CopyFileItem(run, item, paths, replace);
        if (replace || outcome != kFileOperationSystemError || run.progress.systemError != EEXIST)
          break;
        run.progress.systemError = 0;
        continue;  // taken since the check: ask about the name now standing there
      }
      if (!run.request.callback) {
        // Nobody can be asked whether to replace it: the item is passed over, and the run
        // says so instead of counting it as copied.
        run.leftOut = true;
        return kFileOperationCopySkipped;
      }
      // Kept before asking, since the callback may change paths.name through the progress record.
      // If "a.jpg" comes back unchanged, it is replaced; if it comes back as "b.jpg", replace
      // stays false and the loop checks whether that name is taken as well.
      const std::string taken = paths.name;
      switch (Ask(run, 1, -1)) {
        case -1:
          return kFileOperationCopySkipped;
        case 0:
          return kFileOperationCancelled;
        case 2:
          if (!FitsAsName(paths.name)) return kFileOperationPathTooLong;
          replace = paths.name == taken;
          paths.target = Join(paths.targetFolder, paths.name);
          continue;
        default:
          return 0;
      }
    }
  }
  // The members get catalog records under the new archive. The outcome is not used, because the
  // copied file stands whether or not the records could be made.
  if (outcome == 0 && !run.catalogOnly && item->IsArchive())
    CopyArchiveMembers(run, item, paths.target);
  return outcome;
}

// Copies one file and then its catalog record, and enters the target as created or replaced. In a
// catalog-only run the file part is left out and the target always counts as created.
int FileOperationContext::CopyFileItem(Run& run, const DirEntryRefCountPtr& item,
                                       const FileOperationPaths& paths, bool replace) {
  const bool existed = !run.catalogOnly && replace && Exists(paths.target);
  if (!run.catalogOnly) {
    // An archive that the hub holds open at the target is closed before its file is replaced, so
    // that it does not go on reading from contents that have changed.
    if (existed && hub_ && hub_->IsItemCached(paths.target))
      if (DirEntryRefCountPtr old = hub_->LookupItem(paths.target); old && old->IsArchive())
        if (FolderPtr archive = old->GetFolder(false, true)) archive->Close();
    CopyProgressData data{&run.request, &run.progress, false};
    const int error = platform::CopyFileContents(paths.source, paths.target, replace,
                                                 [&data](std::uint64_t done, std::uint64_t total) {
                                                   return CopyProgressThunk(done, total, data);
                                                 });
    if (error != 0) {
      run.progress.systemError = error;
      return kFileOperationSystemError;
    }
    // Only now that the new file stands does the old one's record go: a failed copy left the
    // file as it was, and its categories, captions and rating with it.
    if (existed) DropTarget(paths.target, false);
  }
  CopyRecord(item, paths.targetFolder, NameOf(paths.target), run.catalogOnly);
  (existed ? run.request.replacedTargets : run.request.createdTargets).push_back(paths.target);
  return 0;
}

// Gives the copy the catalog data of the original. It gives up quietly when there is no database,
// no folder record or no asset, or when either side is excluded; the file copy counts as done all
// the same.
void FileOperationContext::CopyRecord(const DirEntryRefCountPtr& item,
                                      const std::string& folderPath, const std::string& name,
                                      bool catalogOnly) {
  if (!hub_ || !item) return;
  CDatabaseSession* session = hub_->GetDatabase();
  if (!session) return;
  FolderPtr parent;
  // Here folderPath is the copied archive itself, so the folder that holds it is fetched first and
  // handed over as the parent.
  if (catalogOnly) parent = hub_->GetFolder(FolderOf(folderPath), nullptr, {});
  const FolderPtr folder = hub_->GetFolder(folderPath, nullptr, parent);
  if (!folder) return;
  std::int64_t folderId = 0, folderAssetId = 0;
  if (!folder->GetFolderRecord(folderId, folderAssetId, hub_, true) || folderId <= 0) return;
  if (folder->IsExcluded(hub_) || item->IsExcluded()) return;
  std::int64_t assetId = item->GetAssetId(1);
  if (assetId > 0) session->CopyAsset(assetId, folderId, name);
}

void FileOperationContext::DropTarget(const std::string& path, bool notify) {
  if (!hub_) return;
  if (DirEntryRefCountPtr old = hub_->LookupItem(path)) hub_->RemoveItem(old, true, notify);
}

// Appends the folder's entries to the list as items. False means they could not be read, which
// callers must keep apart from an empty folder that gives true and adds nothing.
bool FileOperationContext::ListFolder(const FolderPtr& folder, CDirRefTable& out) {
  if (!folder || !itemHub_) return false;
  // Every entry goes, hidden ones too: a copy of a folder is the whole folder.
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (!folder->EnumerateItems(records, lists, itemHub_, 0)) return false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The second list may be shorter than the first; the records beyond its end are passed on
    // without a partner.
    PidlHolder* list = i < lists.size() ? &lists[i] : nullptr;
    DirRefTableAdd(out, itemHub_->GetItemForAsset(std::move(records[i]), list, folder));
  }
  return true;
}

// Copies or moves a folder by its contents. It lists the source, makes the target if needed, and
// sends the entries through RunItems, where a subfolder can come back here. Copies of folders use
// it, and so do moves that a rename could not do.
int FileOperationContext::TransferFolder(Run& run, const DirEntryRefCountPtr& item,
                                         const std::string& target) {
  const FolderPtr source = item->GetFolder(false, false);
  if (!source) return kFileOperationFailed;
  // The source is read first: a folder that cannot be listed leaves no empty copy behind.
  CDirRefTable contents;
  if (!ListFolder(source, contents)) {
    // The listing gives no reason of its own, so access is tried to get one: if it is refused, its
    // errno is reported, otherwise EIO.
    run.progress.systemError = ::access(item->GetPath().c_str(), R_OK | X_OK) == 0 ? EIO : errno;
    return kFileOperationSystemError;
  }
  const bool existed = Exists(target);
  if (!existed && !run.catalogOnly) {
    std::error_code error;
    fs::create_directories(target, error);
    // Checked on disk as well, because create_directories reports no error when it finds the
    // folder already made.
    if (error || !IsDirectory(target)) return kFileOperationNoTargetFolder;
    run.request.createdTargets.push_back(target);
  }
  DirEntryRefCountPtr targetItem;
  if (hub_) {
    hub_->GetItem(targetItem, target, nullptr, {}, false, nullptr);
    CopyRecord(item, FolderOf(target), NameOf(target), false);
  }
  // The callback, its data and the flags are handed on, so inner items are asked about in the same
  // way. newName stays empty, which lets them keep their names. The targets made inside stay in
  // this request; the caller sees just the folder.
  FileOperationRequest sub;
  sub.ownerWindow = run.request.ownerWindow;
  sub.flags = run.request.flags;
  sub.operation = run.request.operation;
  sub.callback = run.request.callback;
  sub.callbackData = run.request.callbackData;
  sub.items = std::move(contents);
  const int outcome = RunItems(sub, target, run.catalogOnly);
  // What failed inside the folder is told with the folder's own request.
  for (FileOperationRequest::LeftItem& failure : sub.leftBehind)
    run.request.leftBehind.push_back(std::move(failure));
  if (run.request.operation == FileOperationKind::Move) {
    // A folder that still holds skipped files stays where it was.
    if (::rmdir(item->GetPath().c_str()) == 0 && hub_) hub_->RemoveItem(item, true, true);
  } else if (!existed && hub_ && targetItem && source->IsFolderValueUnset()) {
    if (FolderPtr copy = targetItem->GetFolder(false, false))
      copy->SetExcluded(copy, hub_, item->IsExcluded());
  }
  return outcome;
}

// Runs the members as a catalog-only copy with the archive's path as their folder: member "m.jpg"
// of "/b/set.zip" gets the path "/b/set.zip/m.jpg", which exists in the catalog and not on disk.
// No callback is set, so no questions or progress come from it.
int FileOperationContext::CopyArchiveMembers(Run& run, const DirEntryRefCountPtr& item,
                                             const std::string& target) {
  const FolderPtr archive = item->GetFolder(false, true);
  CDirRefTable members;
  if (!archive || !ListFolder(archive, members)) return kFileOperationFailed;
  FileOperationRequest sub;
  sub.ownerWindow = run.request.ownerWindow;
  sub.flags = run.request.flags;
  sub.operation = FileOperationKind::Copy;
  sub.items = std::move(members);
  return RunItems(sub, target, true);
}

// ---------------------------------------------------------------- move

int FileOperationContext::MoveItem(Run& run, const DirEntryRefCountPtr& item,
                                   FileOperationPaths& paths) {
  // The item is already where it should go; it leaves the list without counting as a failure.
  if (paths.sourceFolder == paths.targetFolder) return kFileOperationLeftOut;
  // Noted before anything is tried, since TransferFolder may make the folder and the question
  // could no longer be answered afterwards.
  const bool existed = Exists(paths.target);
  const int error = MoveFileItem(run, item, paths);
  if (error == 0) {
    run.request.createdTargets.push_back(paths.target);
    return 0;
  }
  // A folder rename fails when the target exists (EEXIST) or lies on another file system (EXDEV);
  // in both cases moving the contents can still work. After a cancel it must not be started.
  if (item->IsFolder() && error != ECANCELED) {
    const int outcome = TransferFolder(run, item, paths.target);
    // TransferFolder enters a folder it made itself, so the list is searched first to avoid naming
    // it twice.
    auto& created = run.request.createdTargets;
    if (existed)
      run.request.replacedTargets.push_back(paths.target);
    else if (std::find(created.begin(), created.end(), paths.target) == created.end())
      created.push_back(paths.target);
    return outcome;
  }
  if (error != EEXIST) {  // a name taken since the check is a question like any other
    run.progress.systemError = error;
    return kFileOperationSystemError;
  }
  // Nobody can be asked, so the existing target is kept, the item stays in its place, and leftOut
  // makes this the run's result.
  if (!run.request.callback) {
    run.leftOut = true;
    return kFileOperationMoveSkipped;
  }
  for (;;) {
    const std::string taken = paths.name;
    switch (Ask(run, 1, -1)) {
      case 0:
        return kFileOperationCancelled;
      case 2: {
        if (!FitsAsName(paths.name)) return kFileOperationPathTooLong;
        paths.target = Join(paths.targetFolder, paths.name);
        // An unchanged name is consent to replace what stands there; a changed one is tried as a
        // fresh target.
        if (paths.name == taken) {
          const int outcome = ReplaceAndMove(run, item, paths, error);
          if (outcome == 0) run.request.replacedTargets.push_back(paths.target);
          return outcome;
        }
        // A new name never replaces: taken meanwhile, it is asked about again.
        const int moved = MoveFileItem(run, item, paths);
        if (moved == 0) {
          run.request.createdTargets.push_back(paths.target);
          return 0;
        }
        if (moved != EEXIST) {
          run.progress.systemError = moved;
          return kFileOperationSystemError;
        }
        continue;
      }
      default:
        return kFileOperationMoveSkipped;
    }
  }
}

// Moves one item without replacing anything and returns 0 or an errno value, which MoveItem turns
// into a question, a transfer by contents or a failure. The catalog is changed after the file has
// moved, so a failed move leaves the records as they were.
int FileOperationContext::MoveFileItem(Run& run, const DirEntryRefCountPtr& item,
                                       const FileOperationPaths& paths) {
  // What the catalog knows of the item is read before the item leaves its path.
  const bool excluded = hub_ && item->IsExcluded();
  const std::int64_t assetId = hub_ && !excluded ? item->GetAssetId(1) : 0;
  const bool isFolder = item->IsFolder(true);
  const bool isArchive = item->IsArchive();
  std::int64_t treeId = 0;
  FolderPtr own = isFolder ? item->GetFolder(false, true) : FolderPtr();
  if (hub_ && own) {
    std::int64_t ownAsset = 0;
    own->GetFolderRecord(treeId, ownAsset, hub_, false);
    // Closed before its file is renamed, but after its folder id has been read.
    if (isArchive) own->Close();
  }
  int error = platform::RenameNoReplace(paths.source, paths.target);
  // EXDEV means that source and target are on different file systems, where a rename is
  // impossible. A file is copied and its source deleted; a folder goes back to MoveItem with the
  // error and is moved by its contents.
  if (error == EXDEV && !item->IsFolder()) {
    CopyProgressData data{&run.request, &run.progress, false};
    error = platform::CopyFileContents(paths.source, paths.target, false,
                                       [&data](std::uint64_t done, std::uint64_t total) {
                                         return CopyProgressThunk(done, total, data);
                                       });
    if (error == 0 && ::unlink(paths.source.c_str()) != 0) {
      error = errno;
      ::unlink(paths.target.c_str());  // one file in one place, as before the move
    }
  }
  if (error != 0 || !hub_) return error;
  CDatabaseSession* session = hub_->GetDatabase();
  const std::string oldName = NameOf(item->GetPath());
  const std::string newName = NameOf(paths.target);
  // The records are renamed when the move also changed the name, as with "/a/x.jpg" going to
  // "/b/y.jpg". An archive has a folder record besides its asset, and both must carry the new
  // name.
  if (session && !excluded && newName != oldName && assetId > 0) {
    session->RenameAsset(assetId, newName);
    if (isArchive && treeId > 0) session->RenameFolder(treeId, newName);
  }
  const FolderPtr targetFolder = hub_->GetFolder(paths.targetFolder, nullptr, {});
  std::int64_t targetId = 0, targetAsset = 0, rootId = 0;
  if (session && targetFolder && targetFolder->GetFolderRecord(targetId, targetAsset, hub_, true) &&
      targetId > 0) {
    targetFolder->GetDatabaseId(&rootId, hub_);
    // A folder or archive takes its whole tree of records along, so what is stored for its
    // contents stays attached.
    if (treeId > 0) session->MoveFolderTree(treeId, rootId, targetId);
    if (!excluded && assetId > 0) {
      // In an excluded folder the catalog keeps no entry for the item, so its asset is deleted
      // rather than moved.
      if (!targetFolder->IsExcluded(hub_))
        session->SetAssetFolder(assetId, targetId);
      else
        session->DeleteAsset(assetId);
    }
  }
  // The item left its path: the hub forgets it (and everything below a folder) so that the
  // next look at either path finds what is there now, and the window drops it from view.
  hub_->RemoveItem(item, false, true);
  return 0;
}

// Called once the user agreed to replace the target; keptError is the error of the first attempt,
// and anything but EEXIST is reported as it is.
int FileOperationContext::ReplaceAndMove(Run& run, const DirEntryRefCountPtr& item,
                                         const FileOperationPaths& paths, int keptError) {
  if (keptError != EEXIST) {
    run.progress.systemError = keptError;
    return kFileOperationSystemError;
  }
  DirEntryRefCountPtr old = hub_ ? hub_->LookupItem(paths.target) : DirEntryRefCountPtr();
  if (old && old->IsFolder(true))
    if (FolderPtr folder = old->GetFolder(false, true)) folder->Close();
  // unlink refuses a folder, so a file cannot take the place of a whole folder here; the refusal
  // is reported as a system error.
  if (::unlink(paths.target.c_str()) != 0) {
    run.progress.systemError = errno;
    return kFileOperationSystemError;
  }
  // The old record goes before the move, so that the moved item does not meet another record under
  // the same folder and name.
  if (old && !old->IsExcluded()) hub_->RemoveItem(old, true, true);
  // This move does not replace either: a name taken again since the unlink comes back as a
  // failure, not as a new question.
  const int error = MoveFileItem(run, item, paths);
  if (error == 0) return 0;
  run.progress.systemError = error;
  return kFileOperationSystemError;
}

// ---------------------------------------------------------------- shortcuts

int FileOperationContext::CreateShortcutItem(Run& run, const DirEntryRefCountPtr& item,
                                             FileOperationPaths& paths) {
  if (!item) return kFileOperationNoItem;
  std::string linked = item->GetPath();
  // An item without a path of its own is linked through the folder it came from.
  if (linked.empty()) linked = paths.sourceFolder;
  if (paths.name.empty()) {
    // The top of the file system has no name of its own.
    paths.name = LinkName(linked == "/" ? std::string("root") : NameOf(linked));
  }
  // Built again because the name may just have been made up: for "/" it is "root.lnk", and
  // BuildPaths had no name to join.
  paths.target = Join(paths.targetFolder, paths.name);
  if (Exists(paths.target)) {
    // With several items an existing link is left alone and no question comes up. For a single
    // item the user is asked in a message box, not through the request's callback.
    if (run.request.items.size() > 1) return kFileOperationLeftOut;
    const int answer = ui::MessageBoxByHandle(
        run.request.ownerWindow, resources::LoadString(kStringOverwriteQuestion),
        resources::LoadString(kStringApplicationName), ui::MB_YESNO | ui::MB_ICONWARNING);
    if (answer != ui::IDYES) return kFileOperationCopySkipped;
    DropTarget(paths.target, true);
    ::unlink(paths.target.c_str());
    if (foundation::CreateShellLinkFromPath(linked, paths.target, nullptr) < 0) {
      run.progress.systemError = errno ? errno : EIO;
      return kFileOperationSystemError;
    }
    run.request.replacedTargets.push_back(paths.target);
    return kFileOperationLeftOut;
  }
  // Cleared so that a value left by an earlier call is not reported as the reason; if the failing
  // call sets none, EIO is used.
  errno = 0;
  if (foundation::CreateShellLinkFromPath(linked, paths.target, nullptr) < 0) {
    run.progress.systemError = errno ? errno : EIO;
    return kFileOperationSystemError;
  }
  run.request.createdTargets.push_back(paths.target);
  return 0;
}
