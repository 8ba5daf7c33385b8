/*
 * Finds plug-in files, builds one object per file and kind, and keeps the valid ones in tables
 * that own them; two settings stores that create keys on first use are here as well. Initialize
 * has to come first, because it creates the semaphores and reads the keys and folders the rest
 * works with. RegisterPlugIns then scans the folders, takes each file's information from the cache
 * or by loading the library, and renumbers the priorities. Lookups work on borrowed pointers that
 * hold until ReleasePlugIns destroys the objects. Faults from other threads travel through a
 * locked queue and a posted message.
 */
#include "plugins/plugin_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/text_case.h"
#include "platform/trace.h"
#include "plugins/plugin_order.h"
#include "plugins/plugin_strings.h"

namespace plugins {
namespace fs = std::filesystem;

namespace {

// Kinds in the order registration and the cache walk them.
constexpr int kRegistrationOrder[] = {kArchive, kCommand, kCamera, kDecoder, kEncoder, kPane};
// Kinds in the order shut-down empties their tables.
constexpr int kShutdownOrder[] = {kArchive, kCommand, kCamera, kEncoder, kDecoder, kPane};

// Kinds are mask bits, so they can't index an array directly. The result, 0 to 5, indexes both
// tables_ and cacheKeys_, which have six elements; kPane takes the default branch.
size_t SlotOf(int kind) {
  switch (kind) {
    case kArchive:
      return 0;
    case kCommand:
      return 1;
    case kCamera:
      return 2;
    case kDecoder:
      return 3;
    case kEncoder:
      return 4;
    default:
      return 5;
  }
}

// These names are the subkeys below InfoCache. Changing one would leave the information already
// stored for that kind unread.
const char* CacheName(int kind) {
  switch (kind) {
    case kArchive:
      return "AMP";
    case kCommand:
      return "CXP";
    case kCamera:
      return "DCP";
    case kDecoder:
      return "IDP";
    case kEncoder:
      return "IEP";
    default:
      return "PXP";
  }
}

// A file name can then be appended directly, and "a/b" and "a/b/" become the same text, which the
// folder comparison in RegisterPlugIns needs.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Last-write time as 100-nanosecond intervals since 1601.
FILETIME FileTimeOf(const struct stat& st) {
  // st_mtim counts from 1970, so the seconds between 1601 and 1970 are added first. A time of 1 s
  // and 500 ns gives 11644473601 * 10000000 + 5 = 116444736010000005.
  const uint64_t seconds = uint64_t(st.st_mtim.tv_sec) + 11644473600ull;
  return FILETIME::From(seconds * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100);
}

// The version numbers a plug-in file reports through its optional export.
bool FileVersionOf(HMODULE module, uint32_t version[4]) {
  auto fn = platform::GetProcAddressAs<decltype(&APL_GetFileVersion)>(module, "APL_GetFileVersion");
  // The export is optional. When it is absent or returns non-zero the result is false and version
  // must not be read.
  return fn && fn(version) == 0;
}

}  // namespace

// The folder part is cut off first, so a dot in a folder name doesn't count: "a.b/readme" gives an
// empty text. "x.tar.gz" gives "gz", and "name." gives an empty text as well. Case is kept, so
// callers compare without it.
std::string ExtensionOf(const std::string& name) {
  const std::string file = FileNamePart(name);
  const size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

// Returns the key already known under that name, without regard to case, or creates it. The
// unique_ptr keeps its address fixed when the vector grows. kUser and kUserThenMachine share one
// key here; kMachine gets its own through the prefix.
SettingsKey* MemorySettingsStore::Key(const std::string& path, Roots roots) {
  const std::string name = (roots == Roots::kMachine ? "machine:" : "") + path;
  std::lock_guard lock(mutex_);
  for (auto& [known, key] : keys_)
    if (platform::EqualsNoCase(known, name)) return key.get();
  keys_.emplace_back(name, std::make_unique<MemorySettingsKey>());
  return keys_.back().second.get();
}

SettingsKey* RegistrySettingsStore::Key(const std::string& path, Roots roots) {
  const HKEY user = platform::HKEY_CURRENT_USER;
  const HKEY machine = platform::HKEY_LOCAL_MACHINE;
  // The number of the roots is part of the name, so one path asked for on different roots gives
  // different keys; kUser, for example, is stored under "1:" and the path.
  const std::string name = std::to_string(int(roots)) + ":" + path;
  // Held from the search to the insertion, so that two threads asking for a new key at once don't
  // both create it.
  std::lock_guard lock(mutex_);
  for (auto& [known, key] : keys_)
    if (platform::EqualsNoCase(known, name)) return key.get();
  std::unique_ptr<RegistrySettingsKey> key;
  switch (roots) {
    case Roots::kUserThenMachine:
      key = std::make_unique<RegistrySettingsKey>(path, user, machine, machine, user);
      break;
    case Roots::kUser:
      key = std::make_unique<RegistrySettingsKey>(path, user, user, nullptr, nullptr);
      break;
    case Roots::kMachine:
      key = std::make_unique<RegistrySettingsKey>(path, machine, machine, nullptr, nullptr);
      break;
  }
  keys_.emplace_back(name, std::move(key));
  return keys_.back().second.get();
}

// ---------------------------------------------------------------------------------------

// The hidden window through which fault reactions reach the user-interface thread.
class PlugInManager::FaultWindow : public platform::MessageTarget {
 public:
  explicit FaultWindow(PlugInManager* manager)
      : manager_(manager), hwnd_(platform::CreateWindowHandle(this)) {}
  ~FaultWindow() override { platform::DestroyWindowHandle(hwnd_); }
  LRESULT HandleMessage(UINT message, WPARAM, LPARAM) override {
    if (message == kRunDeferred) manager_->RunDeferredFaultReactions();
    return 0;
  }
  bool Post() { return platform::PostMessage(hwnd_, kRunDeferred); }

 private:
  static constexpr UINT kRunDeferred = platform::WM_APP + 1;
  PlugInManager* manager_;
  HWND hwnd_;
};

// store and prompts are held as plain pointers and not owned, so both must outlive the manager.
// Without prompts the built-in silent ones answer.
PlugInManager::PlugInManager(SettingsStore* store, FaultPrompts* prompts)
    : store_(store), prompts_(prompts ? prompts : &silentPrompts_) {
  faultWindow_ = std::make_unique<FaultWindow>(this);
}

PlugInManager::~PlugInManager() {
  Shutdown();
}

bool PlugInManager::DeferFaultReaction(PlugIn* plugIn, const std::string& file) {
  platform::MessageDispatcher* dispatcher = platform::GetMessageDispatcher();
  // StopUserInterface destroys the window, so a later fault is handled on its own thread, with the
  // prompts already suppressed.
  if (!dispatcher || dispatcher->IsDispatchThread() || !faultWindow_) return false;
  {
    std::lock_guard lock(deferredMutex_);
    // Queued before the message is posted, so the handler finds the entry however quickly it runs.
    deferred_.push_back({plugIn, file, SuppressingFaultPrompts()});
  }
  if (faultWindow_->Post()) return true;
  // The message could not be queued: react here after all.
  std::lock_guard lock(deferredMutex_);
  // The lock was released during the post, so the queue may have been emptied or have grown since.
  // The last entry is taken off only if it is for this plug-in.
  if (!deferred_.empty() && deferred_.back().plugIn == plugIn) deferred_.pop_back();
  return false;
}

void PlugInManager::RunDeferredFaultReactions() {
  std::vector<DeferredFault> pending;
  {
    std::lock_guard lock(deferredMutex_);
    // The queue is swapped out so that the reactions run without the lock: one may wait for the
    // user, and a thread that faults meanwhile must still be able to queue. If one message drains
    // several faults, the later messages find the queue empty.
    pending.swap(deferred_);
  }
  for (const DeferredFault& fault : pending)
    fault.plugIn->ReactToFault(fault.file, fault.promptsSuppressed);
}

void PlugInManager::ClearScanningFlag() {
  int now = scanning_.load();
  // Lowers the count by one but not below zero; a failed exchange reloads now and tries again.
  // With two scans running, 2 becomes 1 and the prompts stay off. A plain decrement on a surplus
  // call would give -1, and the next scan would then count as 0, not scanning.
  while (now > 0 && !scanning_.compare_exchange_weak(now, now - 1)) {
  }
}

PlugInManager::KindTable& PlugInManager::TableOf(int kind) {
  return tables_[SlotOf(kind)];
}

SettingsKey* PlugInManager::CacheKey(int kind) {
  return cacheKeys_[SlotOf(kind)];
}

void PlugInManager::Initialize(const InitRecord& record) {
  settings_ = store_->Key(kSettingsKeyPath);
  machineState_ = store_->Key(kSettingsKeyPath, Roots::kMachine);
  for (int kind : {kArchive, kCommand, kCamera, kDecoder, kEncoder, kPane})
    cacheKeys_[SlotOf(kind)] =
        store_->Key(std::string(kSettingsKeyPath) + "\\InfoCache\\" + CacheName(kind));

  // Only a one-byte value 0 turns the guard off.
  std::vector<uint8_t> value;
  // The condition covers both tests before the ?:, so a missing value or one of another size
  // leaves the guard on.
  handleExceptions_ =
      settings_->GetData("HandleExceptions", value) && value.size() == 1 ? value[0] : 1;

  // A second call refreshes the settings and folders but keeps these objects, because other
  // threads may be waiting on the semaphores.
  if (!initialized_) {
    for (KindTable& t : tables_) t.semaphore = std::make_unique<foundation::Semaphore>(1, 1);
    allSemaphore_ = std::make_unique<foundation::Semaphore>(1, 1);
    quarantine_ = std::make_unique<Quarantine>(
        store_->Key(std::string(kSettingsKeyPath) + "\\Quarantine", Roots::kUser), prompts_);
  }

  std::snprintf(hostInfo_.companyName, sizeof hostInfo_.companyName, "%s",
                record.companyName.c_str());
  std::snprintf(hostInfo_.productName, sizeof hostInfo_.productName, "%s",
                record.productName.c_str());
  hostInfo_.hostFlag = record.hostFlag != 0 ? 1 : 0;
  // Allocation and release are handed out as a pair, so memory that crosses between host and
  // plug-in comes from and returns to one heap. Change them together.
  hostInfo_.hostAlloc = [](size_t n) { return std::malloc(n); };
  hostInfo_.hostFree = [](void* p) { std::free(p); };
  productName_ = record.productName;
  quiet_ = record.quiet;

  // The bundled plug-ins lie in "apl" next to the executable in a build tree, and in
  // lib/picora/plugins of the install prefix otherwise.
  const fs::path app(record.applicationFolder);
  std::string bundled = (app / "apl").string();
  std::error_code ec;
  // For "/opt/p/bin" this tries "/opt/p/bin/apl" and then "/opt/p/lib/picora/plugins". If neither
  // exists the first stays, and scanning it finds nothing.
  if (!fs::is_directory(bundled, ec) &&
      fs::is_directory(app.parent_path() / "lib/picora/plugins", ec))
    bundled = (app.parent_path() / "lib/picora/plugins").string();
  // Both folders start out the same, which RegisterPlugIns scans once; a non-empty setting moves
  // either of them.
  primaryFolder_ = legacyFolder_ = WithSlash(bundled);
  std::string configured;
  if (settings_->GetString("PIFolderV2", configured) && !configured.empty())
    primaryFolder_ = WithSlash(configured);
  if (store_->Key(kLegacyKeyPath)->GetString("PIFolder", configured) && !configured.empty())
    legacyFolder_ = WithSlash(configured);
  initialized_ = true;
}

int PlugInManager::RegisterPlugIns(int mask) {
  const size_t before = all_.size();
  ScanFolder(mask, primaryFolder_);
  // Folder names compare with case here: on this system two names that differ only in case
  // are two folders.
  if (legacyFolder_ != primaryFolder_) ScanFolder(mask, legacyFolder_);
  // Done after both folders are in, so that one numbering runs across them.
  RenumberPriorities();
  return int(all_.size() - before);
}

int PlugInManager::ScanFolder(int mask, const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a missing or unreadable folder gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && platform::EqualsNoCase(ExtensionOf(name), "apl"))
      names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the registration order the same from one start
  // to the next.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) RegisterPlugInFile(mask, WithSlash(folder) + name);
  return 0;
}

// Builds one object for each kind in mask, since a file may serve several, and returns true when
// at least one of them turned out valid.
bool PlugInManager::RegisterPlugInFile(int mask, const std::string& file) {
  if (IsOutdatedCabPlugIn(file)) return false;
  // Asked once, before the loop: the check also records the new state, so a second call would
  // answer false and the remaining kinds would use stale information.
  const bool force = NeedsInfoRefresh(file);
  std::error_code ec;
  const std::string full =
      file.find('/') != std::string::npos && fs::exists(file, ec) ? file : primaryFolder_ + file;
  struct stat st {};
  const bool stamped = ::stat(full.c_str(), &st) == 0;

  std::vector<std::unique_ptr<PlugIn>> objects;
  bool stored = false;
  PlugIn* loaded = nullptr;
  for (int kind : kRegistrationOrder) {
    if (!(mask & kind)) continue;
    std::unique_ptr<PlugIn> object = CreatePlugIn(this, kind);
    object->path = full;
    // Keeps the low 32 bits, so a file of 4 GiB and 5 bytes is recorded as 5. If stat fails, size
    // and time are both zero.
    object->fileSize = stamped ? uint32_t(uint64_t(st.st_size) & 0xFFFFFFFFu) : 0;
    object->fileTime = stamped ? FileTimeOf(st) : FILETIME{};
    SettingsKey* cache = CacheKey(kind);
    if (force || !object->LoadInfoFromCache(*cache)) {
      ShowRegistrationProgress(*object);
      const int rc = object->Load();
      // A file that does not implement the kind is remembered too, so that the next start
      // does not load it for that kind again.
      if ((rc == 0 || rc == 2) && object->SaveInfoToCache(*cache)) stored = true;
      if (object->module) loaded = object.get();
    }
    objects.push_back(std::move(object));
  }
  // Has to come before the loop below, which unloads libraries and moves the objects away, while
  // the version is read from a module that is still loaded.
  if (stored) RecordVersion(full, loaded);
  int added = 0;
  for (auto& object : objects) {
    if (object->flags & PlugIn::kValid) {
      PlugIn* raw = object.get();
      AddPlugIn(std::move(object));
      // Registration needs the information, not the library, so it is let go again; callers use
      // Load when they want the code. Objects that are not valid are destroyed on return.
      raw->Unload();
      ++added;
    }
  }
  return added > 0;
}

void PlugInManager::ShowRegistrationProgress(PlugIn& plugIn) {
  if (quiet_ || !progress_) return;
  progress_->Show(plugIn, productName_, progressOwner_);
}

void PlugInManager::CloseProgressDialog() {
  if (progress_) progress_->Close();
  // The owner holds for one window, so SetProgressParent has to be called again before the next.
  progressOwner_ = nullptr;
}

void PlugInManager::RecordVersion(const std::string& file, PlugIn* loaded) {
  if (!loaded || !loaded->module) return;
  uint32_t v[4];
  if (!FileVersionOf(loaded->module, v)) return;
  std::string stem = FileNamePart(file);
  if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos) stem.resize(dot);
  char text[64];
  // The last number is padded to four digits: 1, 2, 3, 45 gives "1.2.3.0045". Four 32-bit numbers
  // need at most 44 bytes with dots and NUL.
  std::snprintf(text, sizeof text, "%u.%u.%u.%.4u", v[0], v[1], v[2], v[3]);
  store_->Key(std::string(kSettingsKeyPath) + "\\" + stem, Roots::kUser)
      ->SetString("version", text);
}

