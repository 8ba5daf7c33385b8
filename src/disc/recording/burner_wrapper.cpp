/*
 * Picks a recorder or the image device, opens it, reads its medium and answers questions about
 * space, speed and erasing. The calls build on each other: Initialize fills devices_, SelectWriter
 * copies an entry into target_ and opens it, LoadMedium reads the medium and its table of
 * contents, and the queries work from there. In image mode a reference recorder is opened beside
 * the target, which writes to the file name_. A return of 0 means failure in nearly all of these
 * calls, often with the reason in lastError.
 */
#include "disc/recording/burner_wrapper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "disc/recording/burner_codes.h"
#include "disc/recording/drive_handle.h"
#include "disc/recording/image_tree.h"
#include "disc/recording/track_source.h"
#include "foundation/util/message_box.h"
#include "foundation/util/path_helpers.h"
#include "platform/disc_drives.h"
#include "platform/mounts.h"
#include "resources/strings.h"

namespace disc {
namespace {

constexpr int kEjectWaitMs = 20000;
// A file has no speeds of its own: the image device records at the factor the library's
// image device always offered.
constexpr unsigned long kImageDeviceSpeed = 80;

// Rounds to the nearest factor instead of down: with a unit of 150, a rate of 1764 gives (1764 +
// 75) / 150 = 12, where plain division would give 11. Very low rates still give 1, so a listed
// speed does not come out as 0.
int SpeedFactor(int kbps, bool dvd, bool bd) {
  const int unit = KbpsPerSpeedFactor(dvd, bd);
  return std::max(1, (kbps + unit / 2) / unit);
}

}  // namespace

CBurnerWrapper::CBurnerWrapper() = default;

CBurnerWrapper::~CBurnerWrapper() {
  // The jobs use the writers and the image: they end first.
  eraseJob_.QuitAndWait();
  recordJob_.QuitAndWait();
  DropPrepared();
  buildStream_.reset();
  buildTree_.reset();
  imageTree_.reset();
  referenceWriter_.reset();
  targetWriter_.reset();
}

void CBurnerWrapper::ShowMessage(UINT textId) const {
  foundation::ResMessageBoxText(nullptr, textId, "Picora", foundation::MB_OK);
}

// ---- devices

int CBurnerWrapper::SetNotifyWindow(HWND window) {
  if (window == nullptr) {
    lastError = kErrorNoWindow;
    return 0;
  }
  notifyWindow_ = window;
  return 1;
}

int CBurnerWrapper::Initialize() {
  if (initialized_) return 1;
  if (!StartRecordingLibraries()) {
    lastError = kErrorNoDeviceManager;
    return 0;
  }
  std::vector<CDeviceInfo> devices = ListDevices();
  if (devices.empty() || !devices.front().IsImageDevice()) {
    lastError = kErrorNoImageDevice;
    return 0;
  }
  // Members change only after the checks above have passed, so a failed call can simply be made
  // again.
  abortEvent_ = std::make_unique<platform::Event>(true, false);
  devices_ = std::move(devices);
  initialized_ = true;
  return 1;
}

int CBurnerWrapper::EnumerateWriters(std::vector<CDstDeviceInfo>& list, int imageDevices) {
  if (!initialized_ && !Initialize()) return 0;
  list.clear();
  for (const CDeviceInfo& device : devices_) {
    if (!device.writer || device.IsImageDevice() != (imageDevices != 0)) continue;
    list.push_back({device.id, device.name, device.devicePath, device.address});
  }
  if (list.empty()) {
    lastError = kErrorNoDevice;
    return 0;
  }
  return 1;
}

int CBurnerWrapper::ListAvailableWriters(std::vector<CDstDeviceInfo>& list) {
  list.clear();
  // Serves the time before Initialize; afterwards EnumerateDevices goes through EnumerateWriters.
  // An empty list is a success here, while EnumerateWriters reports it as an error.
  if (initialized_) return 0;
  if (!StartRecordingLibraries()) {
    lastError = kErrorNoDeviceManager;
    return 0;
  }
  for (const CDeviceInfo& device : ListDevices())
    if (device.writer && !device.IsImageDevice())
      list.push_back({device.id, device.name, device.devicePath, device.address});
  return 1;
}

int CBurnerWrapper::EnumerateDevices(std::vector<CDstDeviceInfo>& list) {
  return initialized_ ? EnumerateWriters(list, 0) : ListAvailableWriters(list);
}

// deviceNumber is an index into devices_. Image mode also needs a valid referenceDevice_, which
// SelectImageWriter sets beforehand, and the entries are copied before OpenWriter reads them.
int CBurnerWrapper::SelectWriter(int deviceNumber, int imageMode, int noFilter) {
  if (!initialized_) return 0;
  const int count = int(devices_.size());
  if (deviceNumber < 0 || deviceNumber >= count ||
      (imageMode && (referenceDevice_ < 0 || referenceDevice_ >= count))) {
    lastError = kErrorDeviceNumber;
    return 0;
  }
  target_ = devices_[std::size_t(deviceNumber)];
  if (imageMode) reference_ = devices_[std::size_t(referenceDevice_)];
  imageMode_ = imageMode;
  return OpenWriter(noFilter);
}

int CBurnerWrapper::SelectImageWriter(const std::string& imagePath, int referenceDevice,
                                      int dvdImage) {
  referenceDevice_ = referenceDevice;
  dvdImage_ = dvdImage;
  if (imagePath.empty()) return 0;
  name_ = imagePath;
  std::vector<CDstDeviceInfo> list;
  if (!EnumerateWriters(list, 1)) return 0;
  return SelectWriter(list.front().deviceNumber, 1, 0);
}

bool CBurnerWrapper::ImageFolderIsPrivate(const std::string& imagePath) const {
  // The image has a fixed name: in a folder that others may write, another user could put
  // a link there first and have the image written over a file of theirs choosing.
  std::string folder;
  if (!foundation::GetFolderOfPath(imagePath, folder)) return false;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH) != 0) return false;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
  // lstat looks at the name itself and does not follow a link. A link to a folder therefore
  // passes, and OpenWriter removes the link; a real folder is refused, since OpenWriter does not
  // unlink one. A name that does not exist yet passes too.
  struct stat file {};
  if (::lstat(imagePath.c_str(), &file) == 0 && S_ISDIR(file.st_mode)) return false;
  return true;
}

