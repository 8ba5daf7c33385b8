// The manager's lookups: which decoder opens a file, which encoder writes a format, which
// archive or camera plug-in serves a file or device, and the open and save filter texts. All
// of them work on sorted copies of the kind tables and hold no table lock while they call
// into a plug-in.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/text_case.h"
#include "plugins/plugin_manager.h"
#include "plugins/plugin_strings.h"

namespace plugins {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FixedText(const char* text, size_t width) {
  return std::string(text, strnlen(text, width));
}

bool LessNoCase(const std::string& a, const std::string& b) {
  return platform::FoldCase(a) < platform::FoldCase(b);
}

int32_t NoPassword(void*, uint32_t, const char*, uint32_t, char*) {
  return AMP_ERR_CANCELLED;
}

}  // namespace

namespace {

bool Usable(const PlugIn* p) {
  return (p->flags & PlugIn::kEnabled) && p->info;
}

}  // namespace

ID_PlugIn* PlugInManager::FindDecoderForFile(const IDP_OpenRequestS* request, ID_PlugIn* preferred,
                                             IDP_HIMAGE* handle, bool noFallback) {
  if (handle) *handle = nullptr;
  const std::string extension =
      request && request->name ? ExtensionOf(request->name) : std::string();
  std::vector<ID_PlugIn*> candidates;
  if (preferred) candidates.push_back(preferred);

  auto tryFrom = [&](size_t start) -> ID_PlugIn* {
    for (size_t i = start; i < candidates.size(); ++i) {
      IDP_HIMAGE opened = nullptr;
      if (candidates[i]->OpenImage(request, &opened) != 0) continue;
      if (handle)
        *handle = opened;
      else
        candidates[i]->CloseImage(opened);
      return candidates[i];
    }
    return nullptr;
  };

  if (ID_PlugIn* found = tryFrom(0)) return found;
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  size_t start = candidates.size();
  if (!extension.empty()) {
    for (PlugIn* p : decoders) {
      if (!Usable(p)) continue;
      const auto& formats = p->info->formats;
      if (std::any_of(formats.begin(), formats.end(),
                      [&](const FormatEntry& f) { return f.ListsExtension(extension); }))
        candidates.push_back(static_cast<ID_PlugIn*>(p));
    }
    if (ID_PlugIn* found = tryFrom(start)) return found;
  }
  if (noFallback) return nullptr;
  start = candidates.size();
  for (PlugIn* p : decoders) {
    auto* d = static_cast<ID_PlugIn*>(p);
    if ((p->flags & PlugIn::kEnabled) && p->HasRequiredEntries() &&
        std::find(candidates.begin(), candidates.end(), d) == candidates.end())
      candidates.push_back(d);
  }
  return tryFrom(start);
}

ID_PlugIn* PlugInManager::FindDecoderByExtension(const std::string& extension, int* index) {
  if (index) *index = -1;
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  for (PlugIn* p : decoders) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->formats.size(); ++i) {
      if (!p->info->formats[i].ListsExtension(extension)) continue;
      if (index) *index = int(i);
      return static_cast<ID_PlugIn*>(p);
    }
  }
  return nullptr;
}

ID_PlugIn* PlugInManager::FindDecoderByFormat(uint32_t formatId, int* index) {
  if (index) *index = -1;
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  for (PlugIn* p : decoders) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->formats.size(); ++i) {
      if (p->info->formats[i].formatId != formatId) continue;
      if (index) *index = int(i);
      return static_cast<ID_PlugIn*>(p);
    }
  }
  return nullptr;
}

bool PlugInManager::IsDecoderExtension(const std::string& extension) {
  return FindDecoderByExtension(extension, nullptr) != nullptr;
}

bool PlugInManager::IsDecoderFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return !extension.empty() && IsDecoderExtension(extension);
}

uint32_t PlugInManager::GetDecoderFormatForExtension(const std::string& extension) {
  int index = -1;
  ID_PlugIn* d = FindDecoderByExtension(extension, &index);
  return d ? d->info->formats[size_t(index)].formatId : PI_FORMAT_UNKNOWN;
}

uint32_t PlugInManager::GetDecoderFormatForFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return extension.empty() ? PI_FORMAT_UNKNOWN : GetDecoderFormatForExtension(extension);
}

