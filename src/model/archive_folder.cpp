#include "model/archive_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QIcon>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "model/archive_image_source.h"
#include "model/dir_entry.h"
#include "model/item_images_icons.h"
#include "platform/folders.h"
#include "platform/member_path.h"
#include "platform/text_case.h"
#include "plugins/archive_session.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "ui/ui_thread.h"

using catalog::CDBAssetRec;

// ---------------------------------------------------------------- the shared contents

struct ArchiveContents {
  // Recursive and timed: the GUI thread waits for it while answering queued password
  // questions of the worker that holds it (see LockPumping).
  std::recursive_mutex lock;
  std::string archivePath;
  int passwordIndex = -1;
  std::unique_ptr<plugins::ArchiveSession> session;
  // The members in name order: their index in the session's list, their name ('\'
  // separators, a trailing one removed) and whether they are directories.
  std::vector<std::size_t> order;
  std::vector<std::string> names;
  std::vector<bool> directories;
  std::vector<std::uint8_t> marks;
  // Per member: the file this process wrote for it (empty when none). Only these files are
  // ever reused or deleted.
  std::vector<std::string> extracted;
  // One folder of this archive below the user's private temporary folder, made on the first
  // extraction; every member file lies below it.
  std::string privateFolder;
  // The temporary copy of a nested archive, deleted when its own folder closes.
  std::string temporaryArchive;
  // The archive file got a new name: the next use opens it there.
  bool reopen = false;
};

