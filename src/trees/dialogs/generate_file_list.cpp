#include "trees/dialogs/generate_file_list.h"

#include <QProcess>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "filelist/file_list_controller_base.h"
#include "foundation/controls/progress_dialog.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/message_box.h"
#include "foundation/util/mount_points.h"
#include "frames/browser.h"
#include "frames/file_list_generator.h"
#include "platform/datetime.h"
#include "platform/last_error.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/frame/frame_wnd.h"
#include "ui/wait_cursor.h"
#include "ui/window.h"

namespace {

constexpr UINT kStringTitle = 944;         // "產生檔案清單"
constexpr UINT kStringScanning = 945;      // "掃描中..."
constexpr UINT kStringWriting = 946;       // "寫入中..."
constexpr UINT kStringListing = 947;       // "列表"
constexpr UINT kStringAtTime = 948;        // "在"
constexpr UINT kStringOnDate = 949;        // "在"
constexpr UINT kStringFiles = 950;         // "檔案"
constexpr UINT kStringFolders = 951;       // "子資料夾"
constexpr UINT kStringBytes = 952;         // "位元組"
constexpr UINT kStringCannotView = 953;    // "無法檢視檔案清單"
constexpr UINT kStringImageBasket = 1011;  // "選圖櫃"
constexpr const char* kColumnGap = "   ";  // after every column

// Line ends inside a cell would break its row.
std::string OnOneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }, ' ');
  return text;
}

}  // namespace

CGenerateFileList::CGenerateFileList(CFileListControllerBase* list, QWidget* owner,
                                     IBrowser* browser, bool fromBasket,
                                     std::string scopeDescription)
    : list_(list),
      owner_(owner),
      browser_(browser),
      fromBasket_(fromBasket),
      scopeDescription_(std::move(scopeDescription)),
      tempFolder_(foundation::TempFolder()),
      progress_(std::make_unique<foundation::ProgressDialog>()) {
  progress_->Create(owner_, kProgressDelayMs, false);
  columnCount_ = list_ ? std::max(list_->GetColumnCount(), 1) : 0;
  widths_.assign(std::size_t(columnCount_), 0);
  itemCount_ = list_ ? list_->GetItemCount(true) : 0;
}

CGenerateFileList::~CGenerateFileList() {
  progress_->Destroy();
}

std::string CGenerateFileList::CellText(int item, int column) {
  std::string text;
  if (column == 0) {
    list_->GetItemDisplayName(item, text);
    if (list_->IsItemFolder(item)) text = "[" + text + "]";
  } else {
    list_->GetItemColumnText(item, column, text);
  }
  return OnOneLine(std::move(text));
}

bool CGenerateFileList::Step(int item) {
  if (item % 10 != 0) return true;
  progress_->SetPos(item, itemCount_);
  return progress_->PumpMessages();
}

bool CGenerateFileList::Measure() {
  for (int k = 0; k < columnCount_; ++k) {
    std::string title;
    list_->GetColumnTitle(k, title);
    widths_[std::size_t(k)] = platform::utf8::DisplayWidth(title);
  }
  for (int i = 0; i < itemCount_; ++i) {
    for (int k = 0; k < columnCount_; ++k) {
      const std::size_t width = platform::utf8::DisplayWidth(CellText(i, k));
      std::size_t& column = widths_[std::size_t(k)];
      column = std::max(column, std::min(width, kMaxCellWidth));
    }
    if (!Step(i)) return false;
  }
  return true;
}

std::string CGenerateFileList::Padded(const std::string& text, std::size_t width) const {
  // Widths only pad: a wider cell is written whole and pushes the rest of its row.
  const std::size_t shown = platform::utf8::DisplayWidth(text);
  std::string out = text;
  if (shown < width) out.append(width - shown, ' ');
  return out + kColumnGap;
}

std::string CGenerateFileList::HeaderLine() const {
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  const std::string source =
      fromBasket_ ? resources::LoadString(kStringImageBasket) : scopeDescription_;
  return resources::LoadString(kStringListing) + " " + source + " " +
         resources::LoadString(kStringAtTime) + " " + foundation::FormatDateTime(now, false, true) +
         " " + resources::LoadString(kStringOnDate) + " " +
         foundation::FormatDateTime(now, true, false) + "\n";
}

