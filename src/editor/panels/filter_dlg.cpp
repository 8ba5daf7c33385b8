/*
 * Hosts the open group's window above two rows of command controls and passes commands, the Z key
 * and timer ticks on to the edit manager. AttachFilter has the group create its window, and
 * LayOutContents then places everything and sets the scroll range. Positions are worked out for an
 * unscrolled dialog, so layout code first scrolls back to the top. Button states derive from
 * applyWanted and busyShown together. The preview bar's state and zoom are stored in the registry
 * per group, and registryWritesEnabled shuts writing off while code, not the user, changes the
 * check box.
 */
#include "editor/panels/filter_dlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>

#include "editor/manager/edit_mgr.h"
#include "foundation/registry/reg_key.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/draw.h"
#include "ui/help.h"
#include "ui/icons.h"

namespace editor {

namespace {

constexpr UINT kIconCompare = 26108;
constexpr UINT kIconPreviewBar = 26109;
constexpr UINT kIconHelp = 26113;

constexpr UINT kIdsEditPanel = 26652;
constexpr UINT kIdsHideBar = 26714;
constexpr UINT kIdsHelp = 26715;
constexpr UINT kIdsDone = 26716;
constexpr UINT kIdsApply = 26717;
constexpr UINT kIdsUndoPrefix = 26718;
constexpr UINT kIdsRedoPrefix = 26719;
constexpr UINT kIdsCancel = 26720;
constexpr UINT kIdsShowBar = 26721;
constexpr UINT kIdsCompare = 26722;

// The group's description as the caption takes it: 260 bytes with the terminating NUL.
constexpr std::size_t kCaptionDescriptionBytes = 260;

// The template: 160 x 300 dialog units. The group's own window is 248 units tall; the first
// row of commands stands 7 units below it, its controls 2 units apart.
struct Place {
  // Looked up with GetDlgItem when the rows are placed.
  UINT id;
  int x, y, w, h;
};
constexpr int kTemplateWidthDu = 160;
constexpr int kTemplateHeightDu = 300;
constexpr int kGroupWindowHeightDu = 248;
constexpr int kRowGapDu = 7;
constexpr int kControlGapDu = 2;
constexpr int kBottomMarginDu = 4;
constexpr Place kPlaceholderDu{26307, 0, 3, 160, 232};
// In rows, left to right.
constexpr Place kPlaces[] = {
    {CFilterDlg::kCompareButton, 0, 258, 14, 14},  {CFilterDlg::kPreviewBarCheck, 16, 258, 24, 14},
    {CFilterDlg::kApplyButton, 42, 258, 30, 14},   {CFilterDlg::kDoneButton, 74, 258, 30, 14},
    {CFilterDlg::kCancelButton, 106, 258, 34, 14}, {CFilterDlg::kHelpButton, 142, 258, 14, 14},
    {CFilterDlg::kUndoButton, 0, 282, 60, 14},     {CFilterDlg::kRedoButton, 64, 282, 60, 14},
};

// The least size in which a command control shows its text and icon whole.
QSize LeastSize(const QWidget* control) {
  if (const auto* button = qobject_cast<const QPushButton*>(control))
    return ui::PushButtonLeastSize(button);
  return control->minimumSizeHint();
}

RECT ToRect(const QRect& r) {
  // QRect's right and bottom name the last pixel inside, RECT's the first one outside. A QRect at
  // 0, 3 of size 160 x 232 has right 159 and bottom 234 and becomes {0, 3, 160, 235}.
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

}  // namespace

CFilterDlg::CFilterDlg(QWidget* parent)
    : ui::Dialog(ui::tpl::Template(kTemplateId).Child().Font(ui::kShellDialogFace, 8), parent) {
  placeholder = new QWidget(this);
  AddControl(kPlaceholder, placeholder);
  ui::SetControlId(placeholder, kPlaceholder);
  previewBarCheck = new ui::CheckBox({}, false, this);
  previewBarCheck->setAccessibleName(QStringLiteral("Preview Bar"));
  applyButton = new ui::Button("套用", this);
  doneButton = new ui::Button("完成", this);
  cancelButton = new ui::Button("取消", this);
  helpButton = new ui::Button({}, this);
  helpButton->setAccessibleName(QStringLiteral("說明"));
  undoButton = new ui::Button("復原", this);
  redoButton = new ui::Button("重做", this);
  applyButton->setEnabled(false);
  // The template's default button.
  cancelButton->SetDefault(true);
  const std::pair<UINT, QWidget*> controls[] = {{kPreviewBarCheck, previewBarCheck},
                                                {kApplyButton, applyButton},
                                                {kDoneButton, doneButton},
                                                {kCancelButton, cancelButton},
                                                {kHelpButton, helpButton},
                                                {kUndoButton, undoButton},
                                                {kRedoButton, redoButton}};
  for (const auto& [id, control] : controls) {
    // Both directions are used later: PlaceContents and GetButton go from id to control,
    // ToolTipText from control to id.
    AddControl(id, control);
    ui::SetControlId(control, id);
  }
  scrollBar = new QScrollBar(Qt::Vertical, this);
  scrollBar->hide();
  // The lambda reads scrollPos when it is called, so it answers the current position, not the one
  // at construction.
  ui::ForwardVerticalScroll(scrollBar, this, [this] { return scrollPos; });
  // The Z key is looked at before any control of the dialog (the group's pages included)
  // sees it; the buttons' tool-tip requests come here the same way.
  qApp->installEventFilter(this);
}

CFilterDlg::~CFilterDlg() {
  // Qt drops a destroyed object from the application's event filters by itself, so just the timer
  // is stopped here.
  KillPreviewTimer();
}

const ui::MessageMap& CFilterDlg::BaseMap() {
  using D = CFilterDlg;
  // Built on the first call and shared by all dialogs of this class; the entries are member
  // pointers and hold no state of one dialog.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Command(kDoneButton, &D::OnDone)
                              .Command(kCancelButton, &D::OnCancel)
                              .Command(kHelpButton, &D::OnHelp)
                              .Command(kPreviewBarCheck, &D::OnPreviewBar)
                              .Command(kApplyButton, &D::OnApply)
                              .Command(kUndoButton, &D::OnUndo)
                              .Command(kRedoButton, &D::OnRedo)
                              .Message(WM_FILTER_APPLY, &D::OnFilterApplyRequest)
                              .Message(ui::WM_HELP, &D::OnHelpMessage)
                              .Message(ui::WM_VSCROLL, &D::OnVScroll)
                              .Timer(&D::OnTimer);
  return map;
}

const ui::MessageMap& CFilterDlg::GetMessageMap() const {
  return BaseMap();
}

bool CFilterDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  placeholder->setGeometry(Dx(kPlaceholderDu.x), Dy(kPlaceholderDu.y), Dx(kPlaceholderDu.w),
                           Dy(kPlaceholderDu.h));
  placeholderRect = ToRect(placeholder->geometry());
  // The compare button takes the place the template keeps for it.
  compareButton = new CPushButton("Diff", this);
  compareButton->SetIcon(ui::LoadIcon(kIconCompare));
  compareButton->setText({});
  compareButton->setAccessibleName(QStringLiteral("Diff"));
  // SetEditMgr may have run before this button existed, and it skips a missing button, so the
  // manager is handed over here.
  compareButton->SetEditMgr(editMgr);
  AddControl(kCompareButton, compareButton);
  ui::SetControlId(compareButton, kCompareButton);
  compareButton->show();
  previewBarCheck->setIcon(ui::LoadIcon(kIconPreviewBar));
  helpButton->SetIcon(ui::LoadIcon(kIconHelp));
  resize(std::max(width(), Dx(kTemplateWidthDu)), std::max(height(), Dy(kTemplateHeightDu)));
  initialClientRect = RECT{0, 0, width(), Dy(kTemplateHeightDu)};
  // Set this late on purpose of order: the resize above can already run OnSize, which has to do
  // nothing until the controls exist. The OnSize call below then does the first layout.
  initialised = 1;
  scrollPos = 0;
  OnSize();
  return true;
}

// Dialog units of the template's font.
int CFilterDlg::Dx(int du) const {
  // Four horizontal units make one character width. Multiplying first keeps the fraction: at a
  // width of 6, 14 units give 84 / 4 = 21 pixels, where dividing first would give 14.
  return du * ui::DialogCharWidth(QFontMetrics(font())) / 4;
}

int CFilterDlg::Dy(int du) const {
  // Eight vertical units make one font height: at 16 pixels, the template's 300 units become 600.
  return du * QFontMetrics(font()).height() / 8;
}

ui::Button* CFilterDlg::GetButton(UINT id) const {
  // The cast answers null for a control that is not a ui::Button, so callers have to check.
  return dynamic_cast<ui::Button*>(GetDlgItem(id));
}

// ---- the edit manager's calls ----------------------------------------------------------------

void CFilterDlg::SetEditMgr(CEditMgr* manager) {
  editMgr = manager;
  // The compare button is not made before OnInitDialog.
  if (compareButton) compareButton->SetEditMgr(manager);
  UpdateUndoRedoButtons();
}

int CFilterDlg::AttachFilter(IFilterBase* group) {
  filter = group;
  // A group just opened has nothing to apply until its settings change.
  EnableApplyButton(0);
  QWidget* window = nullptr;
  // A null group is allowed: `window` stays null and the dialog is laid out without a group.
  if (filter) filter->CreateWindow(this, &window);
  filterWindow = window;
  // A group opens with the dialog at its top.
  ScrollContents(-scrollPos);
  scrollPos = 0;
  // Read after scrolling back, because the placeholder moves with the contents and would otherwise
  // give a shifted origin.
  if (placeholder) placeholderRect = ToRect(placeholder->geometry());
  if (filterWindow) {
    filterWindow->move(placeholderRect.left, placeholderRect.top);
    filterWindow->show();
  }
  // The move above gives the window just its origin; its size and the rows below it are settled
  // here.
  LayOutContents();
  return 0;
}

void CFilterDlg::DestroyFilterWindow() {
  // Deletes the window but not the group, whose pointer is merely dropped. Deleting a null window
  // does nothing.
  delete filterWindow.data();
  filterWindow = nullptr;
  filter = nullptr;
  LayOutContents();
}

void CFilterDlg::ShowDoneButton(int show) {
  doneButton->setVisible(show != 0);
}

void CFilterDlg::SetCancelShown(int show) {
  cancelShown = show;
  cancelButton->setVisible(show != 0);
}

void CFilterDlg::ShowCancelButton(int show) {
  // SetCancelShown has the last word: after SetCancelShown(0), a call with 1 here changes nothing
  // until SetCancelShown turns the button on again.
  if (cancelShown) cancelButton->setVisible(show != 0);
}

void CFilterDlg::ShowApplyButton(int show) {
  applyButton->setVisible(show != 0);
}

void CFilterDlg::ShowUndoRedoButtons(int show) {
  undoButton->setVisible(show != 0);
  redoButton->setVisible(show != 0);
}

void CFilterDlg::UpdateUndoRedoButtons() {
  // Undo and redo need an idle manager as well as something to step to; without a manager both are
  // disabled.
  const bool idle = !busyShown;
  undoButton->setEnabled(idle && editMgr && editMgr->GetUndoCount() > 0);
  redoButton->setEnabled(idle && editMgr && editMgr->CanRedo());
}

void CFilterDlg::EnableApplyButton(int enable) {
  // The wish is remembered apart from the button's state. Asked for while the manager is busy,
  // Apply stays disabled, and ShowManagerBusy(0) enables it later.
  applyWanted = enable ? 1 : 0;
  applyButton->setEnabled(applyWanted && !busyShown);
}

void CFilterDlg::ShowManagerBusy(int busy) {
  busyShown = busy ? 1 : 0;
  EnableCommandButtons();
}

void CFilterDlg::EnableCommandButtons() {
  // Cancel, Help and the preview bar box are not switched here, so a busy manager does not disable
  // them.
  doneButton->setEnabled(!busyShown);
  applyButton->setEnabled(applyWanted && !busyShown);
  UpdateUndoRedoButtons();
}

void CFilterDlg::ShowPreviewBarCheck(int show) {
  previewBarCheck->setVisible(show != 0);
}

void CFilterDlg::SetPreviewBarCheck(int checked, int notify) {
  previewBarCheck->SetCheck(checked ? 1 : 0);
  // Without `notify` the box changes alone: the bar is not shown or hidden and nothing is stored.
  if (notify) OnPreviewBar();
}

void CFilterDlg::SetPreviewTimer(int periodMs) {
  // A negative period would wrap in the unsigned type, -1 becoming 4294967295 ms, so it is raised
  // to 0 first.
  SetTimer(kPreviewTimer, UINT(std::max(periodMs, 0)));
}

void CFilterDlg::KillPreviewTimer() {
  KillTimer(kPreviewTimer);
}

void CFilterDlg::OnTimer(UINT id) {
  if (id == kPreviewTimer && editMgr) editMgr->OnPreviewTimer();
}

void CFilterDlg::UpdateCaption() {
  if (!editMgr || !editMgr->captionWindow) return;
  std::string description = filter ? filter->GetDescription(0) : std::string();
  description = std::string(platform::utf8::Cut(description, kCaptionDescriptionBytes - 1));
  editMgr->captionWindow->setWindowTitle(
      QString::fromStdString(resources::LoadString(kIdsEditPanel) + " : " + description));
  editMgr->captionWindow->update();
}

// ---- the preview bar's state -------------------------------------------------------------------

std::string CFilterDlg::GroupKey() const {
  // Dereferences the group, so callers must have checked `filter` first.
  return resources::LoadString(kIdsStateKey) + filter->GetName();
}

void CFilterDlg::SavePreviewBarState() {
  // Without a group there is no key to write to.
  if (!registryWritesEnabled || !filter) return;
  // Any check state other than 1 is stored as 0.
  const DWORD state = previewBarCheck->GetCheck() == 1 ? 1 : 0;
  const DWORD zoom = state && editMgr ? DWORD(editMgr->GetPreviewBarZoom()) : 0;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, GroupKey().c_str());
  key.SetDWORD(kStateValue, state);
  // A hidden bar leaves the stored zoom alone.
  if (state) key.SetDWORD(kZoomValue, zoom);
}

