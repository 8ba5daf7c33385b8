/*
 * Runs the folder, file and colour dialogs and applies the program's own rules to whatever was
 * chosen. Each entry point first looks for a hook of its kind and shows the Qt dialog only when
 * none is set; both ways yield the same answer, which then passes through the same code. For files
 * that code is a loop: ask, normalise and check the paths, and ask again when one is refused, so
 * the stored paths have passed the checks the flags ask for. The hooks and the default custom
 * colours are process-wide state.
 */
#include "ui/common_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QTranslator>

#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace ui {
namespace {

// One slot for each hook type, made on first use. The three hook types have different signatures,
// so the dialogs never share a slot.
template <class Hook>
Hook& HookOf() {
  static Hook hook;
  return hook;
}

// Hands back the hook it displaces, so a caller can put it back later; an empty hook brings the
// real dialog back.
template <class Hook>
Hook Replace(Hook hook) {
  Hook old = std::move(HookOf<Hook>());
  HookOf<Hook>() = std::move(hook);
  return old;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string Text(UINT id, const std::string& arg) {
  return Q(resources::LoadString(id)).arg(Q(arg)).toStdString();
}

// A pattern that matches without case, as the filters of the program expect ("*.jpg"
// also lists "PHOTO.JPG"); "*.*" means every file.
QString CaseFreePattern(const std::string& pattern) {
  // As a Qt wildcard "*.*" asks for a dot in the name, which would hide files such as "README".
  if (pattern == "*.*") return "*";
  QString out;
  for (const QChar c : Q(pattern)) {
    // "*.mp4" becomes "*.[mM][pP]4": digits, signs and letters without case go through as they
    // are.
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
    else
      out += c;
  }
  return out;
}

// Gives one Qt filter for each entry and keeps their order, since ShowFileDialog turns positions
// in this list into filterIndex and back.
QStringList QtFilters(const std::vector<FileFilter>& filters) {
  QStringList out;
  for (const auto& f : filters) {
    QStringList patterns;
    for (const auto& p : f.patterns) patterns << CaseFreePattern(p);
    // Qt reads the patterns from the last parenthesised group and, with the details
    // hidden, shows only the name before it.
    out << Q(f.name) + " (" + patterns.join(' ') + ")";
  }
  return out;
}

// Asked before the dialog is shown and again in DoModal once it is accepted, so OFN_READONLY is
// rewritten only when the box was called for.
bool ShowsCheckBox(const FileDialogRequest& r) {
  return !r.checkBoxText.empty() && !(r.flags & OFN_HIDEREADONLY);
}

// The read-only box under the caller's text, in a row of its own below the dialog's fields
// (the desktop's own dialog has no room for it: the dialog is Qt's).
QCheckBox* AddCheckBox(QFileDialog& dialog, const FileDialogRequest& r) {
  // Must come before layout() is read: the desktop's dialog has no Qt layout to add a row to.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  // Without a grid the dialog goes on with no box, and the answer reports it as unchecked.
  if (!grid) return nullptr;
  auto* box = new QCheckBox(Q(r.checkBoxText), &dialog);
  box->setChecked((r.flags & OFN_READONLY) != 0);
  grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

FileDialogAnswer ShowFileDialog(const FileDialogRequest& r) {
  QFileDialog dialog(r.owner, Q(r.title));
  dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (r.open)
    dialog.setFileMode((r.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                       : (r.flags & OFN_FILEMUSTEXIST)  ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
  // Our own checks (overwrite, must exist) follow the choice, the same for hooked answers.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  if (!r.initialFolder.empty()) dialog.setDirectory(Q(r.initialFolder));
  if (!r.defaultExt.empty()) dialog.setDefaultSuffix(Q(r.defaultExt));
  const QStringList filters = QtFilters(r.filters);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filterIndex counts from 1 and may be out of range: with three filters, 0 selects the first
    // and 7 the third.
    const int index = std::clamp(r.filterIndex, 1, int(filters.size())) - 1;
    dialog.selectNameFilter(filters[index]);
  }
  if (!r.fileName.empty()) dialog.selectFile(Q(r.fileName));
  QCheckBox* box = ShowsCheckBox(r) ? AddCheckBox(dialog, r) : nullptr;
  if (r.extend) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    r.extend(dialog);
  }
  FileDialogAnswer answer;
  if (dialog.exec() != QDialog::Accepted) return answer;
  answer.result = IDOK;
  answer.checkBoxChecked = box && box->isChecked();
  for (const QString& f : dialog.selectedFiles()) answer.paths.push_back(f.toStdString());
  // A filter that is not in the list gives -1 + 1 = 0, which DoModal reads as no change.
  answer.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return answer;
}

}  // namespace

// ---------------------------------------------------------------- folder picker

FolderPickerHook SetFolderPickerHook(FolderPickerHook hook) {
  return Replace(std::move(hook));
}

// An empty answer counts as Cancel, and chosen is written only on success.
bool BrowseForFolder(QWidget* owner, const std::string& title, const std::string& initialFolder,
                     std::string& chosen) {
  std::optional<std::string> answer;
  if (auto& hook = HookOf<FolderPickerHook>()) {
    answer = hook({owner, title, initialFolder});
  } else {
    const QString folder = QFileDialog::getExistingDirectory(owner, Q(title), Q(initialFolder),
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) answer = folder.toStdString();
  }
  if (!answer || answer->empty()) return false;
  // A relative answer is taken from initialFolder: "../b" from "/home/a" gives "/home/b".
  chosen = QDir::cleanPath(QDir(Q(initialFolder)).absoluteFilePath(Q(*answer))).toStdString();
  return true;
}

// ---------------------------------------------------------------- open and save

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : filter) {
    if (c == '|' || c == '\0') {
      if (part.empty()) break;  // "||" ends the list
      parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  std::vector<FileFilter> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f{parts[i], {}};
    for (const QString& p : Q(parts[i + 1]).split(';', Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      if (!t.isEmpty()) f.patterns.push_back(t.toStdString());
    }
    // A dropped pair takes no number, so filterIndex counts only the entries kept.
    if (!f.patterns.empty()) out.push_back(std::move(f));
  }
  return out;
}

FileDialogHook SetFileDialogHook(FileDialogHook hook) {
  return Replace(std::move(hook));
}

FileDialog::FileDialog(bool open, const std::string& defaultExt, const std::string& fileName,
                       DWORD flags, const std::string& filter, QWidget* parent) {
  request_.owner = parent;
  request_.open = open;
  request_.defaultExt = defaultExt;
  if (!request_.defaultExt.empty() && request_.defaultExt.front() == '.')
    request_.defaultExt.erase(0, 1);
  request_.fileName = fileName;
  request_.flags = flags;
  request_.filters = ParseFileFilter(filter);
}

// Rewrites the paths in place to their final absolute form and checks each in turn, stopping at
// the first refusal. The checks look at the name with its extension added: saving "photo" with
// default "jpg" asks about replacing "photo.jpg".
bool FileDialog::Acceptable(std::vector<std::string>& paths) const {
  const QDir base(Q(request_.initialFolder));
  for (std::string& path : paths) {
    QString p = QDir::cleanPath(base.absoluteFilePath(Q(path)));
    // A name typed without an extension gets the default one (an open dialog only
    // when the name as typed does not exist).
    if (!request_.defaultExt.empty() && QFileInfo(p).suffix().isEmpty() &&
        !(request_.open && QFileInfo::exists(p)))
      p += "." + Q(request_.defaultExt);
    path = p.toStdString();
    const QFileInfo info(p);
    if ((request_.flags & OFN_PATHMUSTEXIST) && !info.dir().exists()) {
      MessageBox(request_.owner, Text(kIdsPathNotFound, info.dir().path().toStdString()),
                 request_.title, MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if (request_.open && (request_.flags & OFN_FILEMUSTEXIST) && !info.isFile()) {
      MessageBox(request_.owner, Text(kIdsFileNotFound, path), request_.title,
                 MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if (!request_.open && (request_.flags & OFN_OVERWRITEPROMPT) && info.exists() &&
        MessageBox(request_.owner, Text(kIdsFileReplace, path), request_.title,
                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return false;
  }
  return !paths.empty();
}

int FileDialog::DoModal() {
  // Paths of an earlier run must not survive a Cancel.
  paths_.clear();
  for (;;) {
    auto& hook = HookOf<FileDialogHook>();
    FileDialogAnswer answer = hook ? hook(request_) : ShowFileDialog(request_);
    if (answer.result != IDOK || answer.paths.empty()) return IDCANCEL;
    if (!(request_.flags & OFN_ALLOWMULTISELECT)) answer.paths.resize(1);
    // Kept even when the paths are then refused, so the dialog comes back with the same filter.
    if (answer.filterIndex > 0) request_.filterIndex = answer.filterIndex;
    if (Acceptable(answer.paths)) {
      paths_ = std::move(answer.paths);
      // When no box was offered, OFN_READONLY stays as the caller set it.
      if (ShowsCheckBox(request_)) {
        request_.flags &= ~OFN_READONLY;
        if (answer.checkBoxChecked) request_.flags |= OFN_READONLY;
      }
      return IDOK;
    }
    // Refused: the dialog comes back with the name the user gave.
    request_.fileName = answer.paths.front();
  }
}

// Empty before the first OK and after a Cancel; the name getters below all work from this path.
std::string FileDialog::GetPathName() const {
  return paths_.empty() ? std::string() : paths_.front();
}
std::string FileDialog::GetFileName() const {
  return QFileInfo(Q(GetPathName())).fileName().toStdString();
}
// Only the last extension is cut: "a.b.jpg" gives "a.b", and GetFileExt gives "jpg".
std::string FileDialog::GetFileTitle() const {
  return QFileInfo(Q(GetPathName())).completeBaseName().toStdString();
}
std::string FileDialog::GetFileExt() const {
  return QFileInfo(Q(GetPathName())).suffix().toStdString();
}
std::string FileDialog::GetFolderPath() const {
  return paths_.empty() ? std::string() : QFileInfo(Q(GetPathName())).path().toStdString();
}

// ---------------------------------------------------------------- colour

ColorDialogHook SetColorDialogHook(ColorDialogHook hook) {
  return Replace(std::move(hook));
}

// All 16 start white; the set lasts as long as the process and is shared by every ColorDialog not
// given its own.
CustomColors& ColorDialog::GetSavedCustomColors() {
  static CustomColors colors = [] {
    CustomColors c;
    c.fill(RGB(255, 255, 255));
    return c;
  }();
  return colors;
}

ColorDialog::ColorDialog(COLORREF initial, DWORD flags, QWidget* parent)
    : parent_(parent), initial_(initial), flags_(flags), custom_(&GetSavedCustomColors()) {}

int ColorDialog::DoModal() {
  ColorDialogRequest request{parent_, (flags_ & CC_RGBINIT) ? initial_ : RGB(0, 0, 0), flags_,
                             *custom_};
  ColorDialogAnswer answer;
  if (auto& hook = HookOf<ColorDialogHook>()) {
    answer = hook(request);
  } else {
    // Qt keeps custom colours for the whole process, not per dialog, so they are loaded before the
    // dialog is built and read back after it closes.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(request.custom[i]));
    QColorDialog dialog(ToQColor(request.initial), parent_);
    answer.result = dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    answer.color = ToColorRef(dialog.selectedColor());
    for (int i = 0; i < 16; ++i) answer.custom[i] = ToColorRef(QColorDialog::customColor(i));
  }
  *custom_ = answer.custom;  // the user's custom colours are kept either way
  // On Cancel GetColor() keeps the value it had before.
  if (answer.result != IDOK) return IDCANCEL;
  // Drops the top byte and keeps the three colour bytes: 0x02336699 becomes 0x336699.
  color_ = answer.color & 0xFFFFFF;
  return IDOK;
}

bool InstallToolkitTranslations(QObject* owner) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool any = false;
  for (const char* name : {"qtbase_zh_TW", "qtmultimedia_zh_TW"}) {
    // Owned by owner from the start; one that fails to load or install is deleted at once.
    auto* translator = new QTranslator(owner);
    if (translator->load(QString::fromLatin1(name), folder) &&
        QCoreApplication::installTranslator(translator)) {
      any = true;
    } else {
      delete translator;
    }
  }
  return any;
}

}  // namespace ui
