#pragma once
// Which decoder owns a format: the media plug-in's formats are videos and sounds that the
// item model treats apart from still images.

#include <cstdint>

#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

// True when the enabled decoder that owns the format key is the media plug-in's file.
inline bool IsMediaPluginFormat(std::uint32_t formatKey) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  if (!manager || formatKey <= 1) return false;
  int index = -1;
  plugins::ID_PlugIn* decoder = manager->FindDecoderByFormat(formatKey, &index);
  return decoder && plugins::IsVideoDecoderFile(decoder->FileName());
}
