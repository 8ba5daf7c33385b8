/*
 * Looks for a remembered answer first and asks the manager only on a miss, storing zero answers
 * too; a different manager or format empties the store.
 */
#include "editor/panels/group_support_cache.h"

#include "editor/manager/edit_mgr.h"

namespace editor {

int GroupSupportCache::IsSupported(CEditMgr* manager, const std::string& name, int format) {
  // Without a manager the answer is 0 and nothing is stored, so a later call with one still asks.
  if (!manager) return 0;
  if (manager != askedManager) {
    answers.clear();
    askedManager = manager;
  }
  const auto key = std::make_pair(name, format);
  if (const auto it = answers.find(key); it != answers.end()) return it->second;
  ++probes;
  const int answer = manager->IsFilterSupported(name.c_str(), format);
  answers.emplace(key, answer);
  return answer;
}

void GroupSupportCache::SetFormat(int format) {
  if (format == answeredFormat) return;
  answers.clear();
  answeredFormat = format;
}

void GroupSupportCache::Forget() {
  answers.clear();
  askedManager = nullptr;
  answeredFormat = -1;
}

}  // namespace editor
