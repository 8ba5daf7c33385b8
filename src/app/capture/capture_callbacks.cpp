/*
 * Takes a captured picture as a packed bitmap and sends it to the Save-As dialog or to an external
 * editor by way of a BMP file. The callbacks are plain functions without a context argument, so
 * they read their settings from the one CaptureHandOver of the process, which has to be filled
 * before a capture calls back. Each callback also brings the program's windows back. For an
 * editor, ClassifyCaptureEditor decides both the folder of the file and the form of the arguments.
 */
#include "app/capture/capture_callbacks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QWidget>
#include <cstring>
#include <filesystem>

#include "foundation/registry/reg_key.h"
#include "foundation/util/applications.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/version_info.h"
#include "imaging/dib.h"
#include "platform/folders.h"
#include "plugins/plugin_abi.h"
#include "plugins/view/save_image_as_dialog.h"
#include "resources/strings.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr UINT IDS_CAPTURE_FILE = 4543;
constexpr UINT IDS_CAPTURE_SAVE_AS = 4544;
constexpr UINT IDS_CAPTURE_BMP = 4545;
constexpr uint32_t kJpgFormat = 0x0047504A;  // the letters J, P, G

// Changes ASCII letters only, independent of the locale, so the bytes of UTF-8 characters stay
// intact.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// fs::equivalent also matches two paths that reach one file through links. It answers false when a
// file is missing, and then equal text still counts as the same.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (a.empty() || b.empty()) return false;
  return fs::equivalent(a, b, ec) || a == b;
}

// Writes everything or nothing: false on the first failed write.
bool WriteAll(int fd, const void* data, size_t size) {
  // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
  // interrupted call is repeated.
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

std::string DesktopFolder() {
  return platform::GetUserFolder(platform::UserFolder::kDesktop);
}

}  // namespace

CaptureHandOver& GetCaptureHandOver() {
  static CaptureHandOver handOver;
  return handOver;
}

void RestoreCaptureWindows() {
  for (const QPointer<QWidget>& w : GetCaptureHandOver().windows) {
    // The QPointer is null once its window is destroyed. Clearing just the minimised bit lets a
    // maximised window come back maximised.
    if (w) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  }
}

void MinimiseCaptureWindows() {
  for (const QPointer<QWidget>& w : GetCaptureHandOver().windows) {
    // The first window that is gone, disabled or hidden ends the loop, so those after it in the
    // list are left as they are.
    if (!w || !w->isEnabled() || !w->isVisible()) break;
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
  }
}

int CaptureClipboardCallback() {
  RestoreCaptureWindows();
  return 1;
}

