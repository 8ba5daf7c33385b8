/*
 * Gives a selection of files their new names as one operation that either completes or is taken
 * back. RenameFiles builds and checks the names, settles duplicates, writes the plan to a journal
 * per folder and then moves the items in two passes; once the moving has begun, a failure or a
 * cancel goes through RollBack. The tables oldPaths_, OldNames, NewNames, temporaryNames_ and
 * finalNames_ share the item index and feed both journals and rollback, so they must be filled
 * before the first journal is written. ReadSettings comes before a run, since it sets the items
 * and the registry path.
 */
#include "batch/rename_tool.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "foundation/controls/tip_dialog.h"
#include "foundation/registry/reg_key.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/file_operation_request.h"
#include "model/file_operations.h"
#include "model/rename_journal.h"
#include "plugins/image/file_replace.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace batch {

namespace {

constexpr unsigned kStringCaption = 4051;
constexpr unsigned kStringRenameCaption = 4016;
constexpr unsigned kStringInvalidCharacters = 4059;
constexpr unsigned kStringNameConflict = 4208;
constexpr unsigned kStringAlwaysResolve = 4209;
constexpr unsigned kStringNameTooLong = 4212;
constexpr unsigned kStringNotRestored = 4217;
constexpr unsigned kStringNoExtensionWarning = 4218;
constexpr unsigned kStringNameTaken = 4219;
constexpr unsigned kStringNotRenamed = 4220;
constexpr unsigned kStringExtensionChange = 4420;
constexpr unsigned kQuestionIcon = 32514;
// The request flags of the tool's renames: read-only items need no question, and the
// windows hear of the new names once, from ChangedFiles, not of every temporary one.
constexpr DWORD kRenameFlags =
    FileOperationFlags::NoConfirmReadOnly | FileOperationFlags::NoRemoveNotification;

// Guards Hook(). As a local static it is built on first use, so a test may set a hook at any point
// of start-up.
std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}
// Empty until a test sets it. RenameItem calls the hook with HookLock held, so a hook must not set
// another hook from inside itself: std::mutex is not recursive.
CBatchRename::RenameHook& Hook() {
  static CBatchRename::RenameHook hook;
  return hook;
}

// Ties a registry value to a member, so that ReadSettings and WriteSettings walk one table and a
// flag added to it is both loaded and saved.
struct BoolRow {
  const char* name;
  bool CBatchRename::*field;
};
// These strings are the stored value names: changing one makes a saved setting unfindable, and its
// field then keeps the value it had.
constexpr BoolRow kBoolRows[] = {
    {"BatchRenameAutoResolveConflicts", &CBatchRename::AutoResolveConflicts},
    {"BatchRenameNoWarnAboutExtensionChange", &CBatchRename::NoWarnExtensionChange},
    {"BatchRenameUseTemplate", &CBatchRename::UseTemplate},
    {"BatchRenameUseSearchAndReplace", &CBatchRename::UseSearchAndReplace},
    {"BatchRenameAutoClose", &CBatchRename::AutoClose},
    {"BatchRenameUseCaseSensitive", &CBatchRename::CaseSensitive},
};
struct StringRow {
  const char* name;
  std::string CBatchRename::*field;
};
constexpr StringRow kStringRows[] = {
    {"BatchRenameTemplate", &CBatchRename::Template},
    {"BatchRenameSearchFor", &CBatchRename::SearchFor},
    {"BatchRenameReplaceWith", &CBatchRename::ReplaceWith},
};

// Gives `fallback` when there is no value. strnlen stops at the first NUL or at `size`, so the
// data may come with or without a terminator.
std::string ReadString(const foundation::RegKey& key, const char* name, std::string fallback) {
  DWORD size = 0;
  std::unique_ptr<BYTE[]> data = key.GetString(name, &size);
  if (!data) return fallback;
  const char* text = reinterpret_cast<const char*>(data.get());
  return std::string(text, strnlen(text, size));
}

// `name` with "_" and `suffix` before its last '.' (at the end without one).
std::string WithSuffix(const std::string& name, const std::string& suffix) {
  // The last dot decides: "a.tar.gz" with suffix "1" becomes "a.tar_1.gz", and ".profile" becomes
  // "_1.profile".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "_" + suffix;
  return name.substr(0, dot) + "_" + suffix + name.substr(dot);
}

