/*
 * Gathers helpers that windows share: opening a file with a program, help calls, saving a stream,
 * dates on the clipboard, and small menu, combo box and rename dialog services. Opening a file
 * goes from its MIME type to a desktop entry to a launch, and turns to a chooser when no
 * associated entry is found. The chooser and the help file name are process-wide settings held in
 * function-local statics, which their setters replace. Copying a date writes a binary record and a
 * text side by side; pasting tries the record first and then runs the text through the parser.
 */
#include "foundation/util/ui_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QIODevice>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "foundation/util/applications.h"
#include "foundation/util/desktop_entry.h"
#include "foundation/util/dialog_font.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/dialog.h"
#include "ui/drag_drop.h"
#include "ui/draw.h"
#include "ui/help.h"
#include "ui/menu.h"

namespace foundation {
namespace {

constexpr UINT kHelpDisplayToc = 0x0001;

// Holds the replaceable chooser. An empty function means that ShellOpenFile shows the built-in
// list dialog, so setting an empty one brings that dialog back.
OpenWithChooser& Chooser() {
  static OpenWithChooser chooser;
  return chooser;
}

std::string& HelpFile() {
  static std::string name = "Picora7.chm";
  return name;
}

// Restores the cursor however the caller leaves.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each push here needs the one pop in the destructor,
  // and nested instances unwind correctly. Without an application object both sides do nothing.
  WaitCursor() {
    if (qApp) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (qApp) QApplication::restoreOverrideCursor();
  }
};

// The file's own type comes first and its ancestors follow. ShellOpenFile takes front() as the
// exact type, so this order matters; the list holds at least that one name.
std::vector<std::string> MimeTypesOf(const std::string& file) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file));
  std::vector<std::string> names{type.name().toStdString()};
  for (const QString& parent : type.allAncestors()) names.push_back(parent.toStdString());
  return names;
}

// Falls back to the path itself when the entry cannot be loaded or has no Name, so a row in the
// chooser still shows something to pick.
std::string EntryName(const std::string& path) {
  DesktopEntry entry;
  if (!entry.Load(path)) return path;
  return entry.GetLocaleString("Name", QLocale().name().toStdString()).value_or(path);
}

// Shows the entries by display name and returns the path of the chosen one. Cancel gives nullopt,
// and so does OK on an empty list, because there is no current item then.
std::optional<std::string> RunOpenWithDialog(QWidget* owner, const std::string& file,
                                             const std::vector<std::string>& entries) {
  QDialog dialog(owner);
  dialog.setWindowTitle(QString::fromStdString(std::filesystem::path(file).filename().string()));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  for (const std::string& entry : entries) {
    auto* item = new QListWidgetItem(QString::fromStdString(EntryName(entry)), list);
    // The path travels with the row as user data, since two entries may share the same display
    // name and the text could not tell them apart.
    item->setData(Qt::UserRole, QString::fromStdString(entry));
  }
  if (list->count() > 0) list->setCurrentRow(0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(list);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return std::nullopt;
  return list->currentItem()->data(Qt::UserRole).toString().toStdString();
}

}  // namespace

// Builds one list in order of preference. The set holds the paths already taken, so an application
// that handles both the file's type and a parent type, and is also installed, appears once, at its
// earliest place.
std::vector<std::string> OpenWithCandidates(const std::string& file) {
  std::vector<std::string> result;
  std::set<std::string> seen;
  for (const std::string& type : MimeTypesOf(file)) {
    for (const std::string& id : FindApplicationsForMimeType(type)) {
      if (auto path = FindDesktopFile(id); path && seen.insert(*path).second)
        result.push_back(*path);
    }
  }
  for (const std::string& path : InstalledApplicationFiles())
    if (seen.insert(path).second) result.push_back(path);
  return result;
}

void SetOpenWithChooser(OpenWithChooser chooser) {
  Chooser() = std::move(chooser);
}

