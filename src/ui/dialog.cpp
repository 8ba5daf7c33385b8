/*
 * Runs a dialog from its template, modal or modeless. DoModal and Create build the controls once
 * and call OnInitDialog, which by default loads them from the members; OnOK reads them back
 * through UpdateData and ends the dialog only when validation passes. EndDialog stores the result
 * before closing, and DoModal returns that stored value. Lookup by id goes through controls_,
 * filled by the build and by AddControl, and serves the item functions and the data exchange
 * alike.
 */
#include "ui/dialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "ui/control_classes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/static.h"
#include "ui/data_exchange.h"

namespace ui {
namespace {

// An unregistered id gives a template with the id alone, so the dialog is still created, without
// controls.
DialogTemplate TemplateById(UINT id) {
  if (const auto* make = FindDialogTemplate(id)) return (*make)();
  DialogTemplate t;
  t.id = id;
  return t;
}

// Controls a dialog gives a class of its own are built by one registered class that asks
// the dialog being built; their templates keep what was written (the kind included).
constexpr const char* kOverrideClass = "picora.dialog.control-class";

// Lives on the stack of BuildFromTemplate: factories points at the dialog's own map, written holds
// the control templates as they were before retagging.
struct Overrides {
  const std::unordered_map<UINT, ControlFactory>* factories = nullptr;
  std::unordered_map<UINT, ControlTemplate> written;
};
// Set only while a build with overrides runs; through it the one shared class finds the factories
// of the dialog being built.
thread_local Overrides* g_building = nullptr;

void RegisterOverrideClass() {
  static const bool once = [] {
    RegisterControlClass(kOverrideClass, [](QWidget* parent, const ControlTemplate& t) -> QWidget* {
      if (!g_building) return nullptr;
      const auto f = g_building->factories->find(t.id);
      const auto w = g_building->written.find(t.id);
      if (f == g_building->factories->end() || w == g_building->written.end()) return nullptr;
      return f->second(parent, w->second);
    });
    return true;
  }();
  (void)once;
}

// Retags the controls named in `overrides` so that the override class builds them.
void Retag(std::vector<std::vector<ControlTemplate>>& rows, Overrides& overrides) {
  for (auto& row : rows) {
    for (auto& c : row) {
      // Children are done first and the copy is taken before the kind changes, so written keeps
      // the control's own kind while its nested rows already carry their override tags.
      Retag(c.rows, overrides);
      if (c.id == IDC_STATIC || !overrides.factories->count(c.id)) continue;
      overrides.written[c.id] = c;
      c.kind = ControlKind::Custom;
      c.className = kOverrideClass;
    }
  }
}

}  // namespace

Dialog::Dialog(DialogTemplate t, QWidget* parent)
    : QDialog(parent), Window(this), template_(std::move(t)) {
  if (template_.child) setWindowFlags(Qt::Widget);
  if (!template_.caption.empty()) setWindowTitle(QString::fromStdString(template_.caption));
  // Set before the build, since child controls inherit the font and BuildControls takes their
  // minimum sizes from its metrics.
  if (template_.hasFont) setFont(ResolveTemplateFont(template_));
}

Dialog::Dialog(UINT templateId, QWidget* parent) : Dialog(TemplateById(templateId), parent) {}

Dialog::~Dialog() = default;

const MessageMap& Dialog::BaseMap() {
  static const auto map = MessageMap::For<Dialog>(Window::BaseMap())
                              .Notify(UINT(IDOK), BN_CLICKED, &Dialog::OnIdOk)
                              .Notify(UINT(IDCANCEL), BN_CLICKED, &Dialog::OnIdCancel);
  return map;
}

void Dialog::BuildFromTemplate() {
  if (built_) return;
  built_ = true;
  RegisterCommonControlClasses();
  BuiltControls built;
  if (classes_.empty()) {
    built = BuildControls(this, template_);
  } else {
    RegisterOverrideClass();
    Overrides overrides{&classes_, {}};
    // The tags go into a copy, so GetTemplate() keeps answering the template as written.
    DialogTemplate t = template_;
    Retag(t.rows, overrides);
    // A factory may itself build another dialog with overrides; the inner build then puts this
    // one's pointer back when it is done.
    Overrides* outer = g_building;
    g_building = &overrides;
    built = BuildControls(this, t);
    g_building = outer;
  }
  // emplace keeps an existing entry: a control registered by AddControl before the build, or the
  // first of two with the same id, stays.
  for (auto& [id, w] : built.byId) controls_.emplace(id, w);
  radioGroups_ = std::move(built.radioGroups);
}

int Dialog::DoModal() {
  modal_ = true;
  ended_ = false;
  BuildFromTemplate();
  OnInitDialog();
  // EndDialog called from OnInitDialog finds the dialog not yet visible and only hides it, so
  // exec() must not start afterwards.
  if (ended_) return result_;  // ended during initialisation
  exec();
  modal_ = false;
  return result_;
}

bool Dialog::Create(QWidget* parent) {
  // Flags are passed because setParent with a parent alone would clear the window type and embed
  // the dialog in it.
  if (parent && parent != parentWidget())
    setParent(parent, template_.child ? Qt::Widget : windowFlags());
  modal_ = false;
  ended_ = false;
  BuildFromTemplate();
  OnInitDialog();
  if (!template_.child && !ended_) show();
  return true;
}

void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  // done() ends the loop that exec() runs; a modeless dialog, or one not yet shown, has none and
  // is just hidden.
  if (modal_ && isVisible())
    done(result);
  else
    hide();
}

bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.Failed();
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::OnOK() {
  if (!UpdateData(true)) return;  // stays open; the failing control has the focus
  EndDialog(IDOK);
}

void Dialog::OnCancel() {
  EndDialog(IDCANCEL);
}

void Dialog::DoDataExchange(DataExchange&) {}

QWidget* Dialog::GetDlgItem(UINT id) const {
  const auto it = controls_.find(id);
  if (it != controls_.end()) return it->second;
  return Window::GetDlgItem(id);
}

bool Dialog::SetControlClass(UINT id, ControlFactory factory) {
  if (built_ || !factory) return false;
  classes_[id] = std::move(factory);
  return true;
}

void Dialog::AddControl(UINT id, QWidget* control) {
  SetControlId(control, id);
  controls_[id] = control;
}

const std::vector<UINT>& Dialog::RadioGroupOf(UINT id) const {
  // Static, so that the reference returned for an unknown id stays valid.
  static const std::vector<UINT> none;
  for (const auto& g : radioGroups_)
    if (std::find(g.begin(), g.end(), id) != g.end()) return g;
  return none;
}

void Dialog::SetDlgItemText(UINT id, const std::string& text) {
  QWidget* w = GetDlgItem(id);
  if (auto* e = dynamic_cast<Edit*>(w))
    e->SetWindowText(text);
  else if (auto* s = dynamic_cast<Static*>(w))
    s->SetWindowText(text);
  else if (auto* c = dynamic_cast<ComboBox*>(w))
    c->SetWindowText(text);
  else if (auto* r = dynamic_cast<RichEditCtrl*>(w))
    r->SetWindowText(text);
  else if (auto* b = dynamic_cast<QAbstractButton*>(w))
    b->setText(QString::fromStdString(text));
  else if (w)
    w->setWindowTitle(QString::fromStdString(text));
}

std::string Dialog::GetDlgItemText(UINT id) const {
  QWidget* w = GetDlgItem(id);
  if (auto* e = dynamic_cast<Edit*>(w)) return e->GetWindowText();
  if (auto* s = dynamic_cast<Static*>(w)) return s->GetWindowText();
  if (auto* c = dynamic_cast<ComboBox*>(w)) return c->GetWindowText();
  if (auto* r = dynamic_cast<RichEditCtrl*>(w)) return r->GetWindowText();
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) return b->text().toStdString();
  return w ? w->windowTitle().toStdString() : std::string();
}

void Dialog::SetDlgItemInt(UINT id, int value) {
  SetDlgItemText(id, std::to_string(value));
}

