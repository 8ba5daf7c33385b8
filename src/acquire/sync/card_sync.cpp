/*
 * Decides, from lists alone, which card files are new and, once a copy has run, which of them
 * leave the card, which stay and are recorded, and which old records go. Both decisions look files
 * up in one set of name-and-time keys built from the card's records. The removal side first marks
 * the files that may leave at all, then removes them all, records them all, or goes through them
 * oldest first until the automatic rule is met. File numbers in the returned plan are positions in
 * `files`, so that list must keep its order until the plan is carried out.
 */
#include "acquire/sync/card_sync.h"

#include <algorithm>
#include <ctime>
#include <string_view>
#include <unordered_set>

namespace acquire {
namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000ull;
constexpr std::uint64_t kTicksPerDay = 86400ull * kTicksPerSecond;
// The tick count of 1 January 1970 on the scale that starts in 1601; taking it off a last-write
// time gives ticks since the Unix epoch.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

// A name and a time, the key a taken file is known by.
struct TakenKey {
  // A view into the string of the file or record the key was made from, so a set of keys must not
  // outlive that list.
  std::string_view name;
  std::uint64_t lastWrite;
  friend bool operator==(const TakenKey&, const TakenKey&) = default;
};

struct TakenKeyHash {
  std::size_t operator()(const TakenKey& key) const {
    return std::hash<std::string_view>()(key.name) ^
           (std::hash<std::uint64_t>()(key.lastWrite) * 31);
  }
};

using TakenSet = std::unordered_set<TakenKey, TakenKeyHash>;

TakenSet KeysOf(const std::vector<TakenFileRecord>& records) {
  TakenSet keys;
  keys.reserve(records.size());
  for (const TakenFileRecord& record : records) keys.insert({record.name, record.lastWrite});
  return keys;
}

// The files that may leave the card: copied whole in this run, or taken before and left
// unchecked by the run itself rather than by the user.
std::vector<bool> SafelyTaken(const std::vector<CardFile>& files,
                              const std::vector<CardFileOutcome>& outcomes,
                              const std::vector<TakenFileRecord>& records) {
  const TakenSet keys = KeysOf(records);
  std::vector<bool> safe(files.size(), false);
  // A file beyond the end of `outcomes` stays false, and so stays on the card.
  for (std::size_t i = 0; i < files.size() && i < outcomes.size(); ++i) {
    const bool before = keys.count({files[i].name, files[i].lastWrite}) != 0;
    safe[i] = outcomes[i].copied || (before && !outcomes[i].uncheckedByUser);
  }
  return safe;
}

// Seconds since 1970 of a tick count (rounded down) and the ticks left over.
std::int64_t UnixSeconds(std::uint64_t ticks, std::uint64_t& rest) {
  // Subtracted as signed numbers, because a time before 1970 would wrap round to a huge value in
  // unsigned arithmetic.
  const auto signedTicks =
      static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(kUnixEpochTicks);
  std::int64_t seconds = signedTicks / std::int64_t(kTicksPerSecond);
  std::int64_t remainder = signedTicks % std::int64_t(kTicksPerSecond);
  // Division rounds towards zero, so one tick before 1970 gives 0 seconds and a remainder of -1;
  // this turns it into second -1 and 9999999 ticks left over.
  if (remainder < 0) {
    remainder += std::int64_t(kTicksPerSecond);
    --seconds;
  }
  rest = std::uint64_t(remainder);
  return seconds;
}

// The reverse of UnixSeconds; a time before 1601 has no tick count and becomes 0.
std::uint64_t TicksOf(std::int64_t unixSeconds, std::uint64_t rest) {
  const std::int64_t sinceEpoch = unixSeconds * std::int64_t(kTicksPerSecond);
  const std::int64_t ticks = sinceEpoch + std::int64_t(kUnixEpochTicks) + std::int64_t(rest);
  return ticks < 0 ? 0 : std::uint64_t(ticks);
}

std::uint64_t CalendarCutoff(std::uint64_t now, std::int32_t age, bool years) {
  std::uint64_t rest = 0;
  const std::time_t seconds = static_cast<std::time_t>(UnixSeconds(now, rest));
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return 0;
  // Never goes back past year 0, which keeps a huge age from overflowing the field: in 2024
  // tm_year is 124 and at most 2024 years are taken off. Months need no such limit here, as mktime
  // carries a negative month into earlier years (January less two is month -2, November of the
  // year before).
  if (years)
    local.tm_year -= std::min(age, local.tm_year + 1900);
  else
    local.tm_mon -= age;
  // Lets mktime find out whether summer time held on the earlier date; keeping today's flag could
  // move the cutoff by an hour.
  local.tm_isdst = -1;
  const std::time_t back = std::mktime(&local);
  // A date the calendar cannot give removes nothing.
  if (back == static_cast<std::time_t>(-1)) return 0;
  return TicksOf(back, rest);
}

}  // namespace

