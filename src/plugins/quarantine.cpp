/*
 * Keeps the quarantined paths in memory, backed by the settings key, and maps open image handles
 * to their paths. RememberHandle records the path at open, so that after a fault
 * AskToQuarantineHandle can find the file, ask the user and add it to the list IsQuarantined
 * searches. After construction both collections are used under lock_, which must be re-entrant
 * because AskToQuarantineHandle calls AskToQuarantine while holding it.
 */
#include "plugins/quarantine.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "platform/text_case.h"
#include "plugins/fault_prompts.h"
#include "plugins/plugin.h"
#include "plugins/settings_key.h"

namespace plugins {
namespace {

constexpr const char* kEnableValue = "enable";
constexpr const char* kFilesValue = "quarantinedfiles";

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether two spellings name the quarantined file. Most Linux file systems tell case apart,
// so "IMG.jpg" and "img.jpg" are two files; only on a file system that ignores case (a FAT
// card, a shared folder) do the names lead to the same file, which the file's identity shows.
bool SameFile(const std::string& quarantined, const char* name) {
  if (quarantined == name) return true;
  // Names that differ by more than case are turned away here, before the two stat calls.
  if (!platform::EqualsNoCase(quarantined, name)) return false;
  struct stat a, b;
  // If either file cannot be looked up, the names count as different files.
  return ::stat(quarantined.c_str(), &a) == 0 && ::stat(name, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

bool IsFilePathName(const char* name) {
  return name && std::strchr(name, '/') != nullptr;
}

// Neither pointer is owned and both may be null: without a key the list lives only in memory,
// without prompts AskToQuarantine adds nothing.
Quarantine::Quarantine(SettingsKey* key, FaultPrompts* prompts) : key_(key), prompts_(prompts) {
  DWORD enable = 1;
  if (key_ && key_->GetDWORD(kEnableValue, enable)) enabled_ = int(enable);
  if (key_) key_->GetStringList(kFilesValue, files_);
}

Quarantine::~Quarantine() {
  Close();
}

bool Quarantine::IsQuarantined(const IDP_OpenRequestS* request) {
  std::lock_guard guard(lock_);
  // Disabling lets every file through but keeps the list.
  if (!enabled_ || !request || !IsFilePathName(request->name)) return false;
  for (const std::string& file : files_)
    if (SameFile(file, request->name)) return true;
  return false;
}

void Quarantine::RememberHandle(IDP_HIMAGE handle, const IDP_OpenRequestS* request) {
  std::lock_guard guard(lock_);
  if (!handle || !request || !IsFilePathName(request->name)) return;
  openFiles_.emplace(reinterpret_cast<uintptr_t>(handle), request->name);  // the first path stays
}

// Needed once a handle is closed: RememberHandle keeps an existing entry, so a reused handle value
// would be blamed on the earlier file.
void Quarantine::ForgetHandle(IDP_HIMAGE handle) {
  std::lock_guard guard(lock_);
  openFiles_.erase(reinterpret_cast<uintptr_t>(handle));
}

bool Quarantine::AskToQuarantineHandle(PlugIn* plugIn, IDP_HIMAGE handle) {
  std::lock_guard guard(lock_);
  if (!enabled_ || !handle) return false;
  auto it = openFiles_.find(reinterpret_cast<uintptr_t>(handle));
  if (it == openFiles_.end()) return false;
  // A copy, so the path survives if ForgetHandle runs on this thread while the prompt is open.
  const std::string path = it->second;
  return AskToQuarantine(plugIn, path);
}

std::string Quarantine::PathOfHandle(IDP_HIMAGE handle) {
  std::lock_guard guard(lock_);
  if (!enabled_ || !handle) return {};
  auto it = openFiles_.find(reinterpret_cast<uintptr_t>(handle));
  return it == openFiles_.end() ? std::string() : it->second;
}

bool Quarantine::AskToQuarantine(PlugIn*, const std::string& path) {
  std::lock_guard guard(lock_);
  if (!enabled_ || path.empty() || !prompts_) return false;
  const std::string text =
      "The file " + FileNamePart(path) +
      " is corrupt and causing plug-in errors. Should this file be added to the quarantine?";
  if (!prompts_->AskQuarantine("Unrecoverable Plug-in Error", text)) return false;
  // Starts from the stored list, so entries written since the last read are kept by the write
  // below.
  if (key_) key_->GetStringList(kFilesValue, files_);
  files_.push_back(path);
  if (key_) key_->SetStringList(kFilesValue, files_);
  return true;
}

std::vector<std::string> Quarantine::ReadFiles() {
  std::lock_guard guard(lock_);
  if (key_) key_->GetStringList(kFilesValue, files_);
  return files_;
}

// Changes only the list in memory, which IsQuarantined uses at once; Apply stores it. An index
// past the end is ignored.
void Quarantine::RemoveAt(size_t index) {
  std::lock_guard guard(lock_);
  if (index < files_.size()) files_.erase(files_.begin() + long(index));
}

void Quarantine::Apply(bool enable) {
  std::lock_guard guard(lock_);
  enabled_ = enable ? 1 : 0;
  if (!key_) return;
  key_->SetStringList(kFilesValue, files_);
  key_->SetDWORD(kEnableValue, DWORD(enabled_));
}

std::vector<std::string> Quarantine::files() {
  std::lock_guard guard(lock_);
  return files_;
}

// Drops the handle map but keeps the quarantined files. A second call does nothing, so the
// destructor may follow an explicit Close.
void Quarantine::Close() {
  std::lock_guard guard(lock_);
  if (closed_) return;
  closed_ = true;
  openFiles_.clear();
}

}  // namespace plugins
