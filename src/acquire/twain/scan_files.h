#pragma once
// Moving a finished scan into place: the file takes its new name whole or not at all, and
// never over a file that is there already (the temporary folder is often another file
// system than the target's).
#include <string>

namespace acquire {

// 0, or the errno of the failure (EEXIST when `to` is taken); `from` is gone only on success.
int MoveFileNoReplace(const std::string& from, const std::string& to);

// What a scanned file is called when its template gives no name: the local date and time,
// every character a file name must not hold made "-".
std::string ScanDateTimeName();

}  // namespace acquire
