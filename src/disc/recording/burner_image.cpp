// The image tree, the previous session and the recording of CBurnerWrapper.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "disc/recording/burner_codes.h"
#include "disc/recording/burner_wrapper.h"
#include "disc/recording/drive_handle.h"
#include "disc/recording/image_tree.h"
#include "disc/recording/track_source.h"
#include "disc/recording/volume_label.h"
#include "foundation/util/message_box.h"
#include "resources/strings.h"

namespace disc {
namespace {

constexpr unsigned kImageBuildSpeed = 8;

// The image of the disc's last session as libisofs reads it; null when it cannot be read.
IsoImage* ReadLastSession(DriveHandle& drive) {
  // libisoburn keeps the image it read last with the drive and does not free all of it when
  // a new read takes its place; asking the drive again first lets it go whole.
  if (IsoImage* attached = isoburn_get_attached_image(drive.drive())) {
    iso_image_unref(attached);
    if (!drive.Reassess()) return nullptr;
  }
  isoburn_read_opts* options = nullptr;
  if (isoburn_ropt_new(&options, 0) <= 0) return nullptr;
  isoburn_ropt_set_extensions(options,
                              isoburn_ropt_noaaip | isoburn_ropt_noacl | isoburn_ropt_noea);
  isoburn_ropt_set_input_charset(options, const_cast<char*>("UTF-8"));
  isoburn_ropt_set_default_perms(options, 0, 0, 0444);
  IsoImage* image = nullptr;
  const int result = isoburn_read_image(drive.drive(), options, &image);
  isoburn_ropt_destroy(&options, 0);
  if (result <= 0) {
    if (image) iso_image_unref(image);
    return nullptr;
  }
  return image;
}

std::uint32_t LittleEndian32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
         std::uint32_t(p[0]) << 24;
}

// The sectors of an ISO 9660 image file: its primary volume descriptor must be there and
// whole, and the file must hold every sector it names. 0 when it is no such image.
DWORD IsoImageFileSectors(int fd, off_t fileBytes) {
  constexpr off_t kDescriptorAt = 16 * off_t(kSectorBytes);
  if (fileBytes < kDescriptorAt + off_t(kSectorBytes)) return 0;
  std::array<unsigned char, kSectorBytes> pvd{};
  if (::pread(fd, pvd.data(), pvd.size(), kDescriptorAt) != ssize_t(pvd.size())) return 0;
  if (pvd[0] != 1 || std::string_view(reinterpret_cast<const char*>(&pvd[1]), 5) != "CD001" ||
      pvd[6] != 1)
    return 0;
  const std::uint32_t sectors = LittleEndian32(&pvd[80]);
  if (sectors != BigEndian32(&pvd[84])) return 0;
  const unsigned blockSize = unsigned(pvd[128]) | unsigned(pvd[129]) << 8;
  if (blockSize != kSectorBytes) return 0;
  const std::uint64_t fileSectors = (std::uint64_t(fileBytes) + kSectorBytes - 1) / kSectorBytes;
  if (sectors == 0 || sectors > fileSectors || fileSectors > 0x7FFFFFF0) return 0;
  return DWORD(fileSectors);
}

void ShowRecordingFailed(const char* step) {
  foundation::ShowMessageBox(nullptr, resources::LoadString(kStringRecordingFailed) + step,
                             "Picora", foundation::MB_OK);
}

}  // namespace

void CBurnerWrapper::DropPrepared() {
  prepared_.reset();
}

// ---- the backup's image tree

int CBurnerWrapper::GetImageSize(DWORD& out) {
  out = 0;
  if (!NeedsMedium() || !imageTree_) return 0;
  out = imageTree_->EstimatedSectors();
  return 1;
}

int CBurnerWrapper::GetVolumeName(std::string& out) {
  out.clear();
  if (!NeedsMedium()) return 0;
  if (imageTree_) out = imageTree_->VolumeName();
  return 1;
}

