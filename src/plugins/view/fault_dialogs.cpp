/*
 * Builds the windows for plug-in faults and registration: the question whether to disable a
 * plug-in, the quarantine list and a progress window. The template functions lay out the controls,
 * OnInitDialog fills them and the message maps route button clicks to members. The fault question
 * hands its answer back once its modal loop ends, the quarantine dialog edits the Quarantine it
 * refers to and stores the changes on OK, and the progress window stays up without a modal loop
 * until Close.
 */
#include "plugins/view/fault_dialogs.h"

#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>

#include "plugins/plugin_strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/static.h"
#include "ui/message_box.h"

namespace plugins {
namespace {

using namespace ui::tpl;

constexpr const char* kListClass = "PlugInQuarantineList";

// "/opt/x/a.so" gives "/opt/x", "/a.so" gives "/" rather than an empty text, and a bare "a.so"
// gives an empty folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The list control of the quarantine dialog: rows of file name and folder.
void RegisterListClass() {
  // The class is registered once, although each quarantine dialog asks for it.
  if (ui::IsControlClassRegistered(kListClass)) return;
  ui::RegisterControlClass(kListClass, [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setColumnCount(2);
    return list;
  });
}

void ShowPng(ui::Static* target, const std::vector<uint8_t>& png) {
  // Without image bytes, or with bytes that do not load as PNG, the control stays as it is.
  if (!target || png.empty()) return;
  QPixmap pixmap;
  if (pixmap.loadFromData(png.data(), uint(png.size()), "PNG")) target->SetBitmap(pixmap);
}

ui::DialogTemplate ErrorTemplate() {
  return Template(6701, "無法復原的外掛程式錯誤")
      .Row(Image(PlugInErrorDlg::kIcon), Label("", PlugInErrorDlg::kPath).Stretch())
      .Row(Label("", PlugInErrorDlg::kMessage))
      .Row(Label("您想要停用此外掛程式避免更多的錯誤嗎?"))
      .Row(Check(PlugInErrorDlg::kForever, "永遠停用(&P)"))
      .Row(Stretch(), DefPush(ui::IDYES, "是(&Y)"), Push(ui::IDNO, "否(&N)"));
}

ui::DialogTemplate QuarantineTemplate() {
  // The class has to be known before a dialog is made from the template that names it.
  RegisterListClass();
  return Template(6700, "檔案隔離")
      .Row(Label("下列檔案造成一個外掛程式產生錯誤，已從 Zav 資料庫中隔離。"))
      .Row(Custom(QuarantineDlg::kList, kListClass).Lines(8).Chars(60))
      .Row(Check(QuarantineDlg::kEnable, "允許隔離(&E)"), Stretch(),
           Push(QuarantineDlg::kRemove, "移除(&R)"), DefPush(ui::IDOK, "確定"));
}

ui::DialogTemplate ProgressTemplate() {
  return Template(6703)
      .Row(Image(6721), Label("", 6722).Stretch())
      .Row(Label("", 6728))
      .Row(Label("", 6727).Style(ui::SS_PATHELLIPSIS).Chars(50));
}

}  // namespace

// ---------------------------------------------------------------------------------------

PlugInErrorDlg::PlugInErrorDlg(PlugIn& plugIn, const std::string& message, QWidget* parent)
    : ui::Dialog(ErrorTemplate(), parent), plugIn_(plugIn), message_(message) {}

const ui::MessageMap& PlugInErrorDlg::GetMessageMap() const {
  // Built on first use and shared by all instances, so it holds member pointers and nothing that
  // belongs to one dialog.
  static const auto map = ui::MessageMap::For<PlugInErrorDlg>(ui::Dialog::BaseMap())
                              .Notify(ui::IDYES, ui::BN_CLICKED, &PlugInErrorDlg::OnYes)
                              .Notify(ui::IDNO, ui::BN_CLICKED, &PlugInErrorDlg::OnNo);
  return map;
}

bool PlugInErrorDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (auto* path = GetDlgItem<ui::Static>(kPath)) {
    path->SetEllipsis(ui::Static::Ellipsis::Path);
    path->SetWindowText(plugIn_.path);
  }
  SetDlgItemText(kMessage, message_);
  ShowPng(GetDlgItem<ui::Static>(kIcon), plugIn_.GetIcon(true));
  return true;
}

void PlugInErrorDlg::OnYes() {
  answer.disable = true;
  // The tick is read while the dialog is still open; it counts only together with Yes.
  answer.permanently = IsDlgButtonChecked(kForever) != 0;
  EndDialog(ui::IDYES);
}

void PlugInErrorDlg::OnNo() {
  // Resets the whole answer, so a ticked "permanently" box has no effect with No.
  answer = {};
  EndDialog(ui::IDNO);
}

// ---------------------------------------------------------------------------------------

