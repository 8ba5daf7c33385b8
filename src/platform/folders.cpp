/*
 * Works out the folders and temporary files the program uses from environment variables, falling
 * back to the user's home folder. A variable that is set but empty counts as unset. Folders of the
 * program's own that must exist go through EnsurePrivateFolder. MakeTempFile builds on one
 * per-user root, which GetTempPath keeps for the whole process and checks again on each call. Of
 * these functions only the two that make temporary files set the last error; the others show a
 * failure, if at all, in what they return.
 */
#include "platform/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/datetime.h"
#include "platform/last_error.h"
#include "platform/state_folder.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

// HOME wins over the password database, so changing it moves the paths derived from here. The
// getpwuid record lives in storage of the C library, so the name is copied out at once. The result
// is never empty, as "/" is the last resort.
std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home.empty() ? std::string("/") : home;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  const std::filesystem::path p(path);
  // mkdir makes a single level and fails with ENOENT when a parent is missing, so the parents come
  // first, with the default mode. Only the last folder gets 0700.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  // EEXIST is accepted because another process may have made the folder since the check above. The
  // name may also be a plain file, so the next line tests for a folder again.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(path, ec);
}

std::string ConfigFolder() {
  std::string folder = Env("PICORA_CONFIG_DIR");
  if (folder.empty()) {
    std::string base = Env("XDG_CONFIG_HOME");
    if (base.empty()) base = HomeFolder() + "/.config";
    folder = base + "/picora";
  }
  EnsurePrivateFolder(folder);
  return folder;
}

std::string DataFolder() {
  std::string base = Env("XDG_DATA_HOME");
  // The XDG base directory rules require absolute paths, so a relative value is ignored like an
  // unset one. The empty test must come first because front() needs a character.
  if (base.empty() || base.front() != '/') base = HomeFolder() + "/.local/share";
  return base + "/picora";
}

std::string CacheFolder() {
  std::string base = Env("XDG_CACHE_HOME");
  if (base.empty() || base.front() != '/') base = HomeFolder() + "/.cache";
  const std::string folder = base + "/picora";
  EnsurePrivateFolder(folder);
  return folder;
}

std::string StateFolder() {
  std::string base = Env("XDG_STATE_HOME");
  if (base.empty() || base.front() != '/') base = HomeFolder() + "/.local/state";
  const std::string folder = base + "/picora";
  EnsurePrivateFolder(folder);
  return folder;
}

std::string RuntimeFolder() {
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  if (runtime.empty()) return ConfigFolder();
  const std::string folder = runtime + "/picora";
  // When the runtime folder cannot be made, the configuration folder takes its place. Processes
  // meet at the same lock files only if they arrive at the same folder here.
  return EnsurePrivateFolder(folder) ? folder : ConfigFolder();
}

}  // namespace platform

