#pragma once
// The folder kind of the file system: a directory, or one of the user's special folders
// (the desktop and documents folders of the XDG user directories, and "/" standing for the
// computer). It lists its directory in one pass (times kept in UTC, hidden = a leading dot,
// read-only = no write permission), answers the capability questions from access(2), and
// tests writability by making and removing a temporary file.
#include <QIODevice>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "model/virtual_folder.h"
#include "platform/messages.h"
#include "plugins/image/image_source.h"

class CFileFolder : public CVirtualFolder {
 public:
  // Made by the folder factory only: the folder named by the id list.
  CFileFolder(FolderPtr parent, const PidlHolder& list);

  // The special folders' id lists and names, made once at start-up and refreshed on a
  // second call (the tests point the XDG folders elsewhere).
  static void InitSpecialFolders();
  // The address-bar name of the desktop, the computer or the documents folder (compared
  // without case) gives that folder's path and, when asked, its id list.
  static bool ResolveSpecialFolderName(const std::string& name, std::string& path,
                                       PidlHolder* list = nullptr);
  // The address-bar name and the path of each special folder (no network folder here).
  static void GetDesktopNames(std::string& name, std::string& path);
  static void GetMyComputerNames(std::string& name, std::string& path);
  static void GetMyDocumentsNames(std::string& name, std::string& path);
  static bool GetNetworkNames(std::string& name, std::string& path);

  void RefreshDisplayName() override;
  std::string GetShellFolder() const override { return GetPath(); }
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                      std::vector<PidlHolder>& lists, ItemHub* hub, int flags) override;
  bool IsFolderItem(const std::string& path, const PidlHolder& list, ItemHub* hub) override;
  // Copies, moves or links the request's items into this folder, or deletes or renames
  // items of this folder; the hub's items and the catalog follow (file_folder_changes.cpp).
  int DoFileOperation(FileOperationRequest* request, ItemHub* hub) override;
  // Sends the items to the trash (or deletes them for good), asking once for the batch as
  // the flags say; prunes the request to the items really deleted. -7 when none was.
  int DeleteItems(FileOperationRequest* request, ItemHub* hub);
  // Renames the request's one item to its new name; an existing entry of that name is never
  // replaced.
  int RenameItem(FileOperationRequest* request, ItemHub* hub);
  bool HasChildren(ItemHub* hub, bool includeHidden) override;
  bool HasSubfolders(ItemHub* hub, int countArchives, int includeHidden) override;

  bool IsUnderDesktop() const override;
  bool IsUnderMyDocuments() const override;
  bool IsComputerFolder() const override { return IsMyComputer(); }
  bool IsNetworkFolder() const override { return false; }
  bool IsInMyComputer() const override;
  bool IsDesktop() const override;
  bool IsMyDocuments() const override;
  bool IsMyComputer() const override;
  bool IsSpecialShellFolder() const override { return special_; }

  int GetIconIndex(bool open, bool plain, const PidlHolder* item, const std::string* path) override;
  std::shared_ptr<QIcon> GetIcon(bool large, bool plain, const PidlHolder* item,
                                 const std::string* path) override;
  bool CheckWritable(std::string* message) override;
  bool CanReceiveFiles(std::string*) override { return true; }
  bool AcceptsDrop() override { return true; }
  DWORD GetDropEffects() override { return kDropEffectAll; }
  bool CanRename(const std::string& path, const PidlHolder& list) override;
  bool CanDelete(const std::string& path, const PidlHolder& list) override;
  bool CanCopy(const std::string& path, const PidlHolder& list) override;
  bool CanMove(const std::string& path, const PidlHolder& list) override;
  bool IsFileSystem(const std::string& path, const PidlHolder& list) override;
  void GetCapabilities(const std::string& path, const PidlHolder& list, bool* canDelete,
                       bool* canRename, bool* canMove, bool* canCopy, bool* fileSystem) override;
  bool IsLinkItem(const PidlHolder* item) override;
  bool IsFolderValueUnset() const override;
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(ItemHub* hub, bool cachedOnly) override;
  plugins::Image* OpenItemImage(std::shared_ptr<CDirEntry> item, int mode) override;
  int GetDriveType() const override;

 private:
  bool special_ = false;
  mutable std::atomic<int> driveType_{-1};  // -1 until asked
  std::mutex writableLock_;
  bool writable_ = true, writableUntested_ = true;
  std::string writableError_;
};

// Makes a new sub-folder of the default name, numbered " (2)", " (3)", ... when taken; its
// path in `path`. A name another program takes between the look for a free name and the
// making is followed by the next number. False, with a message shown, when the folder is
// not writable or the folder cannot be made.
bool CreateNewFolder(const FolderPtr& folder, std::string& path);
// Called with each path CreateNewFolder is about to make, just before it makes it: tests
// stand in there for another program taking the name. None in normal use.
using NewFolderRaceHook = std::function<void(const std::string& path)>;
NewFolderRaceHook SetNewFolderRaceHook(NewFolderRaceHook hook);

// What the new-shortcut dialog answers: the target and the link's name.
struct NewShortcutChoice {
  std::string target;
  std::string name;
};
// Shows the new-shortcut dialog (or, in tests, answers it): the start folder and default
// name given, nothing on Cancel.
using NewShortcutPrompt = std::function<std::optional<NewShortcutChoice>(
    HWND owner, const std::string& folder, const std::string& defaultName)>;
NewShortcutPrompt SetNewShortcutPrompt(NewShortcutPrompt prompt);
// Asks for a target and a name and writes the link into the folder. False when the folder
// is not writable, the user cancelled, or the link could not be written (reported).
bool CreateNewShortcut(HWND owner, const FolderPtr& folder);

// An image source over a device that is read as a stream: the bytes are read on demand,
// never more than the size given, and the buffer grows only with the bytes that arrive, so
// a size claimed by the device's owner costs nothing until the bytes are there.
class StreamImageSource : public plugins::ImageSource {
 public:
  StreamImageSource(std::unique_ptr<QIODevice> device, std::uint64_t size);
  int Open() override { return 1; }
  int EnsureAvailable(std::uint64_t n) override;
  void Close() override {}
  const char* GetName(int*) override { return ""; }
  void SetName(const char*) override {}

 private:
  std::unique_ptr<QIODevice> device_;
  std::uint64_t total_;
  std::vector<std::uint8_t> buffer_;
};