int CBurnerWrapper::ClearImage() {
  DropPrepared();
  imageTree_.reset();
  return 1;
}

int CBurnerWrapper::CreateImageRoot() {
  DropPrepared();
  imageTree_ = ImageTree::Create();
  return imageTree_ ? 1 : 0;
}

int CBurnerWrapper::ImageContains(const std::string& path, int& out) {
  out = 0;
  if (!NeedsMedium() || !imageTree_ || path.empty()) return 0;
  std::vector<std::string> parts;
  if (ImageTree::SplitPath(path, parts)) out = imageTree_->Find(parts) ? 1 : 0;
  return 1;
}

int CBurnerWrapper::AddFileToImage(const std::string& source, std::string& imagePath,
                                   DWORD reserve) {
  if (freeSectors_ < reserve) {
    lastError = kErrorNoRoom;
    return 0;
  }
  if (!imageTree_) {
    lastError = kErrorInImageOrNoRoot;
    return 0;
  }
  if (imagePath.empty() || imagePath.front() != '\\') imagePath.insert(0, 1, '\\');
  std::vector<std::string> parts;
  if (!ImageTree::SplitPath(imagePath, parts)) {
    lastError = kErrorInImageOrNoRoot;
    return 0;
  }
  DropPrepared();  // a session made ready before no longer holds the tree
  const int code = imageTree_->AddFile(parts, source, freeSectors_ - reserve);
  if (code != kErrorNone) {
    lastError = code;
    return 0;
  }
  return 1;
}

// ---- the previous session

int CBurnerWrapper::IsLastSessionOpen(int& out) {
  out = 0;
  if (!NeedsMedium()) return 0;
  const CDiscSession* last = targetToc_.SessionGet(targetToc_.SessionTot() - 1);
  out = last && last->kind == kSessionOpen && last->tracks.empty() ? 1 : 0;
  return 1;
}

int CBurnerWrapper::IsPreviousSessionCompatible() {
  if (!NeedsMedium()) return 0;
  const int n = targetToc_.SessionTot();
  if (n < 2) return 0;
  const CDiscSession& last = *targetToc_.SessionGet(n - 1);
  const CDiscSession& before = *targetToc_.SessionGet(n - 2);
  return last.kind == kSessionOpen && before.kind == kSessionClosedData &&
                 before.tracks.size() == 1 && before.tracks.front().mode == 1
             ? 1
             : 0;
}

int CBurnerWrapper::FindFolderInLastSession(const std::string& prefix, int& out) {
  out = 0;
  if (!NeedsMedium()) return 0;
  const int n = targetToc_.SessionTot();
  if (n == 0) return 0;
  int searched = n - 1;
  const CDiscSession& last = *targetToc_.SessionGet(searched);
  if (last.kind == kSessionOpen) {
    if (!last.tracks.empty() || n < 2) return 0;
    searched = n - 2;
  }
  if (targetToc_.SessionGet(searched)->tracks.size() != 1) return 0;
  if (!targetWriter_->CanRead()) {
    ShowMessage(kStringImportDeviceNotOpened);
    return 0;
  }
  // The session searched is the disc's newest one, which is the one libisoburn reads.
  IsoImage* image = ReadLastSession(*targetWriter_);
  if (!image) {
    ShowMessage(kStringPreviousSessionNotImported);
    return 0;
  }
  IsoDirIter* iter = nullptr;
  if (iso_dir_get_children(iso_image_get_root(image), &iter) == 1) {
    IsoNode* node = nullptr;
    while (out == 0 && iso_dir_iter_next(iter, &node) == 1) {
      const char* name = iso_node_get_name(node);
      if (iso_node_get_type(node) == LIBISO_DIR && name &&
          std::string_view(name).substr(0, prefix.size()) == prefix)
        out = 1;
    }
    iso_dir_iter_free(iter);
  }
  iso_image_unref(image);
  if (!ReadTOC()) {
    ShowMessage(kStringMediumNotMounted);
    return 0;
  }
  return 1;
}

