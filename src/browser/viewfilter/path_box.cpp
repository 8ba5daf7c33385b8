/*
 * Lets the user see, type and pick the folder a browser window shows. Enter in the edit line and a
 * pick from the list both end in Navigate, which checks the text against the data manager and
 * either hands the folder to the browser or reports it and puts the old text back. SetPath carries
 * the scope's text into the box and stores it in currentPath_, the text that a cancelled or
 * refused entry returns to. Two flags, cancelled_ and chosen_, tie the list's notifications
 * together, and a new drop of the list clears both. The destructor writes the list to the
 * settings.
 */
#include "browser/viewfilter/path_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>

#include "app/settings/options.h"
#include "browser/viewfilter/view_filter.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser.h"
#include "frames/product_name.h"
#include "model/data_manager.h"
#include "model/item_images_icons.h"
#include "model/path_lists.h"
#include "model/virtual_folder.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace {

// The icon index an entry was given or answered; absent until then.
constexpr int kIconRole = Qt::UserRole + 60;
// Shell-style completion of file-system paths, offered with Tab, folders only.
constexpr DWORD kCompletionFlags = 0x19 | foundation::SHACF_FILESYS_DIRS;

}  // namespace

// ------------------------------------------------------------------ CMyComboBoxEx

CMyComboBoxEx::CMyComboBoxEx(QWidget* parent) : ui::ComboBox(Kind::DropDown, false, parent) {}

// InsertString's answer is used from here on, since `index` may be -1 for appending and then names
// no row. An entry inserted with -1 as its icon gets no kIconRole data, and that absence is what
// makes AskIcons ask for it later.
int CMyComboBoxEx::InsertPath(int index, const std::string& text, int icon) {
  const int at = InsertString(index, text);
  if (icon >= 0) {
    setItemData(at, icon, kIconRole);
    setItemIcon(at, ItemIconList::Instance().IconAt(icon));
  }
  return at;
}

int CMyComboBoxEx::GetPathIcon(int index) const {
  const QVariant icon = itemData(index, kIconRole);
  return icon.isValid() ? icon.toInt() : -1;
}

int CMyComboBoxEx::FindPathExact(const std::string& text) const {
  const QString wanted = QString::fromStdString(text);
  for (int i = 0; i < count(); ++i)
    if (itemText(i) == wanted) return i;
  return -1;
}

bool CMyComboBoxEx::IsDroppedDown() const {
  // The list view sits in a popup window of its own, so the visibility of that window tells
  // whether the list is down.
  return view() && view()->window()->isVisible();
}

void CMyComboBoxEx::showPopup() {
  // Icons are looked up here and not at insertion, because the source CPathBox sets may go to the
  // disk or to the data manager for each entry.
  AskIcons();
  ui::ComboBox::showPopup();
}

void CMyComboBoxEx::AskIcons() {
  if (!iconSource_) return;
  for (int i = 0; i < count(); ++i) {
    if (itemData(i, kIconRole).isValid()) continue;
    const std::string text = GetLBText(i);
    if (text.empty()) continue;
    // Only a real answer is kept: an entry asked while no single folder is browsed asks
    // again next time.
    const int icon = iconSource_(text, false);
    if (icon < 0) continue;
    setItemData(i, icon, kIconRole);
    setItemIcon(i, ItemIconList::Instance().IconAt(icon));
  }
}

// ------------------------------------------------------------------ CPathBox

CPathBox::CPathBox(IBrowser* browser, CViewFilter* filter)
    : browser_(browser), viewFilter_(filter) {}

CPathBox::~CPathBox() {
  // combo_ is a child widget of this box, so Qt deletes it in the base class destructor, after
  // this one; its entries can still be read here.
  SaveHistory();
}

const ui::MessageMap& CPathBox::GetMessageMap() const {
  // Built once and shared by all boxes. The notifications are matched by kComboId, so the combo
  // must carry that id, which Create gives it.
  static const auto map = ui::MessageMap::For<CPathBox>(ui::Wnd::BaseMap())
                              .Notify(kComboId, ui::CBN_DROPDOWN, &CPathBox::OnDropDown)
                              .Notify(kComboId, ui::CBN_SELENDOK, &CPathBox::OnSelEndOk)
                              .Notify(kComboId, ui::CBN_SELENDCANCEL, &CPathBox::OnSelEndCancel);
  return map;
}

