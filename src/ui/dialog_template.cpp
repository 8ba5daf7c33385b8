/*
 * Turns dialog templates into Qt widgets and layouts, and keeps the two registries this uses:
 * control classes by name and template makers by id. BuildControls lays the rows out top to bottom
 * through a Builder, which recurses into columns and group boxes, then links spins to their
 * buddies, adds the standard buttons and returns the ids and radio groups found on the way.
 * Registration must come before the build that needs it. The returned pointers are for lookup.
 */
#include "ui/dialog_template.h"

#include <QButtonGroup>
#include <QFont>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "platform/trace.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/date_time.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/controls/static.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/string_ids.h"
#include "ui/views/list_ctrl.h"
#include "ui/views/tree_ctrl.h"
#include "ui/window.h"

namespace ui {
namespace {

// A static inside the function exists from its first use, so registering from another static
// initialiser works too; the same goes for Templates().
std::map<std::string, ControlFactory>& Classes() {
  static std::map<std::string, ControlFactory> classes;
  return classes;
}

std::map<UINT, std::function<DialogTemplate()>>& Templates() {
  static std::map<UINT, std::function<DialogTemplate()>> templates;
  return templates;
}

std::string StandardButtonText(int id) {
  switch (id) {
    case IDOK:
      return resources::LoadString(kIdsOk);
    case IDCANCEL:
      return resources::LoadString(kIdsCancel);
    case IDYES:
      return resources::LoadString(kIdsYes);
    case IDNO:
      return resources::LoadString(kIdsNo);
    case IDABORT:
      return resources::LoadString(kIdsAbort);
    case IDRETRY:
      return resources::LoadString(kIdsRetry);
    case IDIGNORE:
      return resources::LoadString(kIdsIgnore);
    case IDHELP:
      return resources::LoadString(kIdsHelp);
    case IDCLOSE:
      return resources::LoadString(kIdsClose);
    default:
      return {};
  }
}

// Serves one BuildControls call. The group mark, the radio groups and the waiting spins carry over
// from row to row and into nested rows, so one instance has to see the whole template in order.
class Builder {
 public:
  explicit Builder(BuiltControls& out) : out_(out) {}

  void Rows(QVBoxLayout* layout, QWidget* parent,
            const std::vector<std::vector<ControlTemplate>>& rows) {
    for (const auto& row : rows) {
      auto* h = new QHBoxLayout;
      for (const auto& c : row) Cell(h, parent, c);
      layout->addLayout(h);
    }
  }

  void Finish() {
    // Spin buddies may come after their spin in the template.
    for (auto [spin, t] : spins_) {
      spin->SetRange(t->lower, t->upper);
      spin->SetBuddyInt(t->buddyInt);
      // Matches only controls built from the rows; the standard buttons are added after Finish.
      for (auto& [id, w] : out_.byId)
        if (id == t->buddy) spin->SetBuddy(w);
    }
  }

 private:
  void Cell(QHBoxLayout* row, QWidget* parent, const ControlTemplate& t) {
    // Counted before the kind is looked at, so a stretch or column can start a group as well. Four
    // radios flagged yes, no, yes, no get marks 1, 1, 2, 2 and form two groups of two.
    if (t.group) ++groupMark_;
    if (t.kind == ControlKind::Stretch) {
      row->addStretch(std::max(1, t.stretch));
      return;
    }
    if (t.kind == ControlKind::Column) {
      auto* v = new QVBoxLayout;
      v->setContentsMargins(0, 0, 0, 0);
      // A column is only a layout: its controls keep the same parent widget, and its own id and
      // size fields are not used.
      Rows(v, parent, t.rows);
      row->addLayout(v, t.stretch);
      return;
    }
    QWidget* w = Create(parent, t);
    // These ids name no single control, so such widgets stay out of the lookup list.
    if (t.id != IDC_STATIC && t.id != 0) {
      SetControlId(w, t.id);
      out_.byId.emplace_back(t.id, w);
    }
    // With characters 8 pixels wide, chars = 10 gives a minimum width of 8 * 10 + 12 = 92.
    if (t.chars > 0) w->setMinimumWidth(DialogCharWidth(w->fontMetrics()) * t.chars + 12);
    if (t.lines > 0) w->setMinimumHeight(w->fontMetrics().lineSpacing() * t.lines + 8);
    if (t.disabled) w->setEnabled(false);
    // An explicit hide outlasts the showing of the dialog, which would otherwise show its children
    // too.
    if (t.hidden) w->setVisible(false);
    row->addWidget(w, t.stretch);
  }

