#pragma once
// Repair of a ".dbf" header whose record count or lengths disagree with the file (an append
// cut short, a copy truncated, a damaged header): only what the file itself proves is
// trusted. The column descriptors and their terminator give the header and record lengths,
// the bytes after the header give the count, and the file is cut to the whole records it
// holds, so never by more than a partial record at the end. Nothing else changes.
#include <cstdint>
#include <string>

namespace xbase {

class Context;

struct HeaderRepairReport {
  std::uint32_t storedCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::int64_t fileLength = 0;
  std::uint16_t derivedHeaderLength = 0;  // as the descriptors prove them
  std::uint16_t derivedRecordLength = 0;
  std::int64_t computedCount = 0;
  bool rewritten = false;
};

// 0 when the header agrees or was rewritten; kNoOpen (missing) or kBusy (held by another
// handle) when the file cannot be opened with the context's sharing; kErrData (raised),
// with the file untouched, when the lengths cannot be derived (no columns, a damaged
// descriptor, no terminator, a header longer than the file) or the stored record length is
// 0; another raised error on an I/O failure.
int RepairDbfHeader(Context& ctx, const std::string& path, HeaderRepairReport* report = nullptr);

}  // namespace xbase
