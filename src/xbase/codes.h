#pragma once
// Return values of the engine. Navigation and lock outcomes are small positive numbers;
// failures are negative error numbers that the context keeps, with their text, until cleared.
#include <string_view>

namespace xbase {

// Outcomes (not errors): returned, never raised, so the error hook never sees them.
// kBusy is the answer when a table is held by another handle, in this process or another:
// an open refused because the table is open exclusively elsewhere (or a handle elsewhere
// is exclusive), and a pack, zap, memo compression or structure change refused because
// any other handle has the table open. Nothing was changed; trying later may succeed.
inline constexpr int kSuccess = 0;  // also a seek that found its key
inline constexpr int kAfter = 2;    // a seek stopped on the first key after the one asked
inline constexpr int kEof = 3;      // moved past the last record
inline constexpr int kBof = 4;      // moved before the first record
inline constexpr int kUnique = 20;  // a unique tag refused a duplicate key
inline constexpr int kLocked = 50;  // a lock was refused after the allowed attempts
inline constexpr int kBusy = 60;    // another handle holds the table (see below)
inline constexpr int kNoOpen = 70;  // a file is missing or, for an index, damaged
inline constexpr int kNoTag = 80;   // no tag selected, or no tag of that name

// Errors (negative). The numbers are stable: callers log and compare them.
inline constexpr int kErrClose = -10;
inline constexpr int kErrCreate = -20;
inline constexpr int kErrLength = -30;
inline constexpr int kErrExists = -40;  // create refused: the file exists and safety is on
inline constexpr int kErrOpen = -60;
inline constexpr int kErrRead = -70;
inline constexpr int kErrRemove = -80;
inline constexpr int kErrRename = -90;
inline constexpr int kErrUnlock = -110;
inline constexpr int kErrWrite = -120;
inline constexpr int kErrNoRoom = -125;  // a write the disk (or quota, or file size limit) refused
inline constexpr int kErrData = -200;    // not a valid data file (header and length disagree)
inline constexpr int kErrFieldName = -210;
inline constexpr int kErrFieldType = -220;
inline constexpr int kErrRecord = -230;  // record number out of range
inline constexpr int kErrMemo = -240;    // memo file damaged or missing
inline constexpr int kErrIndex = -300;   // index file damaged
inline constexpr int kErrTagName = -330;
inline constexpr int kErrExpression = -400;  // expression syntax
inline constexpr int kErrExprType = -410;    // operand types do not fit the operator
inline constexpr int kErrExprName = -420;    // unknown field, alias or function
inline constexpr int kErrRelation = -500;
inline constexpr int kErrLock = -550;      // locking failed for a reason other than a holder
inline constexpr int kErrReadOnly = -560;  // a change on a table opened read-only
inline constexpr int kErrMemory = -920;
inline constexpr int kErrParameter = -930;
inline constexpr int kErrState = -950;  // the operation does not fit the table's state

// The engine's text for an error number ("unknown error" for others).
std::string_view ErrorText(int error);

}  // namespace xbase
