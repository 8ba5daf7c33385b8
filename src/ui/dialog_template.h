#pragma once
// Dialog templates written in code: the controls with their ids, kinds, labels and
// styles, in rows and groups; Qt layouts place them (no pixel coordinates).
//
//   ui::DialogTemplate OptionsGeneralTemplate() {
//     using namespace ui::tpl;
//     return Template(136).Child()
//         .Row(Check(3267, "啟用伽傌修正(&E):"), Edit(3268).Chars(6), Spin(3269).Buddy(3268))
//         .Row(Radio(3563, "預設系統格式").Group(), Radio(3698, "自訂格式"))
//         .Row(Label("狀態列日期:"), DropList(3714));
//   }
//
// Radio buttons form groups as templates mark them: a control marked Group() starts a new
// group, and every radio button belongs to the group of the last mark before it.
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/messages.h"

class QFont;
class QWidget;

namespace ui {

enum class ControlKind {
  PushButton,
  DefPushButton,
  CheckBox,
  CheckBox3,  // three-state
  Radio,
  GroupBox,  // holds rows of its own
  Column,    // an unframed box of rows, to put several rows in one cell
  Label,
  Image,
  Edit,
  Spin,
  DropDown,  // editable combo box
  DropList,  // combo box without an edit part
  ListBox,
  Slider,
  Progress,
  DateTime,
  Tab,
  RichEdit,
  TreeView,  // ui::TreeCtrl; style: TVS_ bits
  ListView,  // ui::ListCtrl; style: the view in the low two bits (LVS_REPORT ...), then LVS_ bits
  Custom,    // a registered control class, by name
  Line,      // horizontal separator line
  Stretch,   // empty space that takes what is left
};

struct ControlTemplate {
  ControlKind kind = ControlKind::Label;
  UINT id = IDC_STATIC;
  std::string text;
  DWORD style = 0;             // the control's own style bits (ES_, DTS_, ...)
  std::string className;       // Custom
  int chars = 0;               // width in average characters (0 = natural)
  int lines = 0;               // height in text lines (multi-line edits, lists)
  UINT buddy = 0;              // Spin: the edit it drives
  bool buddyInt = false;       // Spin: writes its position into the buddy
  int lower = 0, upper = 100;  // Spin, Slider, Progress ranges
  bool group = false;          // starts a new radio group
  bool disabled = false;
  bool hidden = false;
  int stretch = 0;                                 // share of spare width in its row
  std::vector<std::vector<ControlTemplate>> rows;  // GroupBox and Column contents

  ControlTemplate& Chars(int n) {
    chars = n;
    return *this;
  }
  ControlTemplate& Lines(int n) {
    lines = n;
    return *this;
  }
  ControlTemplate& Style(DWORD s) {
    style |= s;
    return *this;
  }
  ControlTemplate& Buddy(UINT id, bool setInt = false) {
    buddy = id;
    buddyInt = setInt;
    return *this;
  }
  ControlTemplate& Range(int lo, int hi) {
    lower = lo;
    upper = hi;
    return *this;
  }
  ControlTemplate& Group() {
    group = true;
    return *this;
  }
  ControlTemplate& Disabled() {
    disabled = true;
    return *this;
  }
  ControlTemplate& Hidden() {
    hidden = true;
    return *this;
  }
  ControlTemplate& Stretch(int s = 1) {
    stretch = s;
    return *this;
  }
  template <class... T>
  ControlTemplate& Row(T&&... items) {
    rows.push_back({std::forward<T>(items)...});
    return *this;
  }
};

// The font a template asks for. Templates without one get the default font; the logical
// face "MS Shell Dlg" stands for the desktop's interface font (ResolveTemplateFont).
struct DialogFont {
  std::string face;
  int points = 0;
  int weight = 400;  // FW_NORMAL
  bool italic = false;
  BYTE charset = 1;  // DEFAULT_CHARSET
  bool operator==(const DialogFont&) const = default;
};

inline constexpr const char* kShellDialogFace = "MS Shell Dlg";

struct DialogTemplate {
  UINT id = 0;
  std::string caption;
  bool hasFont = false;  // DS_SETFONT: `font` holds the template's font
  DialogFont font;
  bool child = false;  // a page or child dialog: no frame, no button row
  std::vector<std::vector<ControlTemplate>> rows;
  std::vector<int> buttons;  // standard buttons in a right-aligned row at the bottom
  int minWidthChars = 0;

