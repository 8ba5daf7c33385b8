#pragma once
// CAcquireImages: the device's pictures as a thumbnail list with a check box on each; the
// copy takes exactly the checked ones. The marks belong to the controller, so Back and Next
// keep them; a new controller shows its own pictures, all checked. In a card's
// synchronisation the copy page offers only the files not taken before, and a second page
// after the copy offers the files just taken for removal from the card.
#include "acquire/wizard/acquire_wizard.h"

class CFileListCtrl;

namespace acquire {

class CAcquireImages : public CAcquirePage {
 public:
  static constexpr UINT kListId = 3091;
  static constexpr UINT kClearAllId = 3129;
  static constexpr UINT kSelectAllId = 3127;

  explicit CAcquireImages(CAcquireWizard& wizard, bool removePage = false);
  ~CAcquireImages() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // Next with at least one picture checked, Back unless this is the first page.
  void UpdateWizardButtons();
  // Lets go of the controller (its list goes); the next showing builds a list anew.
  void ReleaseController();
  CFileListCtrl* GetList() const { return list_; }
  CAcquireFLController* GetController() const { return controller_; }

 private:
  void OnSelectAll();
  void OnClearAll();

  bool IsRemovePage() const { return remove_; }
  bool AttachController();

  CAcquireFLController* controller_ = nullptr;  // the wizard's; not owned
  bool remove_ = false;
  CFileListCtrl* list_ = nullptr;
};

}  // namespace acquire
