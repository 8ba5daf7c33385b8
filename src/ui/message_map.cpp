/*
 * Looks up handlers by kind and id along a chain of maps, and lets a command target run or merely
 * query the entry found.
 */
#include "ui/message_map.h"

#include "platform/messages.h"
#include "ui/cmd_ui.h"

namespace ui {

// The first match wins, so a derived map hides its base's entry and, within one map, an earlier
// range hides a later single id. Timer entries match whatever the id.
const MessageMap::Entry* MessageMap::Find(Kind kind, UINT id, int code) const {
  for (const MessageMap* map = this; map; map = map->base_) {
    for (const Entry& e : map->entries_) {
      if (e.kind != kind) continue;
      if (kind == Kind::Timer) return &e;
      if (id < e.first || id > e.last) continue;
      if (kind == Kind::Notify && e.code != code) continue;
      return &e;
    }
  }
  return nullptr;
}

const MessageMap::Entry* MessageMap::FindMessage(UINT msg) const {
  return Find(Kind::Message, msg, 0);
}
const MessageMap::Entry* MessageMap::FindCommand(UINT id) const {
  return Find(Kind::Command, id, 0);
}
const MessageMap::Entry* MessageMap::FindUpdate(UINT id) const {
  return Find(Kind::Update, id, 0);
}
const MessageMap::Entry* MessageMap::FindNotify(UINT id, int code) const {
  return Find(Kind::Notify, id, code);
}
const MessageMap::Entry* MessageMap::FindTimer() const {
  return Find(Kind::Timer, 0, 0);
}

const MessageMap& CmdTarget::BaseMap() {
  static const MessageMap map;
  return map;
}

// Codes other than CN_UPDATE_COMMAND_UI count as commands. An update without `ui` gives false,
// even as a query.
bool CmdTarget::OnCmdMsg(UINT id, int code, CmdUI* ui, bool queryOnly) {
  const MessageMap& map = GetMessageMap();
  if (code == CN_UPDATE_COMMAND_UI) {
    const auto* e = map.FindUpdate(id);
    if (!e || !ui) return false;
    if (!queryOnly) e->update(*this, *ui);
    return true;
  }
  const auto* e = map.FindCommand(id);
  if (!e) return false;
  if (!queryOnly) e->command(*this, id);
  return true;
}

UINT RegisterWindowMessage(const std::string& name) {
  return platform::RegisterWindowMessage(name);
}

}  // namespace ui
