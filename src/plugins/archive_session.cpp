/*
 * Drives an archive plug-in: a session opens one archive, copies its member list and extracts
 * members to memory or to a folder. Opening and extracting share one password, which is prompted
 * for when the plug-in first needs it and kept until it proves wrong or the session closes. What
 * the plug-in reports about counts and sizes is checked against limits and against what it really
 * delivers. Extraction needs a successful Open first and is refused without a handle. The
 * functions at the end work without a session: one finds a ZIP plug-in, the other has a plug-in
 * build a new archive from files.
 */
#include "plugins/archive_session.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/member_path.h"
#include "platform/registry.h"
#include "platform/text_case.h"
#include "plugins/plugin_manager.h"
#include "plugins/plugin_strings.h"
#include "plugins/result_texts.h"

namespace plugins {
namespace {

// More members than this is not an archive a user browses; the count is the plug-in's claim.
constexpr int32_t kMaxMembers = 1 << 20;
// Steps in a row that deliver nothing before an incremental extraction counts as stuck.
constexpr int kMaxIdleSteps = 1000;
// The longest name inside an archive a file list may carry (its texts live in 521-byte
// buffers).
constexpr size_t kMaxAddedName = 520;
// The text with this id takes the limit in megabytes at its "%s".
constexpr unsigned kStringExtractionLimit = 6771;

// explicit_bzero is used because a compiler may drop a plain memset on text that is cleared right
// after.
void WipeText(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

// Bridges the plug-in's C callback to the ArchiveProgress whose address travels as the context,
// which must not hold an empty function. Negative counts become 0 first, as -1 would turn into a
// huge unsigned number.
int32_t ExtractProgressThunk(void* context, int32_t done, int32_t total) {
  const auto* progress = static_cast<const ArchiveProgress*>(context);
  return (*progress)(uint64_t(std::max(done, 0)), uint64_t(std::max(total, 0))) ? 1 : 0;
}

int32_t AddProgressThunk(void* context, int32_t done, int32_t total, int32_t, int32_t) {
  return ExtractProgressThunk(context, done, total);
}

// Counts the blocks open to ordinary processes (f_bavail), not those reserved for root. No value
// means unknown, and ExtractToFolder then skips its free space test.
std::optional<uint64_t> StatFreeSpace(const std::string& folder) {
  struct statvfs facts {};
  if (::statvfs(folder.c_str(), &facts) != 0) return std::nullopt;
  return uint64_t(facts.f_bavail) * facts.f_frsize;
}

// One query shared by all sessions of the process, so replacing it changes them all.
ArchiveSession::FreeSpaceQuery& FreeSpace() {
  static ArchiveSession::FreeSpaceQuery query = &StatFreeSpace;
  return query;
}

std::string FileTitle(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ArchiveSession::ArchiveSession(AM_PlugIn* plugIn) : plugIn_(plugIn) {}

// An empty query puts the statvfs one back, so ExtractToFolder can call the stored function
// without testing it. The previous query is returned so that the caller can restore it.
ArchiveSession::FreeSpaceQuery ArchiveSession::SetFreeSpaceQuery(FreeSpaceQuery query) {
  FreeSpaceQuery previous = std::move(FreeSpace());
  FreeSpace() = query ? std::move(query) : FreeSpaceQuery(&StatFreeSpace);
  return previous;
}

ArchiveSession::~ArchiveSession() {
  Close();
}

// A name that fills its array without a closing NUL is read to the end of the array and no
// further.
std::string ArchiveSession::NameOf(const AMP_FileInfoS& member) {
  return std::string(member.name, strnlen(member.name, sizeof member.name));
}

// Wants an exact match after turning "/" into "\": "docs/a.txt" finds "docs\a.txt" but not
// "Docs\a.txt". Of equal names the first wins. The index refers to members_ and is void after the
// next Open or Close.
int ArchiveSession::Find(const std::string& name) const {
  std::string wanted = name;
  std::replace(wanted.begin(), wanted.end(), '/', '\\');
  for (size_t i = 0; i < members_.size(); ++i)
    if (NameOf(members_[i]) == wanted) return int(i);
  return -1;
}

void ArchiveSession::ForgetPassword() {
  WipeText(password_);
  // A flag of its own, because an empty password is also an answer and must not cause another
  // prompt.
  havePassword_ = false;
}

// The plug-in calls this whenever it needs a password, with the session as context. A stored
// password is handed out again without asking; AMP_PW_WRONG discards it first, so the user is
// prompted anew.
int32_t ArchiveSession::PasswordFunction(void* context, uint32_t flags, const char* member,
                                         uint32_t bufferSize, char* buffer) {
  auto* self = static_cast<ArchiveSession*>(context);
  if (!self || !(flags & (AMP_PW_ARCHIVE | AMP_PW_MEMBER)) || !buffer || bufferSize == 0)
    return -13;
  // The zeros also supply the closing NUL: the copy below fills at most bufferSize - 1 bytes, so a
  // buffer of 8 takes 7.
  std::memset(buffer, 0, bufferSize);
  if (flags & AMP_PW_WRONG) self->ForgetPassword();
  if (!self->havePassword_) {
    if (!self->prompt_) return AMP_ERR_CANCELLED;
    std::string given;
    const std::string name = (flags & AMP_PW_MEMBER) && member ? member : "";
    if (!self->prompt_(name, (flags & AMP_PW_WRONG) != 0, given)) {
      WipeText(given);
      // Remembered because the plug-in may answer a cancelled prompt with a code of its own.
      // WithPasswordRetry then stops asking and Open reports a cancel.
      self->cancelled_ = true;
      return AMP_ERR_CANCELLED;
    }
    self->password_ = std::move(given);
    self->havePassword_ = true;
  }
  std::memcpy(buffer, self->password_.data(),
              std::min<size_t>(self->password_.size(), bufferSize - 1));
  return 0;
}

// Repeats the step while it ends in AMP_ERR_PASSWORD, storing a newly prompted password before
// each repeat for PasswordFunction to hand out. The step can run several times, so it must start
// from the beginning on each run.
int ArchiveSession::WithPasswordRetry(const std::function<int()>& step) {
  int rc = step();
  while (rc == AMP_ERR_PASSWORD && prompt_ && !cancelled_) {
    ForgetPassword();
    std::string given;
    if (!prompt_(std::string(), true, given)) {
      WipeText(given);
      return AMP_ERR_CANCELLED;
    }
    password_ = std::move(given);
    havePassword_ = true;
    rc = step();
  }
  return rc;
}

// Closes any earlier archive first. On failure the session is left without members, password or
// prompt, and *message is filled unless the user cancelled.
int ArchiveSession::Open(const std::string& path, PasswordPrompt prompt, std::string* message) {
  Close();
  path_ = path;
  struct stat facts {};
  // Stays 0 when the path is no regular file; the limits derived from it then fall back to their
  // fixed floors.
  archiveBytes_ =
      ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) ? uint64_t(facts.st_size) : 0;
  prompt_ = std::move(prompt);
  cancelled_ = false;
  extractedBytes_ = 0;
  lastError_.clear();
  // The request points into path_, which the session keeps, not into the caller's string.
  AMP_OpenRequestS request{1, path_.c_str(), &PasswordFunction, this};
  AMP_HARCHIVE handle = nullptr;
  int rc = WithPasswordRetry([&] {
    handle = nullptr;
    return plugIn_->OpenArchive(&request, &handle);
  });
  if (rc == 0) {
    AMP_ArchiveInfoS info{};
    rc = plugIn_->GetArchiveInfo(handle, &info);
    if (rc == 0) {
      // A negative count is taken as an empty archive, while a positive count without a list is
      // corrupt.
      const int32_t count = std::max(info.count, 0);
      if (count > kMaxMembers || (count > 0 && !info.files)) {
        rc = AMP_ERR_CORRUPT;
      } else {
        // The session works on its own copy, so the names can be terminated without writing to the
        // plug-in's memory.
        members_.assign(info.files, info.files + count);
        for (AMP_FileInfoS& m : members_) m.name[sizeof m.name - 1] = '\0';
      }
    }
    // handle_ is not set yet, so Close() would not release this handle.
    if (rc != 0) {
      uint8_t zeroed[12] = {};
      plugIn_->CloseArchive(handle, zeroed);
    }
  }
  if (rc != 0) {
    members_.clear();
    ForgetPassword();
    prompt_ = nullptr;
    if (rc == AMP_ERR_CANCELLED || cancelled_) return AMP_ERR_CANCELLED;
    if (message) {
      std::string text;
      GetArchiveErrorText(plugIn_, rc, text);
      *message = FileTitle(path) + ": " + text;
    }
    return rc;
  }
  // Set last: a handle here means that the member list was loaded too.
  handle_ = handle;
  return 0;
}

// Can be called repeatedly; without an open archive it returns 0 and only clears what is left.
int ArchiveSession::Close() {
  int rc = 0;
  if (handle_) {
    uint8_t zeroed[12] = {};
    rc = plugIn_->CloseArchive(handle_, zeroed);
    handle_ = nullptr;
  }
  members_.clear();
  ForgetPassword();
  prompt_ = nullptr;
  return rc;
}

// Decodes into a buffer that must hold member.size bytes, step by step, or in one FileDecode call
// when the plug-in has no incremental form. An empty member is started and stopped without a step.
int ArchiveSession::DecodeIncrementally(const AMP_FileInfoS& member, uint8_t* buffer,
                                        const ArchiveProgress& progress) {
  AMP_ExtractTargetS target{0, nullptr, buffer, progress ? &ExtractProgressThunk : nullptr,
                            const_cast<ArchiveProgress*>(&progress)};
  AMP_HDECODE decode = nullptr;
  int rc = plugIn_->FileDecodeStart(handle_, &decode, &member, &target);
  if (rc == AMP_ERR_NOT_IMPLEMENTED) return plugIn_->FileDecode(handle_, &member, &target);
  if (rc != 0) return rc;
  uint32_t delivered = 0;
  int idle = 0;
  while (delivered < member.size) {
    AMP_ExtractStatusS status{};
    rc = plugIn_->FileDecodeStep(decode, &status);
    if (rc != 0) break;
    // The status carries a running total, not the amount of one step. For a member of 100 bytes,
    // 40 then 100 is complete, while 40 then 30, or 40 then 120, is corrupt.
    if (status.delivered > member.size || status.delivered < delivered) {
      rc = AMP_ERR_CORRUPT;
      break;
    }
    // Only idle steps in a row count: the 1001st gives up, and any progress starts the count
    // again.
    if (status.delivered == delivered) {
      if (++idle > kMaxIdleSteps) {
        rc = AMP_ERR_TRUNCATED;
        break;
      }
    } else {
      idle = 0;
    }
    delivered = status.delivered;
  }
  // Reached from each break as well, so a decode that was started is also stopped.
  plugIn_->FileDecodeStop(decode);
  return rc;
}

// The size allowed grows with the archive file, but not below kInMemoryFloor nor above
// kMaxInMemory. After a failure `out` is empty, so no half-decoded data reaches the caller.
int ArchiveSession::ExtractToMemory(const AMP_FileInfoS& member, std::vector<uint8_t>& out,
                                    const ArchiveProgress& progress) {
  out.clear();
  if (!handle_) return AMP_ERR_PARAM;
  // The claim is bounded before anything is allocated for it.
  const uint64_t limit = std::min<uint64_t>(
      kMaxInMemory, std::max<uint64_t>(kInMemoryFloor, archiveBytes_ * kMaxInMemoryRatio));
  if ((member.flags & AMP_FILE_FOLDER) || member.size > limit) return AMP_ERR_PARAM;
  out.assign(member.size, 0);
  uint8_t none = 0;  // an empty member still gets a buffer to point at
  uint8_t* buffer = out.empty() ? &none : out.data();
  const int rc = WithPasswordRetry([&] { return DecodeIncrementally(member, buffer, progress); });
  if (rc != 0) out.clear();
  return rc;
}

// Refusals come before the file is created. Afterwards the file stays only if the plug-in
// succeeded and the result passes the checks below; otherwise it is removed. For a folder member
// *written is left alone.
int ArchiveSession::ExtractToFolder(const AMP_FileInfoS& member, const std::string& folder,
                                    std::string* written, const ArchiveProgress& progress) {
  if (!handle_) return AMP_ERR_PARAM;
  const std::string name = NameOf(member);
  if (member.flags & AMP_FILE_FOLDER) {
    if (platform::CreateMemberFolder(folder, name)) return 0;
    // EINVAL marks a name that was refused, other errors a failure to write.
    return errno == EINVAL ? AMP_ERR_PARAM : AMP_ERR_OUTPUT;
  }
  // A claim the file system cannot spare is refused before any file is made.
  if (!platform::SafeMemberPath(name)) return AMP_ERR_PARAM;
  // The limit covers everything extracted since Open, not one member: with 900 MB done and a limit
  // of 1024 MB, a member of 200 MB is refused.
  if (const uint64_t limit = ExtractionLimit(); extractedBytes_ + member.size > limit) {
    std::string text = PlugInString(kStringExtractionLimit);
    if (const size_t at = text.find("%s"); at != std::string::npos)
      text.replace(at, 2, std::to_string(limit >> 20));
    lastError_ = std::move(text);
    return AMP_ERR_OUTPUT;
  }
  // Dividing first keeps the product from overflowing; 1005 free bytes count as 100 for each
  // tenth.
  if (const std::optional<uint64_t> free = FreeSpace()(folder);
      free && uint64_t(member.size) > *free / 10 * kMaxFreeSpaceTenths)
    return AMP_ERR_OUTPUT;
  std::string path;
  const int fd = platform::CreateMemberFile(folder, name, &path);
  if (fd < 0) return errno == EINVAL ? AMP_ERR_PARAM : AMP_ERR_OUTPUT;
  // The plug-in's writes are watched at each of its steps: one that writes past the listed
  // size is stopped there, whatever the archive claimed.
  bool overran = false;
  const ArchiveProgress watch = [&](uint64_t done, uint64_t total) {
    struct stat now {};
    if (fstat(fd, &now) == 0 && uint64_t(now.st_size) > member.size) {
      overran = true;
      return false;
    }
    return !progress || progress(done, total);
  };
  // The thunk is passed even when the caller wants no progress, because `watch` depends on being
  // called.
  AMP_ExtractTargetS target{0, path.c_str(), nullptr, &ExtractProgressThunk,
                            const_cast<ArchiveProgress*>(&watch)};
  int rc = WithPasswordRetry([&] { return plugIn_->FileDecode(handle_, &member, &target); });
  // Replaces whatever the plug-in returned after it was stopped, even a success.
  if (overran) rc = AMP_ERR_CORRUPT;
  // The file the plug-in wrote must be the one made here, holding exactly the listed bytes.
  struct stat made {};
  struct stat now {};
  if (rc == 0) {
    // lstat does not follow links, so a symbolic link put in the file's place is noticed. The
    // descriptor is still open here, which keeps the inode number from being reused by another
    // file.
    if (fstat(fd, &made) != 0 || lstat(path.c_str(), &now) != 0 || made.st_ino != now.st_ino ||
        made.st_dev != now.st_dev || !S_ISREG(now.st_mode))
      rc = AMP_ERR_OUTPUT;
    else if (uint64_t(made.st_size) != member.size)
      rc = AMP_ERR_CORRUPT;
  }
  close(fd);
  if (rc != 0) {
    unlink(path.c_str());
    return rc;
  }
  // Only members that were kept count towards the limit.
  extractedBytes_ += member.size;
  // The low half comes first, as in FILETIME. Zero means no time is listed, and the file keeps the
  // time of its writing.
  const FILETIME modified{member.modified[0], member.modified[1]};
  if (modified.Value() != 0) platform::SetFileTimes(path, nullptr, nullptr, &modified);
  if (written) *written = path;
  return 0;
}

// A setting in megabytes overrides the default; a missing, zero or wrongly typed one does not. It
// is read again for each file, so a change applies from the next member on.
uint64_t ArchiveSession::ExtractionLimit() const {
  HKEY key = nullptr;
  DWORD megabytes = 0, size = sizeof megabytes, type = 0;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, kSettingsKeyPath, platform::KEY_READ,
                             &key) == ERROR_SUCCESS) {
    if (platform::RegQueryValueEx(key, kExtractionLimitValue, &type,
                                  reinterpret_cast<BYTE*>(&megabytes), &size) != ERROR_SUCCESS ||
        type != platform::REG_DWORD)
      megabytes = 0;
    platform::RegCloseKey(key);
  }
  // Widened before the shift: 4096 MB is 2^32 bytes, which would become 0 in 32 bits.
  if (megabytes != 0) return uint64_t(megabytes) << 20;
  return std::max(kDefaultExtractionFloor, archiveBytes_ * kDefaultExtractionRatio);
}

// Skips members whose names are refused and goes on, but stops at the first other error; what was
// extracted by then stays on disk.
int ArchiveSession::ExtractAll(const std::string& folder, std::vector<std::string>* refused) {
  // Copied: a password retry must not see the list change under it.
  const std::vector<AMP_FileInfoS> members = members_;
  for (const AMP_FileInfoS& m : members) {
    const int rc = ExtractToFolder(m, folder);
    // The name is tested again because AMP_ERR_PARAM can also come from the plug-in, and that must
    // end the run.
    if (rc == AMP_ERR_PARAM && !platform::SafeMemberPath(NameOf(m))) {
      if (refused) refused->push_back(NameOf(m));
      continue;
    }
    if (rc != 0) return rc;
  }
  return 0;
}

// Returns null, with *formatId untouched, when no plug-in offers the format. The found index is
// that of the matching format within the plug-in's list.
AM_PlugIn* FindBackupArchivePlugIn(PlugInManager& manager, uint32_t* formatId) {
  const PlugInManager::FoundEntry found =
      manager.FindEntry(kArchive, [](const PlugInInfo& info, size_t i) {
        const FormatEntry& f = info.formats[i];
        const std::string type(f.typeName, strnlen(f.typeName, sizeof f.typeName));
        return (f.formatFlags & (AMP_FORMAT_READ | AMP_FORMAT_WRITE)) &&
               platform::EqualsNoCase(type, "ZIP");
      });
  if (!found.plugIn) return nullptr;
  if (formatId) *formatId = found.info->formats[size_t(found.index)].formatId;
  return static_cast<AM_PlugIn*>(found.plugIn);
}

// Stores sources[i] under names[i]. *created turns true once CreateArchive has succeeded and stays
// so even if a later failure removes the file.
int CreateArchiveFromFiles(AM_PlugIn* plugIn, uint32_t formatId, const std::string& archivePath,
                           const std::vector<std::string>& sources,
                           const std::vector<std::string>& names, const ArchiveProgress& progress,
                           bool* created) {
  if (created) *created = false;
  if (!plugIn || sources.size() != names.size()) return AMP_ERR_PARAM;
  for (const std::string& name : names)
    if (name.empty() || name.size() > kMaxAddedName) return AMP_ERR_PARAM;
  // The parameter block: its size first (the plug-in answers -5 to the null buffer), then the
  // defaults themselves.
  std::vector<uint8_t> params;
  uint32_t size = 0;
  int rc = plugIn->GetDefaultAddParams(formatId, &size, nullptr);
  // AMP_ERR_PARAM is the expected answer to the size query. A size outside 4 bytes to 64 KB leaves
  // that error standing, and it is returned below.
  if (rc == AMP_ERR_PARAM && size >= 4 && size <= 64 * 1024) {
    params.assign(size, 0);
    rc = plugIn->GetDefaultAddParams(formatId, &size, params.data());
  }
  if (rc != 0 && rc != AMP_ERR_NOT_IMPLEMENTED) return rc;
  // Without default parameters AddFiles gets a null block.
  if (rc != 0) params.clear();

  AMP_CreateRequestS request{0, archivePath.c_str(), formatId, 0, 0};
  AMP_HARCHIVE handle = nullptr;
  rc = plugIn->CreateArchive(&request, &handle);
  if (rc != 0) return rc;
  if (!handle) return AMP_ERR_OUTPUT;
  // Failures before this point return without the unlink below, so a file already at archivePath
  // is not removed by this function.
  if (created) *created = true;
  std::vector<const char*> sourceList;
  std::vector<const char*> nameList;
  for (size_t i = 0; i < sources.size(); ++i) {
    sourceList.push_back(sources[i].c_str());
    nameList.push_back(names[i].c_str());
  }
  // The lists carry no count; the null entry marks their end. The pointers refer to the caller's
  // strings, which must stay unchanged until AddFiles returns.
  sourceList.push_back(nullptr);
  nameList.push_back(nullptr);
  AMP_FileListS list{0, sourceList.data(), nameList.data(), progress ? &AddProgressThunk : nullptr,
                     const_cast<ArchiveProgress*>(&progress)};
  uint32_t zeroed = 0;
  rc = plugIn->AddFiles(handle, params.empty() ? nullptr : params.data(), &list, &zeroed);
  uint8_t closeRecord[12] = {};
  // The archive is closed even after a failed AddFiles, to release the handle. The result of
  // closing counts only when adding succeeded, so the first error is the one reported.
  const int closed = plugIn->CloseArchive(handle, closeRecord);
  if (rc == 0) rc = closed;
  // A half-written archive is no backup: it goes.
  if (rc != 0) unlink(archivePath.c_str());
  return rc;
}

}  // namespace plugins