void PlugInManager::RenumberPriorities() {
  for (int kind : kRegistrationOrder) {
    PlugInTable sorted;
    Copy(kind, sorted);
    const bool ordered = kind == kArchive || kind == kDecoder || kind == kEncoder;
    uint16_t next = 0;
    // Archives, decoders and encoders get 0, 1, 2 and so on in their present order; the other
    // kinds share one value, so priority doesn't tell them apart.
    for (PlugIn* p : sorted) p->priority = ordered ? next++ : 0x8000;
  }
}

// The kind's table takes ownership and all_ borrows the pointer, which is why it is stored before
// the move. The semaphores are used untested, so Initialize must have run.
int PlugInManager::AddPlugIn(std::unique_ptr<PlugIn> plugIn) {
  KindTable& table = TableOf(plugIn->kind());
  allSemaphore_->Lock();
  all_.push_back(plugIn.get());
  allSemaphore_->Unlock();
  table.semaphore->Lock();
  table.items.push_back(std::move(plugIn));
  // The new object moves forward while it belongs before its left neighbour. In a table ordered 1,
  // 3 a new 2 is appended and swapped once, giving 1, 2, 3.
  for (size_t i = table.items.size() - 1; i > 0 && table.items[i]->IsBefore(*table.items[i - 1]);
       --i)
    std::swap(table.items[i], table.items[i - 1]);
  table.semaphore->Unlock();
  return 0;
}

