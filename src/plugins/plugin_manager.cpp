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
#include "plugins/plugin_strings.h"

namespace plugins {
namespace fs = std::filesystem;

namespace {

// Kinds in the order registration and the cache walk them.
constexpr int kRegistrationOrder[] = {kArchive, kCommand, kCamera, kDecoder, kEncoder, kPane};
// Kinds in the order shut-down empties their tables.
constexpr int kShutdownOrder[] = {kArchive, kCommand, kCamera, kEncoder, kDecoder, kPane};

size_t SlotOf(int kind) {
  switch (kind) {
    case kArchive: return 0;
    case kCommand: return 1;
    case kCamera: return 2;
    case kDecoder: return 3;
    case kEncoder: return 4;
    default: return 5;
  }
}

const char* CacheName(int kind) {
  switch (kind) {
    case kArchive: return "AMP";
    case kCommand: return "CXP";
    case kCamera: return "DCP";
    case kDecoder: return "IDP";
    case kEncoder: return "IEP";
    default: return "PXP";
  }
}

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
  const uint64_t seconds = uint64_t(st.st_mtim.tv_sec) + 11644473600ull;
  return FILETIME::From(seconds * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100);
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FixedText(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

bool LessNoCase(const std::string& a, const std::string& b) { return platform::FoldCase(a) < platform::FoldCase(b); }

// The version numbers a plug-in file reports through its optional export.
bool FileVersionOf(HMODULE module, uint32_t version[4]) {
  auto fn = platform::GetProcAddressAs<decltype(&APL_GetFileVersion)>(module, "APL_GetFileVersion");
  return fn && fn(version) == 0;
}

int32_t NoPassword(void*, uint32_t, const char*, uint32_t, char*) { return AMP_ERR_CANCELLED; }

}  // namespace

std::string ExtensionOf(const std::string& name) {
  const std::string file = FileNamePart(name);
  const size_t dot = file.find_last_of('.');
  return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

SettingsKey* MemorySettingsStore::Key(const std::string& path, Roots roots) {
  const std::string name = (roots == Roots::kMachine ? "machine:" : "") + path;
  std::lock_guard lock(mutex_);
  for (auto& [known, key] : keys_)
    if (platform::EqualsNoCase(known, name)) return key.get();
  keys_.emplace_back(name, std::make_unique<MemorySettingsKey>());
  return keys_.back().second.get();
}

SettingsKey* RegistrySettingsStore::Key(const std::string& path, Roots roots) {
  const auto user = reinterpret_cast<uintptr_t>(platform::HKEY_CURRENT_USER);
  const auto machine = reinterpret_cast<uintptr_t>(platform::HKEY_LOCAL_MACHINE);
  const std::string name = std::to_string(int(roots)) + ":" + path;
  std::lock_guard lock(mutex_);
  for (auto& [known, key] : keys_)
    if (platform::EqualsNoCase(known, name)) return key.get();
  std::unique_ptr<RegistrySettingsKey> key;
  switch (roots) {
    case Roots::kUserThenMachine:
      key = std::make_unique<RegistrySettingsKey>(path, std::vector{user, machine}, std::vector{machine, user});
      break;
    case Roots::kUser:
      key = std::make_unique<RegistrySettingsKey>(path, std::vector{user}, std::vector{user});
      break;
    case Roots::kMachine:
      key = std::make_unique<RegistrySettingsKey>(path, std::vector{machine}, std::vector{machine});
      break;
  }
  keys_.emplace_back(name, std::move(key));
  return keys_.back().second.get();
}

// ---------------------------------------------------------------------------------------

// The hidden window through which fault reactions reach the user-interface thread.
class PlugInManager::FaultWindow : public platform::MessageTarget {
 public:
  explicit FaultWindow(PlugInManager* manager) : manager_(manager), hwnd_(platform::CreateWindowHandle(this)) {}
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

PlugInManager::PlugInManager(SettingsStore* store, FaultPrompts* prompts)
    : store_(store), prompts_(prompts ? prompts : &silentPrompts_) {
  faultWindow_ = std::make_unique<FaultWindow>(this);
}

PlugInManager::~PlugInManager() { Shutdown(); }

bool PlugInManager::DeferFaultReaction(PlugIn* plugIn, const std::string& file) {
  platform::MessageDispatcher* dispatcher = platform::GetMessageDispatcher();
  if (!dispatcher || dispatcher->IsDispatchThread() || !faultWindow_) return false;
  {
    std::lock_guard lock(deferredMutex_);
    deferred_.push_back({plugIn, file});
  }
  if (faultWindow_->Post()) return true;
  // The message could not be queued: react here after all.
  std::lock_guard lock(deferredMutex_);
  if (!deferred_.empty() && deferred_.back().plugIn == plugIn) deferred_.pop_back();
  return false;
}

void PlugInManager::RunDeferredFaultReactions() {
  std::vector<DeferredFault> pending;
  {
    std::lock_guard lock(deferredMutex_);
    pending.swap(deferred_);
  }
  for (const DeferredFault& fault : pending) fault.plugIn->ReactToFault(fault.file);
}

PlugInManager::KindTable& PlugInManager::TableOf(int kind) { return tables_[SlotOf(kind)]; }

SettingsKey* PlugInManager::CacheKey(int kind) { return cacheKeys_[SlotOf(kind)]; }

void PlugInManager::Initialize(const InitRecord& record) {
  settings_ = store_->Key(kSettingsKeyPath);
  machineState_ = store_->Key(kSettingsKeyPath, Roots::kMachine);
  for (int kind : {kArchive, kCommand, kCamera, kDecoder, kEncoder, kPane})
    cacheKeys_[SlotOf(kind)] = store_->Key(std::string(kSettingsKeyPath) + "\\InfoCache\\" + CacheName(kind));

  // Only a one-byte value 0 turns the guard off.
  std::vector<uint8_t> value;
  handleExceptions_ = settings_->GetData("HandleExceptions", value) && value.size() == 1 ? value[0] : 1;

  if (!initialized_) {
    for (KindTable& t : tables_) t.semaphore = std::make_unique<foundation::Semaphore>(1, 1);
    allSemaphore_ = std::make_unique<foundation::Semaphore>(1, 1);
    quarantine_ = std::make_unique<Quarantine>(
        store_->Key(std::string(kSettingsKeyPath) + "\\Quarantine", Roots::kUser), prompts_);
  }

  std::snprintf(hostInfo_.companyName, sizeof hostInfo_.companyName, "%s", record.companyName.c_str());
  std::snprintf(hostInfo_.productName, sizeof hostInfo_.productName, "%s", record.productName.c_str());
  hostInfo_.hostFlag = record.hostFlag != 0 ? 1 : 0;
  hostInfo_.hostAlloc = [](size_t n) { return std::malloc(n); };
  hostInfo_.hostFree = [](void* p) { std::free(p); };
  productName_ = record.productName;
  quiet_ = record.quiet;

  // The bundled plug-ins lie in "apl" next to the executable in a build tree, and in
  // lib/picora/plugins of the install prefix otherwise.
  const fs::path app(record.applicationFolder);
  std::string bundled = (app / "apl").string();
  std::error_code ec;
  if (!fs::is_directory(bundled, ec) && fs::is_directory(app.parent_path() / "lib/picora/plugins", ec))
    bundled = (app.parent_path() / "lib/picora/plugins").string();
  primaryFolder_ = legacyFolder_ = WithSlash(bundled);
  std::string configured;
  if (settings_->GetString("PIFolderV2", configured) && !configured.empty()) primaryFolder_ = WithSlash(configured);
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
  RenumberPriorities();
  return int(all_.size() - before);
}

int PlugInManager::ScanFolder(int mask, const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && platform::EqualsNoCase(ExtensionOf(name), "apl")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) RegisterPlugInFile(mask, WithSlash(folder) + name);
  return 0;
}

bool PlugInManager::RegisterPlugInFile(int mask, const std::string& file) {
  if (IsOutdatedCabPlugIn(file)) return false;
  const bool force = NeedsInfoRefresh(file);
  std::error_code ec;
  const std::string full = file.find('/') != std::string::npos && fs::exists(file, ec) ? file : primaryFolder_ + file;
  struct stat st {};
  const bool stamped = ::stat(full.c_str(), &st) == 0;

  std::vector<std::unique_ptr<PlugIn>> objects;
  bool stored = false;
  PlugIn* loaded = nullptr;
  for (int kind : kRegistrationOrder) {
    if (!(mask & kind)) continue;
    std::unique_ptr<PlugIn> object = CreatePlugIn(this, kind);
    object->path = full;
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
  if (stored) RecordVersion(full, loaded);
  int added = 0;
  for (auto& object : objects) {
    if (object->flags & PlugIn::kValid) {
      PlugIn* raw = object.get();
      AddPlugIn(std::move(object));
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
  progressOwner_ = nullptr;
}

void PlugInManager::RecordVersion(const std::string& file, PlugIn* loaded) {
  if (!loaded || !loaded->module) return;
  uint32_t v[4];
  if (!FileVersionOf(loaded->module, v)) return;
  std::string stem = FileNamePart(file);
  if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos) stem.resize(dot);
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%.4u", v[0], v[1], v[2], v[3]);
  store_->Key(std::string(kSettingsKeyPath) + "\\" + stem, Roots::kUser)->SetString("version", text);
}

void PlugInManager::RenumberPriorities() {
  for (int kind : kRegistrationOrder) {
    PlugInTable sorted;
    Copy(kind, sorted);
    const bool ordered = kind == kArchive || kind == kDecoder || kind == kEncoder;
    uint16_t next = 0;
    for (PlugIn* p : sorted) p->priority = ordered ? next++ : 0x8000;
  }
}

int PlugInManager::AddPlugIn(std::unique_ptr<PlugIn> plugIn) {
  KindTable& table = TableOf(plugIn->kind());
  allSemaphore_->Lock();
  all_.push_back(plugIn.get());
  allSemaphore_->Unlock();
  table.semaphore->Lock();
  table.items.push_back(std::move(plugIn));
  for (size_t i = table.items.size() - 1; i > 0 && table.items[i]->IsBefore(*table.items[i - 1]); --i)
    std::swap(table.items[i], table.items[i - 1]);
  table.semaphore->Unlock();
  return 0;
}

void PlugInManager::Copy(int kind, PlugInTable& out) {
  out.clear();
  KindTable& table = TableOf(kind);
  if (!table.semaphore) return;
  table.semaphore->Lock();
  for (auto& item : table.items) out.push_back(item.get());
  table.semaphore->Unlock();
  // Priorities change without the table lock (the settings sheet): order the copy itself.
  std::stable_sort(out.begin(), out.end(), [](PlugIn* a, PlugIn* b) { return a->IsBefore(*b); });
}

void PlugInManager::GetAllPlugIns(PlugInTable& out) {
  out.clear();
  if (!allSemaphore_) return;
  allSemaphore_->Lock();
  out = all_;
  allSemaphore_->Unlock();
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

void PlugInManager::Shutdown() {
  CloseProgressDialog();
  progress_ = nullptr;
  faultWindow_.reset();  // reactions still queued are dropped with their plug-ins
  {
    std::lock_guard lock(deferredMutex_);
    deferred_.clear();
  }
  if (quarantine_) quarantine_->Close();
  for (int kind : kShutdownOrder) {
    KindTable& table = TableOf(kind);
    table.items.clear();  // each object unloads its library
  }
  all_.clear();
  for (KindTable& t : tables_)
    if (t.semaphore) t.semaphore->Close();
  if (allSemaphore_) allSemaphore_->Close();
}

// ---------------------------------------------------------------------------------------
// Outside products.

int PlugInManager::IsGhostscriptInstalled() {
  const char* pathVariable = std::getenv("PATH");
  if (!pathVariable) return 0;
  std::string paths = pathVariable;
  size_t start = 0;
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
  auto differs = [&](const char* value, DWORD missing, int now) {
    DWORD stored = missing;
    key->GetDWORD(value, stored);
    if (int(stored) == now) return false;
    key->SetDWORD(value, DWORD(now));
    return true;
  };
  if (platform::EqualsNoCase(name, "DO_VUZIR.AZU")) {
    const bool qt = differs("LAST-QT-STATE", DWORD(-1), IsQuickTimeInstalled());
    const bool dx = differs("LAST-DX-STATE", DWORD(-1), IsDirectXInstalled());
    return qt || dx;
  }
  if (platform::EqualsNoCase(name, "ID_PS.APL")) return differs("LAST-GS-STATE", 0, IsGhostscriptInstalled());
  return false;
}

bool PlugInManager::IsOutdatedCabPlugIn(const std::string& file) {
  if (!platform::EqualsNoCase(FileNamePart(file), "AM_CAB.APL")) return false;
  HMODULE module = platform::LoadLibrary(file);
  if (!module) return false;
  uint32_t v[4];
  const bool outdated = FileVersionOf(module, v) && v[0] == 1 && v[1] == 1 && v[2] == 0;
  platform::FreeLibrary(module);
  return outdated;
}

// ---------------------------------------------------------------------------------------
// Decoder lookups.

namespace {

bool Usable(const PlugIn* p) { return (p->flags & PlugIn::kEnabled) && p->info; }

}  // namespace

ID_PlugIn* PlugInManager::FindDecoderForFile(const IDP_OpenRequestS* request, ID_PlugIn* preferred,
                                             IDP_HIMAGE* handle, bool noFallback) {
  if (handle) *handle = nullptr;
  const std::string extension = request && request->name ? ExtensionOf(request->name) : std::string();
  std::vector<ID_PlugIn*> candidates;
  if (preferred) candidates.push_back(preferred);

  auto tryFrom = [&](size_t start) -> ID_PlugIn* {
    for (size_t i = start; i < candidates.size(); ++i) {
      IDP_HIMAGE opened = nullptr;
      if (candidates[i]->OpenImage(request, &opened) != 0) continue;
      if (handle)
        *handle = opened;
      else
        candidates[i]->CloseImage(opened);
      return candidates[i];
    }
    return nullptr;
  };

  if (ID_PlugIn* found = tryFrom(0)) return found;
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  size_t start = candidates.size();
  if (!extension.empty()) {
    for (PlugIn* p : decoders) {
      if (!Usable(p)) continue;
      const auto& formats = p->info->formats;
      if (std::any_of(formats.begin(), formats.end(), [&](const FormatEntry& f) { return f.ListsExtension(extension); }))
        candidates.push_back(static_cast<ID_PlugIn*>(p));
    }
    if (ID_PlugIn* found = tryFrom(start)) return found;
  }
  if (noFallback) return nullptr;
  start = candidates.size();
  for (PlugIn* p : decoders) {
    auto* d = static_cast<ID_PlugIn*>(p);
    if ((p->flags & PlugIn::kEnabled) && p->HasRequiredEntries() &&
        std::find(candidates.begin(), candidates.end(), d) == candidates.end())
      candidates.push_back(d);
  }
  return tryFrom(start);
}

ID_PlugIn* PlugInManager::FindDecoderByExtension(const std::string& extension, int* index) {
  if (index) *index = -1;
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  for (PlugIn* p : decoders) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->formats.size(); ++i) {
      if (!p->info->formats[i].ListsExtension(extension)) continue;
      if (index) *index = int(i);
      return static_cast<ID_PlugIn*>(p);
    }
  }
  return nullptr;
}

ID_PlugIn* PlugInManager::FindDecoderByFormat(uint32_t formatId, int* index) {
  if (index) *index = -1;
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  for (PlugIn* p : decoders) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->formats.size(); ++i) {
      if (p->info->formats[i].formatId != formatId) continue;
      if (index) *index = int(i);
      return static_cast<ID_PlugIn*>(p);
    }
  }
  return nullptr;
}

bool PlugInManager::IsDecoderExtension(const std::string& extension) {
  return FindDecoderByExtension(extension, nullptr) != nullptr;
}

bool PlugInManager::IsDecoderFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return !extension.empty() && IsDecoderExtension(extension);
}

uint32_t PlugInManager::GetDecoderFormatForExtension(const std::string& extension) {
  int index = -1;
  ID_PlugIn* d = FindDecoderByExtension(extension, &index);
  return d ? d->info->formats[size_t(index)].formatId : PI_FORMAT_UNKNOWN;
}

uint32_t PlugInManager::GetDecoderFormatForFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return extension.empty() ? PI_FORMAT_UNKNOWN : GetDecoderFormatForExtension(extension);
}

