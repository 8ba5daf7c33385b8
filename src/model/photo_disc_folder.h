#pragma once
// A catalogued removable disc as a folder, and every folder inside it. Its path is the disc
// name, then "/" and the path on the disc ("Trip/Pictures"). Listing, folder tests and
// thumbnails come from the catalog alone, so the disc can be browsed when it is in no drive;
// only a file's bytes (a local path, an image) need the disc itself, which is then found by
// its disc ID in the disc drives and, unless the caller forbids it, asked for with the
// insert-disc dialog.
#include <functional>
#include <memory>
#include <string>

#include "model/virtual_folder.h"
#include "platform/wintypes.h"
#include "ui/dialog.h"

class CDatabaseSession;
namespace model {
class PhotoDisc;
}

// The root type of a photo disc's folder root in the catalog.
inline constexpr const char* kPhotoDiscRootType = "PhotoDisc";

class CPhotoDisc : public CVirtualFolder {
 public:
  // Flags of the disc requests: 1 never ask the user; 2 (images) never ask; 4 do not go to
  // the disc at all.
  static constexpr int kDoNotAsk = 1;
  static constexpr int kImageDoNotAsk = 2;
  static constexpr int kNoDisc = 4;

  CPhotoDisc(FolderPtr parent, const std::string& path, ItemHub* hub);
  ~CPhotoDisc() override;

  bool IsPhotoDisc() const override { return true; }
  bool IsOfflineMedia() const override { return true; }
  // A renamed disc keeps its catalog links; its name follows the path.
  void SetPath(const std::string& path) override;
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(ItemHub*, bool) override { return false; }
  bool CanCopy(const std::string&, const PidlHolder&) override { return true; }

  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                      std::vector<PidlHolder>& lists, ItemHub* hub, int flags) override;
  bool IsFolderItem(const std::string& path, const PidlHolder& list, ItemHub* hub) override;
  bool HasChildren(ItemHub* hub, bool includeHidden) override;
  bool HasSubfolders(ItemHub* hub, int alsoArchives, int skipHidden) override;
  int GetIconIndex(bool open, bool plain, const PidlHolder* item, const std::string* path) override;
  std::shared_ptr<QIcon> GetIcon(bool large, bool plain, const PidlHolder* item,
                                 const std::string* path) override;

  using CVirtualFolder::GetFolderRecord;
  bool GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, ItemHub* hub,
                       bool create) override;
  void ResolveDatabaseId(ItemHub* hub) override;

  // The file on the drive that holds the disc (asks for the disc when it is in none).
  bool GetLocalPath(const std::string& itemPath, std::string& out, bool extract,
                    ItemProgressProc progress, std::intptr_t context) override;
  bool GetLocalPathFlags(const std::string& itemPath, std::string& out, int flags);
  plugins::Image* OpenImage(const std::string& path, int openFlags) override;
  plugins::Image* OpenItemImage(std::shared_ptr<CDirEntry> item, int mode) override;

  // True when a drive holds this disc (its reader is then held); flag 1: do not ask.
  bool EnsureDiscAvailable(int flags);
  // Looks for the disc in the drives; without flag 1 asks for it until it is inserted or
  // the user cancels.
  bool WaitForDiscInserted(int flags);

  const std::string& GetDiscName() const { return discName_; }
  const std::string& GetDiscId() const { return discId_; }
  // The folder's path below the disc's top in the catalog's form ("\" for the top,
  // "\Pictures\2026" below it).
  std::string CatalogFolderPath() const;
  // The drive root of the held reader, empty while none is held.
  std::string HeldDriveRoot() const;

 private:
  bool HeldReaderIsThisDisc();
  // The disc ID of the disc's root in the catalog (kept; a folder made before the catalog
  // was open learns it when it first reaches the catalog).
  void LookUpDiscId(CDatabaseSession* session);
  std::string discName_;
  std::string discId_;
  std::unique_ptr<model::PhotoDisc> reader_;
};

// A reader of the disc in the drive at `root` (Photo CD, Picture CD, then any disc) kept in
// `reader` when none is held yet; true when the held reader's drive has a medium.
bool FindDiscInDrive(const std::string& root, std::unique_ptr<model::PhotoDisc>& reader);
// The disc ID the reader gives its disc (the ID the disc was catalogued under).
std::string ReaderDiscId(model::PhotoDisc& reader);
// The root of the drive holding the disc of that ID, empty when no drive has it.
std::string FindDriveWithDisc(const std::string& discId);
// True when the first component of the path names a catalogued disc (without case).
bool IsPhotoDiscPath(const std::string& path, ItemHub* hub);
// The name of the catalogued disc in the drive at `root`; false (name empty) when the disc
// there is not catalogued.
bool GetPhotoDiscNameForDrive(const std::string& root, std::string& name, ItemHub* hub);
// The disc name and the path below it of an item path ("Trip/a/b.jpg" -> "Trip", "a/b.jpg").
void SplitDiscPath(const std::string& path, std::string& discName, std::string& within);

// Dialog 217: asks for the disc of a name and ID and closes itself (OK) once a drive holds
// it, checking every 250 ms and whenever a medium is inserted.
inline constexpr UINT IDD_INSERT_DISC = 217;
inline constexpr UINT IDC_INSERT_DISC_TITLE = 3824;
inline constexpr UINT IDC_DISC_SERIAL = 3773;

class CInsertDiscDlg : public ui::Dialog {
 public:
  CInsertDiscDlg(const std::string& discName, const std::string& discId, QWidget* parent);
  ~CInsertDiscDlg() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Checks the drives now (the timer's and a media event's work).
  void CheckDrives();

 private:
  void OnTimer(UINT id);
  std::string discName_, discId_;
  bool found_ = false;
};

// Tells an open insert-disc dialog that a medium was inserted somewhere (the window's drive
// watcher calls it), so it looks at once rather than at its next tick.
void NotifyDiscMediaInserted();

// Another prompt waiting for a disc hears of inserted media as well while this lives (on the
// window thread).
class DiscMediaSubscription {
 public:
  explicit DiscMediaSubscription(std::function<void()> onInserted);
  ~DiscMediaSubscription();
  DiscMediaSubscription(const DiscMediaSubscription&) = delete;
  DiscMediaSubscription& operator=(const DiscMediaSubscription&) = delete;

 private:
  friend void NotifyDiscMediaInserted();
  std::function<void()> onInserted_;
};