void PlugInManager::Copy(int kind, PlugInTable& out) {
  out.clear();
  KindTable& table = TableOf(kind);
  // Before Initialize there is no semaphore, and the caller simply gets an empty table.
  if (!table.semaphore) return;
  table.semaphore->Lock();
  for (auto& item : table.items) out.push_back(item.get());
  table.semaphore->Unlock();
  // Priorities change without the table lock (the settings sheet): order the copy itself.
  std::stable_sort(out.begin(), out.end(), [](PlugIn* a, PlugIn* b) { return a->IsBefore(*b); });
}

void PlugInManager::SortTables(int mask) {
  for (int kind : kRegistrationOrder) {
    if (!(mask & kind)) continue;
    KindTable& table = TableOf(kind);
    if (!table.semaphore) continue;
    table.semaphore->Lock();
    // This moves the owning pointers, not the objects, so copies handed out earlier stay valid,
    // though in the old order.
    std::stable_sort(table.items.begin(), table.items.end(),
                     [](const std::unique_ptr<PlugIn>& a, const std::unique_ptr<PlugIn>& b) {
                       return ComparePlugIns(*a, *b) < 0;
                     });
    table.semaphore->Unlock();
  }
}

void PlugInManager::GetAllPlugIns(PlugInTable& out) {
  out.clear();
  if (!allSemaphore_) return;
  allSemaphore_->Lock();
  out = all_;
  allSemaphore_->Unlock();
  // The copy is ordered outside the lock; all_ itself stays in registration order.
  std::stable_sort(out.begin(), out.end(), [](PlugIn* a, PlugIn* b) { return a->IsBefore(*b); });
}

