#pragma once
// Cataloguing removable discs as photo discs: a disc in a drive added as a new disc or
// catalogued again, a disc added from its index file alone, and the rename and delete of a
// disc through the offline-media folder. Each command runs on the window thread behind a
// progress window owned by the window's frame, and shows at most one message when it stops.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/table.h"
#include "model/item_fwd.h"
#include "model/photodisc/photo_disc_index.h"
#include "ui/dialog.h"

class DataManager;
class HubWindow;
class ItemHub;
class QWidget;
struct FileOperationRequest;
namespace foundation {
class ProgressDialog;
}
namespace model {
class PhotoDisc;
}

// The longest disc name, in characters.
inline constexpr int kMaxDiscNameChars = 78;
// The box thumbnails of disc files are made to fit, unless a window says otherwise.
inline constexpr int kDiscThumbnailSize = 240;

// What the commands work with: the window's hub, the window (its frame owns the progress
// window and its scope forgets removed folders; may be null) and the thumbnail box.
struct PhotoDiscCommandContext {
  DataManager* hub = nullptr;
  HubWindow* host = nullptr;
  int thumbnailSize = kDiscThumbnailSize;
  QWidget* Owner() const;
};

// Command 2082: catalogues the disc in `driveRoot` (any drive when empty) as a new photo
// disc. The disc's item, or empty when nothing was added; `ownCatalogImported` tells that
// the disc's own catalogue was brought in.
DirEntryRefCountPtr AddPhotoDiscFromDrive(const PhotoDiscCommandContext& context,
                                          const std::string& driveRoot, bool* ownCatalogImported);
// Command 2382: catalogues again the disc in a drive, which must be a photo disc already.
DirEntryRefCountPtr UpdatePhotoDisc(const PhotoDiscCommandContext& context);
// Command 2226: adds a photo disc from its index file (".ddf") without the disc.
// `thumbnailFailed` is set when a picture of the index gave no thumbnail.
DirEntryRefCountPtr ImportPhotoDiscIndex(const PhotoDiscCommandContext& context,
                                         const std::string& indexPath,
                                         foundation::ProgressDialog* progress,
                                         bool* thumbnailFailed);

// The steps of the commands, each usable on its own.
// Waits for a drive holding a disc a reader recognises (only `driveRoot` when given),
// asking with Retry/Cancel while there is none; false when the user cancelled.
bool WaitForAnyDisc(std::unique_ptr<model::PhotoDisc>& reader, std::string& driveRoot,
                    foundation::ProgressDialog* progress, QWidget* owner, UINT captionId);
// Catalogues every picture of the index below the disc root; 1 when a picture gave no
// thumbnail, else 0. Stops early when the progress window was cancelled.
int CataloguePhotoDiscEntries(const std::string& discName, std::int64_t rootId,
                              model::PhotoDiscIndex& index, model::PhotoDisc* reader,
                              const PhotoDiscCommandContext& context, const FolderPtr& discFolder,
                              foundation::ProgressDialog* progress);
// Forgets the catalogued pictures of the folder entries deselected by an update.
void RemoveDeselectedDiscFolders(const std::vector<int>& removed, std::int64_t rootId,
                                 model::PhotoDiscIndex& index,
                                 const std::vector<bool>& cataloguedBefore,
                                 const PhotoDiscCommandContext& context,
                                 const FolderPtr& discFolder);
// The catalog's path of a folder entry of the index: "\" for the disc's top, else "\a\b".
std::string BuildDiscFolderPath(model::PhotoDiscIndex& index, int entry);
// Records the deselected entry, or the highest ancestor of it that was not catalogued before.
void AddRemovedFolderIndex(std::vector<int>& removed, model::PhotoDiscIndex& index,
                           const std::vector<bool>& cataloguedBefore, int entry);

bool RenameOfflineDisc(const DirEntryRefCountPtr& item, const FileOperationRequest& request,
                       ItemHub* hub);
bool DeleteOfflineDisc(const std::string& discPath, ItemHub* hub);

// "1A-2B3C" -> "001A-2B3C": the digits around the hyphen joined, zeros in front up to eight,
// and a hyphen after the fourth. An ID already nine characters long is kept.
std::string NormalizeDiscId(const std::string& id);
// Appends "_2" while the name equals a listed name, until no listed name matches.
void MakeUniqueDiscName(std::string& name, const std::vector<std::string>& names);
// Checks a typed disc name (spaces trimmed first): 0 when it is usable (then in `name`, cut
// to 78 characters), else the id of the message that refuses it (1200 length, 55 characters).
UINT CheckDiscName(const std::string& typed, std::string& name);
// Adds the disc's folder root; false when the catalog refused it.
bool AddPhotoDiscRoot(const std::string& discId, const std::string& name, std::int64_t& rootId,
                      ItemHub* hub);

// Dialog 234: names a new disc.
inline constexpr UINT IDD_NAME_DISC = 234;
inline constexpr UINT IDC_DISC_TITLE = 3821;

class CNameDiscDlg : public ui::Dialog {
 public:
  CNameDiscDlg(const std::string& title, const std::string& discId, QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  const std::string& GetName() const { return name_; }

 private:
  std::string title_, discId_, name_;
};
