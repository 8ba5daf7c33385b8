#include "maintenance/convert/previous_catalog_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "catalog/services/asset_interface.h"
#include "catalog/services/category_interface.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/temp_tables.h"
#include "foundation/util/code_page.h"
#include "resources/strings.h"
#include "xbase/context.h"
#include "xbase/field.h"
#include "xbase/index.h"
#include "xbase/table.h"

namespace maintenance::convert {
namespace {

using catalog::kDbEngineError;
using catalog::kDbNoCatalog;
using catalog::kDbNotFound;
using catalog::kDbNotOpen;
using catalog::kDbOk;

constexpr size_t kSegment = 9;
const std::string kEmptySegment(kSegment, '0');

std::string Trim(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string WithoutLeadingZeros(const std::string& number) {
  const size_t first = number.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : number.substr(first);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string Value(xbase::Table* t, const char* column) {
  const xbase::Field* f = t->GetField(column);
  return f ? Trim(f->AsString()) : std::string();
}

// The segments of a composite key up to its first empty one: the own number is the last,
// the parent's key the ones before it. Empty when the first segment names no category.
std::vector<std::string> Segments(const std::string& key) {
  std::vector<std::string> out;
  for (size_t at = 0; at + kSegment <= key.size(); at += kSegment) {
    const std::string segment = key.substr(at, kSegment);
    if (segment == kEmptySegment) break;
    out.push_back(segment);
  }
  return out;
}

bool ValidNumber(const std::string& text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

struct PreviousCatalogReader::Tables {
  std::map<std::string, std::string> paths;  // path number -> path
  struct File {
    std::string pathNumber, name, number;
  };
  std::vector<File> files;
  std::map<std::string, std::string> names;                     // category number -> name
  std::vector<std::pair<std::string, std::string>> categories;  // (composite key, number)
  std::multimap<std::string, std::string> memberships;          // file number -> category no.
  std::map<std::string, std::string> dates;                     // file number -> DDATE
};

PreviousCatalogReader::PreviousCatalogReader(const catalog::ConversionJobArgs& args)
    : args_(args), params_(ConversionParams::From(args.params)), folder_(args.secondSourcePath) {
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
}

PreviousCatalogReader::~PreviousCatalogReader() = default;

int PreviousCatalogReader::Run() {
  catalog::CDBAssetPathTempTable registry(args_.core);
  int rc = args_.core ? registry.Create() : kDbNotOpen;
  if (rc == kDbOk) {
    // Stage 1: the store, each new file asset recorded under its full path.
    CatalogConverter store(args_, &registry);
    rc = store.Run();
  }
  Tables tables;
  if (rc == kDbOk) rc = Open(tables);
  if (rc == kDbOk) {
    PostConversionMessage(args_.queue, resources::LoadString(kTextConvertingExtended), 0, 50);
    rc = ImportCategories(tables);
    if (rc == kDbOk)
      rc = LinkFiles(tables, registry);
    else if (rc == kDbNotFound)
      rc = kDbOk;  // no categories: nothing to link
  }
  registry.Close();
  if (args_.queue) {
    if (rc == kDbOk && args_.lines)
      args_.lines->PostDone(args_.queue, std::string());
    else
      args_.queue->Insert(nullptr, rc == kDbOk ? catalog::kQueryStatusDone : rc, 100);
  }
  return rc;
}

int PreviousCatalogReader::Open(Tables& tables) {
  struct stat st {};
  if (::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDbNoCatalog;
  xbase::Context ctx;
  ctx.settings.readOnly = true;
  auto open = [&](const char* name) {
    int rc = 0;
    xbase::Table* t = ctx.Open(folder_ + name, &rc);
    ctx.ClearError();
    return t;
  };
  // Every table read whole in record order; the memberships through the tag on the file
  // number, whose column the tag names.
  auto walk = [](xbase::Table* t, auto each) {
    for (int rc = t->Top();; rc = t->Skip()) {
      if (rc == xbase::kEof) return kDbOk;
      if (rc != 0) return kDbEngineError;
      if (!t->Deleted()) each();
    }
  };
  int rc = kDbOk;
  ctx.settings.autoOpenIndex = false;
  if (xbase::Table* t = open("PATHID.DBP")) {
    rc = walk(t, [&] {
      tables.paths[WithoutLeadingZeros(Value(t, "PPATHID"))] =
          foundation::ToUtf8From(Value(t, "PPATHNAME"), kOldCatalogCodePage);
    });
  } else {
    return kDbEngineError;
  }
  if (xbase::Table* t = open("FILEID.DBD"); t && rc == kDbOk) {
    rc = walk(t, [&] {
      tables.files.push_back({WithoutLeadingZeros(Value(t, "FPATHID")),
                              foundation::ToUtf8From(Value(t, "FFILENAME"), kOldCatalogCodePage),
                              Value(t, "FFILEID")});
    });
  } else {
    return kDbEngineError;
  }
  if (xbase::Table* t = open("CATID.DB1"); t && rc == kDbOk) {
    rc = walk(t, [&] {
      tables.names[WithoutLeadingZeros(Value(t, "CCATID"))] =
          foundation::ToUtf8From(Value(t, "CCATNAME"), kOldCatalogCodePage);
    });
  } else {
    return kDbEngineError;
  }
  if (xbase::Table* t = open("CATPATH.DB2"); t && rc == kDbOk) {
    rc = walk(t, [&] { tables.categories.push_back({Value(t, "CCATCOMP"), Value(t, "CCATPID")}); });
  } else {
    return kDbEngineError;
  }
  ctx.settings.autoOpenIndex = true;
  if (xbase::Table* t = open("CATFILE.DB3"); t && rc == kDbOk) {
    const xbase::Tag* tag = t->GetTag("CCATTAGFC");
    const std::string column = tag ? Trim(tag->Info().expression) : std::string();
    if (column.empty() || !t->GetField(column)) return kDbEngineError;
    rc = walk(t, [&] { tables.memberships.emplace(Value(t, column.c_str()), Value(t, "C1T")); });
  } else {
    return kDbEngineError;
  }
  ctx.settings.autoOpenIndex = false;
  if (xbase::Table* t = open("TIMELINE.DBT"); t && rc == kDbOk) {
    rc = walk(t, [&] {
      if (Value(t, "DSFLD") == "1") tables.dates.emplace(Value(t, "DFILEID"), Value(t, "DDATE"));
    });
  } else {
    return kDbEngineError;
  }
  return rc;
}

int PreviousCatalogReader::ImportCategories(const Tables& tables) {
  catalog::CDBCategoryInterface* categories = args_.core->GetCategoryInterface();
  if (!categories) return kDbNotOpen;
  std::int64_t top = 0;
  int rc = categories->GetCategoryIDByRootID(params_.categoryRoot, &top);
  catalog::CDBCategoryRec topInfo;
  if (rc == kDbOk) rc = categories->GetCategoryInfo(top, &topInfo);
  if (rc != kDbOk) return rc;
  if (tables.categories.empty()) return kDbNotFound;
  catalog::CDBCategoryRec base;
  base.rootId = params_.categoryRoot;
  base.name = kPreviousCategoriesName;
  rc = categories->AddCategory(top, 0, &base);
  if (rc != kDbOk) return rc;
  // Parents before children: a key with fewer segments first, whatever the record order.
  std::vector<std::pair<std::vector<std::string>, std::string>> ordered;
  for (const auto& [key, number] : tables.categories) {
    std::vector<std::string> segments = Segments(key);
    if (!segments.empty()) ordered.push_back({std::move(segments), number});
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
  for (const auto& [segments, number] : ordered) {
    const auto name = tables.names.find(WithoutLeadingZeros(segments.back()));
    if (name == tables.names.end()) return kDbEngineError;
    std::string key, parentKey;
    for (size_t i = 0; i < segments.size(); ++i) {
      if (i + 1 == segments.size()) parentKey = key;
      key += segments[i];
    }
    std::int64_t parent = base.id;
    if (segments.size() > 1) {
      const auto found = byKey_.find(parentKey);
      // A parent never imported leaves its children out: the category service takes no
      // category without a parent.
      if (found == byKey_.end()) continue;
      parent = found->second;
    }
    catalog::CDBCategoryRec category;
    category.rootId = params_.categoryRoot;
    category.name = name->second;
    rc = categories->AddCategory(parent, 0, &category);
    if (rc != kDbOk) return rc;
    byKey_[key] = category.id;
    if (ValidNumber(number)) byNumber_[std::strtoll(number.c_str(), nullptr, 10)] = category.id;
  }
  return kDbOk;
}

int PreviousCatalogReader::LinkFiles(const Tables& tables,
                                     catalog::CDBAssetPathTempTable& registry) {
  catalog::CDBCategoryInterface* categories = args_.core->GetCategoryInterface();
  if (!categories) return kDbNotOpen;
  std::int64_t counter = 0;
  const auto files = static_cast<std::int64_t>(tables.files.size());
  for (const Tables::File& file : tables.files) {
    const auto path = tables.paths.find(file.pathNumber);
    if (path == tables.paths.end()) continue;
    // A mapped network drive of the old system has no universal name here: the path is
    // taken as it stands, as the store's volumes were.
    std::int64_t assetId = 0;
    int rc = registry.FindByPath(Upper(path->second + file.name), assetId);
    if (rc == kDbNotFound) continue;
    if (rc != kDbOk) return rc;
    rc = CopyDate(tables, assetId, file.number);
    if (rc != kDbOk) return rc;
    const auto [first, last] = tables.memberships.equal_range(file.number);
    for (auto m = first; m != last; ++m) {
      if (!ValidNumber(m->second)) continue;
      const auto category = byNumber_.find(std::strtoll(m->second.c_str(), nullptr, 10));
      if (category == byNumber_.end()) continue;
      rc = categories->AddAssetsToCategory(category->second, &assetId, 1);
      if (rc != kDbOk) return rc;
    }
    counter += 50;
    PostStage2(counter, files);
  }
  return kDbOk;
}

void PreviousCatalogReader::PostStage2(std::int64_t counter, std::int64_t files) {
  if (!args_.queue || files == 0) return;
  PostConversionMessage(args_.queue, std::string(), 0,
                        static_cast<int>(std::min<std::int64_t>(100, 50 + counter / files)));
}

int PreviousCatalogReader::CopyDate(const Tables& tables, std::int64_t assetId,
                                    const std::string& fileNumber) {
  const auto date = tables.dates.find(fileNumber);
  if (date == tables.dates.end()) return kDbOk;
  // DDATE: year, month, day, hour, then minute and second after separators.
  const std::string& d = date->second;
  auto at = [&](size_t from, size_t count) {
    const std::string part = d.size() >= from + count ? d.substr(from, count) : std::string();
    return ValidNumber(part) ? std::atoi(part.c_str()) : -1;
  };
  SYSTEMTIME st{};
  const int year = at(0, 4), month = at(4, 2), day = at(6, 2);
  const int hour = at(8, 2), minute = at(11, 2), second = at(14, 2);
  catalog::CDBAssetRec rec;
  if (year < 1 || month < 1 || day < 1) return kDbOk;
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(std::max(hour, 0));
  st.wMinute = static_cast<WORD>(std::max(minute, 0));
  st.wSecond = static_cast<WORD>(std::max(second, 0));
  // A date the calendar does not hold is no date of the file.
  if (!rec.exifDate.FromSystemTime(st)) return kDbOk;
  catalog::CDBAssetInterface* assets = args_.core->GetAssetInterface();
  if (!assets) return kDbNotOpen;
  rec.id = assetId;
  rec.changedMask = catalog::kAssetMaskExifDate;
  rec.columnMask = catalog::kAssetMaskExifDate;
  int missing = 0;
  const int rc = assets->UpdateAssets(&rec, 1, &missing, false);
  if (rc != kDbOk) return rc;
  return missing > 0 ? kDbNotFound : kDbOk;
}

}  // namespace maintenance::convert
