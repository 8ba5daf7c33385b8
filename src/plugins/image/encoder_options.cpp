/*
 * Moves an encoder's options block between memory and the registry, with the encoder's own
 * defaults as the fallback. Saving stamps the block's length into its first field. Loading checks
 * that stamp against the stored size, then compares the size with what the encoder reports now.
 * Nothing is cached here, so each load asks the registry and the plug-in manager again.
 */
#include "plugins/image/encoder_options.h"

#include <cstdio>
#include <cstring>

#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"

namespace plugins {
namespace {

using platform::RegCloseKey;

// Closes a key on every path.
struct KeyHolder {
  HKEY key = nullptr;
  ~KeyHolder() {
    if (key) RegCloseKey(key);
  }
};

// Null both without a manager and without an encoder for the format; the index the look-up fills
// in is dropped.
IE_PlugIn* EncoderOf(uint32_t formatId) {
  PlugInManager* manager = Image::GetPlugInManager();
  int index = -1;
  return manager ? manager->FindEncoderById(formatId, &index) : nullptr;
}

// Needs a block of at least four bytes, which the loader checks before it reads one. Copied out
// because a byte vector is not typed storage for a uint32_t.
uint32_t FirstField(const EncoderOptions& block) {
  uint32_t size = 0;
  std::memcpy(&size, block.data(), sizeof size);
  return size;
}

}  // namespace

std::string EncoderOptionsValueName(const std::string& name, uint32_t formatId) {
  // Eight digits and the terminator: format 0x1f under "Save" gives "Save-0000001f".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", formatId);
  return name + "-" + hex;
}

EncoderOptions GetDefaultEncoderOptions(uint32_t formatId) {
  EncoderOptions block;
  IE_PlugIn* encoder = EncoderOf(formatId);
  // A failed query may have touched the block, so an empty one is returned instead.
  if (!encoder || GetDefaultEncodeParams(encoder, formatId, block) != 0) return {};
  return block;
}

bool SaveEncoderOptions(const std::string& key, const std::string& name, uint32_t formatId,
                        const EncoderOptions& block, HKEY root) {
  // The length stamp overwrites the first four bytes, so a shorter block has no room for it. The
  // upper limit is the one the loader applies.
  if (key.empty() || name.empty() || block.size() < sizeof(uint32_t) ||
      block.size() > kMaxEncodeParamsSize)
    return false;
  KeyHolder holder;
  if (platform::RegCreateKeyEx(root, key.c_str(), platform::REG_OPTION_NON_VOLATILE,
                               platform::KEY_WRITE, &holder.key) != ERROR_SUCCESS)
    return false;
  // The stamp goes into a copy; the caller's block keeps its first field.
  EncoderOptions stored = block;
  const auto size = uint32_t(stored.size());
  std::memcpy(stored.data(), &size, sizeof size);
  return platform::RegSetValueEx(holder.key, EncoderOptionsValueName(name, formatId).c_str(),
                                 platform::REG_BINARY, stored.data(),
                                 DWORD(stored.size())) == ERROR_SUCCESS;
}

EncoderOptions LoadEncoderOptions(const std::string& key, const std::string& name,
                                  uint32_t formatId, HKEY root) {
  KeyHolder holder;
  if (key.empty() || name.empty() ||
      platform::RegOpenKeyEx(root, key.c_str(), platform::KEY_READ, &holder.key) != ERROR_SUCCESS)
    return GetDefaultEncoderOptions(formatId);
  const std::string valueName = EncoderOptionsValueName(name, formatId);
  DWORD type = 0, size = 0;
  EncoderOptions block;
  // Sized by what the store holds, never by a field inside it; a block no encoder would take
  // is not read at all.
  if (platform::RegQueryValueEx(holder.key, valueName.c_str(), &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      type == platform::REG_BINARY && size >= sizeof(uint32_t) && size <= kMaxEncodeParamsSize) {
    block.resize(size);
    // The value can change between the two queries, so the size is compared again. A 40-byte value
    // whose first field says 36 is cleared and ends in the defaults.
    if (platform::RegQueryValueEx(holder.key, valueName.c_str(), &type, block.data(), &size) !=
            ERROR_SUCCESS ||
        size != block.size() || FirstField(block) != size)
      block.clear();
  }
  if (block.empty()) return GetDefaultEncoderOptions(formatId);
  IE_PlugIn* encoder = EncoderOf(formatId);
  // With no encoder there is no size to compare with, so the stored block is returned as it is.
  if (!encoder) return block;
  uint32_t defaultSize = 0;
  // A null buffer asks for the size alone. If the encoder gives none, the stored block stands; 40
  // stored bytes against a reported 48 give the defaults.
  if (encoder->GetDefaultEncodeParams(formatId, &defaultSize, nullptr) != 0 || defaultSize == 0 ||
      defaultSize == block.size())
    return block;
  return GetDefaultEncoderOptions(formatId);
}

}  // namespace plugins
