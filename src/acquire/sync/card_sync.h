#pragma once
// Which files a memory-card synchronisation takes and which it removes from the card, worked
// out on plain lists so that the wizard only reads its device and catalog and acts on the
// answer.
//
// A file counts as taken before when a record of the card holds its name and the same
// last-write time (cameras reuse names, so a name alone says nothing). After a copy only
// files that are safely at the destination may leave the card: the ones this run copied
// whole to their final name, and ones taken before that the user did not uncheck in this
// run. A file skipped at a name clash, one whose copy or overwrite failed and one the user
// unchecked always stays.
#include <cstdint>
#include <string>
#include <vector>

#include "acquire/sync/sync_rules.h"

namespace acquire {

// One file on the card, as the controller lists it.
struct CardFile {
  std::string name;             // the file's name on the card, no folder part
  std::uint64_t lastWrite = 0;  // its last-write time (100-ns ticks since 1601, UTC)
  std::uint64_t size = 0;
};

// A catalog record of a file taken from the card.
struct TakenFileRecord {
  std::int64_t id = 0;
  std::string name;
  std::uint64_t lastWrite = 0;
};

// For every file: true when it is new (no record has its name and time).
std::vector<bool> SelectNewFiles(const std::vector<CardFile>& files,
                                 const std::vector<TakenFileRecord>& records);

// What the run did with each file.
struct CardFileOutcome {
  bool copied = false;           // whole at its final name in the destination
  bool uncheckedByUser = false;  // the user took its mark away in this run
};

struct CardSpace {
  std::uint64_t total = 0;
  std::uint64_t free = 0;
};

// The room-for-N target: (N + 1) times the average size with 15 % to spare, that product
// kept in 32 bits as stored rules have always computed it.
std::uint64_t RoomForImagesTarget(std::int32_t images, std::uint64_t averageSize);
// The newest last-write time the older-than rule removes: `now` less the age, months and
// years going back by the calendar in local time (31 March less a month is 3 March).
std::uint64_t OlderThanCutoff(std::uint64_t now, std::int32_t age, std::int32_t unit);

struct RemovalCandidate {
  std::uint64_t lastWrite = 0;
  std::int32_t item = 0;
  std::int32_t chosen = 0;
  std::uint64_t size = 0;
};
// Oldest first.
bool CompareRemovalCandidates(const RemovalCandidate& a, const RemovalCandidate& b);

struct RemovalPlan {
  std::vector<int> remove;                // the files to delete from the card, in this order
  std::vector<int> record;                // the files to record as taken (they stay)
  std::vector<std::int64_t> dropRecords;  // the records replaced by this run
};

// What happens after a copy by the card's rules (storage: remove after copying, or custom).
// `outcomes` and `files` run in parallel; `now` is the current time as `lastWrite` counts.
RemovalPlan ApplyRemovalRules(const SyncRules& rules, const std::vector<CardFile>& files,
                              const std::vector<CardFileOutcome>& outcomes,
                              const std::vector<TakenFileRecord>& records, const CardSpace& space,
                              std::uint64_t now);

}  // namespace acquire
