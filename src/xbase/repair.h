#pragma once
// Repair of a ".dbf" header whose record count disagrees with the file's length (an append
// cut short, a copy truncated): the count is recomputed from the length and the file cut
// to the whole records it holds. Nothing but the count and the length changes.
#include <cstdint>
#include <string>

namespace xbase {

class Context;

struct HeaderRepairReport {
  std::uint32_t storedCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::int64_t fileLength = 0;
  std::int64_t computedCount = 0;
  bool rewritten = false;
};

// 0 when the header agrees or was rewritten; kNoOpen when the file cannot be opened with
// the context's sharing (missing or busy); kErrData (raised) when the header is unreadable
// or its lengths cannot describe records; another raised error on an I/O failure.
int RepairDbfHeader(Context& ctx, const std::string& path, HeaderRepairReport* report = nullptr);

}  // namespace xbase