// Pads but does not cut: 7 in two digits is "07", 123 stays "123".
std::string Padded(int number, int digits) {
  std::string text = std::to_string(number);
  if (int(text.size()) < digits) text.insert(0, std::size_t(digits) - text.size(), '0');
  return text;
}

// Something, even a dangling link, holds the path.
bool Taken(const std::string& path) {
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report a dangling link as absent.
  return ::lstat(path.c_str(), &info) == 0;
}

// Replaces the first "%s" by searching and not through printf, so a percent sign in a file name
// stays plain text. A string without the mark gets the value after a space.
std::string Formatted(unsigned id, const std::string& value) {
  const std::string format = resources::LoadString(id);
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return format + " " + value;
  return format.substr(0, at) + value + format.substr(at + 2);
}

}  // namespace

// An empty function turns the hook off, since RenameItem tests it before calling.
void CBatchRename::SetRenameHookForTesting(RenameHook hook) {
  std::lock_guard lock(HookLock());
  Hook() = std::move(hook);
}

// A value missing from the registry leaves its member as it is, so the defaults in the class or an
// earlier load serve as fallback.
void CBatchRename::ReadSettings(const std::string& keyPath, const CDirRefTable* items) {
  SetItems(items);
  RegistryKeyPath = keyPath;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  for (const BoolRow& row : kBoolRows)
    this->*row.field = key.GetDWORD(row.name, this->*row.field ? 1 : 0) != 0;
  // Any nonzero value loads as 1, which is letters; in spite of the value's name, 0 is the numeric
  // counter, as ExpansionFor shows.
  CounterKind = key.GetDWORD("BatchRenameUseNumbers", DWORD(CounterKind)) != 0 ? 1 : 0;
  NameCase = int(key.GetDWORD("BatchRenameFileNameCase", DWORD(NameCase)));
  // The wizard uses NameCase as a list position, so a stored number out of range falls back to
  // unchanged.
  if (NameCase < kCaseUnchanged || NameCase > kCaseAllUpper) NameCase = kCaseUnchanged;
  for (const StringRow& row : kStringRows)
    this->*row.field = ReadString(key, row.name, this->*row.field);
  // With an empty template PreviewName gives empty names, which RenameFiles refuses.
  if (Template.empty()) Template = "########";
  SaveSettings = true;
}

void CBatchRename::WriteSettings() const {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  for (const BoolRow& row : kBoolRows) key.SetDWORD(row.name, this->*row.field ? 1 : 0);
  key.SetDWORD("BatchRenameUseNumbers", DWORD(CounterKind));
  key.SetDWORD("BatchRenameFileNameCase", DWORD(NameCase));
  for (const StringRow& row : kStringRows) key.SetString(row.name, this->*row.field);
}

// Asks the entry at each call, so it tells where the item is now, while oldPaths_ keeps where it
// was when the run began. RollBack compares the two.
std::string CBatchRename::ItemPath(int index) const {
  const DirEntryRefCountPtr item = GetItem(index);
  return item ? item->GetPath() : std::string();
}

RenameExpansion CBatchRename::ExpansionFor(int index) const {
  RenameExpansion e;
  e.templateText = Template;
  // The position in the selection sets the number: StartNumber 5 gives items 0, 1 and 2 the
  // counters 5, 6 and 7.
  e.counter = StartNumber + index;
  e.nameCase = NameCase;
  e.useNumbers = CounterKind == 0;
  e.useSearchAndReplace = UseSearchAndReplace;
  e.searchFor = SearchFor;
  e.replaceWith = ReplaceWith;
  e.caseSensitive = CaseSensitive;
  return e;
}

// Serves both the preview table and RenameFiles. It starts from the item's current name, so a run
// must collect its names before pass 1 puts temporary ones in their place.
std::string CBatchRename::PreviewName(int index) const {
  if (Template.empty()) return {};
  const DirEntryRefCountPtr item = GetItem(index);
  if (!item) return {};
  return ExpandTemplate(GetFileNamePart(item->GetPath()), ExpansionFor(index), item);
}

// Callers keep `answered` in a local that starts from the setting: a plain OK lasts for one run, a
// ticked box for later ones too. Cancel changes neither and makes the caller give up.
bool CBatchRename::AskOnce(QWidget* owner, bool& answered, bool& setting, unsigned textId,
                           unsigned checkTextId, unsigned captionId) {
  if (answered) return true;
  foundation::COkCancelNoShowMessageBox box(textId, checkTextId, captionId, kQuestionIcon, 0,
                                            owner);
  if (box.DoModal() != ui::IDOK) return false;
  answered = true;
  if (box.GetNoShow()) setting = true;
  return true;
}

