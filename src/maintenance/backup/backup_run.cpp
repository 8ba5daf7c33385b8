// The run of a prepared backup to a folder: the unit recorded, the set's files copied below
// the backup folder, the descriptor written, the catalog's tables copied by the catalog and
// packed into the catalog archive. A run that fails or is cancelled takes the unit out of the
// catalog again and removes the backup folder it made.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/services/catalog_files.h"
#include "catalog/storage/result_codes.h"
#include "foundation/util/path_helpers.h"
#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/backup/backup_places.h"
#include "maintenance/last_backup_time.h"
#include "maintenance/maintenance_utilities.h"
#include "plugins/archive_session.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

constexpr int kClientCancelled = 514;
constexpr unsigned kStringListing = 6223, kStringCopying = 6226, kStringCompressing = 6231;
constexpr unsigned kStringBurning = 6229, kStringStartInformation = 11421;
constexpr unsigned kStringNoArchivePlugIn = 11473, kStringArchiveNotMade = 11474;
constexpr unsigned kStringUnitRefused = 11480, kStringCatalogCopyFailed = 11482;
constexpr unsigned kStringPackingFailed = 11483, kStringDescriptorFailed = 11486;
constexpr unsigned kStringFileRecordsRefused = 11487, kStringCopyFailed = 11491;
constexpr unsigned kStringPathTooLong = 11492, kStringNoInformation = 11498;
constexpr unsigned kStringFolderFailed = 11499;
// How often the run lets the window's events through while one file is being copied.
constexpr auto kPumpEvery = std::chrono::milliseconds(50);
// How long the unit's removal waits for the catalog request that still holds the catalog.
constexpr auto kRemoveWait = std::chrono::seconds(60);

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

double FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0;
}

}  // namespace

// The catalog request's state, shared by the run and the request's worker: the worker writes
// the progress and the end, the run asks it to stop.
struct BackupEngine::CatalogRequest {
  std::mutex lock;
  std::condition_variable changed;
  int result = catalog::kClientOk;
  int percent = 0;
  bool done = false;      // the completion arrived
  bool stop = false;      // the run asks the worker to give up
  bool finished = false;  // the worker's last call is over
  std::vector<std::string> names;
};

// ---------------------------------------------------------------- the run

int BackupEngine::RunBackup(BackupProgress& progress) {
  if (ran_) return 0;
  ran_ = true;
  progress_ = &progress;
  failedFiles_.clear();
  unitAdded_ = false;
  runUnits_.clear();
  cancelled_ = false;
  const int ok = IsDiscBackup() ? BackupToDisc() : BackupToFolder();
  if (!stagingFolder_.empty()) {
    foundation::DeleteFolderTree(stagingFolder_);
    stagingFolder_.clear();
  }
  if (!ok) {
    // The units go first: their removal waits until a cancelled catalog copy has let go of
    // the catalog, so nothing writes into the folder any more when it goes. Every disc of a
    // failed run goes with it: the discs recorded before are no backup without the rest.
    // Only a folder this run made goes: one that stood there before is the user's.
    if (IsDiscBackup()) {
      for (auto unit = runUnits_.rbegin(); unit != runUnits_.rend(); ++unit) RemoveUnit(*unit);
    } else if (unitAdded_) {
      RemoveUnit(set_.unitId);
    }
    if (!madeFolder_.empty()) foundation::DeleteFolderTree(madeFolder_);
    progress_ = nullptr;
    return 0;
  }
  WriteLastBackupTime(registryRoot_, clock_());
  progress_ = nullptr;
  return 1;
}