int64_t PlugInManager::GetDecoderFormatColor(uint32_t formatId) {
  int index = -1;
  ID_PlugIn* d = FindDecoderByFormat(formatId, &index);
  return d ? int64_t(d->info->formats[size_t(index)].typeColor) : -1;
}

bool PlugInManager::GetDecoderFormatName(std::string& out, uint32_t formatId, bool description) {
  int index = -1;
  ID_PlugIn* d = FindDecoderByFormat(formatId, &index);
  if (!d) return false;
  const FormatEntry& f = d->info->formats[size_t(index)];
  out = description ? FixedText(f.description, 40) : FixedText(f.shortName, 8);
  return true;
}

namespace {

// Every entry of every usable decoder, by short name without regard to case.
std::vector<const FormatEntry*> SortedDecoderEntries(const PlugInTable& decoders) {
  std::vector<const FormatEntry*> entries;
  for (PlugIn* p : decoders)
    if (Usable(p))
      for (const FormatEntry& f : p->info->formats) entries.push_back(&f);
  std::stable_sort(entries.begin(), entries.end(), [](const FormatEntry* a, const FormatEntry* b) {
    return LessNoCase(FixedText(a->shortName, 8), FixedText(b->shortName, 8));
  });
  return entries;
}

// "*.a;*.b;" for the extensions of the entries, with the last ';' replaced by `last`.
std::string Patterns(const std::vector<const FormatEntry*>& entries, char separator, char last) {
  std::string run;
  for (const FormatEntry* f : entries)
    for (const std::string& e : f->ExtensionList()) run += "*." + e + separator;
  if (!run.empty()) run.back() = last;
  return run;
}

}  // namespace

size_t PlugInManager::BuildOpenFilter(std::string& out, bool perFormat) {
  out.clear();
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  const std::vector<const FormatEntry*> entries = SortedDecoderEntries(decoders);
  if (!perFormat) {
    std::string title = PlugInString(kStringAllImageFiles);
    if (title.size() > 79) title.resize(79);
    out = title + '\0';
    if (!entries.empty()) out += Patterns(entries, ';', '\0');
    return out.size();
  }
  if (entries.empty()) {
    out.assign(1, '\0');
    return 0;
  }
  for (const FormatEntry* f : entries) {
    std::string patterns = Patterns({f}, ';', ')');
    if (patterns.empty()) patterns = ")";
    out += platform::FoldCase(FixedText(f->shortName, 8)) + " " + FixedText(f->description, 40) +
           " (" + patterns + '\0';
    out += Patterns({f}, ';', '\0');
    if (out.back() != '\0') out += '\0';
  }
  return out.size();
}

std::vector<std::string> PlugInManager::OpenNameFilters(bool perFormat) {
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  const std::vector<const FormatEntry*> entries = SortedDecoderEntries(decoders);
  std::vector<std::string> filters;
  if (!perFormat) {
    std::string patterns = Patterns(entries, ' ', ' ');
    if (!patterns.empty()) patterns.pop_back();
    filters.push_back(PlugInString(kStringAllImageFiles) + " (" + patterns + ")");
    return filters;
  }
  for (const FormatEntry* f : entries) {
    std::string patterns = Patterns({f}, ' ', ' ');
    if (!patterns.empty()) patterns.pop_back();
    filters.push_back(platform::FoldCase(FixedText(f->shortName, 8)) + " " +
                      FixedText(f->description, 40) + " (" + patterns + ")");
  }
  return filters;
}

// ---------------------------------------------------------------------------------------
// Encoder lookups.

IE_PlugIn* PlugInManager::FindEncoderById(uint32_t formatId, int* index) {
  if (index) *index = -1;
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  for (PlugIn* p : encoders) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      if (p->info->Encoder(i).formatId != formatId) continue;
      if (p->Load() != 0) break;  // an encoder that does not load is passed over
      if (index) *index = int(i);
      return static_cast<IE_PlugIn*>(p);
    }
  }
  return nullptr;
}

IE_PlugIn* PlugInManager::FindEncoderByExtension(const std::string& extension, int* index) {
  if (index) *index = -1;
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  for (PlugIn* p : encoders) {
    if (!p->info) continue;  // disabled encoders are found: their wrappers refuse them later
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      if (FixedText(p->info->Encoder(i).defaultExtension, 12) != extension) continue;
      if (p->Load() != 0) break;
      if (index) *index = int(i);
      return static_cast<IE_PlugIn*>(p);
    }
  }
  return nullptr;
}

