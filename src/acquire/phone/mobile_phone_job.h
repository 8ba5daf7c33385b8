#pragma once
// The import of new pictures from a phone folder: the folder a phone's own software, a memory
// card or the desktop's MTP mount fills. The job lists the folder, copies what it has not
// taken before into a destination folder (a dated subfolder per run when asked) on a worker
// thread of its own, and remembers in the registry which files it took, by their path below
// the phone folder, their last-write time and their size, so that the next import copies
// only files that are new or changed.
//
// A copy is written under a temporary name and takes its own only when it is complete and of
// the source's size: only such copies are remembered and, with "remove photos", have their
// source deleted. The others are listed and, not being remembered, are tried again next time.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "model/dir_entry.h"
#include "platform/registry.h"
#include "platform/wintypes.h"

class DataManager;
class IBrowser;

namespace acquire {

// Registry names below the application's key.
inline constexpr const char* kMobilePhoneKey = "MobilePhoneSync";
inline constexpr const char* kMobilePhoneDatabaseValue = "MobilePhoneDatabase";
inline constexpr const char* kMobilePhoneScan1 = "MobilePhoneLastScan1";
inline constexpr const char* kMobilePhoneScan2 = "MobilePhoneLastScan2";
inline constexpr const char* kMobilePhoneFolderValue = "MobilePhoneFolder";
inline constexpr const char* kMobilePhoneTimeValue = "MobilePhoneLastModifiedTime";
inline constexpr const char* kMobilePhoneSizeValue = "MobilePhoneFileSize";
inline constexpr const char* kMobilePhoneIsFileValue = "MobilePhoneIsFile";

struct MobilePhoneSettings {
  DWORD browseToFolder = 1;
  DWORD removePhotos = 0;
  DWORD createSubfolder = 1;
  std::string sourceFolder;
  std::string destinationFolder;

  void Load(const std::string& keyPath);
  void Save(const std::string& keyPath) const;
};

// One file as the record keeps it: its last-write time (FILETIME) and its size (a double),
// 8 bytes each as stored.
struct MobilePhoneFileStamp {
  std::uint64_t modified = 0;
  double size = 0;
  bool operator==(const MobilePhoneFileStamp&) const = default;
};

// The registry's key names take '\' as their separator: a path component holding one (or
// the escape character) is escaped so that it names one key and reads back as it was.
std::string EscapeRecordName(const std::string& component);
std::string UnescapeRecordName(const std::string& name);

// The record of the files taken: two scan subkeys that alternate, "MobilePhoneDatabase"
// naming the last committed one. A run reads the committed scan (when it was of the same
// phone folder) and writes every file it sees, taken or skipped as known, into the other;
// the commit makes that one the database and deletes the older, so only files seen in the
// latest run are remembered.
class MobilePhoneScanRecord {
 public:
  MobilePhoneScanRecord() = default;
  ~MobilePhoneScanRecord();
  MobilePhoneScanRecord(const MobilePhoneScanRecord&) = delete;
  MobilePhoneScanRecord& operator=(const MobilePhoneScanRecord&) = delete;

  void Begin(HKEY root, const std::string& keyPath, const std::string& sourceFolder);
  void Commit();
  // The files recorded below `key` (paths with '/' between components) into the map.
  void LoadFiles(HKEY key, const std::string& prefix);
  // The path below the phone folder ('/' between components); empty for a path outside it.
  std::string GetRelativePath(const std::string& path) const;
  // Recorded by the previous scan of this folder, or earlier in this run, with the same
  // stamp.
  bool IsKnown(const std::string& relativePath, const MobilePhoneFileStamp& stamp) const;
  // Known at once; written to the registry with the next few hundred (or at Flush).
  void Record(const std::string& relativePath, const MobilePhoneFileStamp& stamp);
  void Flush();
  std::size_t KnownCount() const { return known_.size(); }

 private:
  void Close();
  void Write(const std::string& relativePath, const MobilePhoneFileStamp& stamp);