int64_t PlugInManager::GetDecoderFormatColor(uint32_t formatId) {
  int index = -1;
  ID_PlugIn* d = FindDecoderByFormat(formatId, &index);
  return d ? int64_t(d->info->formats[size_t(index)].typeColor) : -1;
}

bool PlugInManager::GetDecoderFormatName(std::string& out, uint32_t formatId, bool description) {
  int index = -1;
  ID_PlugIn* d = FindDecoderByFormat(formatId, &index);
  if (!d) return false;
  const FormatEntry& f = d->info->formats[size_t(index)];
  out = description ? FixedText(f.description, 40) : FixedText(f.shortName, 8);
  return true;
}

namespace {

// Every entry of every usable decoder, by short name without regard to case.
std::vector<const FormatEntry*> SortedDecoderEntries(const PlugInTable& decoders) {
  std::vector<const FormatEntry*> entries;
  for (PlugIn* p : decoders)
    if (Usable(p))
      for (const FormatEntry& f : p->info->formats) entries.push_back(&f);
  std::stable_sort(entries.begin(), entries.end(), [](const FormatEntry* a, const FormatEntry* b) {
    return LessNoCase(FixedText(a->shortName, 8), FixedText(b->shortName, 8));
  });
  return entries;
}

// "*.a;*.b;" for the extensions of the entries, with the last ';' replaced by `last`.
std::string Patterns(const std::vector<const FormatEntry*>& entries, char separator, char last) {
  std::string run;
  for (const FormatEntry* f : entries)
    for (const std::string& e : f->ExtensionList()) run += "*." + e + separator;
  if (!run.empty()) run.back() = last;
  return run;
}

}  // namespace