namespace {

using Clock = std::chrono::steady_clock;

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Takes a lock that a worker may hold while it waits for the GUI thread to answer a
// password question: the GUI thread keeps delivering its queued calls while it waits, so
// that the question is answered and the worker lets go.
// It polls with a plain try_lock rather than a timed wait, which the thread checker cannot
// follow (it would report the later unlock as one of a mutex never locked).
std::unique_lock<std::recursive_mutex> LockPumping(std::recursive_mutex& mutex) {
  std::unique_lock lock(mutex, std::defer_lock);
  if (!OnGuiThread()) {
    lock.lock();
    return lock;
  }
  while (!lock.try_lock()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return lock;
}

// Runs `ask` on the GUI thread and waits for its answer; a worker whose program is closing
// gets `fallback`.
template <class Result, class Ask>
Result OnGui(Ask ask, Result fallback) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return ask();
  auto answer = std::make_shared<std::promise<Result>>();
  std::future<Result> future = answer->get_future();
  ui::PostToUiThread([answer, ask] { answer->set_value(ask()); });
  while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    if (QCoreApplication::closingDown()) return fallback;
  return future.get();
}

struct ContentsCache {
  std::recursive_mutex lock;
  std::map<std::string, std::shared_ptr<ArchiveContents>> entries;
};
ContentsCache& Cache() {
  static auto* cache = new ContentsCache;  // lives until the program ends
  return *cache;
}

std::string ToBackslashes(std::string text) {
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

std::string ToSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

std::string LastPart(const std::string& path, char separator) {
  const std::size_t at = path.find_last_of(separator);
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool LessNoCase(const std::string& a, const std::string& b) {
  return platform::FoldCase(a) < platform::FoldCase(b);
}

plugins::PlugInManager* Manager() {
  return plugins::Image::GetPlugInManager();
}

// The password question of one archive, as the archive session asks it: a stored password
// is given without asking; a wrong one is forgotten and the retry question asked first; a
// cancelled question marks the archive, which is not asked again until it is listed anew.
plugins::PasswordPrompt MakePrompt(int index, bool mayAsk) {
  return [index, mayAsk](const std::string& member, bool wrong, std::string& password) {
    auto& cache = CArchiveFolder::CPasswordCache::Instance();
    if (wrong) {
      cache.ForgetPassword(index);
      if (!mayAsk || cache.IsCancelled(index)) return false;
      const bool retry = OnGui(
          [] {
            const auto& ask = ArchivePromptSlot().askRetry;
            return ask ? ask() : false;
          },
          false);
      if (!retry) {
        cache.SetCancelled(index, true);
        return false;
      }
    }
    if (cache.GetPassword(index, password)) return true;
    if (!mayAsk || cache.IsCancelled(index)) return false;
    std::string shown = member;
    // The archive's own question shows the archive's path.
    if (shown.empty()) shown = cache.PathOf(index);
    // Asked without the password lock: the dialog may stay open for long.
    std::string given;
    const bool ok = OnGui(
        [&] {
          const auto& ask = ArchivePromptSlot().askPassword;
          return ask ? ask(shown, given) : false;
        },
        false);
    if (!ok || given.empty()) {
      cache.SetCancelled(index, true);
      return false;
    }
    cache.SetPassword(index, given);
    password = std::move(given);
    return true;
  };
}

// Opens the archive into `contents` (its path and password index set). False when no
// plug-in reads it or it does not open.
bool OpenContents(ArchiveContents& contents, bool askPassword) {
  plugins::PlugInManager* manager = Manager();
  plugins::AM_PlugIn* plugIn =
      manager ? manager->FindArchiveHandler(contents.archivePath.c_str()) : nullptr;
  if (!plugIn) return false;
  auto session = std::make_unique<plugins::ArchiveSession>(plugIn);
  if (session->Open(contents.archivePath, MakePrompt(contents.passwordIndex, askPassword)) != 0)
    return false;
  const auto& members = session->Members();
  std::vector<std::size_t> order(members.size());
  std::vector<std::string> names(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    order[i] = i;
    names[i] = plugins::ArchiveSession::NameOf(members[i]);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return LessNoCase(names[a], names[b]); });
  contents.order = order;
  contents.names.clear();
  contents.directories.clear();
  for (std::size_t i : order) {
    std::string name = names[i];
    // A trailing backslash makes a directory even without the attribute.
    const bool directory = (members[i].flags & AMP_FILE_FOLDER) || name.ends_with('\\');
    while (name.ends_with('\\')) name.pop_back();
    contents.names.push_back(std::move(name));
    contents.directories.push_back(directory);
  }
  // A renamed archive keeps what it extracted when it still lists the same members.
  if (contents.marks.size() != order.size()) {
    contents.marks.assign(order.size(), CArchiveFolder::kNotExtracted);
    contents.extracted.assign(order.size(), {});
  }
  contents.session = std::move(session);
  contents.reopen = false;
  return true;
}

const AMP_FileInfoS& MemberAt(const ArchiveContents& contents, std::size_t member) {
  return contents.session->Members()[contents.order[member]];
}

// Deletes the files this process extracted and marked temporary, then the empty folders of
// the archive's private folder (a kept member keeps its folders).
void RemoveExtracted(ArchiveContents& contents) {
  for (std::size_t i = 0; i < contents.marks.size(); ++i) {
    if (contents.marks[i] == CArchiveFolder::kExtractedTemporary && !contents.extracted[i].empty())
      ::unlink(contents.extracted[i].c_str());
    if (contents.marks[i] != CArchiveFolder::kExtractedKept) contents.extracted[i].clear();
    if (contents.marks[i] == CArchiveFolder::kExtractedTemporary)
      contents.marks[i] = CArchiveFolder::kNotExtracted;
  }
  if (contents.privateFolder.empty()) return;
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> folders;
  for (fs::recursive_directory_iterator it(contents.privateFolder, error), end; !error && it != end;
       it.increment(error))
    if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path());
  // Deepest first; a folder that still holds something stays.
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    return a.native().size() > b.native().size();
  });
  for (const fs::path& folder : folders) ::rmdir(folder.c_str());
  if (::rmdir(contents.privateFolder.c_str()) == 0) contents.privateFolder.clear();
}

void CloseOpenContents(ArchiveContents& contents) {
  // Plug-ins already taken down took their archives with them: nothing is left to close.
  if (contents.session && !Manager()) (void)contents.session.release();
  if (contents.session) contents.session->Close();
  RemoveExtracted(contents);
  if (!contents.temporaryArchive.empty()) ::unlink(contents.temporaryArchive.c_str());
}

// The private folder of the archive, made on first use: a fresh folder below the user's
// private temporary folder (mode 0700), so nothing another process planted is ever there.
bool EnsurePrivateFolder(ArchiveContents& contents) {
  if (!contents.privateFolder.empty()) return true;
  std::string pattern = platform::GetTempPath() + "arc-XXXXXX";
  if (!::mkdtemp(pattern.data())) return false;
  contents.privateFolder = pattern;
  return true;
}

bool IsExtractedFile(const std::string& path, const AMP_FileInfoS& member) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         std::uint64_t(st.st_size) == member.size;
}