bool CBatchRename::RenameItem(QWidget* /*owner*/, int index, const std::string& newName) {
  const DirEntryRefCountPtr item = GetItem(index);
  if (!item || !Data) return false;
  {
    // Held for the hook alone; the block ends before the file operation starts.
    std::lock_guard lock(HookLock());
    if (Hook() && !Hook()(index, newName)) return false;
  }
  FileOperationRequest request;
  request.operation = FileOperationKind::Rename;
  // No owner: the data manager would show its own box for a refused name, and the run
  // reports its failures itself.
  request.ownerWindow = nullptr;
  request.items = CDirRefTable{item};
  // The item stays in its own folder, which is why the journals can store bare names per folder.
  request.targetFolder = item->GetParentFolder();
  request.newName = newName;
  request.flags = kRenameFlags;
  // Starts as failed, so a call that returns without setting it does not count as a rename.
  int result = kFileOperationFailed;
  const bool done =
      Data->ExecuteFileOperation(&request, Owner ? Owner->GetOptions() : nullptr, false, &result);
  return done && result == kFileOperationDone;
}

int CBatchRename::RenameFiles(QWidget* owner, const std::function<bool()>& progress) {
  const int count = GetItemCount();
  oldPaths_.assign(std::size_t(count), {});
  OldNames.assign(std::size_t(count), {});
  NewNames.assign(std::size_t(count), {});
  for (int i = 0; i < count; ++i) {
    oldPaths_[std::size_t(i)] = ItemPath(i);
    OldNames[std::size_t(i)] = GetFileNamePart(oldPaths_[std::size_t(i)]);
  }
  // Local copies, so an answer given during this run does not by itself change the stored setting.
  bool extensionAnswered = NoWarnExtensionChange;
  bool clashAnswered = AutoResolveConflicts;

  // Every new name is made and checked before anything is touched.
  struct Entry {
    std::string name;
    // The sort below moves the entries, so each carries its place in the selection.
    int index;
  };
  std::vector<Entry> entries;
  entries.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    std::string name = PreviewName(i);
    // "." and ".." stand for directories and cannot be given to an item. One bad name ends the run
    // for the whole selection, with nothing moved yet.
    if (name.empty() || name == "." || name == ".." || HasRefusedNameChar(name)) {
      ui::MessageBox(owner, kStringInvalidCharacters, kStringRenameCaption, ui::MB_ICONWARNING);
      return kRenameInvalidCharacters;
    }
    // size() counts bytes, so names outside ASCII reach the limit with fewer characters.
    if (name.size() > kMaxTargetName) {
      ui::MessageBox(owner, kStringNameTooLong, kStringRenameCaption, ui::MB_ICONWARNING);
      return kRenamePathTooLong;
    }
    if (!extensionAnswered && ExtensionChanged(OldNames[std::size_t(i)], name) &&
        !AskOnce(owner, extensionAnswered, NoWarnExtensionChange, kStringExtensionChange,
                 kStringNoExtensionWarning, kStringCaption))
      return kRenameExtensionRefused;
    entries.push_back({std::move(name), i});
  }

  // Equal new names inside the selection get numbered suffixes, in selection order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.name < b.name; });
  // Sees the names settled so far, as the others are still empty. A suffixed name that equals one
  // settled later is caught by the check before pass 2.
  const auto isNewName = [this](const std::string& name) {
    return std::find(NewNames.begin(), NewNames.end(), name) != NewNames.end();
  };
  for (std::size_t k = 0; k < entries.size();) {
    std::size_t run = 1;
    while (k + run < entries.size() && entries[k + run].name == entries[k].name) ++run;
    if (run == 1) {
      NewNames[std::size_t(entries[k].index)] = entries[k].name;
      ++k;
      continue;
    }
    if (!AskOnce(owner, clashAnswered, AutoResolveConflicts, kStringNameConflict,
                 kStringAlwaysResolve, kStringCaption))
      return kRenameClashRefused;
    // As many digits as the largest number needs: three items called "a.jpg" become a_1, a_2 and
    // a_3, and twelve become a_01 to a_12.
    const int digits = int(std::to_string(run).size());
    int counter = 1;
    for (std::size_t j = k; j < k + run; ++j) {
      std::string candidate;
      do {
        // The counter runs on over the whole group, so a number skipped for one item is not tried
        // again for the next.
        candidate = WithSuffix(entries[j].name, Padded(counter++, digits));
      } while (isNewName(candidate));
      NewNames[std::size_t(entries[j].index)] = std::move(candidate);
    }
    k += run;
  }

  // Every item's temporary name is chosen now, and the plan goes to a journal in each folder
  // before anything moves: a run cut short is finished or undone by the next look there.
  temporaryNames_.assign(std::size_t(count), {});
  // The helper is not told what this loop has already picked, so repeats are caught here.
  std::set<std::string> chosen;
  for (int i = 0; i < count; ++i) {
    std::string temp;
    for (int tries = 0; tries < 100 && (temp.empty() || chosen.count(temp)); ++tries)
      temp = plugins::MakeTempNameBeside(ItemPath(i), "zav");
    if (temp.empty() || chosen.count(temp)) {
      AddResultLine(i, oldPaths_[std::size_t(i)], resources::LoadString(kStringNotRenamed));
      return kRenameFailed;
    }
    chosen.insert(temp);
    temporaryNames_[std::size_t(i)] = GetFileNamePart(temp);
  }
  // The first journal needs a final name for each item too; the wanted names serve until the check
  // before pass 2 settles them.
  finalNames_ = NewNames;
  // Nothing has moved, so removing the journals already written is enough. front() is valid
  // because an empty selection writes no journal and cannot fail here.
  if (!WriteJournals(model::RenamePhase::kLeaving)) {
    AddResultLine(0, oldPaths_.front(), resources::LoadString(kStringNotRenamed));
    RemoveJournals();
    return kRenameFailed;
  }
  bool arrived = false;
  // Takes `arrived` by reference, so RollBack learns how far the run was at the moment it failed.
  const auto fail = [&](int code) {
    RollBack(owner, arrived);
    return code;
  };

  // Pass 1: every item leaves its name, so that any item may take it in pass 2.
  for (int i = 0; i < count; ++i) {
    if (progress && !progress()) return fail(kRenameCancelled);
    if (!RenameItem(owner, i, temporaryNames_[std::size_t(i)])) {
      AddResultLine(i, oldPaths_[std::size_t(i)], resources::LoadString(kStringNotRenamed));
      return fail(kRenameFailed);
    }
  }

  // The names the items take: an existing entry outside the selection is never replaced.
  // They are settled before pass 2, and the journal says so.
  std::set<std::string> taken;
  // Runs after pass 1, when the selection has left its old names: exchanging a.jpg and b.jpg finds
  // both free and adds no suffix.
  for (int k = 0; k < count; ++k) {
    const std::string folder = GetFolderOfPath(ItemPath(k));
    const std::string base = folder == "/" ? folder : folder + "/";
    std::string name = NewNames[std::size_t(k)];
    for (int suffix = 1; Taken(base + name) || taken.count(base + name); ++suffix) {
      if (!AskOnce(owner, clashAnswered, AutoResolveConflicts, kStringNameConflict,
                   kStringAlwaysResolve, kStringCaption)) {
        AddResultLine(k, oldPaths_[std::size_t(k)], Formatted(kStringNameTaken, name));
        return fail(kRenameClashRefused);
      }
      // Built from the wanted name each time, giving a_1.jpg and then a_2.jpg, not a_1_2.jpg.
      name = WithSuffix(NewNames[std::size_t(k)], std::to_string(suffix));
    }
    const std::string path = base + name;
    // A suffix may have lengthened the name, and the full path is measured here for the first
    // time.
    if (name.size() > kMaxTargetName || path.size() >= kMaxTargetPath) {
      ui::MessageBox(owner, kStringNameTooLong, kStringRenameCaption, ui::MB_ICONWARNING);
      return fail(kRenamePathTooLong);
    }
    taken.insert(path);
    finalNames_[std::size_t(k)] = name;
  }
  if (!WriteJournals(model::RenamePhase::kArriving)) {
    AddResultLine(0, oldPaths_.front(), resources::LoadString(kStringNotRenamed));
    return fail(kRenameFailed);
  }
  // Set before the first rename of pass 2, so even a failure on its first item takes the two-step
  // way back.
  arrived = true;

  // Pass 2: the new names.
  for (int k = 0; k < count; ++k) {
    if (progress && !progress()) return fail(kRenameCancelled);
    const std::string& name = finalNames_[std::size_t(k)];
    if (!RenameItem(owner, k, name)) {
      AddResultLine(k, oldPaths_[std::size_t(k)], resources::LoadString(kStringNotRenamed));
      return fail(kRenameFailed);
    }
    if (ChangedFiles) {
      const std::string folder = GetFolderOfPath(ItemPath(k));
      ChangedFiles->push_front((folder == "/" ? folder : folder + "/") + name);
    }
  }
  RemoveJournals();
  return kRenameDone;
}

