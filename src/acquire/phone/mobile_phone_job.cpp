/*
 * Lists the pictures below a phone folder, copies those not taken before on a worker thread and
 * keeps a registry record of them. A scan fills sources_; StartCopy then wakes the worker, which
 * runs CopyItem over sources_ in order and ends a full pass with FinishPass. sources_, record_,
 * settings_ and target_ have no lock, so they may be changed only while the worker is idle, which
 * Pause and Quit bring about. The copied and failed lists, used by both threads during a pass, are
 * under copiedLock_.
 */
#include "acquire/phone/mobile_phone_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "foundation/registry/reg_key.h"
#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "platform/datetime.h"
#include "platform/file_copy.h"
#include "platform/text_case.h"

namespace acquire {

using namespace platform;  // the registry calls and constants

namespace {

// A walk of a record deeper than any phone folder nests is not one we wrote.
constexpr int kMaxRecordDepth = 256;
// Records written to the registry together.
constexpr std::size_t kRecordBatch = 256;

std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Asks for the size first, then for the bytes, and cuts at the first NUL. A missing, empty or
// unreadable value gives an empty string.
std::string StringValue(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (!key || RegQueryValueEx(key, name, &type, nullptr, &size) != ERROR_SUCCESS || size == 0)
    return {};
  std::string data(size, '\0');
  if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  data.resize(strnlen(data.data(), size));
  return data;
}

// Succeeds only for a value of exactly 8 bytes; `out` must have room for them and is left
// untouched otherwise.
bool EightBytes(HKEY key, const char* name, void* out) {
  BYTE data[8];
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueEx(key, name, &type, data, &size) != ERROR_SUCCESS || size != sizeof data)
    return false;
  std::memcpy(out, data, sizeof data);
  return true;
}

// The record's key path of a relative path: one escaped key name per component.
std::string RecordKeyPath(const std::string& relative) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find('/', start);
    if (!out.empty()) out += '\\';
    // For the last component slash is npos, and the oversized count makes substr take the rest.
    // "DCIM/a%b.jpg" becomes "DCIM\a%25b.jpg".
    out += EscapeRecordName(relative.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

bool SamePath(const std::string& a, const std::string& b) {
  return WithoutTrailingSeparator(a) == WithoutTrailingSeparator(b);
}

// Strictly below `folder`, which must come without a trailing separator. The test for '/' behind
// the prefix keeps "/phone2/a" out of "/phone"; the root has its own case because its separator is
// the whole name.
bool Inside(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

// ---------------------------------------------------------------- settings

void MobilePhoneSettings::Load(const std::string& keyPath) {
  foundation::RegKey key;
  if (key.OpenRead(HKEY_CURRENT_USER, keyPath.c_str()) != ERROR_SUCCESS) return;
  browseToFolder = key.GetDWORD("MobilePhoneEnableBrowseToFolder", browseToFolder);
  removePhotos = key.GetDWORD("MobilePhoneEnableRemovePhotos", removePhotos);
  createSubfolder = key.GetDWORD("MobilePhoneCreateDestSubfolder", createSubfolder);
  sourceFolder = StringValue(key.ReadKey(), "MobilePhoneSourceFolder");
  destinationFolder = StringValue(key.ReadKey(), "MobilePhoneDestinationFolder");
}

void MobilePhoneSettings::Save(const std::string& keyPath) const {
  foundation::RegKey key;
  if (key.CreateWrite(HKEY_CURRENT_USER, keyPath.c_str()) != ERROR_SUCCESS) return;
  key.SetDWORD("MobilePhoneEnableBrowseToFolder", browseToFolder);
  key.SetDWORD("MobilePhoneEnableRemovePhotos", removePhotos);
  key.SetDWORD("MobilePhoneCreateDestSubfolder", createSubfolder);
  key.SetString("MobilePhoneSourceFolder", sourceFolder);
  key.SetString("MobilePhoneDestinationFolder", destinationFolder);
}

// ---------------------------------------------------------------- names in the record

std::string EscapeRecordName(const std::string& component) {
  // '%' is escaped along with the separator, else a file really named "a%5Cb" would read back as
  // "a\b"; this way it is stored as "a%255Cb".
  std::string out;
  out.reserve(component.size());
  for (char c : component) {
    if (c == '%')
      out += "%25";
    else if (c == '\\')
      out += "%5C";
    else
      out += c;
  }
  return out;
}

std::string UnescapeRecordName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Both digits must lie within the name: in "%5C" i is 0 and 0 + 2 < 3 holds, while the '%' of
    // "50%" is kept as it is.
    if (name[i] == '%' && i + 2 < name.size()) {
      const int high = hex(name[i + 1]), low = hex(name[i + 2]);
      if (high >= 0 && low >= 0) {
        out += char(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

// ---------------------------------------------------------------- the record

MobilePhoneScanRecord::~MobilePhoneScanRecord() {
  Commit();
  Close();
}

void MobilePhoneScanRecord::Close() {
  if (previous_) RegCloseKey(previous_);
  if (current_) RegCloseKey(current_);
  previous_ = current_ = nullptr;
}

// Opens the run's scan beside the committed one and loads the committed files as known. Commit has
// to come first, as in ScanAll: with Scan1 committed and Scan2 being written, a Begin alone would
// pick Scan2 again and delete it, and known_ would keep its old entries.
void MobilePhoneScanRecord::Begin(HKEY root, const std::string& keyPath,
                                  const std::string& sourceFolder) {
  Close();
  root_ = root;
  keyPath_ = keyPath;
  HKEY job = nullptr;
  if (RegCreateKeyEx(root, keyPath.c_str(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &job) !=
      ERROR_SUCCESS)
    return;
  previousName_ = StringValue(job, kMobilePhoneDatabaseValue);
  if (!previousName_.empty() &&
      RegOpenKeyEx(job, previousName_.c_str(), KEY_READ, &previous_) != ERROR_SUCCESS)
    previous_ = nullptr;
  currentName_ = platform::EqualsNoCase(previousName_, kMobilePhoneScan1) ? kMobilePhoneScan2
                                                                          : kMobilePhoneScan1;
  // What stands under this run's name is a run that never committed (the program ended
  // under it): it must not count as taken.
  RegDeleteTree(job, currentName_.c_str());
  if (RegCreateKeyEx(job, currentName_.c_str(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     &current_) != ERROR_SUCCESS)
    current_ = nullptr;
  // A scan of another phone folder isn't loaded, since the same relative path would mean a
  // different file there; its subkey is still deleted at the commit.
  if (previous_ && SamePath(StringValue(previous_, kMobilePhoneFolderValue), sourceFolder))
    LoadFiles(previous_, {});
  if (current_)
    RegSetValueEx(current_, kMobilePhoneFolderValue, REG_SZ,
                  reinterpret_cast<const BYTE*>(sourceFolder.c_str()),
                  DWORD(sourceFolder.size() + 1));
  sourceFolder_ = WithoutTrailingSeparator(sourceFolder);
  RegCloseKey(job);
}

// Flush comes first because it needs current_, which Close gives up. The database value is
// switched before the older scan is deleted, so a run that ends between the two steps doesn't
// leave the value naming a deleted scan. Both names are empty afterwards, so a second Commit
// changes nothing.
void MobilePhoneScanRecord::Commit() {
  Flush();
  if (root_) {
    HKEY job = nullptr;
    if (RegOpenKeyEx(root_, keyPath_.c_str(), KEY_ALL_ACCESS, &job) == ERROR_SUCCESS) {
      if (!currentName_.empty())
        RegSetValueEx(job, kMobilePhoneDatabaseValue, REG_SZ,
                      reinterpret_cast<const BYTE*>(currentName_.c_str()),
                      DWORD(currentName_.size() + 1));
      Close();
      if (!previousName_.empty() && !platform::EqualsNoCase(previousName_, currentName_))
        RegDeleteTree(job, previousName_.c_str());
      RegCloseKey(job);
    }
  }
  Close();
  currentName_.clear();
  previousName_.clear();
  known_.clear();
}

void MobilePhoneScanRecord::LoadFiles(HKEY key, const std::string& prefix) {
  struct Walk {
    MobilePhoneScanRecord& record;
    // Child keys are visited whether or not this key is a file: a folder's key holds no values of
    // its own and exists only as a step in the paths of its files.
    void operator()(HKEY key, const std::string& prefix, int depth) {
      if (depth > kMaxRecordDepth) return;
      std::vector<std::string> names;
      std::vector<char> name(1024);
      for (DWORD i = 0;; ++i) {
        DWORD size = DWORD(name.size());
        const DWORD rc = RegEnumKeyEx(key, i, name.data(), &size);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;
        names.emplace_back(name.data(), size);
      }
      for (const std::string& keyName : names) {
        const std::string component = UnescapeRecordName(keyName);
        const std::string path = prefix.empty() ? component : prefix + "/" + component;
        HKEY child = nullptr;
        if (RegOpenKeyEx(key, keyName.c_str(), KEY_READ, &child) != ERROR_SUCCESS) continue;
        (*this)(child, path, depth + 1);
        DWORD isFile = 0, type = 0, size = sizeof isFile;
        if (RegQueryValueEx(child, kMobilePhoneIsFileValue, &type, reinterpret_cast<BYTE*>(&isFile),
                            &size) != ERROR_SUCCESS)
          isFile = 0;
        MobilePhoneFileStamp stamp;
        // A file's key without both values is a file not known.
        if (isFile && EightBytes(child, kMobilePhoneTimeValue, &stamp.modified) &&
            EightBytes(child, kMobilePhoneSizeValue, &stamp.size))
          record.known_[path] = Known{component, stamp};
        RegCloseKey(child);
      }
    }
  };
  // One read of the store for the whole walk.
  platform::RegistryBatch batch;
  Walk{*this}(key, prefix, 0);
}

std::string MobilePhoneScanRecord::GetRelativePath(const std::string& path) const {
  if (sourceFolder_.empty() || !Inside(path, sourceFolder_)) return {};
  // With the source "/phone" the cut is at 6 + 1 = 7, so "/phone/DCIM/a.jpg" gives "DCIM/a.jpg".
  return path.substr(sourceFolder_ == "/" ? 1 : sourceFolder_.size() + 1);
}

bool MobilePhoneScanRecord::IsKnown(const std::string& relativePath,
                                    const MobilePhoneFileStamp& stamp) const {
  if (relativePath.empty()) return false;
  const auto it = known_.find(relativePath);
  return it != known_.end() && it->second.stamp == stamp;
}

void MobilePhoneScanRecord::Record(const std::string& relativePath,
                                   const MobilePhoneFileStamp& stamp) {
  // Without an open scan nothing is remembered, not even in known_.
  if (relativePath.empty() || !current_) return;
  const std::size_t slash = relativePath.rfind('/');
  known_[relativePath] =
      Known{slash == std::string::npos ? relativePath : relativePath.substr(slash + 1), stamp};
  pending_.emplace_back(relativePath, stamp);
  // A few hundred files in one transaction of the store: one call each would cost the
  // store a write of its files for every value.
  if (pending_.size() >= kRecordBatch) Flush();
}

void MobilePhoneScanRecord::Flush() {
  if (pending_.empty()) return;
  {
    platform::RegistryBatch batch;
    for (const auto& [path, stamp] : pending_) Write(path, stamp);
  }
  pending_.clear();
}

void MobilePhoneScanRecord::Write(const std::string& relativePath,
                                  const MobilePhoneFileStamp& stamp) {
  if (!current_) return;
  HKEY key = nullptr;
  if (RegCreateKeyEx(current_, RecordKeyPath(relativePath).c_str(), REG_OPTION_NON_VOLATILE,
                     KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  BYTE bytes[8];
  std::memcpy(bytes, &stamp.modified, 8);
  RegSetValueEx(key, kMobilePhoneTimeValue, REG_BINARY, bytes, 8);
  std::memcpy(bytes, &stamp.size, 8);
  RegSetValueEx(key, kMobilePhoneSizeValue, REG_BINARY, bytes, 8);
  // Written last, since LoadFiles takes only a key with this mark for a file.
  const DWORD one = 1;
  RegSetValueEx(key, kMobilePhoneIsFileValue, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                sizeof one);
  RegCloseKey(key);
}

// ---------------------------------------------------------------- the worker

MobilePhoneWorker::MobilePhoneWorker(MobilePhoneImportJob& job)
    : job_(job), thread_([this] { Run(); }) {}

MobilePhoneWorker::~MobilePhoneWorker() {
  Quit();
}

// One turn of the loop is one pass. lock_ is given up while copying, so Pause, Start and Quit can
// get in during a pass.
void MobilePhoneWorker::Run() {
  std::unique_lock guard(lock_);
  for (;;) {
    idle_ = true;
    changed_.notify_all();
    changed_.wait(guard, [&] { return start_ || quit_; });
    if (quit_) break;
    start_ = false;
    idle_ = false;
    MobilePhoneCopySink* sink = sink_;
    guard.unlock();
    bool completed = true;
    // sources_ is read without a lock, which holds only because scans run while the worker is
    // idle. A pause is seen between items, never inside one; asked for during the last item it
    // comes too late, and the pass still completes with FinishPass.
    for (int i = 0; i < job_.GetSourceCount(); ++i) {
      if (!KeepGoing()) {
        completed = false;
        break;
      }
      const int copied = job_.CopyItem(i);
      if (copied > 0 && sink) sink->ItemCopied(copied);
    }
    if (completed) {
      job_.FinishPass();
      if (sink) sink->PassDone();
    }
    guard.lock();
  }
  idle_ = true;
  changed_.notify_all();
}

bool MobilePhoneWorker::KeepGoing() {
  std::lock_guard guard(lock_);
  return !quit_ && !pause_;
}

// Blocks until the current item is done. It must not be called on the worker's own thread, for
// instance from ItemCopied: idle_ is set only after that call returns, so the wait would never
// end.
void MobilePhoneWorker::Pause() {
  std::unique_lock guard(lock_);
  // A start not yet taken up is one the pause takes back.
  start_ = false;
  pause_ = true;
  changed_.wait(guard, [&] { return idle_; });
  pause_ = false;
}

// Pausing first means sink_ doesn't change under a running pass. The sink isn't owned: it has to
// live until a later Pause or Quit has returned.
void MobilePhoneWorker::Start(MobilePhoneCopySink* sink) {
  Pause();
  std::lock_guard guard(lock_);
  sink_ = sink;
  start_ = true;
  changed_.notify_all();
}

void MobilePhoneWorker::Quit() {
  {
    std::lock_guard guard(lock_);
    quit_ = true;
    changed_.notify_all();
  }
  // Quit may be called twice, as by the job's destructor and then the worker's: after the first
  // join the thread is no longer joinable. The id check keeps the worker from joining itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool MobilePhoneWorker::IsIdle() const {
  std::lock_guard guard(lock_);
  // A start not taken up yet counts as busy, though idle_ stays true until the thread wakes.
  return idle_ && !start_;
}

bool MobilePhoneWorker::IsPauseRequested() const {
  std::lock_guard guard(lock_);
  return pause_;
}

// ---------------------------------------------------------------- the job

MobilePhoneImportJob::MobilePhoneImportJob(const std::string& appKeyPath, DataManager* hub)
    : keyPath_(appKeyPath.empty() ? std::string(kMobilePhoneKey)
                                  : appKeyPath + "\\" + kMobilePhoneKey),
      hub_(hub),
      worker_(*this) {
  settings_.Load(keyPath_);
}

// The worker goes first, since a running pass uses the record and the settings that are committed
// and saved after it.
MobilePhoneImportJob::~MobilePhoneImportJob() {
  worker_.Quit();
  record_.Commit();
  settings_.Save(keyPath_);
}

// Reads settings_.destinationFolder, so the caller sets that first. If the dated folder can't be
// made, target_ stays the destination itself and the copies go straight into it.
void MobilePhoneImportJob::PrepareTarget(bool createSubfolder) {
  target_ = WithoutTrailingSeparator(settings_.destinationFolder);
  if (createSubfolder) {
    SYSTEMTIME now{};
    platform::GetLocalTime(&now);
    char name[32];
    // The modulos bound the width of each field: 8 digits, '_' and 6 digits make 15 characters,
    // which fit the 32 with their NUL.
    std::snprintf(name, sizeof name, "%04u%02u%02u_%02u%02u%02u", unsigned(now.wYear) % 10000u,
                  unsigned(now.wMonth) % 100u, unsigned(now.wDay) % 100u,
                  unsigned(now.wHour) % 100u, unsigned(now.wMinute) % 100u,
                  unsigned(now.wSecond) % 100u);
    const std::string dated = (target_ == "/" ? std::string() : target_) + "/" + name;
    if (foundation::CreateDirectoryPathOrReport(dated, false)) target_ = dated;
  }
  settings_.createSubfolder = createSubfolder ? 1 : 0;
}

bool MobilePhoneImportJob::Stamp(const std::string& path, MobilePhoneFileStamp& stamp) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.modified = platform::FileTimeFromTimespec(st.st_mtim).Value();
  stamp.size = double(st.st_size);
  return true;
}

void MobilePhoneImportJob::ListSource() {
  sources_.clear();
  const std::string source = WithoutTrailingSeparator(settings_.sourceFolder);
  if (!hub_ || source.empty()) return;
  // Links are not followed out of the phone folder: a linked folder is never entered (one
  // inside is walked under its own path anyway), a linked file is taken only when it lies
  // inside.
  const std::string real = foundation::CanonicalPath(source);
  std::vector<std::string> folders{source};
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    CDirRefTable items;
    EnumerateFolderArgs args;
    args.quiet = true;
    args.includeArchives = false;
    args.keepEverything = true;
    if (hub_->EnumerateFolder(folder, nullptr, items, args) != 0) continue;
    std::vector<std::string> subfolders;
    for (const DirEntryRefCountPtr& item : items) {
      if (!item) continue;
      const std::string path = item->GetPath();
      if (!Inside(path, source)) continue;
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        // Gathered apart and pushed in reverse below: of A and B, B goes on the stack first, so A
        // is popped first and walked with all it holds before B.
        subfolders.push_back(path);
        continue;
      }
      if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) continue;
        // Both sides are resolved paths, because the phone folder itself may be reached through a
        // link.
        if (!Inside(foundation::CanonicalPath(path), real)) continue;
      } else if (!S_ISREG(st.st_mode)) {
        continue;
      }
      if (!item->IsImage()) continue;
      sources_.push_back(
          Source{item, path, path.substr(source.size() == 1 ? 1 : source.size() + 1)});
    }
    // Depth first, in the listing's order.
    folders.insert(folders.end(), subfolders.rbegin(), subfolders.rend());
  }
}

// Starts afresh, only while the worker is idle. The commit before Begin makes what this job took
// so far the database, so Begin loads it back as known when the phone folder is the same.
void MobilePhoneImportJob::ScanAll() {
  {
    std::lock_guard guard(copiedLock_);
    copied_.clear();
    copiedIndices_.clear();
    copiedStamps_.clear();
    failed_.clear();
  }
  ListSource();
  record_.Commit();
  record_.Begin(HKEY_CURRENT_USER, keyPath_, WithoutTrailingSeparator(settings_.sourceFolder));
}

// Goes on with the run: copied_ and the record stay, so the copied count continues. The indices
// must go because they point into sources_, which is rebuilt here.
void MobilePhoneImportJob::ScanNew() {
  {
    std::lock_guard guard(copiedLock_);
    copiedIndices_.clear();
    copiedStamps_.clear();
  }
  ListSource();
  std::erase_if(sources_, [&](const Source& source) {
    MobilePhoneFileStamp stamp;
    // A file whose stamp can't be read stays listed, so that CopyItem can report it as failed.
    return Stamp(source.path, stamp) && record_.IsKnown(source.relative, stamp);
  });
}

void MobilePhoneImportJob::StartCopy(MobilePhoneCopySink* sink) {
  worker_.Pause();
  if (target_.empty()) target_ = WithoutTrailingSeparator(settings_.destinationFolder);
  {
    // A pass tries again what failed before: its failures are its own.
    std::lock_guard guard(copiedLock_);
    failed_.clear();
  }
  worker_.Start(sink);
}

void MobilePhoneImportJob::Pause() {
  worker_.Pause();
}

int MobilePhoneImportJob::GetCopiedCount() const {
  std::lock_guard guard(copiedLock_);
  return int(copied_.size());
}

// An index out of range gives a null pointer, and so may a valid one: CopyItem adds an entry even
// when it got no item for the copy.
DirEntryRefCountPtr MobilePhoneImportJob::GetCopiedItem(int index) const {
  std::lock_guard guard(copiedLock_);
  if (index < 0 || index >= int(copied_.size())) return {};
  return copied_[std::size_t(index)];
}

std::vector<std::string> MobilePhoneImportJob::GetFailedItems() const {
  std::lock_guard guard(copiedLock_);
  return failed_;
}

// Runs on the worker's thread. The stamp is taken before the copying; the same stamp is checked
// against the copy's size, recorded, and compared again in FinishPass, so a later change of time
// or size shows.
int MobilePhoneImportJob::CopyItem(int index) {
  if (index < 0 || index >= int(sources_.size()) || !sources_[std::size_t(index)].item) return -1;
  const Source& source = sources_[std::size_t(index)];
  const auto fail = [&](const std::string& reason) {
    std::lock_guard guard(copiedLock_);
    failed_.push_back(source.path + ": " + reason);
    return -1;
  };
  MobilePhoneFileStamp stamp;
  if (!Stamp(source.path, stamp)) return fail(std::strerror(errno ? errno : ENOENT));
  if (!copyAll && record_.IsKnown(source.relative, stamp)) {
    // Recorded again because the commit deletes the scan it was read from; left out, the file
    // would be copied anew by the next import.
    record_.Record(source.relative, stamp);
    return 0;
  }
  std::string folder, name;
  if (foundation::SplitPathString(source.relative, folder, name) && !folder.empty()) {
    const std::string subfolder = target_ + "/" + folder;
    if (!foundation::PathExists(subfolder))
      foundation::CreateDirectoryPathOrReport(subfolder, true);
  }
  std::string destination = target_ + "/" + source.relative;
  // Starting as EEXIST lets the loop run at least once; any other result ends it, and after 8
  // tries the last EEXIST is reported as the failure.
  int rc = EEXIST;
  // The copy never replaces what stands at its name: a name taken meanwhile takes the next.
  for (int tries = 0; tries < 8 && rc == EEXIST; ++tries) {
    if (foundation::PathExists(destination))
      destination = foundation::MakeUniqueFileName(destination, '_');
    rc = platform::CopyFileContents(source.path, destination, false, {});
  }
  if (rc != 0) return fail(std::strerror(rc));
  // A copy whose size differs from the stamp, say because the file grew meanwhile, is removed and
  // counted as failed, so it is neither recorded nor has its source deleted.
  UINT64 copiedSize = 0;
  if (!platform::GetFileSize64(destination, &copiedSize) || double(copiedSize) != stamp.size) {
    ::unlink(destination.c_str());
    return fail("the copy is not of the file's size");
  }
  DirEntryRefCountPtr item = hub_ ? hub_->GetItem(destination) : DirEntryRefCountPtr();
  if (item) item->SetFileSize(double(copiedSize), 2);
  record_.Record(source.relative, stamp);
  std::lock_guard guard(copiedLock_);
  // Added even when null, so that the returned count fits copied_: a copy that returns 3 is found
  // at index 2.
  copied_.push_back(item);
  copiedIndices_.push_back(index);
  copiedStamps_.push_back(stamp);
  return int(copied_.size());
}

// Runs on the worker's thread after a full pass. StartCopy doesn't empty copiedIndices_, so after
// a stop and resume it also covers the files copied before the stop.
void MobilePhoneImportJob::FinishPass() {
  // What was taken is on record before any of it leaves the phone.
  record_.Flush();
  if (settings_.removePhotos) {
    std::vector<std::pair<int, MobilePhoneFileStamp>> copied;
    {
      std::lock_guard guard(copiedLock_);
      for (std::size_t i = 0; i < copiedIndices_.size(); ++i)
        copied.emplace_back(copiedIndices_[i], copiedStamps_[i]);
    }
    std::set<int> removed;
    for (const auto& [index, stamp] : copied) {
      // An index can stand twice when copyAll is on and a pass is started over; insert lets only
      // its first entry through.
      if (index < 0 || index >= int(sources_.size()) || !removed.insert(index).second) continue;
      // A file the phone changed after its copy is no longer the one copied.
      MobilePhoneFileStamp now;
      if (Stamp(sources_[std::size_t(index)].path, now) && now == stamp)
        ::unlink(sources_[std::size_t(index)].path.c_str());
    }
  }
  // rmdir fails on a folder that holds anything, so only an unused dated folder goes. When
  // PrepareTarget fell back to the destination, the paths are equal and the user's own folder is
  // left alone.
  if (settings_.createSubfolder && !SamePath(target_, settings_.destinationFolder))
    ::rmdir(target_.c_str());
}

void MobilePhoneImportJob::Finish(bool browse) {
  settings_.browseToFolder = browse ? 1 : 0;
  if (!browse || !host_ || !hub_ || GetCopiedCount() == 0) return;
  if (DirEntryRefCountPtr folder = hub_->GetItem(target_))
    host_->BrowseFolders(CDirRefTable{folder}, 1);
}

}  // namespace acquire
