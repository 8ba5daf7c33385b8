/*
 * Keeps the books of a batch run, from choosing the output folder to reporting which files were
 * skipped. SetItems or UseSourcePaths sizes one slot of result lines per file before the work
 * starts; workers then look up their file by index, settle the target through ChooseTarget and add
 * messages to their slot under linesLock_. Once the files are done, CollectResultLines merges the
 * slots into ResultLines, and StartPendingScans hands the queued rescans to the window in one
 * call. The free functions at the end derive output paths, read the stored folder and recognise
 * optical discs.
 */
#include "batch/batch_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "batch/batch_run.h"
#include "batch/existing_target.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "foundation/registry/reg_key.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "plugins/image/file_replace.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace batch {

namespace {

constexpr UINT kStringNoFolder = 4017;
constexpr UINT kStringCreateFolder = 4018;
constexpr UINT kStringFolderNotWritable = 4019;
// Compared with the f_type that statfs reports, in IsOnCDROM.
constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

// Replaces the first "%s" by plain text splicing, so a '%' inside the path is harmless. With "Make
// %s?" and "/out", `at` is 5 and the tail starts at 7, giving "Make /out?". A text without the
// marker comes back unchanged.
std::string WithPath(UINT id, const std::string& path) {
  const std::string format = resources::LoadString(id);
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + path + format.substr(at + 2);
}

// A file can be made and removed again in the folder.
bool FolderTakesFiles(const std::string& folder) {
  const std::string probe = plugins::MakeTempNameBeside(folder + "/x", "zav");
  if (probe.empty()) return false;
  // O_EXCL refuses a name that already exists, so the unlink below can only remove the file made
  // here. Really creating one also catches a read-only mount, which permission bits would not
  // show.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

// Without an owner there is no Data either; the methods that use the two pointers test them first.
BatchTool::BatchTool(IBrowser* owner, std::list<std::string>* changedFiles,
                     std::list<std::string>* newFiles, std::list<std::string>* removedFiles,
                     std::string helpFile)
    : ChangedFiles(changedFiles),
      NewFiles(newFiles),
      RemovedFiles(removedFiles),
      HelpFile(std::move(helpFile)),
      Owner(owner),
      Data(owner ? owner->GetDataManager() : nullptr) {}

BatchTool::~BatchTool() = default;

// The table is borrowed, not copied, so it must outlive its use here. Resizing the slots discards
// lines not yet collected.
void BatchTool::SetItems(const CDirRefTable* items) {
  items_ = items;
  std::lock_guard lock(linesLock_);
  itemLines_.assign(items ? items->size() : 0, {});
}

void BatchTool::ReserveLines(int count) {
  std::lock_guard lock(linesLock_);
  itemLines_.assign(std::size_t(count > 0 ? count : 0), {});
}

int BatchTool::GetItemCount() const {
  return items_ ? int(items_->size()) : 0;
}

// A null table or an index out of range yields an empty pointer, which callers must test for.
DirEntryRefCountPtr BatchTool::GetItem(int index) const {
  if (!items_ || index < 0 || index >= int(items_->size())) return {};
  return (*items_)[std::size_t(index)];
}

void BatchTool::AddResultLine(int index, const std::string& path, const std::string& message) {
  std::string line = GetFileNamePart(path) + " : " + message;
  std::lock_guard lock(linesLock_);
  // A message that belongs to no slot goes straight into ResultLines, and so stands ahead of the
  // per-item lines collected later.
  if (index < 0 || index >= int(itemLines_.size())) {
    ResultLines.push_back(std::move(line));
    return;
  }
  itemLines_[std::size_t(index)].push_back(std::move(line));
}

void BatchTool::CollectResultLines() {
  std::lock_guard lock(linesLock_);
  for (std::vector<std::string>& lines : itemLines_) {
    for (std::string& line : lines) ResultLines.push_back(std::move(line));
    // The slots stay but are emptied, so a second call adds nothing twice and later lines still
    // find their place.
    lines.clear();
  }
}

bool BatchTool::HasResultLines() const {
  std::lock_guard lock(linesLock_);
  if (!ResultLines.empty()) return true;
  for (const std::vector<std::string>& lines : itemLines_)
    if (!lines.empty()) return true;
  return false;
}

void BatchTool::RegisterChangedFile(const DirEntryRefCountPtr& item, bool refreshThumbnail,
                                    bool rescan) {
  if (!item) return;
  if (refreshThumbnail) item->InvalidateThumbnail(item);
  if (rescan) {
    // pendingScans_ has no lock, unlike the result lines, so workers must reach this through a
    // step posted to the user-interface thread.
    pendingScans_.push_back(item);
    return;
  }
  CBrowseAndScanManager* jobs = Data ? Data->GetBrowseAndScanManager() : nullptr;
  if (!jobs) return;
  CBrowseParam browse;
  browse.kind = CBrowseParam::kCatalogFolders;
  browse.items = CDirRefTable{item};
  CScanParam scan;
  jobs->CatalogFoldersNow(browse, scan, nullptr);
}

void BatchTool::StartPendingScans() {
  if (pendingScans_.empty()) return;
  CDirRefTable items;
  // The swap empties the queue before the window is called, so a repeated call finds nothing left
  // to scan.
  items.swap(pendingScans_);
  // The window fills the scan request from its own file-list options.
  if (Owner) Owner->ScanItems(std::move(items), 1);
}

bool BatchTool::ValidateOutputFolder(QWidget* owner, std::string& path,
                                     const std::string& baseFolder) {
  if (path.empty()) {
    ui::MessageBox(owner, kStringNoFolder, 0, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  namespace fs = std::filesystem;
  fs::path folder(path);
  if (folder.is_relative()) folder = fs::path(baseFolder.empty() ? "/" : baseFolder) / folder;
  // Resolves "." and ".." as text, without following links: "../out" below "/photos/a" becomes
  // "/photos/out". The caller's string is changed even if a later check fails.
  path = folder.lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();

  std::error_code error;
  if (!fs::exists(path, error)) {
    if (ui::MessageBox(owner, WithPath(kStringCreateFolder, path), {},
                       ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
      return false;
    // create_directories also returns false when it made nothing, so a folder that appeared in the
    // meantime is accepted by the second test.
    if (!fs::create_directories(path, error) && !fs::is_directory(path, error)) {
      ui::MessageBox(owner, WithPath(kStringFolderNotWritable, path), {},
                     ui::MB_OK | ui::MB_ICONWARNING);
      return false;
    }
    // A folder made just now is catalogued at once and, if its parent item is known, added beneath
    // it in the window.
    if (Data) {
      if (DirEntryRefCountPtr item = Data->GetItem(path)) {
        RegisterChangedFile(item, false, false);
        DirEntryRefCountPtr parent;
        if (Owner && item->GetParentItem(parent) && parent)
          Owner->AddItemsToScope(parent, CDirRefTable{item}, 0);
      }
    }
  }
  // An ordinary file of this name passes the existence test above but is refused here, since
  // nothing can be created below it.
  if (!FolderTakesFiles(path)) {
    ui::MessageBox(owner, WithPath(kStringFolderNotWritable, path), {},
                   ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  return true;
}

std::string BatchTool::SelectionFolder() const {
  const DirEntryRefCountPtr first = GetItem(0);
  if (!first) return {};
  std::string local;
  if (!first->GetLocalPath(local, false, nullptr, 0)) return {};
  return GetFolderOfPath(local);
}

std::string BatchTool::RunOutputFolder(int fileOutput, const std::string& folder) const {
  // With 2, "out" and a selection in "/photos" the result is "/photos/out"; an empty or absolute
  // folder is returned untouched.
  if (fileOutput != 2 || folder.empty() || folder.front() == '/') return folder;
  const std::string base = SelectionFolder();
  return (base.empty() ? std::string("/") : base + "/") + folder;
}

// An entry without an item keeps an empty string, so indexes still match those of the items.
void BatchTool::TakeSourcePaths() {
  sourcePaths_.assign(std::size_t(GetItemCount()), {});
  for (int i = 0; i < GetItemCount(); ++i)
    if (DirEntryRefCountPtr item = GetItem(i))
      item->GetLocalPath(sourcePaths_[std::size_t(i)], true, nullptr, 0);
}

void BatchTool::UseSourcePaths(std::vector<std::string> paths) {
  sourcePaths_ = std::move(paths);
  ReserveLines(int(sourcePaths_.size()));
}

// The reference points into the list, or to a static empty string for a bad index; replacing the
// list invalidates the former.
const std::string& BatchTool::SourcePathOf(int index) const {
  static const std::string none;
  return index >= 0 && index < int(sourcePaths_.size()) ? sourcePaths_[std::size_t(index)] : none;
}

int BatchTool::SourceCount() const {
  return GetItemCount() > 0 ? GetItemCount() : int(sourcePaths_.size());
}

int BatchTool::Ask(ConfirmAllRequest& request, BatchRun* run) {
  QWidget* owner = PromptOwner;
  const auto question = [&request, owner] {
    ConfirmAllPrompt(request, owner);
    return request.answer;
  };
  // Capturing the request by reference works because BatchRun::Ask blocks until the question is
  // answered. A cancelled run answers kAnswerNo without showing the prompt.
  return run ? run->Ask(question, kAnswerNo) : question();
}

bool BatchTool::ChooseTarget(int index, const std::string& source, int fileOutput,
                             std::string& target, ResolvedTarget& resolved,
                             ExistingTargetRule& rule, ReadOnlyQuestion& readOnly, BatchRun* run,
                             const std::string& skippedText, const std::string& readOnlyText) {
  // The rule and the question are shared by every worker; each asks through its own run.
  const auto ask = [this, run](ConfirmAllRequest& r) { return Ask(r, run); };
  if (fileOutput == 1 || fileOutput == 2) {
    resolved = ResolveExistingTarget(target, rule, ask);
    if (!resolved.write && !skippedText.empty()) AddResultLine(index, source, skippedText);
    return resolved.write;
  }
  resolved.existed = true;
  struct stat info {};
  // Asks only when no write bit is set for anyone: mode 0444 asks, 0644 does not. If stat fails,
  // no question is asked and the file counts as writable.
  if (::stat(source.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 &&
      !readOnly.Confirm(source, ask)) {
    if (!readOnlyText.empty()) AddResultLine(index, source, readOnlyText);
    return false;
  }
  return true;
}

std::string ToolOutputPath(const std::string& source, int fileOutput, const std::string& suffix,
                           const std::string& folder) {
  switch (fileOutput) {
    case 0:
      return source;
    case 1: {
      const std::size_t slash = source.find_last_of('/');
      const std::size_t dot = source.find_last_of('.');
      // The dot must lie at least two places after the slash to start an extension. "/a/photo.jpg"
      // with suffix "r" has slash 2 and dot 8, giving "/a/photo_r.jpg"; "/a/.cfg" has dot 3, below
      // 4, giving "/a/.cfg_r". A dot in a folder name is ruled out the same way.
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2))
        return source + "_" + suffix;
      return source.substr(0, dot) + "_" + suffix + source.substr(dot);
    }
    default:
      return (folder.empty() || folder.back() == '/' ? folder : folder + "/") +
             GetFileNamePart(source);
  }
}

std::string ReadOutputFolder(const foundation::RegKey& key, const char* name,
                             const std::string& defaultFolder) {
  DWORD size = 0;
  std::unique_ptr<BYTE[]> folder = key.GetString(name, &size);
  // strnlen stops at `size`, so a value stored without a closing NUL is not read past its end.
  const std::string stored =
      folder && size > 0 ? std::string(reinterpret_cast<const char*>(folder.get()),
                                       strnlen(reinterpret_cast<const char*>(folder.get()), size))
                         : std::string();
  return stored.empty() ? defaultFolder : stored;
}

std::string GetFileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/" and a bare name gives "."; both "/" and "." map to themselves,
// which IsOnCDROM relies on to stop climbing.
std::string GetFolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsOnCDROM(const std::string& path) {
  struct statfs info {};
  std::string probe = path;
  // The target may not exist yet: its folder tells the file system.
  while (!probe.empty() && ::statfs(probe.c_str(), &info) != 0) {
    const std::string parent = GetFolderOfPath(probe);
    // The top was reached without an answer from statfs, so the climb ends instead of looping
    // forever.
    if (parent == probe) return false;
    probe = parent;
  }
  if (probe.empty()) return false;
  return long(info.f_type) == kIso9660Magic || long(info.f_type) == kUdfMagic;
}

}  // namespace batch
