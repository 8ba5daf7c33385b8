// The disc side of the backup: the writer and its disc made ready on the write page, then
// the run that fills the image of each disc with the set's files below its backup folder and,
// when a disc is full, closes it with a snapshot of the catalog and a descriptor and asks for
// the next one. Every disc is a unit of the set; the units of one run share a span ID. A run
// that fails on any disc takes every unit it added out of the catalog again: a disc whose
// recording failed or was stopped never counts as a backup.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

#include "catalog/client/db_entry_points.h"
#include "catalog/services/catalog_files.h"
#include "disc/recording/burner_codes.h"
#include "disc/recording/burner_wrapper.h"
#include "foundation/util/path_helpers.h"
#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_disc_dialogs.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/backup/backup_places.h"
#include "maintenance/maintenance_utilities.h"
#include "platform/disc_drives.h"
#include "platform/folders.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace maintenance {

namespace {

// The value of catalogResult_ that means the user stopped the copy; SnapshotCatalog then ends
// without a message.
constexpr int kClientCancelled = 514;
// Numbers of texts in the string resources, shown through Message or loaded with LoadString.
constexpr unsigned kStringListing = 6223, kStringCopying = 6226;
constexpr unsigned kStringDiscFull = 11404, kStringInsertDisc = 11411;
constexpr unsigned kStringNoWritableDisc = 11412, kStringNoRoom = 11413;
constexpr unsigned kStringInitialising = 11420, kStringDiscClosed = 11438;
constexpr unsigned kStringDiscNotEmpty = 11439, kStringDiscIncompatible = 11440;
constexpr unsigned kStringNothingMore = 11441, kStringEraseFailed = 11442;
constexpr unsigned kStringIncompatible = 11443, kStringNoWriter = 11468;
constexpr unsigned kStringNoSpeeds = 11469, kStringTargetFailed = 11470;
constexpr unsigned kStringInsertAnother = 11471, kStringNoCatalog = 11472;
constexpr unsigned kStringNoStagingSpace = 11475, kStringMediumUnread = 11477;
constexpr unsigned kStringImportFailed = 11478, kStringNoUniqueFolder = 11479;
constexpr unsigned kStringUnitRefused = 11480, kStringFileTooLarge = 11481;
constexpr unsigned kStringCatalogCopyFailed = 11482, kStringNoRoomForCatalog = 11484;
constexpr unsigned kStringAddFailed = 11485, kStringDescriptorFailed = 11486;
constexpr unsigned kStringFileRecordsRefused = 11487, kStringBurnFailed = 11488;
constexpr unsigned kStringThumbnailsTooLarge = 11489, kStringArchiveMissing = 11490;
constexpr unsigned kStringPathTooLong = 11492;
constexpr unsigned kStringCheckingFiles = 11500, kStringLoadingImage = 11501;
constexpr unsigned kStringDvdSession = 11506;
// The folder name looked for in a disc's last session to tell whether it already holds a backup.
constexpr const char* kFolderMark = "PicoraBK";
// A free size this large is no answer a disc gives.
constexpr std::uint64_t kImplausibleFree = 2147483649ULL;
constexpr int kMaxFolderNumber = 10000;
// The limits of names and paths on a disc, in characters.
constexpr std::size_t kDiscPathLimit = 240, kDiscNameLimit = 63, kDiscRootLimit = 94;
// Characters a folder path must leave free behind it, so that a file can still be given a name
// made from its asset ID.
constexpr std::size_t kAssetNameRoom = 26;
constexpr std::size_t kLabelLimit = 16;

// Gives 0 for a file that cannot be read or is not a regular file, so a caller cannot tell these
// from an empty one.
std::uint64_t FileBytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
}

std::size_t Chars(const std::string& text) {
  return platform::utf8::Count(text);
}

// The program's per-user cache folder, made private when missing.
std::string CacheFolder() {
  // Only absolute paths are taken from the environment; a relative one would depend on the working
  // directory.
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/')
    base = std::string(home) + "/.cache";
  else
    return platform::GetTempPath();
  const std::string folder = base + "/picora";
  // An empty result means that the folder could not be made private; PrepareStagingFolder gives up
  // on it.
  return platform::EnsurePrivateFolder(folder) ? folder : std::string();
}

// The recorder takes a plain function and a user pointer. FinishDisc passes the engine as that
// pointer, and the result goes back to the recorder unchanged.
int RecordProgressThunk(void* user, int position, int range, const char* text) {
  return static_cast<BackupEngine*>(user)->OnArchiveProgress(position, range, text);
}

}  // namespace

// ---------------------------------------------------------------- the recording layer

disc::CBurnerWrapper* BackupEngine::Burner() {
  // Made at the first use and kept, since the loaded medium and the image being filled live in it
  // from one step to the next.
  if (!burner_) burner_ = std::make_unique<disc::CBurnerWrapper>();
  return burner_.get();
}

// Destroys the wrapper held before, so a pointer taken earlier from Burner() must not be used
// afterwards. After a null one, Burner() makes a new wrapper.
void BackupEngine::SetBurner(std::unique_ptr<disc::CBurnerWrapper> burner) {
  burner_ = std::move(burner);
}

