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
  // std::tolower takes an unsigned char value or EOF, and a plain char above 0x7F may be negative,
  // so the cast has to stay.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads a fixed-width field that need not end in a NUL: strnlen stops at the width. With width 8,
// "JPEG2000" gives all eight characters, and "JPG" followed by a NUL gives three.
std::string FixedText(const char* text, size_t width) {
  return std::string(text, strnlen(text, width));
}

// Both sides are folded, so names that differ only in case count as equal and a stable sort leaves
// them in the order they came in.
bool LessNoCase(const std::string& a, const std::string& b) {
  return platform::FoldCase(a) < platform::FoldCase(b);
}

// Password callback for the trial open in FindArchiveHandler. It reports a cancelled entry at
// once, so asking whether a file can be opened raises no question from the host.
int32_t NoPassword(void*, uint32_t, const char*, uint32_t, char*) {
  return AMP_ERR_CANCELLED;
}

}  // namespace

namespace {

bool Enabled(const PlugIn* p) {
  return (p->flags & PlugIn::kEnabled) != 0;
}

}  // namespace

// Walks the plug-ins in priority order and the entries of one plug-in by index; the first accepted
// match wins. With no match the result is a default FoundEntry, so callers may rely on a null
// plugIn, a null info and index -1 together.
PlugInManager::FoundEntry PlugInManager::FindEntry(int kind, const EntryMatch& match, Among among,
                                                   const std::function<bool(PlugIn&)>& accept) {
  PlugInTable table;
  Copy(kind, table);
  for (PlugIn* p : table) {
    if (among == Among::kEnabled && !Enabled(p)) continue;
    std::shared_ptr<const PlugInInfo> info = p->Info();
    if (!info) continue;
    for (size_t i = 0; i < info->EntryCount(); ++i) {
      if (!match(*info, i)) continue;
      // A refusal concerns the plug-in, not the entry: break leaves the entry loop, so accept runs
      // at most once for a plug-in even when several of its entries match.
      if (accept && !accept(*p)) break;
      return FoundEntry{p, std::move(info), int(i)};
    }
  }
  return {};
}

// Tries decoders by really opening the file, in up to three rounds: the preferred one, those that
// list the extension, then the remaining enabled ones. All rounds share one candidate list, and
// start marks where the current round begins. Take photo.jpg, no preferred decoder and a table A
// (png), B (jpg), C (gif): round two tries B from index 0; if B fails, the list becomes B, A, C
// and round three tries A and C from index 1.
ID_PlugIn* PlugInManager::FindDecoderForFile(const IDP_OpenRequestS* request, ID_PlugIn* preferred,
                                             IDP_HIMAGE* handle, bool noFallback) {
  // Cleared first, so the caller finds null on every path that opens nothing.
  if (handle) *handle = nullptr;
  const std::string extension =
      request && request->name ? ExtensionOf(request->name) : std::string();
  std::vector<ID_PlugIn*> candidates;
  if (preferred) candidates.push_back(preferred);

  auto tryFrom = [&](size_t start) -> ID_PlugIn* {
    for (size_t i = start; i < candidates.size(); ++i) {
      IDP_HIMAGE opened = nullptr;
      if (candidates[i]->OpenImage(request, &opened) != 0) continue;
      // With a handle pointer the image stays open and passes to the caller, who has to close it.
      // Without one the call merely asks which decoder fits, so the image is closed here or it
      // would leak.
      if (handle)
        *handle = opened;
      else
        candidates[i]->CloseImage(opened);
      return candidates[i];
    }
    return nullptr;
  };

  if (ID_PlugIn* found = tryFrom(0)) return found;
  // The table is copied after the preferred decoder has failed, so a hit there costs no copy and
  // no sort.
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  size_t start = candidates.size();
  // A name without an extension can't select by format, so it goes straight on to the last round,
  // unless noFallback ends the search.
  if (!extension.empty()) {
    for (PlugIn* p : decoders) {
      const std::shared_ptr<const PlugInInfo> info = p->Info();
      if (!Enabled(p) || !info) continue;
      const auto& formats = info->formats;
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
    // The last round goes by what a decoder can open, not by what it lists, so it needs the
    // required entry points but no information record. The std::find keeps out decoders an earlier
    // round has already tried.
    if ((p->flags & PlugIn::kEnabled) && p->HasRequiredEntries() &&
        std::find(candidates.begin(), candidates.end(), d) == candidates.end())
      candidates.push_back(d);
  }
  return tryFrom(start);
}

// index receives the position of the format within that decoder's own formats, not within the
// table, or -1 when nothing is found. It may be null.
ID_PlugIn* PlugInManager::FindDecoderByExtension(const std::string& extension, int* index) {
  const FoundEntry found = FindEntry(kDecoder, [&](const PlugInInfo& info, size_t i) {
    return info.formats[i].ListsExtension(extension);
  });
  if (index) *index = found.index;
  return static_cast<ID_PlugIn*>(found.plugIn);
}

ID_PlugIn* PlugInManager::FindDecoderByFormat(uint32_t formatId, int* index) {
  const FoundEntry found = FindEntry(kDecoder, [&](const PlugInInfo& info, size_t i) {
    return info.formats[i].formatId == formatId;
  });
  if (index) *index = found.index;
  return static_cast<ID_PlugIn*>(found.plugIn);
}

bool PlugInManager::IsDecoderExtension(const std::string& extension) {
  return FindDecoderByExtension(extension, nullptr) != nullptr;
}

bool PlugInManager::IsDecoderFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return !extension.empty() && IsDecoderExtension(extension);
}