QuarantineDlg::QuarantineDlg(Quarantine& quarantine, QWidget* parent)
    : ui::Dialog(QuarantineTemplate(), parent), quarantine_(quarantine) {}

const ui::MessageMap& QuarantineDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<QuarantineDlg>(ui::Dialog::BaseMap())
                              .Notify(kRemove, ui::BN_CLICKED, &QuarantineDlg::OnRemove);
  return map;
}

QTreeWidget* QuarantineDlg::List() const {
  return qobject_cast<QTreeWidget*>(GetDlgItem(kList));
}

bool QuarantineDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  QTreeWidget* list = List();
  // Reads the stored list again, which drops removals from an earlier dialog that was closed
  // without OK.
  const std::vector<std::string> files = quarantine_.ReadFiles();
  list->setHeaderLabels({QString::fromStdString(PlugInString(kStringFileNameColumn)),
                         QString::fromStdString(PlugInString(kStringPathColumn))});
  list->setColumnWidth(0, 100);
  list->setColumnWidth(1, 100);
  // Rows keep the order of the quarantine's list, because OnRemove uses a row's index as the index
  // there; sorting the rows would remove the wrong file.
  for (const std::string& file : files) {
    auto* row = new QTreeWidgetItem(list);
    row->setText(0, QString::fromStdString(FileNameOf(file)));
    row->setText(1, QString::fromStdString(FolderOf(file)));
  }
  // An empty list keeps the fixed widths set above.
  if (!files.empty()) {
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
  }
  // With the list as context object, the connection ends when the list is destroyed.
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, list, [this] { UpdateRemove(); });
  CheckDlgButton(kEnable, quarantine_.enabled() ? 1 : 0);
  // Nothing is selected yet and no signal has fired, so this call is what disables Remove at the
  // start.
  UpdateRemove();
  return true;
}

// The list allows several rows to be selected, but RemoveAt takes one index, so Remove is enabled
// for exactly one row.
void QuarantineDlg::UpdateRemove() {
  EnableDlgItem(kRemove, List()->selectedItems().size() == 1);
}

void QuarantineDlg::OnRemove() {
  QTreeWidget* list = List();
  if (list->selectedItems().size() != 1) return;
  QTreeWidgetItem* row = list->selectedItems().front();
  // The index must be taken before the delete, which takes the row out of the list. Removing the
  // second of three rows passes 1, and the former third then has index 1 both here and in the
  // quarantine.
  const int index = list->indexOfTopLevelItem(row);
  delete row;
  quarantine_.RemoveAt(size_t(index));
  UpdateRemove();
}

void QuarantineDlg::OnOK() {
  // OnRemove has already changed the list in memory; only this step stores it, along with the
  // enabled flag.
  quarantine_.Apply(IsDlgButtonChecked(kEnable) != 0);
  EndDialog(ui::IDOK);
}

int ShowQuarantineDialog(Quarantine& quarantine, QWidget* parent) {
  QuarantineDlg dlg(quarantine, parent);
  return dlg.DoModal();
}

// ---------------------------------------------------------------------------------------

bool WindowFaultPrompts::AskQuarantine(const std::string& caption, const std::string& text) {
  // Any result other than Yes counts as a refusal.
  return ui::MessageBox(nullptr, text, caption, ui::MB_YESNO | ui::MB_ICONERROR) == ui::IDYES;
}

FaultDialogAnswer WindowFaultPrompts::ShowFaultDialog(PlugIn& plugIn, const std::string& message) {
  PlugInErrorDlg dlg(plugIn, message);
  // The return value is not needed: OnYes and OnNo leave the decision in `answer`, which is copied
  // out before the dialog is destroyed.
  dlg.DoModal();
  return dlg.answer;
}

void RegistrationProgressWindow::Show(PlugIn& plugIn, const std::string& productName, void* owner) {
  // The window is built by the first call and reused for the following plug-ins, so `owner` and
  // `productName` matter only then, until Close.
  if (!dialog_) {
    dialog_ = std::make_unique<ui::Dialog>(ProgressTemplate(), static_cast<QWidget*>(owner));
    dialog_->Create(static_cast<QWidget*>(owner));
    dialog_->SetDlgItemText(6722, productName + " 正在註冊外掛程式模組:");
  }
  dialog_->show();
  dialog_->SetDlgItemText(6728, plugIn.FileName());
  dialog_->SetDlgItemText(6727, FolderOf(plugIn.path));
  ShowPng(dialog_->GetDlgItem<ui::Static>(6721), plugIn.GetIcon(true));
  // Paints at once instead of waiting for the event loop, which does not run while registration
  // keeps this thread busy.
  dialog_->repaint();
}

// Does nothing without a window; a later Show builds a new one.
void RegistrationProgressWindow::Close() {
  dialog_.reset();
}

}  // namespace plugins
