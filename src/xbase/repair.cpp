#include "xbase/repair.h"

#include "xbase/context.h"
#include "xbase/dbf_format.h"
#include "xbase/raw_file.h"

namespace xbase {

int RepairDbfHeader(Context& ctx, const std::string& path, HeaderRepairReport* report) {
  constexpr int kLocRepair = 300;
  HeaderRepairReport local;
  HeaderRepairReport& r = report ? *report : local;
  r = HeaderRepairReport{};
  int rc = 0;
  auto raw = ctx.OpenRaw(path, &rc);
  if (!raw) return rc;
  BYTE head[kDbfHeaderSize];
  const std::int64_t got = raw->Read(0, head, sizeof head);
  if (got < 0) return int(got);
  if (got < std::int64_t(sizeof head))
    return ctx.Raise(kErrData, kLocRepair, path, "header unreadable");
  r.storedCount = LoadLE32(head + kDbfCountOffset);
  r.headerLength = LoadLE16(head + 8);
  r.recordLength = LoadLE16(head + 10);
  r.fileLength = raw->Length();
  if (r.fileLength < 0) return int(r.fileLength);
  if (r.recordLength == 0) return ctx.Raise(kErrData, kLocRepair, path, "record length 0");
  r.computedCount = (r.fileLength - r.headerLength) / r.recordLength;
  if (r.computedCount < 0) r.computedCount = 0;
  if (r.computedCount != std::int64_t(r.storedCount)) {
    StoreLE32(head + kDbfCountOffset, std::uint32_t(r.computedCount));
    if (const int w = raw->Write(0, head, sizeof head)) return w;
    if (const int s = raw->SetLength(r.computedCount * r.recordLength + r.headerLength)) return s;
    r.rewritten = true;
  }
  return raw->Close();
}

}  // namespace xbase
