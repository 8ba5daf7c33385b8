#include "foundation/util/ui_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QIODevice>
#include <QListWidget>
#include <QMimeDatabase>
#include <QVBoxLayout>
#include <filesystem>
#include <set>

#include "foundation/util/desktop_entry.h"
#include "platform/folders.h"
#include "ui/help.h"

namespace foundation {
namespace {

constexpr UINT kHelpDisplayToc = 0x0001;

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
  WaitCursor() {
    if (qApp) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (qApp) QApplication::restoreOverrideCursor();
  }
};

std::vector<std::string> MimeTypesOf(const std::string& file) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file));
  std::vector<std::string> names{type.name().toStdString()};
  for (const QString& parent : type.allAncestors()) names.push_back(parent.toStdString());
  return names;
}

std::string EntryName(const std::string& path) {
  DesktopEntry entry;
  if (!entry.Load(path)) return path;
  return entry.GetLocaleString("Name", QLocale().name().toStdString()).value_or(path);
}

std::optional<std::string> RunOpenWithDialog(QWidget* owner, const std::string& file,
                                             const std::vector<std::string>& entries) {
  QDialog dialog(owner);
  dialog.setWindowTitle(QString::fromStdString(std::filesystem::path(file).filename().string()));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  for (const std::string& entry : entries) {
    auto* item = new QListWidgetItem(QString::fromStdString(EntryName(entry)), list);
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

std::vector<std::string> OpenWithCandidates(const std::string& file) {
  std::vector<std::string> result;
  std::set<std::string> seen;
  for (const std::string& type : MimeTypesOf(file)) {
    for (const std::string& id : FindApplicationsForMimeType(type)) {
      if (auto path = FindDesktopFile(id); path && seen.insert(*path).second)
        result.push_back(*path);
    }
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string& folder : ApplicationFolders()) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string path = it->path().string();
      if (it->path().extension() != ".desktop" || seen.count(path)) continue;
      DesktopEntry entry;
      if (!entry.Load(path) || entry.GetString("Type") != "Application" ||
          entry.GetBool("NoDisplay") || entry.GetBool("Hidden") || !entry.GetRaw("Exec"))
        continue;
      seen.insert(path);
      result.push_back(path);
    }
  }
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
  if (!apps.empty()) {
    if (auto path = FindDesktopFile(apps.front())) return LaunchDesktopEntry(*path, {file});
  }
  // No association: the user picks a program.
  const auto candidates = OpenWithCandidates(file);
  const auto chosen = Chooser() ? Chooser()(nullptr, file, candidates)
                                : RunOpenWithDialog(nullptr, file, candidates);
  return chosen && LaunchDesktopEntry(*chosen, {file});
}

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

bool GetMyPicturesPidl(LPITEMIDLIST* list) {
  if (!list) return false;
  *list = PathToPidl(platform::GetUserFolder(platform::UserFolder::kPictures));
  if (!*list) *list = PathToPidl(platform::GetUserFolder(platform::UserFolder::kDocuments));
  return *list != nullptr;
}

bool SaveStreamToFile(QIODevice* stream, const std::string& path) {
  if (!stream || !stream->isReadable()) return false;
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
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) {
    // Keep the permissions an ordinary new file would get (mkstemp makes it private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name.data(), 0666 & ~mask);
    ok = ::rename(name.data(), path.c_str()) == 0;
  }
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace foundation
