#pragma once
// The Adjust Exposure tool: the editor's Exposure group applied to every selected picture,
// with settings chosen once for all pictures or picture by picture on the wizard's first
// page, each file rewritten in its own format. The settings are taken from the page's group
// on the user-interface thread before the run; every worker filters through a windowless
// group of its own (detached_filter.h), so the run never touches the page's group.
#include <memory>
#include <string>
#include <vector>

#include "batch/detached_filter.h"
#include "batch/rewriting_tool.h"
#include "platform/wintypes.h"

namespace editor {
class IFilterBase;
class SettingsBlob;
}  // namespace editor

namespace batch {

class CFilterDialog;

// The read-only source is asked about with the overwrite question's texts.
inline constexpr unsigned kOverwriteQuestionId = 4245;
inline constexpr unsigned kOverwriteCaptionId = 4121;
inline constexpr const char* kFilterFolderHistory = "BatchRotateHistDstFolders";

class BatchToolExposure : public RewritingTool {
 public:
  BatchToolExposure(IBrowser* owner, std::list<std::string>* changedFiles,
                    std::list<std::string>* newFiles, std::list<std::string>* removedFiles,
                    std::string helpFile);
  ~BatchToolExposure() override;

  // One picture's settings: none until the page wrote them, and its skip mark.
  struct ItemSetting {
    std::unique_ptr<editor::SettingsBlob> settings;
    int page = -1;  // the group's page the settings belong to
    int skip = 0;
  };

  // ---- settings
  std::string FilterName = "EXPOSURE";
  int ApplyToAll = 0;  // not stored

  // ---- what the first page keeps here
  std::shared_ptr<imaging::Dib> CurrentImage;  // the picture the first page previews
  editor::IFilterBase* FilterGroup = nullptr;  // the page's group, not owned
  std::vector<ItemSetting> ItemSettings;
  std::unique_ptr<editor::SettingsBlob> CommonSettings;
  int CommonPage = -1;
  CFilterDialog* SettingsPage = nullptr;  // not owned

  // Reads every value (missing ones keep their defaults) and forgets the run's answers.
  void ReadSettings(const std::string& keyPath, const std::string& defaultFolder);
  void WriteSettings() const;
  // The value name of a setting: FilterName followed by `suffix`.
  std::string ValueName(const char* suffix) const;

  // Runs the wizard modally over `owner`; true when it ended with Finish.
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner, const std::string& filterName);

  // ---- the run
  std::string MakeOutputPath(const std::string& source) const;
  // User-interface thread, before a run: source paths, the output folder, the JPEG options,
  // each picture's settings snapshot and the workers' filter groups.
  void PrepareRun(int workers = 0);
  // The same for files given by path, with one set of settings for all.
  void PrepareRunForPaths(std::vector<std::string> paths, const FilterSnapshot& settings,
                          int workers = 0);
  // The settings picture `index` is filtered with; empty when it is skipped or has none.
  const FilterSnapshot& SettingsOf(int index) const;
  // Writes the file of picture `index`; true when written. Runs on a worker of `run`.
  bool FilterFile(int index, BatchRun* run);

 private:
  std::unique_ptr<imaging::Dib> FilterImagePage(int index, int page, plugins::Image& image,
                                                BatchRun* run);

  std::vector<FilterSnapshot> snapshots_;
  std::unique_ptr<DetachedFilterPool> pool_;
};

}  // namespace batch
