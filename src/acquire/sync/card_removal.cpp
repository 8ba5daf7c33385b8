/*
 * Decides which copied files leave a card, deletes them, and keeps the taken-file records in step.
 * Everything is tied together by the item's index in the controller's list, so the list must not
 * change between the copy and these calls. With rules, ApplyCardRemovalRules updates the records
 * and returns paths, which RunCardRemoval then deletes; with the user's own choice,
 * RecordKeptCardFiles does both at once.
 */
#include "acquire/sync/card_removal.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/sync/card_records.h"
#include "platform/datetime.h"

namespace acquire {

CardRemovalOutcome RunCardRemoval(const std::vector<std::string>& paths,
                                  CardRemovalObserver& observer) {
  CardRemovalOutcome outcome;
  // Guards the front() call below; with no paths the observer is not called at all.
  if (paths.empty()) return outcome;
  const std::size_t slash = paths.front().rfind('/');
  // "/card/DCIM/a.jpg" shows "/card/DCIM"; a path without a slash shows an empty folder.
  observer.ShowFolder(slash == std::string::npos ? std::string() : paths.front().substr(0, slash));
  observer.SetProgress(0);
  const std::size_t count = paths.size();
  for (std::size_t k = 0; k < count; ++k) {
    // Files removed before the cancel stay removed and counted, and the rest count neither as
    // removed nor as failed.
    if (observer.IsCancelRequested()) {
      outcome.cancelled = true;
      break;
    }
    observer.ShowFile(paths[k]);
    if (::unlink(paths[k].c_str()) == 0)
      ++outcome.removed;
    else
      ++outcome.failed;
    // With four files the reports are 0, 250, 500 and 750, and a failed file advances them too.
    observer.SetProgress(int(1000 * k / count));
  }
  return outcome;
}

std::vector<CardFile> ReadCardFiles(CAcquireFLController& controller) {
  std::vector<CardFile> files;
  const int count = controller.GetItemCount(true);
  files.reserve(std::size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const std::string name = controller.GetItemFileName(i);
    CardFile file;
    // The entry is added even when the file cannot be read, because skipping it would shift every
    // later index away from its item.
    if (!ReadCardFile(controller.GetItemDevicePath(i), name, file)) file.name = name;
    files.push_back(std::move(file));
  }
  return files;
}

int SelectNewCardFiles(CAcquireFLController& controller, CDatabaseSession* session,
                       std::int64_t cardId) {
  const std::vector<CardFile> files = ReadCardFiles(controller);
  const std::vector<bool> fresh = SelectNewFiles(files, ReadTakenFiles(session, cardId));
  int count = 0;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    controller.SetItemChecked(int(i), fresh[i]);
    count += fresh[i] ? 1 : 0;
  }
  return count;
}

void RecordKeptCardFiles(CAcquireFLController& controller, CDatabaseSession* session,
                         std::int64_t cardId, const std::vector<int>& taken) {
  // Names and times are read before anything is unlinked.
  const std::vector<CardFile> files = ReadCardFiles(controller);
  std::vector<bool> copied(files.size(), false);
  for (const int item : taken)
    if (item >= 0 && std::size_t(item) < copied.size()) copied[std::size_t(item)] = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // If items 0 and 2 were taken and only 2 is checked, 2 is deleted, 0 is recorded and 1 is left
    // alone.
    if (!copied[i]) continue;
    if (controller.IsItemChecked(int(i)))
      ::unlink(controller.GetItemDevicePath(int(i)).c_str());
    else
      RecordTakenFile(session, cardId, files[i]);
  }
}

std::vector<std::string> ApplyCardRemovalRules(CAcquireFLController& controller,
                                               CDatabaseSession* session, std::int64_t cardId,
                                               const SyncRules& rules, const std::string& cardRoot,
                                               const std::vector<int>& taken,
                                               const std::vector<bool>& uncheckedByUser) {
  const std::vector<CardFile> files = ReadCardFiles(controller);
  std::vector<CardFileOutcome> outcomes(files.size());
  for (const int item : taken)
    if (item >= 0 && std::size_t(item) < outcomes.size()) outcomes[item].copied = true;
  for (std::size_t i = 0; i < uncheckedByUser.size() && i < outcomes.size(); ++i)
    outcomes[i].uncheckedByUser = uncheckedByUser[i];
  CardSpace space;
  struct statvfs info {};
  if (::statvfs(cardRoot.c_str(), &info) == 0) {
    // Block counts are in units of f_frsize: 1000 blocks of 4096 make 4096000 bytes. Widening
    // first keeps the product from overflowing where the fields are 32 bits.
    space.total = std::uint64_t(info.f_blocks) * info.f_frsize;
    space.free = std::uint64_t(info.f_bfree) * info.f_frsize;
  }
  FILETIME now;
  platform::GetSystemTimeAsFileTime(&now);
  const std::vector<TakenFileRecord> records = ReadTakenFiles(session, cardId);
  const RemovalPlan plan = ApplyRemovalRules(rules, files, outcomes, records, space, now.Value());
  // The IDs to drop come from the records read above, so the old entries go before new ones are
  // written for the files that stay.
  DropTakenRecords(session, plan.dropRecords);
  for (const int item : plan.record) RecordTakenFile(session, cardId, files[item]);
  std::vector<std::string> paths;
  paths.reserve(plan.remove.size());
  // Nothing is deleted here; the paths are resolved now so that the removal can run without the
  // controller.
  for (const int item : plan.remove) paths.push_back(controller.GetItemDevicePath(item));
  return paths;
}

}  // namespace acquire
