#pragma once
// Files that made a decoder fault and that the user agreed to keep away from every decoder,
// and the open image handles with the files they were opened on, so a fault inside a later
// call on a handle can be blamed on its file.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sync.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class PlugIn;
class SettingsKey;
class FaultPrompts;

class Quarantine {
 public:
  // Reads "enable" (1 when missing) and "quarantinedfiles" from the key.
  Quarantine(SettingsKey* key, FaultPrompts* prompts);
  ~Quarantine();

  bool IsQuarantined(const IDP_OpenRequestS* request);
  void RememberHandle(IDP_HIMAGE handle, const IDP_OpenRequestS* request);
  void ForgetHandle(IDP_HIMAGE handle);
  bool AskToQuarantineHandle(PlugIn* plugIn, IDP_HIMAGE handle);
  // The file a handle was opened on while quarantine is enabled; empty otherwise.
  std::string PathOfHandle(IDP_HIMAGE handle);
  bool AskToQuarantine(PlugIn* plugIn, const std::string& path);
  // The quarantine dialog's work on the list: re-read, remove one entry, apply the dialog's
  // OK (writes the list and the enabled flag).
  std::vector<std::string> ReadFiles();
  void RemoveAt(size_t index);
  void Apply(bool enable);
  void Close();

  bool enabled() const { return enabled_ != 0; }
  std::vector<std::string> files();

 private:
  int enabled_ = 1;
  platform::CriticalSection lock_;
  std::vector<std::string> files_;
  std::unordered_map<uintptr_t, std::string> openFiles_;
  bool closed_ = false;
  SettingsKey* key_;
  FaultPrompts* prompts_;
};

// Whether a name is a file path the quarantine can hold (not a label of a stream).
bool IsFilePathName(const char* name);

}  // namespace plugins
