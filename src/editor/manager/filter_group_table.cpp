/*
 * Keeps fifteen fixed group names and makes a filter group from whatever constructor is installed
 * under a name. The names and manager flags sit in a constant array whose index is the slot, and a
 * table holds two constructor arrays indexed the same way. Installing one kind of constructor
 * clears the other kind in that slot, so Create can tell from the arrays alone which signature to
 * call.
 */
#include "editor/manager/filter_group_table.h"

#include <atomic>

#include "editor/manager/filter_base.h"
#include "platform/process_state.h"

namespace editor {

namespace {

struct GroupName {
  const char* name;
  bool passesManager;
};

constexpr std::array<GroupName, FilterGroupTable::kCount> kGroups{{
    {"COLOR", false},
    {"EXPOSURE", false},
    {"SHARPNESS", false},
    {"NOISE", false},
    {"EFFECTS", true},
    {"ROTATE", false},
    {"RESIZE", false},
    {"REDEYE", false},
    {"CROP", false},
    {"BUBBLETEXT", false},
    {"DISTORT", false},
    {"ARTISTIC", true},
    {"USER_DEFINED", false},
    {"EFFECTS_COLOR", false},
    {"LIGHT", false},
}};

// Read once per table, in the constructor: a later SetDefaults leaves tables that already exist as
// they are.
std::atomic<FilterGroupTable::Installer> defaultGroups{nullptr};

}  // namespace

void FilterGroupTable::SetDefaults(Installer install) {
  defaultGroups = install;
}

FilterGroupTable::FilterGroupTable() {
  if (const Installer install = defaultGroups.load()) install(*this);
}

FilterGroupTable& FilterGroupTable::Current() {
  return platform::ProcessState::Current().Get<FilterGroupTable>();
}

const char* FilterGroupTable::GetName(int slot) {
  // The range test has to come before the cast, since a negative slot would turn into a huge
  // index.
  return slot >= 0 && slot < kCount ? kGroups[std::size_t(slot)].name : nullptr;
}

int FilterGroupTable::Find(std::string_view name) {
  for (int i = 0; i < kCount; ++i)
    if (name == kGroups[std::size_t(i)].name) return i;
  return -1;
}

bool FilterGroupTable::PassesManager(int slot) {
  return slot >= 0 && slot < kCount && kGroups[std::size_t(slot)].passesManager;
}

bool FilterGroupTable::Install(std::string_view name, Constructor constructor) {
  const int slot = Find(name);
  if (slot < 0) return false;
  constructors_[std::size_t(slot)] = std::move(constructor);
  // Create looks at the output-format array first, so a leftover entry there would win over the
  // constructor just installed.
  outputFormatConstructors_[std::size_t(slot)] = nullptr;
  return true;
}

bool FilterGroupTable::InstallWithOutputFormat(std::string_view name,
                                               OutputFormatConstructor constructor) {
  const int slot = Find(name);
  if (slot < 0) return false;
  outputFormatConstructors_[std::size_t(slot)] = std::move(constructor);
  constructors_[std::size_t(slot)] = nullptr;
  return true;
}

bool FilterGroupTable::IsInstalled(int slot) const {
  return slot >= 0 && slot < kCount &&
         (constructors_[std::size_t(slot)] != nullptr ||
          outputFormatConstructors_[std::size_t(slot)] != nullptr);
}

std::unique_ptr<IFilterBase> FilterGroupTable::Create(std::string_view name, int format,
                                                      IFilterCB* manager, int outputFormat) const {
  const int slot = Find(name);
  // An unknown name arrives here as slot -1, which IsInstalled refuses before the arrays are
  // indexed.
  if (!IsInstalled(slot)) return nullptr;
  if (const auto& made = outputFormatConstructors_[std::size_t(slot)])
    return made(format, outputFormat);
  return constructors_[std::size_t(slot)](format, PassesManager(slot) ? manager : nullptr);
}

}  // namespace editor