uint32_t PlugInManager::GetDecoderFormatForExtension(const std::string& extension) {
  const FoundEntry found = FindEntry(kDecoder, [&](const PlugInInfo& info, size_t i) {
    return info.formats[i].ListsExtension(extension);
  });
  return found.info ? found.info->formats[size_t(found.index)].formatId : PI_FORMAT_UNKNOWN;
}

uint32_t PlugInManager::GetDecoderFormatForFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return extension.empty() ? PI_FORMAT_UNKNOWN : GetDecoderFormatForExtension(extension);
}

namespace {

// The id is captured by value because the returned predicate is used after this function has
// returned.
PlugInManager::EntryMatch DecoderFormat(uint32_t formatId) {
  return
      [formatId](const PlugInInfo& info, size_t i) { return info.formats[i].formatId == formatId; };
}

}  // namespace

int64_t PlugInManager::GetDecoderFormatColor(uint32_t formatId) {
  const FoundEntry found = FindEntry(kDecoder, DecoderFormat(formatId));
  return found.info ? int64_t(found.info->formats[size_t(found.index)].typeColor) : -1;
}

// out is left untouched when no enabled decoder has the format. Otherwise it gets the 40-byte
// description field or the 8-byte short name.
bool PlugInManager::GetDecoderFormatName(std::string& out, uint32_t formatId, bool description) {
  const FoundEntry found = FindEntry(kDecoder, DecoderFormat(formatId));
  if (!found.info) return false;
  const FormatEntry& f = found.info->formats[size_t(found.index)];
  out = description ? FixedText(f.description, 40) : FixedText(f.shortName, 8);
  return true;
}

namespace {

// The information of every enabled plug-in of a table, held while its entries are read.
std::vector<std::shared_ptr<const PlugInInfo>> EnabledInfos(const PlugInTable& table) {
  std::vector<std::shared_ptr<const PlugInInfo>> infos;
  for (PlugIn* p : table)
    if (Enabled(p))
      if (std::shared_ptr<const PlugInInfo> info = p->Info()) infos.push_back(std::move(info));
  return infos;
}

// Every entry of every usable decoder, by short name without regard to case.
std::vector<const FormatEntry*> SortedDecoderEntries(
    const std::vector<std::shared_ptr<const PlugInInfo>>& infos) {
  // The pointers reach into the formats vectors owned by infos, so the caller must keep infos
  // alive for as long as it uses the result.
  std::vector<const FormatEntry*> entries;
  for (const auto& info : infos)
    for (const FormatEntry& f : info->formats) entries.push_back(&f);
  // Stability matters: entries with the same short name keep the priority order of their decoders.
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
  // The guard is needed because back() on an empty string is undefined; entries without extensions
  // give an empty run. For jpg and jpeg with ';' and ')' the run "*.jpg;*.jpeg;" becomes
  // "*.jpg;*.jpeg)".
  if (!run.empty()) run.back() = last;
  return run;
}

}  // namespace

