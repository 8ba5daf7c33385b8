#pragma once
// The pages every batch wizard is made of: a page whose Help button opens the tool's help at
// the wizard's topic, the progress page, which runs the tool through a BatchProgress, and
// the finish page with the result lines.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_progress.h"
#include "batch/control_help.h"
#include "ui/property_sheet.h"

namespace batch {

class BatchRun;
class BatchTool;

// A page of a wizard on CWizardSheet: its Help button opens `helpFile` at the page's topic,
// F1 on a control opens that control's topic, and its header comes from the string table.
class CWizardPage : public ui::PropertyPage {
 public:
  // `helpContext` 0: the page has no help topic and its Help button does nothing.
  CWizardPage(ui::DialogTemplate t, std::string helpFile, UINT helpContext,
              const std::string& caption = {});
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }

 protected:
  void OnHelp();
  // F1 on one of the page's controls opens that control's topic of this table.
  void SetControlHelp(ControlHelpRows rows) { controlHelp_ = ControlHelpTable(rows); }
  // The wizard header from two string ids.
  void SetHeader(UINT titleId, UINT subTitleId);

 private:
  LRESULT OnHelpInfo(WPARAM, LPARAM info);
  std::string helpFile_;
  UINT helpContext_;
  std::vector<DWORD> controlHelp_ = ControlHelpTable({});
};

// A page of a batch tool's wizard: help from the tool's help file.
class CBatchWizardPage : public CWizardPage {
 public:
  CBatchWizardPage(ui::DialogTemplate t, BatchTool& tool, UINT helpContext,
                   const std::string& caption = {});

 protected:
  BatchTool& Batch() const { return batch_; }

 private:
  BatchTool& batch_;
};

// A page of one tool's wizard, which works on the tool.
template <class Tool>
class CBatchToolPage : public CBatchWizardPage {
 public:
  CBatchToolPage(ui::DialogTemplate t, Tool& tool, UINT helpContext,
                 const std::string& caption = {})
      : CBatchWizardPage(std::move(t), tool, helpContext, caption), tool_(tool) {}

 protected:
  Tool& tool_;
};

// The progress page: the run starts the first time the page shows (StartRun), with Finish
// labelled `startTextId` until it is over.
class CBatchProgressPage : public CBatchWizardPage {
 public:
  CBatchProgressPage(ui::DialogTemplate t, BatchTool& tool, UINT helpContext,
                     ProgressControls controls, UINT startTextId, const std::string& caption = {});
  // Laid out by ProgressPageTemplate.
  CBatchProgressPage(UINT templateId, BatchTool& tool, UINT helpContext, ProgressControls controls,
                     UINT startTextId);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override { return progress_.QueryCancel(); }
  bool IsRunning() const { return progress_.IsRunning(); }
  BatchRun* Run() const { return progress_.Run(); }
  // Cancels a running run and waits for its workers.
  void StopRun() { progress_.Stop(); }

 protected:
  // Prepares the tool and calls progress_.Start (or ends the wizard).
  virtual void StartRun() = 0;
  BatchProgress progress_;

 private:
  UINT startTextId_;
};

// The finish page: the tool's result lines.
class CBatchFinishPage : public CBatchWizardPage {
 public:
  static constexpr UINT kLinesEdit = 4251;
  CBatchFinishPage(UINT templateId, BatchTool& tool, UINT helpContext,
                   const std::string& caption = {});
  bool OnSetActive() override;
};

}  // namespace batch
