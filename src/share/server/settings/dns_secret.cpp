/*
 * Stores a secret under a short id and hands back a reference, which names the place and the id
 * but not the secret. Store prefers the desktop's secret service and falls back to a private file;
 * the reference's prefix later sends Lookup and Remove to the same place. Ids are checked before
 * either place is touched, because in the fallback the id becomes a file name.
 */
#include "share/server/settings/dns_secret.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/registry.h"
#include "share/server/settings/session_bus.h"

namespace share::secrets {
namespace {

constexpr const char* kServicePrefix = "secret-service:";
constexpr const char* kFilePrefix = "file:";
// A password is short; a bigger file is not one of ours.
constexpr off_t kMaxSecretBytes = 64 * 1024;

// Store, lookup and removal must use this same schema and the "id" attribute, or they would not
// find each other's items.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.picora.Share.Secret",
      SECRET_SCHEMA_NONE,
      {{"id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// With neither '/' nor '.' allowed, an id cannot lead out of the secrets folder. 64 characters
// pass, 65 do not.
bool ValidId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

bool StoreInService(const std::string& id, const std::string& secret) {
  if (!SessionBusThere()) return false;
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Picora Share account",
                                 secret.c_str(), nullptr, &error, "id", id.c_str(), nullptr);
  if (error) g_error_free(error);
  return stored;
}

std::optional<std::string> LookupInService(const std::string& id) {
  if (!SessionBusThere()) return std::nullopt;
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "id", id.c_str(), nullptr);
  if (error) g_error_free(error);
  // Not found and failed look the same to the caller: both give no value.
  if (!found) return std::nullopt;
  std::string secret(found);
  secret_password_free(found);
  return secret;
}

bool RemoveFromService(const std::string& id) {
  if (!SessionBusThere()) return false;
  GError* error = nullptr;
  // The call's own result is false when nothing matched, so the error decides instead: removing an
  // absent secret succeeds, as it does with files.
  secret_password_clear_sync(Schema(), nullptr, &error, "id", id.c_str(), nullptr);
  const bool ok = error == nullptr;
  if (error) g_error_free(error);
  return ok;
}

std::string FileOf(const std::string& id) {
  return SecretFileFolder() + "/" + id;
}

// lstat does not follow a link, so a link in the folder's place is refused, as is a folder of
// another user. Looser permissions, say 0755, are tightened to 0700.
bool PrivateFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  return (st.st_mode & 0777) == 0700 || ::chmod(folder.c_str(), 0700) == 0;
}

bool StoreInFile(const std::string& id, const std::string& secret) {
  const std::string folder = SecretFileFolder();
  if (!PrivateFolder(folder)) return false;
  // Made in the same folder so that the rename replaces the old file in one step: a reader sees
  // the old secret or the new one. The leading dot cannot clash with an id.
  std::string temp = folder + "/." + id + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) return false;
  // The data is flushed before the rename, so a crash should not leave the final name on a
  // half-written file.
  bool ok = ::fchmod(fd, 0600) == 0 &&
            ::write(fd, secret.data(), secret.size()) == ssize_t(secret.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), FileOf(id).c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::string> LookupInFile(const std::string& id) {
  // O_NOFOLLOW makes the open fail when the name is a symbolic link.
  const int fd = ::open(FileOf(id).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The checks use the open descriptor, so the file examined is the file read. A short read gives
  // no value, whereas an empty file gives an empty secret.
  struct stat st {};
  std::optional<std::string> secret;
  // Only a private file of the user's own is trusted to hold the secret.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0 && st.st_size <= kMaxSecretBytes) {
    std::string bytes(std::size_t(st.st_size), '\0');
    if (::read(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())) secret = bytes;
  }
  ::close(fd);
  return secret;
}

bool RemoveFile(const std::string& id) {
  return ::unlink(FileOf(id).c_str()) == 0 || errno == ENOENT;
}

}  // namespace

// rfind at position 0 tests the beginning alone. A bare "file:" passes here, though Lookup then
// refuses its empty id.
bool IsReference(const std::string& text) {
  return text.rfind(kServicePrefix, 0) == 0 || text.rfind(kFilePrefix, 0) == 0;
}

std::string SecretFileFolder() {
  return std::filesystem::path(platform::RegistryStorePath()).parent_path().string() + "/secrets";
}

std::optional<std::string> Store(const std::string& id, const std::string& secret) {
  if (!ValidId(id)) return std::nullopt;
  // The file copy is removed only once the service has taken the secret, so a failed store loses
  // nothing.
  if (StoreInService(id, secret)) {
    RemoveFile(id);  // no older copy outside the store
    return kServicePrefix + id;
  }
  if (StoreInFile(id, secret)) return kFilePrefix + id;
  return std::nullopt;
}

// The id is checked again, since the reference may have been altered where it was kept:
// "file:../x" yields "../x", which is refused before a path is built.
std::optional<std::string> Lookup(const std::string& reference) {
  if (reference.rfind(kServicePrefix, 0) == 0) {
    const std::string id = reference.substr(std::char_traits<char>::length(kServicePrefix));
    return ValidId(id) ? LookupInService(id) : std::nullopt;
  }
  if (reference.rfind(kFilePrefix, 0) == 0) {
    const std::string id = reference.substr(std::char_traits<char>::length(kFilePrefix));
    return ValidId(id) ? LookupInFile(id) : std::nullopt;
  }
  return std::nullopt;
}

bool Remove(const std::string& reference) {
  if (reference.rfind(kServicePrefix, 0) == 0) {
    const std::string id = reference.substr(std::char_traits<char>::length(kServicePrefix));
    return ValidId(id) && RemoveFromService(id);
  }
  if (reference.rfind(kFilePrefix, 0) == 0) {
    const std::string id = reference.substr(std::char_traits<char>::length(kFilePrefix));
    return ValidId(id) && RemoveFile(id);
  }
  return false;
}

}  // namespace share::secrets
