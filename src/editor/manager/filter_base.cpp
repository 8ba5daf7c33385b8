/*
 * Binds a filter group to its callback and seeds the caller's FilterInfo with defaults.
 */
#include "editor/manager/filter_base.h"

#include <cstring>

#include "editor/manager/filter_info.h"
#include "platform/utf8.h"

namespace editor {

void IFilterBase::Initialize(FilterInfo* info, IFilterCB* callback) {
  callback_ = callback;
  if (!info) return;
  info->flags = 6;
  info->renderFlags = 7;
  const std::string name = GetName();
  // Holding back one byte keeps the terminator written at kept.size() inside info->name.
  const std::string_view kept = platform::utf8::Cut(name, sizeof(info->name) - 1);
  std::memcpy(info->name, kept.data(), kept.size());
  info->name[kept.size()] = '\0';
}

}  // namespace editor