int BackupEngine::SelectWriter() {
  // Writers count from 1; an index of 0 or less means that none is chosen.
  if (writerIndex_ <= 0 || !Burner()->SelectWriter(writerIndex_, 0, 1)) {
    Message(kStringTargetFailed);
    return 0;
  }
  return 1;
}

void BackupEngine::EjectDisc() {
  disc::CBurnerWrapper* b = Burner();
  // The flag is raised for this one release only. Other releases, such as the one after a
  // cancelled dialog, leave it at 0.
  b->ejectOnRelease = 1;
  b->ReleaseMedium();
  b->ejectOnRelease = 0;
}

// ---------------------------------------------------------------- the write page

int BackupEngine::InitWritePage(BackupWriteOptions& options) {
  // Cleared first, so a page that fails half-way does not keep speeds from an earlier disc.
  options = BackupWriteOptions();
  disc::CBurnerWrapper* b = Burner();
  if (!b->Initialize()) return 0;
  if (!SelectWriter()) return 0;
  if (!sizesKnown_) QueryBackupSize();
  // Counted in sectors: the fixed reserve and one sector for each full 12288 bytes of catalog. A
  // catalog of 122,880,000 bytes adds 10,000 sectors. NextDiscLoop starts with the same figure.
  const DWORD needed = kArchiveReserve + DWORD(std::trunc(catalogSize_ / 12288));
  if (!WaitForWritableDisc(needed, false, owner_)) return 0;
  std::vector<unsigned long> speeds;
  if (!b->GetWriteSpeeds(speeds) || speeds.empty()) {
    Message(kStringNoSpeeds);
    // WaitForWritableDisc leaves the disc loaded when it succeeds, so a failure after it has to
    // release the medium.
    b->ReleaseMedium();
    return 0;
  }
  int dvd = 0;
  b->IsMediumDVD(dvd);
  // Kept for the whole run: the file size limits in NextDiscLoop and the thumbnail rule in
  // FinishCatalog depend on it.
  mediumDvd_ = dvd != 0;
  for (unsigned long s : speeds) {
    char text[64];
    // Speed codes are whole numbers, so 2.4x comes as code 3 and gets its own text. Other codes
    // are multiplied: 16 shows as "16x (2400 KB/s)". The value handed back is the code itself in
    // both cases.
    if (mediumDvd_ && s == 3)
      std::snprintf(text, sizeof text, "2.4x (360 KB/s)");
    else
      std::snprintf(text, sizeof text, "%lux (%lu KB/s)", s, s * 150);
    // Each one at the top: the list shows the codes in reverse order.
    options.speeds.insert(options.speeds.begin(), {text, std::uintptr_t(s)});
  }
  // A DVD takes one session here: it is always finalised.
  options.finalise = mediumDvd_;
  options.finaliseEnabled = !mediumDvd_;
  options.dvdNoteShown = mediumDvd_;
  return 1;
}

void BackupEngine::ReadWriteOptions(unsigned long speed, bool finalise) {
  // A speed of 0 means that none was chosen and selects the default.
  writeSpeed_ = speed ? speed : kDefaultWriteSpeed;
  finalise_ = finalise;
}

// ---------------------------------------------------------------- a usable disc

int BackupEngine::RunEraseDialog(bool quick, QWidget* owner) {
  CBackupEraseDlg dialog(Burner(), quick ? 1 : 0, owner);
  return dialog.DoModal() == ui::IDOK ? 1 : 0;
}

// -1 the user gives up (the disc released), 0 another disc, 1 erased, 3 add a session.
int BackupEngine::OfferDiscOptions(unsigned textId, bool canAdd, bool holdsBackup, QWidget* owner) {
  CBackupLoadDiscOptions dialog(resources::LoadString(textId), canAdd, holdsBackup, owner);
  const int answer = dialog.DoModal();
  const int option = dialog.Option();
  // Closing the dialog, an option out of range and "add a session" where it was not offered all
  // count as giving up.
  if (answer != ui::IDOK || option < 0 || option > 3 || (option == 3 && !canAdd)) {
    Burner()->ReleaseMedium();
    return -1;
  }
  if (option == 0 || option == 3) return option;
  // Option 1 is the quick erase and option 2 the full one; both come back to the caller as 1.
  if (!RunEraseDialog(option == 1, owner)) {
    Burner()->ReleaseMedium();
    Message(kStringEraseFailed);
    return -1;
  }
  return 1;
}