size_t PlugInManager::BuildOpenFilter(std::string& out, bool perFormat) {
  out.clear();
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  const std::vector<const FormatEntry*> entries = SortedDecoderEntries(decoders);
  if (!perFormat) {
    std::string title = PlugInString(kStringAllImageFiles);
    if (title.size() > 79) title.resize(79);
    out = title + '\0';
    if (!entries.empty()) out += Patterns(entries, ';', '\0');
    return out.size();
  }
  if (entries.empty()) {
    out.assign(1, '\0');
    return 0;
  }
  for (const FormatEntry* f : entries) {
    std::string patterns = Patterns({f}, ';', ')');
    if (patterns.empty()) patterns = ")";
    out += platform::FoldCase(FixedText(f->shortName, 8)) + " " + FixedText(f->description, 40) + " (" + patterns + '\0';
    out += Patterns({f}, ';', '\0');
    if (out.back() != '\0') out += '\0';
  }
  return out.size();
}

std::vector<std::string> PlugInManager::OpenNameFilters(bool perFormat) {
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  const std::vector<const FormatEntry*> entries = SortedDecoderEntries(decoders);
  std::vector<std::string> filters;
  if (!perFormat) {
    std::string patterns = Patterns(entries, ' ', ' ');
    if (!patterns.empty()) patterns.pop_back();
    filters.push_back(PlugInString(kStringAllImageFiles) + " (" + patterns + ")");
    return filters;
  }
  for (const FormatEntry* f : entries) {
    std::string patterns = Patterns({f}, ' ', ' ');
    if (!patterns.empty()) patterns.pop_back();
    filters.push_back(platform::FoldCase(FixedText(f->shortName, 8)) + " " + FixedText(f->description, 40) + " (" +
                      patterns + ")");
  }
  return filters;
}

