/*
 * Gives the groups their shared resizing rules, their way of posting to the search window and a
 * factory for the options button.
 */
#include "panes/search/search_group_dlg.h"

#include "foundation/controls/icon_controls.h"
#include "frames/browser.h"
#include "ui/icons.h"

namespace {

constexpr UINT kOptionsIcon = 339;

}  // namespace

CSearchGroupDlg::CSearchGroupDlg(ui::DialogTemplate t, IBrowser* host, QWidget* searchWnd,
                                 QWidget* parent)
    : CResizingDialog(std::move(t), parent),
      host_(host),
      searchWnd_(searchWnd),
      options_(host ? host->GetOptions() : nullptr) {}

void CSearchGroupDlg::LayOutGroup(std::initializer_list<UINT> stretched,
                                  std::initializer_list<UINT> moved) {
  SetResizeDirections(true, true);
  for (UINT id : stretched) AddControl(id, kResizeStretch, kResizeFixed);
  for (UINT id : moved) AddControl(id, kResizeMove, kResizeFixed);
  HideGripper();
}

void CSearchGroupDlg::PostToSearchWnd(UINT msg, WPARAM wParam) {
  // A widget with no ui::Window behind it gets nothing: the message is dropped without notice.
  if (ui::Window* target = ui::Window::FromWidget(searchWnd_)) target->PostMessage(msg, wParam);
}

ui::ControlFactory CSearchGroupDlg::ChoiceButton(foundation::CChoiceWindowBtn*& out) {
  // The lambda keeps a reference to `out`, so the caller's pointer must still exist when the
  // control is created.
  return [&out](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    out = new foundation::CChoiceWindowBtn(parent, 0, false);
    out->SetThemedIcon(ui::LoadIcon(kOptionsIcon));
    out->setFixedSize(22, 22);
    return out;
  };
}