int Dialog::GetDlgItemInt(UINT id, bool* ok) const {
  bool parsed = false;
  const int v = QString::fromStdString(GetDlgItemText(id)).trimmed().toInt(&parsed);
  // Text that is no integer answers 0, the same as "0"; only ok tells them apart. Blanks around a
  // number are dropped: " 42 " gives 42.
  if (ok) *ok = parsed;
  return parsed ? v : 0;
}

void Dialog::CheckDlgButton(UINT id, int check) {
  QWidget* w = GetDlgItem(id);
  if (auto* c = dynamic_cast<CheckBox*>(w))
    c->SetCheck(check);
  else if (auto* r = dynamic_cast<RadioButton*>(w))
    r->SetCheck(check);
}

int Dialog::IsDlgButtonChecked(UINT id) const {
  QWidget* w = GetDlgItem(id);
  if (auto* c = dynamic_cast<CheckBox*>(w)) return c->GetCheck();
  if (auto* r = dynamic_cast<RadioButton*>(w)) return r->GetCheck();
  return 0;
}

void Dialog::CheckRadioButton(UINT first, UINT last, UINT checked) {
  for (UINT id = first; id <= last; ++id)
    if (auto* r = dynamic_cast<RadioButton*>(GetDlgItem(id))) r->SetCheck(id == checked ? 1 : 0);
}

UINT Dialog::GetCheckedRadioButton(UINT first, UINT last) const {
  for (UINT id = first; id <= last; ++id)
    if (auto* r = dynamic_cast<RadioButton*>(GetDlgItem(id)); r && r->isChecked()) return id;
  return 0;
}

void Dialog::EnableDlgItem(UINT id, bool enable) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

void Dialog::ShowDlgItem(UINT id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void Dialog::GotoDlgCtrl(QWidget* control) {
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* e = dynamic_cast<Edit*>(control)) e->SetSel(0, -1);
}

void Dialog::accept() {
  // The QDialog version is not called: it would close the dialog before the input is validated.
  OnOK();
}
void Dialog::reject() {
  OnCancel();
}

void Dialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    // A child dialog without help of its own (a tab page hosted in a page) leaves F1 to the
    // dialog around it, as help requests go up to the parent.
    if (!isWindow() && !GetMessageMap().FindMessage(WM_HELP)) {
      e->ignore();
      return;
    }
    HELPINFO info;
    info.item = focusWidget();
    // Focus may sit on an inner widget without an id, so the search climbs to the nearest ancestor
    // with one, stopping at the dialog. If none has one, ctrlId stays 0 and item stays the focus
    // widget, which may be null.
    for (QWidget* w = info.item; w && w != this; w = w->parentWidget())
      if (UINT id = ControlId(w)) {
        info.ctrlId = id;
        info.item = w;
        break;
      }
    const QPoint p = QCursor::pos();
    info.mousePos = {p.x(), p.y()};
    // info is a local, so a handler must not keep the pointer after it returns.
    SendMessage(WM_HELP, 0, LPARAM(&info));
    return;
  }
  // Escape in a dialog inside another window is that window's: the dialog around it cancels,
  // a pane's dialog stays (it would otherwise hide itself).
  if (e->key() == Qt::Key_Escape && !isWindow()) {
    e->ignore();
    return;
  }
  QDialog::keyPressEvent(e);
}

void Dialog::contextMenuEvent(QContextMenuEvent* e) {
  if (!GetMessageMap().FindMessage(WM_CONTEXTMENU)) {
    QDialog::contextMenuEvent(e);
    return;
  }
  QWidget* target = childAt(e->pos());
  const QPoint g = e->globalPos();
  // Each coordinate travels in 16 bits: x = -5 on a screen to the left becomes 0xFFFB and must be
  // read back as signed. wParam holds a QWidget pointer and must be cast back to that type; it is
  // the dialog itself when no child lies under the pointer.
  SendMessage(WM_CONTEXTMENU, WPARAM(target ? target : this),
              LPARAM(MAKELONG(WORD(g.x()), WORD(g.y()))));
}

}  // namespace ui