bool ShellOpenFile(const std::string& file, const std::string&, const std::string&) {
  WaitCursor wait;
  // The association of the file's own type; a program for a type it merely derives from
  // (any file is bytes) is offered by the chooser, not started unasked.
  const auto apps = FindApplicationsForMimeType(MimeTypesOf(file).front());
  // Only the first associated application is tried. If its desktop file is not found, control
  // falls through to the chooser; if it is found but fails to launch, the result is false and no
  // chooser appears.
  if (!apps.empty()) {
    if (auto path = FindDesktopFile(apps.front())) return LaunchDesktopEntry(*path, {file});
  }
  // No association: the user picks a program.
  const auto candidates = OpenWithCandidates(file);
  const auto chosen = Chooser() ? Chooser()(nullptr, file, candidates)
                                : RunOpenWithDialog(nullptr, file, candidates);
  // A cancelled choice stops at the first operand, so nothing is launched and the result is false.
  return chosen && LaunchDesktopEntry(*chosen, {file});
}

// Only kinds 1 and 12 pass `data` on; the other kinds ignore it.
void HelpRequestCallback(QWidget* window, int kind, std::uintptr_t data) {
  switch (kind) {
    case 0:
      return;
    case 1:
      ui::HtmlHelp(window, HelpFile(), ui::HH_HELP_CONTEXT, data);
      return;
    case 11:
      ui::HtmlHelp(window, HelpFile(), kHelpDisplayToc, 0);
      return;
    case 12:
      ui::HtmlHelp(window, HelpFile(), ui::HH_TP_HELP_WM_HELP, data);
      return;
    default:
      ui::HtmlHelp(window, HelpFile(), ui::HH_DISPLAY_TOPIC, 0);
      return;
  }
}

void SetHelpFileName(const std::string& name) {
  HelpFile() = name;
}

bool IsWindowsXPOrLater() {
  return true;
}
bool IsWindows2000() {
  return false;
}

// What `*list` held before is overwritten without being freed, so callers pass a pointer that owns
// nothing. The documents folder is tried only when the pictures folder yields no list.
bool GetMyPicturesPidl(LPITEMIDLIST* list) {
  if (!list) return false;
  *list = PathToPidl(platform::GetUserFolder(platform::UserFolder::kPictures));
  if (!*list) *list = PathToPidl(platform::GetUserFolder(platform::UserFolder::kDocuments));
  return *list != nullptr;
}

