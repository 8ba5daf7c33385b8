#pragma once
// Turning a name that came from inside a container (an archive member, a camera picture) into
// a file below a folder of ours. Such names are outside input: "..\..\x", "/etc/x", "C:\x"
// or a path through a link an earlier member made must never lead out of the folder. Every
// caller that writes a member to disk goes through these functions.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The member's path relative to a folder, with '/' separators, from a name with '\' or '/'
// separators; nullopt for an empty name, an absolute name, a drive or device prefix ("C:",
// "\\server"), a ".." component or a control character. "." components are dropped.
std::optional<std::string> SafeMemberPath(std::string_view name);

// Creates the member's file below `folder` for writing and returns its descriptor, or -1 with
// errno (EINVAL for a refused name, EEXIST when the file exists, ELOOP when a component is a
// link). Missing folders on the way are made; no component is followed through a link, and
// the file itself is created new (never opened through a link, never truncated in place).
// `createdPath`, when given, receives the full path of the new file.
int CreateMemberFile(const std::string& folder, std::string_view name,
                     std::string* createdPath = nullptr);

// Makes the member's folder (and the folders on its way) below `folder`, under the same rules;
// true when it exists as a real folder afterwards.
bool CreateMemberFolder(const std::string& folder, std::string_view name);

}  // namespace platform
