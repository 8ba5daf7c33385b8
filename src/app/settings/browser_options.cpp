/*
 * Keeps the browser's start folder as an owned item list that is loaded, saved, replaced and
 * copied out, and moves the properties pane's group states as raw blocks. What the getters hand
 * out are copies that the caller must free.
 */
#include "app/settings/browser_options.h"

#include <cstring>

#include "foundation/util/ui_helpers.h"
#include "platform/folders.h"

namespace app {
// ---- browser

CBrowserOptions::~CBrowserOptions() {
  // Saving comes first, while defaultFolder_ is still a valid list.
  Save();
  foundation::ShellFree(defaultFolder_);
}

void CBrowserOptions::LoadFolder(const foundation::RegKey& key, const char* name) {
  // A stored list whose items run past its bytes or lack the end mark means no folder.
  foundation::ShellFree(defaultFolder_);
  defaultFolder_ = nullptr;
  DWORD size = 0;
  const auto data = key.GetData(name, &size);
  // One byte is the mark SaveFolder writes for no folder, so only longer data is parsed.
  if (data && size > 1) defaultFolder_ = foundation::PidlFromBytes(data.get(), size);
  // Remember gets the same bytes that SaveFolder would write for this state.
  const BYTE none = 0;
  if (defaultFolder_)
    Remember(name, REG_BINARY, defaultFolder_, foundation::GetPidlSize(defaultFolder_));
  else
    Remember(name, REG_BINARY, &none, 1);
}

void CBrowserOptions::SaveFolder(foundation::RegKey& key, const char* name) {
  if (defaultFolder_) {
    SaveBinary(key, name, defaultFolder_, foundation::GetPidlSize(defaultFolder_));
  } else {
    const BYTE none = 0;
    SaveBinary(key, name, &none, 1);
  }
}

foundation::LPITEMIDLIST CBrowserOptions::GetDefaultFolder(foundation::LPITEMIDLIST* out) {
  // My Pictures is kept in the member, not just returned, so a later SaveFolder stores it too.
  if (!defaultFolder_) foundation::GetMyPicturesPidl(&defaultFolder_);
  foundation::LPITEMIDLIST copy = foundation::CopyPidl(defaultFolder_);
  // *out and the result are one and the same copy, to be freed once.
  if (out) *out = copy;
  return copy;
}

void CBrowserOptions::SetDefaultFolder(foundation::LPCITEMIDLIST list) {
  foundation::ShellFree(defaultFolder_);
  defaultFolder_ = foundation::CopyPidl(list);
}

// ---- generic, folder tree, category tree, calendar, search

std::string CCategoryTreeOptions::DefaultBurnLocation() {
  return platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora";
}

// ---- properties

void CPropertiesOptions::GetGroupStates(void** out) const {
  // Leaves before the allocation, since a null `out` could not pass the block on.
  if (!out) return;
  auto* block = new BYTE[kStateBytes];
  std::memcpy(block, groupStates, kStateBytes);
  *out = block;
}

void CPropertiesOptions::SetGroupStates(const void* states) {
  // Reads exactly 96 bytes (24 INTs) from `states`; null leaves the current states as they are.
  if (states) std::memcpy(groupStates, states, kStateBytes);
}

}  // namespace app
