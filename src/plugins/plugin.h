#pragma once
// One plug-in file implementing one kind: its path, its place in the order, whether it is
// usable and enabled, the file stamp for the information cache, the loaded library while it
// is loaded, the host copy of its information and its entry points. Each kind derives its
// class and adds the call wrappers of its entries.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/fault_guard.h"
#include "platform/sync.h"
#include "platform/wintypes.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_info.h"

namespace plugins {

class PlugInManager;
class SettingsKey;

// One entry of a kind's table, in the table's order.
struct EntryName {
  const char* name;  // without the kind prefix
  bool required;
};

class PlugIn {
 public:
  static constexpr uint16_t kValid = 0x0001;
  static constexpr uint16_t kEnabled = 0x0002;
  static constexpr uint16_t kHasDialog = 0x0004;
  static constexpr uint16_t kHasHelp = 0x0008;

  // Columns of the settings list.
  enum Column { kNameColumn = 0, kDescriptionColumn = 1, kFileTypesColumn = 2, kFolderColumn = 3 };

  virtual ~PlugIn();
  PlugIn(const PlugIn&) = delete;
  PlugIn& operator=(const PlugIn&) = delete;

  int kind() const { return kind_; }
  const char* Prefix() const;
  PlugInManager* manager() const { return manager_; }
  // The text after the last '/' of the path.
  std::string FileName() const;

  // 0 loaded and ready, 1 the library did not load, 2 a required entry is missing, 3 Init
  // failed, 4 GetPlugInInfo failed.
  int Load();
  void Unload();
  // Every required entry found (the lock held inside).
  bool HasRequiredEntries() const;
  void ClearEntries();
  int ShowPlugInDialog(void* parent);
  int Help(void* parent, uint32_t command, uintptr_t data);
  bool SaveInfoToCache(SettingsKey& cacheKey);
  bool LoadInfoFromCache(SettingsKey& cacheKey);
  void FreeInfo();
  // The plug-in's information as last published: built whole before it is published and
  // never changed after, so a reader on any thread holds a complete one for as long as it
  // keeps the pointer, whatever a concurrent Load or refresh does. Null without information.
  std::shared_ptr<const PlugInInfo> Info() const;
  std::string GetDisplayText(int column) const;
  // The icon as PNG bytes from the file's optional icon export; empty without information.
  std::vector<uint8_t> GetIcon(bool large);
  // The same for another icon of the file (a command's or a pane's own).
  std::vector<uint8_t> GetIcon(int32_t iconIndex, bool large);
  bool IsBefore(const PlugIn& other) const;
  bool IsSame(const PlugIn& other) const;
  bool RefreshInfo();

  // Fault handling.
  int CallErrorHandler();
  void OnFault(uintptr_t openHandle);
  void OnFaultForFile(const std::string& path);
  // The reaction itself: the plug-in's error handler, the quarantine question for the file
  // (when there is one), then the actions. Runs on the user-interface thread when a fault
  // happened on another one (the manager defers it there). `promptsSuppressed`: the prompts
  // were suppressed when the fault happened.
  void ReactToFault(const std::string& file, bool promptsSuppressed = false);
  void ApplyFaultActions(int actions, bool promptsSuppressed = false);

  // Wrappers of the entries every kind has. `force` skips the enabled and ready tests.
  int Init(bool force);
  int GetPlugInInfo(const void** record, bool force);
  int GetError(int32_t code, char* buffer, uint32_t size);

  // The two codes the wrappers add: disabled/unloadable/faulted, and entry missing.
  int DisabledCode() const;
  int MissingCode() const;

  std::string path;
  HMODULE module = nullptr;
  uint16_t priority = 0x8000;
  std::atomic<uint16_t> flags{kEnabled};
  uint32_t fileSize = 0;
  FILETIME fileTime;
  // Guards the library handle and the entries: Load and Unload write them under it, and
  // readers that do not hold a loaded plug-in (the decoder search) read them under it.
  mutable platform::CriticalSection lock;
  std::atomic<bool> ready{false};  // loaded, entries found, information published

