#include "xbase/restructure.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "xbase/expr.h"
#include "xbase/table.h"
#include "xbase/table_files.h"

namespace xbase {

namespace {
constexpr int kLocRestructure = 800;

}  // namespace

int RestructureTable(Context& ctx, const std::string& path, const FieldList& fields) {
  const std::string base = TableBase(path);
  const std::string work = base + ".restructure";
  const Settings saved = ctx.settings;
  ctx.settings.sharing = Sharing::kExclusive;
  ctx.settings.readOnly = false;
  ctx.settings.safety = false;
  int rc = 0;
  Table* src = ctx.Open(base, &rc);
  if (!src && rc == kNoOpen) {  // a damaged index: its tags are lost, the records are not
    ctx.settings.autoOpenIndex = false;
    src = ctx.Open(base, &rc);
  }
  if (!src) {
    ctx.settings = saved;
    return rc;
  }
  const TagList tags = src->TagInfos();
  const std::int64_t nextAuto = src->NextAutoValue();
  ctx.settings.autoOpenIndex = false;
  Table* dst = ctx.Create(work, fields, {}, &rc);
  auto finish = [&](int result) {
    if (src) ctx.Close(src);
    if (dst) ctx.Close(dst);
    if (result != 0)
      for (const char* ext : {".dbf", ".fpt", ".cdx"}) ::unlink((work + ext).c_str());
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
  ctx.Close(src);
  src = nullptr;
  const bool hasMemo = [&] {
    for (const FieldInfo& f : fields)
      if (f.type == kTypeMemo || f.type == kTypeBinaryMemo) return true;
    return false;
  }();
  if ((rc = ctx.Close(dst)) != 0) {
    dst = nullptr;
    return finish(rc);
  }
  dst = nullptr;
  // The new files take the old names; a memo file the new columns do not need goes.
  if (std::rename((work + ".dbf").c_str(), (base + ".dbf").c_str()) != 0)
    return finish(ctx.Raise(kErrRename, kLocRestructure, base + ".dbf", std::strerror(errno)));
  if (hasMemo) {
    if (std::rename((work + ".fpt").c_str(), (base + ".fpt").c_str()) != 0)
      return finish(ctx.Raise(kErrRename, kLocRestructure, base + ".fpt", std::strerror(errno)));
  } else {
    ::unlink((base + ".fpt").c_str());
  }
  ::unlink((base + ".cdx").c_str());
  if (tags.empty()) return finish(kSuccess);
  // Tags whose expressions name a dropped column are left out of the new index.
  Table* t = ctx.Open(base, &rc);
  if (!t) return finish(rc);
  TagList kept;
  const int error = ctx.Error();
  ErrorHook hook = ctx.SwapErrorHook(nullptr);  // a tag that no longer fits is no error
  for (const TagInfo& tag : tags) {
    int erc = 0;
    auto key = Expr::Compile(*t, tag.expression, &erc);
    auto filter = tag.filter.empty() ? nullptr : Expr::Compile(*t, tag.filter, &erc);
    if (key && (tag.filter.empty() || filter)) kept.push_back(tag);
  }
  ctx.SwapErrorHook(std::move(hook));
  if (error == 0) ctx.ClearError();
  rc = kept.empty() ? kSuccess : t->CreateIndex(kept);
  ctx.Close(t);
  return finish(rc);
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