// ---------------------------------------------------------------------------------------
// Encoder lookups.

IE_PlugIn* PlugInManager::FindEncoderById(uint32_t formatId, int* index) {
  if (index) *index = -1;
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  for (PlugIn* p : encoders) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      if (p->info->Encoder(i).formatId != formatId) continue;
      if (p->Load() != 0) break;  // an encoder that does not load is passed over
      if (index) *index = int(i);
      return static_cast<IE_PlugIn*>(p);
    }
  }
  return nullptr;
}

IE_PlugIn* PlugInManager::FindEncoderByExtension(const std::string& extension, int* index) {
  if (index) *index = -1;
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  for (PlugIn* p : encoders) {
    if (!p->info) continue;  // disabled encoders are found: their wrappers refuse them later
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      if (FixedText(p->info->Encoder(i).defaultExtension, 12) != extension) continue;
      if (p->Load() != 0) break;
      if (index) *index = int(i);
      return static_cast<IE_PlugIn*>(p);
    }
  }
  return nullptr;
}

bool PlugInManager::GetEncoderExtension(uint32_t formatId, std::string* out) {
  if (!out) return false;
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  for (PlugIn* p : encoders) {
    if (!p->info) continue;
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      const IEP_FormatInfoS& f = p->info->Encoder(i);
      if (f.formatId != formatId) continue;
      *out = Lower(FixedText(f.defaultExtension, 12));
      return true;
    }
  }
  return false;
}