std::string CGenerateFileList::SummaryLine() {
  folderCount_ = 0;
  totalSize_ = 0;
  for (int i = 0; i < itemCount_; ++i) {
    if (list_->IsItemFolder(i)) ++folderCount_;
    totalSize_ += std::uint64_t(std::max<std::int64_t>(list_->GetItemSize(i), 0));
  }
  const auto total = std::int64_t(std::min<std::uint64_t>(totalSize_, INT64_MAX));
  return std::to_string(itemCount_ - folderCount_) + " " + resources::LoadString(kStringFiles) +
         "    " + std::to_string(folderCount_) + " " + resources::LoadString(kStringFolders) +
         "    " + foundation::FormatFileSize(total) + " (" + foundation::FormatNumber64(total) +
         " " + resources::LoadString(kStringBytes) + ")\n\n";
}

std::string CGenerateFileList::TitleLine() {
  std::string line;
  for (int k = 0; k < columnCount_; ++k) {
    std::string title;
    list_->GetColumnTitle(k, title);
    line += Padded(title, widths_[std::size_t(k)]);
  }
  return line + "\n";
}

std::string CGenerateFileList::RuleLine() const {
  std::string line;
  for (const std::size_t width : widths_)
    line += std::string(std::min(width, kMaxRule), '-') + kColumnGap;
  return line + "\n";
}

bool CGenerateFileList::WriteListing(QIODevice& out) {
  auto write = [&](const std::string& text) { out.write(text.data(), qint64(text.size())); };
  write(HeaderLine());
  write(SummaryLine());
  write(TitleLine());
  write(RuleLine());
  for (int i = 0; i < itemCount_; ++i) {
    std::string row;
    for (int k = 0; k < columnCount_; ++k) row += Padded(CellText(i, k), widths_[std::size_t(k)]);
    write(row + "\n");
    if (!Step(i)) return false;
  }
  return true;
}

void CGenerateFileList::ReportError(int err) {
  progress_->Hide();
  platform::SetLastErrorFromErrno(err != 0 ? err : EACCES);
  auto* window = dynamic_cast<ui::Window*>(owner_);
  foundation::ReportFileError(window ? window->GetSafeHwnd() : nullptr, kStringCannotView);
}

bool CGenerateFileList::Open() {
  // The desktop's default handler for the file; false when it cannot be started.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(listingPath_)},
                                 QString::fromStdString(tempFolder_));
}

CGenerateFileList::Result CGenerateFileList::Run() {
  if (!list_) return Result::kNotWritten;
  ui::WaitCursor wait;
  progress_->SetTitleFromId(kStringTitle);
  progress_->SetTextFromId(kStringScanning);
  if (!Measure()) return Result::kCancelled;

  progress_->SetTextFromId(kStringWriting);
  listingPath_ = tempFolder_ + "/" + kListingName;
  QSaveFile file(QString::fromStdString(listingPath_));
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) {
    ReportError(errno);
    return Result::kNotWritten;
  }
  const bool complete = WriteListing(file);
  // Cancelled while writing: the part written stays in place but is not opened.
  errno = 0;
  if (!file.commit()) {
    ReportError(errno);
    return Result::kNotWritten;
  }
  if (!complete) return Result::kCancelled;
  progress_->Hide();
  if (!Open()) {
    ReportError(ENOENT);
    return Result::kNotOpened;
  }
  return Result::kOpened;
}

// ---------------------------------------------------------------- the browser's command

namespace {

class TreesFileListGenerators : public FileListGenerators {
 public:
  void GenerateFileList(IBrowser* browser, CFileListControllerBase* list, bool fromBasket,
                        const std::string& scopeDescription) override {
    QWidget* owner = browser ? browser->GetFrameWnd() : nullptr;
    CGenerateFileList listing(list, owner, browser, fromBasket, scopeDescription);
    listing.Run();
  }
};

}  // namespace

void RegisterFileListGenerators() {
  static TreesFileListGenerators generators;
  FileListGeneratorsSlot() = &generators;
}
