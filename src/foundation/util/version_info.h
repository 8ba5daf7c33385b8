#pragma once
// Version information of a program file: string values of the best matching translation and
// the four numbers of the file and product versions. Linux files carry no version resource,
// so any other file reports error 3; the program's own executable (and the module form)
// answers from a record compiled into it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace foundation {

struct VersionTranslation {
  WORD language;
  WORD codePage;
};

// What a version resource holds, as far as the program reads it.
struct VersionRecord {
  std::vector<VersionTranslation> translations;
  // Values per translation index: {name, value}.
  std::vector<std::vector<std::pair<std::string, std::string>>> strings;
  DWORD fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
};

// The program's own record.
const VersionRecord& OwnVersionRecord();

// Best translation: 6 for the user's language, else 4 for the same primary language, else 2
// for a neutral one; +1 for the ANSI code page; the earlier entry wins a tie. -1 when empty.
int ChooseTranslation(const std::vector<VersionTranslation>& entries, WORD userLanguage,
                      WORD ansiCodePage);

class VersionInfo {
 public:
  enum Error {
    kNoError = 0,
    kNoTranslation = 1,
    kNoModule = 2,
    kNoVersionResource = 3,
    kReadFailed = 4,
    kQueryFailed = 5
  };
  // The user's language and code page as the program's locale gives them (zh-TW, Big5).
  static constexpr WORD kUserLanguage = 0x0404;
  static constexpr WORD kAnsiCodePage = 950;

  explicit VersionInfo(const std::string& path);
  // The program's own module.
  static VersionInfo ForOwnModule();
  // A record given directly (tests and plug-in records).
  explicit VersionInfo(VersionRecord record);

  int GetError() const { return error_; }
  // With no buffer (or an empty value) the value's length with its NUL; else the characters
  // copied (a value cut to fit has no NUL). 0 on failure.
  int QueryString(char* buffer, int size, std::string_view name);
  std::string GetProductName() { return Query("ProductName"); }
  std::string GetCompanyName() { return Query("CompanyName"); }
  std::string GetProductVersionText() { return Query("ProductVersion"); }
  std::string GetFileDescription() { return Query("FileDescription"); }
  // 0 on success; 1 at once when in error.
  int GetFileVersion(DWORD& major, DWORD& minor, DWORD& build, DWORD& revision);
  int GetProductVersion(DWORD& major, DWORD& minor, DWORD& build, DWORD& revision);

 private:
  VersionInfo() = default;
  std::string Query(std::string_view name);
  const std::string* Lookup(std::string_view name);

  int error_ = kNoError;
  VersionRecord record_;
  int translation_ = -1;
};

}  // namespace foundation
