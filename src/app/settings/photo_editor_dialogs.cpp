/*
 * Runs two modal dialogs over a shared PhotoEditorList: one shows its entries as rows, the other
 * edits the name and path of a single PhotoEditor. Each row's item data is a raw pointer to its
 * entry, so handlers go from selected row to entry through EditorAt and must keep rows and list in
 * step. Adding, editing, removing, ticking a box and choosing the default act on the live objects
 * at once; OnOK then calls Save on the list. The caller sets `list` before the dialog runs, and
 * the handlers that change the list do nothing while it is null.
 */
#include "app/settings/photo_editor_dialogs.h"

#include <QFont>
#include <QPainter>
#include <filesystem>

#include "app/settings/photo_editors.h"
#include "foundation/controls/icon_controls.h"
#include "foundation/util/dialog_font.h"
#include "foundation/util/message_box.h"
#include "foundation/util/shell_helpers.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/edit.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/views/list_ctrl.h"

namespace app {

namespace {

constexpr UINT IDS_EDITOR_COLUMN = 1263;
constexpr UINT IDS_EDITOR_ALREADY_LISTED = 1264;
constexpr UINT IDS_MULTIPLE_COLUMN = 1374;
constexpr UINT IDS_BROWSE_EDITOR = 1098;
constexpr UINT IDS_BROWSE_EDITOR_FILTER = 1099;
constexpr const char* kHelpFile = "Picora7.chm";

// F1 in the editor dialogs names the control under the mouse, else the one with the focus.
void ShowHelpUnderMouse(ui::Dialog& dialog, const ui::HELPINFO* help) {
  if (!help) return;
  // The help position is in screen coordinates while childAt expects the dialog's own, hence the
  // mapping. Over bare dialog surface childAt gives null and the item named in the request is
  // used.
  QWidget* control =
      dialog.childAt(dialog.mapFromGlobal(QPoint(help->mousePos.x, help->mousePos.y)));
  if (!control) control = help->item;
  ui::ShowControlHelp(control, kHelpFile, ui::HH_TP_HELP_WM_HELP,
                      ui::ControlHelpIds(dialog.GetTemplate()), &dialog);
}
// These double as indexes into the dialog's image list, so OnInitDialog has to add the empty box
// first and the ticked one second, ahead of any editor icon.
constexpr int kUnchecked = 0, kChecked = 1;

ui::DialogTemplate ConfigTemplate() {
  using namespace ui::tpl;
  return Template(IDD_CONFIG_PHOTO_EDITORS, "相片編輯器")
      .Row(Label({}, IDC_EDITOR_LIST).Lines(10).Chars(50).Stretch())
      .Row(Push(IDC_EDITOR_ADD, "新增(&A)..."), Push(IDC_EDITOR_EDIT, "編輯(&E)..."),
           Push(IDC_EDITOR_REMOVE, "移除(&R)"), Push(IDC_EDITOR_SET_DEFAULT, "設為預設值(&S)"),
           Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

ui::DialogTemplate EditTemplate() {
  using namespace ui::tpl;
  return Template(IDD_EDIT_PHOTO_EDITOR, "相片編輯器")
      .Row(Image(IDC_EDITOR_ICON), Label("名稱:"), Edit(IDC_EDITOR_NAME).Chars(40).Stretch())
      .Row(Label("位置:"), Edit(IDC_EDITOR_LOCATION).Chars(40).Stretch(),
           Push(IDC_EDITOR_BROWSE, {}))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The check box images of column 1: image 0 the empty box, image 1 the ticked one.
QPixmap BoxImage(bool checked) {
  QPixmap pixmap(16, 16);
  // A new QPixmap has undefined pixels; without this fill the margin around the box would show
  // garbage.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(80, 80, 80));
  p.setBrush(Qt::white);
  p.drawRect(2, 2, 11, 11);
  if (checked) {
    p.setPen(QPen(QColor(0, 0, 0), 2));
    p.drawLine(4, 8, 7, 11);
    p.drawLine(7, 11, 12, 4);
  }
  return pixmap;
}

}  // namespace

// The list of the dialog: draws the default editor's row bold and hands its clicks to the
// dialog.
class EditorListCtrl : public ui::ListCtrl {
 public:
  EditorListCtrl(CConfigPhotoEditors* dialog, QWidget* parent)
      : ui::ListCtrl(parent), dialog_(dialog) {}

  LRESULT Notify(int code, ui::NotifyHeader& header) override {
    // The cast relies on the header being the NMLISTVIEW that list clicks carry. The dialog acts
    // first and the base class still gets the notification afterwards.
    auto& nm = static_cast<ui::NMLISTVIEW&>(header);
    if (code == ui::NM_CLICK) {
      dialog_->OnListClick(nm.iItem, nm.ptAction.x);
    } else if (code == ui::NM_DBLCLK) {
      // A double click below the last row has no item and is ignored. OnEdit works on the selected
      // row rather than on nm.iItem.
      if (nm.iItem >= 0) dialog_->OnEdit();
    }
    return ui::ListCtrl::Notify(code, header);
  }
  // Compares entry pointers at paint time, so boldness is stored nowhere: a change of default only
  // needs a repaint.
  bool IsBold(int row) const {
    const PhotoEditor* editor = dialog_->EditorAt(row);
    return editor && dialog_->list && editor == dialog_->list->GetDefault();
  }

 protected:
  void DrawItemDefault(QPainter& p, int index, int subItem, const RECT& rc, COLORREF text,
                       COLORREF back) override {
    // The painter is handed in by the caller, so its font is put back after the cell; otherwise
    // bold could leak into cells drawn later with the same painter.
    const QFont before = p.font();
    if (IsBold(index)) {
      QFont bold = font();
      bold.setBold(true);
      p.setFont(bold);
    }
    ui::ListCtrl::DrawItemDefault(p, index, subItem, rc, text, back);
    p.setFont(before);
  }

 private:
  CConfigPhotoEditors* dialog_;
};

// The lookup before each registration makes repeated calls harmless, which EditPhotoEditor relies
// on by calling this every time it runs.
void RegisterPhotoEditorTemplates() {
  if (!ui::FindDialogTemplate(IDD_CONFIG_PHOTO_EDITORS))
    ui::RegisterDialogTemplate(IDD_CONFIG_PHOTO_EDITORS, ConfigTemplate);
  if (!ui::FindDialogTemplate(IDD_EDIT_PHOTO_EDITOR))
    ui::RegisterDialogTemplate(IDD_EDIT_PHOTO_EDITOR, EditTemplate);
}

// ---------------------------------------------------------------- CConfigPhotoEditors

CConfigPhotoEditors::CConfigPhotoEditors(QWidget* parent) : ui::Dialog(ConfigTemplate(), parent) {
  // The template describes the list as a plain Label. This factory puts an EditorListCtrl in its
  // place, which GetList needs for its typed lookup to ui::ListCtrl.
  SetControlClass(IDC_EDITOR_LIST, [this](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    return new EditorListCtrl(this, p);
  });
}

// Defined here because the header only forward-declares ui::ImageList, and destroying the
// unique_ptr in images_ needs the complete type.
CConfigPhotoEditors::~CConfigPhotoEditors() = default;

const ui::MessageMap& CConfigPhotoEditors::GetMessageMap() const {
  // Built on the first call and shared by all instances, so it may hold member function pointers
  // but nothing that belongs to one dialog.
  static const auto map =
      ui::MessageMap::For<CConfigPhotoEditors>(ui::Dialog::BaseMap())
          .Notify(IDC_EDITOR_ADD, ui::BN_CLICKED, &CConfigPhotoEditors::OnAdd)
          .Notify(IDC_EDITOR_EDIT, ui::BN_CLICKED, &CConfigPhotoEditors::OnEdit)
          .Notify(IDC_EDITOR_REMOVE, ui::BN_CLICKED, &CConfigPhotoEditors::OnRemove)
          .Notify(IDC_EDITOR_SET_DEFAULT, ui::BN_CLICKED, &CConfigPhotoEditors::OnSetDefault)
          .Notify(ui::IDHELP, ui::BN_CLICKED, &CConfigPhotoEditors::OnHelp)
          .Message(ui::WM_HELP, &CConfigPhotoEditors::OnHelpRequest)
          .Message(ui::WM_CONTEXTMENU, &CConfigPhotoEditors::OnContextHelp);
  return map;
}

ui::ListCtrl* CConfigPhotoEditors::GetList() const {
  return GetDlgItem<ui::ListCtrl>(IDC_EDITOR_LIST);
}

PhotoEditor* CConfigPhotoEditors::EditorAt(int row) const {
  ui::ListCtrl* l = GetList();
  // Accepts the -1 that GetSelectedRow returns for no selection, so callers can pass that result
  // straight in and test only for null.
  if (!l || row < 0 || row >= l->GetItemCount()) return nullptr;
  return reinterpret_cast<PhotoEditor*>(l->GetItemData(row));
}

int CConfigPhotoEditors::GetSelectedRow() const {
  ui::ListCtrl* l = GetList();
  return l ? l->GetNextItem(-1, ui::LVNI_SELECTED) : -1;
}

void CConfigPhotoEditors::SelectRow(int row) {
  ui::ListCtrl* l = GetList();
  constexpr UINT kMask = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
  // Walks all rows to clear the old selection as well as set the new one. Passing -1 matches no
  // row and so leaves nothing selected; the buttons are refreshed either way.
  for (int i = 0; i < l->GetItemCount(); ++i) l->SetItemState(i, i == row ? kMask : 0, kMask);
  UpdateButtons();
}

bool CConfigPhotoEditors::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ui::ListCtrl* l = GetList();
  l->SetView(ui::LVS_REPORT);
  l->SetStyle(l->GetStyle() | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS);
  l->SetExtendedStyle(l->GetExtendedStyle() | ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_SUBITEMIMAGES);
  // The floor of 300 keeps the columns usable in a narrow view: a viewport of 250 gives columns of
  // 150 and 300, one of 400 gives 200 and 400.
  const int width = std::max(l->viewport()->width(), 300);
  l->InsertColumn(0, resources::LoadString(IDS_EDITOR_COLUMN), ui::LVCFMT_LEFT, width / 2);
  l->InsertColumn(1, resources::LoadString(IDS_MULTIPLE_COLUMN), ui::LVCFMT_LEFT, width);
  // Must exist before FillList, since AddRow appends icons to it. The control gets a bare pointer
  // while the dialog keeps ownership, so images_ has to stay alive as long as the list draws.
  images_ = std::make_unique<ui::ImageList>(16, 16);
  images_->Add(BoxImage(false));
  images_->Add(BoxImage(true));
  l->SetImageList(images_.get(), ui::LVSIL_SMALL);
  FillList();
  SelectRow(l->GetItemCount() > 0 ? 0 : -1);
  return true;
}

int CConfigPhotoEditors::AddRow(PhotoEditor* editor) {
  ui::ListCtrl* l = GetList();
  const int row = l->GetItemCount();
  const QIcon& icon = editor->GetIcon();
  // Images are appended, so an icon's index is whatever Add returns; with the two boxes at 0 and
  // 1, the first icon gets 2. An entry without an icon uses -1.
  const int image = icon.isNull() ? -1 : images_->Add(icon);
  l->InsertItem(row, editor->GetName(), image);
  l->SetItemData(row, reinterpret_cast<std::uintptr_t>(editor));
  // Internal editors get no box in column 1, and OnListClick skips them to match. For the rest, a
  // multipleSupport value other than 1 shows as unticked.
  if (!editor->IsInternalEditor())
    l->SetSubItemImage(row, 1, editor->multipleSupport == 1 ? kChecked : kUnchecked);
  return row;
}

void CConfigPhotoEditors::FillList() {
  ui::ListCtrl* l = GetList();
  // Painting is held back while the rows are rebuilt, and must be switched on again on the way
  // out. With a null `list` the control simply ends up empty.
  l->setUpdatesEnabled(false);
  l->DeleteAllItems();
  if (list)
    for (int i = 0; i < list->GetSize(); ++i) AddRow(list->GetAt(i));
  l->setUpdatesEnabled(true);
}

void CConfigPhotoEditors::UpdateButtons() {
  const PhotoEditor* editor = EditorAt(GetSelectedRow());
  // Built-in entries can become the default but cannot be edited or removed; with no row selected
  // all three buttons are disabled.
  const bool userEntry = editor && !editor->IsBuiltIn();
  EnableDlgItem(IDC_EDITOR_EDIT, userEntry);
  EnableDlgItem(IDC_EDITOR_REMOVE, userEntry);
  EnableDlgItem(IDC_EDITOR_SET_DEFAULT, editor != nullptr);
}

void CConfigPhotoEditors::OnListClick(int row, int x) {
  ui::ListCtrl* l = GetList();
  PhotoEditor* editor = EditorAt(row);
  if (editor && !editor->IsInternalEditor()) {
    const RECT cell = l->GetSubItemRect(row, 1, ui::LVIR_BOUNDS);
    // Only the 16 pixels of the box image toggle: with cell.left at 150, x from 150 to 165 hits
    // and 166 does not. The rest of the cell just selects.
    if (x >= cell.left && x < cell.left + 16) {
      const bool wasChecked = l->GetSubItemImage(row, 1) == kChecked;
      // The entry and the image change together, because the next click reads the state back from
      // the image rather than from the entry.
      editor->multipleSupport = wasChecked ? 0 : 1;
      l->SetSubItemImage(row, 1, wasChecked ? kUnchecked : kChecked);
    }
  }
  UpdateButtons();
}

void CConfigPhotoEditors::OnAdd() {
  if (!list) return;
  auto editor = std::make_unique<PhotoEditor>();
  if (EditPhotoEditor(this, *editor) != ui::IDOK) return;
  // Ownership moves into the list below, so the raw pointer is taken first. It is used only after
  // AddEditor reports success; on refusal the entry may already be gone.
  PhotoEditor* added = editor.get();
  if (!list->AddEditor(std::move(editor))) {
    foundation::ResMessageBoxText(GetSafeHwnd(), IDS_EDITOR_ALREADY_LISTED,
                                  windowTitle().toStdString(),
                                  foundation::MB_OK | foundation::MB_ICONWARNING);
    return;
  }
  SelectRow(AddRow(added));
}

void CConfigPhotoEditors::OnEdit() {
  const int row = GetSelectedRow();
  PhotoEditor* editor = EditorAt(row);
  // The built-in test is repeated here because a double click reaches this method without going
  // through the disabled Edit button.
  if (!editor || editor->IsBuiltIn() || !list) return;
  if (EditPhotoEditor(this, *editor) != ui::IDOK) return;
  // The dialog has already written the typed name into the entry, so uniqueness is settled
  // afterwards. The entry is passed along because it is itself in the list being checked.
  editor->SetName(list->UniqueName(editor->GetName(), editor).c_str());
  ui::ListCtrl* l = GetList();
  l->SetItemText(row, 0, editor->GetName());
  // The new icon is appended instead of replacing the old one, so image indexes held by other rows
  // stay valid. Without a new icon the row keeps its present image.
  if (!editor->GetIcon().isNull()) l->SetItemImage(row, images_->Add(editor->GetIcon()));
  SelectRow(row);
}

void CConfigPhotoEditors::OnRemove() {
  const int row = GetSelectedRow();
  PhotoEditor* editor = EditorAt(row);
  // The list decides first: if it refuses, the row stays. Once it agrees, `editor` must not be
  // dereferenced, and the row that still stores the pointer is deleted next.
  if (!editor || !list || !list->RemoveEditor(editor)) return;
  ui::ListCtrl* l = GetList();
  l->DeleteItem(row);
  if (l->GetItemCount() == 0) {
    l->SetColumnWidth(0, 130);
    l->SetColumnWidth(1, 200);
  }
  UpdateButtons();
}

void CConfigPhotoEditors::OnSetDefault() {
  const int row = GetSelectedRow();
  if (!list || !EditorAt(row)) return;
  list->defaultIndex = list->IndexOf(EditorAt(row));
  // Nothing in the rows changes, so a repaint is requested by hand to move the bold font from the
  // old default to the new one.
  GetList()->viewport()->update();
}

void CConfigPhotoEditors::OnHelp() {
  ui::HtmlHelp(this, kHelpFile, ui::HH_HELP_CONTEXT, kPhotoEditorsHelpTopic);
}

LRESULT CConfigPhotoEditors::OnHelpRequest(WPARAM, LPARAM info) {
  ShowHelpUnderMouse(*this, reinterpret_cast<const ui::HELPINFO*>(info));
  return 1;
}

LRESULT CConfigPhotoEditors::OnContextHelp(WPARAM window, LPARAM) {
  // The list has a context menu of its own.
  auto* clicked = reinterpret_cast<QWidget*>(window);
  QWidget* listCtrl = GetDlgItem(IDC_EDITOR_LIST);
  // Clicks usually land on the list's viewport, a child widget, so testing for the list control
  // alone would miss them.
  if (clicked && listCtrl && (clicked == listCtrl || listCtrl->isAncestorOf(clicked))) return 0;
  ui::ShowControlHelp(clicked, kHelpFile, ui::HH_TP_HELP_CONTEXTMENU,
                      ui::ControlHelpIds(GetTemplate()), this);
  return 0;
}

void CConfigPhotoEditors::OnOK() {
  if (list) list->Save();
  ui::Dialog::OnOK();
}

// ---------------------------------------------------------------- add/edit dialog

namespace {

// Works on a reference to the caller's entry, which must outlive the dialog. Browsing and typing
// touch only the controls; OnOK alone writes to the entry, so cancelling leaves it as it was.
class EditPhotoEditorDlg : public ui::Dialog {
 public:
  EditPhotoEditorDlg(ui::DialogTemplate t, QWidget* parent, PhotoEditor& editor)
      : ui::Dialog(std::move(t), parent), editor_(editor) {
    SetControlClass(IDC_EDITOR_BROWSE, [](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
      return new foundation::CIconButton(p);
    });
  }
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map =
        ui::MessageMap::For<EditPhotoEditorDlg>(ui::Dialog::BaseMap())
            .Notify(IDC_EDITOR_BROWSE, ui::BN_CLICKED, &EditPhotoEditorDlg::OnBrowse)
            .Message(ui::WM_HELP, &EditPhotoEditorDlg::OnHelpRequest)
            .Message(ui::WM_CONTEXTMENU, &EditPhotoEditorDlg::OnContextHelp);
    return map;
  }
  LRESULT OnHelpRequest(WPARAM, LPARAM info) {
    ShowHelpUnderMouse(*this, reinterpret_cast<const ui::HELPINFO*>(info));
    return 1;
  }
  LRESULT OnContextHelp(WPARAM window, LPARAM) {
    ui::ShowControlHelp(reinterpret_cast<QWidget*>(window), kHelpFile, ui::HH_TP_HELP_CONTEXTMENU,
                        ui::ControlHelpIds(GetTemplate()), this);
    return 0;
  }

  bool OnInitDialog() override {
    ui::Dialog::OnInitDialog();
    // The fields are filled before the Browse call below, which reads the location control to
    // choose its starting folder.
    SetDlgItemText(IDC_EDITOR_NAME, editor_.GetName());
    SetDlgItemText(IDC_EDITOR_LOCATION, editor_.GetPath());
    ShowIcon(editor_.GetPath());
    if (auto* browse = GetDlgItem<foundation::CIconButton>(IDC_EDITOR_BROWSE))
      browse->SetThemedIcon(ui::LoadIcon(340));
    // A new entry starts by choosing its program; cancelling that cancels the entry.
    if (std::string(editor_.GetPath()).empty() && !Browse()) {
      EndDialog(ui::IDCANCEL);
      return false;
    }
    return true;
  }

  void OnOK() override {
    editor_.SetName(Cut(GetDlgItemText(IDC_EDITOR_NAME)).c_str());
    editor_.SetPath(Cut(GetDlgItemText(IDC_EDITOR_LOCATION)).c_str());
    ui::Dialog::OnOK();
  }

  // Drops the result on purpose: cancelling the file dialog here keeps the entry dialog open,
  // unlike the first choice made in OnInitDialog.
  void OnBrowse() { Browse(); }

 private:
  // At most 260 characters, never cut inside one.
  static std::string Cut(const std::string& text) {
    const QString s = QString::fromStdString(text);
    return s.size() > kEditorNameMax ? s.left(kEditorNameMax).toStdString() : text;
  }

  void ShowIcon(const std::string& path) {
    if (auto* icon = GetDlgItem<ui::Static>(IDC_EDITOR_ICON))
      icon->SetIcon(path.empty() ? QIcon() : foundation::ExtractFileIcon(path, 0, true));
  }

  bool Browse() {
    // Programs here are executables without an extension, or desktop entries.
    const auto filters = ui::ParseFileFilter(resources::LoadString(IDS_BROWSE_EDITOR_FILTER));
    // Keeps only the name of the first resource filter and pairs it with a pattern matching all
    // files: a filter named "Programs" becomes "Programs|*||".
    std::string filter = (filters.empty() ? std::string() : filters[0].name) + "|*||";
    ui::FileDialog dialog(true, {}, {}, ui::OFN_FILEMUSTEXIST | ui::OFN_EXPLORER, filter, this);
    dialog.SetTitle(resources::LoadString(IDS_BROWSE_EDITOR));
    const std::string location = GetDlgItemText(IDC_EDITOR_LOCATION);
    // Starts beside the current program: "/opt/tool/run" opens "/opt/tool", and an empty location
    // opens "/usr/bin".
    dialog.SetInitialFolder(
        location.empty() ? "/usr/bin" : std::filesystem::path(location).parent_path().string());
    if (dialog.DoModal() != ui::IDOK) return false;
    const std::string path = dialog.GetPathName();
    SetDlgItemText(IDC_EDITOR_LOCATION, path);
    ShowIcon(path);
    // A successful choice replaces whatever name was typed before. The new name is then focused
    // and selected, so typing overwrites it at once.
    SetDlgItemText(IDC_EDITOR_NAME, PhotoEditor::DisplayNameOf(path));
    if (auto* name = GetDlgItem<QLineEdit>(IDC_EDITOR_NAME)) {
      name->setFocus();
      name->selectAll();
    }
    return true;
  }

  PhotoEditor& editor_;
};

}  // namespace

int EditPhotoEditor(QWidget* parent, PhotoEditor& editor) {
  // Registers the templates first because the dialog is requested by template id, and callers need
  // not have set anything up.
  RegisterPhotoEditorTemplates();
  return foundation::DialogBoxWithFont(
      IDD_EDIT_PHOTO_EDITOR, parent, [&editor](ui::DialogTemplate t, QWidget* p) {
        return std::unique_ptr<ui::Dialog>(new EditPhotoEditorDlg(std::move(t), p, editor));
      });
}

}  // namespace app
