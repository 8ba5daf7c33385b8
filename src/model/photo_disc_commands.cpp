/*
 * Adds photo discs to the catalog, from a drive or from an index file alone, and updates, renames
 * and deletes those already there. Adding, updating and importing share one path: an index is
 * filled, the disc's root is found or made, and CataloguePhotoDiscEntries then writes folder,
 * item, record and thumbnail for the index entries. The disc id tells whether a disc is already
 * known, while the disc name is the root's name and the first component of its item paths, so it
 * has to be unique. A cancelled add deletes the new disc again; an update or import keeps what was
 * written so far.
 */
#include "model/photo_disc_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "foundation/controls/progress_dialog.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/file_operation_request.h"
#include "model/folder_factory.h"
#include "model/hub_window.h"
#include "model/item_metadata.h"
#include "model/photo_disc_folder.h"
#include "model/photodisc/disc_folders_dialog.h"
#include "model/photodisc/folder_selection.h"
#include "model/photodisc/photo_disc.h"
#include "model/photodisc/photo_item.h"
#include "platform/disc_drives.h"
#include "platform/files.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/dialog_template.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace {

// Messages and texts of the commands.
constexpr UINT kNewDiscTitle = 1203;
constexpr UINT kUpdateDiscTitle = 835;
constexpr UINT kImportDiscCaption = 824;
constexpr UINT kSearchingText = 1204;
constexpr UINT kAddingText = 1205;
constexpr UINT kReadingText = 831;
constexpr UINT kAddingFilesText = 834;
constexpr UINT kUpdatingText = 836;
constexpr UINT kFileSubText = 838;
constexpr UINT kReadFailed = 1208;
constexpr UINT kNoFolderSelected = 1209;
constexpr UINT kDiscMissing = 1210;
constexpr UINT kAlreadyCatalogued = 1525;
constexpr UINT kNotCatalogued = 837;
constexpr UINT kIndexAlreadyCatalogued = 809;
constexpr UINT kIndexUnreadable = 1195;
constexpr UINT kNameLength = 1200;
constexpr UINT kNameCharacters = 55;
constexpr UINT kErrorCaption = 1100;
constexpr UINT kNameTaken = 1387;
constexpr UINT kRenameFailedCaption = 1388;
constexpr UINT kConversionFailed = 1529;

// Both slashes matter most here: a disc name is joined with a slash in front of item paths and
// with a backslash behind the root type.
constexpr const char* kReservedNameChars = "\\/:*?\"<>|";
// Asset records with this file type stand for folders and are passed over when a folder's pictures
// are removed.
constexpr std::int64_t kFolderFileType = 1;

int Message(QWidget* owner, UINT text, UINT caption, UINT type) {
  return ui::MessageBox(owner, text, caption, type);
}

// Counts the bytes that are not UTF-8 continuation bytes (those of the form 10xxxxxx), so a
// three-byte Chinese character followed by the letter a counts as 2, not 4.
std::size_t CodePoints(const std::string& text) {
  return std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The first `n` characters of a text (never cut inside one).
std::string FirstChars(const std::string& text, std::size_t n) {
  std::size_t chars = 0, at = 0;
  for (; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      // The stop comes at the first byte of character n + 1, so the continuation bytes of
      // character n are still taken along.
      if (chars == n) break;
      ++chars;
    }
  }
  return text.substr(0, at);
}