int CBurnerWrapper::ImportLastSession() {
  if (!NeedsMedium() || !imageTree_) return 0;
  const int n = targetToc_.SessionTot();
  if (n < 2 || targetToc_.SessionGet(n - 2)->tracks.size() != 1) return 0;
  if (!targetWriter_->CanRead()) {
    ShowMessage(kStringImportDeviceNotOpened);
    return 0;
  }
  std::unique_ptr<ImageTree> imported = ImageTree::Adopt(ReadLastSession(*targetWriter_));
  // What the tree held already stays in it, beside the previous session's files.
  if (!imported || imageTree_->MoveChildrenInto(*imported) != kErrorNone) {
    ShowMessage(kStringPreviousSessionNotImported);
    return 0;
  }
  DropPrepared();
  imageTree_ = std::move(imported);
  if (!ReadTOC()) {
    ShowMessage(kStringMediumNotMounted);
    return 0;
  }
  return 1;
}

// ---- the backup's recording

int CBurnerWrapper::PrepareImage(const std::string& volumeName, int removeOldOpenSession) {
  if (!NeedsMedium() || !imageTree_) {
    lastError = kErrorMediumStatus;
    return 0;
  }
  if (imageTree_->EstimatedSectors() > freeSectors_) {
    lastError = kErrorImageTooLarge;
    return 0;
  }
  const int n = targetToc_.SessionTot();
  const CDiscSession* last = targetToc_.SessionGet(n - 1);
  if (!last || last->kind != kSessionOpen || !last->tracks.empty()) {
    ShowMessage(kStringDiscNotOpen);
    return 0;
  }
  lastError = kErrorNone;
  DropPrepared();
  if (n == 1) imageTree_->SetVolumeName(CleanVolumeLabel(volumeName));
  DriveHandle& drive = *targetWriter_;
  if (drive.kind() != DriveHandle::Kind::kRecorder) {
    lastError = kErrorImageLoad;
    return 0;
  }
  // The drive grows the image attached to it: the one read from it, or this new tree.
  IsoImage* attached = isoburn_get_attached_image(drive.drive());
  const bool same = attached == imageTree_->image();
  if (attached) iso_image_unref(attached);
  if (!same) {
    iso_image_ref(imageTree_->image());
    if (isoburn_attach_image(drive.drive(), imageTree_->image()) <= 0) {
      lastError = kErrorImageLoad;
      return 0;
    }
  }
  isoburn_imgen_opts* options = NewSessionWriteOptions();
  burn_disc* disc = nullptr;
  if (!options || isoburn_prepare_disc(drive.drive(), &disc, options) <= 0 || !disc) {
    if (options) isoburn_igopt_destroy(&options, 0);
    lastError = kErrorImageLoad;
    return 0;
  }
  auto prepared = std::make_unique<PreparedSession>(drive, disc, options);
  const int sectors = prepared->Sectors();
  if (sectors <= 0) {
    lastError = kErrorImageToc;
    return 0;
  }
  if (DWORD(sectors) > freeSectors_) {
    lastError = kErrorImageTooLarge;
    return 0;
  }
  CDiscSession session;
  session.kind = kSessionClosedData;
  session.address = targetToc_.SessionAddress(n - 1);
  CDiscTrack track;
  track.toWrite = true;
  track.start = session.address;
  track.length = DWORD(sectors);
  track.ExtendToMinimum();
  session.tracks.push_back(track);
  targetToc_.sessions.insert(targetToc_.sessions.begin() + (n - 1), session);
  if (n == 1) targetToc_.firstSession = targetToc_.lastSession = 1;
  // Overwritable media and files are never closed: their open session stays.
  if (removeOldOpenSession && !drive.SessionsEmulated())
    targetToc_.sessions.erase(targetToc_.sessions.begin() + n);
  prepared_ = std::move(prepared);
  return 1;
}

