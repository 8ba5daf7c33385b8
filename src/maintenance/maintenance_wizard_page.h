#pragma once
// A page of the maintenance wizards (backup, restore, the catalog tools) on the batch
// wizards' page base. Its header comes from two string ids (none: the page shows the
// watermark); its help goes through its wizard's help call, which tests observe: the Help
// button opens HelpTopic(), F1 on a control that control's topic of the page's table.
#include <cstdint>
#include <functional>

#include "batch/wizard_pages.h"

namespace maintenance {

class CMaintenanceWizardPage : public batch::CWizardPage {
 public:
  using HelpCall = std::function<void(QWidget* page, UINT command, std::uintptr_t data)>;
  // `controlHelp`: (control, topic) pairs ended by zeros, or null.
  CMaintenanceWizardPage(ui::DialogTemplate t, HelpCall help, UINT helpTopic, UINT titleId,
                         UINT subTitleId, const DWORD* controlHelp = nullptr);
  static const ui::MessageMap& PageMap();
  const ui::MessageMap& GetMessageMap() const override { return PageMap(); }

 protected:
  void SetButtons(DWORD flags);
  // The Help button's topic; 0: the button does nothing.
  virtual UINT HelpTopic() const { return helpTopic_; }

 private:
  void OnHelpButton();
  LRESULT OnControlHelp(WPARAM, LPARAM info);
  HelpCall help_;
  UINT helpTopic_;
  const DWORD* controlHelp_;
};

}  // namespace maintenance
