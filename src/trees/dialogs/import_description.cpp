#include "trees/dialogs/import_description.h"

#include <sys/stat.h>

#include <QEventLoop>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "foundation/util/description_list.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "resources/strings.h"
#include "ui/app.h"
#include "ui/controls/slider.h"
#include "ui/frame/frame_wnd.h"
#include "ui/wait_cursor.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kStringFoldersDone = 1493;  // "已處理 %d 個資料夾。"
constexpr UINT kStringClose = 1353;        // "關閉"
constexpr const char* kItemsDone = "%d 個檔案資訊已匯入。";

ui::DialogTemplate ImportDescriptionTemplate() {
  using namespace ui::tpl;
  return Template(CImportDescriptionDlg::kTemplateId, "匯入 Descript.ion 檔案")
      .MinWidth(40)
      .Row(Label("檔案資訊正在被匯入。"))
      .Row(Progress(CImportDescriptionDlg::kProgressId))
      .Row(Label(kItemsDone, CImportDescriptionDlg::kResultId))
      .Buttons({ui::IDCANCEL});
}

// A folder's identity, so that a folder reached twice (a bind mount) is walked once.
using FolderKey = std::pair<dev_t, ino_t>;

bool KeyOf(const fs::path& folder, FolderKey& key) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  key = {info.st_dev, info.st_ino};
  return true;
}

// The folder and list name of a list's path ("/a/b/descript.ion" -> "/a/b", "descript.ion").
std::pair<std::string, std::string> SplitListPath(const std::string& listPath) {
  const fs::path path(listPath);
  std::string folder = path.parent_path().string();
  if (folder.empty()) folder = ".";
  return {folder, path.filename().string()};
}

}  // namespace

CImportDescriptionDlg::CImportDescriptionDlg(QWidget* parent)
    : ui::Dialog(ImportDescriptionTemplate(), parent) {}

void CImportDescriptionDlg::OnCancel() {
  cancelled_ = 1;
  EndDialog(ui::IDCANCEL);
  if (waiting_) waiting_->quit();
}

void CImportDescriptionDlg::Begin(IBrowser* owner, DataManager* hub, int range) {
  owner_ = owner;
  hub_ = hub;
  ownerWindow_ = owner ? owner->GetFrameWnd() : nullptr;
  if (!IsCreated()) Create(ownerWindow_);
  if (ownerWindow_) CenterWindow(ownerWindow_);
  ShowDlgItem(kResultId, false);
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId)) {
    bar->SetRange32(0, std::max(range, 1));
    bar->SetPos(0);
  }
  show();
  ownerWasEnabled_ = ownerWindow_ && ownerWindow_->isEnabled();
  if (ownerWasEnabled_) ownerWindow_->setEnabled(false);
  // The dialog is a window of the owner's: it stays usable while the owner is not.
  setEnabled(true);
}

void CImportDescriptionDlg::End() {
  if (ownerWasEnabled_ && ownerWindow_) ownerWindow_->setEnabled(true);
  ownerWasEnabled_ = false;
  hide();
}

void CImportDescriptionDlg::Finish(const std::string& result) {
  SetDlgItemText(kResultId, result);
  ShowDlgItem(kResultId, true);
  SetDlgItemText(ui::IDCANCEL, resources::LoadString(kStringClose));
  if (!cancelled_ && isVisible()) {
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    waiting_ = nullptr;
  }
  End();
}

void CImportDescriptionDlg::StepBar() {
  if (auto* bar = GetDlgItem<ui::ProgressCtrl>(kProgressId)) bar->SetPos(bar->GetPos() + 1);
}

bool CImportDescriptionDlg::ListFolder(const std::string& folder, CDirRefTable& items) const {
  items.clear();
  EnumerateFolderArgs args;
  args.quiet = true;
  return hub_ && hub_->EnumerateFolder(folder, nullptr, items, args) == 0;
}

int CImportDescriptionDlg::ImportList(const std::string& folder) {
  CDirRefTable items;
  return ListFolder(folder, items) ? ImportItems(folder, items, false) : 0;
}

