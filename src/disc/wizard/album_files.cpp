// Writing the album's carried files and the autorun texts into the staging folder.
#include "disc/wizard/album_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "disc/wizard/album_data.h"

namespace disc {

// Copies the album's pages, scripts and launcher out of Qt resources and writes generated text,
// all through one helper that opens, fills and closes a file. Resource targets are created
// exclusively, so an existing file makes the write fail, while text targets are truncated and
// replaced. WriteAlbumPages needs the album folder to exist already and makes only the data folder
// inside it.
const char* const kAlbumFolderName = "Slide show";
const char* const kAlbumDataFolderName = "Data";
const char* const kAlbumDataFileName = "data.js";

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A short write is normal: after 300 of 1000 bytes the loop goes on at offset 300 with 700
    // left.
    data += written;
    size -= std::size_t(written);
  }
  return true;
}

// Writes `size` bytes to `path` opened with `flags`; a file left half-written is removed.
bool WriteFile(const std::string& path, int flags, const char* data, std::size_t size) {
  const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0644);
  // A failed open returns before the unlink below, so with O_EXCL a file that was already there is
  // not removed.
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data, size);
  // Some file systems report a write error only at close, so its result counts too.
  const bool closed = ::close(fd) == 0;
  if (!ok || !closed) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  struct stat info {};
  // An existing folder counts as success, a plain file of that name does not.
  return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

const std::vector<std::string>& AlbumDataFiles() {
  static const std::vector<std::string> files = {
      "thumbs.htm",      "page.htm",        "theme.js",        "common.js",
      "thumbs.css",      "page.css",        "bg-tile.jpg",     "masthead.jpg",
      "home-button.gif", "next-button.gif", "play-button.gif", "previous-button.gif",
      "stop-button.gif"};
  return files;
}

bool WriteResourceToFile(const std::string& resource, const std::string& target) {
  QFile file(QString::fromStdString(resource));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // readAll reports no error of its own, so a short read shows only in the size.
  if (bytes.size() != file.size()) return false;
  return WriteFile(target, O_CREAT | O_EXCL, bytes.constData(), std::size_t(bytes.size()));
}

bool WriteAlbumPages(const std::string& albumFolder) {
  if (!WriteResourceToFile(":/album/index.htm", albumFolder + "/index.htm")) return false;
  const std::string data = albumFolder + "/" + kAlbumDataFolderName;
  if (!MakeFolder(data)) return false;
  for (const std::string& name : AlbumDataFiles()) {
    if (!WriteResourceToFile(":/album/" + name, data + "/" + name)) return false;
  }
  return true;
}

bool WriteLauncher(const std::string& folder) {
  return WriteResourceToFile(std::string(":/launcher/") + kLauncherFileName,
                             folder + "/" + kLauncherFileName);
}

bool WriteTextFile(const std::string& path, std::string_view text) {
  return WriteFile(path, O_CREAT | O_TRUNC, text.data(), text.size());
}

}  // namespace disc
