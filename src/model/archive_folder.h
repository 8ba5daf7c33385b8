#pragma once
// The inside of an archive file (zip, 7z, tar, rar: whatever an archive plug-in lists) as a
// folder. The archive is opened once and its member table shared by every folder of it
// (the archive's own, the folders inside it, an archive inside it) through a process-wide
// contents cache keyed by the archive file's path. Members are listed as items, their
// images read into memory without touching the disk, and a member is written to a file only
// when a real file is asked for: below a private folder of this archive (inside the user's
// private temporary folder), through the member-path rules of the platform layer, so that a
// hostile member name ("../x", "/x", "C:\x", a path through a link) writes nothing anywhere.
//
// Passwords are asked through a dialog slot the application fills and are remembered, per
// archive file, until the program ends. Locks: contents lock, then the password-cache lock;
// the password lock is never held while the dialog is open.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/virtual_folder.h"
#include "plugins/plugin.h"

namespace plugins {
class ArchiveSession;
}  // namespace plugins

// What the archive folders ask the user. The application fills them (they run on the thread
// that calls; the model brings a worker's question to the GUI thread itself). Unfilled, no
// password is given and a retry is refused.
struct ArchivePrompts {
  // The password for `shown` (a member's name, or the archive file's path); false when the
  // user cancelled.
  std::function<bool(const std::string& shown, std::string& password)> askPassword;
  // "The password given is wrong. Try again?": true for Yes.
  std::function<bool()> askRetry;
};
ArchivePrompts& ArchivePromptSlot();

// One open archive, shared by the folders of it. Members are kept in name order.
struct ArchiveContents;

class CArchiveFolder : public CVirtualFolder {
 public:
  // Flags of ExtractMember.
  static constexpr int kExtractKeep = 0x8;      // the file stays after the archive closes
  static constexpr int kExtractPathOnly = 0x4;  // only the path is wanted (without 0x2)
  static constexpr int kExtractForce = 0x2;
  // Marks of a member.
  static constexpr std::uint8_t kNotExtracted = 0;
  static constexpr std::uint8_t kExtractedTemporary = 1;
  static constexpr std::uint8_t kExtractedKept = 255;

  // The passwords given, by archive file path (compared without case). Entries are only
  // ever added; a cancelled prompt marks its entry so that browsing does not ask again.
  class CPasswordCache {
   public:
    struct Info {
      std::string archivePath;
      std::string password;  // empty when none is stored
      bool cancelled = false;
    };
    static CPasswordCache& Instance();
    int FindOrAdd(const std::string& archivePath);
    void ForgetPassword(int index);
    bool GetPassword(int index, std::string& out);
    void SetPassword(int index, const std::string& password);
    bool IsCancelled(int index);
    void SetCancelled(int index, bool cancelled);
    std::string PathOf(int index);

   private:
    std::mutex lock_;
    std::vector<Info> entries_;
  };

  // Made by the folder factory: the archive file itself, a folder inside the parent archive
  // folder, or an archive that is a member of the parent (extracted to a temporary file).
  CArchiveFolder(FolderPtr parent, const std::string& path);
  ~CArchiveFolder() override;

  std::string GetArchiveFilePath() const;
  // The part of `fullPath` inside the archive, with '\' separators; false when the path
  // does not lie in this folder's archive.
  bool ComputeInnerPath(const std::string& fullPath, std::string& inner) const;
  std::string GetInnerPath() const;
  bool IsArchiveTop() const { return archiveTop_; }
  bool IsNested() const { return nested_; }

  // The shared contents of the folder's archive, opened on first use; null when it cannot
  // be opened. With `cachedOnly` nothing is opened; `askPassword` lets the user be asked;
  // `resetCancel` clears a cancelled prompt's mark first.
  std::shared_ptr<ArchiveContents> GetContents(bool cachedOnly, bool askPassword, bool resetCancel);
  // Closes the archive's shared contents (the archive's own folder does it on Close).
  static void CloseContents(const std::string& archiveFilePath);
  // Closes every archive still open and empties the cache. The folder model's shut-down
  // calls it while the plug-ins are still there: a session closed after them could only be
  // dropped, with the plug-in's archive (and the reader it keeps) never freed.
  static void CloseAllContents();
  // The contents cache entry follows an archive file given a new name.
  static void RenameContents(const std::string& oldPath, const std::string& newPath);
  // How many archives are open (for the tests).
  static std::size_t OpenArchiveCount();

  // An image over the member at `path`, read into memory; null when there is none.
  plugins::Image* OpenMemberImage(const std::string& path, bool askPassword);
  // Extracts the member (index into the name-sorted table) to a file of this archive's
  // private folder; `out` receives its path. False when refused or failed.
  bool ExtractMember(std::size_t member, std::string& out, int flags, ItemProgressProc progress,
                     std::intptr_t context);
  // The member's bytes into memory (a member above the in-memory limit is refused).
  bool ReadMember(const std::string& path, std::vector<std::uint8_t>& out, bool askPassword);

  void SetPath(const std::string& path) override;
  void Close() override;
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                      std::vector<PidlHolder>& lists, ItemHub* hub, int flags) override;
  bool IsFolderItem(const std::string& path, const PidlHolder& list, ItemHub* hub) override;
  int GetIconIndex(bool open, bool plain, const PidlHolder* item, const std::string* path) override;
  std::shared_ptr<QIcon> GetIcon(bool large, bool plain, const PidlHolder* item,
                                 const std::string* path) override;
  bool CanCopy(const std::string&, const PidlHolder&) override { return true; }
  plugins::Image* OpenImage(const std::string& path, int openFlags) override;
  plugins::Image* OpenItemImage(std::shared_ptr<CDirEntry> item, int mode) override;
  void ResolveDatabaseId(ItemHub* hub) override;
  bool HasChildren(ItemHub* hub, bool includeHidden) override;
  bool HasSubfolders(ItemHub* hub, int countArchives, int includeHidden) override;
  bool GetLocalPath(const std::string& itemPath, std::string& out, bool extract,
                    ItemProgressProc progress, std::intptr_t context) override;
  bool IsArchiveFolder() const override { return true; }
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(ItemHub*, bool) override { return false; }

 private:
  // Fixed at creation but for renames, under the name lock of the base.
  mutable std::mutex placeLock_;
  std::string archiveFilePath_;  // under placeLock_
  std::string topPath_;          // the item path of the archive's own folder, under placeLock_
  std::string innerPath_;        // '\'-separated, no leading one; under placeLock_
  plugins::AM_PlugIn* plugIn_ = nullptr;  // under placeLock_
  bool archiveTop_ = true;
  bool nested_ = false;
};