void CFilterDlg::ApplyStoredZoom() {
  if (!filter || !editMgr) return;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, GroupKey().c_str());
  // The group's default zoom is handed in as the fallback for a value not stored yet.
  const int zoom = int(key.GetDWORD(kZoomValue, DWORD(filter->GetDefaultZoom())));
  editMgr->SetPreviewBarZoom(zoom);
}

int CFilterDlg::RestorePreviewBarState() {
  const int defaultState = filter ? filter->GetDefaultPreviewBarState() : 0;
  const int defaultZoom = filter ? filter->GetDefaultZoom() : 999999;
  int state = defaultState ? 1 : 0, zoom = defaultZoom;
  if (filter) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, GroupKey().c_str());
    state = key.GetDWORD(kStateValue, DWORD(defaultState)) ? 1 : 0;
    // The stored zoom is read just for a bar that will be shown; a hidden one keeps the default in
    // `zoom`, which is then not used.
    if (state) zoom = int(key.GetDWORD(kZoomValue, DWORD(defaultZoom)));
  }
  // OnPreviewBar ends in SavePreviewBarState, which would write the state just read, or a mere
  // default, back as if the user had chosen it.
  registryWritesEnabled = 0;
  previewBarCheck->SetCheck(state);
  OnPreviewBar();
  registryWritesEnabled = 1;
  if (state && editMgr) editMgr->SetPreviewBarZoom(zoom);
  return state;
}