// Owns the block from the call on: every way out after the null test frees it, so the caller must
// not use the handle again.
int WriteCaptureBmp(imaging::HGLOBAL packedDib, const std::string& path) {
  if (!packedDib) return kBmpNoBitmap;
  const size_t blockSize = imaging::GlobalSize(packedDib);
  const auto* block = static_cast<const BYTE*>(imaging::GlobalLock(packedDib));
  if (!block) {
    imaging::GlobalFree(packedDib);
    return kBmpNotLocked;
  }
  // Everything is checked against the block's own size before a file exists.
  imaging::BITMAPINFOHEADER header{};
  bool valid = blockSize >= sizeof header;
  if (valid) std::memcpy(&header, block, sizeof header);
  valid = valid && header.biSize == 40;
  std::int64_t colourBytes = 0, imageBytes = 0;
  if (valid) {
    colourBytes = std::int64_t(imaging::GetDibColorCount(&header)) * 4;
    // Three 32-bit masks follow the header in this form, 12 bytes in place of the colour table.
    if (header.biCompression == 3 /* BI_BITFIELDS */) colourBytes = 12;
    const bool runLength = header.biCompression == 1 || header.biCompression == 2;
    // Run-length rows have no fixed size, so the header's own figure is taken. Otherwise 100 x 50
    // pixels of 24 bits give 300 * 50 = 15000 bytes; a negative height means rows stored top-down
    // and counts by its absolute value.
    imageBytes = runLength ? std::int64_t(header.biSizeImage)
                           : imaging::DibStride64(header.biWidth, header.biBitCount) *
                                 std::abs(std::int64_t(header.biHeight));
    // The sums are made in 64 bits so that large dimensions cannot wrap. The last test keeps the
    // whole file within the 32-bit size field of the file header.
    valid = header.biWidth > 0 && header.biHeight != 0 && imageBytes > 0 &&
            40 + colourBytes + imageBytes <= std::int64_t(blockSize) &&
            14 + 40 + colourBytes + imageBytes <= 0xFFFFFFFFll;
    if (valid && !runLength) header.biSizeImage = DWORD(imageBytes);
  }
  if (!valid) {
    imaging::GlobalUnlock(packedDib);
    imaging::GlobalFree(packedDib);
    return kBmpNotWritten;
  }
  // Written beside the target and renamed when complete, so a failed write leaves no
  // partial file and never removes what stood at the path.
  std::string temporary = path + ".XXXXXX";
  // mkstemp replaces the six X in the string itself, so temporary holds the real name for the
  // rename and the unlink below.
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    imaging::GlobalUnlock(packedDib);
    imaging::GlobalFree(packedDib);
    return kBmpNotWritten;
  }
  BYTE fileHeader[14] = {'B', 'M'};
  const auto put32 = [&](int at, DWORD v) {
    for (int i = 0; i < 4; ++i) fileHeader[at + i] = BYTE(v >> (8 * i));
  };
  // Offset 2 takes the file's size and offset 10 the start of the pixels, low byte first. With a
  // table of 256 colours the pixels start at 14 + 40 + 1024 = 1078.
  put32(2, DWORD(14 + 40 + colourBytes + imageBytes));
  put32(10, DWORD(14 + 40 + colourBytes));
  bool ok = WriteAll(fd, fileHeader, sizeof fileHeader) && WriteAll(fd, &header, sizeof header) &&
            WriteAll(fd, block + 40, size_t(colourBytes + imageBytes));
  // mkstemp creates the file for its owner alone, hence the wider mode. ok stands on the right so
  // that fchmod and close run even after a failed write; a late write error can show up in close.
  ok = ::fchmod(fd, 0644) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  imaging::GlobalUnlock(packedDib);
  imaging::GlobalFree(packedDib);
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return kBmpNotWritten;
  }
  return kBmpWritten;
}

int CaptureSaveCallback(imaging::HGLOBAL packedDib, int) {
  CaptureHandOver& handOver = GetCaptureHandOver();
  foundation::RegKey key;
  HKEY probe = nullptr;
  const bool keyOpen = platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, kScreenCaptureKey,
                                              platform::KEY_READ, &probe) == ERROR_SUCCESS;
  if (keyOpen) platform::RegCloseKey(probe);
  key.Open(platform::HKEY_CURRENT_USER, kScreenCaptureKey);
  std::string folder;
  if (handOver.useFixedFolder) {
    folder = handOver.fixedFolder;
  } else {
    DWORD size = 0;
    if (auto last = key.GetString("SCLastFolder", &size))
      folder = reinterpret_cast<const char*>(last.get());
    if (folder.empty()) folder = DesktopFolder();
  }
  // The unique name is worked out with the full path, but the dialog gets folder and name
  // separately.
  const std::string name = fs::path(foundation::MakeUniqueFileName(foundation::CombinePath(
                                        folder, resources::LoadString(IDS_CAPTURE_FILE))))
                               .filename()
                               .string();

  imaging::Dib dib;
  dib.FromGlobal(packedDib);
  RestoreCaptureWindows();
  plugins::SaveImageAsDialog dialog;
  dialog.owner = nullptr;
  dialog.dib = &dib;
  dialog.optionsKey = kScreenCaptureKey;
  dialog.optionsName = kCaptureOptionsName;
  dialog.initialDir = folder;
  dialog.fileName = name;
  dialog.title = resources::LoadString(IDS_CAPTURE_SAVE_AS);
  DWORD format = kJpgFormat;
  if (keyOpen) {
    DWORD size = sizeof format;
    // A stored format counts only when it is exactly four bytes long; otherwise JPG stays
    // preselected.
    DWORD stored = 0;
    if (key.GetValue("SCPrevFormat", reinterpret_cast<BYTE*>(&stored), &size) == ERROR_SUCCESS &&
        size == 4)
      format = stored;
  }
  dialog.formatId = format;
  const int result = dialog.Run();
  // Any other result leaves the remembered format and folder alone. A fixed folder is not recorded
  // as the last one either.
  if (result == 1) {
    const DWORD chosen = dialog.formatId;
    key.SetBinary("SCPrevFormat", reinterpret_cast<const BYTE*>(&chosen), 4);
    if (!handOver.useFixedFolder)
      key.SetString("SCLastFolder", fs::path(dialog.fileName).parent_path().string());
  }
  return result;
}