bool ExtractOne(ArchiveContents& contents, std::size_t member, std::string& out, int flags,
                const plugins::ArchiveProgress& progress = nullptr) {
  const AMP_FileInfoS& info = MemberAt(contents, member);
  // Only a file this process wrote for the member is used again, never one found there.
  if (!contents.extracted[member].empty() && IsExtractedFile(contents.extracted[member], info)) {
    out = contents.extracted[member];
    if (flags & CArchiveFolder::kExtractKeep)
      contents.marks[member] = CArchiveFolder::kExtractedKept;
    return true;
  }
  if (!EnsurePrivateFolder(contents)) return false;
  AMP_FileInfoS request = info;
  if (contents.directories[member]) request.flags |= AMP_FILE_FOLDER;
  std::string written;
  if (contents.session->ExtractToFolder(request, contents.privateFolder, &written, progress) != 0)
    return false;
  if (!(request.flags & AMP_FILE_FOLDER)) {
    contents.extracted[member] = written;
    out = written;
  } else {
    const auto relative = platform::SafeMemberPath(contents.names[member]);
    if (!relative) return false;
    out = contents.privateFolder + "/" + *relative;
  }
  contents.marks[member] = (flags & CArchiveFolder::kExtractKeep)
                               ? CArchiveFolder::kExtractedKept
                               : CArchiveFolder::kExtractedTemporary;
  return true;
}

// Extracts a member; a directory brings every non-empty member below it.
bool ExtractLocked(ArchiveContents& contents, std::size_t member, std::string& out, int flags,
                   const plugins::ArchiveProgress& progress = nullptr) {
  if (!contents.session || !contents.session->IsOpen() || member >= contents.names.size())
    return false;
  const std::string& name = contents.names[member];
  if (!platform::SafeMemberPath(name)) return false;  // refused: nothing is written
  if ((flags & CArchiveFolder::kExtractPathOnly) && !(flags & CArchiveFolder::kExtractForce)) {
    if (!contents.extracted[member].empty()) {
      out = contents.extracted[member];
      return true;
    }
    // The place it would get; nothing is made.
    out = contents.privateFolder.empty()
              ? std::string()
              : contents.privateFolder + "/" + *platform::SafeMemberPath(name);
    return true;
  }
  if (!ExtractOne(contents, member, out, flags, progress)) return false;
  if (!contents.directories[member]) return true;
  const std::string prefix = platform::FoldCase(name + "\\");
  for (std::size_t i = 0; i < contents.names.size(); ++i) {
    if (contents.directories[i] || MemberAt(contents, i).size == 0) continue;
    if (!platform::FoldCase(contents.names[i]).starts_with(prefix)) continue;
    std::string file;
    if (!ExtractOne(contents, i, file, flags, progress)) return false;
  }
  return true;
}

// The next component of `name` below `inner` when the member lies below the folder of that
// inner path in a sub-folder ("" otherwise).
std::string SubfolderBelow(const std::string& name, bool directory, const std::string& inner) {
  const std::size_t slash = name.find_last_of('\\');
  const std::string folderPart = slash == std::string::npos ? std::string() : name.substr(0, slash);
  // Letter case does not part folders: "Sub\x" and "SUB\y" lie in one.
  if (platform::EqualsNoCase(folderPart, inner) && !directory) return {};
  std::size_t start = 0;
  if (!inner.empty()) {
    if (name.size() <= inner.size() || name[inner.size()] != '\\' ||
        !platform::EqualsNoCase(std::string_view(name).substr(0, inner.size()), inner))
      return {};
    start = inner.size() + 1;
  }
  const std::size_t end = name.find('\\', start);
  std::string component =
      name.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // A hostile name's "." and ".." would lead out of the archive: no folder of that name.
  if (component == "." || component == "..") return {};
  return component;
}

