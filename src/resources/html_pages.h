#pragma once
// HTML resources: pages by id (RT_HTML) and the files they refer to, kept under a custom
// resource type by name (the selection panel's style sheet under "2110").
#include <string>

#include "platform/wintypes.h"

namespace resources {

// The bytes of HTML page `id`; empty when the program has none.
std::string LoadHtmlPage(UINT id);
// The bytes of resource `name` (compared without case) of custom type `type`; empty when
// missing.
std::string LoadCustomResource(const std::string& type, const std::string& name);

}  // namespace resources
