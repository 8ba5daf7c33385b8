#pragma once
// The plug-in help menus of the windows' Help menus: one submenu per kind of plug-in that has
// any loaded, each listing the plug-ins of that kind with command ids from the kind's own
// range. A range holds a fixed number of ids; plug-ins past it are not listed, so that an id
// never runs into the next kind's range and opens another plug-in's help.
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace plugins {

struct PlugInHelpKind {
  int kind;          // the plug-in kind (kDecoder, ...)
  UINT title;        // string id of the submenu's title
  UINT placeholder;  // the command the submenu holds until it opens
  UINT firstId;      // the first plug-in's command
  UINT lastId;       // the last command of the kind's range
  UINT Capacity() const { return lastId - firstId + 1; }
};

// The kinds in the order their submenus are listed.
const std::vector<PlugInHelpKind>& PlugInHelpKinds();
// The kind whose placeholder or range holds `id`; null for any other command.
const PlugInHelpKind* FindPlugInHelpKind(UINT id);
// The display names of the loaded plug-ins of `kind`, in the manager's order.
std::vector<std::string> LoadedPlugInNames(int kind);
// The loaded plug-in of `kind` at `index` in the manager's order; null past the table.
class PlugIn;
PlugIn* LoadedPlugInAt(int kind, std::size_t index);
// At most the kind's range of `names`: the ones a help list shows.
std::vector<std::string> CapToRange(const PlugInHelpKind& kind, std::vector<std::string> names);

}  // namespace plugins