// The index of the member (in name order) whose path, without a trailing '\', equals
// `inner` without case; -1 when none.
int FindMember(const ArchiveContents& contents, const std::string& inner) {
  const std::string wanted = platform::FoldCase(inner);
  const auto at =
      std::lower_bound(contents.names.begin(), contents.names.end(), inner,
                       [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
  for (auto it = at; it != contents.names.end(); ++it) {
    if (platform::FoldCase(*it) != wanted) break;
    return int(it - contents.names.begin());
  }
  return -1;
}

}  // namespace

ArchivePrompts& ArchivePromptSlot() {
  static ArchivePrompts prompts;
  return prompts;
}

// ---------------------------------------------------------------- the password cache

CArchiveFolder::CPasswordCache& CArchiveFolder::CPasswordCache::Instance() {
  static auto* cache = new CPasswordCache;  // lives until the program ends
  return *cache;
}

int CArchiveFolder::CPasswordCache::FindOrAdd(const std::string& archivePath) {
  std::lock_guard lock(lock_);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (platform::EqualsNoCase(entries_[i].archivePath, archivePath)) return int(i);
  entries_.push_back(Info{archivePath, {}, false});
  return int(entries_.size() - 1);
}

void CArchiveFolder::CPasswordCache::ForgetPassword(int index) {
  std::lock_guard lock(lock_);
  if (index < 0 || std::size_t(index) >= entries_.size()) return;
  std::string& password = entries_[std::size_t(index)].password;
  std::fill(password.begin(), password.end(), '\0');
  password.clear();
}

bool CArchiveFolder::CPasswordCache::GetPassword(int index, std::string& out) {
  std::lock_guard lock(lock_);
  if (index < 0 || std::size_t(index) >= entries_.size()) return false;
  out = entries_[std::size_t(index)].password;
  return !out.empty();
}

void CArchiveFolder::CPasswordCache::SetPassword(int index, const std::string& password) {
  std::lock_guard lock(lock_);
  if (index >= 0 && std::size_t(index) < entries_.size())
    entries_[std::size_t(index)].password = password;
}

bool CArchiveFolder::CPasswordCache::IsCancelled(int index) {
  std::lock_guard lock(lock_);
  return index >= 0 && std::size_t(index) < entries_.size() &&
         entries_[std::size_t(index)].cancelled;
}

void CArchiveFolder::CPasswordCache::SetCancelled(int index, bool cancelled) {
  std::lock_guard lock(lock_);
  if (index >= 0 && std::size_t(index) < entries_.size())
    entries_[std::size_t(index)].cancelled = cancelled;
}

std::string CArchiveFolder::CPasswordCache::PathOf(int index) {
  std::lock_guard lock(lock_);
  if (index < 0 || std::size_t(index) >= entries_.size()) return {};
  return entries_[std::size_t(index)].archivePath;
}

// ---------------------------------------------------------------- the folder

CArchiveFolder::CArchiveFolder(FolderPtr parent, const std::string& path)
    : CVirtualFolder(parent, path, path, kArchiveFolder) {
  SetDisplayName(LastPart(path, '/'));
  auto* above = dynamic_cast<CArchiveFolder*>(parent.get());
  plugins::PlugInManager* manager = Manager();
  if (above && manager && manager->IsArchiveFile(path)) {
    // An archive inside the archive: its member goes to a temporary file, which is this
    // archive's file.
    std::string file;
    if (!above->GetLocalPath(path, file, true, nullptr, 0)) file.clear();
    archiveFilePath_ = file;
    topPath_ = path;
    nested_ = true;
    std::lock_guard lock(above->placeLock_);
    plugIn_ = above->plugIn_;
  } else if (above) {
    archiveFilePath_ = above->GetArchiveFilePath();
    {
      std::lock_guard lock(above->placeLock_);
      topPath_ = above->topPath_;
      nested_ = above->nested_;
      plugIn_ = above->plugIn_;
    }
    archiveTop_ = false;
    ComputeInnerPath(path, innerPath_);
  } else {
    archiveFilePath_ = path;
    topPath_ = path;
  }
}

CArchiveFolder::~CArchiveFolder() {
  Close();
}

std::string CArchiveFolder::GetArchiveFilePath() const {
  std::lock_guard lock(placeLock_);
  return archiveFilePath_;
}

std::string CArchiveFolder::GetInnerPath() const {
  std::lock_guard lock(placeLock_);
  return innerPath_;
}

bool CArchiveFolder::ComputeInnerPath(const std::string& fullPath, std::string& inner) const {
  // The inside of the archive starts below the path of the archive's own folder (the file's
  // name alone could occur earlier in the path).
  std::string top;
  {
    std::lock_guard lock(placeLock_);
    top = topPath_;
  }
  inner.clear();
  if (fullPath == top) return true;
  if (top.empty() || !fullPath.starts_with(top) || fullPath[top.size()] != '/') return false;
  inner = ToBackslashes(fullPath.substr(top.size() + 1));
  while (inner.ends_with('\\')) inner.pop_back();
  return true;
}

void CArchiveFolder::SetPath(const std::string& path) {
  CVirtualFolder::SetPath(path);
  std::lock_guard lock(placeLock_);
  const std::string innerSlashes = ToSlashes(innerPath_);
  std::string top = path;
  if (!innerSlashes.empty() && path.ends_with("/" + innerSlashes))
    top = path.substr(0, path.size() - innerSlashes.size() - 1);
  // An archive on disk is reachable at its new name; a nested one keeps its temporary copy.
  if (!nested_ && archiveFilePath_ == topPath_) archiveFilePath_ = top;
  topPath_ = top;
}

std::shared_ptr<ArchiveContents> CArchiveFolder::GetContents(bool cachedOnly, bool askPassword,
                                                             bool resetCancel) {
  const std::string key = GetArchiveFilePath();
  if (key.empty()) return {};
  auto& passwords = CPasswordCache::Instance();
  const int index = passwords.FindOrAdd(key);
  if (resetCancel) passwords.SetCancelled(index, false);
  ContentsCache& cache = Cache();
  auto lock = LockPumping(cache.lock);
  auto found = cache.entries.find(key);
  std::shared_ptr<ArchiveContents> contents;
  if (found != cache.entries.end()) {
    contents = found->second;
    auto contentsLock = LockPumping(contents->lock);
    if (!contents->reopen || cachedOnly) return contents;
    contents->passwordIndex = index;
    return OpenContents(*contents, askPassword) ? contents : nullptr;
  }
  if (cachedOnly) return {};
  contents = std::make_shared<ArchiveContents>();
  contents->archivePath = key;
  contents->passwordIndex = index;
  if (!OpenContents(*contents, askPassword)) return {};
  {
    std::lock_guard place(placeLock_);
    if (!plugIn_) plugIn_ = contents->session->plugIn();
    if (nested_ && archiveTop_) contents->temporaryArchive = archiveFilePath_;
  }
  cache.entries[key] = contents;
  return contents;
}

void CArchiveFolder::CloseContents(const std::string& archiveFilePath) {
  std::shared_ptr<ArchiveContents> contents;
  {
    ContentsCache& cache = Cache();
    auto lock = LockPumping(cache.lock);
    auto found = cache.entries.find(archiveFilePath);
    if (found == cache.entries.end()) return;
    contents = found->second;
    cache.entries.erase(found);
  }
  auto lock = LockPumping(contents->lock);
  CloseOpenContents(*contents);
}

void CArchiveFolder::CloseAllContents() {
  std::map<std::string, std::shared_ptr<ArchiveContents>> entries;
  {
    ContentsCache& cache = Cache();
    auto lock = LockPumping(cache.lock);
    entries.swap(cache.entries);
  }
  for (auto& [path, contents] : entries) {
    auto lock = LockPumping(contents->lock);
    CloseOpenContents(*contents);
  }
}

void CArchiveFolder::RenameContents(const std::string& oldPath, const std::string& newPath) {
  if (oldPath == newPath) return;
  ContentsCache& cache = Cache();
  auto lock = LockPumping(cache.lock);
  auto found = cache.entries.find(oldPath);
  if (found == cache.entries.end()) return;
  std::shared_ptr<ArchiveContents> contents = found->second;
  cache.entries.erase(found);
  {
    auto contentsLock = LockPumping(contents->lock);
    // The plug-in reads the file by its name: it opens there on next use, with the password
    // the old name had.
    auto& passwords = CPasswordCache::Instance();
    std::string password;
    const int newIndex = passwords.FindOrAdd(newPath);
    if (passwords.GetPassword(contents->passwordIndex, password))
      passwords.SetPassword(newIndex, password);
    if (contents->session) contents->session->Close();
    contents->archivePath = newPath;
    contents->passwordIndex = newIndex;
    contents->reopen = true;
  }
  cache.entries[newPath] = std::move(contents);
}

std::size_t CArchiveFolder::OpenArchiveCount() {
  ContentsCache& cache = Cache();
  auto lock = LockPumping(cache.lock);
  return cache.entries.size();
}

void CArchiveFolder::Close() {
  // Only the folder of the archive file closes the archive; the folders inside share it.
  if (!archiveTop_) return;
  const std::string key = GetArchiveFilePath();
  if (!key.empty()) CloseContents(key);
}

bool CArchiveFolder::EnumerateItems(std::vector<std::unique_ptr<CDBAssetRec>>& records,
                                    std::vector<PidlHolder>& lists, ItemHub*, int flags) {
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, !(flags & 1), true);
  if (!contents) return false;
  const std::string inner = GetInnerPath();
  const std::string folderPath = GetPath();
  auto lock = LockPumping(contents->lock);
  if (!contents->session) return false;
  std::vector<std::string> subfolders;  // case-folded names already listed
  for (std::size_t i = 0; i < contents->names.size(); ++i) {
    const std::string& name = contents->names[i];
    const std::string fileName = LastPart(name, '\\');
    if (fileName.empty() || fileName == "." || fileName == "..") continue;
    const AMP_FileInfoS& member = MemberAt(*contents, i);
    const FILETIME modified{member.modified[0], member.modified[1]};
    const bool directory = contents->directories[i];
    const std::size_t slash = name.find_last_of('\\');
    const std::string folderPart =
        slash == std::string::npos ? std::string() : name.substr(0, slash);
    auto rec = std::make_unique<CDBAssetRec>();
    if (!platform::EqualsNoCase(folderPart, inner) || directory) {
      const std::string sub = SubfolderBelow(name, directory, inner);
      if (sub.empty()) continue;
      const std::string folded = platform::FoldCase(sub);
      if (std::find(subfolders.begin(), subfolders.end(), folded) != subfolders.end()) continue;
      subfolders.push_back(folded);
      rec->fullPath = folderPath + "/" + sub;
      rec->name = sub;
      rec->ftModified = catalog::DBDateTime(modified);
      rec->MarkLoaded(catalog::kAssetMaskName | catalog::kAssetMaskFtModified);
    } else {
      rec->fullPath = folderPath + "/" + fileName;
      rec->name = fileName;
      rec->ftModified = catalog::DBDateTime(modified);
      rec->size = double(member.size);
      rec->isReadOnly = 1;
      rec->MarkLoaded(catalog::kAssetMaskName | catalog::kAssetMaskFtModified |
                      catalog::kAssetMaskSize | catalog::kAssetMaskReadOnly);
    }
    records.push_back(std::move(rec));
    lists.emplace_back();
  }
  return true;
}

