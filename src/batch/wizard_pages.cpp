#include "batch/wizard_pages.h"

#include "batch/batch_tool.h"
#include "resources/strings.h"
#include "ui/help.h"

namespace batch {

// ---------------------------------------------------------------- page base

CBatchWizardPage::CBatchWizardPage(ui::DialogTemplate t, BatchTool& tool, UINT helpContext,
                                   const std::string& caption)
    : ui::PropertyPage(std::move(t), caption), batch_(tool), helpContext_(helpContext) {}

const ui::MessageMap& CBatchWizardPage::PageMap() {
  static const auto map = ui::MessageMap::For<CBatchWizardPage>(ui::Dialog::BaseMap())
                              .Command(ui::ID_HELP, &CBatchWizardPage::OnHelp);
  return map;
}

void CBatchWizardPage::OnHelp() {
  if (helpContext_ == 0) return;
  ui::HtmlHelp(this, batch_.HelpFile, ui::HH_HELP_CONTEXT, helpContext_);
}

void CBatchWizardPage::SetHeader(UINT titleId, UINT subTitleId) {
  SetHeaderTitle(resources::LoadString(titleId));
  SetHeaderSubTitle(resources::LoadString(subTitleId));
}

// ---------------------------------------------------------------- progress page

CBatchProgressPage::CBatchProgressPage(ui::DialogTemplate t, BatchTool& tool, UINT helpContext,
                                       ProgressControls controls, UINT startTextId,
                                       const std::string& caption)
    : CBatchWizardPage(std::move(t), tool, helpContext, caption),
      progress_(*this, tool, controls),
      startTextId_(startTextId) {}

CBatchProgressPage::CBatchProgressPage(UINT templateId, BatchTool& tool, UINT helpContext,
                                       ProgressControls controls, UINT startTextId)
    : CBatchProgressPage(ProgressPageTemplate(templateId, controls), tool, helpContext, controls,
                         startTextId) {}

bool CBatchProgressPage::OnInitDialog() {
  CBatchWizardPage::OnInitDialog();
  progress_.InitControls();
  return true;
}

bool CBatchProgressPage::OnSetActive() {
  progress_.Activate(startTextId_, [this] { StartRun(); });
  return CBatchWizardPage::OnSetActive();
}

// ---------------------------------------------------------------- finish page

CBatchFinishPage::CBatchFinishPage(UINT templateId, BatchTool& tool, UINT helpContext,
                                   const std::string& caption)
    : CBatchWizardPage(FinishPageTemplate(templateId, kLinesEdit), tool, helpContext, caption) {}

bool CBatchFinishPage::OnSetActive() {
  CBatchWizardPage::OnSetActive();
  BatchProgress::ShowResultLines(*this, Batch(), kLinesEdit);
  return true;
}

}  // namespace batch