void CFilterDlg::OnPreviewBar() {
  if (editMgr) {
    if (previewBarCheck->GetCheck() == 1) {
      editMgr->SetPreviewBarVisible(1);
      // Has to come before SavePreviewBarState below, which asks the manager for the bar's zoom:
      // in the other order, showing the bar would overwrite the stored zoom before it was applied.
      ApplyStoredZoom();
    } else {
      editMgr->SetPreviewBarVisible(0);
    }
  }
  SavePreviewBarState();
}

// ---- commands ----------------------------------------------------------------------------------

void CFilterDlg::OnApply() {
  if (!editMgr) return;
  // The argument says whether editing goes on, as in OnFilterApplyRequest: 1 keeps the group open,
  // while OnDone passes 0.
  editMgr->Apply(1);
  UpdateUndoRedoButtons();
}

void CFilterDlg::OnDone() {
  SavePreviewBarState();
  // The state is saved first and writing is then shut off, so that changes made to the check box
  // during Apply do not replace the user's choice.
  registryWritesEnabled = 0;
  if (editMgr) editMgr->Apply(0);
  registryWritesEnabled = 1;
}

void CFilterDlg::OnCancel() {
  // The same order as in OnDone, saving before the group goes: SavePreviewBarState needs `filter`
  // to build its key.
  SavePreviewBarState();
  registryWritesEnabled = 0;
  if (editMgr) editMgr->CloseFilter();
  registryWritesEnabled = 1;
}

