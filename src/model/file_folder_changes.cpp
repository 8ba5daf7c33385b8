// What a file-system folder changes on disk: the request kinds it runs (copy, move and link
// into it through the engine; delete and rename of its items itself), and new sub-folders
// and shortcuts made in it. The hub's items and the catalog follow each change.
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "foundation/util/message_box.h"
#include "foundation/util/shell_helpers.h"
#include "model/data_manager.h"
#include "model/file_folder.h"
#include "model/file_operation_request.h"
#include "model/file_operations.h"
#include "platform/file_copy.h"
#include "platform/last_error.h"
#include "platform/text_case.h"
#include "platform/trash.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kStringExtensionQuestion = 875;
constexpr UINT kStringNewFolderName = 1129;
// A name taken between the look and the making is followed by the next numbers, this many.
constexpr int kNewFolderRetries = 100;
constexpr UINT kStringRenameCaption = 1257;
constexpr UINT kStringCannotRename = 1260;
constexpr UINT kStringShortcutFailed = 1261;
constexpr UINT kStringNewShortcutName = 1262;
constexpr UINT kStringShortcutTarget = 1248;
constexpr UINT kStringShortcutName = 1249;
constexpr UINT kStringTrashQuestion = 1363;
constexpr UINT kStringDeleteQuestion = 1364;
constexpr UINT kStringReadOnlyItems = 1365;
constexpr UINT kStringDeleteCaption = 1366;
constexpr UINT kStringShortcutCaption = 1367;

// Deleting this many items or more, or any folder, is no longer a quick, quiet step.
constexpr std::size_t kQuietDeleteLimit = 10;

bool Exists(const std::string& path) {
  struct stat facts {};
  return ::lstat(path.c_str(), &facts) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// From the last '.' of the name on; empty when there is none.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string FormatCount(UINT id, std::size_t count) {
  std::string text = resources::LoadString(id);
  const std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}

bool SameEntry(const std::string& a, const std::string& b) {
  struct stat one {
  }, two{};
  return ::lstat(a.c_str(), &one) == 0 && ::lstat(b.c_str(), &two) == 0 &&
         one.st_ino == two.st_ino && one.st_dev == two.st_dev;
}

// Why `path` cannot be taken out of its folder: the system's text for a folder that does not
// let entries go (read-only, no permission), else none.
std::string WhyNotRemovable(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
    return std::strerror(errno);
  return {};
}

void ShowPlain(HWND owner, const std::string& text) {
  ui::MessageBoxByHandle(owner, text, {}, ui::MB_OK);
}

}  // namespace

// ---------------------------------------------------------------- the request kinds

int CFileFolder::DoFileOperation(FileOperationRequest* request, ItemHub* hub) {
  if (!request) return kFileOperationNoItem;
  // Nothing keeps the files open that are about to change (archives above all).
  for (const DirEntryRefCountPtr& item : request->items)
    if (item)
      if (FolderPtr own = item->GetFolder(false, true)) own->Close();
  switch (request->operation) {
    case FileOperationKind::Delete:
      return DeleteItems(request, hub);
    case FileOperationKind::Rename:
      return RenameItem(request, hub);
    case FileOperationKind::Copy:
    case FileOperationKind::Move:
      if (const int error = CheckCopyTarget(*request, GetPath()); error != 0) return error;
      break;
    default:
      break;
  }
  FileOperationContext context(hub);
  return context.RunItems(*request, GetPath(), false);
}

