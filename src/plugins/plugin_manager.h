#pragma once
// The one process-wide plug-in manager: finds the plug-in files, keeps one table per kind
// ordered by priority, hands out sorted copies of them to every lookup, owns the plug-in
// settings, the host-information record every plug-in receives, the information cache keys
// and the quarantine, and shuts everything down.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/threads/semaphore.h"
#include "plugins/fault_prompts.h"
#include "plugins/plugin.h"
#include "plugins/quarantine.h"
#include "plugins/settings_key.h"

namespace plugins {

// Which roots a key is read from and written to.
enum class Roots {
  kUserThenMachine,  // read the current user's key, then the machine's; write the machine's,
                     // falling back to the user's
  kUser,             // the current user's only
  kMachine,          // the machine's only
};

// Where the manager's registry keys live. Keys are named by their path below the roots
// ("Software\Zav Systems\PlugIns\V2", "...\InfoCache\IDP", ...).
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The key at `path` on those roots; stays valid as long as the store.
  virtual SettingsKey* Key(const std::string& path, Roots roots = Roots::kUserThenMachine) = 0;
};

// Keys in memory: tests, and a host without a registry. Machine-only keys are kept apart.
class MemorySettingsStore : public SettingsStore {
 public:
  SettingsKey* Key(const std::string& path, Roots roots = Roots::kUserThenMachine) override;

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::unique_ptr<MemorySettingsKey>>> keys_;
};

// Keys of the program's registry store.
class RegistrySettingsStore : public SettingsStore {
 public:
  SettingsKey* Key(const std::string& path, Roots roots = Roots::kUserThenMachine) override;

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::unique_ptr<RegistrySettingsKey>>> keys_;
};

inline constexpr const char* kSettingsKeyPath = "Software\\Zav Systems\\PlugIns\\V2";
inline constexpr const char* kLegacyKeyPath = "Software\\Zav Systems\\PlugIns\\";
inline constexpr const char* kStandardCodecFile = "IDE_ZavStd.apl";

struct InitRecord {
  std::string applicationFolder;  // the executable's folder
  std::string companyName = "Zav Systems";
  std::string productName = "Picora";
  int hostFlag = 0;
  bool quiet = false;
};

using PlugInTable = std::vector<PlugIn*>;

// The registration progress window: shown for each file the manager has to ask, closed at
// the end of a registration phase. The manager works without one (quiet starts, tests).
class RegistrationProgress {
 public:
  virtual ~RegistrationProgress() = default;
  virtual void Show(PlugIn& plugIn, const std::string& productName, void* owner) = 0;
  virtual void Close() = 0;
};

class PlugInManager {
 public:
  explicit PlugInManager(SettingsStore* store, FaultPrompts* prompts = nullptr);
  ~PlugInManager();
  PlugInManager(const PlugInManager&) = delete;
  PlugInManager& operator=(const PlugInManager&) = delete;

  void Initialize(const InitRecord& record);
  int RegisterPlugIns(int mask);
  int ScanFolder(int mask, const std::string& folder);
  bool RegisterPlugInFile(int mask, const std::string& file);
  void RenumberPriorities();
  int AddPlugIn(std::unique_ptr<PlugIn> plugIn);  // the kind's add operation
  void SaveAllInfoToCache(int mask);
  int LoadPlugInsByFileName(const std::string& fileName);
  // The owner of the next progress window (a QWidget*), and the window itself.
  int SetProgressParent(void* owner) {
    progressOwner_ = owner;
    return 0;
  }
  void SetRegistrationProgress(RegistrationProgress* progress) { progress_ = progress; }
  void ShowRegistrationProgress(PlugIn& plugIn);
  void CloseProgressDialog();
  void SuppressFaultPrompts() { suppressFaultPrompts_ = 1; }
  void AllowFaultPrompts() { suppressFaultPrompts_ = 0; }
  // While a scan catalogues files unattended (the catalogue wizard's scan, the rebuild after a
  // conversion), a plug-in's fault asks nothing and shows no dialog: it is only traced, and
  // the error handler's disabling still happens. Scans may overlap: each Set is matched by
  // one Clear, and the prompts come back when the last scan cleared its flag.
  void SetScanningFlag() { ++scanning_; }
  void ClearScanningFlag();
  bool IsScanning() const { return scanning_.load() > 0; }
  // Shut-down in two stages, the first while the windows still exist: no window is shown any
  // more (the progress window closes, queued fault reactions are dropped, faults are only
  // traced); then every plug-in is released. Shutdown runs both.
  void StopUserInterface();
  void ReleasePlugIns();
  void Shutdown();