void CFilterDlg::OnUndo() {
  if (!editMgr) return;
  editMgr->Undo();
  // Follows the undo so that the manager reacts to the settings as restored; a host of kind 1 goes
  // without this call.
  if (hostKind != 1) editMgr->OnSettingsChanged(1);
  UpdateUndoRedoButtons();
}

void CFilterDlg::OnRedo() {
  if (!editMgr) return;
  editMgr->Redo();
  if (hostKind != 1) editMgr->OnSettingsChanged(1);
  UpdateUndoRedoButtons();
}

void CFilterDlg::OnHelp() {
  const std::string file = editMgr ? editMgr->GetHelpFilePath() : std::string();
  // Without a group the help opens with context 0, and without a manager the path is empty.
  const int context = filter ? filter->GetHelpId() : 0;
  ui::HtmlHelp(this, file, ui::HH_HELP_CONTEXT, std::uintptr_t(context));
}

LRESULT CFilterDlg::OnFilterApplyRequest(WPARAM, LPARAM keepEditing) {
  // A request that arrives while the dialog is not visible is dropped. LPARAM goes through as
  // Apply's argument.
  if (isVisible() && editMgr) editMgr->Apply(int(keepEditing));
  return 0;
}

// ---- keys and tool tips ------------------------------------------------------------------------