std::vector<bool> SelectNewFiles(const std::vector<CardFile>& files,
                                 const std::vector<TakenFileRecord>& records) {
  const TakenSet keys = KeysOf(records);
  std::vector<bool> fresh(files.size(), true);
  for (std::size_t i = 0; i < files.size(); ++i)
    fresh[i] = keys.count({files[i].name, files[i].lastWrite}) == 0;
  return fresh;
}

std::uint64_t RoomForImagesTarget(std::int32_t images, std::uint64_t averageSize) {
  if (images < 0) return 0;
  // The 32-bit mask falls on the enlarged average, before the multiplication, so the returned
  // target can itself be larger than 32 bits. An average of 4,000,000 bytes becomes 4,600,000, and
  // room for 100 images gives 101 times that, 464,600,000.
  const auto spared = static_cast<std::uint64_t>(static_cast<double>(averageSize) * 1.15);
  return (std::uint64_t(images) + 1) * (spared & 0xFFFFFFFFull);
}

std::uint64_t OlderThanCutoff(std::uint64_t now, std::int32_t age, std::int32_t unit) {
  age = std::max(age, 0);
  switch (unit) {
    case kDays:
    case kWeeks: {
      const std::uint64_t span = std::uint64_t(age) * kTicksPerDay * (unit == kWeeks ? 7 : 1);
      // A span reaching back past the start of the scale gives 0, and no file is older than that.
      return span >= now ? 0 : now - span;
    }
    case kMonths:
      return CalendarCutoff(now, age, false);
    case kYears:
      return CalendarCutoff(now, age, true);
    default:
      return 0;  // an age in no known unit removes nothing
  }
}

bool CompareRemovalCandidates(const RemovalCandidate& a, const RemovalCandidate& b) {
  return a.lastWrite < b.lastWrite;
}

RemovalPlan ApplyRemovalRules(const SyncRules& rules, const std::vector<CardFile>& files,
                              const std::vector<CardFileOutcome>& outcomes,
                              const std::vector<TakenFileRecord>& records, const CardSpace& space,
                              std::uint64_t now) {
  RemovalPlan plan;
  const std::vector<bool> safe = SafelyTaken(files, outcomes, records);
  // The records of the files handled here are replaced: the ones that stay are recorded
  // again below with their current time.
  std::unordered_set<std::string_view> handled;
  // Matched by name alone, so a record of an earlier file with the same name and another time is
  // dropped too.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (safe[i]) handled.insert(files[i].name);
  for (const TakenFileRecord& record : records)
    if (handled.count(record.name)) plan.dropRecords.push_back(record.id);

  const auto recordAll = [&] {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (safe[i]) plan.record.push_back(int(i));
  };
  // Either setting is enough. Nothing is recorded, since the files leave the card.
  if (rules.storageChoice == kRemoveAfterCopy || rules.removalOption == kRemoveAll) {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (safe[i]) plan.remove.push_back(int(i));
    return plan;
  }
  if (rules.storageChoice != kStorageCustom || rules.removalOption != kRemoveAutomatically) {
    recordAll();
    return plan;
  }

  std::vector<RemovalCandidate> candidates;
  candidates.reserve(files.size());
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    candidates.push_back({files[i].lastWrite, std::int32_t(i), 0, files[i].size});
    sum += files[i].size;
  }
  // Taken over all files on the card, including those that must stay; an empty card gives 0
  // instead of a division by zero.
  const std::uint64_t average = files.empty() ? 0 : sum / files.size();
  std::stable_sort(candidates.begin(), candidates.end(), CompareRemovalCandidates);

  // Stays 0 under the older-than rule, which picks its files inside the switch, so the loop after
  // it then removes nothing more.
  double toFree = 0;
  switch (rules.automaticMode) {
    case kKeepFreePercentage: {
      const double target = double(rules.freePercentage) * double(space.total) * 0.01;
      if (double(space.free) < target) toFree = target - double(space.free);
      break;
    }
    case kRoomForImages: {
      const std::uint64_t target = RoomForImagesTarget(rules.roomForImages, average);
      // Compared before subtracting, because the difference is unsigned.
      if (space.free < target) toFree = double(target - space.free);
      break;
    }
    case kOlderThan: {
      const std::uint64_t cutoff = OlderThanCutoff(now, rules.age, rules.ageUnit);
      for (RemovalCandidate& candidate : candidates) {
        if (!safe[candidate.item] || candidate.lastWrite >= cutoff) continue;
        candidate.chosen = 1;
        plan.remove.push_back(candidate.item);
      }
      break;
    }
    default:
      break;
  }
  for (RemovalCandidate& candidate : candidates) {
    // Whole files go, so more may be freed than asked: with 50 bytes to free, files of 30 and 40
    // both go and leave -20. When the files that may leave run out first, the target is simply not
    // reached.
    if (toFree <= 0) break;
    if (!safe[candidate.item] || candidate.chosen) continue;
    candidate.chosen = 1;
    toFree -= double(candidate.size);
    plan.remove.push_back(candidate.item);
  }
  for (const RemovalCandidate& candidate : candidates)
    if (safe[candidate.item] && !candidate.chosen) plan.record.push_back(candidate.item);
  return plan;
}

}  // namespace acquire