  struct Known {
    std::string name;
    MobilePhoneFileStamp stamp;
  };
  std::unordered_map<std::string, Known> known_;
  std::vector<std::pair<std::string, MobilePhoneFileStamp>> pending_;
  HKEY root_ = nullptr;
  std::string keyPath_;
  HKEY previous_ = nullptr;  // the committed scan's subkey, read
  HKEY current_ = nullptr;   // this run's subkey, written
  std::string currentName_;
  std::string previousName_;
  std::string sourceFolder_;
};

class MobilePhoneImportJob;

// Where the worker tells of its progress, from its own thread; the receiver hands it on to
// its own thread (the copy page queues a call to itself).
class MobilePhoneCopySink {
 public:
  virtual ~MobilePhoneCopySink() = default;
  // `copied`: the files copied so far in this run.
  virtual void ItemCopied(int copied) = 0;
  virtual void PassDone() = 0;
};

// The worker: idle until told to start a pass; a pass copies the source items in order and
// ends at their end (the pass's finish and PassDone), on pause (abandoned at the next item)
// or on quit.
class MobilePhoneWorker {
 public:
  explicit MobilePhoneWorker(MobilePhoneImportJob& job);
  ~MobilePhoneWorker();
  MobilePhoneWorker(const MobilePhoneWorker&) = delete;
  MobilePhoneWorker& operator=(const MobilePhoneWorker&) = delete;

  // Abandons a running pass; returns once the worker is idle.
  void Pause();
  // Pause, then a new pass from the first item telling `sink`.
  void Start(MobilePhoneCopySink* sink);
  // Stops the thread (a pass is abandoned); waits for it.
  void Quit();
  bool IsIdle() const;
  // A pause is waiting for the running pass to give up.
  bool IsPauseRequested() const;

 private:
  void Run();
  // False when the pass must end (pause or quit).
  bool KeepGoing();

  MobilePhoneImportJob& job_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  bool start_ = false;
  bool pause_ = false;
  bool quit_ = false;
  bool idle_ = true;
  MobilePhoneCopySink* sink_ = nullptr;
  std::thread thread_;
};

class MobilePhoneImportJob {
 public:
  // The settings and the record under `appKeyPath`\"MobilePhoneSync"; items come from `hub`.
  MobilePhoneImportJob(const std::string& appKeyPath, DataManager* hub);
  // Stops the worker, commits the record and writes the settings.
  ~MobilePhoneImportJob();
  MobilePhoneImportJob(const MobilePhoneImportJob&) = delete;
  MobilePhoneImportJob& operator=(const MobilePhoneImportJob&) = delete;

  // The wizard over the browser's window; the job stays the browser's until it closes.
  void RunWizard(IBrowser* browser);

  MobilePhoneSettings& Settings() { return settings_; }
  const std::string& GetKeyPath() const { return keyPath_; }
  const std::string& GetDestinationFolder() const { return settings_.destinationFolder; }
  const std::string& GetSourceFolder() const { return settings_.sourceFolder; }
  const std::string& GetTargetFolder() const { return target_; }
  IBrowser* GetHost() const { return host_; }
  MobilePhoneWorker& Worker() { return worker_; }
  DataManager* GetHub() const { return hub_; }
  // 3: list everything and copy what is unknown; 2: list only the unknown; 1: nothing.
  int scanMode = 3;
  // Copy even what the record knows.
  bool copyAll = false;

  // The target of this run: the destination, or a new subfolder of it named by the local
  // date and time ("yyyyMMdd_HHmmss") when `createSubfolder`.
  void PrepareTarget(bool createSubfolder);
  void ScanAll();
  void ScanNew();
  // Start, pause and resume the copying; the scans run only while the worker is idle.
  void StartCopy(MobilePhoneCopySink* sink);
  void Pause();

  int GetSourceCount() const { return int(sources_.size()); }
  int GetCopiedCount() const;
  DirEntryRefCountPtr GetCopiedItem(int index) const;
  // The phone files whose copy failed in this run, as "path: reason".
  std::vector<std::string> GetFailedItems() const;
  // With `browse` and something copied the browser shows the target folder.
  void Finish(bool browse);

  // ---- the worker's steps
  // 0 when the item was known (nothing copied), the number of copied items after a copy,
  // -1 for an index outside the items or a copy that failed.
  int CopyItem(int index);
  // After a pass reached the end: the sources of the whole copies removed when asked; an
  // empty dated subfolder removed.
  void FinishPass();

 private:
  struct Source {
    DirEntryRefCountPtr item;
    std::string path;
    std::string relative;
  };
  // The phone folder's pictures, not following links out of it.
  void ListSource();
  bool Stamp(const std::string& path, MobilePhoneFileStamp& stamp) const;

  MobilePhoneSettings settings_;
  MobilePhoneScanRecord record_;
  std::string keyPath_;
  DataManager* hub_;
  IBrowser* host_ = nullptr;
  std::vector<Source> sources_;
  mutable std::mutex copiedLock_;
  CDirRefTable copied_;
  std::vector<int> copiedIndices_;
  std::vector<MobilePhoneFileStamp> copiedStamps_;
  std::vector<std::string> failed_;
  std::string target_;
  MobilePhoneWorker worker_;
};

}  // namespace acquire
