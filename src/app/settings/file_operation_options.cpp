#include "app/settings/file_operation_options.h"

#include <cstdio>
#include <cstring>

namespace app {
namespace {

constexpr DWORD kKeep = kKeepValue;

void Unexpected(const char*) {}

using FO = CFileOperationOptions;
constexpr NumberValue<FO> kFileOperationValues[] = {
    {"ShowOpenPreview", &FO::showOpenPreview, 1, kKeep},
    {"OpenDefFilter", &FO::openDefFilter, 1, kKeep},
    {"ConfirmDelete", &FO::confirmDelete, 1, 1},
    {"UseRecycleBin", &FO::useRecycleBin, 1, 1},
    {"ConfirmDirectoryDelete", &FO::confirmDirectoryDelete, 1, 1},
    {"ConfirmReadOnly", &FO::confirmReadOnly, 1, 1},
    {"RenameSeparator", &FO::renameSeparator, '_', '_'},
    {"SaveClipFormatID", &FO::saveClipFormatID, 1, kKeep},
    {"SASEmbedColorProfile", &FO::embedColorProfile, 1, kKeep},
};
constexpr const char* kFileOperationOrder[] = {
    "ShowOpenPreview",        "OpenDefFilter",   "ConfirmDelete",   "UseRecycleBin",
    "ConfirmDirectoryDelete", "ConfirmReadOnly", "RenameSeparator", "SaveClipFormatID",
    "SASEmbedColorProfile",   "OpenFolder"};

using MC = CMoveCopyOptions;
constexpr NumberValue<MC> kMoveCopyValues[] = {
    {"MoveCopyCollideAction", &MC::collideAction, 0, kKeep},
    {"MoveCopyTab", &MC::tab, 0, kKeep},
    {"MoveCopyShowImages", &MC::showImages, 1, kKeep},
    {"MoveCopyScrollUnison", &MC::scrollUnison, 1, kKeep},
};
constexpr const char* kMoveCopyLoad[] = {"MoveCopyShowImages", "MoveCopyScrollUnison",
                                         "MoveCopyCollideAction", "MoveCopyTab"};
constexpr const char* kMoveCopySave[] = {"MoveCopyCollideAction", "MoveCopyTab",
                                         "MoveCopyShowImages", "MoveCopyScrollUnison"};

using A = CAcquireOptions;
constexpr NumberValue<A> kAcquireValues[] = {
    {"AcquireShowWelcome", &A::showWelcome, 1, kKeep},
    {"AcquireDeviceType", &A::deviceType, 0, kKeep},
    {"AcquireMSDDrive", &A::msdDrive, static_cast<DWORD>(-1), kKeep},
    {"AcquireRenameFiles", &A::renameFiles, 0, kKeep},
    {"AcquireAutoRotate", &A::autoRotate, 1, kKeep},
    {"AcquireDeleteFiles", &A::deleteFiles, 0, kKeep},
    {"AcquireImageEncodeFormatID", &A::imageEncodeFormatID, 0, kKeep},
    {"AcquireBrowseImages", &A::browseImages, 1, kKeep},
    {"AcquireThumbSizeWidth", &A::thumbSizeWidth, 80, kKeep},
    {"AcquireThumbSizeHeight", &A::thumbSizeHeight, 60, kKeep},
};
constexpr const char* kAcquireOrder[] = {
    "AcquireShowWelcome",         "AcquireDeviceType",      "AcquireMSDDrive",
    "AcquireWIADeviceID",         "AcquireTWAINSource",     "AcquireDCName",
    "AcquireThumbSizeWidth",      "AcquireThumbSizeHeight", "AcquireRenameFiles",
    "AcquireNameTemplate",        "AcquireAutoRotate",      "AcquireDeleteFiles",
    "AcquireImageEncodeFormatID", "AcquireBrowseImages"};

std::string& AcquireText(CAcquireOptions& options, const char* name) {
  if (std::strcmp(name, "AcquireWIADeviceID") == 0) return options.wiaDeviceID;
  if (std::strcmp(name, "AcquireTWAINSource") == 0) return options.twainSource;
  if (std::strcmp(name, "AcquireDCName") == 0) return options.dcName;
  return options.nameTemplate;
}

using CM = CColorMgtOptions;
constexpr NumberValue<CM> kColorValues[] = {
    {"ColorMgt-BasicIntent", &CM::basicIntent, 0, 0},
    {"ColorMgt-ProofIntent", &CM::proofIntent, 1, 1},
    {"ColorMgt-Enabled", &CM::enabled, 0, 0},
    {"ColorMgt-Proof", &CM::proof, 0, 0},
    {"ColorMgt-UseEmbedded", &CM::useEmbedded, 0, 0},
    {"ColorMgt-EnabledPreview", &CM::enabledPreview, 0, 0},
    {"ColorMgt-EnabledEditor", &CM::enabledEditor, 1, 0},
    {"ColorMgt-EnabledViewer", &CM::enabledViewer, 1, 0},
};
constexpr const char* kColorLoad[] = {
    "ColorMgt-Enabled",        "ColorMgt-Proof",          "ColorMgt-UseEmbedded",
    "ColorMgt-EnabledPreview", "ColorMgt-EnabledEditor",  "ColorMgt-EnabledViewer",
    "ColorMgt-InputProfile",   "ColorMgt-MonitorProfile", "ColorMgt-PrinterProfile",
    "ColorMgt-ProofProfile",   "ColorMgt-BasicIntent",    "ColorMgt-ProofIntent"};
constexpr const char* kColorSave[] = {
    "ColorMgt-Enabled",       "ColorMgt-EnabledViewer",  "ColorMgt-EnabledPreview",
    "ColorMgt-EnabledEditor", "ColorMgt-Proof",          "ColorMgt-UseEmbedded",
    "ColorMgt-InputProfile",  "ColorMgt-MonitorProfile", "ColorMgt-PrinterProfile",
    "ColorMgt-ProofProfile",  "ColorMgt-BasicIntent",    "ColorMgt-ProofIntent"};

std::string& Profile(CColorMgtOptions& options, const char* name) {
  if (std::strcmp(name, "ColorMgt-InputProfile") == 0) return options.inputProfile;
  if (std::strcmp(name, "ColorMgt-MonitorProfile") == 0) return options.monitorProfile;
  if (std::strcmp(name, "ColorMgt-PrinterProfile") == 0) return options.printerProfile;
  return options.proofProfile;
}

std::string Indexed(const char* format, int n) {
  char name[48];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

}  // namespace

// ---- file operations

std::span<const NumberValue<FO>> CFileOperationOptions::Values() {
  return kFileOperationValues;
}
CFileOperationOptions::CFileOperationOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CFileOperationOptions::~CFileOperationOptions() {
  Save();
}

int CFileOperationOptions::SanitizeSeparator(DWORD stored) {
  const bool printable = stored >= 0x20 && stored < 0x7F;
  const char c = static_cast<char>(stored);
  const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!printable || alnum || std::strchr("\\/:*?\"<>|", c)) return '_';
  return c;
}

void CFileOperationOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kFileOperationOrder,
              [&](const char* name) { openFolder = LoadString(key, name); });
  renameSeparator = SanitizeSeparator(static_cast<DWORD>(renameSeparator));
}
void CFileOperationOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kFileOperationOrder,
              [&](const char* name) { SaveString(key, name, openFolder); });
}
void CFileOperationOptions::SetDefaults() {
  ResetNumbers(*this, Values());
}

