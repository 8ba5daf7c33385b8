#include "viewer/folder_sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/util/dialog_font.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace viewer {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Names, attributes, size and last write of the folder's own entries.
constexpr std::uint32_t kChangeEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE;
// The folder itself went away or was renamed: its path names nothing watched any more.
constexpr std::uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// The pop-up help of the dialog's controls, ended by two zeros.
const std::vector<DWORD>& ControlHelpTable() {
  static const std::vector<DWORD> table = {IDC_SYNC_FOLDER,
                                           11401,
                                           IDC_SYNC_SHOW_NEW,
                                           11402,
                                           IDC_SYNC_IGNORE_OPEN,
                                           11403,
                                           IDC_SYNC_SORT,
                                           11404,
                                           0,
                                           0};
  return table;
}

ui::DialogTemplate SyncFolderTemplate() {
  using namespace ui::tpl;
  return Template(IDD_SYNC_FOLDER, "同步到資料夾")
      .Row(Group("資料夾(&F)")
               .Row(DropDown(IDC_SYNC_FOLDER).Stretch(), Push(IDC_SYNC_BROWSE, "瀏覽(&B)...")))
      .Row(Group("新圖像")
               .Row(Check(IDC_SYNC_SHOW_NEW, "馬上顯示新圖像(&S)"))
               .Row(Check(IDC_SYNC_IGNORE_OPEN, "忽略開啟檔案(&I)"))
               .Row(Check(IDC_SYNC_SORT, "依名稱排序(&N)")))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP})
      .MinWidth(60);
}

