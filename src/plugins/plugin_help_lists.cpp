#include "plugins/plugin_help_lists.h"

#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_info.h"
#include "plugins/plugin_manager.h"

namespace plugins {

const std::vector<PlugInHelpKind>& PlugInHelpKinds() {
  // The decoders' title is their own: the encoders' text would make the two lists look alike.
  static const std::vector<PlugInHelpKind> kinds = {
      {kDecoder, 620, 2676, 2679, 2710}, {kEncoder, 709, 2677, 2711, 2740},
      {kPane, 710, 2675, 2741, 2760},    {kCommand, 711, 2673, 2761, 2790},
      {kCamera, 712, 2674, 2791, 2820},  {kArchive, 713, 2678, 2821, 2850},
  };
  return kinds;
}

const PlugInHelpKind* FindPlugInHelpKind(UINT id) {
  for (const PlugInHelpKind& kind : PlugInHelpKinds())
    if (id == kind.placeholder || (id >= kind.firstId && id <= kind.lastId)) return &kind;
  return nullptr;
}

namespace {

PlugInTable LoadedPlugIns(int kind) {
  PlugInTable table;
  PlugInManager* manager = Image::GetPlugInManager();
  if (!manager) return table;
  switch (kind) {
    case kDecoder:
      manager->GetDecoderPlugIns(table);
      break;
    case kEncoder:
      manager->GetEncoderPlugIns(table);
      break;
    case kPane:
      manager->GetPanePlugIns(table);
      break;
    case kCommand:
      manager->GetCommandPlugIns(table);
      break;
    case kCamera:
      manager->GetCameraPlugIns(table);
      break;
    case kArchive:
      manager->GetArchivePlugIns(table);
      break;
    default:
      break;
  }
  return table;
}

}  // namespace

std::vector<std::string> LoadedPlugInNames(int kind) {
  std::vector<std::string> names;
  for (PlugIn* plugIn : LoadedPlugIns(kind))
    if (plugIn) names.push_back(plugIn->GetDisplayText(PlugIn::kNameColumn));
  return names;
}

PlugIn* LoadedPlugInAt(int kind, std::size_t index) {
  const PlugInTable table = LoadedPlugIns(kind);
  return index < table.size() ? table[index] : nullptr;
}

std::vector<std::string> CapToRange(const PlugInHelpKind& kind, std::vector<std::string> names) {
  if (names.size() > kind.Capacity()) names.resize(kind.Capacity());
  return names;
}

}  // namespace plugins