// Strips blanks only, so tabs stay, and a text of nothing but blanks becomes empty.
std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDirectory(const std::string& path) {
  // stat follows symbolic links, so a link to a directory counts as one.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A stored index path ("DCIM\100\a.jpg", or absolute below the drive) as a path below the
// disc's top with '/' ("DCIM/100/a.jpg").
std::string PathOnDisc(const std::string& stored, const std::string& root) {
  std::string path = stored;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string base = root;
  // The closing slash keeps a root from matching a longer name: with root /media/cd,
  // /media/cd/DCIM/a.jpg becomes DCIM/a.jpg, but nothing is cut as a root from /media/cd2/a.jpg.
  if (!base.empty() && base.back() != '/') base += '/';
  if (!base.empty() && path.starts_with(base)) path = path.substr(base.size());
  while (path.starts_with('/')) path.erase(0, 1);
  return path;
}

// DCIM/100/a.jpg gives DCIM/100; a file at the disc's top gives the empty path, which stands for
// the top itself.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The catalog's folder paths start with a backslash, so the empty path becomes a single backslash,
// the disc's top, and DCIM/100 becomes \DCIM\100.
std::string ToCatalogPath(const std::string& within) {
  std::string out = "\\";
  for (char c : within) out += c == '/' ? '\\' : c;
  return out;
}

std::string FormatSubText(const std::string& name) {
  const std::string format = resources::LoadString(kFileSubText);
  // The first call only measures, the second writes. The size plus one covers the terminating
  // null, for which std::string already has room behind its characters. The loaded text serves as
  // the format, so it may ask for one string argument and nothing else.
  const int n = std::snprintf(nullptr, 0, format.c_str(), name.c_str());
  if (n <= 0) return name;
  std::string text(std::size_t(n), '\0');
  std::snprintf(text.data(), text.size() + 1, format.c_str(), name.c_str());
  return text;
}

// The callback for ScanDisc, with the progress dialog passed through the context pointer. It
// returns 0 once PumpMessages reports false, and 1 otherwise, also when there is no dialog.
int ScanStep(void* context, int, int, const std::string* subText) {
  auto* progress = static_cast<foundation::ProgressDialog*>(context);
  if (!progress) return 1;
  if (subText) progress->SetSubText(*subText);
  return progress->PumpMessages() ? 1 : 0;
}

// The folder entry's path below the disc's top ("" for the top itself).
std::string EntryPathOnDisc(model::PhotoDiscIndex& index, int entry) {
  foundation::Table<model::ImageFolder>& folders = index.Folders();
  // Entry 0 is the disc's top, whose full path is the base the others are cut against. An index
  // out of range gives the same empty path, so callers cannot tell it from the top.
  if (entry <= 0 || entry >= folders.GetCount()) return {};
  const std::string root = folders.GetAt(0)->FullPath();
  return PathOnDisc(folders.GetAt(entry)->FullPath(), root);
}

// The catalog folder of a path below the disc root (made when missing) with its attributes
// value set to 1: the folder is catalogued.
std::int64_t GetDiscFolderId(std::int64_t rootId, const std::string& catalogPath,
                             CDatabaseSession* session) {
  std::int64_t folderId = 0;
  if (!session || !session->GetFolderIDByPath(rootId, catalogPath, folderId, true, false)) return 0;
  // UpdatePhotoDisc reads this value back to decide whether the folder is ticked, and
  // RemoveDeselectedDiscFolders sets it to 0 when the folder is unticked.
  const std::int32_t catalogued = 1;
  session->SetFolderAttributes(folderId, &catalogued);
  return folderId;
}

// The folder object of a path below the disc, each component's folder opened inside the one
// above it.
FolderPtr GetDiscSubfolder(const FolderPtr& discFolder, const std::string& within, ItemHub* hub) {
  FolderPtr folder = discFolder;
  if (!folder || within.empty()) return folder;
  // For DCIM/100 on the disc Trip this opens Trip/DCIM inside Trip and then Trip/DCIM/100 inside
  // that. A level that cannot be opened ends the walk, and the null is returned. The hub is used
  // without a test, so it must be set unless the path is empty.
  std::string path = folder->GetPath();
  std::size_t at = 0;
  while (folder && at <= within.size()) {
    const std::size_t slash = within.find('/', at);
    const std::string component =
        within.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    path += "/" + component;
    folder = hub->GetFolder(path, nullptr, folder);
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return folder;
}

// Size, times, attributes and picture facts of the disc's file into the item, with the date
// the picture was taken as its catalog date, then the record written.
void SetItemFromDiscFile(const DirEntryRefCountPtr& item, const std::string& localPath) {
  platform::FindData data;
  // If the file's data cannot be read, the item keeps its size and times, and the steps below
  // still run.
  if (platform::GetFileData(localPath, &data)) item->FillFromFindData(data);
  plugins::Image image(localPath.c_str());
  const std::uint32_t format = image.GetFormatId();
  // A file that is not recognised as a picture gets no picture facts, but its record is written
  // all the same.
  if (format != 0 && format != PI_FORMAT_UNKNOWN) {
    constexpr int kMemory = 2;
    item->SetImageType(format, kMemory);
    item->SetWidth(image.GetWidth(-1), kMemory);
    item->SetHeight(image.GetHeight(-1), kMemory);
    item->SetBitDepth(image.GetBitsPerPixel(-1), kMemory);
    item->SetPageCount(image.GetPageCount(), kMemory);
    item->SetAttributes(std::int32_t(image.GetImageFlags()), kMemory);
  }
  item->MarkScanComplete();
  // Writing comes last, so that one write covers all that was set on the item above.
  item->WriteAssetRecord(true);
}

// The reader's thumbnail of the index entry stored as the item's; false when none was made.
bool SetThumbnailFromDiscItem(const DirEntryRefCountPtr& item, model::PhotoDisc& reader,
                              model::PhotoDiscIndex& index, model::PictItem* entry, int size) {
  // The thumbnail is made through the disc reader and not from the file path. Failing to make the
  // photo object, load the image or store it all give the same false, and the item itself stays.
  auto photo = model::CreatePhotoItem(&index, entry);
  if (!photo) return false;
  std::unique_ptr<plugins::Image> image;
  if (!reader.LoadImage(photo.get(), size, size, &image) || !image) return false;
  return item->StoreThumbnailFromImage(item, image.get(), false, 0, 0);
}

// What an index entry says of its picture into the item (no disc at hand), the record
// written.
void SetItemFromIndexEntry(const DirEntryRefCountPtr& item, model::PictItem& entry) {
  constexpr int kMemory = 2;
  item->SetFileSize(double(entry.FileSize()), kMemory);
  // A format id of 0 leaves the item's type as it is, whereas size and dimensions are taken over
  // even when they are zero.
  if (entry.FormatId() != 0) item->SetImageType(entry.FormatId(), kMemory);
  item->SetWidth(entry.Width(), kMemory);
  item->SetHeight(entry.Height(), kMemory);
  item->SetBitDepth(entry.BitsPerPixel(), kMemory);
  item->SetPageCount(entry.PageCount(), kMemory);
  item->SetAttributes(std::int32_t(entry.ImageFlags()), kMemory);
  // These three texts are optional in the entry; one that is absent leaves the item's own text
  // untouched.
  if (entry.second) item->SetCaption(*entry.second, kMemory);
  if (entry.third) item->SetNotes(*entry.third, kMemory);
  if (entry.fourth) item->SetAuthor(*entry.fourth, kMemory);
  // The entry has a single time, valid only when this flag is set, so it serves as both the
  // catalog date and the modified time.
  if (entry.Flags() & model::PictItem::kHasFileTime) {
    catalog::DBDateTime when;
    when = entry.FileTime();
    item->SetDatabaseTime(when, kMemory);
    item->SetModifiedTime(when, kMemory);
  }
  item->MarkScanComplete();
  item->WriteAssetRecord(true);
}

struct CursorAndProgress {
  foundation::ProgressDialog progress;
  ui::WaitCursor cursor;
  // Closes the dialog on every return path of a command. The destructor's body runs before the
  // members are destroyed, so the window goes while the wait cursor object still exists.
  ~CursorAndProgress() { progress.Destroy(); }
};

}  // namespace

QWidget* PhotoDiscCommandContext::Owner() const {
  return host ? static_cast<QWidget*>(host->GetFrameWnd()) : nullptr;
}

// ---------------------------------------------------------------- names and IDs

std::string NormalizeDiscId(const std::string& id) {
  // Nine characters are taken as the finished form, such as 1A2B-3C4D, without a look at the dash.
  if (id.size() == 9) return id;
  std::string digits;
  for (char c : id)
    if (c != '-') digits += c;
  if (digits.size() > 8) return id;  // not a serial of this kind: left as it is
  // Short serials are padded on the left: 1a2b3c becomes 001a2b3c and then 001a-2b3c. The case of
  // letters is kept, and an empty id becomes 0000-0000.
  digits.insert(0, 8 - digits.size(), '0');
  return digits.substr(0, 4) + "-" + digits.substr(4);
}

void MakeUniqueDiscName(std::string& name, const std::vector<std::string>& names) {
  // Disc names are the key discs are found by: walk the list again after each change, or a
  // later name may equal one met before it.
  for (bool changed = true; changed;) {
    changed = false;
    // With Trip_2 and Trip listed, in that order, a new Trip first turns into Trip_2 at the second
    // entry; the next pass finds that taken as well and makes it Trip_2_2, and a third pass
    // without a match ends the loop.
    for (const std::string& listed : names) {
      if (listed == name) {
        name += "_2";
        changed = true;
      }
    }
  }
}

// Returns 0 and sets the name, trimmed, when it is acceptable; otherwise returns the id of the
// message to show and leaves the name alone. Length is counted after trimming, in characters and
// not bytes.
UINT CheckDiscName(const std::string& typed, std::string& name) {
  const std::string trimmed = Trim(typed);
  const std::size_t chars = CodePoints(trimmed);
  if (chars < 1 || chars > std::size_t(kMaxDiscNameChars)) return kNameLength;
  if (trimmed.find_first_of(kReservedNameChars) != std::string::npos) return kNameCharacters;
  name = FirstChars(trimmed, kMaxDiscNameChars);
  return 0;
}

bool AddPhotoDiscRoot(const std::string& discId, const std::string& name, std::int64_t& rootId,
                      ItemHub* hub) {
  // Cleared first, so a caller that sees the call fail for lack of a session also finds no root
  // id.
  rootId = 0;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  return session && session->AddFolderRoot(std::string(kPhotoDiscRootType) + "\\" + name, name,
                                           discId, kPhotoDiscRootType, rootId, nullptr);
}

// ---------------------------------------------------------------- dialog 234

namespace {

// The serial is shown read-only because it is the id by which the disc is recognised later; just
// the title is open to the user.
ui::DialogTemplate NameDiscTemplate() {
  using namespace ui::tpl;
  return Template(IDD_NAME_DISC, "新增相片光碟")
      .MinWidth(60)
      .Row(Label("請輸入這片相片光碟的標題:").Stretch())
      .Row(Label("標題:"), Edit(IDC_DISC_TITLE).Stretch())
      .Row(Label("序號:"), Edit(IDC_DISC_SERIAL, ui::ES_READONLY).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CNameDiscDlg::CNameDiscDlg(const std::string& title, const std::string& discId, QWidget* parent)
    : ui::Dialog(NameDiscTemplate(), parent), title_(title), discId_(discId) {}

bool CNameDiscDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // One character more than allowed can be typed, so an overlong name reaches CheckDiscName and
  // gets a message instead of being cut off unnoticed.
  if (auto* edit = GetDlgItem<ui::Edit>(IDC_DISC_TITLE)) edit->LimitText(kMaxDiscNameChars + 1);
  SetDlgItemText(IDC_DISC_TITLE, title_);
  SetDlgItemText(IDC_DISC_SERIAL, discId_);
  return true;
}

// The base OnOK is called only for an accepted name, so a refused one keeps the dialog open with
// the title selected for retyping. GetName then has the trimmed name, not the raw text.
void CNameDiscDlg::OnOK() {
  std::string name;
  const UINT refusal = CheckDiscName(GetDlgItemText(IDC_DISC_TITLE), name);
  if (refusal != 0) {
    Message(this, refusal, kErrorCaption, ui::MB_OK | ui::MB_ICONERROR);
    if (auto* edit = GetDlgItem<ui::Edit>(IDC_DISC_TITLE)) {
      GotoDlgCtrl(edit);
      edit->SetSel(0, -1);
    }
    return;
  }
  name_ = name;
  ui::Dialog::OnOK();
}

// ---------------------------------------------------------------- finding a disc

bool WaitForAnyDisc(std::unique_ptr<model::PhotoDisc>& reader, std::string& driveRoot,
                    foundation::ProgressDialog* progress, QWidget* owner, UINT captionId) {
  while (!reader) {
    // An empty drive root means searching all drives in order, and the first one with a disc is
    // written back to the caller. From then on a retry looks in that drive alone.
    if (!driveRoot.empty()) {
      FindDiscInDrive(driveRoot, reader);
    } else {
      for (const platform::DiscDrive& drive : platform::ListDiscDrives()) {
        std::unique_ptr<model::PhotoDisc> found;
        if (FindDiscInDrive(drive.root, found)) {
          reader = std::move(found);
          driveRoot = drive.root;
          break;
        }
      }
    }
    // A reader that is found but not available is dropped, so the loop goes on to the question
    // below as if no disc had been there.
    if (reader && !reader->IsAvailable()) reader.reset();
    if (reader) return true;
    // The dialog is out of the way while the question is open and comes back only after Retry;
    // after a cancel it stays hidden.
    if (progress) progress->Hide();
    if (Message(owner, kDiscMissing, captionId, ui::MB_RETRYCANCEL | ui::MB_ICONWARNING) !=
        ui::IDRETRY)
      return false;
    if (progress) {
      progress->Show();
      progress->PumpMessages();
    }
  }
  return true;
}

// ---------------------------------------------------------------- cataloguing entries

std::string BuildDiscFolderPath(model::PhotoDiscIndex& index, int entry) {
  // Gives the form GetFolderIDByPath expects; entry 0 yields a single backslash, the disc's top.
  return ToCatalogPath(EntryPathOnDisc(index, entry));
}

// Climbs from an unticked folder through parents that were not catalogued before and records the
// highest one reached. In a chain 0, 1, 2, 3 where only 0 was catalogued, entry 3 climbs over 2 to
// 1 and stops there, so 1 is recorded.
void AddRemovedFolderIndex(std::vector<int>& removed, model::PhotoDiscIndex& index,
                           const std::vector<bool>& cataloguedBefore, int entry) {
  foundation::Table<model::ImageFolder>& folders = index.Folders();
  int at = entry;
  for (;;) {
    const int parent = folders.GetAt(at)->parent;
    // The climb ends at a folder without a valid parent; the last test stops a folder that is its
    // own parent from looping for good.
    if (parent < 0 || parent >= folders.GetCount() || parent == at) break;
    if (std::size_t(parent) < cataloguedBefore.size() && cataloguedBefore[std::size_t(parent)])
      break;
    at = parent;
  }
  // Several unticked folders can climb to the same ancestor, which must be handled once only.
  if (std::find(removed.begin(), removed.end(), at) == removed.end()) removed.push_back(at);
}

// Works from the disc's files when a reader is given and from the index alone when it is null.
// Returns 1 if a thumbnail could not be made or stored, else 0. A cancel returns the result so
// far, so a caller that must know of it has to ask the progress dialog.
int CataloguePhotoDiscEntries(const std::string& discName, std::int64_t rootId,
                              model::PhotoDiscIndex& index, model::PhotoDisc* reader,
                              const PhotoDiscCommandContext& context, const FolderPtr& discFolder,
                              foundation::ProgressDialog* progress) {
  DataManager* hub = context.hub;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!session) return 0;
  // Stored entry paths may be absolute, and the prefix to cut is the mounted disc's top or,
  // without a disc, the root path recorded in the index.
  const std::string root = reader ? reader->RootPath() : index.Header().RootPath();
  int result = 0;
  const int count = index.GetCount();
  for (int i = 0; i < count; ++i) {
    if (progress) {
      // Cancelling is noticed between entries, so an entry already begun is completed, and those
      // written before stay in the catalog.
      if (!progress->PumpMessages()) return result;
      progress->SetPos(i, count);
    }
    model::PictItem* entry = index.GetAt(i);
    if (!entry || !entry->path) continue;
    const std::string onDisc = PathOnDisc(*entry->path, root);
    // A path that is nothing but the disc's top names no picture.
    if (onDisc.empty()) continue;
    const std::string folderWithin = FolderOf(onDisc);
    const std::string name =
        onDisc.substr(onDisc.rfind('/') == std::string::npos ? 0 : onDisc.rfind('/') + 1);
    if (progress) progress->SetSubText(FormatSubText(name));
    const std::string itemPath = discName + "/" + onDisc;
    // Called for its effect: the picture's folder exists in the catalog and is marked before the
    // item's record is written. Repeating it for the next picture of the same folder finds the
    // existing folder. A parent that holds only subfolders is not marked by this loop.
    GetDiscFolderId(rootId, ToCatalogPath(folderWithin), session);
    const FolderPtr folder = GetDiscSubfolder(discFolder, folderWithin, hub);
    const DirEntryRefCountPtr item = hub->LookupItem(itemPath, nullptr, folder, false, nullptr);
    if (!item) continue;
    if (reader) {
      SetItemFromDiscFile(item, reader->RootPath() + "/" + onDisc);
      // A missing thumbnail is noted and the loop goes on; the picture stays catalogued without
      // it.
      if (!SetThumbnailFromDiscItem(item, *reader, index, entry, context.thumbnailSize)) result = 1;
    } else {
      SetItemFromIndexEntry(item, *entry);
      // The thumbnail is asked for twice, with the second argument first false and then true,
      // before it counts as failed.
      std::unique_ptr<plugins::Image> image =
          index.GetThumbnail(entry, false, 1.0, context.thumbnailSize, context.thumbnailSize);
      if (!image)
        image = index.GetThumbnail(entry, true, 1.0, context.thumbnailSize, context.thumbnailSize);
      if (!image || !item->StoreThumbnailFromImage(item, image.get(), false, 0, 0)) result = 1;
    }
  }
  return result;
}

// Treats a folder in one of two ways. One that had its own catalog entry before loses its pictures
// but keeps the entry, with its mark cleared, so the next update offers it unticked. Any other is
// removed whole as an item.
void RemoveDeselectedDiscFolders(const std::vector<int>& removed, std::int64_t rootId,
                                 model::PhotoDiscIndex& index,
                                 const std::vector<bool>& cataloguedBefore,
                                 const PhotoDiscCommandContext& context,
                                 const FolderPtr& discFolder) {
  DataManager* hub = context.hub;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!session || !discFolder) return;
  std::vector<std::string> paths;
  for (int entry : removed) {
    std::int64_t folderId = 0;
    // The first false keeps the lookup from creating the folder; one without a catalog entry has
    // nothing to remove and is skipped.
    if (!session->GetFolderIDByPath(rootId, BuildDiscFolderPath(index, entry), folderId, false,
                                    false) ||
        folderId == 0)
      continue;
    const std::string within = EntryPathOnDisc(index, entry);
    const std::string folderPath =
        within.empty() ? discFolder->GetPath() : discFolder->GetPath() + "/" + within;
    if (std::size_t(entry) < cataloguedBefore.size() && cataloguedBefore[std::size_t(entry)]) {
      const FolderPtr folder = GetDiscSubfolder(discFolder, within, hub);
      foundation::CollectionClass<catalog::CDBAssetRec> records;
      session->GetFolderAssetRecords(folderId, records);
      for (catalog::CDBAssetRec* record : records.DetachAll()) {
        // DetachAll gives up ownership of the records, so each pointer is wrapped at once and is
        // freed on the early continue as well.
        std::unique_ptr<catalog::CDBAssetRec> owned(record);
        // Subfolders stay; whether they lose their pictures depends on their own tick.
        if (owned->fileTypeId == kFolderFileType) continue;
        owned->fullPath = folderPath + "/" + owned->name;
        // The record is moved away on the next line, so the path needed for the scope list must be
        // copied first.
        const std::string path = owned->fullPath;
        const DirEntryRefCountPtr item = hub->GetItemForAsset(std::move(owned), nullptr, folder);
        if (!item || item->IsFolder()) continue;
        hub->RemoveItem(item, true, true);
        paths.push_back(path);
      }
      const std::int32_t cleared = 0;
      // The counterpart of the 1 set by GetDiscFolderId.
      session->SetFolderAttributes(folderId, &cleared);
    } else if (const DirEntryRefCountPtr item = hub->LookupItem(folderPath)) {
      hub->RemoveItem(item, true, true);
      paths.push_back(folderPath);
    }
  }
  // The window hears of the removals once, after the loop, with the paths of pictures and folders
  // together.
  if (context.host && !paths.empty()) context.host->RemoveFoldersFromScope(paths);
}

// ---------------------------------------------------------------- rename and delete

bool RenameOfflineDisc(const DirEntryRefCountPtr& item, const FileOperationRequest& request,
                       ItemHub* hub) {
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  // OnItemRenamed belongs to the data manager, so a hub of another class cannot rename discs. The
  // cast gives null for a null hub too.
  auto* manager = dynamic_cast<DataManager*>(hub);
  if (!item || !session || !manager) return false;
  std::vector<std::string> names;
  session->ListFolderRoots(kPhotoDiscRootType, names, nullptr, nullptr);
  // The disc's present name is in this list as well, so a rename to the same name is refused with
  // the message.
  if (std::find(names.begin(), names.end(), request.newName) != names.end()) {
    ui::MessageBoxByHandle(request.ownerWindow, resources::LoadString(kNameTaken),
                           resources::LoadString(kRenameFailedCaption),
                           ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  std::string newName;
  // The request must carry the name in its final form: a leading blank makes the trimmed name
  // differ, and the rename fails here without a message.
  if (CheckDiscName(request.newName, newName) != 0 || newName != request.newName) return false;
  const std::string oldName = item->GetPath();
  // The catalog is renamed first; if that fails, the folder object and the item still have the old
  // name and match it.
  if (!session->RenamePhotoDisc(oldName, newName)) return false;
  // The folder is looked up under its old name, because its object has not been renamed yet.
  if (FolderPtr folder = FolderFactory::GetFolder(oldName, nullptr, hub, {}))
    FolderFactory::RenameFolder(folder, newName);
  return manager->OnItemRenamed(item, oldName, newName, newName, nullptr,
                                !(request.flags & FileOperationFlags::NoRemoveNotification),
                                true) != 0;
}

bool DeleteOfflineDisc(const std::string& discPath, ItemHub* hub) {
  auto* manager = dynamic_cast<DataManager*>(hub);
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!manager || !session) return false;
  // Folder and item are fetched before anything is removed, as the folder object is still needed
  // afterwards to give the root's id.
  const FolderPtr folder = manager->GetFolder(discPath, nullptr, {});
  const DirEntryRefCountPtr item = manager->LookupItem(discPath);
  if (!folder || !item || !manager->RemoveItem(item, true, true)) return false;
  std::int64_t rootId = 0;
  folder->GetDatabaseId(&rootId, hub);
  // An id of 0 means no root is known for the folder, and then nothing must be deleted from the
  // catalog's roots.
  if (rootId == 0 || !session->DeleteFolderRoot(rootId)) return false;
  // The folder object is dropped last, once its root is gone from the catalog.
  FolderFactory::RemoveFolder(folder);
  return true;
}

// ---------------------------------------------------------------- the commands

namespace {

// The disc's own catalogue: "Catalog/70" at its top, else "Catalog"; empty when none.
std::string OwnCatalogFolder(const std::string& root) {
  // The deeper folder has to be tried first: where Catalog/70 exists, Catalog exists too and would
  // otherwise win.
  for (const char* relative : {"/Catalog/70", "/Catalog"})
    if (IsDirectory(root + relative)) return root + relative;
  return {};
}

bool AnyMarked(model::PhotoDiscIndex& index) {
  foundation::Table<model::ImageFolder>& folders = index.Folders();
  for (int i = 0; i < folders.GetCount(); ++i)
    if (folders.GetAt(i)->selected != 0) return true;
  return false;
}

// Steps 1 to 8 of a new disc: reading, the checks, the name, the disc's own catalogue or
// the folder selection, the scan and the root. False when the command stops.
bool PreparePhotoDiscAdd(const PhotoDiscCommandContext& context,
                         foundation::ProgressDialog& progress,
                         std::unique_ptr<model::PhotoDisc>& reader, std::string& driveRoot,
                         model::PhotoDiscIndex& index, std::string& name, std::int64_t& rootId,
                         bool& ownImported) {
  QWidget* owner = context.Owner();
  // The caller has already tested the hub for null. It must also look at the imported flag after a
  // false return, since the disc's own catalogue may have been brought in before the stop.
  CDatabaseSession* session = context.hub->GetDatabase();
  progress.SetTitleFromId(kNewDiscTitle);
  progress.SetTextFromId(kSearchingText);
  if (!WaitForAnyDisc(reader, driveRoot, &progress, owner, kNewDiscTitle)) return false;
  progress.SetTextFromId(kAddingText);
  progress.SetTextFromId(kReadingText);
  std::string label;
  if (!reader->FillIndexHeader(index, &label)) {
    Message(owner, kReadFailed, kNewDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  const std::string discId = index.Header().DiscId();
  std::vector<std::string> names, ids;
  if (session) session->ListFolderRoots(kPhotoDiscRootType, names, &ids, nullptr);
  // The comparison is by id, so a disc that was renamed in the catalog is still recognised.
  if (std::find(ids.begin(), ids.end(), discId) != ids.end()) {
    Message(owner, kAlreadyCatalogued, kNewDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  }
  progress.Hide();
  // The suggested title is the first non-empty one of the disc's name in the index header, the
  // label just read, the header's label and the command's own title.
  std::string title = index.Header().DiscName();
  if (title.empty()) title = label;
  if (title.empty()) title = index.Header().Label();
  if (title.empty()) title = resources::LoadString(kNewDiscTitle);
  CNameDiscDlg nameDialog(title, discId, owner);
  if (nameDialog.DoModal() != ui::IDOK) return false;
  name = nameDialog.GetName();
  progress.Show();
  // The name used can differ from the one typed: Trip becomes Trip_2 when a catalogued disc is
  // already called Trip.
  MakeUniqueDiscName(name, names);

  const std::string own = OwnCatalogFolder(driveRoot);
  bool conversionFailed = false;
  // An import that fails without the conversion flag does not end the command; the disc is then
  // treated like one without a catalogue of its own.
  if (!own.empty() && session &&
      session->ImportPhotoDiscCatalog(own, name, discId, &conversionFailed)) {
    model::BuildDiscFolderTable(driveRoot, index);
    // From here on the catalog holds data of this disc, and the flag tells the caller to delete it
    // if a later step stops.
    ownImported = true;
  } else if (conversionFailed) {
    progress.Hide();
    Message(owner, kConversionFailed, kNewDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  } else if (reader->GetKind() == model::kOtherCD) {
    // Discs of this kind let the user choose folders; for the other kinds the scan follows
    // directly.
    model::BuildDiscFolderTable(driveRoot, index);
    if (index.Folders().GetCount() == 0) {
      Message(owner, kNoFolderSelected, kNewDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
      return false;
    }
    progress.Hide();
    model::CSpecifyFoldersDlg folders(owner);
    folders.SetIndex(&index);
    if (folders.DoModal() != ui::IDOK) return false;
    // The dialog can be confirmed with nothing ticked, which would leave nothing to scan for.
    if (!AnyMarked(index)) {
      Message(owner, kNoFolderSelected, kNewDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
      return false;
    }
    progress.Show();
  }
  if (reader->ScanDisc(index, &ScanStep, &progress) < 0) return false;
  // A catalogue that brought no root of its own (an empty one) leaves the disc to a root
  // made here, or its pictures would have nowhere to go.
  if (ownImported && session) session->FindPhotoDiscRoot(name, rootId);
  // Making the root is the last step, so unless a catalogue was imported, no earlier refusal or
  // cancel leaves a trace of the disc behind.
  if (rootId == 0 && !AddPhotoDiscRoot(discId, name, rootId, context.hub)) return false;
  return true;
}

}  // namespace

DirEntryRefCountPtr AddPhotoDiscFromDrive(const PhotoDiscCommandContext& context,
                                          const std::string& driveRoot, bool* ownCatalogImported) {
  // Set at the start so that each early return leaves a defined answer.
  if (ownCatalogImported) *ownCatalogImported = false;
  if (!context.hub || !context.hub->GetDatabase()) return {};
  CursorAndProgress run;
  run.progress.Create(context.Owner(), 0, true);
  std::unique_ptr<model::PhotoDisc> reader;
  // A copy, because WaitForAnyDisc fills it in when the caller named no drive.
  std::string root = driveRoot;
  model::PhotoDiscIndex index;
  std::string name;
  std::int64_t rootId = 0;
  bool ownImported = false;
  const bool prepared =
      PreparePhotoDiscAdd(context, run.progress, reader, root, index, name, rootId, ownImported);
  if (!prepared) {
    // A disc whose own catalogue came in before the command stopped goes again.
    if (ownImported) DeleteOfflineDisc(name, context.hub);
    return {};
  }
  run.progress.SetTextFromId(kAddingFilesText);
  FolderFactory::GetOfflineMediaFolder();
  const FolderPtr discFolder =
      context.hub->GetFolder(name, nullptr, FolderFactory::GetOfflineMediaFolder());
  // The result is not used: failed thumbnails do not spoil the add.
  CataloguePhotoDiscEntries(name, rootId, index, reader.get(), context, discFolder, &run.progress);
  // The cataloguing loop does not report a cancel itself, so the dialog is asked. Deleting the
  // disc by name takes the root and the entries already written with it.
  if (run.progress.IsCancelled()) {
    DeleteOfflineDisc(name, context.hub);
    return {};
  }
  if (ownCatalogImported) *ownCatalogImported = ownImported;
  return context.hub->LookupItem(name);
}

DirEntryRefCountPtr UpdatePhotoDisc(const PhotoDiscCommandContext& context) {
  CDatabaseSession* session = context.hub ? context.hub->GetDatabase() : nullptr;
  if (!session) return {};
  QWidget* owner = context.Owner();
  CursorAndProgress run;
  run.progress.Create(owner, 0, true);
  run.progress.SetTitleFromId(kUpdateDiscTitle);
  run.progress.SetTextFromId(kSearchingText);
  std::unique_ptr<model::PhotoDisc> reader;
  // Left empty, so that all drives are searched for the disc.
  std::string root;
  if (!WaitForAnyDisc(reader, root, &run.progress, owner, kUpdateDiscTitle)) return {};
  run.progress.SetTextFromId(kReadingText);
  model::PhotoDiscIndex index;
  std::string label;
  if (!reader->FillIndexHeader(index, &label)) {
    Message(owner, kReadFailed, kUpdateDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
    return {};
  }
  std::vector<std::string> names, ids;
  std::vector<std::int64_t> rootIds;
  session->ListFolderRoots(kPhotoDiscRootType, names, &ids, &rootIds);
  std::string name;
  std::int64_t rootId = 0;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != index.Header().DiscId()) continue;
    name = FirstChars(names[i], kMaxDiscNameChars);
    rootId = rootIds[i];
  }
  // No root has the inserted disc's id, so there is nothing to update.
  if (rootId == 0) {
    Message(owner, kNotCatalogued, kUpdateDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
    return {};
  }
  std::vector<int> removed;
  std::vector<bool> cataloguedBefore;
  // A disc with its own Catalog folder skips the choice of folders, so the removed list stays
  // empty and no folder is taken out at the end.
  if (IsDirectory(root + "/Catalog")) {
    model::BuildDiscFolderTable(root, index);
  } else if (reader->GetKind() == model::kOtherCD) {
    model::BuildDiscFolderTable(root, index);
    foundation::Table<model::ImageFolder>& folders = index.Folders();
    if (folders.GetCount() == 0) {
      Message(owner, kNoFolderSelected, kUpdateDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
      return {};
    }
    // Two facts are kept per folder: whether the catalog has an entry for it, and whether its tick
    // was set when the dialog opened. They differ for a folder unticked last time, which still has
    // its entry but a mark of 0.
    cataloguedBefore.assign(std::size_t(folders.GetCount()), false);
    std::vector<bool> markedBefore(std::size_t(folders.GetCount()), false);
    for (int i = 0; i < folders.GetCount(); ++i) {
      std::int64_t folderId = 0;
      const std::string path = BuildDiscFolderPath(index, i);
      if (session->GetFolderIDByPath(rootId, path, folderId, false, false) && folderId != 0) {
        catalog::CDBFolderRec record;
        session->GetFolderInfoByPath(rootId, path, false, false, record);
        // What was catalogued last time is ticked; what was unticked then stays unticked.
        folders.GetAt(i)->selected = record.attrs != 0 ? 1 : 0;
        cataloguedBefore[std::size_t(i)] = true;
      }
      // A folder new to the catalog keeps the tick state it got when the folder table was built.
      markedBefore[std::size_t(i)] = folders.GetAt(i)->selected != 0;
    }
    run.progress.Hide();
    model::CSpecifyFoldersDlg dialog(owner);
    dialog.SetIndex(&index);
    if (dialog.DoModal() != ui::IDOK) return {};
    if (!AnyMarked(index)) {
      Message(owner, kNoFolderSelected, kUpdateDiscTitle, ui::MB_OK | ui::MB_ICONWARNING);
      return {};
    }
    // Only a change from ticked to unticked counts as a removal; a folder that was unticked before
    // and still is needs no work.
    for (int i = 0; i < folders.GetCount(); ++i)
      if (markedBefore[std::size_t(i)] && folders.GetAt(i)->selected == 0)
        AddRemovedFolderIndex(removed, index, cataloguedBefore, i);
    run.progress.Show();
  }
  // A scan that fails or is stopped ends the command before the catalog has been written to.
  if (reader->ScanDisc(index, &ScanStep, &run.progress) < 0) return {};
  run.progress.SetTextFromId(kUpdatingText);
  const FolderPtr discFolder =
      context.hub->GetFolder(name, nullptr, FolderFactory::GetOfflineMediaFolder());
  // Entries catalogued earlier go through the same steps again, which refreshes their records and
  // thumbnails.
  CataloguePhotoDiscEntries(name, rootId, index, reader.get(), context, discFolder, &run.progress);
  RemoveDeselectedDiscFolders(removed, rootId, index, cataloguedBefore, context, discFolder);
  return context.hub->LookupItem(name);
}

DirEntryRefCountPtr ImportPhotoDiscIndex(const PhotoDiscCommandContext& context,
                                         const std::string& indexPath,
                                         foundation::ProgressDialog* progress,
                                         bool* thumbnailFailed) {
  if (thumbnailFailed) *thumbnailFailed = false;
  CDatabaseSession* session = context.hub ? context.hub->GetDatabase() : nullptr;
  if (!session) return {};
  QWidget* owner = context.Owner();
  model::PhotoDiscIndex index;
  index.SetPath(indexPath);
  // The thumbnails are opened only if the header and items loaded; a non-zero result from either
  // call makes the index unreadable.
  if (index.Load(model::PhotoDiscIndex::kHeaderPart | model::PhotoDiscIndex::kItemsPart) != 0 ||
      index.OpenThumbnails() != 0) {
    if (progress) progress->Hide();
    Message(owner, kIndexUnreadable, kImportDiscCaption, ui::MB_OK | ui::MB_ICONERROR);
    return {};
  }
  std::string discId = index.Header().DiscId();
  // Brings the id to the form with the dash, for example 12345678 to 1234-5678, so that the
  // comparison below and the stored root use the same spelling.
  if (discId.size() != 9) discId = NormalizeDiscId(discId);
  std::vector<std::string> names, ids;
  session->ListFolderRoots(kPhotoDiscRootType, names, &ids, nullptr);
  if (std::find(ids.begin(), ids.end(), discId) != ids.end()) {
    if (progress) progress->Hide();
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path serves as the
    // file name.
    const std::string fileName = indexPath.substr(indexPath.rfind('/') + 1);
    std::string text = resources::LoadString(kIndexAlreadyCatalogued);
    // The placeholder is five characters long, matching the count replaced; a text without it is
    // shown unchanged.
    if (const std::size_t at = text.find("%1!s!"); at != std::string::npos)
      text.replace(at, 5, fileName);
    ui::MessageBox(owner, text, resources::LoadString(kImportDiscCaption),
                   ui::MB_OK | ui::MB_ICONERROR);
    return {};
  }
  std::string name = index.Header().DiscName();
  if (name.empty()) name = index.Header().Label();
  // The name becomes the first component of item paths: one the name rules refuse is not
  // taken from a file.
  if (std::string checked; CheckDiscName(name, checked) == 0)
    name = checked;
  else
    name = resources::LoadString(kNewDiscTitle);
  MakeUniqueDiscName(name, names);
  std::int64_t rootId = 0;
  if (!AddPhotoDiscRoot(discId, name, rootId, context.hub)) return {};
  const FolderPtr discFolder =
      context.hub->GetFolder(name, nullptr, FolderFactory::GetOfflineMediaFolder());
  // The null reader makes the loop take facts and thumbnails from the index, as no disc is at
  // hand. A cancel keeps the disc with the entries made so far.
  const int failed =
      CataloguePhotoDiscEntries(name, rootId, index, nullptr, context, discFolder, progress);
  if (thumbnailFailed) *thumbnailFailed = failed != 0;
  return context.hub->LookupItem(name);
}
