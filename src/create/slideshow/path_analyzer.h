#pragma once
// The output-folder picker and check of the wizards that write a file: a folder browser,
// the check that a folder exists, can be written and has room, and the message that tells
// the user why a check failed. The checks never show anything themselves: with the throw flag
// set they throw CPathAnalyzerException, whose code ReportPathError turns into its message.
#include <cstdint>
#include <exception>
#include <string>

class QWidget;

namespace create {

class CDirDialog {
 public:
  CDirDialog() = default;
  virtual ~CDirDialog() = default;

  // True when the user chose a folder; its path is then in `m_strPath`.
  bool DoBrowse(QWidget* owner = nullptr);

  std::string m_strPath;         // the chosen folder
  std::string m_strSelDir;       // the root folder (empty: anywhere)
  std::string m_strInitialPath;  // the folder selected at first (empty: none)
  std::string m_strTitle;        // empty shows "Open"
  int m_iImageIndex = 0;
};

class CPathAnalyzerException : public std::exception {
 public:
  enum Code : int {
    kUnknown = -1,
    kNoFreeSpace = 1,
    kNotWritable = 2,
    kNotFolder = 3,
  };
  explicit CPathAnalyzerException(int code) : code_(code) {}
  int GetCode() const { return code_; }
  const char* what() const noexcept override;

 private:
  int code_;
};

class CPathAnalyzer {
 public:
  // Runs Analyze on `path`.
  CPathAnalyzer(const std::string& path, bool throwOnFailure);

  // The folder of the file at `path` (with one trailing separator) is kept; true when it is
  // a folder in which a file can be created. The test file has a name of its own, never one a
  // user's file may have, and is gone again before this returns.
  bool Analyze(const std::string& path);
  // The path with one trailing separator.
  static std::string AddBackslash(std::string path);
  bool IsDirectory();
  // True when more than `bytesNeeded` bytes are free for the user on the folder's disk.
  bool HasFreeSpace(std::uint32_t bytesNeeded);

  const std::string& GetFolder() const { return folder_; }
  bool IsWritable() const { return writable_; }

 private:
  std::string folder_;
  bool writable_ = false;
  bool throw_ = false;
};

// Whether the path holds a character a file name may not hold here: those the desktops and
// other systems refuse, and the control characters (a line break would break every list the
// name goes into).
bool HasBadFileNameCharacters(const std::string& path);

// The message of a failed check (any code not in the table: the unknown failure) in a box
// with an OK button.
void ReportPathError(int code, QWidget* owner = nullptr);
// Its text.
std::string PathErrorText(int code);

}  // namespace create