EditorHandOff ClassifyCaptureEditor(const std::string& editorPath) {
  EditorHandOff handOff;
  // The program's own file name says which editor it is; the folders above it do not.
  const std::string name = Lower(fs::path(editorPath).filename().string());
  handOff.thisProgram = SameFile(editorPath, platform::GetProgramPath());
  if (!handOff.thisProgram && name.find("brushmill") != std::string::npos) {
    DWORD major = 0, minor = 0, build = 0, revision = 0;
    foundation::VersionInfo version(editorPath);
    // Versions above 1.0 qualify: 1.1 and 2.0 do, 1.0 and a file whose version cannot be read do
    // not.
    handOff.temporary = version.GetFileVersion(major, minor, build, revision) == 0 &&
                        (major > 1 || (major == 1 && minor > 0));
  } else if (!handOff.thisProgram && name.find("vizorovazudero") != std::string::npos) {
    handOff.temporary = true;
  }
  handOff.folder = handOff.temporary ? platform::GetTempPath() : DesktopFolder();
  return handOff;
}

std::vector<std::string> CaptureEditorArguments(const std::string& editorPath,
                                                const std::string& file) {
  const EditorHandOff handOff = ClassifyCaptureEditor(editorPath);
  if (handOff.temporary) return {"/[TEMP]", file};
  if (handOff.thisProgram) return {file, "/ee"};
  return {file};
}

int CaptureEditorCallback(imaging::HGLOBAL packedDib, int) {
  const std::string editor = GetCaptureHandOver().editorPath;
  // With no editor set this gives the desktop folder, so the picture is still saved there although
  // nothing is launched.
  const EditorHandOff handOff = ClassifyCaptureEditor(editor);
  platform::EnsurePrivateFolder(handOff.folder);
  const std::string file = foundation::MakeUniqueFileName(
      foundation::CombinePath(handOff.folder, resources::LoadString(IDS_CAPTURE_BMP)));
  const int written = WriteCaptureBmp(packedDib, file);
  RestoreCaptureWindows();
  if (written == kBmpWritten && !editor.empty()) {
    const std::vector<std::string> arguments = CaptureEditorArguments(editor, file);
    // The length test keeps the subtraction from wrapping for short paths. A desktop entry is not
    // a program itself, so it is launched through its own helper.
    if (editor.size() > 8 && editor.compare(editor.size() - 8, 8, ".desktop") == 0) {
      foundation::LaunchDesktopEntry(editor, arguments);
    } else {
      QStringList list;
      for (const std::string& a : arguments) list << QString::fromStdString(a);
      QProcess::startDetached(QString::fromStdString(editor), list);
    }
  }
  return 0;
}

}  // namespace app
