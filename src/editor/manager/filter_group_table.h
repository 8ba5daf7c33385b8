#pragma once
// The filter groups the edit manager opens by name. The fifteen names are fixed; each slot
// holds the constructor of its group once the group is installed (the editor's filters
// install theirs, tests their own). The table belongs to the process's current owner, so a
// test's groups leave with its fixture.
#include <array>
#include <functional>
#include <memory>
#include <string_view>

namespace editor {

class IFilterBase;
class IFilterCB;

class FilterGroupTable {
 public:
  // A new group for an image of pixel format `format`. `manager` is the edit manager for the
  // groups whose constructor takes it (PassesManager), else null.
  using Constructor = std::function<std::unique_ptr<IFilterBase>(int format, IFilterCB* manager)>;

  static constexpr int kCount = 15;

  // Every table starts with the groups `install` puts in (null: none). The program sets it
  // once at start-up, before any table is made; a test fixture installs its own groups.
  using Installer = void (*)(FilterGroupTable& table);
  static void SetDefaults(Installer install);

  FilterGroupTable();

  // The table of the process's current owner.
  static FilterGroupTable& Current();

  // The slot's name: "COLOR", "EXPOSURE", ... "LIGHT"; null outside 0..14.
  static const char* GetName(int slot);
  // The slot of `name` (compared exactly), -1 for any other.
  static int Find(std::string_view name);
  // "EFFECTS" and "ARTISTIC" are constructed with the manager.
  static bool PassesManager(int slot);

  // A group made with the format id of the picture's file too (CROP and RESIZE estimate the
  // size of a file in that format).
  using OutputFormatConstructor =
      std::function<std::unique_ptr<IFilterBase>(int format, int outputFormat)>;

  // Installs (or with an empty constructor removes) the group of `name`; false for a name
  // outside the table.
  bool Install(std::string_view name, Constructor constructor);
  bool InstallWithOutputFormat(std::string_view name, OutputFormatConstructor constructor);
  bool IsInstalled(int slot) const;
  // The group of `name`; null when the name is outside the table, its group is not installed
  // or its constructor made none. `outputFormat` is the format id of the file under edit (0:
  // none), for the groups installed with it.
  std::unique_ptr<IFilterBase> Create(std::string_view name, int format, IFilterCB* manager,
                                      int outputFormat = 0) const;

 private:
  std::array<Constructor, kCount> constructors_;
  std::array<OutputFormatConstructor, kCount> outputFormatConstructors_;
};

}  // namespace editor