  QWidget* Create(QWidget* parent, const ControlTemplate& t) {
    switch (t.kind) {
      case ControlKind::PushButton:
      case ControlKind::DefPushButton: {
        auto* b = new Button(t.text, parent);
        b->SetDefault(t.kind == ControlKind::DefPushButton);
        return b;
      }
      case ControlKind::CheckBox:
        return new CheckBox(t.text, false, parent);
      case ControlKind::CheckBox3:
        return new CheckBox(t.text, true, parent);
      case ControlKind::Radio: {
        auto* r = new RadioButton(t.text, parent);
        Radio(r, t.id);
        return r;
      }
      case ControlKind::GroupBox: {
        auto* g = new GroupBox(t.text, parent);
        auto* v = new QVBoxLayout(g);
        // The controls inside get the box as parent, but the group mark runs on: radios in the box
        // join the group begun before it unless a group flag comes first.
        Rows(v, g, t.rows);
        return g;
      }
      case ControlKind::Label:
      case ControlKind::Image: {
        auto* s = new Static(t.text, parent);
        if (t.style & SS_NOTIFY) s->SetNotify(true);
        if (t.style & SS_PATHELLIPSIS)
          s->SetEllipsis(Static::Ellipsis::Path);
        else if (t.style & SS_ENDELLIPSIS)
          s->SetEllipsis(Static::Ellipsis::End);
        return s;
      }
      case ControlKind::Edit:
        return new Edit(t.style, parent);
      case ControlKind::Spin: {
        auto* s = new SpinButton(parent);
        // Keeps a pointer into the template, which must stay alive and unmoved until Finish;
        // BuildControls holds it by reference throughout.
        spins_.emplace_back(s, &t);
        return s;
      }
      case ControlKind::DropDown:
        return new ComboBox(ComboBox::Kind::DropDown, t.style & CBS_SORT, parent);
      case ControlKind::DropList:
        return new ComboBox(ComboBox::Kind::DropList, t.style & CBS_SORT, parent);
      case ControlKind::ListBox: {
        const auto sel = (t.style & LBS_EXTENDEDSEL)   ? ListBox::Selection::Extended
                         : (t.style & LBS_MULTIPLESEL) ? ListBox::Selection::Multiple
                                                       : ListBox::Selection::Single;
        return new ListBox(sel, t.style & LBS_SORT, parent);
      }
      case ControlKind::Slider: {
        auto* s = new SliderCtrl((t.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        s->SetRange(t.lower, t.upper);
        return s;
      }
      case ControlKind::Progress: {
        auto* p = new ProgressCtrl(parent);
        p->SetRange32(t.lower, t.upper);
        return p;
      }
      case ControlKind::DateTime:
        return new DateTimeCtrl(t.style, parent);
      case ControlKind::Tab:
        return new TabCtrl(parent);
      case ControlKind::RichEdit: {
        auto* r = new RichEditCtrl(parent);
        if (t.style & ES_READONLY) r->setReadOnly(true);
        if (!t.text.empty()) r->SetWindowText(t.text);
        return r;
      }
      case ControlKind::TreeView: {
        auto* tree = new TreeCtrl(parent);
        if (t.style) tree->SetStyle(t.style);
        return tree;
      }
      case ControlKind::ListView: {
        // The view sits in the style's two low bits, as list-view styles carry it.
        auto* list = new ListCtrl(parent);
        // Style 0x23 gives view 3 and hands 0x20 on to SetStyle; with no other bits SetStyle is
        // not called.
        list->SetView(int(t.style & 0x3));
        if (t.style & ~DWORD(0x3)) list->SetStyle(t.style & ~DWORD(0x3));
        return list;
      }
      case ControlKind::Line: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
      }
      case ControlKind::Custom: {
        const auto it = Classes().find(t.className);
        if (it != Classes().end()) {
          // A factory may answer null; the placeholder below then takes the control's place.
          if (QWidget* w = it->second(parent, t)) return w;
        }
        // An unknown class still gets a place, so the dialog can be built and used.
        platform::DebugTrace("dialog template: control class \"%s\" is not registered\n",
                             t.className.c_str());
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        return f;
      }
      case ControlKind::Column:
      case ControlKind::Stretch:
        break;
    }
    return new QWidget(parent);
  }

  void Radio(RadioButton* r, UINT id) {
    // Qt by itself makes radio buttons exclusive per parent widget; an explicit QButtonGroup
    // follows the template's marks instead, so one parent can hold several groups and a group can
    // span several parents.
    auto& group = groups_[groupMark_];
    if (!group.buttons) {
      group.buttons = new QButtonGroup(r->parentWidget());
      group.buttons->setExclusive(true);
      // An index, since a reference into radioGroups would break when the vector grows.
      group.index = out_.radioGroups.size();
      out_.radioGroups.emplace_back();
    }
    group.buttons->addButton(r);
    out_.radioGroups[group.index].push_back(id);
  }

  struct RadioGroup {
    QButtonGroup* buttons = nullptr;
    size_t index = 0;
  };
  BuiltControls& out_;
  int groupMark_ = 0;
  std::map<int, RadioGroup> groups_;
  std::vector<std::pair<SpinButton*, const ControlTemplate*>> spins_;
};

}  // namespace

void RegisterControlClass(const std::string& className, ControlFactory factory) {
  Classes()[className] = std::move(factory);
}

bool IsControlClassRegistered(const std::string& className) {
  return Classes().count(className) != 0;
}

void RegisterDialogTemplate(UINT id, std::function<DialogTemplate()> make) {
  Templates()[id] = std::move(make);
}

// The pointer leads into the map, whose entries do not move when others are added.
const std::function<DialogTemplate()>* FindDialogTemplate(UINT id) {
  const auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

BuiltControls BuildControls(QWidget* host, const DialogTemplate& t) {
  BuiltControls out;
  // Becomes the host's layout only if it has none yet, so build once per host.
  auto* layout = new QVBoxLayout(host);
  if (t.child) layout->setContentsMargins(6, 6, 6, 6);
  Builder b(out);
  b.Rows(layout, host, t.rows);
  b.Finish();
  if (!t.buttons.empty()) {
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int id : t.buttons) {
      auto* button = new Button(StandardButtonText(id), host);
      SetControlId(button, UINT(id));
      if (id == IDOK) button->SetDefault(true);
      // Listed after the row controls, so where an id occurs twice Dialog keeps the one from the
      // rows.
      out.byId.emplace_back(UINT(id), button);
      row->addWidget(button);
    }
    layout->addLayout(row);
  }
  if (t.minWidthChars > 0)
    host->setMinimumWidth(DialogCharWidth(host->fontMetrics()) * t.minWidthChars);
  return out;
}

QFont ResolveTemplateFont(const DialogTemplate& t) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (!t.hasFont) return font;
  // The shell face stands for the system font fetched above, so only another name changes the
  // family; points or weight of 0 likewise keep the system value.
  if (t.font.face != kShellDialogFace) font.setFamily(QString::fromStdString(t.font.face));
  if (t.font.points > 0) font.setPointSize(t.font.points);
  // Windows weights (100..900) map onto Qt's scale of the same numbers.
  if (t.font.weight > 0) font.setWeight(QFont::Weight(std::clamp(t.font.weight, 100, 900)));
  font.setItalic(t.font.italic);
  return font;
}

int DialogBoxWithTemplateFont(UINT id, QWidget* parent, const DialogFont* font) {
  const auto* make = FindDialogTemplate(id);
  // An unknown id answers -1 without a dialog, whereas Dialog's constructor by id would go on with
  // an empty template.
  if (!make) return -1;
  DialogTemplate t = (*make)();
  if (font) {
    // Without hasFont the constructor would ignore the font given here.
    t.hasFont = true;
    t.font = *font;
  }
  Dialog dialog(std::move(t), parent);
  return dialog.DoModal();
}

}  // namespace ui
