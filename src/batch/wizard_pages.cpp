/*
 * Base classes for the pages of the batch wizards, layered so that a concrete page adds little.
 * The lowest layer answers help requests, the next ties a page to its BatchTool, and on top stand
 * a progress page and a finish page. Activation drives both: the progress page hands BatchProgress
 * a callback that leads to the derived page's StartRun, and the finish page shows the tool's
 * result lines.
 */
#include "batch/wizard_pages.h"

#include "batch/batch_tool.h"
#include "resources/strings.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/messages.h"

namespace batch {

// ---------------------------------------------------------------- page base

CWizardPage::CWizardPage(ui::DialogTemplate t, std::string helpFile, UINT helpContext,
                         const std::string& caption)
    : ui::PropertyPage(std::move(t), caption),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

// Built once on first use and shared by all pages, so it holds handlers and no state of a single
// page.
const ui::MessageMap& CWizardPage::PageMap() {
  static const auto map = ui::MessageMap::For<CWizardPage>(ui::Dialog::BaseMap())
                              .Command(ui::ID_HELP, &CWizardPage::OnHelp)
                              .Message(ui::WM_HELP, &CWizardPage::OnHelpInfo);
  return map;
}

// A help context of 0 means the page has no topic, and the command does nothing.
void CWizardPage::OnHelp() {
  if (helpContext_ == 0) return;
  ui::HtmlHelp(this, helpFile_, ui::HH_HELP_CONTEXT, helpContext_);
}

// Help for a single control goes by the `controlHelp_` table, not by the page's help context.
LRESULT CWizardPage::OnHelpInfo(WPARAM, LPARAM info) {
  return ShowControlHelpTopic(this, helpFile_, controlHelp_, info);
}

void CWizardPage::SetHeader(UINT titleId, UINT subTitleId) {
  SetHeaderTitle(resources::LoadString(titleId));
  SetHeaderSubTitle(resources::LoadString(subTitleId));
}

CBatchWizardPage::CBatchWizardPage(ui::DialogTemplate t, BatchTool& tool, UINT helpContext,
                                   const std::string& caption)
    : CWizardPage(std::move(t), tool.HelpFile, helpContext, caption), batch_(tool) {}

// ---------------------------------------------------------------- progress page

CBatchProgressPage::CBatchProgressPage(ui::DialogTemplate t, BatchTool& tool, UINT helpContext,
                                       ProgressControls controls, UINT startTextId,
                                       const std::string& caption)
    : CBatchWizardPage(std::move(t), tool, helpContext, caption),
      progress_(*this, tool, controls),
      startTextId_(startTextId) {}

// The same `controls` go into the template and on to BatchProgress, so both work with the same
// control ids.
CBatchProgressPage::CBatchProgressPage(UINT templateId, BatchTool& tool, UINT helpContext,
                                       ProgressControls controls, UINT startTextId)
    : CBatchProgressPage(ProgressPageTemplate(templateId, controls), tool, helpContext, controls,
                         startTextId) {}

bool CBatchProgressPage::OnInitDialog() {
  CBatchWizardPage::OnInitDialog();
  progress_.InitControls();
  return true;
}

// StartRun is virtual and called through the lambda, so a derived page supplies the work. The
// lambda holds `this`, so the page must still exist whenever it is called.
bool CBatchProgressPage::OnSetActive() {
  progress_.Activate(startTextId_, [this] { StartRun(); });
  return CBatchWizardPage::OnSetActive();
}

// ---------------------------------------------------------------- finish page

CBatchFinishPage::CBatchFinishPage(UINT templateId, BatchTool& tool, UINT helpContext,
                                   const std::string& caption)
    : CBatchWizardPage(FinishPageTemplate(templateId, kLinesEdit), tool, helpContext, caption) {}

// Filled on activation and not at initialisation, so each visit shows the lines as they stand
// then.
bool CBatchFinishPage::OnSetActive() {
  CBatchWizardPage::OnSetActive();
  BatchProgress::ShowResultLines(*this, Batch(), kLinesEdit);
  return true;
}

}  // namespace batch
