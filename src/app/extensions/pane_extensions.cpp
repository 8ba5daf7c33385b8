/*
 * Turns the records of enabled pane plug-ins into a numbered list, has a plug-in build a pane's
 * window on request, and passes current-item changes on to visible windows. Init must run first:
 * it fills the list that lookups, CreatePane and OnNotify walk, and stores the host and message
 * number a new window is given. Windows are held by QPointer, so one destroyed elsewhere reads as
 * null.
 */
#include "app/extensions/pane_extensions.h"

#include <QCoreApplication>
#include <cstring>

#include "app/extensions/cmd_ext_table.h"
#include "app/extensions/host_callbacks.h"
#include "frames/browser.h"
#include "platform/messages.h"
#include "platform/trace.h"
#include "plugins/image/image.h"
#include "plugins/pane_notify_event.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/pane_host.h"

namespace app {
namespace {

// The pane record's fields, read only as far as the record the plug-in gave reaches.
std::string PaneName(const std::vector<uint8_t>& record) {
  constexpr size_t at = offsetof(PXP_PaneS, name);
  if (record.size() <= at) return {};
  // The name ends at its first zero or at the offset of iconIndex; a record cut short inside it
  // gives the part that is there.
  const size_t room = std::min(record.size(), offsetof(PXP_PaneS, iconIndex)) - at;
  const auto* text = reinterpret_cast<const char*>(record.data() + at);
  return std::string(text, strnlen(text, room));
}

template <typename T>
T PaneField(const std::vector<uint8_t>& record, size_t at) {
  T value{};
  // Copied bytewise because the record's bytes need not be aligned for T; a field the record does
  // not wholly contain stays zero.
  if (record.size() >= at + sizeof value) std::memcpy(&value, record.data() + at, sizeof value);
  return value;
}

}  // namespace

void CPaneInfo::GetName(std::string& out) const {
  // The cast makes a negative index huge, so one comparison rejects both ends.
  out = info && size_t(pane) < info->records.size() ? PaneName(info->records[size_t(pane)])
                                                    : std::string();
}

QIcon CPaneInfo::GetIcon(bool large) const {
  return PlugInIcon(plugIn, iconIndex, large);
}

CPaneExtensions::CPaneExtensions(plugins::PlugInManager* manager) : manager_(manager) {}

CPaneExtensions::~CPaneExtensions() {
  Detach();
}

void CPaneExtensions::Detach() {
  if (!host_) return;
  host_->RemoveObserver(this);
  UnregisterPaneHost(host_);
  host_ = nullptr;
}

void CPaneExtensions::Init(IBrowser* host) {
  // Leaving the old host first keeps a repeated Init from observing the same browser twice.
  Detach();
  host_ = host;
  if (host_) {
    host_->AddObserver(this);
    RegisterPaneHost(host_);
  }
  message_ = platform::RegisterWindowMessage(kPaneNotifyMessageName);
  // Destroys the earlier entries, so pointers and references to them end here.
  panes_.clear();
  plugins::PlugInManager* manager = manager_ ? manager_ : plugins::Image::GetPlugInManager();
  if (!manager) return;
  plugins::PlugInTable table;
  manager->GetPanePlugIns(table);
  for (plugins::PlugIn* plugIn : table) {
    if (!(plugIn->flags & plugins::PlugIn::kEnabled)) continue;
    std::shared_ptr<const plugins::PlugInInfo> info = plugIn->Info();
    if (!info) continue;
    for (size_t j = 0; j < info->records.size(); ++j) {
      // The windows route only this range to panes.
      const UINT id = PANEEXT_START + UINT(panes_.size());
      // The range holds 20 ids: with 20 panes listed the next id is 2621, over the end. The list
      // then stops growing, so each later pane is traced and skipped too.
      if (id > PANEEXT_END) {
        platform::DebugTrace("pane plug-in %s: pane %zu left out, no command id left\n",
                             plugIn->FileName().c_str(), j);
        continue;
      }
      const std::vector<uint8_t>& record = info->records[j];
      auto pane = std::make_unique<CPaneInfo>();
      pane->plugIn = static_cast<plugins::PX_PlugIn*>(plugIn);
      pane->pane = int(j);
      pane->id = uint16_t(id);
      pane->iconIndex = PaneField<int32_t>(record, offsetof(PXP_PaneS, iconIndex));
      pane->kind = CommandKind(PaneField<uint32_t>(record, offsetof(PXP_PaneS, flags)));
      pane->message = message_;
      // Shared ownership keeps the records alive for GetName.
      pane->info = info;
      panes_.push_back(std::move(pane));
    }
  }
}

CPaneInfo* CPaneExtensions::Find(UINT id) const {
  for (const auto& pane : panes_)
    if (pane->id == uint16_t(id)) return pane.get();
  return nullptr;
}

bool CPaneExtensions::CreatePane(UINT id, QWidget* parent) {
  CPaneInfo* pane = Find(id);
  if (!pane || !parent) return false;
  QWidget* window = plugins::StartPlugInPane(pane->plugIn, uint32_t(pane->pane), parent,
                                             pane->message, PaneHostCallbacks(), host_);
  if (!window) return false;
  pane->window = window;
  return true;
}

QWidget* CPaneExtensions::FindPaneWindow(UINT id) const {
  const CPaneInfo* pane = Find(id);
  return pane ? pane->window.data() : nullptr;
}

int CPaneExtensions::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event || event->code != kBrowserEventCurrentItemChanged) return 0;
  static const PXP_NotifyS record{8, 3};
  for (const auto& pane : panes_) {
    // Null before CreatePane and after the window is destroyed; a hidden window misses the notice,
    // which is not kept for later.
    if (!pane->window || !pane->window->isVisible()) continue;
    PXP_NotifyEvent notify(pane->message, &record);
    // Delivery finishes before sendEvent returns, so the event can live on the stack.
    QCoreApplication::sendEvent(pane->window.data(), &notify);
  }
  return 0;
}

}  // namespace app