class CSyncFolderDlg : public ui::Dialog {
 public:
  CSyncFolderDlg(ui::DialogTemplate t, QWidget* parent, FolderSync& sync)
      : ui::Dialog(std::move(t), parent), sync_(sync) {}

  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<CSyncFolderDlg>(ui::Dialog::BaseMap())
                                .Notify(IDC_SYNC_BROWSE, ui::BN_CLICKED, &CSyncFolderDlg::OnBrowse)
                                .Notify(ui::IDHELP, ui::BN_CLICKED, &CSyncFolderDlg::OnHelpButton)
                                .Message(ui::WM_HELP, &CSyncFolderDlg::OnHelpRequest)
                                .Message(ui::WM_CONTEXTMENU, &CSyncFolderDlg::OnContextHelp);
    return map;
  }

  bool OnInitDialog() override {
    ui::Dialog::OnInitDialog();
    foundation::CenterWindowOnParent(this, parentWidget());
    CheckDlgButton(IDC_SYNC_SHOW_NEW, sync_.showNew ? 1 : 0);
    CheckDlgButton(IDC_SYNC_IGNORE_OPEN, sync_.ignoreOpen ? 1 : 0);
    CheckDlgButton(IDC_SYNC_SORT, sync_.sortByName ? 1 : 0);
    ui::ComboBox* combo = Combo();
    if (!combo) return true;
    foundation::LoadComboHistory(combo, sync_.registryRoot, kSyncHistoryValue);
    if (!sync_.path.empty())
      Show(sync_.path);
    else if (combo->GetCount() > 0)
      combo->SetCurSel(0);
    return true;
  }

  void OnOK() override {
    ui::ComboBox* combo = Combo();
    const std::string text = FolderText();
    std::error_code error;
    if (text.empty() || !fs::exists(text, error)) {
      ui::MessageBox(this, kStringInvalidPathName, kStringErrorCaption, ui::MB_OK);
      if (combo) {
        GotoDlgCtrl(combo);
        combo->SetEditSel(0, -1);
      }
      return;
    }
    sync_.path = text;
    sync_.showNew = IsDlgButtonChecked(IDC_SYNC_SHOW_NEW) != 0;
    sync_.ignoreOpen = IsDlgButtonChecked(IDC_SYNC_IGNORE_OPEN) != 0;
    sync_.sortByName = IsDlgButtonChecked(IDC_SYNC_SORT) != 0;
    if (combo) {
      // The history takes what the box shows as its newest entry.
      Show(text);
      foundation::SaveComboHistory(combo, true, 0, kSyncHistoryBytes, sync_.registryRoot,
                                   kSyncHistoryValue);
    }
    ui::Dialog::OnOK();
  }

 private:
  ui::ComboBox* Combo() const { return GetDlgItem<ui::ComboBox>(IDC_SYNC_FOLDER); }

  // The folder the box shows: a chosen list entry other than the first, unless the user has
  // typed over it since, else the edit text.
  std::string FolderText() const {
    ui::ComboBox* combo = Combo();
    if (!combo) return {};
    const std::string typed = combo->GetWindowText();
    const int selected = combo->GetCurSel();
    if (selected > 0 && combo->GetLBText(selected) == typed) return combo->GetLBText(selected);
    return typed;
  }

  // Selects the list entry equal to `text`, else shows `text` in the edit field with no
  // entry selected.
  void Show(const std::string& text) {
    ui::ComboBox* combo = Combo();
    const int found = combo->FindStringExact(-1, text);
    if (found >= 0 && combo->GetLBText(found) == text) {
      combo->SetCurSel(found);
      return;
    }
    combo->SetCurSel(-1);
    combo->SetWindowText(text);
  }

  void OnBrowse() {
    std::string folder = FolderText();
    const std::string title = resources::LoadString(kStringChooseSyncFolder);
    if (foundation::BrowseForFolder(this, folder, title, false)) Show(folder);
  }

  void OnHelpButton() {
    ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kSyncFolderHelpTopic);
  }

  LRESULT OnHelpRequest(WPARAM, LPARAM info) {
    const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
    if (help && help->item)
      ui::ShowControlHelp(help->item, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP,
                          ControlHelpTable(), this);
    return 1;
  }

  LRESULT OnContextHelp(WPARAM window, LPARAM) {
    auto* clicked = reinterpret_cast<QWidget*>(window);
    if (clicked && clicked != this)
      ui::ShowControlHelp(clicked, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP, ControlHelpTable(),
                          this);
    return 0;
  }

  FolderSync& sync_;
};

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// One watcher run: what the thread reads, fixed when it starts, so that the caller may fill
// the record for the next run meanwhile.
struct FolderSync::Run {
  std::string path;
  HWND target = nullptr;
  UINT message = 0;
  DataManager* hub = nullptr;
  std::uint64_t generation = 0;
  int inotifyFd = -1;
  int stopFd = -1;
  std::atomic<bool> quit{false};

  ~Run() {
    CloseFd(inotifyFd);
    CloseFd(stopFd);
  }
  // Reads what the kernel queued: whether the folder's entries changed, and whether the
  // watch still stands.
  void Drain(bool& changed, bool& alive) const;
};

FolderSync::FolderSync() = default;

FolderSync::~FolderSync() {
  Stop();
}

bool FolderSync::ShowDialog() {
  if (!ui::FindDialogTemplate(IDD_SYNC_FOLDER))
    ui::RegisterDialogTemplate(IDD_SYNC_FOLDER, SyncFolderTemplate);
  ui::Window* owner = target ? ui::Window::FromHandle(target) : nullptr;
  QWidget* parent = owner ? owner->GetWidget() : nullptr;
  const int result = foundation::DialogBoxWithFont(
      IDD_SYNC_FOLDER, parent, [this](ui::DialogTemplate t, QWidget* p) {
        return std::make_unique<CSyncFolderDlg>(std::move(t), p, *this);
      });
  return result == ui::IDOK;
}

std::shared_ptr<CDirRefTable> FolderSync::Scan(DataManager* hub, const std::string& folder,
                                               const std::atomic<bool>* quit) {
  auto table = std::make_shared<CDirRefTable>();
  if (hub) {
    EnumerateFolderArgs args;
    args.quit = quit;
    args.quiet = true;  // never a message box, least of all from the watcher
    args.includeArchives = false;
    hub->EnumerateFolder(folder, nullptr, *table, args);
  }
  std::erase_if(*table, [](const DirEntryRefCountPtr& item) { return !item || !item->IsImage(); });
  return table;
}

