/*
 * Builds the list of plug-in commands a window's menus offer, and runs one of them on the selected
 * items. Load fills commands_ from the enabled plug-ins and gives each entry its menu id; the
 * lookups and both ways to run a command search that list from the front, so they find nothing
 * before Load has run. Run turns the items into records with local paths under a cancellable
 * progress window, then calls the plug-in with the host window made current, so that the plug-in's
 * callbacks can find it.
 */
#include "app/extensions/cmd_ext_table.h"

#include <QPixmap>
#include <QWidget>
#include <cstring>

#include "app/extensions/host_callbacks.h"
#include "foundation/controls/progress_dialog.h"
#include "platform/text_case.h"
#include "platform/trace.h"
#include "plugins/command_invocation.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "ui/window.h"

namespace app {
namespace {

// Load looks these rows up by file name. Their ids lie below CMDEXT_START, so they cannot collide
// with the ids it hands out by position.
constexpr FixedCommand kFixedCommands[] = {
    {"CX_Archive.apl", 1, 0, 0, 2070, "CREATE_ARCHIVE"},
    {"CX_DFinder.apl", 2, 0, 0, 2073, "TOOLS_FINDDUPLICATES"},
    {"CX_Email.apl", 0, 0, 0, 2071, "FILE_EMAIL"},
    {"CX_HTML.apl", 1, 0, 0, 2069, "CREATE_HTMLALBUM"},
    {"CX_Albumly.apl", 1, 0, 0, 2072, "CREATE_ALBUMLY"},
    {"CX_AlbumlyMobile.apl", 1, 0, 0, 2066, "CREATE_ALBUMLYMOBILE"},
    {"CX_Reelvue.apl", 1, 0, 0, 2074, "CREATE_REELVUE"},
    {"CX_Tivo.apl", 0, 0, 0, 2397, "FILE_TIVO"},
};

const FixedCommand* FixedCommandOf(const std::string& fileName) {
  for (const FixedCommand& row : kFixedCommands)
    if (platform::EqualsNoCase(fileName, row.fileName)) return &row;
  return nullptr;
}

// The item's kind bits as the plug-in reads them.
uint32_t ItemProperties(CDirEntry& item) {
  uint32_t bits = 0;
  if (item.IsFile()) bits |= CXP_ITEM_FILE;
  if (item.IsImage()) bits |= CXP_ITEM_IMAGE;
  if (item.IsFolder()) bits |= CXP_ITEM_FOLDER;
  if (item.IsRoot()) bits |= CXP_ITEM_ROOT;
  if (item.IsReadOnly()) bits |= CXP_ITEM_READ_ONLY;
  return bits;
}

// The plug-in reads archive members itself: the flag of its first command's first word.
bool ReadsArchives(const plugins::PlugInInfo& info) {
  return info.EntryCount() > 0 && (info.Command(0).flags & CXP_COMMAND_PATHS);
}

}  // namespace

std::span<const FixedCommand> FixedCommands() {
  return kFixedCommands;
}

uint8_t CommandKind(uint32_t flags) {
  // The tests run in order and the first hit wins: 4 alone gives kind 2, 4 with 8 gives 1, 2 gives
  // 1, no flags at all give 1, and 64 alone gives 0.
  if (flags == 0 || (flags & (16 | 32 | 8))) return 1;
  if (flags & 4) return 2;
  if (flags & (1 | 2)) return 1;
  return 0;
}

QIcon PlugInIcon(plugins::PlugIn* plugIn, int32_t iconIndex, bool large) {
  if (!plugIn) return {};
  const std::vector<uint8_t> png = plugIn->GetIcon(iconIndex, large);
  QPixmap pixmap;
  if (png.empty() || !pixmap.loadFromData(png.data(), uint(png.size()), "PNG")) return {};
  return QIcon(pixmap);
}

// ---------------------------------------------------------------- CCmdExtInfo

const CXP_CommandS* CCmdExtInfo::Descriptor() const {
  if (!info || command < 0 || size_t(command) >= info->EntryCount()) return nullptr;
  return &info->Command(size_t(command));
}

void CCmdExtInfo::GetName(std::string& out) const {
  const CXP_CommandS* descriptor = Descriptor();
  // The name may fill its whole array without a terminating zero, so its length is bounded by the
  // array's size.
  out = descriptor
            ? std::string(descriptor->name, strnlen(descriptor->name, sizeof descriptor->name))
            : std::string();
}

QIcon CCmdExtInfo::GetIcon(bool large) const {
  return PlugInIcon(plugIn, iconIndex, large);
}

// ---------------------------------------------------------------- CCmdExtTable

CCmdExtTable::CCmdExtTable(plugins::PlugInManager* manager) : manager_(manager) {}

CCmdExtTable::~CCmdExtTable() = default;

plugins::PlugInManager* CCmdExtTable::Manager() const {
  // Asked anew at each call, so a table made without a manager uses the one the images have at
  // that moment.
  return manager_ ? manager_ : plugins::Image::GetPlugInManager();
}

void CCmdExtTable::Load() {
  // Emptied before the manager is looked up, so without a manager the list ends empty. Entries
  // handed out earlier by FindById or GetAt die here.
  commands_.clear();
  plugins::PlugInManager* manager = Manager();
  if (!manager) return;
  plugins::PlugInTable table;
  manager->GetCommandPlugIns(table);
  for (plugins::PlugIn* plugIn : table) {
    if (!(plugIn->flags & plugins::PlugIn::kEnabled)) continue;
    std::shared_ptr<const plugins::PlugInInfo> info = plugIn->Info();
    if (!info) continue;
    const FixedCommand* fixed = FixedCommandOf(plugIn->FileName());
    // Ordinary ids follow the position in the list, and fixed entries take up positions too: with
    // one fixed command listed first, the next ordinary command sits at position 1 and gets 2549.
    // All commands of a well-known plug-in share its one fixed id.
    for (size_t j = 0; j < info->EntryCount(); ++j) {
      // Listed commands beyond the routed range would reach the pane ids or nothing.
      const UINT id = fixed ? fixed->id : CMDEXT_START + UINT(commands_.size());
      // Position 52 gets 2600, the last id; from 53 on ordinary commands are skipped, while fixed
      // ones are still added.
      if (!fixed && id > CMDEXT_END) {
        platform::DebugTrace("command plug-in %s: command %zu left out, no command id left\n",
                             plugIn->FileName().c_str(), j);
        continue;
      }
      const CXP_CommandS& descriptor = info->Command(j);
      auto entry = std::make_unique<CCmdExtInfo>();
      entry->plugIn = static_cast<plugins::CX_PlugIn*>(plugIn);
      entry->command = int(j);
      entry->iconIndex = int32_t(descriptor.value);
      entry->id = uint16_t(id);
      entry->kind = CommandKind(descriptor.selection);
      entry->known = fixed != nullptr;
      // Shares ownership, so that the descriptor stays valid for as long as the entry does.
      entry->info = info;
      commands_.push_back(std::move(entry));
    }
  }
}

void CCmdExtTable::SetMenuPositions(int file, int create, int tools) {
  menuPositions_[0] = file;
  menuPositions_[1] = create;
  menuPositions_[2] = tools;
}

bool CCmdExtTable::FindCommand(const std::string& fileName, int command) const {
  for (const auto& entry : commands_)
    if (entry->command == command && platform::EqualsNoCase(entry->plugIn->FileName(), fileName))
      return true;
  return false;
}

const CCmdExtInfo* CCmdExtTable::FindById(UINT id) const {
  // The first match wins: for a fixed id shared by several commands that is the plug-in's command
  // 0, since Load adds them in index order.
  for (const auto& entry : commands_)
    if (entry->id == uint16_t(id)) return entry.get();
  return nullptr;
}

const CXP_CommandS* CCmdExtTable::GetDescriptor(UINT id) const {
  const CCmdExtInfo* entry = FindById(id);
  return entry ? entry->Descriptor() : nullptr;
}

int CCmdExtTable::CountUnknown() const {
  int count = 0;
  for (const auto& entry : commands_)
    if (!entry->known) ++count;
  return count;
}

bool CCmdExtTable::IsFixedCommandId(UINT id) {
  for (const FixedCommand& row : kFixedCommands)
    if (row.id == id) return true;
  return false;
}

int CCmdExtTable::RunCommand(QWidget* owner, const CDirRefTable& items, UINT id, IBrowser* host) {
  const CCmdExtInfo* entry = FindById(id);
  return entry ? Run(*entry, owner, items, host) : 0;
}

int CCmdExtTable::RunByFileName(QWidget* owner, const CDirRefTable& items,
                                const std::string& fileName, IBrowser* host) {
  for (const auto& entry : commands_)
    if (platform::EqualsNoCase(entry->plugIn->FileName(), fileName))
      return Run(*entry, owner, items, host);
  return 0;
}

int CCmdExtTable::Run(const CCmdExtInfo& entry, QWidget* owner, const CDirRefTable& items,
                      IBrowser* host) {
  foundation::ProgressDialog progress;
  progress.Create(owner, 0, false);
  progress.SetTitleFromId(kStringTransferringFiles);
  // A plug-in that reads archives itself does not need the members unpacked; for the others
  // GetLocalPath is told to extract them.
  const bool extractMembers = !(entry.info && ReadsArchives(*entry.info));
  const int total = int(std::min<size_t>(items.size(), size_t(INT32_MAX / 100)));

  std::vector<plugins::CommandItem> records;
  records.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const DirEntryRefCountPtr& item = items[i];
    if (!item) continue;
    const int step = int(std::min<size_t>(i, size_t(total)));
    progress.SetText(item->GetPath());
    // Each item owns 100 units of the bar: with 3 items the second one covers 100 to 200 of 300.
    progress.SetSubRange(step * 100, (step + 1) * 100, total * 100);
    // The pump runs at most every few milliseconds; the cancel flag answers in between.
    const auto context = reinterpret_cast<imaging::DibProgressContext>(&progress);
    // A cancel or a failed path returns 0 before the plug-in has been called, so it never sees
    // part of the list.
    if (!foundation::ProgressDialog::ProgressProc(context, 0, 100)) return 0;
    plugins::CommandItem record;
    if (!item->GetLocalPath(record.path, extractMembers, &foundation::ProgressDialog::ProgressProc,
                            context))
      return 0;
    if (progress.IsCancelled()) return 0;
    record.properties = ItemProperties(*item);
    record.value = uint32_t(item->GetFieldInt(3));
    records.push_back(std::move(record));
  }
  progress.Hide();

  // Set only around the call: the callbacks read this host, and the destructor puts the earlier
  // one back, on the failing return too.
  ScopedCommandHost remembered(host);
  const ui::Window* window = owner ? ui::Window::FromWidget(owner) : nullptr;
  uint32_t bits = 0;
  if (!plugins::InvokePlugInCommand(entry.plugIn, uint32_t(entry.command), records, owner,
                                    CommandHostCallbacks(), &bits,
                                    window ? window->GetSafeHwnd() : nullptr))
    return 0;
  return int(bits);
}

}  // namespace app
