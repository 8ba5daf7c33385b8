#pragma once
// The encoder options a user chose, kept per format: one REG_BINARY value named
// "<name>-<format id as eight lower-case hex digits>" under a caller's key. A block is the
// encoder's whole options record (its first 32-bit field is its length); an empty block
// means "none".
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace plugins {

using EncoderOptions = std::vector<uint8_t>;

// The value name of a format's stored options.
std::string EncoderOptionsValueName(const std::string& name, uint32_t formatId);

// The default options of the encoder that writes the format; empty when no encoder writes
// it, it has none, or it answers with a size it cannot back.
EncoderOptions GetDefaultEncoderOptions(uint32_t formatId);

// Stores the block (its first field set to its length) under root\key; false without a
// key, a name or a block, or when the key or the value cannot be written.
bool SaveEncoderOptions(const std::string& key, const std::string& name, uint32_t formatId,
                        const EncoderOptions& block, HKEY root = platform::HKEY_CURRENT_USER);

// The stored block when it is whole (its first field equals its length) and of the size the
// encoder takes today (a block stored by an older encoder is ignored); otherwise, and when
// nothing is stored, the encoder's defaults.
EncoderOptions LoadEncoderOptions(const std::string& key, const std::string& name,
                                  uint32_t formatId, HKEY root = platform::HKEY_CURRENT_USER);

}  // namespace plugins