void BackupEngine::RemoveUnit(std::int64_t unitId) const {
  // The catalog request of the run may still hold the catalog for a moment after its end.
  const auto until = std::chrono::steady_clock::now() + kRemoveWait;
  for (;;) {
    catalog::CLocalDatabase db(catalogFolder_);
    if (catalog::DBRemoveBackupUnit(&db, unitId) != catalog::kClientBusy ||
        std::chrono::steady_clock::now() > until)
      return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool BackupEngine::MoveBar(int position) {
  if (!progress_) return !cancelled_;
  if (!progress_->SetPos(position)) cancelled_ = true;
  return !cancelled_;
}

int BackupEngine::BackupToFolder() {
  progress_->ShowCopyStep();
  progress_->HideBurnStep(0);
  base_ = shown_ = 0;
  end_ = 100;
  progress_->SetActivityText(resources::LoadString(kStringListing));

  // The backup folder is the run's own: made now when the target check did not, never a
  // link standing in its place.
  const std::string& path = set_.location;
  if (path.empty() || path.front() != '/') {
    Message(kStringFolderFailed);
    return 0;
  }
  if (!foundation::PathExists(path)) {
    if (!foundation::CreateDirectoryPath(path)) {
      Message(kStringFolderFailed);
      return 0;
    }
    madeFolder_ = path;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Message(kStringFolderFailed);
    return 0;
  }

  catalog::CLocalDatabase db(catalogFolder_);
  if (catalog::DBAddBackupUnit(&db, previousUnitId_, &set_) != catalog::kClientOk) {
    Message(kStringUnitRefused);
    return 0;
  }
  unitAdded_ = true;
  base_ = shown_ = 3;
  if (!MoveBar(3)) return 0;

  if (!(set_.setType & BackupSetFlags::kCatalogOnly)) {
    std::vector<CDBJoinBackupAssetRec> assets;
    const int listed = catalog::DBGetBackupAssets(&db, set_.unitId, &assets);
    if (listed == catalog::kClientOk && !assets.empty()) {
      files_.clear();
      for (const CDBJoinBackupAssetRec& a : assets) files_.push_back({a.assetId, a.location, {}});
      if (!MapFilesToFolder(files_)) return 0;
      if (!CopyFiles(files_)) return 0;
      // Recorded relative to the backup folder; a file not stored keeps no location.
      std::vector<CDBJoinBackupAssetRec> stored;
      for (BackupFileRec& f : files_) {
        if (f.assetId <= 0) continue;
        if (f.location.size() > path.size()) f.location.erase(0, path.size());
        CDBJoinBackupAssetRec rec;
        rec.assetId = f.assetId;
        rec.location = f.location;
        stored.push_back(std::move(rec));
      }
      if (catalog::DBAddBackupAssetInfo(&db, set_.unitId, &stored) != catalog::kClientOk) {
        Message(kStringFileRecordsRefused);
        return 0;
      }
      const double total = thumbnailSize_ + catalogSize_ + filesSize_;
      if (total > 0) base_ += int(std::trunc(filesSize_ / total * (end_ - base_)));
      shown_ = std::max(shown_, base_);
      if (!MoveBar(shown_)) return 0;
    } else if (listed != catalog::kClientOk && listed != catalog::kDbNotFound &&
               listed != catalog::kDbBackupState) {
      // A selection the catalog could not make is no backup of the set's files.
      Message(kStringNoInformation);
      return 0;
    }
  }

  if (!WriteDescriptor(path)) {
    Message(kStringDescriptorFailed);
    return 0;
  }
  BackupCatalogTables(path, 0);
  if (catalogResult_ == catalog::kClientOk) {
    if (!MoveBar(100)) return 0;
    std::string archive;
    return ZipDatabase(path, archive);
  }
  if (catalogResult_ != kClientCancelled) Message(kStringCatalogCopyFailed);
  return 0;
}

bool BackupEngine::CopyFiles(std::vector<BackupFileRec>& files) {
  progress_->SetActivityText(resources::LoadString(kStringCopying));
  const double total = thumbnailSize_ + catalogSize_ + filesSize_;
  const int span = end_ - base_;
  double copied = 0;
  auto positionOf = [&](double bytes) {
    return total > 0 ? base_ + int(std::trunc(bytes / total * span)) : base_;
  };
  std::string failures;
  for (BackupFileRec& f : files) {
    if (f.source.empty()) continue;
    if (!foundation::PathExists(f.source)) {
      // Gone since it was catalogued: left out.
      f.assetId = 0;
      f.source.clear();
      f.location.clear();
      continue;
    }
    const double size = FileSize(f.source);
    auto lastPump = std::chrono::steady_clock::now();
    auto step = [&](std::uint64_t done, std::uint64_t) {
      const int position = std::min(positionOf(copied + double(done)), 100);
      const auto now = std::chrono::steady_clock::now();
      if (position != shown_ || now - lastPump >= kPumpEvery) {
        shown_ = std::max(shown_, position);
        lastPump = now;
        return MoveBar(shown_);
      }
      return !cancelled_;
    };
    if (CopyFileCreatingFolder(f.source, f.location, false, step)) {
      copied += size;
      const int position = std::min(positionOf(copied), 100);
      if (position != shown_) {
        shown_ = std::max(shown_, position);
        if (!MoveBar(shown_)) return false;
      }
    } else {
      if (cancelled_) return false;
      // Not stored: recorded without a location, so the next update copies it again.
      failedFiles_.push_back(f.source);
      failures += f.source + "\r\n";
      f.location.clear();
    }
  }
  if (!failures.empty())
    ui::MessageBox(progress_->Owner(), resources::LoadString(kStringCopyFailed) + "\r\n" + failures,
                   {}, ui::MB_OK | ui::MB_ICONWARNING);
  return true;
}

// ---------------------------------------------------------------- file locations

int BackupEngine::MapFilesToFolder(std::vector<BackupFileRec>& files) const {
  if (!MapFiles(files, set_.location, set_.setFolder, SpecialFolderPrefixes())) {
    Message(kStringPathTooLong);
    return 0;
  }
  return 1;
}

std::vector<FolderPrefix> BackupEngine::SpecialFolderPrefixes() const {
  std::vector<FolderPrefix> prefixes;
  // In the order a folder is matched against them.
  std::string folder;
  for (int csidl :
       {CSIDL_MYPICTURES, CSIDL_MYVIDEO, CSIDL_MYMUSIC, CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY}) {
    if (!GetSpecialFolderPath(folder, csidl)) continue;
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder.size() < 2 || slash + 1 == folder.size()) continue;
    prefixes.push_back({folder, folder.substr(0, slash + 1)});
  }
  return prefixes;
}

int BackupEngine::MapFiles(std::vector<BackupFileRec>& files, const std::string& backupPath,
                           const std::string& rootFolder,
                           const std::vector<FolderPrefix>& special) {
  const std::string root = backupPath + "/";
  const std::string renamedFolder = std::string(kRenamedFolder) + "/";
  if (root.size() + renamedFolder.size() > kFolderRoom) return 0;
  const std::size_t room = kFolderRoom - root.size();
  MapFilesToPlaces(files, rootFolder, special,
                   [&](const BackupFileRec& f, const std::string& below, const std::string& own) {
                     std::string folder = below, name = own;
                     bool renamed = false;
                     if (folder.empty()) {
                       folder = kRenamedFolder;  // never at the top, where the catalog's files lie
                     } else if (folder.size() > room) {
                       folder = kRenamedFolder;
                       renamed = true;
                     }
                     std::string target = root + folder + "/";
                     if (renamed || target.size() + name.size() >= kPathLimit)
                       name = AssetIdName(f.assetId, name);
                     return std::pair{std::move(target), std::move(name)};
                   });
  return 1;
}

// ---------------------------------------------------------------- descriptor

int BackupEngine::WriteDescriptor(const std::string& folder) {
  return WriteDescriptorFile(folder, set_, CurrentDescriptorFolders());
}

// ---------------------------------------------------------------- the catalog's tables

std::int32_t BackupEngine::OnCatalogBackupEvent(void* context,
                                                const catalog::AsyncQueryStatus* status,
                                                void* /*payload*/, std::int32_t /*count*/,
                                                const char* text, std::int32_t done) {
  auto* holder = static_cast<std::shared_ptr<CatalogRequest>*>(context);
  const std::shared_ptr<CatalogRequest> request = *holder;
  bool last = false;
  bool stop = false;
  {
    std::lock_guard guard(request->lock);
    if (done) {
      request->result = status ? status->code : catalog::kClientNoHandle;
      if (request->result == catalog::kClientOk && text) {
        // The files the catalog wrote, one per line.
        const std::string names = text;
        for (std::size_t at = 0; at < names.size();) {
          std::size_t end = names.find('\n', at);
          if (end == std::string::npos) end = names.size();
          if (end > at) request->names.push_back(names.substr(at, end - at));
          at = end + 1;
        }
      }
      request->done = true;
    } else if (status) {
      request->percent = status->progress;
    }
    stop = request->stop && !done;
    last = done || stop;
    if (last) request->finished = true;
  }
  request->changed.notify_all();
  if (last) delete holder;
  return stop ? 1 : 0;
}

int BackupEngine::BackupCatalogTables(const std::string& folder, std::int32_t spanning) {
  if (progress_) progress_->SetActivityText(resources::LoadString(kStringCopying));
  catalogFiles_.clear();
  catalogResult_ = catalog::kClientOk;
  auto request = std::make_shared<CatalogRequest>();
  auto* holder = new std::shared_ptr<CatalogRequest>(request);
  const int posted = catalog::DBAsyncBackupCatalog(new catalog::CLocalDatabase(catalogFolder_),
                                                   &OnCatalogBackupEvent, holder, set_.unitId,
                                                   folder.c_str(), spanning);
  if (posted != catalog::kClientOk) {
    delete holder;  // refused: the callback never runs
    catalogResult_ = posted != 0 ? posted : catalog::kClientNoHandle;
    return 1;
  }
  int lastPercent = -1;
  for (;;) {
    int percent = 0;
    {
      std::unique_lock guard(request->lock);
      request->changed.wait_for(guard, std::chrono::milliseconds(100),
                                [&] { return request->done || request->percent != lastPercent; });
      if (request->done) break;
      percent = request->percent;
    }
    const bool go =
        percent != lastPercent ? OnArchiveProgress(percent, 100, nullptr) != 0 : MoveBar(shown_);
    lastPercent = percent;
    if (!go) {
      std::lock_guard guard(request->lock);
      request->stop = true;
      break;
    }
  }
  // The worker ends the request at its next step once asked: the run goes on only after its
  // last call, so nothing of the request outlives it unseen.
  for (;;) {
    {
      std::unique_lock guard(request->lock);
      if (request->changed.wait_for(guard, std::chrono::milliseconds(50),
                                    [&] { return request->finished; }))
        break;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  std::lock_guard guard(request->lock);
  catalogResult_ = request->stop ? kClientCancelled : request->result;
  catalogFiles_ = request->names;
  return 1;
}

int BackupEngine::OnArchiveProgress(double position, double range, const char* stage) {
  if (position < 0 || range <= 0) return 1;
  const int at = base_ + int(std::trunc(position / range * (end_ - base_)));
  shown_ = std::max(shown_, at);
  if (!MoveBar(shown_)) return 0;
  if (stage && progress_) {
    const std::string s = stage;
    if (s == "BURN2") progress_->SetActivityText(resources::LoadString(kStringBurning));
    if (s == "BURN3") progress_->SetActivityText(resources::LoadString(kStringStartInformation));
  }
  return 1;
}

std::int32_t BackupEngine::ArchiveProgressThunk(void* context, std::int64_t position,
                                                std::int64_t range, std::int32_t, std::int32_t) {
  return static_cast<BackupEngine*>(context)->OnArchiveProgress(double(position), double(range),
                                                                nullptr);
}

// ---------------------------------------------------------------- the catalog archive

int BackupEngine::ZipDatabase(const std::string& folder, std::string& archive) {
  if (progress_) {
    base_ = shown_ = 0;
    end_ = 100;
    progress_->ShowCompressStep();
    MoveBar(0);
    progress_->SetActivityText(resources::LoadString(kStringCompressing));
  }
  plugins::AM_PlugIn* plugIn = nullptr;
  std::uint32_t format = 0;
  if (!FindZipArchivePlugIn(&plugIn, &format)) {
    Message(kStringNoArchivePlugIn);
    return 0;
  }
  archive = folder + "/" + kArchiveName;
  // Exactly the tables the catalog wrote, under their bare names; the thumbnail tables stay
  // beside the archive.
  std::vector<std::string> sources, names;
  bool complete = !catalogFiles_.empty();
  for (const std::string& name : catalogFiles_) {
    if (name.find('/') != std::string::npos || !catalog::IsCatalogTableFile(name) ||
        catalog::IsThumbnailTableFile(name))
      continue;
    const std::string source = folder + "/" + name;
    if (!IsRegularFile(source)) {
      complete = false;
      continue;
    }
    sources.push_back(source);
    names.push_back(name);
  }
  int rc = -1;
  bool created = false;
  if (complete && !sources.empty()) {
    rc = plugins::CreateArchiveFromFiles(
        plugIn, format, archive, sources, names,
        [this](std::uint64_t done, std::uint64_t total) {
          return ArchiveProgressThunk(this, std::int64_t(done), std::int64_t(total), 0, 0) != 0;
        },
        &created);
  }
  for (const std::string& source : sources) {
    ::chmod(source.c_str(), 0644);
    ::unlink(source.c_str());
  }
  if (rc == 0) return 1;
  ::unlink(archive.c_str());
  if (!cancelled_) Message(created || !complete ? kStringPackingFailed : kStringArchiveNotMade);
  return 0;
}

}  // namespace maintenance
