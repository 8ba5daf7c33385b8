#include "xbase/restructure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "xbase/expr.h"
#include "xbase/file_io.h"
#include "xbase/table.h"
#include "xbase/table_files.h"

namespace xbase {

namespace {
constexpr int kLocRestructure = 800;
// The companions switch first, the records file last: a table whose ".dbf" is the new one
// has its new memo file and index already.
constexpr const char* kSwitchOrder[] = {".fpt", ".cdx", ".dbf"};
constexpr std::size_t kMarkerLimit = 4096;

std::atomic<ColumnChangeStepHook> g_stepHook{nullptr};

void Step(int step) {
  if (ColumnChangeStepHook hook = g_stepHook.load()) hook(step);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The marker of a column change under way, a hidden file beside the table: the name of the
// new files' base in the same folder, then the extensions the new table has.
std::string MarkerPath(const std::string& base) {
  const std::filesystem::path p(base);
  return (p.parent_path() / ("." + p.filename().string() + "~columns")).string();
}

struct Marker {
  std::string work;  // the new files' base, beside the table
  std::vector<std::string> extensions;
};

std::string Folder(const std::string& base) {
  const std::string folder = std::filesystem::path(base).parent_path().string();
  return folder.empty() ? std::string() : folder + "/";
}

// What a marker file holds; nullopt when it is not one this engine wrote for `base` (a new
// files' name outside the table's own hidden names, an unknown extension).
std::optional<Marker> ReadMarker(const std::string& path, const std::string& base) {
  PosixFile f;
  if (f.Open(path, O_RDONLY) != 0) return std::nullopt;
  std::string text(kMarkerLimit, '\0');
  const std::int64_t n = f.ReadSome(text.data(), text.size(), 0);
  if (n <= 0 || std::size_t(n) >= kMarkerLimit) return std::nullopt;
  text.resize(std::size_t(n));
  std::istringstream in(text);
  Marker m;
  std::string name, extensions;
  if (!std::getline(in, name) || !std::getline(in, extensions)) return std::nullopt;
  const std::string own = "." + std::filesystem::path(base).filename().string() + "~";
  if (name.rfind(own, 0) != 0 || name.find('/') != std::string::npos) return std::nullopt;
  m.work = Folder(base) + name;
  std::istringstream words(extensions);
  for (std::string ext; words >> ext;) {
    if (ext != ".dbf" && ext != ".fpt" && ext != ".cdx") return std::nullopt;
    m.extensions.push_back(ext);
  }
  return m;
}

// Places the marker whole (written under a name of its own, then renamed): a marker is
// either there complete or not at all. 0 or errno.
int WriteMarker(const std::string& base, const Marker& m) {
  std::string text = std::filesystem::path(m.work).filename().string() + "\n";
  for (const std::string& ext : m.extensions) text += ext + " ";
  text += "\n";
  const std::string temp = StagingBase(base) + ".columns";
  PosixFile f;
  if (f.Open(temp, O_WRONLY | O_CREAT | O_EXCL) != 0) return errno;
  int err = f.WriteAt(text.data(), text.size(), 0) && f.Sync() ? 0 : (errno ? errno : EIO);
  f.Close();
  if (err == 0 && ::rename(temp.c_str(), MarkerPath(base).c_str()) != 0) err = errno;
  if (err != 0) ::unlink(temp.c_str());
  if (err == 0 && !SyncParentDirectory(base)) err = errno ? errno : EIO;
  return err;
}

// The new files take the table's names, a file the new table has none of goes, then the
// marker goes. Each step done already (by this process before it died, or by another
// finishing at the same time) is passed over. 0 or errno.
int Switch(const std::string& base, const Marker& m) {
  int step = 2;
  for (const char* ext : kSwitchOrder) {
    const std::string from = m.work + ext, to = base + ext;
    const bool kept =
        std::find(m.extensions.begin(), m.extensions.end(), ext) != m.extensions.end();
    if (kept) {
      if (::rename(from.c_str(), to.c_str()) != 0 && errno != ENOENT) return errno;
    } else if (::unlink(to.c_str()) != 0 && errno != ENOENT) {
      return errno;
    }
    Step(step++);
  }
  if (!SyncParentDirectory(base)) return errno ? errno : EIO;
  if (::unlink(MarkerPath(base).c_str()) != 0 && errno != ENOENT) return errno;
  return 0;
}

// The new files made durable before the marker names them.
int SyncFiles(const std::string& work, const std::vector<std::string>& extensions) {
  for (const std::string& ext : extensions) {
    PosixFile f;
    if (f.Open(work + ext, O_RDONLY) != 0 || !f.Sync()) return errno ? errno : EIO;
  }
  return 0;
}

}  // namespace

void SetColumnChangeStepHook(ColumnChangeStepHook hook) {
  g_stepHook.store(hook);
}

int FinishColumnChange(const std::string& dbfPath) {
  const std::string base = TableBase(dbfPath);
  const std::string marker = MarkerPath(base);
  if (!Exists(marker)) return 0;
  const std::optional<Marker> m = ReadMarker(marker, base);
  if (!m) {
    // Not a marker of ours (it is always written whole): the table stands as it is.
    if (::unlink(marker.c_str()) != 0 && errno != ENOENT) return errno;
    return 0;
  }
  return Switch(base, *m);
}

int RestructureTable(Context& ctx, const std::string& path, const FieldList& fields) {
  const std::string base = TableBase(path);
  const Settings saved = ctx.settings;
  ctx.settings.sharing = Sharing::kExclusive;
  ctx.settings.readOnly = false;
  ctx.settings.safety = false;
  int rc = 0;
  // Opening finishes a change an earlier process left under way, so this one starts from
  // a whole table; what a change cut short before its marker left goes now.
  Table* src = ctx.Open(base, &rc);
  if (!src && rc == kNoOpen) {  // a damaged index: its tags are lost, the records are not
    ctx.settings.autoOpenIndex = false;
    src = ctx.Open(base, &rc);
  }
  if (!src) {
    ctx.settings = saved;
    return rc;
  }
  RemoveStagingLeftovers(base);
  const std::string work = StagingBase(base);
  const TagList tags = src->TagInfos();
  const std::int64_t nextAuto = src->NextAutoValue();
  ctx.settings.autoOpenIndex = false;
  Table* dst = ctx.Create(work, fields, {}, &rc);
  auto finish = [&](int result) {
    if (dst) ctx.Close(dst);
    if (src) ctx.Close(src);
    if (result != 0 && !Exists(MarkerPath(base)))
      for (const char* ext : kSwitchOrder) ::unlink((work + ext).c_str());
    ctx.settings = saved;
    return result;
  };
  if (!dst) return finish(rc);
  dst->SetAutoIncrement(false);
  std::vector<std::pair<Field*, Field*>> pairs;
  for (Field& f : dst->Fields())
    if (Field* from = src->GetField(f.Name())) pairs.emplace_back(from, &f);
  // An error stored on the context before this change is not this change's failure: only
  // the copy's own errors count (the stored one stays for its owner to read).
  const int earlier = ctx.Error();
  src->SelectTag("");
  int nav = src->Top();
  for (; nav == 0; nav = src->Skip()) {
    if ((rc = dst->AppendStart()) != 0) return finish(rc);
    dst->Blank();
    for (auto& [from, to] : pairs)
      if ((rc = to->AssignField(*from)) != 0) return finish(rc);
    if ((rc = dst->Append()) != 0)
      return finish(rc < 0 ? rc : ctx.Raise(kErrWrite, kLocRestructure, work));
    if (src->Deleted() && (rc = dst->Delete()) != 0) return finish(rc);
  }
  if (nav < 0) return finish(nav);
  if (earlier == 0 && ctx.Error() < 0) return finish(ctx.Error());
  if (nextAuto > 0 && (rc = dst->SetNextAutoValue(nextAuto)) != 0) return finish(rc);
  // The new index is built beside the new records, before anything takes the table's
  // names. Tags whose expressions name a dropped column are left out of it.
  TagList kept;
  {
    const int error = ctx.Error();
    ErrorHook hook = ctx.SwapErrorHook(nullptr);  // a tag that no longer fits is no error
    for (const TagInfo& tag : tags) {
      int erc = 0;
      auto key = Expr::Compile(*dst, tag.expression, &erc);
      auto filter = tag.filter.empty() ? nullptr : Expr::Compile(*dst, tag.filter, &erc);
      if (key && (tag.filter.empty() || filter)) kept.push_back(tag);
    }
    ctx.SwapErrorHook(std::move(hook));
    if (error == 0) ctx.ClearError();
  }
  if (!kept.empty() && (rc = dst->CreateIndex(kept)) != 0) return finish(rc);
  rc = ctx.Close(dst);
  dst = nullptr;
  if (rc != 0) return finish(rc);
  Marker marker{work, {}};
  for (const char* ext : kSwitchOrder)
    if (Exists(work + ext)) marker.extensions.push_back(ext);
  if (const int err = SyncFiles(work, marker.extensions))
    return finish(ctx.Raise(kErrWrite, kLocRestructure, work, std::strerror(err)));
  Step(0);
  if (const int err = WriteMarker(base, marker))
    return finish(ctx.Raise(kErrCreate, kLocRestructure, MarkerPath(base), std::strerror(err)));
  Step(1);
  // The old table stays open, held exclusively, until the new files have its names: another
  // handle that opens the old records file meanwhile is refused, and one that opens the new
  // one finds its companions already in place.
  if (const int err = Switch(base, marker))
    return finish(ctx.Raise(kErrRename, kLocRestructure, base, std::strerror(err)));
  return finish(kSuccess);
}

int Table::Restructure(const FieldList& fields) {
  if (temporary_)
    return Fail(kErrState, kLocRestructure, "a temporary table cannot change its columns");
  if (readOnly_) return Fail(kErrReadOnly, kLocRestructure);
  // The files are replaced: no other handle may have them open. Checked before this handle
  // lets go of the table, so a busy table is left exactly as it was; the hold ends as the
  // files close just below.
  bool sole = false;
  if (const int rc = TakeSole(sole)) return rc;
  const std::string path = dbfPath_;
  const std::string selected = selected_ ? selected_->Name() : std::string();
  const bool exclusive = exclusive_;
  if (const int rc = CloseFiles()) return rc;
  int rc = RestructureTable(*ctx_, path, fields);
  // This handle opens again in any case, with the sharing it had.
  const Settings saved = ctx_->settings;
  ctx_->settings.sharing = exclusive ? Sharing::kExclusive : Sharing::kShared;
  ctx_->settings.readOnly = false;
  columnsLife_.reset();  // expressions compiled on the old columns fail cleanly from now
  fields_.clear();
  hasMemo_ = false;
  const int orc = OpenFiles(path);
  ctx_->settings = saved;
  if (orc != 0) return rc != 0 ? rc : orc;
  SelectTag(selected);
  return rc;
}

int Table::AddFields(const FieldList& fields) {
  FieldList all = FieldInfos();
  all.insert(all.end(), fields.begin(), fields.end());
  return Restructure(all);
}

int Table::DropFields(const std::vector<std::string>& names) {
  FieldList kept;
  for (const FieldInfo& f : FieldInfos()) {
    bool drop = false;
    for (const std::string& n : names) {
      std::string upper = n;
      for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      drop |= upper == f.name;
    }
    if (!drop) kept.push_back(f);
  }
  return Restructure(kept);
}

int Table::AddTags(const TagList& tags) {
  TagList all = TagInfos();
  all.insert(all.end(), tags.begin(), tags.end());
  return CreateIndex(all);
}

}  // namespace xbase