int CBurnerWrapper::Record(RecordProgress callback, void* user) {
  auto report = [&](int position, const char* text) {
    return callback ? callback(user, position, 100, text) : 1;
  };
  if (report(6, nullptr) == 0) {
    DropPrepared();
    lastError = kErrorRecordingStopped;
    return 0;
  }
  const int s = targetToc_.FirstSessionToProcess();
  if (s < 0 || !prepared_ || !targetWriter_) {
    lastError = kErrorRecordingFailed;
    return 0;
  }
  const CDiscSession& session = *targetToc_.SessionGet(s);
  if (!session.tracks.front().toWrite) {
    ShowRecordingFailed(" 4");
    DropPrepared();
    lastError = kErrorRecordingFailed;
    return 0;
  }
  const int sessionsBefore = targetToc_.SessionTot();
  const bool keepOpen = s + 1 < sessionsBefore;  // the open session still follows it
  DriveHandle& drive = *targetWriter_;
  burn_write_opts* options = burn_write_opts_new(drive.drive());
  burn_write_opts_set_multi(options, keepOpen ? 1 : 0);
  burn_write_opts_set_underrun_proof(options, 1);
  drive.SetWriteRhythm(options);
  burn_drive_set_speed(drive.drive(), 0,
                       writeSpeed_ * KbpsPerSpeedFactor(drive.ProfileIsDvd(), drive.ProfileIsBd()));
  const LibraryThreads writer([&] { isoburn_disc_write(options, prepared_->disc()); });
  report(9, "BURN2");
  bool stopped = false;
  int lastPosition = 9;
  int written = 0;
  const int length = int(session.tracks.front().length);
  drive.WaitIdle([&](const burn_progress& p) {
    if (stopped || p.sectors <= 0) return;
    written = std::max(written, p.sector);
    const int position =
        int(std::int64_t(std::min(written, length)) * 85 / std::max(1, length)) + 9;
    if (position == lastPosition) return;
    lastPosition = position;
    if (report(position, nullptr) == 0) {
      burn_drive_cancel(drive.drive());
      stopped = true;
    }
  });
  bool wroteWell = !stopped && isoburn_drive_wrote_well(drive.drive()) != 0;
  writer.WaitUntilEnded();
  if (wroteWell && isoburn_activate_session(drive.drive()) <= 0) wroteWell = false;
  if (wroteWell) prepared_->MarkWritten();
  burn_write_opts_free(options);
  report(90, "BURN3");
  if (!wroteWell && !stopped) ShowRecordingFailed(written > 0 ? " 1" : " 6");
  DropPrepared();  // after a failure or a stop this ends the image's stream
  freeSectors_ = 0;
  if (!drive.Reassess() || !ReadTOC()) {
    lastError = kErrorTargetToc;
    report(100, nullptr);
    return 0;
  }
  if (wroteWell) {
    const int sessionsAfter = targetToc_.SessionTot();
    if (sessionsAfter > sessionsBefore) {
      ShowMessage(kStringSessionsNotErased);
      lastError = kErrorRecordingFailed;
      return 0;
    }
    if (sessionsAfter == sessionsBefore - 1) ShowMessage(kStringDiscClosed);
  }
  report(100, nullptr);
  if (stopped) {
    lastError = kErrorRecordingStopped;
    return 0;
  }
  if (!wroteWell) {
    lastError = kErrorRecordingFailed;
    return 0;
  }
  return 1;
}

// ---- the wizard's recording

int CBurnerWrapper::LoadImageFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    lastError = kErrorImageFile;
    return 0;
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const DWORD sectors = regular ? IsoImageFileSectors(fd, st.st_size) : 0;
  ::close(fd);
  if (!regular) {
    lastError = kErrorImageFile;
    return 0;
  }
  if (sectors == 0) {
    lastError = kErrorImageFileToc;
    return 0;
  }
  if (sectors > freeSectors_) {
    lastError = kErrorImageFileTooLarge;
    return 0;
  }
  CDiscSession session;
  session.kind = kSessionClosedData;
  CDiscTrack track;
  track.toWrite = true;
  track.length = sectors;
  track.source = std::make_shared<FileTrackSource>(name);
  session.tracks.push_back(track);
  targetToc_.sessions.assign(1, session);
  targetToc_.firstSession = targetToc_.lastSession = 1;
  return 1;
}