void PlugInManager::SaveAllInfoToCache(int mask) {
  for (int kind : kRegistrationOrder) {
    if (!(mask & kind) || !CacheKey(kind)) continue;
    PlugInTable copy;
    Copy(kind, copy);
    for (PlugIn* p : copy) p->SaveInfoToCache(*CacheKey(kind));
  }
}

// A file registered for several kinds has several objects, and all of them must load. The first
// failure returns -1 and leaves those before it loaded; -1 also means that no name matched.
int PlugInManager::LoadPlugInsByFileName(const std::string& fileName) {
  PlugInTable copy;
  GetAllPlugIns(copy);
  bool matched = false;
  for (PlugIn* p : copy) {
    if (!platform::EqualsNoCase(p->FileName(), fileName)) continue;
    matched = true;
    if (p->Load() != 0) return -1;
  }
  return matched ? 0 : -1;
}

void PlugInManager::StopUserInterface() {
  // Comes first, so that a fault during the remaining steps raises no prompt.
  SuppressFaultPrompts();
  CloseProgressDialog();
  progress_ = nullptr;
  faultWindow_.reset();  // reactions still queued are dropped with their plug-ins
  std::lock_guard lock(deferredMutex_);
  deferred_.clear();
}

void PlugInManager::ReleasePlugIns() {
  if (quarantine_) quarantine_->Close();
  for (int kind : kShutdownOrder) {
    KindTable& table = TableOf(kind);
    if (table.semaphore) table.semaphore->Lock();
    std::vector<std::unique_ptr<PlugIn>> items;
    // The table is emptied under its lock, but the objects die after it is released, so unloading
    // a library doesn't hold up a thread in Copy. No thread may still use pointers from an earlier
    // copy.
    items.swap(table.items);
    if (table.semaphore) table.semaphore->Unlock();
    items.clear();  // each object unloads its library
  }
  if (allSemaphore_) allSemaphore_->Lock();
  all_.clear();
  if (allSemaphore_) allSemaphore_->Unlock();
}

