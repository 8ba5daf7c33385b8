#include "plugins/plugin.h"

#include <algorithm>
#include <cstring>

#include "platform/text_case.h"
#include "platform/trace.h"
#include "plugins/plugin_manager.h"
#include "plugins/plugin_strings.h"

namespace plugins {

PlugIn::PlugIn(PlugInManager* manager, int kind, std::span<const EntryName> table)
    : entries_(table.size(), nullptr), manager_(manager), kind_(kind), table_(table) {}

PlugIn::~PlugIn() {
  Unload();  // calls the Free entry first while the library is loaded
  FreeInfo();
}

const char* PlugIn::Prefix() const {
  switch (kind_) {
    case kArchive:
      return "AMP_";
    case kCamera:
      return "DCP_";
    case kDecoder:
      return "IDP_";
    case kEncoder:
      return "IEP_";
    case kCommand:
      return "CXP_";
    default:
      return "PXP_";
  }
}

std::string PlugIn::FileName() const {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

size_t PlugIn::IndexOf(const char* name) const {
  for (size_t i = 0; i < table_.size(); ++i)
    if (std::strcmp(table_[i].name, name) == 0) return i;
  return SIZE_MAX;
}

bool PlugIn::HandleExceptions() const {
  return manager_->HandleExceptions();
}

int PlugIn::DisabledCode() const {
  switch (kind_) {
    case kArchive:
      return AMP_ERR_DISABLED;
    case kCamera:
      return DCP_ERR_DISABLED;
    case kDecoder:
      return IDP_ERR_DISABLED;
    case kEncoder:
      return IEP_ERR_DISABLED;
    case kCommand:
      return CXP_ERR_DISABLED;
    default:
      return PXP_ERR_DISABLED;
  }
}

int PlugIn::MissingCode() const {
  switch (kind_) {
    case kArchive:
      return AMP_ERR_NOT_IMPLEMENTED;
    case kCamera:
      return DCP_ERR_NOT_IMPLEMENTED;
    default:
      return -4;
  }
}

bool PlugIn::HasRequiredEntries() const {
  std::lock_guard guard(lock);
  for (size_t i = 0; i < table_.size(); ++i)
    if (table_[i].required && !entries_[i]) return false;
  return true;
}

void PlugIn::ClearEntries() {
  std::fill(entries_.begin(), entries_.end(), nullptr);
}

void PlugIn::FreeLibrary() {
  if (!module) return;
  platform::DebugTrace("PIM: Unloading %s\n", FileName().c_str());
  platform::FreeLibrary(module);
  module = nullptr;
}

int PlugIn::Load() {
  std::lock_guard guard(lock);
  if (!module) {
    platform::DebugTrace("PIM: Loading %s\n", FileName().c_str());
    module = platform::LoadLibrary(path);
    if (!module) {
      platform::DebugTrace("PIM: LoadLibrary failed on %s\n", FileName().c_str());
      return 1;
    }
  }
  bool refresh = false;
  auto fail = [this](int code) {
    ClearEntries();
    FreeLibrary();
    return code;
  };
  if (!HasRequiredEntries()) {
    const std::string prefix = Prefix();
    for (size_t i = 0; i < table_.size(); ++i)
      entries_[i] = platform::GetProcAddress(module, (prefix + table_[i].name).c_str());
    if (!HasRequiredEntries()) return fail(2);
    if (Init(true) != 0) return fail(3);
    if (EntryAt(IndexOf("ShowPlugInDialog"))) flags |= kHasDialog;
    if (EntryAt(IndexOf("Help"))) flags |= kHasHelp;
    flags |= kValid;
    // A freshly initialised plug-in always reports its information anew; the information
    // published so far stays readable until the new one replaces it whole.
    refresh = true;
  }
  if (Info() && !refresh) {
    ready = true;
    return 0;
  }
  const void* record = nullptr;
  auto copy = std::make_shared<PlugInInfo>();
  if (GetPlugInInfo(&record, true) != 0 || !record || !CopyInfo(kind_, record, *copy)) {
    FreeInfo();
    return fail(4);
  }
  PublishInfo(std::move(copy));
  ready = true;
  return 0;
}

void PlugIn::CallFree() {
  if (!(flags & kEnabled)) return;  // a disabled plug-in is freed without its Free entry
  void* entry = EntryAt(IndexOf("Free"));
  if (!entry) return;
  auto* fn = reinterpret_cast<int32_t (*)()>(entry);
  if (!HandleExceptions()) {
    fn();
    return;
  }
  Guarded([&] { fn(); });
}

void PlugIn::Unload() {
  if (module) CallFree();
  std::lock_guard guard(lock);
  ready = false;
  FreeLibrary();
  ClearEntries();
}

int PlugIn::Init(bool force) {
  return Call<int32_t(const PI_HostInfoS*)>(IndexOf("Init"), force, 0, manager_->HostInfo());
}

int PlugIn::GetPlugInInfo(const void** record, bool force) {
  return Call<int32_t(const void**)>(IndexOf("GetPlugInInfo"), force, 0, record);
}

int PlugIn::GetError(int32_t code, char* buffer, uint32_t size) {
  return Call<int32_t(int32_t, char*, uint32_t)>(IndexOf("GetError"), false, 0, code, buffer, size);
}

// Call loads a plug-in that is not ready yet: the entries are read only once it is, never
// while another thread's load may be writing them.
int PlugIn::ShowPlugInDialog(void* parent) {
  if (kind_ == kCamera)
    return Call<int32_t(void*, int32_t)>(IndexOf("ShowPlugInDialog"), false, 0, parent, -1);
  return Call<int32_t(void*)>(IndexOf("ShowPlugInDialog"), false, 0, parent);
}

int PlugIn::Help(void* parent, uint32_t command, uintptr_t data) {
  return Call<int32_t(void*, uint32_t, uintptr_t)>(IndexOf("Help"), false, 0, parent, command,
                                                   data);
}

bool PlugIn::RefreshInfo() {
  if (Load() != 0) return false;
  FreeInfo();
  return Load() == 0;
}

void PlugIn::FreeInfo() {
  PublishInfo(nullptr);
}

std::shared_ptr<const PlugInInfo> PlugIn::Info() const {
  std::lock_guard guard(infoMutex_);
  return info_;
}

void PlugIn::PublishInfo(std::shared_ptr<const PlugInInfo> info) {
  std::lock_guard guard(infoMutex_);
  info_.swap(info);
  // The old information goes when its last reader lets it go, outside the lock.
}

bool PlugIn::SaveInfoToCache(SettingsKey& cacheKey) {
  CacheHeader header;
  header.priority = priority;
  header.flags = flags;
  header.fileSize = fileSize;
  header.fileTimeLow = fileTime.dwLowDateTime;
  header.fileTimeHigh = fileTime.dwHighDateTime;
  const std::shared_ptr<const PlugInInfo> info = Info();
  const bool withInfo = (flags & kValid) && info;
  const std::vector<uint8_t> value = EncodeCacheValue(header, withInfo ? info.get() : nullptr);
  return cacheKey.SetBinary(path, value.data(), value.size());
}

bool PlugIn::LoadInfoFromCache(SettingsKey& cacheKey) {
  std::vector<uint8_t> value;
  if (!cacheKey.GetData(path, value)) return false;
  BlobReader reader(value.data(), value.size());
  CacheHeader header;
  if (!DecodeCacheHeader(reader, header)) return false;
  // The stored place in the order survives a replaced file.
  priority = header.priority;
  if (header.fileSize != fileSize || header.fileTimeLow != fileTime.dwLowDateTime ||
      header.fileTimeHigh != fileTime.dwHighDateTime || header.version < kCacheVersion)
    return false;
  FreeInfo();
  flags = header.flags;
  if (!(flags & kValid)) return true;
  auto restored = std::make_shared<PlugInInfo>();
  if (!DecodeCacheInfo(reader, kind_, *restored)) {
    FreeInfo();
    return false;
  }
  PublishInfo(std::move(restored));
  return true;
}

std::string PlugIn::GetDisplayText(int column) const {
  const std::shared_ptr<const PlugInInfo> info = Info();
  switch (column) {
    case kNameColumn:
      return FileName();
    case kDescriptionColumn:
      return info ? info->Description() : std::string();
    case kFileTypesColumn: {
      if (!info || (kind_ != kArchive && kind_ != kDecoder && kind_ != kEncoder)) return {};
      std::string text;
      auto add = [&](const char* shortName, size_t width) {
        std::string name = platform::FoldCase(std::string(shortName, strnlen(shortName, width)));
        if (!text.empty()) text += ' ';
        text += name;
      };
      if (kind_ == kEncoder) {
        for (size_t i = 0; i < info->records.size(); ++i) add(info->Encoder(i).shortName, 8);
      } else {
        for (const FormatEntry& f : info->formats) add(f.shortName, 8);
      }
      return text;
    }
    case kFolderColumn: {
      if (kind_ != kArchive && kind_ != kDecoder && kind_ != kEncoder) return {};
      const size_t slash = path.find_last_of('/');
      return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
    }
    default:
      return {};
  }
}

std::vector<uint8_t> PlugIn::GetIcon(bool large) {
  const std::shared_ptr<const PlugInInfo> info = Info();
  if (!info) return {};
  return GetIcon(info->IconIndex(), large);
}

std::vector<uint8_t> PlugIn::GetIcon(int32_t iconIndex, bool large) {
  HMODULE library = module ? module : platform::LoadLibrary(path);
  if (!library) return {};
  std::vector<uint8_t> png;
  if (auto fn = platform::GetProcAddressAs<decltype(&APL_GetIcon)>(library, "APL_GetIcon")) {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (fn(iconIndex, large ? 1 : 0, &bytes, &size) == 0 && bytes) png.assign(bytes, bytes + size);
  }
  if (library != module) platform::FreeLibrary(library);
  return png;
}

bool PlugIn::IsBefore(const PlugIn& other) const {
  if (priority != other.priority) return priority < other.priority;
  return platform::FoldCase(FileName()) < platform::FoldCase(other.FileName());
}

bool PlugIn::IsSame(const PlugIn& other) const {
  return priority == other.priority && platform::EqualsNoCase(FileName(), other.FileName());
}

// ---------------------------------------------------------------------------------------
// Fault handling.

int PlugIn::CallErrorHandler() {
  void* entry = EntryAt(IndexOf("ErrorHandler"));
  if (!entry) return 1;
  const int32_t quiet = manager_->Quiet() ? 1 : 0;
  int actions = 1;
  auto* fn = reinterpret_cast<int32_t (*)(const int32_t*)>(entry);
  if (!Guarded([&] { actions = fn(&quiet); })) return 1;
  return actions;
}

void PlugIn::OnFault(uintptr_t openHandle) {
  // The handle may be closed before a deferred reaction runs: take its file now.
  const std::string file =
      openHandle ? manager_->GetQuarantine().PathOfHandle(reinterpret_cast<IDP_HIMAGE>(openHandle))
                 : std::string();
  if (manager_->DeferFaultReaction(this, file)) return;
  ReactToFault(file);
}

void PlugIn::OnFaultForFile(const std::string& file) {
  if (manager_->DeferFaultReaction(this, file)) return;
  ReactToFault(file);
}

void PlugIn::ReactToFault(const std::string& file, bool promptsSuppressed) {
  std::lock_guard guard(lock);
  if (!(flags & kEnabled)) return;
  const bool suppressed = promptsSuppressed || manager_->SuppressingFaultPrompts();
  int actions = CallErrorHandler();
  if (!suppressed && !file.empty() && manager_->GetQuarantine().AskToQuarantine(this, file))
    actions = 0;
  ApplyFaultActions(actions, suppressed);
}

void PlugIn::ApplyFaultActions(int actions, bool promptsSuppressed) {
  if (actions & 0x1) {
    if (manager_->Quiet() || promptsSuppressed || manager_->SuppressingFaultPrompts() ||
        FileName() == kStandardCodecFile) {
      platform::OutputDebugString(
          FormatString(kStringPlugInFaultTrace, manager_->ProductName(), FileName()));
    } else {
      const std::string message = FormatString(kStringPlugInFaultMessage, manager_->ProductName());
      const FaultDialogAnswer answer = manager_->Prompts().ShowFaultDialog(*this, message);
      if (answer.disable) {
        flags &= uint16_t(~kEnabled);
        Unload();
        if (answer.permanently) manager_->SaveAllInfoToCache(-1);
      }
    }
  }
  if (actions & 0x4) {
    flags &= uint16_t(~kEnabled);
    Unload();
  }
  if (actions & 0x2) {
    flags &= uint16_t(~kEnabled);
    Unload();
    manager_->SaveAllInfoToCache(-1);
  }
}

}  // namespace plugins
