#pragma once
// The host's side of an archive plug-in: one open archive with its members copied at once,
// the password asked for through the caller and kept in memory only while the archive is
// open, extraction into memory (incremental where the plug-in can) or into files below a
// folder, and the creation of an archive from a set of files (the catalog backup's use).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugins/plugin.h"

namespace plugins {

class PlugInManager;

// Asks the user for a password: `member` is empty for the archive's own, `wrong` says the
// last one did not open it. False when the user gave none.
using PasswordPrompt =
    std::function<bool(const std::string& member, bool wrong, std::string& password)>;

// Progress of a long step: (done, total); false asks it to stop.
using ArchiveProgress = std::function<bool(uint64_t done, uint64_t total)>;

class ArchiveSession {
 public:
  // Members above this size are not extracted into memory (a file target serves them): the
  // size is the archive's claim, and a small archive must not claim gigabytes of memory.
  static constexpr uint32_t kMaxInMemory = 256u << 20;
  // Below kMaxInMemory a member may claim this many times the archive file's size in memory
  // (and always kInMemoryFloor): pictures hardly compress, while a bomb of zeros compresses
  // a thousand times.
  static constexpr uint64_t kMaxInMemoryRatio = 100;
  static constexpr uint32_t kInMemoryFloor = 16u << 20;
  // A member extracted to a file may take at most this share (in tenths) of the free space
  // of the target's file system, so that a bomb never fills the disk.
  static constexpr uint64_t kMaxFreeSpaceTenths = 9;
  // What one open archive may write into files in all, unless the setting below says
  // otherwise: this many times the archive file's size, and never less than the floor. An
  // archive of pictures unpacks to about its own size; a bomb of many members, each within
  // the plug-in's own bound, still stops here.
  static constexpr uint64_t kDefaultExtractionRatio = 4;
  static constexpr uint64_t kDefaultExtractionFloor = uint64_t(4) << 30;
  // The setting (a DWORD of megabytes under kSettingsKeyPath; 0 or missing: the default).
  static constexpr const char* kExtractionLimitValue = "ArchiveExtractionLimitMB";

  // The free bytes of the file system holding `folder` (nothing when unknown); tests put
  // their own in place of statvfs. Returns the previous query.
  using FreeSpaceQuery = std::function<std::optional<uint64_t>(const std::string& folder)>;
  static FreeSpaceQuery SetFreeSpaceQuery(FreeSpaceQuery query);

  explicit ArchiveSession(AM_PlugIn* plugIn);
  ~ArchiveSession();
  ArchiveSession(const ArchiveSession&) = delete;
  ArchiveSession& operator=(const ArchiveSession&) = delete;

  // Opens the archive and copies its member list. Without a prompt no password is asked for
  // (a plug-in that needs one gets -9). 0 when open; -9 when the user cancelled a password
  // request (nothing to show); any other code with `message` set to the archive's file title,
  // ": " and the code's text, which the caller shows.
  int Open(const std::string& path, PasswordPrompt prompt, std::string* message = nullptr);
  // Closes the archive and forgets its password.
  int Close();
  bool IsOpen() const { return handle_ != nullptr; }

  const std::vector<AMP_FileInfoS>& Members() const { return members_; }
  // The member's name with '\' separators, as the archive lists it.
  static std::string NameOf(const AMP_FileInfoS& member);
  // The index of the member with that name ('\' or '/' separators), -1 when none.
  int Find(const std::string& name) const;

  // The member's bytes. -5 for a folder or a member above the in-memory limits (kMaxInMemory
  // and the ratio to the archive's size), -2 when the plug-in
  // delivered more or fewer bytes than the member's listed size, -6 when no password given
  // opened it, -9 when the user cancelled.
  int ExtractToMemory(const AMP_FileInfoS& member, std::vector<uint8_t>& out,
                      const ArchiveProgress& progress = nullptr);
  // Writes the member below `folder` at the path its name gives, stamped with its time: the
  // name must pass platform::SafeMemberPath and the file must not exist yet. -5 for a refused
  // name (nothing is written), -11 when the file cannot be made or the member claims more
  // than the free space allows (nothing is written), -2 when the plug-in writes more than the
  // member's listed size (stopped at once); a failed extraction leaves no partial file.
  // `written`, when given, receives the file's path. -11 too, with LastError() saying so, when
  // the member would take what the archive has written into files past ExtractionLimit().
  int ExtractToFolder(const AMP_FileInfoS& member, const std::string& folder,
                      std::string* written = nullptr, const ArchiveProgress& progress = nullptr);
  // Every member below `folder`; refused names are collected in `refused` and skipped. The
  // first failure of another kind ends the walk with its code.
  int ExtractAll(const std::string& folder, std::vector<std::string>* refused = nullptr);

  AM_PlugIn* plugIn() const { return plugIn_; }

  // The most this open archive may write into files: the setting, else the default.
  uint64_t ExtractionLimit() const;
  // The text for the user of the last refusal of a limit; empty when there was none.
  const std::string& LastError() const { return lastError_; }

 private:
  static int32_t PasswordFunction(void* context, uint32_t flags, const char* member,
                                  uint32_t bufferSize, char* buffer);
  // Runs one plug-in step that may answer -6: forgets the password, asks again and retries
  // while the user gives one.
  int WithPasswordRetry(const std::function<int()>& step);
  int DecodeIncrementally(const AMP_FileInfoS& member, uint8_t* buffer,
                          const ArchiveProgress& progress);
  void ForgetPassword();

  AM_PlugIn* plugIn_;
  AMP_HARCHIVE handle_ = nullptr;
  std::string path_;
  uint64_t archiveBytes_ = 0;    // the archive file's size when it is one (the in-memory ratio)
  uint64_t extractedBytes_ = 0;  // written into files since the archive opened
  std::string lastError_;
  PasswordPrompt prompt_;
  std::string password_;
  bool havePassword_ = false;
  bool cancelled_ = false;
  std::vector<AMP_FileInfoS> members_;
};

// The catalog backup's archive plug-in: the first enabled one, in priority order, with an
// entry that reads or writes (0x01 or 0x04) and whose type name is "ZIP"; `formatId`
// receives that entry's format id. Null when none.
AM_PlugIn* FindBackupArchivePlugIn(PlugInManager& manager, uint32_t* formatId);

// Packs files into a new archive: the plug-in's default add parameters (size asked with a
// null buffer first, then the block), CreateArchive, AddFiles and CloseArchive. `names` are
// the names inside the archive, in the order of `sources`. 0 or the failing plug-in code;
// `created`, when given, tells whether the archive itself was made (a failure after that lies
// in adding the files or closing it).
int CreateArchiveFromFiles(AM_PlugIn* plugIn, uint32_t formatId, const std::string& archivePath,
                           const std::vector<std::string>& sources,
                           const std::vector<std::string>& names,
                           const ArchiveProgress& progress = nullptr, bool* created = nullptr);

}  // namespace plugins