namespace {

std::vector<const IEP_FormatInfoS*> SortedEncoderEntries(const PlugInTable& encoders) {
  std::vector<const IEP_FormatInfoS*> entries;
  for (PlugIn* p : encoders)
    if (Usable(p))
      for (size_t i = 0; i < p->info->records.size(); ++i) entries.push_back(&p->info->Encoder(i));
  std::stable_sort(entries.begin(), entries.end(), [](const IEP_FormatInfoS* a, const IEP_FormatInfoS* b) {
    return LessNoCase(FixedText(a->shortName, 8), FixedText(b->shortName, 8));
  });
  return entries;
}

}  // namespace

int PlugInManager::BuildSaveFilter(std::string& out, uint32_t selected) {
  out.clear();
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  int chosen = 0;
  int pair = 0;
  for (const IEP_FormatInfoS* f : SortedEncoderEntries(encoders)) {
    out += FixedText(f->shortName, 8) + " - " + FixedText(f->description, 40) + '\0';
    out += "*." + Lower(FixedText(f->defaultExtension, 12)) + '\0';
    if (f->formatId == selected) chosen = pair;
    ++pair;
  }
  out += std::string(2, '\0');
  return chosen;
}

std::vector<std::string> PlugInManager::SaveNameFilters() {
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  std::vector<std::string> filters;
  for (const IEP_FormatInfoS* f : SortedEncoderEntries(encoders))
    filters.push_back(FixedText(f->shortName, 8) + " - " + FixedText(f->description, 40) + " (*." +
                      Lower(FixedText(f->defaultExtension, 12)) + ")");
  return filters;
}