// ---- move and copy

std::span<const NumberValue<MC>> CMoveCopyOptions::Values() {
  return kMoveCopyValues;
}
CMoveCopyOptions::CMoveCopyOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CMoveCopyOptions::~CMoveCopyOptions() {
  Save();
}
void CMoveCopyOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kMoveCopyLoad, Unexpected);
}
void CMoveCopyOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kMoveCopySave, Unexpected);
}

// ---- acquisition

std::span<const NumberValue<A>> CAcquireOptions::Values() {
  return kAcquireValues;
}
CAcquireOptions::CAcquireOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CAcquireOptions::~CAcquireOptions() {
  Save();
}
void CAcquireOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kAcquireOrder,
              [&](const char* name) { AcquireText(*this, name) = LoadString(key, name); });
}
void CAcquireOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kAcquireOrder,
              [&](const char* name) { SaveString(key, name, AcquireText(*this, name)); });
}

// ---- scanner folders

CScannerOptions::CScannerOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  folders_.ownsItems = 1;
  Load();
}
CScannerOptions::~CScannerOptions() {
  Save();
}

std::string CScannerOptions::FoldersImage() const {
  std::string image;
  for (int i = 0; i < folders_.GetCount(); ++i) {
    const ScannerFolder* folder = folders_.GetAt(i);
    image.append(reinterpret_cast<const char*>(folder->list),
                 foundation::GetPidlSize(folder->list));
    image += static_cast<char>(folder->includeSubfolders);
    image += static_cast<char>(folder->rescan);
    image += '\n';
  }
  return image;
}

void CScannerOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  RemoveAllFolders();
  for (int n = 0;; ++n) {
    DWORD size = 0;
    const auto data = key.GetData(Indexed("scanner-pidl-%d", n).c_str(), &size);
    if (!data || size == 0) break;
    // A list whose items run past its bytes or lack the end mark names no folder; the
    // numbering goes on past it.
    foundation::LPITEMIDLIST list = foundation::PidlFromBytes(data.get(), size);
    auto* folder = new ScannerFolder;
    folder->list = list;
    folder->includeSubfolders =
        static_cast<int>(key.GetDWORD(Indexed("scanner-subfolders-%d", n).c_str(), 1));
    folder->rescan = static_cast<int>(key.GetDWORD(Indexed("scanner-rescan-%d", n).c_str(), 0));
    if (list)
      folders_.Add(folder);
    else
      delete folder;
  }
  loadedFolders_ = FoldersImage();
  scanMyPictures = static_cast<int>(LoadDWORD(key, "scanner-scanmypics", 1));
  buildThumbnails = static_cast<int>(LoadDWORD(key, "scanner-buildthumb", 1));
  includeArchives = static_cast<int>(LoadDWORD(key, "scanner-includearchives", 0));
  imagesOnly = static_cast<int>(LoadDWORD(key, "scanner-imagesonly", 1));
}

void CScannerOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  // The list is one setting: rewritten whole when this copy changed it (or the store holds
  // none while this copy has folders).
  const std::string image = FoldersImage();
  DWORD present = 0;
  const bool stored = key.QueryValue("scanner-pidl-0", nullptr, nullptr, &present) == ERROR_SUCCESS;
  if (image != loadedFolders_ || (!stored && folders_.GetCount() > 0)) {
    for (int n = 0;; ++n) {
      const DWORD rc = key.DeleteValue(Indexed("scanner-pidl-%d", n).c_str());
      key.DeleteValue(Indexed("scanner-subfolders-%d", n).c_str());
      key.DeleteValue(Indexed("scanner-rescan-%d", n).c_str());
      if (rc != ERROR_SUCCESS) break;
    }
    for (int i = 0; i < folders_.GetCount(); ++i) {
      const ScannerFolder* folder = folders_.GetAt(i);
      key.SetBinary(Indexed("scanner-pidl-%d", i).c_str(),
                    reinterpret_cast<const BYTE*>(folder->list),
                    foundation::GetPidlSize(folder->list));
      key.SetDWORD(Indexed("scanner-subfolders-%d", i).c_str(),
                   static_cast<DWORD>(folder->includeSubfolders));
      key.SetDWORD(Indexed("scanner-rescan-%d", i).c_str(), static_cast<DWORD>(folder->rescan));
    }
    loadedFolders_ = image;
  }
  SaveDWORD(key, "scanner-scanmypics", static_cast<DWORD>(scanMyPictures));
  SaveDWORD(key, "scanner-buildthumb", static_cast<DWORD>(buildThumbnails));
  SaveDWORD(key, "scanner-includearchives", static_cast<DWORD>(includeArchives));
  SaveDWORD(key, "scanner-imagesonly", static_cast<DWORD>(imagesOnly));
}

void CScannerOptions::AddFolder(foundation::LPCITEMIDLIST list, int includeSubfolders, int rescan) {
  auto* folder = new ScannerFolder;
  folder->list = foundation::CopyPidl(list);
  folder->includeSubfolders = includeSubfolders;
  folder->rescan = rescan;
  if (folder->list)
    folders_.Add(folder);
  else
    delete folder;
}

void CScannerOptions::RemoveAllFolders() {
  folders_.RemoveAll();
  folders_.ownsItems = 1;
}

// ---- colour management

std::span<const NumberValue<CM>> CColorMgtOptions::Values() {
  return kColorValues;
}
CColorMgtOptions::CColorMgtOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}
CColorMgtOptions::~CColorMgtOptions() {
  Save();
}
void CColorMgtOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kColorLoad,
              [&](const char* name) { Profile(*this, name) = LoadString(key, name); });
}
void CColorMgtOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kColorSave,
              [&](const char* name) { SaveString(key, name, Profile(*this, name)); });
}
void CColorMgtOptions::SetDefaults() {
  ResetNumbers(*this, Values());
  inputProfile.clear();
  monitorProfile.clear();
  printerProfile.clear();
  proofProfile.clear();
  Save();
}

}  // namespace app