 protected:
  PlugIn(PlugInManager* manager, int kind, std::span<const EntryName> table);

  // The common wrapper: enabled and ready tests, missing entry, guarded call. A fault runs
  // OnFault with `faultHandle` and returns the disabled code.
  template <typename Fn, typename... Args>
  int Call(size_t index, bool force, uintptr_t faultHandle, Args... args) {
    if (!force) {
      if (!(flags & kEnabled)) return DisabledCode();
      if (!ready && Load() != 0) return DisabledCode();
    }
    void* entry = index < entries_.size() ? entries_[index] : nullptr;
    if (!entry) return MissingCode();
    auto* fn = reinterpret_cast<Fn*>(entry);
    if (!HandleExceptions()) return fn(args...);
    int result = 0;
    if (!Guarded([&] { result = fn(args...); })) {
      OnFault(faultHandle);
      return DisabledCode();
    }
    return result;
  }

  // Runs a call into the plug-in inside the fault guard; false when it faulted or threw.
  template <typename F>
  static bool Guarded(F&& f) {
    return platform::CallGuarded(std::forward<F>(f)) == platform::GuardResult::kOk;
  }

  size_t IndexOf(const char* name) const;  // SIZE_MAX when the kind has no such entry
  void* EntryAt(size_t index) const { return index < entries_.size() ? entries_[index] : nullptr; }
  bool HandleExceptions() const;
  // Free entry before the library goes: only for an enabled plug-in.
  void CallFree();

  std::vector<void*> entries_;

 private:
  void FreeLibrary();
  void PublishInfo(std::shared_ptr<const PlugInInfo> info);

  mutable std::mutex infoMutex_;
  std::shared_ptr<const PlugInInfo> info_;

  PlugInManager* manager_;
  int kind_;
  std::span<const EntryName> table_;
};

// ---------------------------------------------------------------------------------------
// The six kinds.

class ID_PlugIn : public PlugIn {
 public:
  explicit ID_PlugIn(PlugInManager* manager);
  ~ID_PlugIn() override;

  int OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image);
  int CloseImage(IDP_HIMAGE image);
  int GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info);
  int GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info);
  int PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_PageOutputS* output);
  // The page written straight into rows the host prepares; IDP_ERR_NOT_IMPLEMENTED when the
  // decoder has no such entry or does not deliver this page that way.
  int PageDecodeInto(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_RowTargetS* target);
  int PageDecodeStart(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_BandLayoutS* layout);
  int PageDecodeStep(IDP_HIMAGE image, IDP_BandS* band);
  int PageDecodeStop(IDP_HIMAGE image);
  int GetMetadata(IDP_HIMAGE image, int32_t page, PI_MetadataItemS** list);
  int FreeMetadata(PI_MetadataItemS* list);
  int GetEmbeddeddata(IDP_HIMAGE image, int32_t page, uint32_t zero, PI_MetadataBlockS** list);
  int FreeEmbeddeddata(PI_MetadataBlockS* list);
  int GetAudio(IDP_HIMAGE image, const IDP_ExtractRequestS* request);
  int GetColorProfile(IDP_HIMAGE image, const IDP_ExtractRequestS* request);
  int CreateView(IDP_ViewRequestS* request);
  int PreTranslateMessage(void* view, void* event);
};

class IE_PlugIn : public PlugIn {
 public:
  explicit IE_PlugIn(PlugInManager* manager);
  ~IE_PlugIn() override;