// Loops until a disc passes every test or the user gives up. On 1 the disc stays loaded and has at
// least `needed` sectors free. Where a disc is turned down here, it is ejected before the next one
// is asked for.
int BackupEngine::WaitForWritableDisc(DWORD needed, bool followOn, QWidget* owner) {
  if (writerIndex_ <= 0) {
    Message(kStringNoWriter);
    return 0;
  }
  disc::CBurnerWrapper* b = Burner();
  // The message boxes differ in their buttons, so OK and Retry both mean "go on".
  auto ask = [&](unsigned id, unsigned type = ui::MB_OKCANCEL) {
    const int answer = Message(id, type);
    return answer == ui::IDOK || answer == ui::IDRETRY;
  };
  for (;;) {
    if (!b->LoadMedium()) {
      if (!ask(followOn ? kStringInsertAnother : kStringInsertDisc)) return 0;
      continue;
    }
    int open = 0, writable = 0, found = 0;
    b->IsLastSessionOpen(open);
    b->IsMediumWritable(writable);
    bool erased = false;
    // A disc whose last session is closed can be used only after erasing. One that is not writable
    // either goes straight out.
    if (!open) {
      if (!writable) {
        EjectDisc();
        if (!ask(kStringNoWritableDisc, ui::MB_RETRYCANCEL)) return 0;
        continue;
      }
      b->FindFolderInLastSession(kFolderMark, found);
      // In an update, a closed disc that already carries a backup is not offered for erasing;
      // another disc is asked for.
      if (found && updateMode_) {
        EjectDisc();
        if (!ask(kStringNothingMore)) return 0;
        continue;
      }
      // Adding a session is not offered here, so the answers left are giving up, another disc or
      // an erased one.
      const int option = OfferDiscOptions(kStringDiscClosed, false, found != 0, owner);
      if (option < 0) return 0;
      if (option == 0) {
        EjectDisc();
        continue;
      }
      // Keeps the next block from asking a second time about the disc just erased.
      erased = true;
    }
    bool usable = true;
    int blank = 0;
    b->IsMediumBlank(blank);
    // A disc with content needs the user's decision, except in an update when its open session
    // already holds a backup: that one is continued without a question.
    if (!blank && !erased) {
      const bool appendable = b->IsLastSessionAppendable() != 0;
      if (writable) {
        found = 0;
        if (appendable) b->FindFolderInLastSession(kFolderMark, found);
        if (!(appendable && updateMode_ && found)) {
          const int option =
              OfferDiscOptions(appendable ? kStringDiscNotEmpty : kStringDiscIncompatible,
                               appendable, found != 0, owner);
          if (option < 0) return 0;
          if (option == 0) {
            EjectDisc();
            continue;
          }
        }
      } else {
        // Not writable but open: no dialog, as there is nothing to erase. It serves if a session
        // can be added.
        usable = appendable;
      }
      // Asked again because the dialog may just have erased the disc.
      b->IsMediumBlank(blank);
    }
    // Each test that passes moves the message on to the next reason, so the one shown names the
    // first test that failed.
    unsigned message = kStringIncompatible;
    if (usable) {
      DWORD free = 0, used = 0;
      b->ReadFreeSize(free, used);
      // Such an answer is treated as no room: a reported 4294967295 becomes 0 and leads to the
      // disc-full message.
      if (std::uint64_t(free) >= kImplausibleFree) free = 0;
      if (free == 0) {
        message = kStringDiscFull;
      } else {
        message = kStringNoRoom;
        if (free >= needed) {
          // A blank disc of either kind will do, and a CD may hold earlier sessions; a DVD with
          // content is turned down.
          if (blank) return 1;
          int dvd = 0;
          b->IsMediumDVD(dvd);
          if (!dvd) return 1;
          message = kStringDvdSession;
        }
      }
    }
    EjectDisc();
    if (!ask(message)) return 0;
  }
}

// ---------------------------------------------------------------- names and places

std::string BackupEngine::DiscLabel(const std::string& name, int number) {
  // Disc numbers show from 2 on. "Holiday Pictures 2020" gives "Holiday Pictures" for number 1 and
  // "Holiday Pict(12)" for number 12: the name is cut to 12 characters so that the suffix still
  // fits into 16.
  if (number < 2) return std::string(platform::utf8::Left(name, kLabelLimit));
  const std::string suffix = "(" + std::to_string(number) + ")";
  const std::size_t room = kLabelLimit > suffix.size() ? kLabelLimit - suffix.size() : 0;
  return std::string(platform::utf8::Left(name, room)) + suffix;
}

void BackupEngine::MakeDiscLabel() {
  set_.label = DiscLabel(set_.setName, UpdateNumber(set_));
}

int BackupEngine::TakeDiscLabel() {
  std::string volume;
  // A disc that gets a further session keeps its own volume name. When that is empty or cannot be
  // read, the label from MakeDiscLabel stays, so that one has to be made first.
  if (Burner()->GetVolumeName(volume) && !volume.empty()) set_.label = volume;
  return 1;
}

bool BackupEngine::IsBlankDisc(int& blank) {
  blank = 0;
  // The result tells whether the question could be answered; the answer itself is in `blank`.
  return Burner()->IsMediumBlank(blank) != 0;
}

// Looks for a backup folder the image does not contain yet, so it must run after the disc's last
// session is imported. `firstFile` is the first entry of files_ still to be written; a negative
// value leaves files_ alone.
int BackupEngine::MakeUniqueDiscFolder(int firstFile) {
  const std::string folder = set_.location;
  if (folder.size() < 2 || folder.front() != '/') return 0;
  disc::CBurnerWrapper* b = Burner();
  int contains = 0;
  if (!b->ImageContains(folder, contains)) return 0;
  if (!contains) return 1;
  for (int n = 1; n <= kMaxFolderNumber; ++n) {
    // With "/Set" taken the tries are "/Set(1)", "/Set(2)" and so on. A later disc starts from the
    // name in use by then, so "/Set(1)" taken there leads to "/Set(1)(1)".
    const std::string candidate = folder + "(" + std::to_string(n) + ")";
    if (!b->ImageContains(candidate, contains)) return 0;
    if (contains) continue;
    set_.location = candidate;
    if (firstFile >= 0)
      for (std::size_t i = std::size_t(firstFile); i < files_.size(); ++i) {
        std::string& at = files_[i].location;
        if (IsBelow(at, folder)) at.replace(0, folder.size(), candidate);
      }
    return 1;
  }
  return 0;
}

