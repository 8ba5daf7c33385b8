/*
 * Runs the wizard page on which pictures are checked, either for copying or, after a
 * synchronisation, for removal from the card. Showing the page attaches the wizard's controller to
 * a newly built list, and each change of the checks comes back through a callback that refreshes
 * the wizard buttons. The controller holds the checks, while the page owns only the list, so both
 * links must be cut before the list or the page goes.
 */
#include "acquire/wizard/acquire_images.h"

#include <QVBoxLayout>
#include <QWidget>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/wizard/acquire_progress.h"
#include "filelist/file_list_ctrl.h"
#include "platform/test_hooks.h"
#include "ui/dialog_template.h"

namespace acquire {
namespace {

constexpr UINT kTitleId = 611, kSubTitleId = 612;
constexpr UINT kRemoveTitleId = 855, kRemoveSubTitleId = 856;

ui::DialogTemplate ImagesTemplate() {
  using namespace ui::tpl;
  return Template(kImagesPageId)
      .Row(Custom(CAcquireImages::kListId, "AcquireImageList").Lines(14).Stretch())
      .Row(Stretch(), Push(CAcquireImages::kSelectAllId, "全部選取(&A)"),
           Push(CAcquireImages::kClearAllId, "全部清除(&C)"));
}

}  // namespace

CAcquireImages::CAcquireImages(CAcquireWizard& wizard, bool removePage)
    : CAcquirePage(ImagesTemplate(), wizard), remove_(removePage) {
  if (remove_)
    SetHeader(kRemoveTitleId, kRemoveSubTitleId);
  else
    SetHeader(kTitleId, kSubTitleId);
  // The list is made over this place once a controller is there.
  SetControlClass(kListId, [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    // An empty holder with a layout; AttachController puts the real list into it, and
    // ReleaseController can delete that list while the holder stays.
    auto* host = new QWidget(parent);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    host->setMinimumSize(360, 220);
    return host;
  });
}

CAcquireImages::~CAcquireImages() {
  ReleaseController();
}

const ui::MessageMap& CAcquireImages::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CAcquireImages>(CAcquirePage::PageMap())
                              .Notify(kSelectAllId, ui::BN_CLICKED, &CAcquireImages::OnSelectAll)
                              .Notify(kClearAllId, ui::BN_CLICKED, &CAcquireImages::OnClearAll);
  return map;
}

// The copy page must let go first: its release clears the controller's callback and list, and done
// later it would wipe out the links made here. When Create fails controller_ stays null, so the
// next showing tries again.
bool CAcquireImages::AttachController() {
  CAcquireFLController* controller = Wizard().GetController();
  QWidget* host = GetDlgItem(kListId);
  if (!controller || !host) return false;
  // One list shows a controller at a time: the remove page takes it from the copy page.
  if (remove_ && Wizard().ImagesPage()) Wizard().ImagesPage()->ReleaseController();
  auto* list = new CFileListCtrl(host);
  if (!list->Create(host, kListId + 1, controller, true)) {
    delete list;
    return false;
  }
  host->layout()->addWidget(list);
  controller_ = controller;
  list_ = list;
  controller_->SetChecksChanged([this] { UpdateWizardButtons(); });
  controller_->AttachList(list_);
  controller_->StartDeviceThumbnails();
  platform::testhooks::Log("acquire images " + std::to_string(controller_->GetItemCount(true)));
  return true;
}

bool CAcquireImages::OnSetActive() {
  // True only on the showing that built the list, so checks the user changes on the remove page
  // survive a later return to it.
  const bool fresh = !controller_ && AttachController();
  if (controller_ && Wizard().IsSyncMode()) {
    if (!remove_) {
      // Taken before: unchecked again on every showing, whatever the user did.
      Wizard().SelectNewFiles();
    } else if (fresh) {
      // Offered for removal: the files this run took whole, and no other.
      controller_->SetAllChecked(false);
      if (CAcquireProgress* progress = Wizard().ProgressPage())
        for (const int item : progress->GetOutcome().taken) controller_->SetItemChecked(item, true);
      controller_->InvalidateList();
    }
  }
  UpdateWizardButtons();
  return CAcquirePage::OnSetActive();
}

void CAcquireImages::UpdateWizardButtons() {
  DWORD flags = 0;
  if (remove_) {
    // After the copy there is no way back, and nothing checked removes nothing.
    SetButtons(ui::PSWIZB_NEXT);
    return;
  }
  if (GetSheet() && GetSheet()->GetPageIndex(this) > 0) flags |= ui::PSWIZB_BACK;
  // No controller or nothing checked means no Next on the copy page.
  if (controller_ && controller_->GetCheckedCount() > 0) flags |= ui::PSWIZB_NEXT;
  SetButtons(flags);
}

void CAcquireImages::OnSelectAll() {
  if (controller_) controller_->SetAllChecked(true);
  UpdateWizardButtons();
}

void CAcquireImages::OnClearAll() {
  if (controller_) controller_->SetAllChecked(false);
  UpdateWizardButtons();
}

// 0 moves on to the next page in order; a page id jumps to that page.
LRESULT CAcquireImages::OnWizardNext() {
  Wizard().PushPageHistory(kImagesPageId);
  if (!Wizard().IsSyncMode()) return 0;
  if (remove_) {
    if (CAcquireProgress* progress = Wizard().ProgressPage())
      Wizard().RecordKeptFiles(progress->GetOutcome().taken);
    return 0;
  }
  // The naming is already settled for this device, so the pages in between are skipped.
  if (Wizard().IsNewDevice() && Wizard().Rules().namingChoice != kNamingAsk)
    return LRESULT(kProgressPageId);
  return 0;
}

// The controller must still be alive here, as it is called before the list is deleted; otherwise
// it would keep a pointer to a dead list and a callback into this page. A second call does
// nothing, since both pointers are null by then.
void CAcquireImages::ReleaseController() {
  if (controller_) {
    controller_->StopDeviceThumbnails();
    controller_->SetChecksChanged(nullptr);
    controller_->AttachList(nullptr);
  }
  delete list_;
  list_ = nullptr;
  controller_ = nullptr;
}

}  // namespace acquire
