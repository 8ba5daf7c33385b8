#include "app/settings/file_operation_options.h"

#include <cstdio>
#include <cstring>

namespace app {
namespace {

constexpr DWORD kKeep = kKeepValue;

std::string Indexed(const char* format, int n) {
  char name[48];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

}  // namespace

// ---- file operations

std::span<const OptionValue<CFileOperationOptions>> CFileOperationOptions::Values() {
  using FO = CFileOperationOptions;
  static constexpr OptionValue<FO> kValues[] = {
      NumberOption("ShowOpenPreview", &FO::showOpenPreview, 1, kKeep),
      NumberOption("OpenDefFilter", &FO::openDefFilter, 1, kKeep),
      NumberOption("ConfirmDelete", &FO::confirmDelete, 1, 1),
      NumberOption("UseRecycleBin", &FO::useRecycleBin, 1, 1),
      NumberOption("ConfirmDirectoryDelete", &FO::confirmDirectoryDelete, 1, 1),
      NumberOption("ConfirmReadOnly", &FO::confirmReadOnly, 1, 1),
      {.name = "RenameSeparator",
       .type = OptionType::kNumber,
       .number = &FO::renameSeparator,
       .defaultValue = '_',
       .resetValue = '_',
       .range = SanitizeSeparator},
      NumberOption("SaveClipFormatID", &FO::saveClipFormatID, 1, kKeep),
      NumberOption("SASEmbedColorProfile", &FO::embedColorProfile, 1, kKeep),
      TextOption("OpenFolder", &FO::openFolder),
  };
  return kValues;
}

int CFileOperationOptions::SanitizeSeparator(DWORD stored) {
  const bool printable = stored >= 0x20 && stored < 0x7F;
  const char c = static_cast<char>(stored);
  const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!printable || alnum || std::strchr("\\/:*?\"<>|", c)) return '_';
  return c;
}

// ---- move and copy

std::span<const OptionValue<CMoveCopyOptions>> CMoveCopyOptions::Values() {
  using MC = CMoveCopyOptions;
  static constexpr OptionValue<MC> kValues[] = {
      NumberOption("MoveCopyCollideAction", &MC::collideAction, 0),
      NumberOption("MoveCopyTab", &MC::tab, 0),
      NumberOption("MoveCopyShowImages", &MC::showImages, 1),
      NumberOption("MoveCopyScrollUnison", &MC::scrollUnison, 1),
  };
  return kValues;
}

// ---- acquisition

std::span<const OptionValue<CAcquireOptions>> CAcquireOptions::Values() {
  using A = CAcquireOptions;
  static constexpr OptionValue<A> kValues[] = {
      NumberOption("AcquireShowWelcome", &A::showWelcome, 1),
      NumberOption("AcquireDeviceType", &A::deviceType, 0),
      NumberOption("AcquireMSDDrive", &A::msdDrive, static_cast<DWORD>(-1)),
      TextOption("AcquireWIADeviceID", &A::wiaDeviceID),
      TextOption("AcquireTWAINSource", &A::twainSource),
      TextOption("AcquireDCName", &A::dcName),
      NumberOption("AcquireThumbSizeWidth", &A::thumbSizeWidth, 80),
      NumberOption("AcquireThumbSizeHeight", &A::thumbSizeHeight, 60),
      NumberOption("AcquireRenameFiles", &A::renameFiles, 0),
      TextOption("AcquireNameTemplate", &A::nameTemplate),
      NumberOption("AcquireAutoRotate", &A::autoRotate, 1),
      NumberOption("AcquireDeleteFiles", &A::deleteFiles, 0),
      NumberOption("AcquireImageEncodeFormatID", &A::imageEncodeFormatID, 0),
      NumberOption("AcquireBrowseImages", &A::browseImages, 1),
  };
  return kValues;
}

// ---- scanner folders

std::span<const OptionValue<CScannerOptions>> CScannerOptions::Values() {
  using SC = CScannerOptions;
  static constexpr OptionValue<SC> kValues[] = {
      CustomOption("scanner-pidl-%d", &SC::LoadFolders, &SC::SaveFolders),
      NumberOption("scanner-scanmypics", &SC::scanMyPictures, 1),
      NumberOption("scanner-buildthumb", &SC::buildThumbnails, 1),
      NumberOption("scanner-includearchives", &SC::includeArchives, 0),
      NumberOption("scanner-imagesonly", &SC::imagesOnly, 1),
  };
  return kValues;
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

void CScannerOptions::LoadFolders(const foundation::RegKey& key, const char* name) {
  RemoveAllFolders();
  for (int n = 0;; ++n) {
    DWORD size = 0;
    const auto data = key.GetData(Indexed(name, n).c_str(), &size);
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
}

void CScannerOptions::SaveFolders(foundation::RegKey& key, const char* name) {
  // The list is one setting: rewritten whole when this copy changed it (or the store holds
  // none while this copy has folders).
  const std::string image = FoldersImage();
  DWORD present = 0;
  const bool stored =
      key.QueryValue(Indexed(name, 0).c_str(), nullptr, nullptr, &present) == ERROR_SUCCESS;
  if (image != loadedFolders_ || (!stored && folders_.GetCount() > 0)) {
    for (int n = 0;; ++n) {
      const DWORD rc = key.DeleteValue(Indexed(name, n).c_str());
      key.DeleteValue(Indexed("scanner-subfolders-%d", n).c_str());
      key.DeleteValue(Indexed("scanner-rescan-%d", n).c_str());
      if (rc != ERROR_SUCCESS) break;
    }
    for (int i = 0; i < folders_.GetCount(); ++i) {
      const ScannerFolder* folder = folders_.GetAt(i);
      key.SetBinary(Indexed(name, i).c_str(), reinterpret_cast<const BYTE*>(folder->list),
                    foundation::GetPidlSize(folder->list));
      key.SetDWORD(Indexed("scanner-subfolders-%d", i).c_str(),
                   static_cast<DWORD>(folder->includeSubfolders));
      key.SetDWORD(Indexed("scanner-rescan-%d", i).c_str(), static_cast<DWORD>(folder->rescan));
    }
    loadedFolders_ = image;
  }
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

std::span<const OptionValue<CColorMgtOptions>> CColorMgtOptions::Values() {
  using CM = CColorMgtOptions;
  static constexpr OptionValue<CM> kValues[] = {
      NumberOption("ColorMgt-Enabled", &CM::enabled, 0, 0),
      NumberOption("ColorMgt-EnabledViewer", &CM::enabledViewer, 1, 0),
      NumberOption("ColorMgt-EnabledPreview", &CM::enabledPreview, 0, 0),
      NumberOption("ColorMgt-EnabledEditor", &CM::enabledEditor, 1, 0),
      NumberOption("ColorMgt-Proof", &CM::proof, 0, 0),
      NumberOption("ColorMgt-UseEmbedded", &CM::useEmbedded, 0, 0),
      TextOption("ColorMgt-InputProfile", &CM::inputProfile, nullptr, true),
      TextOption("ColorMgt-MonitorProfile", &CM::monitorProfile, nullptr, true),
      TextOption("ColorMgt-PrinterProfile", &CM::printerProfile, nullptr, true),
      TextOption("ColorMgt-ProofProfile", &CM::proofProfile, nullptr, true),
      NumberOption("ColorMgt-BasicIntent", &CM::basicIntent, 0, 0),
      NumberOption("ColorMgt-ProofIntent", &CM::proofIntent, 1, 1),
  };
  return kValues;
}

}  // namespace app
