/*
 * Builds tool-bar buttons as actions that carry a command id, and looks each one up again by that
 * id. LoadToolBar fills the bar from a resource table and OnReset then gives the buttons their
 * texts. A click goes to the target's command routing, or in customise mode flips the button's
 * entry in the hidden list. That list is the state SaveState and LoadState exchange as text, while
 * UpdateButtons refreshes the visible buttons from their update handlers.
 */
#include "ui/frame/tool_bar.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <algorithm>

#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "ui/command_images.h"
#include "ui/icons.h"
#include "ui/menu.h"

namespace ui {

ToolBar::ToolBar(UINT id, const std::string& caption, QWidget* target, QWidget* parent)
    : QToolBar(QString::fromStdString(caption), parent), id_(id), target_(target) {
  setObjectName(QString("toolbar-%1").arg(id));
  // Without an App instance no idle step is registered, so button states change only when
  // UpdateButtons is called directly.
  if (App* app = App::Instance()) app->AddIdleUpdate(this, [this] { UpdateButtons(); });
}

// The action comes back not yet placed on the bar; the caller adds or inserts it. An image index
// counts only once resource_ is set, because the bitmap is found through it.
QAction* ToolBar::MakeButton(UINT id, int image) {
  auto* action = new QAction(this);
  SetCommandOf(action, id);
  if (resource_ && image >= 0) {
    if (const resources::ToolBar* t = resources::FindToolBar(resource_))
      action->setIcon(ToolBarIcon(t->bitmap, image));
  }
  // The bar's image becomes the command's, for menus too; a button added without an
  // image takes the command's.
  if (!action->icon().isNull())
    SetCommandImage(id, action->icon());
  else
    action->setIcon(GetCommandImage(id));
  // The guarded pointer turns null when the target is destroyed, so a late click runs nothing.
  QPointer<QWidget> target = target_;
  connect(action, &QAction::triggered, this, [this, action, target] {
    const UINT command = CommandOf(action);
    if (customizing_) {
      HideButton(command, !IsButtonHidden(command));
      return;
    }
    if (target) ExecuteCommand(CommandStart(target), command);
  });
  return action;
}

bool ToolBar::LoadToolBar(UINT resourceId) {
  const resources::ToolBar* t = resources::FindToolBar(resourceId);
  if (!t) return false;
  // Set before the loop, since MakeButton finds the bitmap through it.
  resource_ = resourceId;
  clear();
  hidden_.clear();
  setIconSize(QSize(t->imageWidth, t->imageHeight));
  for (const auto& b : t->buttons) {
    if (b.style & resources::TBBS_SEPARATOR) {
      addSeparator();
      continue;
    }
    QAction* action = MakeButton(b.command, b.image);
    // The action has to be on the bar before the styles below: ShowTextLabel and SetDropDown reach
    // its tool button through widgetForAction, which finds none earlier.
    addAction(action);
    if (b.style & resources::TBBS_CHECKBOX) action->setCheckable(true);
    if (b.style & resources::TBBS_SHOWTEXT) ShowTextLabel(b.command, true);
    if (b.style & (resources::TBBS_DROPDOWN | resources::TBBS_WHOLEDROPDOWN))
      SetDropDown(b.command, nullptr, !(b.style & resources::TBBS_WHOLEDROPDOWN));
  }
  OnReset();
  return true;
}

void ToolBar::ResetButtons() {
  if (resource_) LoadToolBar(resource_);
}

// With "Save the file\nSave", the status tip is "Save the file" and the text and tooltip are
// "Save". A string without a line break serves as both, and anything after a second break is
// dropped.
void ToolBar::OnReset() {
  for (QAction* a : actions()) {
    const UINT id = CommandOf(a);
    if (!id) continue;
    const std::string s = resources::LoadString(id);
    const auto nl = s.find('\n');
    const std::string prompt = s.substr(0, nl);
    std::string label = nl == std::string::npos ? prompt : s.substr(nl + 1);
    label = label.substr(0, label.find('\n'));
    a->setText(QString::fromStdString(label));
    a->setToolTip(QString::fromStdString(label));
    a->setStatusTip(QString::fromStdString(prompt));
  }
}

int ToolBar::GetButtonCount() const {
  return int(actions().size());
}

// The index counts separators too; id 0 matches nothing, because separators carry it.
int ToolBar::CommandToIndex(UINT id) const {
  const auto list = actions();
  for (int i = 0; i < list.size(); ++i)
    if (CommandOf(list[i]) == id && id) return i;
  return -1;
}

UINT ToolBar::GetItemID(int index) const {
  const auto list = actions();
  return index >= 0 && index < list.size() ? CommandOf(list[index]) : 0;
}

QAction* ToolBar::GetAction(UINT id) const {
  for (QAction* a : actions())
    if (CommandOf(a) == id && id) return a;
  return nullptr;
}

QToolButton* ToolBar::GetButton(UINT id) const {
  QAction* a = GetAction(id);
  return a ? qobject_cast<QToolButton*>(widgetForAction(a)) : nullptr;
}

bool ToolBar::SetButtonText(UINT id, const std::string& text) {
  QAction* a = GetAction(id);
  if (!a) return false;
  a->setText(QString::fromStdString(text));
  return true;
}

void ToolBar::ShowTextLabel(UINT id, bool show) {
  if (QToolButton* b = GetButton(id))
    b->setToolButtonStyle(show ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

// A null `menu` keeps the menu the button already has, or gives it an empty one that the button
// owns.
bool ToolBar::SetDropDown(UINT id, QMenu* menu, bool split) {
  QToolButton* b = GetButton(id);
  if (!b) return false;
  if (menu)
    b->setMenu(menu);
  else if (!b->menu())
    b->setMenu(new QMenu(b));  // filled later by its owner
  b->setPopupMode(split ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
  return true;
}

bool ToolBar::RemoveButton(UINT id) {
  QAction* a = GetAction(id);
  if (!a) return false;
  removeAction(a);
  // Deferred, so a button can be removed from within its own click.
  a->deleteLater();
  return true;
}

QAction* ToolBar::InsertButton(int index, UINT id, int image) {
  const auto list = actions();
  // An index out of range leaves this null, and insertAction then appends at the end.
  QAction* before = index >= 0 && index < list.size() ? list[index] : nullptr;
  QAction* a = MakeButton(id, image);
  insertAction(before, a);
  return a;
}

void ToolBar::HideButton(UINT id, bool hide) {
  // Erasing first keeps each id in the list at most once, however often it is hidden. The id is
  // recorded even when no button has it.
  std::erase(hidden_, id);
  if (hide) hidden_.push_back(id);
  if (QAction* a = GetAction(id)) {
    a->setVisible(customizing_ || !hide);
    if (customizing_) {
      a->setCheckable(true);
      a->setChecked(!hide);  // in customise mode the checked buttons are the shown ones
    }
  }
}

bool ToolBar::IsButtonHidden(UINT id) const {
  return std::find(hidden_.begin(), hidden_.end(), id) != hidden_.end();
}

void ToolBar::SetCustomizeMode(bool on) {
  customizing_ = on;
  for (QAction* a : actions()) {
    const UINT id = CommandOf(a);
    if (!id) continue;
    a->setVisible(on || !IsButtonHidden(id));
    a->setCheckable(on);
    a->setChecked(on && !IsButtonHidden(id));
    // A disabled button could not be clicked to show or hide it.
    if (on) a->setEnabled(true);
  }
  // Brings back the enabled states overridden above; customizing_ must already be false, or
  // UpdateButtons returns at once.
  if (!on) UpdateButtons();
}

std::string ToolBar::SaveState() const {
  std::string out;
  for (UINT id : hidden_) {
    if (!out.empty()) out += ',';
    out += std::to_string(id);
  }
  return out;
}

void ToolBar::LoadState(const std::string& state) {
  // Loops over a copy because HideButton erases from hidden_. An empty state therefore shows every
  // button.
  for (UINT id : std::vector<UINT>(hidden_)) HideButton(id, false);
  size_t at = 0;
  while (at < state.size()) {
    const size_t comma = state.find(',', at);
    const std::string part =
        state.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // Parts that are empty or not all digits are skipped: "2015,,x7" hides only 2015.
    if (!part.empty() && part.find_first_not_of("0123456789") == std::string::npos)
      HideButton(UINT(std::stoul(part)), true);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

void ToolBar::UpdateButtons() {
  if (customizing_ || !target_) return;
  QWidget* start = CommandStart(target_);
  for (QAction* a : actions()) {
    if (!CommandOf(a) || !a->isVisible()) continue;
    ActionCmdUI state(a);
    state.DoUpdate(start, true);
  }
}

}  // namespace ui