// Groups by the old folder, which holds throughout since items do not change folder. The tables
// must be of equal length.
std::map<std::string, std::vector<model::RenameJournalEntry>> CBatchRename::JournalEntries() const {
  std::map<std::string, std::vector<model::RenameJournalEntry>> byFolder;
  for (std::size_t i = 0; i < oldPaths_.size(); ++i)
    byFolder[GetFolderOfPath(oldPaths_[i])].push_back(
        {temporaryNames_[i], OldNames[i], finalNames_[i]});
  return byFolder;
}

// Stops at the first folder that fails, so journals may already lie in earlier folders; the
// callers remove them or roll back.
bool CBatchRename::WriteJournals(model::RenamePhase phase) const {
  for (const auto& [folder, entries] : JournalEntries())
    if (!model::RenameJournal::Write(folder, phase, entries)) return false;
  return true;
}

void CBatchRename::RemoveJournals() const {
  for (const auto& [folder, entries] : JournalEntries()) model::RenameJournal::Remove(folder);
}

void CBatchRename::RollBack(QWidget* owner, bool arrived) {
  ui::WaitCursor wait;
  // The new paths gathered so far stop being true once the items go back.
  if (ChangedFiles) ChangedFiles->clear();
  const auto at = [this](int i, const std::string& name) {
    const std::string folder = GetFolderOfPath(oldPaths_[std::size_t(i)]);
    return (folder == "/" ? folder : folder + "/") + name;
  };
  // As the run itself: once any item has its new name, every item first goes back to its
  // temporary name, so that no old name is still held by another item of the selection when
  // its own item comes back to it. The journal says where the items are at each step.
  if (arrived) {
    WriteJournals(model::RenamePhase::kReturning);
    // Suppose a.jpg and b.jpg have been exchanged and a third item fails: the first cannot return
    // to a.jpg while the second holds it, so both step aside first. Items already on their
    // temporary or old name are skipped.
    for (int i = 0; i < int(oldPaths_.size()); ++i) {
      const std::string& temp = temporaryNames_[std::size_t(i)];
      if (ItemPath(i) != at(i, temp) && ItemPath(i) != oldPaths_[std::size_t(i)])
        RenameItem(owner, i, temp);
    }
  }
  WriteJournals(model::RenamePhase::kRestoring);
  bool allBack = true;
  for (int i = 0; i < int(oldPaths_.size()); ++i) {
    if (ItemPath(i) == oldPaths_[std::size_t(i)]) continue;
    if (RenameItem(owner, i, OldNames[std::size_t(i)])) continue;
    allBack = false;
    // The line pairs the old path with the name the item has now, so the user can find it.
    AddResultLine(i, oldPaths_[std::size_t(i)],
                  Formatted(kStringNotRestored, GetFileNamePart(ItemPath(i))));
  }
  // An item that could not go back keeps the journal, which the next look at the folder
  // tries again with.
  if (allBack) RemoveJournals();
}

// The set visits each folder once, however many items lie in it; the texts of several folders are
// joined with a blank line.
std::string CBatchRename::FinishCutRuns(const CDirRefTable& items) {
  std::set<std::string> folders;
  for (const DirEntryRefCountPtr& item : items)
    if (item) folders.insert(GetFolderOfPath(item->GetPath()));
  std::string told;
  for (const std::string& folder : folders) {
    if (!model::HasRenameJournal(folder)) continue;
    const std::string text =
        model::RenameRecoveryText(folder, model::RecoverRenameJournal(folder, Data));
    if (!text.empty()) told += (told.empty() ? "" : "\n\n") + text;
  }
  return told;
}

}  // namespace batch