bool CFilterDlg::PreTranslateKey(QKeyEvent* key) {
  // Holding Z shows tab 0 and letting go brings back tab 1; compareKeyDown ties the release to its
  // press. The answer true means the key is used up.
  if (key->key() != Qt::Key_Z) return false;
  const bool down = key->type() == QEvent::KeyPress;
  if (down) {
    // Ctrl+Z and Shift+Z go on to whoever handles them as shortcuts or text.
    if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    // Held down, the key repeats: the view tab is already shown.
    if (!key->isAutoRepeat() && editMgr) editMgr->SelectViewOrEditTab(0);
    compareKeyDown = true;
    return true;
  }
  // A release whose press was not taken here, such as the one after Ctrl+Z, passes on and switches
  // no tab.
  if (!compareKeyDown) return false;
  // While a key is held, Qt may report repeated releases too; the real one is not marked as a
  // repeat.
  if (key->isAutoRepeat()) return true;
  compareKeyDown = false;
  if (editMgr) editMgr->SelectViewOrEditTab(1);
  return true;
}

std::string CFilterDlg::ToolTipText(const QWidget* control) const {
  if (!control) return {};
  const bool enabled = control->isEnabled();
  const auto prefixed = [](UINT prefix, const std::string& description) -> std::string {
    // The test below uses >=, which leaves room for the terminator: with 80 places, 79 characters
    // are shown and 80 are not.
    std::string text = resources::LoadString(prefix) + description;
    // The buffer holds 80 characters: a longer text shows no tip at all.
    if (platform::utf8::Count(text) >= std::size_t(kTipCharacters)) return {};
    return text;
  };
  switch (ui::ControlId(control)) {
    case kCompareButton:
      return resources::LoadString(kIdsCompare);
    case kDoneButton:
      return enabled ? resources::LoadString(kIdsDone) : std::string();
    case kCancelButton:
      return enabled ? resources::LoadString(kIdsCancel) : std::string();
    case kUndoButton:
      return enabled && editMgr ? prefixed(kIdsUndoPrefix, editMgr->GetUndoDescription())
                                : std::string();
    case kRedoButton:
      return enabled && editMgr ? prefixed(kIdsRedoPrefix, editMgr->GetRedoDescription())
                                : std::string();
    case kHelpButton:
      return resources::LoadString(kIdsHelp);
    case kPreviewBarCheck:
      // The tip names what a click will do, so a checked box offers to hide the bar.
      return resources::LoadString(previewBarCheck->GetCheck() == 1 ? kIdsHideBar : kIdsShowBar);
    case kApplyButton:
      return enabled ? resources::LoadString(kIdsApply) : std::string();
    default:
      return {};
  }
}

