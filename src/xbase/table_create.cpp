// Creating tables: the files of a new table, or an unnamed temporary one.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "xbase/context.h"
#include "xbase/file_io.h"
#include "xbase/memo_pack.h"
#include "xbase/table.h"
#include "xbase/table_files.h"

namespace xbase {

namespace {
constexpr int kLocCreate = 200;

// In the user's private temporary folder (never a folder others can write to), under a
// name no one can have taken first: each file is created with O_EXCL.
std::string TempBase() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  return platform::GetTempPath() + "xbtmp" + std::to_string(::getpid()) + "_" +
         std::to_string(counter++) + "_" + std::to_string(rd() & 0xFFFFFF);
}

bool PathExists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

}  // namespace

Table* Context::Create(const std::string& path, const FieldList& fields, const TagList& tags,
                       int* result) {
  auto fail = [&](int rc) -> Table* {
    if (result) *result = rc;
    return nullptr;
  };
  DbfHeader header;
  int recordLength = 0;
  if (std::string why = LayoutFields(fields, header.fields, recordLength); !why.empty())
    return fail(Raise(kErrFieldName, kLocCreate, path, why));
  header.recordLength = std::uint16_t(recordLength);
  bool hasMemo = false;
  for (const DbfField& f : header.fields)
    hasMemo |= f.info.type == kTypeMemo || f.info.type == kTypeBinaryMemo;
  header.flags = BYTE((hasMemo ? kDbfFlagHasMemo : 0) | (tags.empty() ? 0 : kDbfFlagHasIndex));
  {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    header.updated[0] = BYTE(std::min(tm.tm_year, 255));
    header.updated[1] = BYTE(tm.tm_mon + 1);
    header.updated[2] = BYTE(tm.tm_mday);
  }
  std::string block = BuildHeaderBlock(header);
  block.push_back(kDbfEndMarker);

  const bool temporary = path.empty();
  std::string base, finalBase;
  PosixFile dbf;
  if (temporary) {
    for (int tries = 0; tries < 100 && !dbf.IsOpen(); ++tries) {
      base = TempBase();
      if (dbf.Open(base + ".dbf", O_RDWR | O_CREAT | O_EXCL, 0600) != 0 && errno != EEXIST) break;
    }
    if (!dbf.IsOpen()) return fail(Raise(kErrCreate, kLocCreate, base, std::strerror(errno)));
  } else {
    finalBase = TableBase(path);
    RemoveStagingLeftovers(finalBase);
    // A memo or index file without its records file is what a creation cut short before
    // this one placed its files left: no table, nothing the safety setting guards.
    const bool tableThere = PathExists(finalBase + ".dbf");
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
      const std::string p = finalBase + ext;
      if (!PathExists(p)) continue;
      if (settings.safety && tableThere) return fail(Raise(kErrExists, kLocCreate, p));
      if (::unlink(p.c_str()) != 0)
        return fail(Raise(kErrRemove, kLocCreate, p, std::strerror(errno)));
    }
    // A memo compression's redo file left by a table once of this name belongs to files
    // that are gone: replayed over the new memo file it would ruin it.
    const std::string redo = MemoPackRedoPath(finalBase + ".fpt");
    if (PathExists(redo) && ::unlink(redo.c_str()) != 0)
      return fail(Raise(kErrRemove, kLocCreate, redo, std::strerror(errno)));
    // The files are made whole under names of their own beside the table's, and take the
    // table's names only then: a creation cut short at any moment (a kill, a full disk)
    // never leaves a table whose header, memo file or index is half made.
    base = StagingBase(finalBase);
    if (dbf.Open(base + ".dbf", O_RDWR | O_CREAT | O_EXCL) != 0)
      return fail(Raise(kErrCreate, kLocCreate, base + ".dbf", std::strerror(errno)));
  }
  const std::string dbfPath = base + ".dbf", fptPath = base + ".fpt", cdxPath = base + ".cdx";
  auto cleanUp = [&] {
    dbf.Close();
    ::unlink(dbfPath.c_str());
    ::unlink(fptPath.c_str());
    ::unlink(cdxPath.c_str());
  };
  if (!dbf.WriteAt(block.data(), block.size(), 0)) {
    const int err = errno;
    cleanUp();
    return fail(
        Raise(IsNoRoom(err) ? kErrNoRoom : kErrWrite, kLocCreate, dbfPath, std::strerror(err)));
  }
  dbf.Close();
  if (hasMemo) {
    int blockSize = settings.memoBlockSize;
    if (blockSize < 32 || blockSize > 65535) blockSize = 512;
    // Any file of that name was refused or removed above: one there now is not ours.
    if (const int err = MemoFile::Create(fptPath, blockSize, true)) {
      cleanUp();
      return fail(
          Raise(IsNoRoom(err) ? kErrNoRoom : kErrCreate, kLocCreate, fptPath, std::strerror(err)));
    }
  }

  // The new files are ours alone: opened exclusively and writable whatever the context
  // says. A temporary table's names are then removed, so nothing is left behind however the
  // process ends.
  const Settings saved = settings;
  settings.sharing = Sharing::kExclusive;
  settings.readOnly = false;
  settings.autoOpenIndex = false;
  int rc = 0;
  Table* table = Open(dbfPath, &rc);
  settings = saved;
  if (!table) {
    cleanUp();
    return fail(rc);
  }
  if (!tags.empty()) {
    if (const int irc = table->CreateIndex(tags); irc != 0) {
      Close(table);
      cleanUp();
      return fail(irc);
    }
  }
  if (temporary) {
    table->temporary_ = true;
    ::unlink(dbfPath.c_str());
    ::unlink(fptPath.c_str());
    ::unlink(cdxPath.c_str());
    // Opened exclusively and writable as a temporary table is, whatever was asked.
    if (result) *result = kSuccess;
    return table;
  }
  if (const int crc = Close(table); crc != 0) {
    cleanUp();
    return fail(crc);
  }
  // The companions first, the records file last: the table exists once it is whole.
  std::vector<std::string> placed;
  for (const char* ext : {".fpt", ".cdx", ".dbf"}) {
    const std::string from = base + ext, to = finalBase + ext;
    if (!PathExists(from)) continue;
    if (const int err = PlaceFile(from, to)) {
      for (const std::string& p : placed) ::unlink(p.c_str());
      cleanUp();
      return fail(
          Raise(err == EEXIST ? kErrExists : kErrRename, kLocCreate, to, std::strerror(err)));
    }
    placed.push_back(to);
  }
  settings.autoOpenIndex = true;
  table = Open(finalBase + ".dbf", &rc);
  settings = saved;
  if (!table) return fail(rc);
  if (result) *result = kSuccess;
  return table;
}

}  // namespace xbase