void PlugInManager::Shutdown() {
  StopUserInterface();
  ReleasePlugIns();
}

// ---------------------------------------------------------------------------------------
// Outside products.

int PlugInManager::IsGhostscriptInstalled() {
  const char* pathVariable = std::getenv("PATH");
  if (!pathVariable) return 0;
  std::string paths = pathVariable;
  size_t start = 0;
  // "/bin:/usr/bin" has 13 characters: the segments are 0 to 4 and 5 to 13, then start is 14 and
  // the loop ends. Empty segments are skipped, or "/gs" would be tested.
  while (start <= paths.size()) {
    const size_t end = std::min(paths.find(':', start), paths.size());
    const std::string dir = paths.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/gs").c_str(), X_OK) == 0) return 1;
    start = end + 1;
  }
  return 0;
}

bool PlugInManager::NeedsInfoRefresh(const std::string& file) {
  const std::string name = FileNamePart(file);
  SettingsKey* key = machineState_;
  if (!key) return false;
  // Compares and stores in one step, so a change is reported once. For Ghostscript a missing value
  // counts as 0, so the first start refreshes only if it is present; the other two use -1, which
  // differs from 0 and forces one refresh.
  auto differs = [&](const char* value, DWORD missing, int now) {
    DWORD stored = missing;
    key->GetDWORD(value, stored);
    if (int(stored) == now) return false;
    key->SetDWORD(value, DWORD(now));
    return true;
  };
  if (platform::EqualsNoCase(name, "DO_VUZIR.AZU")) {
    // Both are evaluated before being combined: with a short-circuit the second state would stay
    // unrecorded and cause another refresh next time.
    const bool qt = differs("LAST-QT-STATE", DWORD(-1), IsQuickTimeInstalled());
    const bool dx = differs("LAST-DX-STATE", DWORD(-1), IsDirectXInstalled());
    return qt || dx;
  }
  if (platform::EqualsNoCase(name, "ID_PS.APL"))
    return differs("LAST-GS-STATE", 0, IsGhostscriptInstalled());
  return false;
}

// The library is loaded just to read its version, and for this one file name. A file that won't
// load or reports no version is not treated as outdated, so registration goes on to judge it.
bool PlugInManager::IsOutdatedCabPlugIn(const std::string& file) {
  if (!platform::EqualsNoCase(FileNamePart(file), "AM_CAB.APL")) return false;
  HMODULE module = platform::LoadLibrary(file);
  if (!module) return false;
  uint32_t v[4];
  // v is filled only when FileVersionOf succeeds, so that test must stay first. Versions 1.1.0
  // with any fourth number match.
  const bool outdated = FileVersionOf(module, v) && v[0] == 1 && v[1] == 1 && v[2] == 0;
  platform::FreeLibrary(module);
  return outdated;
}

}  // namespace plugins