int CImportDescriptionDlg::ImportItems(const std::string& folder, const CDirRefTable& items,
                                       bool stepPerItem) {
  const foundation::DescriptionList list((fs::path(folder) / listFileName_).string(), false, false,
                                         true);
  if (!list.IsLoaded() || list.GetCount() == 0) return 0;
  int written = 0;
  CDirRefTable changed;
  for (const DirEntryRefCountPtr& item : items) {
    ui::PumpWaitingMessages();
    if (cancelled_) {
      written = -1;
      break;
    }
    const std::string* description = item ? list.GetDescription(item->GetName()) : nullptr;
    if (description) {
      // A listed shortcut describes what it points at; a target that cannot be found gets
      // nothing.
      DirEntryRefCountPtr target = item->IsShortcut() ? item->GetShortcutTarget(true) : item;
      if (target) {
        target->GetAssetId(2);
        target->SetCaption(*description, 1);
        changed.push_back(target);
        ++written;
      }
    }
    if (stepPerItem) StepBar();
  }
  if (!changed.empty() && owner_) owner_->ItemAttributesChanged(changed);
  return written;
}

std::vector<std::string> CImportDescriptionDlg::FoldersBelow(const std::string& top) const {
  // Walked parent first, then reversed: every folder comes after all the folders below it.
  std::vector<std::string> folders;
  std::set<FolderKey> seen;
  FolderKey key;
  if (KeyOf(top, key)) seen.insert(key);
  std::vector<fs::path> pending{fs::path(top)};
  while (!pending.empty()) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      // The entry itself, never what a link points at.
      const fs::file_status status = it->symlink_status(error);
      if (error || !fs::is_directory(status)) {
        error.clear();
        continue;
      }
      if (!KeyOf(it->path(), key) || !seen.insert(key).second) continue;
      folders.push_back(it->path().string());
      pending.push_back(it->path());
    }
  }
  return {folders.rbegin(), folders.rend()};
}

int CImportDescriptionDlg::ImportFolder(IBrowser* owner, DataManager* hub,
                                        const std::string& listPath) {
  cancelled_ = 0;
  const auto [folder, name] = SplitListPath(listPath);
  listFileName_ = name;
  ui::QuitBlocker noQuit;
  hub_ = hub;
  CDirRefTable items;
  ListFolder(folder, items);
  Begin(owner, hub, int(items.size()));
  const int written = ImportItems(folder, items, true);
  if (cancelled_) {
    End();
    return std::max(written, 0);
  }
  char result[128];
  std::snprintf(result, sizeof result, kItemsDone, written);
  Finish(result);
  return written;
}

int CImportDescriptionDlg::ImportTree(IBrowser* owner, DataManager* hub,
                                      const std::string& listPath) {
  cancelled_ = 0;
  foldersDone_ = 0;
  const auto [top, name] = SplitListPath(listPath);
  listFileName_ = name;
  ui::QuitBlocker noQuit;
  std::vector<std::string> below;
  {
    ui::WaitCursor wait;
    below = FoldersBelow(top);
  }
  const int count = int(below.size()) + 1;
  Begin(owner, hub, count);
  for (const std::string& folder : below) {
    if (ImportList(folder) < 0 || cancelled_) break;
    ++foldersDone_;
    StepBar();
  }
  if (!cancelled_ && ImportList(top) >= 0 && !cancelled_) {
    ++foldersDone_;
    StepBar();
  }
  if (cancelled_) {
    End();
    return foldersDone_;
  }
  Finish(foundation::FormatResString(kStringFoldersDone, count));
  return foldersDone_;
}

int ExportDescriptionList(DataManager* hub, const std::string& listPath) {
  if (!hub) return -1;
  CDirRefTable items;
  EnumerateFolderArgs args;
  args.quiet = true;
  const std::string folder = fs::path(listPath).parent_path().string();
  if (hub->EnumerateFolder(folder, nullptr, items, args) != 0) return -1;
  foundation::DescriptionList list(listPath, false, false, true);
  int written = 0;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item || item->GetPath().empty()) continue;
    std::string caption = item->GetCaption(0);
    if (caption.empty()) continue;
    // One line per file: a caption's line breaks would start entries of other names.
    for (char& c : caption)
      if (c == '\r' || c == '\n') c = ' ';
    list.SetDescription(item->GetName(), caption.c_str());
    ++written;
  }
  if (written == 0) return 0;
  list.SetEncoding(foundation::DescriptionList::Encoding::kUtf8);
  return list.Save() ? written : -1;
}