namespace platform {
namespace {

bool IsPrivateFolder(const std::string& path) {
  struct stat st;
  // lstat examines the name itself, so a link fails S_ISDIR even when its target is a folder. The
  // permission bits must be exactly 0700; 0755 and 0500 both fail.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 0777) == 0700;
}

std::string MakeTempRoot() {
  std::string base = Env("TMPDIR");
  if (base.empty()) base = "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string mine = base + "/picora-" + std::to_string(::getuid());
  // errno has a meaning only when mkdir failed. The check below also runs after a success, since a
  // strict umask can take bits away from 0700.
  if (::mkdir(mine.c_str(), 0700) == 0 || errno == EEXIST) {
    if (IsPrivateFolder(mine)) return mine;
  }
  // The usual name belongs to someone else or is not private: take a fresh one.
  std::string pattern = mine + "-XXXXXX";
  // mkdtemp replaces the six X in place, so `pattern` then holds the name of the folder it made.
  if (::mkdtemp(pattern.data())) return pattern;
  return mine;  // nothing better; callers' file creation will report the failure
}

}  // namespace

// The lock covers both the check and the making, so two threads that find the folder gone do not
// each make one.
std::string GetTempPath() {
  static std::mutex lock;
  static std::string cached;
  std::lock_guard guard(lock);
  // Made again when it was removed meanwhile (a cleaner may empty /tmp).
  if (cached.empty() || !IsPrivateFolder(cached)) cached = MakeTempRoot();
  return cached + "/";
}

UINT GetTempFileName(const std::string& folder, std::string_view prefix, UINT unique,
                     std::string* result) {
  if (!result) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base = folder;
  if (base.empty() || base.back() != '/') base += '/';
  // Folder "/a", prefix "photo" and number 255 give "/a/phoFF.tmp".
  base += std::string(prefix.substr(0, 3));
  auto nameOf = [&](UINT n) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", n);
    return base + hex + ".tmp";
  };
  if (unique != 0) {
    *result = nameOf(unique);
    return unique;
  }
  // Start somewhere different each time so that a folder full of names is not probed from 1.
  UINT n = UINT(GetTickCount64() % 0xFFFF) + 1;
  // The numbers run from 1 to 65535 and wrap: 65534 leads to 65535, and 65535 % 65535 + 1 leads
  // back to 1. With 65535 tries each number is tested once, wherever the start was.
  for (UINT tries = 0; tries < 0xFFFF; ++tries, n = n % 0xFFFF + 1) {
    const std::string name = nameOf(n);
    // O_EXCL makes the test for a free name and its creation one step, so two callers cannot both
    // get the same file.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      *result = name;
      return n;
    }
    // Only a taken name is worth another try; a missing folder or a refused access would fail for
    // the next number too.
    if (errno != EEXIST) {
      const int err = errno;
      // With O_CREAT, ENOENT means that the folder is missing, not the file, so it is not left to
      // ErrorFromErrno, which would report a missing file.
      SetLastError(err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err), err);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

std::string MakeTempFile(std::string_view prefix, std::string_view suffix) {
  std::string name = GetTempPath();
  name.append(prefix).append("XXXXXX").append(suffix);
  // mkstemps expects the six X directly before the suffix and needs the suffix length to find
  // them. It writes the chosen letters into `name`.
  const int fd = ::mkstemps(name.data(), int(suffix.size()));
  if (fd < 0) {
    SetLastErrorFromErrno();
    return {};
  }
  ::close(fd);
  return name;
}

std::string GetProgramPath() {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

std::string GetProgramFolder() {
  const std::string path = GetProgramPath();
  // "/usr/bin/x" gives "/usr/bin", and "/x" gives "/" rather than an empty string. An empty
  // program path has no slash and stays empty.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string()
         : slash == 0               ? std::string("/")
                                    : path.substr(0, slash);
}

namespace {

// Reads NAME="value" from user-dirs.dirs, with $HOME expanded.
std::string FromUserDirsFile(const char* name) {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = HomeFolder() + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  // The "=" belongs to the key, so a longer variable name with the same beginning does not match.
  const std::string key = std::string(name) + "=";
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With HOME as /home/u, "$HOME/Pictures" becomes "/home/u/Pictures". A value that is still not
    // absolute is passed over and the search goes on with the next line.
    if (value.compare(0, 5, "$HOME") == 0) value = HomeFolder() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

}  // namespace

std::string GetUserFolder(UserFolder folder) {
  if (folder == UserFolder::kAppData) {
    // This is the base folder itself, without the "/picora" that DataFolder appends.
    const std::string data = Env("XDG_DATA_HOME");
    return data.empty() ? HomeFolder() + "/.local/share" : data;
  }
  const char* name = folder == UserFolder::kPictures    ? "XDG_PICTURES_DIR"
                     : folder == UserFolder::kDocuments ? "XDG_DOCUMENTS_DIR"
                                                        : "XDG_DESKTOP_DIR";
  if (std::string env = Env(name); !env.empty()) return env;
  if (std::string file = FromUserDirsFile(name); !file.empty()) return file;
  return folder == UserFolder::kDesktop ? HomeFolder() + "/Desktop" : HomeFolder();
}

}  // namespace platform