bool CArchiveFolder::IsFolderItem(const std::string& path, const PidlHolder&, ItemHub*) {
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, false, false);
  if (!contents) return false;
  std::string inner;
  if (!ComputeInnerPath(path, inner)) return false;
  auto lock = LockPumping(contents->lock);
  const int member = FindMember(*contents, inner);
  if (member < 0) return true;  // a folder the archive has no entry for
  if (contents->directories[std::size_t(member)]) return true;
  plugins::PlugInManager* manager = Manager();
  return manager && manager->IsArchiveFile(inner);
}

bool CArchiveFolder::HasChildren(ItemHub*, bool) {
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, false, false);
  if (!contents) return false;
  auto lock = LockPumping(contents->lock);
  return std::any_of(contents->names.begin(), contents->names.end(),
                     [](const std::string& n) { return !LastPart(n, '\\').empty(); });
}

bool CArchiveFolder::HasSubfolders(ItemHub*, int, int) {
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, false, false);
  if (!contents) return false;
  const std::string inner = GetInnerPath();
  auto lock = LockPumping(contents->lock);
  for (std::size_t i = 0; i < contents->names.size(); ++i)
    if (!SubfolderBelow(contents->names[i], contents->directories[i], inner).empty()) return true;
  return false;
}

int CArchiveFolder::GetIconIndex(bool, bool plain, const PidlHolder*, const std::string* path) {
  const std::string target = path ? *path : GetPath();
  plugins::PlugInManager* manager = Manager();
  const bool archive = manager && manager->IsArchiveFile(target);
  const bool folder = !archive && !plain && path && IsFolderItem(*path, PidlHolder(), nullptr);
  return ItemIconList::Instance().IndexForName(LastPart(target, '/'), folder);
}