  DialogTemplate& Caption(std::string text) {
    caption = std::move(text);
    return *this;
  }
  DialogTemplate& Font(std::string face, int points, int weight = 400, bool italic = false,
                       BYTE charset = 1) {
    hasFont = true;
    font = DialogFont{std::move(face), points, weight, italic, charset};
    return *this;
  }
  DialogTemplate& Child() {
    child = true;
    return *this;
  }
  DialogTemplate& MinWidth(int chars) {
    minWidthChars = chars;
    return *this;
  }
  template <class... T>
  DialogTemplate& Row(T&&... items) {
    rows.push_back({std::forward<T>(items)...});
    return *this;
  }
  // IDOK, IDCANCEL, IDHELP, ... with their standard texts.
  DialogTemplate& Buttons(std::vector<int> ids) {
    buttons = std::move(ids);
    return *this;
  }
};

namespace tpl {
inline DialogTemplate Template(UINT id, std::string caption = {}) {
  DialogTemplate t;
  t.id = id;
  t.caption = std::move(caption);
  return t;
}
inline ControlTemplate Make(ControlKind k, UINT id, std::string text = {}) {
  ControlTemplate c;
  c.kind = k;
  c.id = id;
  c.text = std::move(text);
  return c;
}
inline ControlTemplate Push(UINT id, std::string text) {
  return Make(ControlKind::PushButton, id, std::move(text));
}
inline ControlTemplate DefPush(UINT id, std::string text) {
  return Make(ControlKind::DefPushButton, id, std::move(text));
}
inline ControlTemplate Check(UINT id, std::string text) {
  return Make(ControlKind::CheckBox, id, std::move(text));
}
inline ControlTemplate Check3(UINT id, std::string text) {
  return Make(ControlKind::CheckBox3, id, std::move(text));
}
inline ControlTemplate Radio(UINT id, std::string text) {
  return Make(ControlKind::Radio, id, std::move(text));
}
inline ControlTemplate Label(std::string text, UINT id = IDC_STATIC) {
  return Make(ControlKind::Label, id, std::move(text));
}
inline ControlTemplate Image(UINT id) {
  return Make(ControlKind::Image, id);
}
inline ControlTemplate Edit(UINT id, DWORD style = 0) {
  return Make(ControlKind::Edit, id).Style(style);
}
inline ControlTemplate Spin(UINT id) {
  return Make(ControlKind::Spin, id);
}
inline ControlTemplate DropDown(UINT id) {
  return Make(ControlKind::DropDown, id);
}
inline ControlTemplate DropList(UINT id) {
  return Make(ControlKind::DropList, id);
}
// style: 0 single selection, LBS_MULTIPLESEL or LBS_EXTENDEDSEL, LBS_SORT
inline ControlTemplate List(UINT id, DWORD style = 0) {
  return Make(ControlKind::ListBox, id).Style(style);
}
inline ControlTemplate Slider(UINT id) {
  return Make(ControlKind::Slider, id);
}
inline ControlTemplate Progress(UINT id) {
  return Make(ControlKind::Progress, id);
}
inline ControlTemplate DateTime(UINT id, DWORD style = 0) {
  return Make(ControlKind::DateTime, id).Style(style);
}
inline ControlTemplate Tab(UINT id) {
  return Make(ControlKind::Tab, id);
}
inline ControlTemplate RichEdit(UINT id, DWORD style = 0) {
  return Make(ControlKind::RichEdit, id).Style(style);
}
// style: TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT, TVS_SHOWSELALWAYS, ...
inline ControlTemplate Tree(UINT id, DWORD style = 0) {
  return Make(ControlKind::TreeView, id).Style(style);
}
// style: the view (0 icon, 1 report, 2 small icon, 3 list) ORed with LVS_SINGLESEL,
// LVS_SHOWSELALWAYS, LVS_NOCOLUMNHEADER, ...
inline ControlTemplate ListView(UINT id, DWORD style = 0) {
  return Make(ControlKind::ListView, id).Style(style);
}
inline ControlTemplate Custom(UINT id, std::string className) {
  ControlTemplate c = Make(ControlKind::Custom, id);
  c.className = std::move(className);
  return c;
}
inline ControlTemplate Line() {
  return Make(ControlKind::Line, IDC_STATIC);
}
inline ControlTemplate Stretch() {
  return Make(ControlKind::Stretch, IDC_STATIC);
}
inline ControlTemplate Group(std::string text, UINT id = IDC_STATIC) {
  return Make(ControlKind::GroupBox, id, std::move(text));
}
inline ControlTemplate Column() {
  return Make(ControlKind::Column, IDC_STATIC);
}
}  // namespace tpl

// List-box styles used by templates.
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
// Combo-box style: keep the items sorted.
inline constexpr DWORD CBS_SORT = 0x0100;
// Slider style: vertical.
inline constexpr DWORD TBS_VERT = 0x0002;
// Static style: text notifies clicks; ellipsis styles.
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;
inline constexpr DWORD SS_PATHELLIPSIS = 0x8000;

// Custom control classes that templates name ("ColorPicker", "CurveControl", ...).
using ControlFactory = std::function<QWidget*(QWidget* parent, const ControlTemplate& t)>;
void RegisterControlClass(const std::string& className, ControlFactory factory);
bool IsControlClassRegistered(const std::string& className);

// Templates by dialog id, for code that creates a dialog from its resource id.
void RegisterDialogTemplate(UINT id, std::function<DialogTemplate()> make);
const std::function<DialogTemplate()>* FindDialogTemplate(UINT id);

// The font a dialog built from `t` shows: the template's face, points, weight and italic;
// the shell dialog face becomes the desktop's interface font at the template's points; a
// template without a font gets the default interface font.
QFont ResolveTemplateFont(const DialogTemplate& t);

// Runs the dialog of a registered template modally with `font` in place of the template's
// own (null: the template's); answers the dialog's result, or -1 when no template has the id.
int DialogBoxWithTemplateFont(UINT id, QWidget* parent, const DialogFont* font = nullptr);

// Builds the controls of `t` into `host` (which gets a layout); answers them by id.
// Radio groups, spin buddies and disabled/hidden states are set up as the template says.
struct BuiltControls {
  std::vector<std::pair<UINT, QWidget*>> byId;
  std::vector<std::vector<UINT>> radioGroups;  // ids in template order
};
BuiltControls BuildControls(QWidget* host, const DialogTemplate& t);

}  // namespace ui