  // Sorted copies of the tables (the caller's table does not own).
  void GetArchivePlugIns(PlugInTable& out) { Copy(kArchive, out); }
  void GetCommandPlugIns(PlugInTable& out) { Copy(kCommand, out); }
  void GetCameraPlugIns(PlugInTable& out) { Copy(kCamera, out); }
  void GetDecoderPlugIns(PlugInTable& out) { Copy(kDecoder, out); }
  void GetEncoderPlugIns(PlugInTable& out) { Copy(kEncoder, out); }
  void GetPanePlugIns(PlugInTable& out) { Copy(kPane, out); }
  void GetAllPlugIns(PlugInTable& out);
  // Puts the tables of the kinds in `mask` back in priority order (ComparePlugIns), each under
  // its lock, after priorities changed in place (the settings sheet).
  void SortTables(int mask);

  // One entry a lookup found: the plug-in, the information it was found in (held, so the
  // entry stays valid however the plug-in's information is refreshed meanwhile) and the
  // entry's index (a format of a decoder or archive, a record of the other kinds).
  struct FoundEntry {
    PlugIn* plugIn = nullptr;
    std::shared_ptr<const PlugInInfo> info;
    int index = -1;
  };
  enum class Among { kEnabled, kAll };
  using EntryMatch = std::function<bool(const PlugInInfo& info, size_t index)>;
  // The first entry, in priority order, of the kind's plug-ins with information that `match`
  // accepts. `accept`, when given, may pass over the plug-in of a match (one that does not
  // load, say): the search goes on with the next plug-in.
  FoundEntry FindEntry(int kind, const EntryMatch& match, Among among = Among::kEnabled,
                       const std::function<bool(PlugIn&)>& accept = nullptr);

  // Decoder lookups.
  ID_PlugIn* FindDecoderForFile(const IDP_OpenRequestS* request, ID_PlugIn* preferred,
                                IDP_HIMAGE* handle, bool noFallback);
  ID_PlugIn* FindDecoderByExtension(const std::string& extension, int* index);
  ID_PlugIn* FindDecoderByFormat(uint32_t formatId, int* index);
  bool IsDecoderExtension(const std::string& extension);
  bool IsDecoderFile(const std::string& fileName);
  uint32_t GetDecoderFormatForExtension(const std::string& extension);
  uint32_t GetDecoderFormatForFile(const std::string& fileName);
  int64_t GetDecoderFormatColor(uint32_t formatId);  // -1 when none
  bool GetDecoderFormatName(std::string& out, uint32_t formatId, bool description);
  // The open-dialog filter text (pairs of NUL-terminated texts); returns the bytes written.
  size_t BuildOpenFilter(std::string& out, bool perFormat);
  // The same as Qt name filters: "JPG JPEG File Interchange Format (*.jpg *.jpeg)".
  std::vector<std::string> OpenNameFilters(bool perFormat);

  // Encoder lookups.
  IE_PlugIn* FindEncoderById(uint32_t formatId, int* index);
  IE_PlugIn* FindEncoderByExtension(const std::string& extension, int* index);
  bool GetEncoderExtension(uint32_t formatId, std::string* out);
  int BuildSaveFilter(std::string& out, uint32_t selected);
  std::vector<std::string> SaveNameFilters();