bool CPathBox::Create(QWidget* parent, UINT id) {
  setParent(parent);
  ui::SetControlId(this, id);
  options_ = browser_ ? browser_->GetOptions() : nullptr;
  setObjectName(QStringLiteral("PathBox"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  combo_ = new CMyComboBoxEx(this);
  ui::SetControlId(combo_, kComboId);
  combo_->setObjectName(QStringLiteral("PathBoxCombo"));
  combo_->SetIconSource(
      [this](const std::string& text, bool open) { return GetPathIconIndex(text, open); });
  foundation::EnableComboAutoComplete(combo_, kCompletionFlags);
  // Keys are filtered on the combo and on its edit line, as either can be the receiver of a key
  // press.
  combo_->installEventFilter(this);
  if (QLineEdit* edit = combo_->lineEdit()) edit->installEventFilter(this);
  setFocusProxy(combo_);
  LoadMruListIntoCombo(combo_, app::kRegistryRoot, kHistoryValue,
                       browser_ ? browser_->GetDataManager() : nullptr);
  setGeometry(0, 0, 200, 24);
  show();
  return true;
}

void CPathBox::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  // A resize can arrive before Create has made the combo.
  if (combo_) combo_->setGeometry(0, 0, width(), height());
}

void CPathBox::focusInEvent(QFocusEvent* event) {
  ui::Wnd::focusInEvent(event);
  if (combo_) combo_->setFocus();
}

bool CPathBox::HasFocusWithin() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

// ------------------------------------------------------------------ the scope's text

void CPathBox::SetPath(const std::string& path, unsigned mode, int icon) {
  currentPath_ = path;
  // The mode is compared as a whole, not bit by bit: folders combined with another part of the
  // scope, or two folders at once, change the text and leave the list alone. The folder count is
  // read from viewFilter_, so the filter must hold the new scope before this is called.
  if (mode == CViewFilter::kModeFolders && viewFilter_ && viewFilter_->GetFolderCount() == 1)
    PutPathFirst(icon);
  else if (combo_)
    combo_->SetEditText(path);
}

void CPathBox::PutPathFirst(int icon) {
  if (!combo_) return;
  combo_->SetEditText(currentPath_);
  const int found = combo_->FindPathExact(currentPath_);
  // The old entry goes before the new one comes in, so the path stays in the list once: with A, B,
  // C listed and C browsed, the list becomes C, A, B. Nothing is cut to length here; kHistoryLimit
  // is applied to the saving in SaveHistory.
  if (found >= 0) combo_->DeleteString(found);
  combo_->InsertPath(0, currentPath_, icon);
  combo_->SetCurSel(0);
}

int CPathBox::GetPathIconIndex(const std::string& path, bool open) const {
  if (!viewFilter_ || viewFilter_->GetMode() != CViewFilter::kModeFolders ||
      viewFilter_->GetFolderCount() != 1)
    return -1;
  // A path found on the disk gets its icon by name and by whether it is a directory, and `open`
  // plays no part. Any other path asks the data manager's item, which is told the form wanted. The
  // error_code overloads turn a failed lookup into false instead of an exception.
  std::error_code ec;
  if (std::filesystem::exists(path, ec))
    return ItemIconList::Instance().IndexForName(path, std::filesystem::is_directory(path, ec));
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  const DirEntryRefCountPtr item = hub ? hub->GetItem(path) : nullptr;
  return item ? item->GetIconIndex(open) : -1;
}

// ------------------------------------------------------------------ browsing

bool CPathBox::IsBrowsableFolder(const std::string& text) const {
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  // Refusing an empty text here makes text.front() below valid. A true result also implies that
  // browser_ and its data manager exist, which Navigate relies on when it uses both unchecked.
  if (text.empty() || !hub) return false;
  const DirEntryRefCountPtr item = hub->GetItem(text);
  if (!item || !item->IsFolder(true)) return false;
  const FolderPtr folder = item->GetFolder(false, true);
  // A name that is not absolute is no file-system folder here: "~" and names relative to
  // the program's working folder are not expanded. Only the offline media have a name of
  // their own.
  if (text.front() != '/' && (!folder || folder->GetKind() != CVirtualFolder::kOfflineMediaFolder))
    return false;
  if (item->Exists(true)) return true;
  // A folder that is gone from the disk is still browsed from the catalog: the offline
  // media, and any folder the catalog keeps a record of.
  if (folder && folder->GetKind() == CVirtualFolder::kOfflineMediaFolder) return true;
  FolderRecord record;
  return folder && folder->GetFolderRecord(record) && record.value > 0;
}

void CPathBox::Navigate(const std::string& text) {
  if (!IsBrowsableFolder(text)) {
    ReportCannotBrowse(text);
    return;
  }
  CDirRefTable folders{browser_->GetDataManager()->GetItem(text)};
  // The box's own text and list are not touched here; they change when SetPath is called.
  browser_->BrowseFolders(folders, 0);
  StartFocusListTimer();
}

void CPathBox::ReportCannotBrowse(const std::string& text) {
  ui::MessageBox(combo_, foundation::FormatResString(kStringCannotBrowse, text.c_str()),
                 app::kProductName, ui::MB_ICONEXCLAMATION);
  // The box shows the scope again. Only a single folder goes back into the history: the
  // description of any other scope names no folder to browse.
  DataManager* hub = browser_ ? browser_->GetDataManager() : nullptr;
  const DirEntryRefCountPtr item = hub ? hub->GetItem(currentPath_) : nullptr;
  const int icon = item ? item->GetIconIndex(false) : -1;
  SetPath(currentPath_, viewFilter_ ? viewFilter_->GetMode() : 0, icon);
  if (combo_) combo_->setFocus();
}

void CPathBox::StartFocusListTimer() {
  // The timer is set on the frame, not on this box; without a browser or a frame none is started.
  if (ui::FrameWnd* frame = browser_ ? browser_->GetFrameWnd() : nullptr)
    frame->SetTimer(kFocusListTimer, kFocusListDelay);
}

void CPathBox::HideCompletions() {
  if (QCompleter* completer = combo_ ? combo_->completer() : nullptr)
    if (completer->popup()) completer->popup()->hide();
}

void CPathBox::CancelEdit() {
  // Set before the list closes, so that OnSelEndOk ignores a selection notification that arrives
  // during the closing.
  cancelled_ = 1;
  HideCompletions();
  if (combo_ && combo_->IsDroppedDown()) combo_->hidePopup();
  if (combo_) combo_->SetEditText(currentPath_);
}

void CPathBox::DropDown() {
  if (!combo_) return;
  combo_->setFocus();
  combo_->showPopup();
}

// ------------------------------------------------------------------ keys and the list

bool CPathBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !combo_ ||
      (watched != combo_ && watched != combo_->lineEdit()))
    return ui::Wnd::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // True from OnKey ends the key here, and neither the combo nor its edit line acts on it; false
  // lets it through as ordinary typing.
  return OnKey(key->key(), key->modifiers());
}

