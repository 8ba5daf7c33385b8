#pragma once
// CGenerateFileList: writes the items of a list, in the list's own columns, as a plain-text
// listing "Folder-Contents.txt" and opens it with the desktop's default handler. The browser
// builds one for each use of its command and runs it at once.
//
// The listing is UTF-8, and its columns are measured in display columns (a CJK character
// takes two), so they line up in a terminal and in an editor with a monospaced font. It is
// written in the user's private temporary folder through a new file renamed into place: on a
// shared /tmp another user could otherwise plant a link under the fixed name and have the
// listing overwrite a file of the user's, or read it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFileListControllerBase;
class IBrowser;
class QIODevice;
class QWidget;
namespace foundation {
class ProgressDialog;
}  // namespace foundation

class CGenerateFileList {
 public:
  static constexpr const char* kListingName = "Folder-Contents.txt";
  static constexpr std::size_t kMaxCellWidth = 80;  // cells wider than this still print whole
  static constexpr std::size_t kMaxRule = 255;
  static constexpr int kProgressDelayMs = 500;

  enum class Result { kOpened, kCancelled, kNotWritten, kNotOpened };

  // `scopeDescription` names the source unless `fromBasket`. Takes the item count now.
  CGenerateFileList(CFileListControllerBase* list, QWidget* owner, IBrowser* browser,
                    bool fromBasket, std::string scopeDescription);
  ~CGenerateFileList();
  CGenerateFileList(const CGenerateFileList&) = delete;
  CGenerateFileList& operator=(const CGenerateFileList&) = delete;

  // The whole job under the wait cursor. A listing that cannot be written or opened is
  // reported with the file-error box (caption 953).
  Result Run();

  // The folder the listing goes to (the private temporary folder unless set).
  void SetTempFolder(std::string folder) { tempFolder_ = std::move(folder); }
  const std::string& GetListingPath() const { return listingPath_; }
  foundation::ProgressDialog& GetProgress() { return *progress_; }
  const std::vector<std::size_t>& GetWidths() const { return widths_; }

  // The text of item `item` in column `column`, as the listing writes it.
  std::string CellText(int item, int column);

 private:
  // False when cancelled.
  bool Measure();
  bool WriteListing(QIODevice& out);
  std::string HeaderLine() const;
  std::string SummaryLine();
  std::string TitleLine();
  std::string RuleLine() const;
  std::string Padded(const std::string& text, std::size_t width) const;
  // The step every 10 items: the bar moved and the events pumped; false once cancelled.
  bool Step(int item);
  // The file-error box for the errno `err` (0: access denied).
  void ReportError(int err);
  bool Open();

  CFileListControllerBase* list_;
  QWidget* owner_;
  IBrowser* browser_;
  bool fromBasket_;
  std::string scopeDescription_;
  int columnCount_ = 0;
  std::vector<std::size_t> widths_;
  int itemCount_ = 0;
  int folderCount_ = 0;
  std::uint64_t totalSize_ = 0;
  std::string listingPath_;
  std::string tempFolder_;
  std::unique_ptr<foundation::ProgressDialog> progress_;
};

// Fills the slot the browser's command 2048 runs the listing through
// (frames/file_list_generator.h).
void RegisterFileListGenerators();
