#include "create/slideshow/path_analyzer.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "foundation/util/path_helpers.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringNoFreeSpace = 10395;
constexpr UINT kStringNotWritable = 1528;
constexpr UINT kStringNotFolder = 10390;
constexpr UINT kStringUnknownFailure = 10388;

// The name of the test file: hidden, and made unique by mkstemp in the folder itself.
constexpr const char* kProbeTemplate = ".picora-write-test-XXXXXX";

bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& root) {
  const std::string p = std::filesystem::weakly_canonical(path).string();
  std::string r = std::filesystem::weakly_canonical(root).string();
  if (!r.empty() && r.back() != '/') r += '/';
  return (p + "/").compare(0, r.size(), r) == 0;
}

}  // namespace

// ---------------------------------------------------------------- the folder picker

bool CDirDialog::DoBrowse(QWidget* owner) {
  std::error_code ec;
  if (!m_strSelDir.empty() && !std::filesystem::is_directory(m_strSelDir, ec)) return false;
  const std::string title = m_strTitle.empty() ? std::string("Open") : m_strTitle;
  const std::string initial = !m_strInitialPath.empty() ? m_strInitialPath : m_strSelDir;
  std::string chosen;
  if (!ui::BrowseForFolder(owner, title, initial, chosen)) return false;
  // The picker shows no folder outside its root.
  if (!m_strSelDir.empty() && !IsBelow(chosen, m_strSelDir)) return false;
  m_strPath = chosen;
  m_iImageIndex = 0;
  return !m_strPath.empty();
}

// ---------------------------------------------------------------- the check

const char* CPathAnalyzerException::what() const noexcept {
  switch (code_) {
    case kNoFreeSpace:
      return "not enough free disk space";
    case kNotWritable:
      return "the folder cannot be written";
    case kNotFolder:
      return "the path is not a folder";
    default:
      return "unknown failure";
  }
}

CPathAnalyzer::CPathAnalyzer(const std::string& path, bool throwOnFailure)
    : throw_(throwOnFailure) {
  Analyze(path);
}

std::string CPathAnalyzer::AddBackslash(std::string path) {
  foundation::SetTrailingBackslash(path, true);
  return path;
}

bool CPathAnalyzer::Analyze(const std::string& path) {
  std::string folder;
  foundation::GetFolderOfPath(path, folder);
  folder_ = AddBackslash(folder);
  if (!IsDirectory()) {
    writable_ = false;
    return false;
  }
  // A file of a name no one else has, created in the folder and removed at once: a user's
  // own file is never opened, let alone emptied.
  std::string probe = folder_ + kProbeTemplate;
  const int fd = ::mkstemp(probe.data());
  writable_ = fd >= 0;
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
  } else if (throw_) {
    throw CPathAnalyzerException(CPathAnalyzerException::kNotWritable);
  }
  return writable_;
}

bool CPathAnalyzer::IsDirectory() {
  std::error_code ec;
  const bool folder = !folder_.empty() && std::filesystem::is_directory(folder_, ec);
  if (!folder && throw_) throw CPathAnalyzerException(CPathAnalyzerException::kNotFolder);
  return folder;
}

bool CPathAnalyzer::HasFreeSpace(std::uint32_t bytesNeeded) {
  if (!IsDirectory()) return false;
  UINT64 free = 0, total = 0;
  if (!foundation::GetDiskFreeSpace64(folder_, &free, &total)) free = 0;
  if (throw_ && bytesNeeded > free)
    throw CPathAnalyzerException(CPathAnalyzerException::kNoFreeSpace);
  return bytesNeeded < free;
}

// ---------------------------------------------------------------- the message

std::string PathErrorText(int code) {
  switch (code) {
    case CPathAnalyzerException::kNoFreeSpace:
      return resources::LoadString(kStringNoFreeSpace);
    case CPathAnalyzerException::kNotWritable:
      return resources::LoadString(kStringNotWritable);
    case CPathAnalyzerException::kNotFolder:
      return resources::LoadString(kStringNotFolder);
    default:
      return resources::LoadString(kStringUnknownFailure);
  }
}

void ReportPathError(int code, QWidget* owner) {
  ui::MessageBox(owner, PathErrorText(code), {}, ui::MB_OK);
}

bool HasBadFileNameCharacters(const std::string& path) {
  return std::any_of(path.begin(), path.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20) ||
           std::string_view(":*?\"<>|").find(c) != std::string_view::npos;
  });
}

}  // namespace create