std::shared_ptr<QIcon> CArchiveFolder::GetIcon(bool large, bool plain, const PidlHolder* item,
                                               const std::string* path) {
  const int index = GetIconIndex(large, plain, item, path);
  return std::make_shared<QIcon>(ItemIconList::Instance().IconAt(index));
}

bool CArchiveFolder::ReadMember(const std::string& path, std::vector<std::uint8_t>& out,
                                bool askPassword) {
  out.clear();
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, askPassword, false);
  std::string inner;
  if (!contents || !ComputeInnerPath(path, inner)) return false;
  return ArchiveContentsRead(contents, ToSlashes(inner), out, nullptr);
}

plugins::Image* CArchiveFolder::OpenMemberImage(const std::string& path, bool askPassword) {
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, askPassword, false);
  std::string inner;
  if (!contents || !ComputeInnerPath(path, inner)) return nullptr;
  {
    auto lock = LockPumping(contents->lock);
    const int member = FindMember(*contents, inner);
    if (member < 0 || contents->directories[std::size_t(member)] || !contents->session)
      return nullptr;
    // The archive whose password question was cancelled gives no images while browsing.
    if (CPasswordCache::Instance().IsCancelled(contents->passwordIndex)) return nullptr;
  }
  return new plugins::Image(std::make_unique<ArchiveImageSource>(contents, ToSlashes(inner)));
}

