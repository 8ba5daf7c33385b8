/*
 * Loads string-table texts and fills their "%s" marks from left to right.
 */
#include "plugins/plugin_strings.h"

#include "resources/strings.h"

namespace plugins {
std::string PlugInString(UINT id) {
  return resources::LoadString(id);
}

std::string FormatString(UINT id, const std::string& first, const std::string& second) {
  std::string text = PlugInString(id);
  const std::string* args[] = {&first, &second};
  size_t pos = 0;
  for (const std::string* arg : args) {
    pos = text.find("%s", pos);
    if (pos == std::string::npos) break;
    text.replace(pos, 2, *arg);
    // Go on behind the inserted text, so a "%s" inside an argument is not filled in turn.
    pos += arg->size();
  }
  return text;
}

}  // namespace plugins