  // Archive and camera lookups.
  AM_PlugIn* FindArchiveHandler(const char* name);
  bool IsArchiveExtension(const std::string& extension);
  static bool IsWindows98() { return false; }
  bool IsArchiveFile(const std::string& fileName);
  DC_PlugIn* FindCameraPlugIn(const std::string& name, int* index);

  // A fault on a thread other than the user-interface thread: the reaction (which may ask
  // the user) is queued to the user-interface thread and the faulting thread goes on at once,
  // so it never waits for an answer while the user-interface thread may be waiting for it.
  // False when the reaction is to run on the calling thread (no dispatcher, or already on
  // the user-interface thread).
  bool DeferFaultReaction(PlugIn* plugIn, const std::string& file);
  // Runs the queued reactions (the user-interface thread does so when the message arrives).
  void RunDeferredFaultReactions();

  // What the plug-in objects consult.
  const PI_HostInfoS* HostInfo() const { return &hostInfo_; }
  bool HandleExceptions() const { return handleExceptions_ != 0; }
  bool Quiet() const { return quiet_; }
  bool SuppressingFaultPrompts() const { return suppressFaultPrompts_ != 0 || IsScanning(); }
  Quarantine& GetQuarantine() { return *quarantine_; }
  FaultPrompts& Prompts() { return *prompts_; }
  const std::string& ProductName() const { return productName_; }
  SettingsKey* CacheKey(int kind);
  // The manager's own settings key ("PIFolderV2", ...); null before Initialize.
  SettingsKey* Settings() const { return settings_; }
  const std::string& PrimaryFolder() const { return primaryFolder_; }
  const std::string& LegacyFolder() const { return legacyFolder_; }

  // Outside products whose presence some media decoders depend on.
  static int IsQuickTimeInstalled() { return 0; }
  static int IsDirectXInstalled() { return 0; }
  static int IsGhostscriptInstalled();
  bool NeedsInfoRefresh(const std::string& file);
  static bool IsOutdatedCabPlugIn(const std::string& file);

 private:
  struct KindTable {
    std::vector<std::unique_ptr<PlugIn>> items;
    std::unique_ptr<foundation::Semaphore> semaphore;
  };
  KindTable& TableOf(int kind);
  void Copy(int kind, PlugInTable& out);
  void RecordVersion(const std::string& file, PlugIn* loaded);

  std::array<KindTable, 6> tables_;
  PlugInTable all_;
  std::unique_ptr<foundation::Semaphore> allSemaphore_;
  SettingsStore* store_;
  SettingsKey* settings_ = nullptr;
  std::array<SettingsKey*, 6> cacheKeys_{};
  PI_HostInfoS hostInfo_{};
  std::string productName_ = "Picora";
  uint8_t handleExceptions_ = 1;
  bool quiet_ = false;
  std::atomic<int> suppressFaultPrompts_{0};
  std::atomic<int> scanning_{0};
  std::string primaryFolder_;
  std::string legacyFolder_;
  SilentFaultPrompts silentPrompts_;
  FaultPrompts* prompts_;
  std::unique_ptr<Quarantine> quarantine_;
  SettingsKey* machineState_ = nullptr;  // the last seen presence of outside products
  RegistrationProgress* progress_ = nullptr;
  void* progressOwner_ = nullptr;
  // A fault met on another thread, reacted to later on the user-interface thread: whether the
  // prompts were suppressed is taken when it happened, so a scan that ended meanwhile still
  // asks nothing about it.
  struct DeferredFault {
    PlugIn* plugIn;
    std::string file;
    bool promptsSuppressed;
  };
  std::mutex deferredMutex_;
  std::vector<DeferredFault> deferred_;
  class FaultWindow;
  std::unique_ptr<FaultWindow> faultWindow_;
  bool initialized_ = false;
};

// The text after the last '.' of the file-name part; empty when there is none.
std::string ExtensionOf(const std::string& name);

}  // namespace plugins
