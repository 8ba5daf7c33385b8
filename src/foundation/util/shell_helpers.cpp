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
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/util/desktop_entry.h"
#include "platform/regular_file.h"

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

// A shortcut larger than this is no shortcut: real ones hold a few hundred bytes.
constexpr std::size_t kMaxShortcutBytes = 64 * 1024;

// Reads a little-endian number of `bytes` bytes at `at`; false when the bytes are not there.
bool ReadLE(const std::string& b, std::size_t at, int bytes, std::uint32_t& out) {
  if (at > b.size() || b.size() - at < std::size_t(bytes)) return false;
  out = 0;
  for (int i = bytes - 1; i >= 0; --i) out = out << 8 | static_cast<unsigned char>(b[at + i]);
  return true;
}

// Whether a block of `size` bytes declared at `at` lies within the file.
bool Fits(const std::string& b, std::size_t at, std::uint64_t size) {
  return at <= b.size() && size <= b.size() - at;
}

// The location block: its declared size and the offsets and sizes inside it.
bool LocationFits(const std::string& b, std::size_t at, std::uint32_t& size) {
  std::uint32_t headerSize = 0, flags = 0, volume = 0, base = 0, network = 0, suffix = 0;
  if (!ReadLE(b, at, 4, size) || size < 28 || !Fits(b, at, size)) return false;
  const std::string block = b.substr(at, size);
  if (!ReadLE(block, 4, 4, headerSize) || !ReadLE(block, 8, 4, flags) ||
      !ReadLE(block, 12, 4, volume) || !ReadLE(block, 16, 4, base) ||
      !ReadLE(block, 20, 4, network) || !ReadLE(block, 24, 4, suffix))
    return false;
  if (headerSize > size || suffix >= size) return false;
  std::uint32_t inner = 0;
  if (flags & 1) {  // a volume and a local path
    if (!ReadLE(block, volume, 4, inner) || !Fits(block, volume, inner) || base >= size)
      return false;
  }
  if (flags & 2) {  // a network location
    if (!ReadLE(block, network, 4, inner) || !Fits(block, network, inner)) return false;
  }
  if (headerSize >= 0x24) {  // the Unicode forms of the paths
    std::uint32_t unicodeBase = 0, unicodeSuffix = 0;
    if (!ReadLE(block, 28, 4, unicodeBase) || !ReadLE(block, 32, 4, unicodeSuffix) ||
        ((flags & 1) && unicodeBase >= size) || unicodeSuffix >= size)
      return false;
  }
  return true;
}

// Whether every size a shortcut's blocks declare (the item list, the location, the strings,
// the extra blocks) fits within the bytes of the file. The library reading it trusts them,
// and a 97-byte file declaring a gigabyte made it ask for a gigabyte.
bool ShortcutSizesFit(const std::string& b) {
  std::uint32_t headerSize = 0, flags = 0, size = 0;
  if (!ReadLE(b, 0, 4, headerSize) || headerSize != 0x4C || !ReadLE(b, 20, 4, flags)) return false;
  std::size_t at = headerSize;
  if (flags & 0x1) {  // the item list
    if (!ReadLE(b, at, 2, size) || !Fits(b, at + 2, size)) return false;
    at += 2 + size;
  }
  if (flags & 0x2) {  // the location
    if (!LocationFits(b, at, size)) return false;
    at += size;
  }
  const int unit = (flags & 0x80) ? 2 : 1;
  for (const std::uint32_t text : {0x4u, 0x8u, 0x10u, 0x20u, 0x40u}) {
    if (!(flags & text)) continue;
    if (!ReadLE(b, at, 2, size) || !Fits(b, at + 2, std::uint64_t(size) * unit)) return false;
    at += 2 + std::size_t(size) * unit;
  }
  while (ReadLE(b, at, 4, size) && size >= 4) {  // extra blocks, up to the end block
    if (!Fits(b, at, size)) return false;
    at += size;
  }
  return true;
}

// Whether the shortcut is small and its blocks fit within it (read once, at most one byte
// past the limit, however the file may grow meanwhile).
bool ShortcutLooksSound(const std::string& path) {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  if (!platform::IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(kMaxShortcutBytes + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  return bytes.size() <= kMaxShortcutBytes && ShortcutSizesFit(bytes);
}

// The target of a ".lnk" link: its relative path taken against the link's folder. An
// absolute target names a path of another system and has no meaning here.
std::optional<std::string> ReadLnkFile(const std::string& path) {
  if (!ShortcutLooksSound(path)) return std::nullopt;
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

// A Type=Link desktop entry: a file URL as a local path, other URLs as they are.
void ReadDesktopLink(const std::string& path, std::optional<std::string>& local,
                     std::optional<std::string>& url) {
  DesktopEntry entry;
  if (!entry.Load(path) || entry.GetString("Type") != "Link") return;
  if (auto u = entry.GetString("URL")) {
    const QUrl parsed(QString::fromStdString(*u));
    if (parsed.isLocalFile())
      local = parsed.toLocalFile().toStdString();
    else
      url = *u;
  }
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
    ReadDesktopLink(shortcutPath, local, url);
  } else if (EndsWith(shortcutPath, ".lnk") || EndsWith(shortcutPath, ".LNK")) {
    // Links made here are desktop entries under the ".lnk" name; others come from elsewhere.
    local = ReadLnkFile(shortcutPath);
    if (!local) ReadDesktopLink(shortcutPath, local, url);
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
