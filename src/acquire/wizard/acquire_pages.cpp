/*
 * Lays out the wizard's first and last pages and the modal list of failed files in code, and ties
 * the pages' check boxes to the wizard's acquire options. A box is set when its page is
 * initialised and written back in the Next or Finish handler, so leaving by Cancel stores nothing
 * here. Each access to the options is skipped when the wizard has none. ShowAcquireErrors runs the
 * list and keeps Showing() pointing at it meanwhile.
 */
#include "acquire/wizard/acquire_pages.h"

#include "app/settings/options.h"
#include "ui/controls/edit.h"
#include "ui/dialog_template.h"

namespace acquire {
namespace {

// Not owned: it points at the local dialog of the innermost running ShowAcquireErrors call.
CAquireErrorDlg* g_showing = nullptr;

ui::DialogTemplate WelcomeTemplate() {
  using namespace ui::tpl;
  return Template(kWelcomePageId)
      .Row(Label("歡迎使用擷取精靈", CAcquireWelcome::kTitleId))
      .Row(Label("此精靈會協助您將數位相機、讀卡機或其他磁碟機上的影像複製到硬碟，"
                 "並依相機記錄的方向轉正。"))
      .Row(Label("按一下 [下一步] 繼續。"))
      .Row(Stretch())
      .Row(Check(CAcquireWelcome::kSkipId, "下次略過此歡迎步驟(&S)"));
}

ui::DialogTemplate FinishTemplate() {
  using namespace ui::tpl;
  return Template(kFinishPageId)
      .Row(Label("完成擷取精靈", CAcquireFinish::kTitleId))
      .Row(Label("影像已從裝置複製到您的硬碟。"))
      .Row(Stretch())
      .Row(Check(CAcquireFinish::kBrowseId, "瀏覽新影像(&B)"))
      .Row(Label("按一下 [完成] 關閉此精靈。"));
}

ui::DialogTemplate ErrorTemplate() {
  using namespace ui::tpl;
  return Template(CAquireErrorDlg::kTemplateId, "擷取錯誤")
      .Row(Label("下列檔案未擷取:"))
      .Row(Edit(CAquireErrorDlg::kFilesId, ui::ES_MULTILINE | ui::ES_READONLY)
               .Chars(56)
               .Lines(10)
               .Stretch())
      .Buttons({ui::IDOK});
}

}  // namespace

// ---------------------------------------------------------------- welcome

CAcquireWelcome::CAcquireWelcome(CAcquireWizard& wizard) : CAcquirePage(WelcomeTemplate(), wizard) {
  SetHideHeader(true);
}

bool CAcquireWelcome::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  MakeTitleFont(kTitleId);
  // Starts clear whatever the stored option says; the finish page's box, in contrast, follows its
  // option.
  CheckDlgButton(kSkipId, 0);
  return true;
}

bool CAcquireWelcome::OnSetActive() {
  SetButtons(ui::PSWIZB_NEXT);
  return CAcquirePage::OnSetActive();
}

LRESULT CAcquireWelcome::OnWizardNext() {
  // The box asks to skip while the option says to show, so the value is inverted: checked stores
  // showWelcome = 0.
  if (!Wizard().AcquireOptions().IsEmpty())
    Wizard().AcquireOptions().Access()->showWelcome = IsDlgButtonChecked(kSkipId) ? 0 : 1;
  // Recorded before the jump, whose result becomes this page's answer to Next.
  Wizard().PushPageHistory(kWelcomePageId);
  return Wizard().JumpThroughDeviceDialog();
}

// ---------------------------------------------------------------- finish

CAcquireFinish::CAcquireFinish(CAcquireWizard& wizard) : CAcquirePage(FinishTemplate(), wizard) {
  SetHideHeader(true);
}

bool CAcquireFinish::OnInitDialog() {
  CAcquirePage::OnInitDialog();
  MakeTitleFont(kTitleId);
  // Without options the box starts checked.
  bool browse = true;
  if (!Wizard().AcquireOptions().IsEmpty())
    browse = Wizard().AcquireOptions().Access()->browseImages != 0;
  CheckDlgButton(kBrowseId, browse ? 1 : 0);
  return true;
}

bool CAcquireFinish::OnSetActive() {
  SetButtons(ui::PSWIZB_FINISH);
  return CAcquirePage::OnSetActive();
}

bool CAcquireFinish::OnWizardFinish() {
  if (!Wizard().AcquireOptions().IsEmpty())
    Wizard().AcquireOptions().Access()->browseImages = IsDlgButtonChecked(kBrowseId) ? 1 : 0;
  return true;
}

// ---------------------------------------------------------------- the files not acquired

CAquireErrorDlg::CAquireErrorDlg(const std::string& files, QWidget* parent)
    : ui::Dialog(ErrorTemplate(), parent), files_(files) {}

bool CAquireErrorDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kFilesId, files_);
  return true;
}

CAquireErrorDlg* CAquireErrorDlg::Showing() {
  return g_showing;
}

int ShowAcquireErrors(const std::string& files, QWidget* parent) {
  CAquireErrorDlg dialog(files, parent);
  // Kept and put back so that a nested call leaves Showing() on the outer dialog, and the
  // outermost one leaves it null.
  CAquireErrorDlg* previous = g_showing;
  g_showing = &dialog;
  const int result = dialog.DoModal();
  g_showing = previous;
  return result;
}

}  // namespace acquire