int CBurnerWrapper::StartRecording(const RecordRequest& request) {
  if (!initialized_ || !targetWriter_) {
    lastError = kErrorMediumStatus;
    return 0;
  }
  if (request.mode == 0) {
    if (!LoadImageFile(name_)) return 0;
  } else {
    FreeBuildTree();
    buildTree_ = ImageTree::Create();
    if (!buildTree_) {
      lastError = kErrorImageLoad;
      return 0;
    }
    for (const IDiscContentNode* node : request.content) {
      if (!node) continue;
      const int code = buildTree_->AddContent(*node);
      if (code != kErrorNone) {
        FreeBuildTree();
        lastError = code;
        return 0;
      }
    }
    buildTree_->SetVolumeName(CleanVolumeLabel(request.volumeName));
    IsoWriteOpts* options = NewImageWriteOptions();
    burn_source* stream = nullptr;
    const int made =
        options ? iso_image_create_burn_source(buildTree_->image(), options, &stream) : -1;
    if (options) iso_write_opts_free(options);
    if (made < 0 || !stream) {
      FreeBuildTree();
      lastError = kErrorImageLoad;
      return 0;
    }
    buildStream_ = std::make_shared<StreamTrackSource>(stream);
    const off_t bytes = buildStream_->Size();
    const DWORD sectors = bytes > 0 ? DWORD((bytes + kSectorBytes - 1) / kSectorBytes) : 0;
    if (sectors == 0) {
      FreeBuildTree();
      lastError = kErrorImageToc;
      return 0;
    }
    if (sectors > request.capacity) {
      if (request.tooLarge) *request.tooLarge = 1;
      FreeBuildTree();
      lastError = kErrorImageTooLarge;
      return 0;
    }
    CDiscSession session;
    session.kind = kSessionClosedData;
    CDiscTrack track;
    track.toWrite = true;
    track.start = targetToc_.SessionAddress(0);
    track.length = sectors;
    track.ExtendToMinimum();
    track.source = buildStream_;
    session.address = track.start;
    session.tracks.push_back(track);
    targetToc_.sessions.assign(1, session);
    targetToc_.firstSession = targetToc_.lastSession = 1;
  }
  if (!notifyWindow_) {
    if (request.mode != 0) FreeBuildTree();
    lastError = kErrorNoWindow;
    return 0;
  }
  RecordJob job;
  job.window = notifyWindow_;
  job.target = targetWriter_.get();
  job.toc = targetToc_;
  job.abort = abortEvent_.get();
  job.dvd = targetWriter_->ProfileIsDvd() || dvdMedium_ != 0;
  job.bd = targetWriter_->ProfileIsBd();
  if (request.mode != 0) {
    job.progressMessage = WM_BURN_IMAGE_PROGRESS;
    job.doneMessage = WM_BURN_IMAGE_DONE;
    job.writeSpeed = kImageBuildSpeed;
    job.limitSpeed = false;  // a file is written as fast as it goes
  } else {
    job.progressMessage = WM_BURN_RECORD_PROGRESS;
    job.doneMessage = WM_BURN_RECORD_DONE;
    job.writeSpeed = unsigned(std::max(0, writeSpeed_));
    job.limitSpeed = !target_.IsImageDevice();
  }
  if (!recordJob_.Start(job)) {
    lastError = kErrorRecordingFailed;
    return 0;
  }
  return 1;
}

int CBurnerWrapper::FreeBuildTree() {
  for (CDiscSession& session : targetToc_.sessions)
    for (CDiscTrack& track : session.tracks)
      if (track.source == buildStream_) track.source.reset();
  buildStream_.reset();
  buildTree_.reset();
  return 1;
}

}  // namespace disc