int CBurnerWrapper::OpenWriter(int noFilter) {
  (void)noFilter;  // no system service takes the drive here, so none is held off
  if (!initialized_) return 0;
  CloseWriters(0);
  bool opened = true;
  if (imageMode_) {
    referenceWriter_ = DriveHandle::Grab(reference_.address, DriveHandle::Kind::kRecorder);
    opened = referenceWriter_ != nullptr;
  }
  if (opened) {
    if (target_.IsImageDevice()) {
      if (!name_.empty() && ImageFolderIsPrivate(name_)) {
        // The image device writes a new image: an earlier one of that name goes first.
        struct stat st {};
        if (::lstat(name_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(name_.c_str());
        // "stdio:" is libburn's prefix for a file used as a drive. With an empty name or a refused
        // folder this line is not reached, targetWriter_ stays null and the call ends in
        // kErrorOpenWriter.
        targetWriter_ = DriveHandle::Grab("stdio:" + name_, DriveHandle::Kind::kImageFile);
      }
    } else {
      targetWriter_ = DriveHandle::Grab(target_.address, DriveHandle::Kind::kRecorder);
    }
    opened = targetWriter_ != nullptr;
  }
  if (!opened) {
    CloseWriters(0);
    lastError = kErrorOpenWriter;
    return 0;
  }
  return 1;
}

int CBurnerWrapper::CloseWriters(int keepOpen) {
  if (keepOpen) return 1;
  DropPrepared();
  referenceWriter_.reset();
  targetWriter_.reset();
  // The flags speak of the drives just closed; left set, they would make LoadMedium take the next
  // drive's medium as already read.
  mediumLoaded_ = referenceMediumLoaded_ = 0;
  return 1;
}

// ---- the medium

bool CBurnerWrapper::ReadMediumOf(DriveHandle& drive, const CDeviceInfo& device,
                                  CDiscMedium& medium) {
  if (!drive.ReadMedium(medium, device.capacityLimit)) return false;
  medium.name = device.IsImageDevice() ? name_ : device.address;
  return true;
}

int CBurnerWrapper::LoadMedium() {
  if (!targetWriter_) return 0;
  // A loaded medium is not read again: ReleaseMedium or CloseWriters has to clear the flag before
  // a new look is taken.
  if (mediumLoaded_) return 1;
  if (imageMode_) {
    if (!referenceWriter_) return 0;
    if (!referenceMediumLoaded_) {
      // Reading it serves as a test: the reference recorder must hold a readable medium, but the
      // values are not kept.
      CDiscMedium reference;
      if (referenceWriter_->Status() == BURN_DISC_UNGRABBED) {
        lastError = kErrorMediumStatus;
        return 0;
      }
      if (!ReadMediumOf(*referenceWriter_, reference_, reference)) {
        lastError = kErrorMediumInfo;
        return 0;
      }
      referenceMediumLoaded_ = 1;
    }
  }
  // A recorder's disc may have been changed since the last look (after an eject, say): the
  // drive is asked again before its medium is read.
  if (!imageMode_ && !target_.IsImageDevice()) targetWriter_->Reassess();
  const enum burn_disc_status status = targetWriter_->Status();
  if (status == BURN_DISC_UNREADY || status == BURN_DISC_UNGRABBED) {
    // referenceMediumLoaded_ is already set and has to be taken back, so that the next try starts
    // from the beginning. This also ejects the target when ejectOnRelease is set.
    if (imageMode_) ReleaseMedium();
    lastError = kErrorMediumStatus;
    return 0;
  }
  CDiscMedium medium;
  if (!ReadMediumOf(*targetWriter_, target_, medium)) {
    if (imageMode_) ReleaseMedium();
    lastError = kErrorMediumInfo;
    return 0;
  }
  if (target_.IsImageDevice()) {
    // The image is sized for the reference recorder's medium, within the room the image's
    // file system has.
    medium.typeFlags = dvdImage_ ? kDvdImageFlags : kCdImageFlags;
    medium.capacity = std::min(medium.capacity, dvdImage_ ? kDvdImageCapacity : kCdImageCapacity);
  }
  targetMedium_ = medium;
  // Set before ReadTOC, so that ReleaseMedium sees a loaded medium and undoes all of it should
  // that fail. targetMedium_ has to be in place as well, because ReadTOC copies it.
  mediumLoaded_ = 1;
  dvdMedium_ = medium.IsDvd() ? 1 : 0;
  if (!ReadTOC()) {
    ReleaseMedium();
    return 0;
  }
  return 1;
}

std::string CBurnerWrapper::TargetMediumFile() const {
  if (!targetWriter_ || target_.IsImageDevice()) return {};
  if (!target_.devicePath.empty()) return target_.devicePath;
  constexpr std::string_view kPseudo = "stdio:";
  if (target_.address.rfind(kPseudo, 0) == 0) return target_.address.substr(kPseudo.size());
  return {};
}

int CBurnerWrapper::ReleaseMedium() {
  if (!targetWriter_ || (!mediumLoaded_ && !referenceMediumLoaded_)) return 1;
  referenceMediumLoaded_ = 0;
  if (mediumLoaded_) {
    DropPrepared();
    mediumLoaded_ = 0;
  }
  // The flags are down already, so the medium counts as released even when the eject fails and 0
  // comes back. The writer itself stays open.
  if (ejectOnRelease && !targetWriter_->Eject(kEjectWaitMs)) return 0;
  return 1;
}

int CBurnerWrapper::CloseTray(int& refused) {
  refused = 0;
  if (!targetWriter_) return 0;
  if (targetWriter_->LoadTray()) return 1;
  refused = 1;
  return 0;
}

// The return value says whether the status could be had, ready whether there is a disc to work
// with. BURN_DISC_EMPTY is libburn's word for no disc in the drive, so a blank disc is ready.
bool CBurnerWrapper::StatusReady(bool& ready) {
  if (!NeedsMedium()) return false;
  const enum burn_disc_status status = targetWriter_->Status();
  if (status == BURN_DISC_UNGRABBED) return false;
  ready = status != BURN_DISC_UNREADY && status != BURN_DISC_EMPTY;
  return true;
}

namespace {

// The medium as it is now: the image device's own (what LoadMedium made of it) or the
// recorder's, read again.
bool CurrentMedium(DriveHandle& drive, const CDeviceInfo& device, const CDiscMedium& loaded,
                   CDiscMedium& out) {
  // LoadMedium gave the image's medium its type and a capped capacity; a fresh read would lose
  // both.
  if (device.IsImageDevice()) {
    out = loaded;
    return true;
  }
  return drive.ReadMedium(out, device.capacityLimit);
}

}  // namespace

int CBurnerWrapper::IsMediumBlank(int& out) {
  bool ready = false;
  if (!StatusReady(ready) || !ready) return 0;
  CDiscMedium medium;
  if (!CurrentMedium(*targetWriter_, target_, targetMedium_, medium)) return 0;
  out = medium.status == kMediumBlank ? 1 : 0;
  return 1;
}

int CBurnerWrapper::IsMediumErasable(int& out) {
  bool ready = false;
  if (!StatusReady(ready) || !ready) return 0;
  CDiscMedium medium;
  if (!CurrentMedium(*targetWriter_, target_, targetMedium_, medium)) return 0;
  out = medium.IsUsable() && medium.erasable ? 1 : 0;
  return 1;
}

int CBurnerWrapper::IsMediumDVD(int& out) {
  bool ready = false;
  if (!StatusReady(ready) || !ready) return 0;
  CDiscMedium medium;
  if (!CurrentMedium(*targetWriter_, target_, targetMedium_, medium)) return 0;
  out = medium.IsDvd() ? 1 : 0;
  return 1;
}

int CBurnerWrapper::ReadTOC() {
  // Cleared first, so that a failed read leaves no old figure for GetFreeSpace. targetToc_ keeps
  // its old contents in that case.
  freeSectors_ = 0;
  if (!targetWriter_) return 0;
  CDiscToc toc;
  if (!targetWriter_->ReadToc(toc, target_.capacityLimit)) {
    lastError = kErrorTargetToc;
    return 0;
  }
  toc.medium = targetMedium_;
  if (target_.IsImageDevice()) {
    const DWORD used = toc.TOCSize(nullptr);
    // With a capacity of 1000 and 300 used the room is 700, and a reported 900 free is cut down to
    // that. Use beyond the capacity gives 0 instead of wrapping round.
    const DWORD room = targetMedium_.capacity > used ? targetMedium_.capacity - used : 0;
    toc.freeSectors = std::min(toc.freeSectors, room);
  }
  targetToc_ = std::move(toc);
  targetToc_.TOCSize(&freeSectors_);
  return 1;
}

int CBurnerWrapper::ReadMediumSpace(DWORD& free, DWORD& used) {
  if (!ReadTOC()) return 0;
  used = targetToc_.TOCSize(&free);
  if (free == 0) {
    lastError = kErrorNoFreeSpace;
    return 0;
  }
  return 1;
}

int CBurnerWrapper::GetFreeSpace(DWORD& out) {
  out = 0;
  if (!NeedsMedium()) return 0;
  out = freeSectors_;
  return 1;
}

int CBurnerWrapper::SetWriteSpeed(int speed) {
  bool ready = false;
  if (!StatusReady(ready) || !ready) return 0;
  writeSpeed_ = speed;
  return 1;
}

int CBurnerWrapper::GetWriteSpeedRange(int slowest, int inFactors) {
  if (!targetWriter_) return 0;
  const std::vector<int> speeds = targetWriter_->WriteSpeedsKbps();
  if (speeds.empty()) return target_.IsImageDevice() ? int(kImageDeviceSpeed) : 0;
  // Relies on WriteSpeedsKbps listing the fastest speed first.
  const int kbps = slowest ? speeds.back() : speeds.front();
  return inFactors ? SpeedFactor(kbps, targetWriter_->ProfileIsDvd(), targetWriter_->ProfileIsBd())
                   : kbps;
}

int CBurnerWrapper::GetWriteSpeeds(std::vector<unsigned long>& list) {
  if (target_.IsImageDevice() || (targetWriter_ && targetWriter_->IsPseudo())) {
    list.assign(1, kImageDeviceSpeed);
    return targetWriter_ || target_.IsImageDevice() ? 1 : 0;
  }
  if (!NeedsMedium()) return 0;
  bool ready = false;
  if (!StatusReady(ready)) {
    lastError = kErrorSpeedList;
    return 0;
  }
  if (!ready) return 0;
  list.clear();
  const bool dvd = targetWriter_->ProfileIsDvd(), bd = targetWriter_->ProfileIsBd();
  for (int kbps : targetWriter_->WriteSpeedsKbps()) {
    const unsigned long factor = (unsigned long)SpeedFactor(kbps, dvd, bd);
    // Different rates can round to one factor: with a unit of 150 both 1764 and 1800 give 12,
    // which is listed once.
    if (std::find(list.begin(), list.end(), factor) == list.end()) list.push_back(factor);
  }
  return list.empty() ? 0 : 1;
}

int CBurnerWrapper::StartErase() {
  bool ready = false;
  if (!StatusReady(ready) || !ready) return 0;
  CDiscMedium medium;
  if (!CurrentMedium(*targetWriter_, target_, targetMedium_, medium)) return 0;
  if (medium.status == kMediumBlank) {
    if (!notifyWindow_) {
      lastError = kErrorNoWindow;
      return 0;
    }
    // There is nothing to erase, but the caller still expects the message, so success is posted at
    // once without starting a thread.
    platform::PostMessage(notifyWindow_, WM_BURN_ERASE_DONE, 1, 0);
    return 1;
  }
  if (!medium.IsUsable() || !medium.erasable) {
    lastError = kErrorNotErasable;
    return 0;
  }
  if (medium.lastErasableAddress == -1) {
    lastError = kErrorNoErasableAddress;
    return 0;
  }
  if (!notifyWindow_) {
    lastError = kErrorNoWindow;
    return 0;
  }
  DropPrepared();
  // The job keeps the bare pointer, so targetWriter_ must not be reset while it runs; the
  // destructor ends the job first for that reason. An erase that is still running makes this
  // return 0.
  return eraseJob_.Start(notifyWindow_, WM_BURN_ERASE_DONE, targetWriter_.get(), true) ? 1 : 0;
}

int CBurnerWrapper::Erase(int quick) {
  bool ready = false;
  if (!StatusReady(ready) || !ready) return 0;
  CDiscMedium medium;
  if (!CurrentMedium(*targetWriter_, target_, targetMedium_, medium)) return 0;
  if (medium.status == kMediumBlank) return 1;
  if (!medium.IsUsable() || !medium.erasable) {
    lastError = kErrorNotErasable;
    return 0;
  }
  if (medium.lastErasableAddress == -1) {
    lastError = kErrorNoErasableAddress;
    return 0;
  }
  DropPrepared();
  // Runs on the calling thread and returns when the drive is done, so no notify window is needed.
  const bool erased = targetWriter_->EraseAndWait(quick != 0);
  if (erased) {
    // ReadTOC keeps the old table when it fails, so the table is emptied first. The erase counts
    // as done whatever ReadTOC returns.
    targetToc_.Clear();
    ReadTOC();
  }
  return erased ? 1 : 0;
}

int CBurnerWrapper::AbortRecording() {
  if (!abortEvent_) return 0;
  // Only signals and does not wait for a recording to end. The event exists from Initialize on;
  // before that the call returns 0.
  abortEvent_->Set();
  return 1;
}

// One writable volume is enough for a 0. Drives whose serial is 0 are passed over, and with no
// disc drives at all the answer is 1.
int CBurnerWrapper::NoWritableDiscVolume() {
  for (const platform::DiscDrive& drive : platform::ListDiscDrives()) {
    if (drive.driveType != platform::DRIVE_CDROM || platform::DriveSerial(drive) == 0) continue;
    if (foundation::IsFolderWritable(drive.root)) return 0;
  }
  return 1;
}

}  // namespace disc