plugins::Image* CArchiveFolder::OpenImage(const std::string& path, int openFlags) {
  return OpenMemberImage(path, !(openFlags & 2));
}

plugins::Image* CArchiveFolder::OpenItemImage(std::shared_ptr<CDirEntry> item, int mode) {
  return item ? OpenImage(item->GetPath(), mode) : nullptr;
}

bool CArchiveFolder::ExtractMember(std::size_t member, std::string& out, int flags,
                                   ItemProgressProc progress, std::intptr_t context) {
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, true, false);
  if (!contents) return false;
  // The caller's progress (a window with Cancel) sees the member's bytes come; a stop leaves
  // no partial file.
  plugins::ArchiveProgress report;
  if (progress)
    report = [progress, context](std::uint64_t done, std::uint64_t total) {
      return progress(context, int(std::min<std::uint64_t>(done, INT32_MAX)),
                      int(std::min<std::uint64_t>(total, INT32_MAX))) != 0;
    };
  auto lock = LockPumping(contents->lock);
  return ExtractLocked(*contents, member, out, flags, report);
}

bool CArchiveFolder::GetLocalPath(const std::string& itemPath, std::string& out, bool extract,
                                  ItemProgressProc progress, std::intptr_t context) {
  out.clear();
  const std::shared_ptr<ArchiveContents> contents = GetContents(false, true, false);
  std::string inner;
  if (!contents || !ComputeInnerPath(itemPath, inner)) return false;
  int member = -1;
  {
    auto lock = LockPumping(contents->lock);
    member = FindMember(*contents, inner);
    if (member < 0) return false;
    // Without extraction only a file already extracted is a local file: a place where the
    // member would go is no file anyone can open.
    if (!extract) {
      out = contents->extracted[std::size_t(member)];
      return !out.empty();
    }
  }
  return ExtractMember(std::size_t(member), out, 0, progress, context);
}

void CArchiveFolder::ResolveDatabaseId(ItemHub* hub) {
  std::lock_guard lock(lock_);
  if (!catalogIdUnresolved_) return;
  // An archive's members are catalogued under the folder that holds the archive file.
  for (FolderPtr above = parent_; above; above = above->GetParent()) {
    if (above->IsOfflineMedia() || above->IsArchiveFolder()) continue;
    std::int64_t id = 0;
    above->GetDatabaseId(&id, hub);
    catalogId_ = id;
    catalogIdUnresolved_ = false;
    return;
  }
}

// ---------------------------------------------------------------- reading members

bool ArchiveContentsRead(const std::shared_ptr<ArchiveContents>& contents,
                         const std::string& memberPath, std::vector<std::uint8_t>& out,
                         std::string* extractedFile) {
  out.clear();
  if (!contents) return false;
  auto lock = LockPumping(contents->lock);
  if (!contents->session || !contents->session->IsOpen()) return false;
  if (CArchiveFolder::CPasswordCache::Instance().IsCancelled(contents->passwordIndex)) return false;
  const int found = FindMember(*contents, ToBackslashes(memberPath));
  if (found < 0 || contents->directories[std::size_t(found)]) return false;
  const std::size_t i = std::size_t(found);
  const AMP_FileInfoS& member = MemberAt(*contents, i);
  // A member larger than memory allows goes to a file of the private folder instead.
  if (member.size > plugins::ArchiveSession::kMaxInMemory)
    return extractedFile && ExtractLocked(*contents, i, *extractedFile, 0);
  return contents->session->ExtractToMemory(member, out) == 0;
}