// ---------------------------------------------------------------------------------------
// Archive and camera lookups.

AM_PlugIn* PlugInManager::FindArchiveHandler(const char* name) {
  if (!name) return nullptr;
  const std::string extension = ExtensionOf(name);
  PlugInTable archives;
  GetArchivePlugIns(archives);
  for (PlugIn* p : archives) {
    if (!Usable(p)) continue;
    auto* archive = static_cast<AM_PlugIn*>(p);
    if (extension.empty()) {
      // A nameless extension: ask the plug-in whether it can open the file.
      AMP_OpenRequestS request{1, name, NoPassword, nullptr};
      AMP_HARCHIVE handle = nullptr;
      if (archive->OpenArchive(&request, &handle) != 0) continue;
      uint8_t zeroed[12] = {};
      archive->CloseArchive(handle, zeroed);
    } else {
      const auto& formats = p->info->formats;
      if (std::none_of(formats.begin(), formats.end(), [&](const FormatEntry& f) { return f.ListsExtension(extension); }))
        continue;
    }
    return archive->Load() == 0 ? archive : nullptr;
  }
  return nullptr;
}

bool PlugInManager::IsArchiveExtension(const std::string& extension) {
  PlugInTable archives;
  GetArchivePlugIns(archives);
  for (PlugIn* p : archives)
    if (Usable(p))
      for (const FormatEntry& f : p->info->formats)
        if (f.ListsExtension(extension)) return true;
  return false;
}

bool PlugInManager::IsArchiveFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return !extension.empty() && IsArchiveExtension(extension);
}

DC_PlugIn* PlugInManager::FindCameraPlugIn(const std::string& name, int* index) {
  if (index) *index = -1;
  PlugInTable cameras;
  GetCameraPlugIns(cameras);
  for (PlugIn* p : cameras) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      if (!platform::EqualsNoCase(FixedText(p->info->Camera(i).name, 40), name)) continue;
      if (index) *index = int(i);
      return static_cast<DC_PlugIn*>(p);
    }
  }
  return nullptr;
}

}  // namespace plugins