int BackupEngine::MapFilesToDisc(std::vector<BackupFileRec>& files) const {
  // Works from set_.location, so the disc folder must be settled before the files are mapped.
  if (!MapFilesOnDisc(files, set_.location, set_.setFolder, SpecialFolderPrefixes())) {
    Message(kStringPathTooLong);
    return 0;
  }
  return 1;
}

int BackupEngine::MapFilesOnDisc(std::vector<BackupFileRec>& files, const std::string& discFolder,
                                 const std::string& rootFolder,
                                 const std::vector<FolderPrefix>& special) {
  const std::string root = discFolder + "/";
  // The limit includes the closing slash. A root this long leaves no room for a folder of its own
  // below it.
  if (Chars(root) > kDiscRootLimit) return 0;
  const auto place = [&](const BackupFileRec& f, const std::string& below, const std::string& own) {
    std::string folder = below, name = own;
    // The folder's components, and whether one is longer than a disc's name may be.
    std::size_t components = 0;
    bool longComponent = false;
    for (std::size_t at = 0; at <= folder.size() && !folder.empty();) {
      std::size_t end = folder.find('/', at);
      if (end == std::string::npos) end = folder.size();
      ++components;
      if (Chars(folder.substr(at, end - at)) > kDiscNameLimit) longComponent = true;
      at = end + 1;
    }
    // Each folder component costs one character, and half of the rest is the limit. "Trips/Rome"
    // has 2 components: (240 - 2) / 2 = 119. With a root of 10 characters, 119 - 10 - 26 = 83
    // remain for the folder.
    const std::size_t limit = (kDiscPathLimit - std::min(components, kDiscPathLimit)) / 2;
    const std::size_t room =
        limit > Chars(root) + kAssetNameRoom ? limit - Chars(root) - kAssetNameRoom : 0;
    bool dropped = false;
    if (folder.empty()) {
      folder = kRenamedFolder;  // never at the top, where the catalog's files lie
    } else if (longComponent || Chars(folder) > room) {
      // Files of many folders meet in this one, so `dropped` forces names made from the asset ID
      // below; two files called "1.jpg" would otherwise clash.
      folder = kRenamedFolder;
      dropped = true;
    }
    std::string target = root + folder + "/";
    // The folder may fit while the name does not; then only the name is replaced.
    if (dropped || Chars(target) + Chars(name) > limit || Chars(name) > kDiscNameLimit)
      name = AssetIdName(f.assetId, name);
    return std::pair{std::move(target), std::move(name)};
  };
  MapFilesToPlaces(files, rootFolder, special, place, [](std::string& location) {
    // On ISO 9660 discs ';' separates a file name from its version number, so it cannot stay in a
    // name.
    std::replace(location.begin(), location.end(), ';', '_');
  });
  return 1;
}

// ---------------------------------------------------------------- the staging folder

int BackupEngine::PrepareStagingFolder(std::string& folder) {
  folder.clear();
  if (!sizesKnown_) QueryBackupSize();
  if (catalogSize_ <= 0) {
    Message(kStringNoCatalog);
    return 0;
  }
  // The copied tables and their archive are both made here. A catalog of 600 MB asks for more than
  // 700 MB, plus the thumbnails unless the set leaves them out.
  double need = catalogSize_ * 7 / 6;
  if (!(set_.setType & BackupSetFlags::kNoThumbnails)) need += thumbnailSize_;
  const std::string cache = CacheFolder();
  if (cache.empty()) return 0;
  UINT64 free = 0, total = 0;
  if (!foundation::GetDiskFreeSpace64(cache, &free, &total) || double(free) <= need) return 0;
  // mkdtemp puts a unique ending into the string itself and creates the folder for this user
  // alone.
  std::string pattern = cache + "/Zav-XXXXXX";
  if (!::mkdtemp(pattern.data())) return 0;
  folder = pattern;
  return 1;
}

void BackupEngine::ClearStagingFolder() {
  if (stagingFolder_.empty()) return;
  // Emptied by deleting and making it again under the same name, so stagingFolder_ stays valid for
  // the next disc's snapshot.
  foundation::DeleteFolderTree(stagingFolder_);
  ::mkdir(stagingFolder_.c_str(), 0700);
}

int BackupEngine::GetCatalogArchiveSectors(DWORD& archive, DWORD& thumbnails) const {
  archive = thumbnails = 0;
  const std::string zip = stagingFolder_ + "/" + kArchiveName;
  if (!foundation::PathExists(zip)) {
    ui::MessageBox(progress_ ? progress_->Owner() : owner_,
                   resources::LoadString(kStringArchiveMissing) + "\r\n" + zip, {},
                   ui::MB_OK | ui::MB_ICONWARNING);
    return 0;
  }
  archive = DWORD(FileBytes(zip) / kSectorBytes);
  if (set_.setType & BackupSetFlags::kNoThumbnails) return 1;
  // Goes by the same name test as ListCatalogFilesForDisc, so the size counted belongs to the
  // files that will be added. Change both together.
  for (const std::string& name : catalogFiles_)
    if (name.find('/') == std::string::npos && catalog::IsThumbnailTableFile(name))
      thumbnails += DWORD(FileBytes(stagingFolder_ + "/" + name) / kSectorBytes);
  return 1;
}