  int GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer);
  int ShowEncodeParamsDialog(uint32_t formatId, void* parent, void* params);
  int GetValidPixelFormats(uint32_t formatId, const void* params, uint32_t* count,
                           uint32_t* formats);
  int ImageEncode(const IEP_TargetS* target, const void* params, const IEP_PagePositionS* position,
                  const IEP_PageS* page, const IEP_ProgressS* progress);
  int ImageEncodeStart(uint32_t one, const IEP_TargetS* target, const IEP_PagePositionS* position,
                       IEP_HENCODE* handle);
  int ImageEncodePage(IEP_HENCODE handle, int32_t index, const void* params, const IEP_PageS* page,
                      const IEP_ProgressS* progress);
  int ImageEncodeFinish(IEP_HENCODE handle, const IEP_ProgressS* progress);
  int SetAudio(const char* path, int32_t page, const char* audioPath,
               const IEP_ProgressS* progress);
  int SetMetadata(const char* path, int32_t page, const PI_MetadataItemS* list,
                  const IEP_ProgressS* progress);
  // The optional lossless transform export of a loaded encoder's library; null when absent.
  decltype(&JPEGTrans) JpegTransform();
  // The optional page copy export of a loaded encoder's library; null when absent.
  decltype(&IEP_ImageEncodeCopyPage) CopyPageEntry();
  // The optional row-by-row encode export of a loaded encoder's library; null when absent.
  decltype(&IEP_ImageEncodeRows) EncodeRowsEntry();
};

class AM_PlugIn : public PlugIn {
 public:
  explicit AM_PlugIn(PlugInManager* manager);
  ~AM_PlugIn() override;

  int OpenArchive(const AMP_OpenRequestS* request, AMP_HARCHIVE* archive);
  int CloseArchive(AMP_HARCHIVE archive, void* zeroed12);
  int GetArchiveInfo(AMP_HARCHIVE archive, AMP_ArchiveInfoS* info);
  int FileDecode(AMP_HARCHIVE archive, const AMP_FileInfoS* member,
                 const AMP_ExtractTargetS* target);
  int FileDecodeStart(AMP_HARCHIVE archive, AMP_HDECODE* decode, const AMP_FileInfoS* member,
                      const AMP_ExtractTargetS* target);
  int FileDecodeStep(AMP_HDECODE decode, AMP_ExtractStatusS* status);
  int FileDecodeStop(AMP_HDECODE decode);
  int CreateArchive(const AMP_CreateRequestS* request, AMP_HARCHIVE* archive);
  int AddFiles(AMP_HARCHIVE archive, const void* params, const AMP_FileListS* files,
               uint32_t* zeroed);
  int GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer);
};

class DC_PlugIn : public PlugIn {
 public:
  explicit DC_PlugIn(PlugInManager* manager);
  ~DC_PlugIn() override;

  int Connect(uint32_t* zero, DCP_HCONNECT* connection);
  // Connects to the camera of `model` on `port` ("usb:001,004", "disk:<folder>"), not the one
  // the plug-in would choose; DCP_ERR_NOT_IMPLEMENTED from a plug-in that cannot be told.
  int ConnectPort(const char* model, const char* port, DCP_HCONNECT* connection);
  int Disconnect(DCP_HCONNECT connection);
  int GetDirInfo(DCP_HCONNECT connection, const uint32_t* oneAndZero, DCP_DirInfoS** dir);
  int FreeDirInfo(DCP_DirInfoS* dir);
  int FreeFileInfo(DCP_FileInfoS* info);
  int GetFileInfo(DCP_HCONNECT connection, uint32_t id, uint32_t one, DCP_FileInfoS** info);
  int GetFile(DCP_HCONNECT connection, uint32_t id, const DCP_TransferS* transfer);
  int DeleteFile(DCP_HCONNECT connection, uint32_t id);
  // Whether the plug-in (loaded for the question) deletes files on the camera.
  bool CanDeleteFiles();
};

class CX_PlugIn : public PlugIn {
 public:
  explicit CX_PlugIn(PlugInManager* manager);
  ~CX_PlugIn() override;
  int InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result);
};

class PX_PlugIn : public PlugIn {
 public:
  explicit PX_PlugIn(PlugInManager* manager);
  ~PX_PlugIn() override;
  int StartPane(PXP_StartS* start);
};

// A new object of the kind (one bit of the mask).
std::unique_ptr<PlugIn> CreatePlugIn(PlugInManager* manager, int kind);

}  // namespace plugins
