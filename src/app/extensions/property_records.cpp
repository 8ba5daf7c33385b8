#include "app/extensions/property_records.h"

#include <cstdlib>
#include <cstring>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace app {

std::optional<std::string> ReadPlugInText(const char* data, int32_t size) {
  if (!data || size < 0) return std::nullopt;
  const size_t length = strnlen(data, size_t(size));
  // A zero inside the size means the size reaches past the text.
  if (length + 1 < size_t(size)) return std::nullopt;
  return std::string(data, length);
}

std::optional<std::vector<std::string>> ReadPlugInList(const char* data, int32_t size) {
  if (!data || size <= 0) return std::nullopt;
  std::vector<std::string> texts;
  size_t at = 0;
  const size_t end = size_t(size);
  while (at < end) {
    const size_t length = strnlen(data + at, end - at);
    if (at + length == end) return std::nullopt;  // a text without its zero
    if (length == 0) {
      if (at + 1 != end) return std::nullopt;  // the list ends before its size
      return texts;
    }
    texts.emplace_back(data + at, length);
    at += length + 1;
  }
  return std::nullopt;  // no closing empty text
}

std::vector<std::string> ReadPlugInPathBlock(const char* data, uint32_t size) {
  std::vector<std::string> paths;
  if (!data) return paths;
  size_t at = 0;
  const size_t end = size;
  while (at < end) {
    const size_t length = strnlen(data + at, end - at);
    if (length == 0 || at + length == end) break;  // the closing empty text, or a cut one
    paths.emplace_back(data + at, length);
    at += length + 1;
  }
  return paths;
}

void* HostAlloc(size_t size) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  if (manager && manager->HostInfo()->hostAlloc) return manager->HostInfo()->hostAlloc(size);
  return std::malloc(size);
}

void HostFree(void* block) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  if (manager && manager->HostInfo()->hostFree) return manager->HostInfo()->hostFree(block);
  std::free(block);
}

char* HostText(const std::string& text, int32_t* size) {
  auto* block = static_cast<char*>(HostAlloc(text.size() + 1));
  if (!block) return nullptr;
  std::memcpy(block, text.c_str(), text.size() + 1);
  if (size) *size = int32_t(text.size() + 1);
  return block;
}

char* HostList(const std::vector<std::string>& texts, int32_t* size) {
  size_t total = 1;
  for (const std::string& text : texts)
    if (!text.empty()) total += std::strlen(text.c_str()) + 1;
  auto* block = static_cast<char*>(HostAlloc(total));
  if (!block) return nullptr;
  char* at = block;
  for (const std::string& text : texts) {
    // A text with a zero inside goes in up to it: the zero would end it anyway.
    const size_t length = std::strlen(text.c_str());
    if (length == 0) continue;
    std::memcpy(at, text.c_str(), length + 1);
    at += length + 1;
  }
  *at = 0;
  if (size) *size = int32_t(total);
  return block;
}

}  // namespace app
