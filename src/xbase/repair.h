#pragma once
// Repair of a ".dbf" header whose record count or lengths disagree with the file (an append
// cut short, a copy truncated, a damaged header): only what the file itself proves is
// trusted. The column descriptors and their terminator give the header and record lengths,
// the bytes after the header give the count, and the file is cut to the whole records it
// holds, so never by more than a partial record at the end. Nothing else changes, except in a
// header wiped whole (its version, header length and record length all 0: a block of zeros
// written over it), which is made again: the version, today's date, the count and lengths,
// and the memo and index flags from the columns and the index file beside the table.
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
  // The records end as the engine ends them, with the end marker right after the last whole
  // record: nothing of them was cut away, and records the stored count names beyond them were
  // never in the file.
  bool endIntact = false;
  bool headerWiped = false;  // made again from the descriptors
  bool rewritten = false;
};

// 0 when the header agrees or was rewritten; kNoOpen (missing) or kBusy (held by another
// handle) when the file cannot be opened with the context's sharing; kErrData (raised),
// with the file untouched, when the lengths cannot be derived (no columns, a damaged
// descriptor, no terminator, a header longer than the file) or the stored record length is
// 0 in a header not wiped whole; another raised error on an I/O failure.
int RepairDbfHeader(Context& ctx, const std::string& path, HeaderRepairReport* report = nullptr);

}  // namespace xbase