bool CFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  // As a filter on the application this sees events of all its objects, so each branch first makes
  // sure that the target belongs to this dialog.
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    // Keys typed in other windows have to stay untouched. Controls inside the group's window count
    // as descendants and are covered.
    if ((target == this || isAncestorOf(target)) && PreTranslateKey(static_cast<QKeyEvent*>(event)))
      return true;
  }
  // The group's window asks for a new layout when its shown page changes or needs another size.
  if (type == QEvent::LayoutRequest && watched == filterWindow.data()) LayOutContents();
  // Taken just for direct children of the dialog, so controls inside the group's window keep their
  // own tips. An empty text hides a tip still on screen, and the event is used up either way.
  if (type == QEvent::ToolTip && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->parentWidget() == this) {
    auto* control = static_cast<QWidget*>(watched);
    const std::string text = ToolTipText(control);
    if (text.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(text),
                         control);
    return true;
  }
  return ui::Dialog::eventFilter(watched, event);
}

// ---- scrolling ---------------------------------------------------------------------------------

void CFilterDlg::resizeEvent(QResizeEvent* event) {
  ui::Dialog::resizeEvent(event);
  OnSize();
}

void CFilterDlg::OnSize() {
  if (!initialised) return;
  // Back to the top, then the range of the new height.
  ScrollContents(-scrollPos);
  scrollPos = 0;
  scrollBar->setValue(0);
  LayOutContents();
}

