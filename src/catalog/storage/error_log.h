#pragma once
// "DBErrors.log": the one log the catalog storage writes, with the program's other logs
// ($XDG_STATE_HOME/picora). Entries are appended under one process-wide lock; an entry the
// same as the one before is counted, not written again; past 4 MB the log moves to
// "DBErrors.log.1". The log never fails its caller.
#include <string>
#include <string_view>

namespace xbase {
class Context;
}

namespace catalog {

// Appends "<UTC time>; Error Type: <type>; Error Severity: <word>\n\tDescription: <text>\n\n"
// with CR LF line ends. The type is "Codebase" for kDbEngineError, else the code in decimal.
// The description is written as it stands, never read as a format.
void LogDBError(xbase::Context* ctx, int code, int severity, std::string_view description);
// The same with a caller's own severity word.
void LogDBError(xbase::Context* ctx, int code, std::string_view severityWord,
                std::string_view description);

// The log's path (the state folder followed by "/DBErrors.log").
std::string ErrorLogPath();

// The engine's error hook: logs the error (kDbEngineError, severity 3) and, unless the file
// was merely not a valid data file, asks for an index rebuild at the next first connect.
void OnEngineError(xbase::Context& ctx, int error, int location, std::string_view text1,
                   std::string_view text2, std::string_view text3);

// Registry key and values of the storage settings (below HKEY_CURRENT_USER).
inline constexpr const char* kServerKey = "Software\\Zav Systems\\DBLocalServer";
inline constexpr const char* kRebuildIndexesValue = "RebuildIndexes";
inline constexpr const char* kCacheSizeValue = "CBCacheSize";

}  // namespace catalog
