#pragma once
// Result codes of every catalog operation. 1013 is success; the client layer turns it into
// its own success code and disconnects after kDbEngineError. The numbers are stable: they
// cross into the client layer and into "DBErrors.log".
namespace catalog {

inline constexpr int kDbOk = 1013;
inline constexpr int kDbSystemError = 1014;  // a system call failed (stored and logged)
inline constexpr int kDbEngineError = 1015;  // the engine reported an error (stored)
inline constexpr int kDbExists = 1016;       // same name or same key
inline constexpr int kDbNotFound = 1017;
inline constexpr int kDbReferenced = 1018;  // still referenced by other records
inline constexpr int kDbNoCatalog = 1019;   // folder missing or holds no catalog
inline constexpr int kDbNotFolder = 1021;
inline constexpr int kDbOlderVersion = 1022;
inline constexpr int kDbNewerVersion = 1023;
inline constexpr int kDbNoTable = 1024;  // a table the operation needs is not available
inline constexpr int kDbUniqueViolation = 1025;
inline constexpr int kDbNoTargetFolder = 1026;
inline constexpr int kDbLocked = 1027;  // held by another user
inline constexpr int kDbInvalidArg = 1030;
inline constexpr int kDbChanged = 1031;  // "TS" differs from the one read
inline constexpr int kDbNeedsExclusive = 1033;
inline constexpr int kDbNeedsUpgrade = 1034;
inline constexpr int kDbNotOpen = 1036;
inline constexpr int kDbCatalogExists = 1037;
inline constexpr int kDbOutOfMemory = 1038;
inline constexpr int kDbNoTag = 1039;
inline constexpr int kDbBadOperator = 1040;
inline constexpr int kDbNotSupported = 1042;
inline constexpr int kDbDateQuery = 1043;
inline constexpr int kDbOptimizing = 1044;
inline constexpr int kDbFieldTooWide = 1045;
inline constexpr int kDbNoRelocation = 1046;
inline constexpr int kDbBackupState = 1047;
inline constexpr int kDbNotFullPath = 1048;
inline constexpr int kDbBadInitFile = 1052;
inline constexpr int kDbBadDateTime = 1053;
inline constexpr int kDbDamaged = 1054;
inline constexpr int kDbMissing = 1055;
inline constexpr int kDbBusy = 1056;  // a table file cannot be opened (busy or inaccessible)
inline constexpr int kDbNoReference = 1057;
inline constexpr int kDbNoThumbOwner = 1058;
inline constexpr int kDbCancelled = 1059;
inline constexpr int kDbReadOnly = 1060;
inline constexpr int kDbCannotOpen = 1061;  // the catalog has a table that cannot be opened
inline constexpr int kDbRemapExcluded = 1062;
inline constexpr int kDbDiscCatalog = 1063;

// Error-log severities.
inline constexpr int kSeverityInformation = 1;
inline constexpr int kSeverityWarning = 2;
inline constexpr int kSeverityError = 3;

// The last step of every service method: the code as it stands.
inline int FinishResult(int code) {
  return code;
}

}  // namespace catalog