void CFilterDlg::LayOutContents() {
  // Placing the group's window can raise a layout request that leads back here through
  // eventFilter; layingOut stops the nesting.
  if (!initialised || layingOut) return;
  layingOut = true;
  // PlaceContents sets positions as for an unscrolled dialog, so the scroll is undone first and
  // put back at the end.
  const int kept = scrollPos;
  ScrollContents(-scrollPos);
  scrollPos = 0;
  int right = 0;
  int needed = PlaceContents(width(), right);
  // Taller than the dialog by a scroll unit or more, the contents share its width with the
  // scroll bar.
  if ((needed - height()) / kScrollUnit > 0) {
    const int barWidth = scrollBar->sizeHint().width();
    // Measured again because a narrower group window may need more height. The bar's width is then
    // added to the width the dialog asks for.
    needed = PlaceContents(width() - barWidth, right);
    right += barWidth;
  }
  // Announcing an unchanged width could set the surrounding pane laying out again after each pass.
  if (right != neededWidth) {
    neededWidth = right;
    updateGeometry();
  }
  // The height that shows everything: at least the template's, more when the contents need it.
  initialClientRect = RECT{0, 0, width(), std::max(needed, Dy(kTemplateHeightDu))};
  scrollPos = kept;
  UpdateScrollRange();
  // Uses scrollPos rather than `kept`, since UpdateScrollRange lowers it when the new range is
  // shorter.
  ScrollContents(scrollPos);
  layingOut = false;
}

// Places everything for a width of `room`, answers the height needed and leaves the least width in
// `right`. LayOutContents may run it twice, so it starts afresh and depends on no earlier pass.
int CFilterDlg::PlaceContents(int room, int& right) {
  placeholder->setGeometry(Dx(kPlaceholderDu.x), Dy(kPlaceholderDu.y),
                           std::max(0, std::min(Dx(kPlaceholderDu.w), room)), Dy(kPlaceholderDu.h));
  placeholderRect = ToRect(placeholder->geometry());
  // The group's window fills the width (never below what its page needs) and is as tall as
  // its shown page needs, at least as tall as its template.
  int groupBottom = 0, leastWidth = 0;
  if (filterWindow) {
    QWidget* group = filterWindow.data();
    // When the room is too small the page's least width wins and the window reaches past the right
    // edge.
    const int w = std::max(room - placeholderRect.left, group->minimumSizeHint().width());
    // Pages with wrapping text grow taller as they get narrower, so their height is asked for the
    // width just chosen.
    const int wanted =
        group->hasHeightForWidth() ? group->heightForWidth(w) : group->sizeHint().height();
    const int h = std::max({wanted, group->minimumSizeHint().height(), Dy(kGroupWindowHeightDu)});
    group->setGeometry(placeholderRect.left, placeholderRect.top, w, h);
    // At a font height of 16 the template comes out even: 6 + 496 = 502, plus the gap of 14 is
    // 516, where the first row stands, so the shift below is 0. A window 40 pixels taller moves
    // both rows down by 40.
    groupBottom = placeholderRect.top + h;
    leastWidth = placeholderRect.left + group->minimumSizeHint().width();
  }
  // The rows keep their template places unless the group's window or a taller row above
  // pushes them down; a control wider than its place pushes the rest of its row right.
  int shift = std::max(0, groupBottom + Dy(kRowGapDu) - Dy(kPlaces[0].y));
  int bottom = 0;
  // This loop has no step of its own: the inner one uses up the entries with the same y. The
  // controls of a row must therefore stand together in kPlaces.
  for (std::size_t i = 0; i < std::size(kPlaces);) {
    const int rowDu = kPlaces[i].y;
    const int top = Dy(rowDu) + shift;
    // Starting one gap left of the edge cancels the gap added below, so the first control may
    // stand at 0.
    int rowHeight = 0, templateHeight = 0, rowRight = -Dx(kControlGapDu);
    for (; i < std::size(kPlaces) && kPlaces[i].y == rowDu; ++i) {
      const Place& p = kPlaces[i];
      QWidget* control = GetDlgItem(p.id);
      if (!control) continue;
      const QSize least = LeastSize(control);
      // At a character width of 4 a unit is one pixel: the compare button, 14 wide at 0, leaves
      // the next control at its place, 16. If the button needs 20, the next one starts at 22.
      const int x = std::max(Dx(p.x), rowRight + Dx(kControlGapDu));
      const int w = std::max(Dx(p.w), least.width());
      const int h = std::max(Dy(p.h), least.height());
      control->setGeometry(x, top, w, h);
      rowRight = x + w;
      // A hidden control still holds its place in the row but does not widen the dialog.
      if (!control->isHidden()) leastWidth = std::max(leastWidth, rowRight);
      templateHeight = std::max(templateHeight, Dy(p.h));
      rowHeight = std::max(rowHeight, h);
    }
    // Just the excess moves the next row: one that needs 30 pixels where the template gives 28
    // adds 2.
    shift += rowHeight - templateHeight;
    bottom = top + rowHeight;
  }
  // Without a group the dialog asks for no width: the commands alone fit any pane.
  right = filterWindow ? leastWidth : 0;
  return bottom + Dy(kBottomMarginDu);
}