void FolderSync::Deliver(const Run& run, std::shared_ptr<CDirRefTable> items) {
  auto listing = std::make_unique<FolderSyncListing>();
  listing->items = std::move(items);
  listing->generation = run.generation;
  ui::PostOwned(run.target, run.message, 0, std::move(listing));
}

bool FolderSync::Start(DataManager* hub) {
  Stop();
  dataManager = hub;
  ++generation_;

  // The first listing is handled before Start returns.
  auto first = std::make_unique<FolderSyncListing>();
  first->items = Scan(hub, path, nullptr);
  first->generation = generation_;
  if (platform::IsWindow(target))
    platform::SendMessage(target, message, 0, LPARAM(first.release()));

  auto run = std::make_shared<Run>();
  run->path = path;
  run->target = target;
  run->message = message;
  run->hub = hub;
  run->generation = generation_;
  run->stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  run->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // A folder that cannot be watched (gone, unreadable, a file, out of watches) keeps the one
  // listing it had.
  if (run->stopFd < 0 || run->inotifyFd < 0 || path.empty() ||
      ::inotify_add_watch(run->inotifyFd, path.c_str(), kChangeEvents | IN_ONLYDIR) < 0)
    return true;
  try {
    watcher_ = std::thread([run] { Watch(run); });
  } catch (const std::system_error&) {
    return true;
  }
  run_ = std::move(run);
  return true;
}

bool FolderSync::Stop() {
  // Whatever is still queued from the watcher is out of date from here on.
  ++generation_;
  if (!watcher_.joinable()) return true;
  run_->quit.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(run_->stopFd, &one, sizeof one);
  watcher_.join();
  run_.reset();
  return true;
}

void FolderSync::Watch(const std::shared_ptr<Run>& run) {
  bool pending = false;
  Clock::time_point lastListing = Clock::now() - std::chrono::milliseconds(kCoalesceMs);
  const auto list = [&] {
    lastListing = Clock::now();
    pending = false;
    std::shared_ptr<CDirRefTable> items = Scan(run->hub, run->path, &run->quit);
    if (run->quit.load()) return false;
    Deliver(*run, std::move(items));
    return true;
  };
  for (;;) {
    int timeout = -1;
    if (pending) {
      const auto due = lastListing + std::chrono::milliseconds(kCoalesceMs);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
      timeout = int(std::max<long long>(0, left));
    }
    pollfd fds[2] = {{run->stopFd, POLLIN, 0}, {run->inotifyFd, POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0 || run->quit.load()) return;
    bool alive = (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    if (alive && (fds[1].revents & POLLIN)) {
      bool changed = false;
      run->Drain(changed, alive);
      pending = pending || changed;
    }
    if (!alive) {
      // The last changes (the folder's files going with it) still reach the viewer.
      if (pending) list();
      return;
    }
    if (pending && Clock::now() >= lastListing + std::chrono::milliseconds(kCoalesceMs) && !list())
      return;
  }
}

void FolderSync::Run::Drain(bool& changed, bool& alive) const {
  // Room for many events at once; the kernel never splits one event across reads.
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = ::read(inotifyFd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) alive = false;
      return;
    }
    if (got == 0) return;
    std::size_t at = 0;
    while (at + sizeof(inotify_event) <= std::size_t(got)) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const std::size_t size = sizeof(inotify_event) + event.len;
      if (size > std::size_t(got) - at) break;  // never read past what arrived
      at += size;
      if (event.mask & IN_Q_OVERFLOW) {
        changed = true;  // events were lost: anything may have changed
      } else if (event.mask & kGoneEvents) {
        changed = true;
        alive = false;
      } else if (!(event.mask & IN_ISDIR)) {
        // Subfolders are not followed: their coming and going changes no listing.
        changed = true;
      }
    }
  }
}

}  // namespace viewer