bool PlugInManager::GetEncoderExtension(uint32_t formatId, std::string* out) {
  if (!out) return false;
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  for (PlugIn* p : encoders) {
    if (!p->info) continue;
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      const IEP_FormatInfoS& f = p->info->Encoder(i);
      if (f.formatId != formatId) continue;
      *out = Lower(FixedText(f.defaultExtension, 12));
      return true;
    }
  }
  return false;
}

namespace {

std::vector<const IEP_FormatInfoS*> SortedEncoderEntries(const PlugInTable& encoders) {
  std::vector<const IEP_FormatInfoS*> entries;
  for (PlugIn* p : encoders)
    if (Usable(p))
      for (size_t i = 0; i < p->info->records.size(); ++i) entries.push_back(&p->info->Encoder(i));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IEP_FormatInfoS* a, const IEP_FormatInfoS* b) {
                     return LessNoCase(FixedText(a->shortName, 8), FixedText(b->shortName, 8));
                   });
  return entries;
}

}  // namespace

int PlugInManager::BuildSaveFilter(std::string& out, uint32_t selected) {
  out.clear();
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  int chosen = 0;
  int pair = 0;
  for (const IEP_FormatInfoS* f : SortedEncoderEntries(encoders)) {
    out += FixedText(f->shortName, 8) + " - " + FixedText(f->description, 40) + '\0';
    out += "*." + Lower(FixedText(f->defaultExtension, 12)) + '\0';
    if (f->formatId == selected) chosen = pair;
    ++pair;
  }
  out += std::string(2, '\0');
  return chosen;
}

std::vector<std::string> PlugInManager::SaveNameFilters() {
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  std::vector<std::string> filters;
  for (const IEP_FormatInfoS* f : SortedEncoderEntries(encoders))
    filters.push_back(FixedText(f->shortName, 8) + " - " + FixedText(f->description, 40) + " (*." +
                      Lower(FixedText(f->defaultExtension, 12)) + ")");
  return filters;
}

// ---------------------------------------------------------------------------------------
// Archive and camera lookups.

AM_PlugIn* PlugInManager::FindArchiveHandler(const char* name) {
  if (!name) return nullptr;
  const std::string extension = ExtensionOf(name);
  PlugInTable archives;
  GetArchivePlugIns(archives);
  for (PlugIn* p : archives) {
    if (!Usable(p)) continue;
    auto* archive = static_cast<AM_PlugIn*>(p);
    if (extension.empty()) {
      // A nameless extension: ask the plug-in whether it can open the file.
      AMP_OpenRequestS request{1, name, NoPassword, nullptr};
      AMP_HARCHIVE handle = nullptr;
      if (archive->OpenArchive(&request, &handle) != 0) continue;
      uint8_t zeroed[12] = {};
      archive->CloseArchive(handle, zeroed);
    } else {
      const auto& formats = p->info->formats;
      if (std::none_of(formats.begin(), formats.end(),
                       [&](const FormatEntry& f) { return f.ListsExtension(extension); }))
        continue;
    }
    return archive->Load() == 0 ? archive : nullptr;
  }
  return nullptr;
}

bool PlugInManager::IsArchiveExtension(const std::string& extension) {
  PlugInTable archives;
  GetArchivePlugIns(archives);
  for (PlugIn* p : archives)
    if (Usable(p))
      for (const FormatEntry& f : p->info->formats)
        if (f.ListsExtension(extension)) return true;
  return false;
}

bool PlugInManager::IsArchiveFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return !extension.empty() && IsArchiveExtension(extension);
}

DC_PlugIn* PlugInManager::FindCameraPlugIn(const std::string& name, int* index) {
  if (index) *index = -1;
  PlugInTable cameras;
  GetCameraPlugIns(cameras);
  for (PlugIn* p : cameras) {
    if (!Usable(p)) continue;
    for (size_t i = 0; i < p->info->records.size(); ++i) {
      if (!platform::EqualsNoCase(FixedText(p->info->Camera(i).name, 40), name)) continue;
      if (index) *index = int(i);
      return static_cast<DC_PlugIn*>(p);
    }
  }
  return nullptr;
}

}  // namespace plugins