bool CPathBox::OnKey(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (browser_) {
        // Qt reports Shift+Tab as Key_Backtab, but a Tab that carries the Shift modifier counts as
        // backwards too. The key is consumed even without a browser, so Qt's own tab order does
        // not move the focus from here.
        if (key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier))
          browser_->FocusPreviousPane();
        else
          browser_->FocusNextPane();
      }
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // The completion list closes before Navigate, which may put up a message box.
      HideCompletions();
      // Paths are taken as typed: '/' separates, '\' is a character of a name.
      Navigate(combo_->GetWindowText());
      // With the whole text selected, the next typing replaces it.
      if (QLineEdit* edit = combo_->lineEdit()) edit->selectAll();
      return true;
    }
    case Qt::Key_F4:
      if (combo_->IsDroppedDown())
        CancelEdit();
      else
        DropDown();
      return true;
    case Qt::Key_Escape:
      CancelEdit();
      return true;
    default:
      return false;
  }
}

void CPathBox::OnDropDown() {
  // Both marks start clear at each drop. One left over would make OnSelEndOk ignore the new
  // choice, or keep OnSelEndCancel from restoring the text.
  cancelled_ = 0;
  chosen_ = 0;
}

void CPathBox::OnSelEndOk() {
  if (cancelled_) return;
  // Set before Navigate, so that a cancel notification coming after the choice does not put the
  // old path back.
  chosen_ = 1;
  const int selected = combo_->GetCurSel();
  if (selected >= 0) Navigate(combo_->GetLBText(selected));
  StartFocusListTimer();
}

void CPathBox::OnSelEndCancel() {
  if (!chosen_) CancelEdit();
}

void CPathBox::SaveHistory() {
  if (!combo_) return;
  // The emptied list is still saved below, because that is what replaces the stored history;
  // returning here would leave the old entries in the settings. Without options the history is
  // kept.
  if (options_ && options_->GetBrowserOptions().Access()->clearHistoryOnExit)
    combo_->ResetContent();
  foundation::SaveMruList(combo_, false, kHistoryLimit, 0, app::kRegistryRoot, kHistoryValue);
}