void CFilterDlg::UpdateScrollRange() {
  const int initialHeight = initialClientRect.bottom - initialClientRect.top;
  // Negative when the dialog is taller than its contents by a unit or more, hence the floors of 0
  // and 1 below.
  overflowUnits = (initialHeight - height()) / kScrollUnit;
  scrollMax = std::max(0, overflowUnits);
  // Keeps the position inside a range that may have shrunk; OnVScroll relies on it lying in
  // 0..scrollMax.
  scrollPos = std::min(scrollPos, scrollMax);
  // As a window's own scroll bar: shown while there is a range.
  scrollBar->setRange(0, scrollMax);
  scrollBar->setPageStep(std::max(1, overflowUnits));
  scrollBar->setValue(scrollPos);
  scrollBar->setVisible(scrollMax > 0);
  const int barWidth = scrollBar->sizeHint().width();
  scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
  // The group's window can reach under the bar, which therefore has to lie on top.
  scrollBar->raise();
}

void CFilterDlg::ScrollContents(int deltaUnits) {
  if (deltaUnits == 0) return;
  // QWidget::scroll moves the child widgets too; a positive delta moves them up. scrollPos is left
  // to the caller, who has to keep it in step.
  scroll(0, -deltaUnits * kScrollUnit);
  // The scroll bar stays where it is.
  scrollBar->move(width() - scrollBar->width(), 0);
}

LRESULT CFilterDlg::OnVScroll(WPARAM wParam, LPARAM) {
  const int code = LOWORD(DWORD(wParam));
  int delta = 0;
  switch (code) {
    case ui::SB_LINEUP:
      delta = -1;
      break;
    case ui::SB_LINEDOWN:
      delta = 1;
      break;
    case ui::SB_PAGEUP:
      // A page is the whole overflow, so one page step reaches the end of the range.
      delta = overflowUnits >= 1 ? -overflowUnits : -1;
      break;
    case ui::SB_PAGEDOWN:
      delta = overflowUnits > 0 ? overflowUnits : 1;
      break;
    case ui::SB_THUMBTRACK:
      // The high word carries the thumb's absolute position, so the current one is subtracted to
      // get a step.
      delta = HIWORD(DWORD(wParam)) - scrollPos;
      break;
    case ui::SB_TOP:
      delta = -scrollPos;
      break;
    case ui::SB_BOTTOM:
      delta = scrollMax - scrollPos;
      break;
    default:
      break;
  }
  // At position 4 of 10 a step may run from -4 to 6, so a page down of 10 becomes 6. Since 0 <=
  // scrollPos <= scrollMax, the bounds are in the order std::clamp needs.
  delta = std::clamp(delta, -scrollPos, scrollMax - scrollPos);
  if (delta != 0) {
    scrollPos += delta;
    ScrollContents(delta);
    // Comes after scrollPos is updated: should the bar report this value back as a thumb position,
    // the step is 0 and nothing moves twice.
    scrollBar->setValue(scrollPos);
  }
  return 0;
}

}  // namespace editor