int CFileFolder::DeleteItems(FileOperationRequest* request, ItemHub* hub) {
  CDirRefTable& items = request->items;
  if (items.empty()) return kFileOperationCancelled;
  const DWORD flags = request->flags;
  bool confirm = false, anyFolder = false;
  std::vector<std::string> readOnly;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    const bool folder = item->IsFolder();
    anyFolder = anyFolder || folder;
    if (folder ? !(flags & FileOperationFlags::NoConfirmFolders)
               : !(flags & FileOperationFlags::NoConfirmFiles))
      confirm = true;
    if (item->IsReadOnly() && !(flags & FileOperationFlags::NoConfirmReadOnly)) {
      confirm = true;
      readOnly.push_back(item->GetPath());
    }
  }
  const bool permanent = flags & FileOperationFlags::DeletePermanently;
  if (confirm) {
    // One question for the whole batch, naming the read-only items it would take along.
    std::string text =
        FormatCount(permanent ? kStringDeleteQuestion : kStringTrashQuestion, items.size());
    if (!readOnly.empty()) {
      text += "\n\n" + resources::LoadString(kStringReadOnlyItems);
      for (const std::string& path : readOnly) text += "\n" + path;
    }
    const UINT icon =
        anyFolder || items.size() >= kQuietDeleteLimit ? ui::MB_ICONWARNING : ui::MB_ICONQUESTION;
    if (ui::MessageBoxByHandle(request->ownerWindow, text,
                               resources::LoadString(kStringDeleteCaption),
                               ui::MB_YESNO | icon) != ui::IDYES) {
      items.clear();
      return kFileOperationCancelled;
    }
  }
  // Why each item that failed is still there, by path.
  std::map<std::string, std::string> reasons;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    const std::string path = item->GetPath();
    std::string reason;
    if (permanent) {
      std::error_code error;
      fs::remove_all(path, error);
      if (error) reasons[path] = error.message();
    } else if (!platform::MoveToTrash(path, &reason)) {
      // Refused by the trash (none on that file system, no right to make one, a name it
      // will not take): the item stays where it stood, and the request says why.
      reasons[path] = reason.empty() ? WhyNotRemovable(path) : reason;
    }
  }
  auto* data = dynamic_cast<DataManager*>(hub);
  const bool notify = !(flags & FileOperationFlags::NoRemoveNotification);
  std::size_t deleted = 0;
  request->leftBehind.clear();
  for (std::size_t i = items.size(); i-- > 0;) {
    const DirEntryRefCountPtr item = items[i];
    if (!item || Exists(item->GetPath())) {
      if (item) {
        const auto reason = reasons.find(item->GetPath());
        request->leftBehind.insert(
            request->leftBehind.begin(),
            {item->GetPath(), reason != reasons.end() ? reason->second : std::string()});
      }
      items.erase(items.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++deleted;
    if (data) data->RemoveItem(item, true, notify);
  }
  // A delete that left items behind is never done: the caller reports them.
  if (deleted == 0) return reasons.empty() ? kFileOperationCancelled : kFileOperationFailed;
  return request->leftBehind.empty() ? kFileOperationDone : kFileOperationPartly;
}

int CFileFolder::RenameItem(FileOperationRequest* request, ItemHub* hub) {
  if (request->items.size() != 1 || !request->items.front()) return kFileOperationFailed;
  const DirEntryRefCountPtr item = request->items.front();
  const FolderPtr parent = item->GetParentFolder();
  if (!parent) return kFileOperationFailed;
  const std::string oldPath = item->GetPath();
  const auto refuse = [&] {
    if (request->ownerWindow)
      ui::MessageBoxByHandle(request->ownerWindow, resources::LoadString(kStringCannotRename),
                             resources::LoadString(kStringRenameCaption), ui::MB_ICONWARNING);
    return kFileOperationUnsupported;
  };
  // Asked by the path alone: an item renamed before may still carry the id list of its old
  // name, which names nothing now.
  if (!parent->CanRename(oldPath, PidlHolder())) return refuse();
  const std::string& name = request->newName;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return kFileOperationFailed;
  if (name.size() > kMaxTargetName) return kFileOperationPathTooLong;
  std::string folderPath = parent->GetPath();
  if (folderPath.size() > 1 && folderPath.back() == '/') folderPath.pop_back();
  const std::string newPath = Join(folderPath, name);
  if (newPath.size() >= kMaxTargetPath) return kFileOperationPathTooLong;
  if (newPath == oldPath) return kFileOperationDone;
  if ((request->flags & FileOperationFlags::WarnOnExtensionChange) && request->ownerWindow &&
      !item->IsFolder() &&
      platform::LowerCase(ExtensionOf(oldPath)) != platform::LowerCase(ExtensionOf(newPath)) &&
      ui::MessageBoxByHandle(request->ownerWindow, resources::LoadString(kStringExtensionQuestion),
                             resources::LoadString(kStringRenameCaption),
                             ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
    return kFileOperationCancelled;
  // The record is found by its old name; once known, it takes the new one with the item.
  if (hub && !item->IsExcluded()) item->GetAssetId(1);
  // Never over an existing entry: a plain rename would replace it without a word. Names
  // differing only in case are one entry on some file systems (the same inode), and there
  // the rename only changes the case.
  int error = platform::RenameNoReplace(oldPath, newPath);
  if (error == EEXIST && SameEntry(oldPath, newPath))
    error = ::rename(oldPath.c_str(), newPath.c_str()) == 0 ? 0 : errno;
  if (error == EEXIST) return refuse();
  if (error != 0 || !Exists(newPath)) return kFileOperationFailed;
  if (auto* data = dynamic_cast<DataManager*>(hub))
    data->OnItemRenamed(item, oldPath, name, newPath, nullptr,
                        !(request->flags & FileOperationFlags::NoRemoveNotification), false);
  return kFileOperationDone;
}

// ---------------------------------------------------------------- new folders and shortcuts

namespace {

std::mutex& RaceHookLock() {
  static std::mutex lock;
  return lock;
}
NewFolderRaceHook& RaceHookSlot() {
  static NewFolderRaceHook hook;
  return hook;
}
NewFolderRaceHook RaceHook() {
  std::lock_guard lock(RaceHookLock());
  return RaceHookSlot();
}

}  // namespace

NewFolderRaceHook SetNewFolderRaceHook(NewFolderRaceHook hook) {
  std::lock_guard lock(RaceHookLock());
  std::swap(RaceHookSlot(), hook);
  return hook;
}

bool CreateNewFolder(const FolderPtr& folder, std::string& path) {
  if (!folder || folder->GetPath().empty()) return false;
  std::string message;
  if (!folder->CheckWritable(&message)) {
    ShowPlain(nullptr, message);
    return false;
  }
  const std::string base = resources::LoadString(kStringNewFolderName);
  const auto nameOf = [&](int n) {
    return Join(folder->GetPath(), n < 2 ? base : base + " (" + std::to_string(n) + ")");
  };
  int n = 1;
  while (Exists(nameOf(n))) ++n;
  // Another program may take the name between the look and the making: the next number is
  // tried then, never a silent failure.
  int error = EEXIST;
  for (const int last = n + kNewFolderRetries; n < last; ++n) {
    if (const NewFolderRaceHook hook = RaceHook()) hook(nameOf(n));
    if (::mkdir(nameOf(n).c_str(), 0777) == 0) {
      path = nameOf(n);
      return true;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  ShowPlain(nullptr, platform::ErrorText(platform::SetLastErrorFromErrno(error), error));
  return false;
}

namespace {

// The dialog of a new shortcut: the target (typed, or chosen with the file chooser) and the
// link's name.
std::optional<NewShortcutChoice> AskNewShortcut(HWND owner, const std::string& folder,
                                                const std::string& defaultName) {
  ui::Window* window = owner ? ui::Window::FromHandle(owner) : nullptr;
  QDialog dialog(window ? window->GetWidget() : nullptr);
  dialog.setWindowTitle(QString::fromStdString(resources::LoadString(kStringShortcutCaption)));
  auto* target = new QLineEdit(&dialog);
  auto* browse = new QPushButton(QStringLiteral("..."), &dialog);
  auto* name = new QLineEdit(QString::fromStdString(defaultName), &dialog);
  auto* row = new QHBoxLayout;
  row->addWidget(target);
  row->addWidget(browse);
  auto* form = new QFormLayout(&dialog);
  form->addRow(QString::fromStdString(resources::LoadString(kStringShortcutTarget)), row);
  form->addRow(QString::fromStdString(resources::LoadString(kStringShortcutName)), name);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    ui::FileDialog chooser(true, {}, {}, ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY, {}, &dialog);
    chooser.SetInitialFolder(folder);
    if (chooser.DoModal() == ui::IDOK)
      target->setText(QString::fromStdString(chooser.GetPathName()));
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return NewShortcutChoice{target->text().toStdString(), name->text().toStdString()};
}

std::mutex& PromptLock() {
  static std::mutex lock;
  return lock;
}
NewShortcutPrompt& Prompt() {
  static NewShortcutPrompt prompt;
  return prompt;
}

}  // namespace

NewShortcutPrompt SetNewShortcutPrompt(NewShortcutPrompt prompt) {
  std::lock_guard lock(PromptLock());
  std::swap(Prompt(), prompt);
  return prompt;
}

bool CreateNewShortcut(HWND owner, const FolderPtr& folder) {
  if (!folder) return false;
  std::string message;
  if (!folder->CheckWritable(&message)) {
    ShowPlain(owner, message);
    return false;
  }
  const std::string defaultName = resources::LoadString(kStringNewShortcutName);
  NewShortcutPrompt prompt;
  {
    std::lock_guard lock(PromptLock());
    prompt = Prompt();
  }
  const std::optional<NewShortcutChoice> choice =
      prompt ? prompt(owner, folder->GetPath(), defaultName)
             : AskNewShortcut(owner, folder->GetPath(), defaultName);
  if (!choice) return false;
  std::string name = choice->name.empty() ? defaultName : choice->name;
  if (ExtensionOf(name) != ".lnk") name += ".lnk";
  const std::string link = Join(folder->GetPath(), name);
  const bool validName = name.find('/') == std::string::npos && name.size() <= kMaxTargetName;
  if (!validName || Exists(link)) {
    platform::SetLastError(validName ? ERROR_FILE_EXISTS : ERROR_INVALID_NAME);
    foundation::ReportFileError(owner, kStringShortcutFailed);
    return false;
  }
  if (foundation::CreateShellLinkFromPath(choice->target, link, nullptr) < 0) {
    platform::SetLastError(ERROR_FILE_NOT_FOUND);
    foundation::ReportFileError(owner, kStringShortcutFailed);
    return false;
  }
  return true;
}