size_t PlugInManager::BuildOpenFilter(std::string& out, bool perFormat) {
  out.clear();
  PlugInTable decoders;
  GetDecoderPlugIns(decoders);
  const auto infos = EnabledInfos(decoders);
  const std::vector<const FormatEntry*> entries = SortedDecoderEntries(infos);
  if (!perFormat) {
    std::string title = PlugInString(kStringAllImageFiles);
    // The title is cut at 79 bytes, which makes 80 with its NUL.
    if (title.size() > 79) title.resize(79);
    out = title + '\0';
    if (!entries.empty()) out += Patterns(entries, ';', '\0');
    return out.size();
  }
  // Here the text holds a single NUL while the count is 0, so a caller has to go by the returned
  // count and not by out.size() to see that there are no formats.
  if (entries.empty()) {
    out.assign(1, '\0');
    return 0;
  }
  for (const FormatEntry* f : entries) {
    std::string patterns = Patterns({f}, ';', ')');
    // A format without extensions gives an empty run, and the parenthesis opened below still needs
    // its closing one.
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
  const auto infos = EnabledInfos(decoders);
  const std::vector<const FormatEntry*> entries = SortedDecoderEntries(infos);
  std::vector<std::string> filters;
  if (!perFormat) {
    // The run ends in a blank that is popped again, since the closing parenthesis follows
    // directly. With no entries there is nothing to pop, and the one filter reads "title ()".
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

namespace {

PlugInManager::EntryMatch EncoderFormat(uint32_t formatId) {
  return
      [formatId](const PlugInInfo& info, size_t i) { return info.Encoder(i).formatId == formatId; };
}

// Passed to FindEntry as accept, so it runs after an entry has matched; encoders that don't match
// are not loaded by the search.
bool Loads(PlugIn& p) {
  return p.Load() == 0;  // an encoder that does not load is passed over
}

}  // namespace

IE_PlugIn* PlugInManager::FindEncoderById(uint32_t formatId, int* index) {
  const FoundEntry found = FindEntry(kEncoder, EncoderFormat(formatId), Among::kEnabled, Loads);
  if (index) *index = found.index;
  return static_cast<IE_PlugIn*>(found.plugIn);
}

IE_PlugIn* PlugInManager::FindEncoderByExtension(const std::string& extension, int* index) {
  // Disabled encoders are found too: their wrappers refuse them later. Extensions compare
  // without case, as file names carry them ("photo.JPG").
  const FoundEntry found = FindEntry(
      kEncoder,
      [&](const PlugInInfo& info, size_t i) {
        // An encoder record is compared by its one default extension: "JPG" finds an encoder whose
        // default is "jpg", but "jpeg" does not.
        return platform::EqualsNoCase(FixedText(info.Encoder(i).defaultExtension, 12), extension);
      },
      Among::kAll, Loads);
  if (index) *index = found.index;
  return static_cast<IE_PlugIn*>(found.plugIn);
}

// Disabled encoders count too, and no accept is given, so the answer doesn't depend on whether the
// encoder can load. out is left unchanged when the format is unknown.
bool PlugInManager::GetEncoderExtension(uint32_t formatId, std::string* out) {
  if (!out) return false;
  const FoundEntry found = FindEntry(kEncoder, EncoderFormat(formatId), Among::kAll);
  if (!found.info) return false;
  *out = Lower(FixedText(found.info->Encoder(size_t(found.index)).defaultExtension, 12));
  return true;
}

namespace {

std::vector<const IEP_FormatInfoS*> SortedEncoderEntries(
    const std::vector<std::shared_ptr<const PlugInInfo>>& infos) {
  // As with the decoder entries, these pointers are good only while infos holds the records.
  std::vector<const IEP_FormatInfoS*> entries;
  for (const auto& info : infos)
    for (size_t i = 0; i < info->records.size(); ++i) entries.push_back(&info->Encoder(i));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IEP_FormatInfoS* a, const IEP_FormatInfoS* b) {
                     return LessNoCase(FixedText(a->shortName, 8), FixedText(b->shortName, 8));
                   });
  return entries;
}

}  // namespace

// Writes one pair of texts per enabled encoder record and returns the zero-based pair of the
// selected format. With pairs BMP, JPG and PNG, selecting the id of JPG returns 1. An id that
// isn't there returns 0, the same as the first pair.
int PlugInManager::BuildSaveFilter(std::string& out, uint32_t selected) {
  out.clear();
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  int chosen = 0;
  int pair = 0;
  const auto infos = EnabledInfos(encoders);
  for (const IEP_FormatInfoS* f : SortedEncoderEntries(infos)) {
    out += FixedText(f->shortName, 8) + " - " + FixedText(f->description, 40) + '\0';
    out += "*." + Lower(FixedText(f->defaultExtension, 12)) + '\0';
    if (f->formatId == selected) chosen = pair;
    ++pair;
  }
  // Ends the list after the last pair. The sized constructor is needed because appending the
  // literal "\0\0" would stop at its first NUL and add nothing.
  out += std::string(2, '\0');
  return chosen;
}

// Uses the same source and sort as BuildSaveFilter, so a pair index from there is also the
// position here, as long as the enabled encoders have not changed between the two calls.
std::vector<std::string> PlugInManager::SaveNameFilters() {
  PlugInTable encoders;
  GetEncoderPlugIns(encoders);
  std::vector<std::string> filters;
  const auto infos = EnabledInfos(encoders);
  for (const IEP_FormatInfoS* f : SortedEncoderEntries(infos))
    filters.push_back(FixedText(f->shortName, 8) + " - " + FixedText(f->description, 40) + " (*." +
                      Lower(FixedText(f->defaultExtension, 12)) + ")");
  return filters;
}

// ---------------------------------------------------------------------------------------
// Archive and camera lookups.

AM_PlugIn* PlugInManager::FindArchiveHandler(const char* name) {
  // A name with an extension is judged by the formats the plug-ins list, without opening the file.
  // A name without one is settled by a trial open.
  if (!name) return nullptr;
  const std::string extension = ExtensionOf(name);
  PlugInTable archives;
  GetArchivePlugIns(archives);
  for (PlugIn* p : archives) {
    const std::shared_ptr<const PlugInInfo> info = p->Info();
    if (!Enabled(p) || !info) continue;
    auto* archive = static_cast<AM_PlugIn*>(p);
    if (extension.empty()) {
      // A nameless extension: ask the plug-in whether it can open the file.
      AMP_OpenRequestS request{1, name, NoPassword, nullptr};
      AMP_HARCHIVE handle = nullptr;
      // Any non-zero result passes the file on to the next plug-in. After a successful trial the
      // handle is closed again, because the caller gets the plug-in and not an open archive.
      if (archive->OpenArchive(&request, &handle) != 0) continue;
      uint8_t zeroed[12] = {};
      archive->CloseArchive(handle, zeroed);
    } else {
      const auto& formats = info->formats;
      if (std::none_of(formats.begin(), formats.end(),
                       [&](const FormatEntry& f) { return f.ListsExtension(extension); }))
        continue;
    }
    // The first plug-in that fits settles the search: if its Load fails the result is null and the
    // later ones are not asked, unlike the encoder lookups, which go on.
    return archive->Load() == 0 ? archive : nullptr;
  }
  return nullptr;
}

bool PlugInManager::IsArchiveExtension(const std::string& extension) {
  return FindEntry(kArchive, [&](const PlugInInfo& info, size_t i) {
           return info.formats[i].ListsExtension(extension);
         }).plugIn != nullptr;
}

bool PlugInManager::IsArchiveFile(const std::string& fileName) {
  const std::string extension = ExtensionOf(fileName);
  return !extension.empty() && IsArchiveExtension(extension);
}

// Here an entry is a device record, so index tells the caller which of the plug-in's cameras
// carries the name, or -1 when none does.
DC_PlugIn* PlugInManager::FindCameraPlugIn(const std::string& name, int* index) {
  const FoundEntry found = FindEntry(kCamera, [&](const PlugInInfo& info, size_t i) {
    return platform::EqualsNoCase(FixedText(info.Camera(i).name, 40), name);
  });
  if (index) *index = found.index;
  return static_cast<DC_PlugIn*>(found.plugIn);
}

}  // namespace plugins