bool SaveStreamToFile(QIODevice* stream, const std::string& path) {
  if (!stream || !stream->isReadable()) return false;
  // The temporary file sits in the target's own folder because rename cannot move a file across
  // file systems. mkstemp replaces the six X characters in place, hence the writable,
  // NUL-terminated copy below.
  const std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = true;
  std::vector<char> buffer(65536);
  for (;;) {
    const qint64 got = stream->read(buffer.data(), qint64(buffer.size()));
    if (got < 0) {
      ok = false;  // a failed read must not leave a truncated file behind
      break;
    }
    if (got == 0) break;  // the end of the stream
    // write may accept fewer bytes than asked. With 65536 bytes read and 40000 accepted, the next
    // round writes the remaining 25536 from offset 40000.
    for (qint64 done = 0; done < got;) {
      const ssize_t n = ::write(fd, buffer.data() + done, std::size_t(got - done));
      if (n <= 0) {
        ok = false;
        break;
      }
      done += n;
    }
    if (!ok) break;
  }
  // The data is forced to disk before the rename, so that the final name does not come to refer to
  // contents that were never stored.
  if (ok && ::fsync(fd) != 0) ok = false;
  // Runs after a failure too, so the descriptor is not leaked. An error reported by close also
  // counts as a failed write.
  if (::close(fd) != 0) ok = false;
  if (ok) {
    // Keep the permissions an ordinary new file would get (mkstemp makes it private).
    ::chmod(name.data(), platform::NewFileMode());
    // rename swaps the new file in as one step, so a reader of `path` sees either the old contents
    // or the complete new ones.
    ok = ::rename(name.data(), path.c_str()) == 0;
  }
  // Reached for a failed read, write, sync, close or rename alike, so no temporary file is left
  // beside the target.
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace foundation

// ================================================================ the rest of the helpers

namespace foundation {
namespace {

constexpr const char* kDateFormatName = "PicoraSYSTEMTIME";

SYSTEMTIME FromQDateTime(const QDateTime& dt) {
  SYSTEMTIME st;
  st.wYear = WORD(dt.date().year());
  st.wMonth = WORD(dt.date().month());
  // Qt numbers the days from Monday = 1 to Sunday = 7, while SYSTEMTIME counts from Sunday = 0.
  // The remainder turns 7 into 0 and leaves 1 to 6 as they are.
  st.wDayOfWeek = WORD(dt.date().dayOfWeek() % 7);
  st.wDay = WORD(dt.date().day());
  st.wHour = WORD(dt.time().hour());
  st.wMinute = WORD(dt.time().minute());
  st.wSecond = WORD(dt.time().second());
  st.wMilliseconds = WORD(dt.time().msec());
  return st;
}

// A locale picture (d M y h H m s t) in Qt's date-time format ("AP" for the AM/PM marker).
QString QtPattern(const std::string& picture) {
  QString out;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    // A run of t's becomes a single marker, so "h:mm tt" turns into "h:mm AP". All other
    // characters are copied unchanged.
    if (picture[i] == 't') {
      while (i + 1 < picture.size() && picture[i + 1] == 't') ++i;
      out += QLatin1String("AP");
    } else {
      out += QChar(picture[i]);
    }
  }
  return out;
}

// The rename dialog: the new name, with OK only for a changed one.
class RenameDialog : public ui::Dialog {
 public:
  // Keeps a reference to the caller's string, which must outlive the dialog. The string serves as
  // the old name for comparison and is written only by an accepted OnOK.
  RenameDialog(ui::DialogTemplate t, QWidget* parent, std::string& name)
      : ui::Dialog(std::move(t), parent), name_(name) {}
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<RenameDialog>(ui::Dialog::BaseMap())
                                .Notify(kRenameEditId, ui::EN_CHANGE, &RenameDialog::OnNameChange);
    return map;
  }

 protected:
  bool OnInitDialog() override {
    ui::Dialog::OnInitDialog();
    CenterWindowOnParent(this);
    if (auto* edit = GetDlgItem<ui::Edit>(kRenameEditId)) edit->LimitText(259);
    SetDlgItemText(kRenameEditId, name_);
    // Disabled after the text is set, because the name shown at the start equals the old one.
    if (QWidget* ok = GetDlgItem(ui::IDOK)) ok->setEnabled(false);
    return true;
  }
  void OnOK() override {
    // An invalid name leaves the dialog open with the typed text and the caller's string
    // untouched, so the user can correct it.
    const std::string text = GetDlgItemText(kRenameEditId);
    if (!ValidateFileName(GetSafeHwnd(), text)) return;  // it shows why
    name_ = text;
    EndDialog(ui::IDOK);
  }
  void OnCancel() override { EndDialog(0); }

 private:
  void OnNameChange() {
    // The comparison is exact: a change of case alone enables OK, and typing the old name back
    // disables it again.
    if (QWidget* ok = GetDlgItem(ui::IDOK)) ok->setEnabled(GetDlgItemText(kRenameEditId) != name_);
  }
  std::string& name_;
};

ui::DialogTemplate RenameTemplate() {
  using namespace ui::tpl;
  return Template(kRenameDialogId, "檔案更名")
      .Font(ui::kShellDialogFace, 8)
      .MinWidth(40)
      .Row(Edit(kRenameEditId).Chars(40))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

// Refuses an invalid date before touching the clipboard, so the earlier contents stay.
bool CopyDateToClipboard(QWidget*, const SYSTEMTIME& date) {
  if (!IsValidSystemDate(date)) return false;
  auto* data = new QMimeData;
  static_assert(sizeof(SYSTEMTIME) == 16, "the private block is the 16-byte record");
  // The record is stored as raw memory, and PasteDateFromClipboard accepts it only at exactly this
  // size. Changing the layout of SYSTEMTIME would break the exchange between running programs.
  ui::SetFormatData(*data, ui::RegisterClipboardFormat(kDateFormatName),
                    QByteArray(reinterpret_cast<const char*>(&date), sizeof date));
  data->setText(QString::fromStdString(FormatDateTime(date, true, true)));
  ui::SetClipboardData(data);
  return true;
}

bool PasteDateFromClipboard(QWidget*, SYSTEMTIME& date) {
  // Cleared first, so that the early returns for a missing clipboard or one without text do not
  // leave the caller's old date in place.
  date = SYSTEMTIME{};
  const QMimeData* data = ui::GetClipboardData();
  if (!data) return false;
  const UINT format = ui::RegisterClipboardFormat(kDateFormatName);
  if (ui::HasFormat(*data, format)) {
    // Another program may put anything under the name: only a whole valid record counts.
    const QByteArray block = ui::GetFormatData(*data, format);
    if (block.size() == qsizetype(sizeof(SYSTEMTIME))) {
      SYSTEMTIME candidate;
      // Copied into a local rather than read through a cast pointer, since the byte array does not
      // promise the alignment of SYSTEMTIME. The caller's date changes only once the copy has
      // passed the check.
      std::memcpy(&candidate, block.constData(), sizeof candidate);
      if (IsValidSystemDate(candidate)) {
        date = candidate;
        return true;
      }
    }
  }
  if (!data->hasText()) return false;
  // Limits the parsing to the first 256 characters, as the clipboard may hold a text of any
  // length.
  const std::string text = data->text().left(256).toStdString();
  if (!ParseDateTimeText(text, date)) {
    date = SYSTEMTIME{};
    return false;
  }
  return IsValidSystemDate(date);
}

// Tries the forms in turn and stops at the first valid one: the user's own date and time pattern,
// Qt's short locale format, the date alone, then ISO 8601. `date` is written only on success.
bool ParseDateTimeText(const std::string& text, SYSTEMTIME& date) {
  const QString s = QString::fromStdString(text).trimmed();
  QDateTime dt = QDateTime::fromString(s, QtPattern(GetLocaleDateTimePattern(true, true)));
  if (!dt.isValid()) dt = QLocale().toDateTime(s, QLocale::ShortFormat);
  if (!dt.isValid()) {
    const QDate d = QDate::fromString(s, QtPattern(GetLocaleDateTimePattern(true, false)));
    // A date without a time is taken as midnight.
    if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
  }
  if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
  if (!dt.isValid()) return false;
  date = FromQDateTime(dt);
  return true;
}

// An empty or inverted rectangle draws nothing and returns false. GradientFill receives the
// direction with the opposite sense, hence the negation.
bool FillGradientRect(QPainter& dc, const RECT& rc, COLORREF first, COLORREF second,
                      bool horizontal) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
  ui::GradientFill(dc, rc, first, second, !horizontal);
  return true;
}

bool EnableComboAutoComplete(ui::ComboBox* combo, DWORD flags) {
  if (!combo || !combo->isEditable()) return false;
  // The model and the completer are children of the combo box, so they are destroyed with it and
  // need no other owner.
  auto* model = new QFileSystemModel(combo);
  if (flags & SHACF_FILESYS_DIRS)
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setRootPath(QString());
  auto* completer = new QCompleter(model, combo);
  // Paths here are case-sensitive, so "Doc" completes to "Documents" but not to "documents".
  completer->setCaseSensitivity(Qt::CaseSensitive);
  combo->setCompleter(completer);
  return true;
}

void UpdateMenuCommandUI(QMenu* menu, QWidget* target) {
  if (!menu) return;
  // Works on a copy of the action list, so removing an action from the menu does not disturb the
  // loop.
  const QList<QAction*> actions = menu->actions();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    QAction* action = *it;
    const UINT id = ui::CommandOf(action);
    // Separators, sub-menus and items without a command id have no update handler to ask, so they
    // stay in the menu.
    if (action->isSeparator() || action->menu() || id == 0) continue;
    ui::CmdUI cmd(id);
    cmd.DoUpdate(target, true);
    action->setEnabled(cmd.IsEnabled());
    if (!cmd.IsEnabled()) {
      menu->removeAction(action);
      // Only an action owned by this menu is deleted. One that belongs to another object may still
      // be in use elsewhere and is merely taken out. The deletion is deferred to the event loop.
      if (action->parent() == menu) action->deleteLater();
    }
  }
}

int RunRenameDialog(QWidget* parent, std::string& name) {
  // The template is registered on first use; later calls find it and go straight to the dialog.
  if (!ui::FindDialogTemplate(kRenameDialogId))
    ui::RegisterDialogTemplate(kRenameDialogId, RenameTemplate);
  return DialogBoxWithFont(kRenameDialogId, parent, [&name](ui::DialogTemplate t, QWidget* p) {
    return std::make_unique<RenameDialog>(std::move(t), p, name);
  });
}

// Passes its arguments on unchanged; the fixed false is the one thing this wrapper decides.
bool SaveMruList(ui::ComboBox* combo, bool addCurrent, int itemLimit, int byteLimit,
                 const std::string& key, const std::string& value) {
  return SaveHistory(combo, addCurrent, itemLimit, byteLimit, false, key, value);
}

}  // namespace foundation
