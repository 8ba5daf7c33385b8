#include "foundation/util/shell_helpers.h"

#include <liblnk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/util/desktop_entry.h"

namespace foundation {
namespace {

FolderPickerHook& PickerHook() {
  static FolderPickerHook hook;
  return hook;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), s.rbegin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// The URL of an Internet shortcut file: the URL key of its [InternetShortcut] section.
std::optional<std::string> ReadUrlFile(const std::string& path) {
  DesktopEntry file;
  if (!file.Load(path)) return std::nullopt;
  auto url = file.GetRaw("URL", "InternetShortcut");
  if (!url || url->empty()) return std::nullopt;
  return url;
}

// The target of a ".lnk" link: its relative path taken against the link's folder. An
// absolute target names a path of another system and has no meaning here.
std::optional<std::string> ReadLnkFile(const std::string& path) {
  liblnk_file_t* file = nullptr;
  liblnk_error_t* error = nullptr;
  std::optional<std::string> target;
  if (liblnk_file_initialize(&file, &error) == 1 &&
      liblnk_file_open(file, path.c_str(), LIBLNK_OPEN_READ, &error) == 1) {
    size_t size = 0;
    // The library bounds the size by the bytes of the link; 0 means no relative path.
    if (liblnk_file_get_utf8_relative_path_size(file, &size, &error) == 1 && size > 1 &&
        size <= 32768) {
      std::vector<uint8_t> text(size);
      if (liblnk_file_get_utf8_relative_path(file, text.data(), size, &error) == 1) {
        std::string relative(reinterpret_cast<const char*>(text.data()));
        std::replace(relative.begin(), relative.end(), '\\', '/');
        if (!relative.empty() && relative.front() != '/') {
          const std::filesystem::path folder = std::filesystem::path(path).parent_path();
          target = (folder / relative).lexically_normal().string();
        }
      }
    }
    liblnk_file_close(file, &error);
  }
  if (error) liblnk_error_free(&error);
  if (file) liblnk_file_free(&file, nullptr);
  return target;
}

std::optional<std::string> PickFolder(QWidget* owner, const std::string& start,
                                      const std::string& title, bool allowNewFolder) {
  if (PickerHook()) return PickerHook()(start);
  QFileDialog dialog(owner, QString::fromStdString(title), QString::fromStdString(start));
  dialog.setFileMode(QFileDialog::Directory);
  QFileDialog::Options options = QFileDialog::ShowDirsOnly;
  if (!allowNewFolder) options |= QFileDialog::ReadOnly;  // no "new folder" button
  dialog.setOptions(options);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

HRESULT CreateShellLink(LPCITEMIDLIST list, const std::string& shortcutPath,
                        const char* description) {
  const auto target = PidlToPath(list);
  if (!target) return E_INVALIDARG;
  DesktopEntry entry;
  entry.SetString("Type", "Link");
  const std::string name = std::filesystem::path(*target).filename().string();
  entry.SetString("Name", name.empty() ? *target : name);
  entry.SetString("URL", QUrl::fromLocalFile(QString::fromStdString(*target))
                             .toString(QUrl::FullyEncoded)
                             .toStdString());
  if (description) entry.SetString("Comment", description);
  return entry.Save(shortcutPath) ? S_OK : E_FAIL;
}

HRESULT CreateShellLinkFromPath(const std::string& target, const std::string& shortcutPath,
                                const char* description) {
  std::unique_ptr<ITEMIDLIST, PidlDeleter> list(PathToPidl(target));
  if (!list) return E_FAIL;
  return CreateShellLink(list.get(), shortcutPath, description);
}

HRESULT ResolveShortcut(QWidget*, const std::string& shortcutPath, std::string* target, DWORD,
                        bool resolve, bool acceptInternetShortcuts, LPITEMIDLIST* list) {
  if (target) target->clear();
  if (list) *list = nullptr;
  std::optional<std::string> local;
  std::optional<std::string> url;
  std::error_code ec;
  namespace fs = std::filesystem;
  if (fs::is_symlink(shortcutPath, ec)) {
    fs::path link = fs::read_symlink(shortcutPath, ec);
    if (!ec) {
      if (link.is_relative()) link = fs::path(shortcutPath).parent_path() / link;
      local = link.lexically_normal().string();
    }
  } else if (EndsWith(shortcutPath, ".desktop")) {
    DesktopEntry entry;
    if (entry.Load(shortcutPath) && entry.GetString("Type") == "Link") {
      if (auto u = entry.GetString("URL")) {
        const QUrl parsed(QString::fromStdString(*u));
        if (parsed.isLocalFile())
          local = parsed.toLocalFile().toStdString();
        else
          url = *u;
      }
    }
  } else if (EndsWith(shortcutPath, ".lnk") || EndsWith(shortcutPath, ".LNK")) {
    local = ReadLnkFile(shortcutPath);
  } else if (acceptInternetShortcuts && EndsWith(shortcutPath, ".url")) {
    url = ReadUrlFile(shortcutPath);
  }
  if (local) {
    if (resolve && !fs::exists(*local, ec)) return E_FAIL;
    if (target) *target = *local;
    if (list) *list = PathToPidl(*local);
    return S_OK;
  }
  if (url && acceptInternetShortcuts) {
    if (target) *target = *url;
    return S_OK;
  }
  return E_FAIL;
}

std::string NearestExistingFolder(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  while (!p.empty()) {
    if (IsFolder(p)) return p;
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) return {};
    p = slash == 0 ? std::string("/") : p.substr(0, slash);
    if (p == "/" && !IsFolder(p)) return {};
  }
  return {};
}

bool BrowseForFolder(QWidget* owner, std::string& path, const std::string& title,
                     bool allowNewFolder) {
  const std::string start = path.empty() ? std::string() : NearestExistingFolder(path);
  const auto chosen = PickFolder(owner, start, title, allowNewFolder);
  // Only file-system folders can be chosen.
  if (!chosen || !IsFolder(*chosen)) return false;
  path = *chosen;
  return true;
}

bool BrowseForFolderPidl(QWidget* owner, const std::string& title, LPCITEMIDLIST start,
                         LPITEMIDLIST* result, bool allowNewFolder) {
  if (result) *result = nullptr;
  std::string path = PidlToPath(start).value_or("");
  if (!BrowseForFolder(owner, path, title, allowNewFolder)) return false;
  LPITEMIDLIST chosen = PathToPidl(path);
  if (!chosen) return false;
  if (result)
    *result = chosen;
  else
    ShellFree(chosen);
  return true;
}

void SetFolderPickerHook(FolderPickerHook hook) {
  PickerHook() = std::move(hook);
}

QIcon ExtractFileIcon(const std::string& file, int index, bool) {
  if (index != 0) return {};
  if (EndsWith(file, ".desktop")) {
    DesktopEntry entry;
    if (entry.Load(file)) {
      if (auto icon = entry.GetString("Icon"); icon && !icon->empty()) {
        const QString name = QString::fromStdString(*icon);
        QIcon found = name.startsWith('/') ? QIcon(name) : QIcon::fromTheme(name);
        if (!found.isNull()) return found;
      }
    }
  }
  if (!QFileInfo::exists(QString::fromStdString(file))) return {};
  QFileIconProvider provider;
  return provider.icon(QFileInfo(QString::fromStdString(file)));
}

int GetSystemIconSize(bool small) {
  return small ? 16 : 32;
}

}  // namespace foundation