int BackupEngine::ListCatalogFilesForDisc(std::vector<BackupFileRec>& files,
                                          const std::string& folder, bool archiveOnly) const {
  files.clear();
  const std::string discFolder = set_.location + "/";
  const std::string zip = folder + "/" + kArchiveName;
  if (!foundation::PathExists(zip)) {
    ui::MessageBox(progress_ ? progress_->Owner() : owner_,
                   resources::LoadString(kStringArchiveMissing) + "\r\n" + zip, {},
                   ui::MB_OK | ui::MB_ICONWARNING);
    return 0;
  }
  // The archive has to stay the first entry: NextDiscLoop and FinishCatalog take it with front().
  files.push_back({0, zip, discFolder + kArchiveName});
  if (archiveOnly || (set_.setType & BackupSetFlags::kNoThumbnails)) return 1;
  // Only the thumbnail tables the catalog wrote: nothing else that lies in the folder.
  for (const std::string& name : catalogFiles_) {
    if (name.find('/') != std::string::npos || !catalog::IsThumbnailTableFile(name)) continue;
    const std::string source = folder + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a link under a table's name is left out.
    if (::lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back({0, source, discFolder + name});
  }
  return 1;
}

int BackupEngine::AddDescriptorToImage(const std::string& folder) {
  // The descriptor is written anew for each disc. What it is to say about the unit must be settled
  // before, which is why FinishCatalog sets the master flag ahead of this step.
  if (!WriteDescriptor(folder)) return 0;
  std::string at = set_.location + "/" + kDescriptorName;
  return Burner()->AddFileToImage(folder + "/" + kDescriptorName, at, 0);
}

// ---------------------------------------------------------------- the catalog's units

int BackupEngine::AddUnit() {
  catalog::CLocalDatabase db(catalogFolder_);
  // Callers that start a further unit set previousUnitId_ to the one before and unitId to 0 first;
  // the new ID is in set_ afterwards.
  if (catalog::DBAddBackupUnit(&db, previousUnitId_, &set_) != catalog::kClientOk) return 0;
  // Notes the unit as added by this run.
  runUnits_.push_back(set_.unitId);
  unitAdded_ = true;
  return 1;
}

// Takes the files from `from` up to but not including `to`. It must run while set_ still holds the
// unit and folder of the disc they went to.
int BackupEngine::RecordDiscFiles(std::size_t from, std::size_t to) {
  // Relative to the disc's backup folder; a file not stored keeps no location.
  std::vector<CDBJoinBackupAssetRec> stored;
  const std::size_t cut = set_.location.size();
  for (std::size_t i = from; i < to && i < files_.size(); ++i) {
    const BackupFileRec& f = files_[i];
    // Files that were gone when their turn came had their ID set to 0 and get no record.
    if (f.assetId <= 0) continue;
    CDBJoinBackupAssetRec rec;
    rec.assetId = f.assetId;
    // With the backup folder "/Set", "/Set/a/b.jpg" is stored as "/a/b.jpg".
    if (f.location.size() > cut) rec.location = f.location.substr(cut);
    stored.push_back(std::move(rec));
  }
  catalog::CLocalDatabase db(catalogFolder_);
  return catalog::DBAddBackupAssetInfo(&db, set_.unitId, &stored) == catalog::kClientOk ? 1 : 0;
}

void BackupEngine::SkipFile(BackupFileRec& f, bool failed) {
  // The path is noted before it is cleared below. The asset ID stays, so RecordDiscFiles still
  // writes a record for the file.
  if (failed) failedFiles_.push_back(f.source);
  // Recorded without a location: it is not on any disc, and the next update takes it again.
  f.location.clear();
  f.source.clear();
}

// The catalog's tables copied into the staging folder and packed; the files that go onto
// the disc for them.
int BackupEngine::SnapshotCatalog(std::int32_t spanning, std::vector<BackupFileRec>& catalogFiles,
                                  bool archiveOnly) {
  // `spanning` is 1 for a disc that others follow and 0 for the closing one.
  BackupCatalogTables(stagingFolder_, spanning);
  if (catalogResult_ == kClientCancelled) return 0;
  if (catalogResult_ != catalog::kClientOk) {
    Message(kStringCatalogCopyFailed);
    return 0;
  }
  std::string archive;
  // The archive is made from the tables just copied, so this cannot come before the copy.
  if (!ZipDatabase(stagingFolder_, archive)) return 0;
  return ListCatalogFilesForDisc(catalogFiles, stagingFolder_, archiveOnly);
}

int BackupEngine::AddCatalogFiles(const std::vector<BackupFileRec>& catalogFiles) {
  for (const BackupFileRec& f : catalogFiles) {
    std::string at = f.location;
    // Nothing is held back here: the space that was kept free while the set's files went in is
    // meant for these.
    if (!Burner()->AddFileToImage(f.source, at, 0)) {
      Message(Burner()->lastError == disc::kErrorNoRoom ? kStringNoRoomForCatalog
                                                        : kStringAddFailed);
      return 0;
    }
  }
  return 1;
}

// ---------------------------------------------------------------- recording a disc

// The restore knows a disc by its label and volume serial, and the serial exists only once
// the session is recorded: it is read from the medium, by the rule the restore reads a
// mounted disc's by, while the disc is still in the drive.
int BackupEngine::StoreDiscSerial() {
  const std::string medium = Burner()->TargetMediumFile();
  const std::optional<DWORD> serial =
      medium.empty() ? std::nullopt : platform::IsoVolumeSerial(medium);
  if (!serial) return 1;  // unreadable here: the unit is still found by browsing for it
  // Read only between Record and ReleaseMedium: before there is no serial, and afterwards the disc
  // may be out of the drive.
  set_.serial = std::int32_t(*serial);
  catalog::CLocalDatabase db(catalogFolder_);
  if (catalog::DBSetBackupUnitSerial(&db, set_.unitId, set_.serial) != catalog::kClientOk) {
    Message(kStringUnitRefused);
    return 0;
  }
  return 1;
}

// Records the image and, when more discs follow, leaves the next disc loaded with a new image,
// label and earlier session in place. The caller then only picks the folder and adds the unit.
int BackupEngine::FinishDisc(bool eject, bool moreDiscs, DWORD neededNext) {
  disc::CBurnerWrapper* b = Burner();
  base_ = shown_ = 0;
  end_ = 100;
  progress_->ShowBurnStep();
  if (!MoveBar(0)) return 0;
  progress_->SetActivityText(resources::LoadString(kStringInitialising));
  // The burn cannot be cancelled from the sheet between here and EnableSheetCancel, so each way
  // out in between has to switch the button on again.
  progress_->DisableSheetCancel();
  if (!b->PrepareImage(set_.label, finalise_ ? 1 : 0)) {
    progress_->EnableSheetCancel();
    return 0;
  }
  progress_->SetActivityText(resources::LoadString(kStringLoadingImage));
  shown_ = 3;
  MoveBar(3);
  const int recorded = b->Record(&RecordProgressThunk, this);
  // Dropped whether or not the recording worked, so that nothing of this disc gets into the next
  // image.
  b->ClearImage();
  progress_->EnableSheetCancel();
  if (!recorded || cancelled_) return 0;
  // A recorded disc whose serial the catalog refuses ends the run as a failure.
  if (!StoreDiscSerial()) return 0;
  // What the disc took from the staging folder is on it now.
  ClearStagingFolder();
  b->ejectOnRelease = eject ? 1 : 0;
  const int released = b->ReleaseMedium();
  b->ejectOnRelease = 0;
  if (!released) return 0;
  CNameDiscReminderDlg(FormatNumberedName(set_.setName, UpdateNumber(set_)), progress_->Owner())
      .DoModal();
  if (!moreDiscs) return 1;

  if (!MoveBar(0)) return 0;
  // Raised only after the reminder has named the finished disc, and before MakeDiscLabel, so the
  // next disc gets the new number: after 1 comes a label ending in "(2)".
  SetUpdateNumber(set_, UpdateNumber(set_) + 1);
  if (!WaitForWritableDisc(neededNext, true, progress_->Owner())) return 0;
  b->SetWriteSpeed(int(writeSpeed_));
  if (!b->CreateImageRoot()) return 0;
  int blank = 0;
  if (!IsBlankDisc(blank)) return 0;
  MakeDiscLabel();
  // With earlier sessions on the disc, they are imported so that the new one adds to them, and the
  // disc keeps its own label.
  if (!blank) {
    if (!b->ImportLastSession()) return 0;
    TakeDiscLabel();
  }
  return 1;
}

// ---------------------------------------------------------------- the run

int BackupEngine::BackupToDisc() {
  // Prepares staging folder, image and unit, then hands the files to NextDiscLoop and the closing
  // to FinishCatalog. A 0 from any step ends the run.
  disc::CBurnerWrapper* b = Burner();
  progress_->ShowCopyStep();
  base_ = shown_ = 0;
  end_ = 100;
  progress_->SetActivityText(resources::LoadString(kStringListing));
  spanned_ = filesAdded_ = false;

  if (!PrepareStagingFolder(stagingFolder_)) {
    Message(kStringNoStagingSpace);
    return 0;
  }
  b->SetWriteSpeed(int(writeSpeed_));
  if (!b->CreateImageRoot()) {
    Message(kStringTargetFailed);
    return 0;
  }
  MakeDiscLabel();
  int blank = 0;
  if (!IsBlankDisc(blank)) {
    Message(kStringMediumUnread);
    return 0;
  }
  if (!blank) {
    if (!b->ImportLastSession()) {
      Message(kStringImportFailed);
      return 0;
    }
    // Label first from the set, then from the disc; the folder is chosen only now, as the imported
    // session shows which names are taken.
    TakeDiscLabel();
    if (!MakeUniqueDiscFolder(-1)) {
      Message(kStringNoUniqueFolder);
      return 0;
    }
  }
  // Comes before the list of files, which the catalog gives out by the unit's ID.
  if (!AddUnit()) {
    Message(kStringUnitRefused);
    return 0;
  }
  base_ = shown_ = 3;
  if (!MoveBar(3)) return 0;

  files_.clear();
  if (!(set_.setType & BackupSetFlags::kCatalogOnly)) {
    std::vector<CDBJoinBackupAssetRec> assets;
    catalog::CLocalDatabase db(catalogFolder_);
    if (catalog::DBGetBackupAssets(&db, set_.unitId, &assets) == catalog::kClientOk &&
        !assets.empty()) {
      // The asset's catalog location becomes the source to copy from; MapFilesToDisc fills in the
      // place on the disc.
      for (const CDBJoinBackupAssetRec& a : assets) files_.push_back({a.assetId, a.location, {}});
      if (!MapFilesToDisc(files_)) return 0;
      progress_->SetActivityText(resources::LoadString(kStringCheckingFiles));
      shown_ = 6;
      if (!MoveBar(6)) return 0;
      if (!NextDiscLoop(files_)) return 0;
    }
  }
  // Reached without files too: a catalog-only set, or one with nothing to copy, still gets its
  // catalog and descriptor.
  return FinishCatalog();
}

// The files into the images, a disc closed and the next one asked for whenever one is full.
int BackupEngine::NextDiscLoop(std::vector<BackupFileRec>& files) {
  disc::CBurnerWrapper* b = Burner();
  // An estimate for the first disc; once a disc has been closed, the size of its real archive
  // replaces it.
  DWORD reserve = kArchiveReserve + DWORD(std::trunc(catalogSize_ / 12288));
  std::size_t first = 0;
  std::string tooLarge;
  for (std::size_t i = 0; i < files.size(); ++i) {
    BackupFileRec& f = files[i];
    // SkipFile clears the source of a file that is left out.
    if (f.source.empty()) continue;
    if (!foundation::PathExists(f.source)) {
      // A file that no longer exists gets no record at all, unlike one that SkipFile leaves out.
      f.assetId = 0;
      f.source.clear();
      f.location.clear();
      continue;
    }
    std::string at = f.location;
    if (b->AddFileToImage(f.source, at, reserve)) {
      filesAdded_ = true;
      continue;
    }
    const int error = b->lastError;
    if (error == disc::kErrorSourceUnreadable || error == disc::kErrorInImageOrNoRoot) {
      // Not on the disc: never recorded as backed up, and listed at the end.
      SkipFile(f, true);
      continue;
    }
    if (error != disc::kErrorNoRoom) {
      Message(kStringAddFailed);
      return 0;
    }
    // The disc is full. A file that no empty disc could hold is left out: asking for disc
    // after disc would never end.
    const std::uint64_t bytes = FileBytes(f.source);
    const std::uint64_t discSectors = b->GetTargetToc().medium.capacity;
    const DWORD sectors = DWORD(bytes / kSectorBytes);
    // A CD has a limit on the size of one file. The second test compares the file and the archive
    // reserve with the capacity of the disc, and is passed over when that is unknown (0).
    const bool neverFits =
        (!mediumDvd_ && bytes > kLargestCdFile) ||
        (discSectors > 0 && std::uint64_t(sectors) + kArchiveReserve > discSectors);
    if (neverFits) {
      ui::MessageBox(progress_->Owner(),
                     f.source + "\n" + resources::LoadString(kStringFileTooLarge), {},
                     ui::MB_OK | ui::MB_ICONWARNING);
      SkipFile(f, true);
      continue;
    }
    // The next CD must have room for the waiting file as well as the archive; for a DVD only the
    // archive counts.
    const DWORD waiting = mediumDvd_ ? 0 : sectors;

    // Close this disc: its files, a snapshot of the catalog and the descriptor.
    catalog::CLocalDatabase db(catalogFolder_);
    if (set_.span == 0) {
      // The first unit's ID becomes the span ID and stays in set_ for the units after it: units 7,
      // 8 and 9 all carry span 7.
      set_.span = set_.unitId;
      if (catalog::DBAddBackupSpanDiscID(&db, set_.unitId, set_.span) != catalog::kClientOk) {
        Message(kStringUnitRefused);
        return 0;
      }
    }
    // File i did not fit and belongs to the next disc. The records are written before the
    // snapshot, so that the catalog on this disc already knows its files.
    if (!RecordDiscFiles(first, i)) {
      Message(kStringFileRecordsRefused);
      return 0;
    }
    first = i;
    std::vector<BackupFileRec> catalogFiles;
    // Only the archive goes onto a disc that others follow, so exactly one file is expected.
    if (!SnapshotCatalog(1, catalogFiles, true) || catalogFiles.size() != 1) return 0;
    // Measured now, because FinishDisc empties the staging folder.
    const DWORD archiveReserve =
        DWORD(FileBytes(catalogFiles.front().source) / kSectorBytes) + kNextArchiveReserve;
    if (!AddCatalogFiles(catalogFiles)) return 0;
    if (!AddDescriptorToImage(stagingFolder_)) {
      Message(kStringDescriptorFailed);
      return 0;
    }
    if (!FinishDisc(true, true, waiting + archiveReserve)) {
      if (!cancelled_) Message(kStringBurnFailed);
      return 0;
    }

    // The next disc.
    base_ = shown_ = 0;
    end_ = 100;
    progress_->ShowCopyStep();
    progress_->SetActivityText(resources::LoadString(kStringCheckingFiles));
    spanned_ = true;
    // May move file i and those after it to another folder name, so `at` is read again from
    // f.location below.
    if (!MakeUniqueDiscFolder(int(i))) {
      Message(kStringNoUniqueFolder);
      return 0;
    }
    // The unit just closed becomes the predecessor of the new one.
    previousUnitId_ = set_.unitId;
    set_.unitId = 0;
    if (!AddUnit()) {
      Message(kStringUnitRefused);
      return 0;
    }
    reserve = archiveReserve;
    at = f.location;
    // A second refusal, on the new disc, ends the run; it does not start yet another disc.
    if (!b->AddFileToImage(f.source, at, reserve)) {
      Message(kStringAddFailed);
      return 0;
    }
    filesAdded_ = true;
  }
  // The files of the last disc, which is still open; FinishCatalog closes it.
  if (!RecordDiscFiles(first, files.size())) {
    Message(kStringFileRecordsRefused);
    return 0;
  }
  return 1;
}

// The closing disc: the final catalog, its thumbnail tables and the master descriptor, on
// the last disc when they fit there, else on one more.
int BackupEngine::FinishCatalog() {
  disc::CBurnerWrapper* b = Burner();
  std::vector<BackupFileRec> catalogFiles;
  if (!SnapshotCatalog(0, catalogFiles, false)) return 0;
  DWORD archive = 0, thumbnails = 0;
  if (!GetCatalogArchiveSectors(archive, thumbnails)) return 0;
  DWORD free = 0, used = 0;
  if (!b->GetFreeSpace(free) || free < kArchiveReserve || !b->GetImageSize(used)) {
    Message(kStringMediumUnread);
    return 0;
  }
  free -= kArchiveReserve;
  // The image already holds `used` sectors. If 300,000 are free after the reserve and 280,000
  // used, the room is 20,000.
  const DWORD room = free > used ? free - used : 0;
  // The descriptor must be in the image before FinishDisc records it. A cancelled run gets no
  // failure message.
  auto closeDisc = [&](bool moreDiscs, DWORD neededNext) {
    if (!AddDescriptorToImage(stagingFolder_)) {
      Message(kStringDescriptorFailed);
      return 0;
    }
    if (!FinishDisc(true, moreDiscs, neededNext)) {
      if (!cancelled_) Message(kStringBurnFailed);
      return 0;
    }
    return 1;
  };
  if (room >= archive + thumbnails) {
    if (!AddCatalogFiles(catalogFiles)) return 0;
    // The master flag marks the last unit of a span; a backup on a single disc is closed without
    // setting it.
    if (spanned_) SetMaster(set_, true);
    return closeDisc(false, 0);
  }
  const bool thumbnailsFit = mediumDvd_ || thumbnails <= kLargestCdThumbnailSectors;
  // The archive fits here but not the thumbnails too, for example a room of 20,000 against 15,000
  // + 8,000. This disc gets the archive alone, and one more disc gets both.
  if (room >= archive && filesAdded_) {
    if (!AddCatalogFiles({catalogFiles.front()})) return 0;
    if (!thumbnailsFit && spanned_) SetMaster(set_, true);
    // When the thumbnails are too large for a CD, this is the last disc, and the run ends as a
    // success after telling the user.
    if (!closeDisc(thumbnailsFit, archive + thumbnails + kArchiveReserve)) return 0;
    if (!thumbnailsFit) {
      Message(kStringThumbnailsTooLarge);
      return 1;
    }
    // The catalog and its thumbnails on a disc of their own, closing the span.
    base_ = shown_ = 0;
    end_ = 100;
    progress_->ShowCopyStep();
    progress_->SetActivityText(resources::LoadString(kStringCopying));
    if (!MakeUniqueDiscFolder(-1)) {
      Message(kStringNoUniqueFolder);
      return 0;
    }
    previousUnitId_ = set_.unitId;
    set_.unitId = 0;
    // No disc was closed before this one, so the span starts here with the ID of the first unit.
    if (set_.span == 0) {
      set_.span = previousUnitId_;
      catalog::CLocalDatabase db(catalogFolder_);
      if (catalog::DBAddBackupSpanDiscID(&db, previousUnitId_, set_.span) != catalog::kClientOk) {
        Message(kStringUnitRefused);
        return 0;
      }
    }
    spanned_ = true;
    if (!AddUnit()) {
      Message(kStringUnitRefused);
      return 0;
    }
    // Taken again: FinishDisc emptied the staging folder, and the catalog on the closing disc must
    // include the unit just added.
    if (!SnapshotCatalog(0, catalogFiles, false) || !AddCatalogFiles(catalogFiles)) return 0;
    SetMaster(set_, true);
    return closeDisc(false, 0);
  }
  Message(filesAdded_ || thumbnailsFit ? kStringNoRoomForCatalog : kStringFileTooLarge);
  return 0;
}

}  // namespace maintenance
