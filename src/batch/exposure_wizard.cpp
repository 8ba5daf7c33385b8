/*
 * Runs the wizard from stored settings to results, with the tool object as the state its pages
 * share. RunWizard reads the settings, builds the pages on its stack and shows them in one sheet.
 * The first page fills the tool's settings, and the progress page has the tool prepare the run
 * before it starts the workers. Settings are written back only after Finish, and then only if
 * saving is on.
 */
#include "batch/exposure_wizard.h"

#include <strings.h>

#include "batch/batch_run.h"
#include "batch/exposure_tool.h"
#include "batch/filter_dialog.h"
#include "batch/wizard_sheet.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4088;
constexpr UINT kStringProgressTitle = 4092, kStringProgressSubTitle = 4093;
constexpr UINT kStringFinishTitle = 4214, kStringFinishSubTitle = 4215;
constexpr UINT kStringFinish = 4171;
constexpr UINT kHelpContext = 1000;
constexpr UINT kOptionsHelpContext = 1050;
constexpr const char* kEncoderParams = "BatchFilterEncoderParams";

CWizardSheet* g_running = nullptr;

bool IsExposure(const std::string& name) {
  return ::strcasecmp(name.c_str(), "EXPOSURE") == 0;
}

}  // namespace

CWizardSheet* RunningExposureSheet() {
  return g_running;
}

// ---------------------------------------------------------------- options dialog

CFilterOptionsDialog::CFilterOptionsDialog(BatchToolExposure& tool, QWidget* parent)
    : COutputOptionsDialog(OutputOptionsTemplate(kTemplateId, "曝光度選項", true), tool, parent,
                           kFilterFolderHistory, kOptionsHelpContext,
                           tool.ValueName(kEncoderParams)) {
  SetControlHelp({{kReplaceRadio, 1051},
                  {kBesideRadio, 1052},
                  {kFolderRadio, 1053},
                  {kFolderCombo, 1054},
                  {kOverwriteCombo, 1055},
                  {kKeepTimeCheck, 1056},
                  {kAutoCloseCheck, 1057},
                  {kSaveCheck, 1058},
                  {kJpegButton, 1059}});
}

// ---------------------------------------------------------------- progress page

CFilterProgressDialog::CFilterProgressDialog(BatchToolExposure& tool)
    : CBatchProgressPage(kTemplateId, tool, kHelpContext,
                         {kAllBar, kCurrentBar, kCountLabel, kFileEdit}, kStringFinish),
      tool_(tool) {
  // With another filter name this constructor sets no header.
  if (IsExposure(tool.FilterName)) SetHeader(kStringProgressTitle, kStringProgressSubTitle);
}

void CFilterProgressDialog::StartRun() {
  // The settings of every picture are taken now, on this thread; the workers never read the
  // filter page's group.
  if (tool_.SettingsPage) tool_.SettingsPage->StopPreview();
  // Must come before Start, because the tasks filter with the snapshots and groups prepared here.
  tool_.PrepareRun();
  BatchProgress::RunPlan plan;
  plan.task = [this](int index, BatchRun& run) { tool_.FilterFile(index, &run); };
  // Asked through a callback, so a change to AutoClose during the run still counts.
  plan.autoClose = [this] { return tool_.AutoClose != 0; };
  progress_.Start(std::move(plan));
}

// ---------------------------------------------------------------- finish page

CFilterFinishDialog::CFilterFinishDialog(BatchToolExposure& tool)
    : CBatchFinishPage(kTemplateId, tool, 0) {
  SetHeader(kStringFinishTitle, kStringFinishSubTitle);
  SetHideHeader(true);
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolExposure::RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                                  const CDirRefTable* items, QWidget* owner,
                                  const std::string& filterName) {
  // Set before ReadSettings, since the stored value names begin with FilterName. An empty argument
  // keeps the present name.
  if (!filterName.empty()) FilterName = filterName;
  // The first page sizes ItemSettings from the item count in its constructor, so the items must be
  // in place before it is built.
  SetItems(items);
  ReadSettings(keyPath, defaultFolder);
  // One picture gives 0; two or more start with the box ticked.
  ApplyToAll = GetItemCount() > 1 ? 1 : 0;
  CWizardSheet sheet(kCaption, owner);
  CFilterDialog settings(*this);
  CFilterProgressDialog progress(*this);
  CFilterFinishDialog finish(*this);
  // Preview jobs and run tasks hold pointers to these pages, so the callback stops both.
  const bool finished = ShowWizard(sheet, g_running, {&settings, &progress, &finish}, [&] {
    settings.StopPreview();
    progress.StopRun();
    StartPendingScans();
  });
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
