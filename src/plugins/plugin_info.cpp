#include "plugins/plugin_info.h"

#include <algorithm>
#include <cstring>

#include "platform/text_case.h"

namespace plugins {
namespace {

// Offsets of the fixed record's fields as the plug-in interface lays them out.
struct PrefixLayout {
  size_t description;
  size_t iconIndex;
  size_t count;
};

PrefixLayout LayoutOf(int kind) {
  return kind == kPane ? PrefixLayout{12, 52, 56} : PrefixLayout{8, 48, 52};
}

int32_t ReadInt(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t v = 0;
  if (bytes.size() >= offset + 4) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// The length of a string list through the NUL of its final empty string.
size_t StringListLength(const char* list) {
  size_t n = 0;
  while (list[n] != '\0') n += std::strlen(list + n) + 1;
  return n + 1;
}

size_t EntrySize(int kind) {
  switch (kind) {
    case kCamera:
      return sizeof(DCP_FormatInfoS);
    case kEncoder:
      return sizeof(IEP_FormatInfoS);
    case kCommand:
      return sizeof(CXP_CommandS);
    default:
      return 0;
  }
}

FormatEntry CopyFormat(const IDP_FormatInfoS& f) {
  FormatEntry e;
  e.formatFlags = f.formatFlags;
  e.formatId = f.formatId;
  std::memcpy(e.description, f.description, sizeof e.description);
  std::memcpy(e.shortName, f.shortName, sizeof e.shortName);
  e.extensions.assign(f.extensions, StringListLength(f.extensions));
  std::memcpy(e.typeName, f.typeName, sizeof e.typeName);
  e.typeColor = f.typeColor;
  e.field72 = f.field72;
  e.text = std::string(f.text ? f.text : "");  // a null text becomes an empty one
  return e;
}

}  // namespace

std::vector<std::string> FormatEntry::ExtensionList() const {
  std::vector<std::string> list;
  size_t pos = 0;
  while (pos < extensions.size() && extensions[pos] != '\0') {
    const size_t end = extensions.find('\0', pos);
    list.push_back(extensions.substr(pos, end - pos));
    pos = end + 1;
  }
  return list;
}

bool FormatEntry::ListsExtension(const std::string& extension) const {
  // Read in place: this is asked for every file of a listing, which made a list of strings
  // per file and format.
  std::string_view rest(extensions);
  while (!rest.empty() && rest.front() != '\0') {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    if (platform::EqualsNoCase(rest.substr(0, end), extension)) return true;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return false;
}

size_t InfoPrefixSize(int kind) {
  return kind == kPane ? 60 : 56;
}

size_t PlugInInfo::EntryCount() const {
  return kind == kDecoder || kind == kArchive ? formats.size() : records.size();
}

std::string PlugInInfo::Description() const {
  const size_t at = LayoutOf(kind).description;
  if (prefix.size() < at + 40) return {};
  const char* text = reinterpret_cast<const char*>(prefix.data() + at);
  return std::string(text, strnlen(text, 40));
}

int32_t PlugInInfo::IconIndex() const {
  return ReadInt(prefix, LayoutOf(kind).iconIndex);
}
int32_t PlugInInfo::Count() const {
  return ReadInt(prefix, LayoutOf(kind).count);
}

const IEP_FormatInfoS& PlugInInfo::Encoder(size_t i) const {
  return *reinterpret_cast<const IEP_FormatInfoS*>(records.at(i).data());
}
const DCP_FormatInfoS& PlugInInfo::Camera(size_t i) const {
  return *reinterpret_cast<const DCP_FormatInfoS*>(records.at(i).data());
}
const CXP_CommandS& PlugInInfo::Command(size_t i) const {
  return *reinterpret_cast<const CXP_CommandS*>(records.at(i).data());
}

bool CopyInfo(int kind, const void* record, PlugInInfo& out) {
  out = PlugInInfo{};
  out.kind = kind;
  if (!record) return false;
  const auto* bytes = static_cast<const uint8_t*>(record);
  out.prefix.assign(bytes, bytes + InfoPrefixSize(kind));
  const int32_t count = std::max(0, out.Count());
  if (kind == kPane) {
    const auto* info = static_cast<const PXP_PlugInInfoS*>(record);
    for (int32_t i = 0; i < count; ++i) {
      const auto* pane = static_cast<const uint8_t*>(info->panes ? info->panes[i] : nullptr);
      if (!pane) return false;
      uint32_t size = 0;
      std::memcpy(&size, pane, 4);
      if (size < 4 || size > 0xFFFF) return false;
      out.records.emplace_back(pane, pane + size);
    }
    return true;
  }
  const void* formats = static_cast<const PI_PlugInInfoS*>(record)->formats;
  if (count > 0 && !formats) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (kind == kDecoder || kind == kArchive) {
      const IDP_FormatInfoS& f = static_cast<const IDP_FormatInfoS*>(formats)[i];
      if (!f.extensions) return false;
      out.formats.push_back(CopyFormat(f));
    } else {
      const size_t size = EntrySize(kind);
      const auto* e = static_cast<const uint8_t*>(formats) + size * size_t(i);
      // A command record in its short form: only the first 236 bytes are the plug-in's, and
      // only those are read (the record may end there); the rest of the copy stays zero.
      const size_t valid =
          kind == kCommand && !(e[0] & CXP_COMMAND_LONG) ? CXP_COMMAND_SHORT_SIZE : size;
      std::vector<uint8_t> copy(size, 0);
      std::memcpy(copy.data(), e, valid);
      out.records.push_back(std::move(copy));
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------

void BlobWriter::Init(size_t capacity) {
  data_.clear();
  data_.reserve(capacity == 0 ? 1 : capacity);
}

bool BlobWriter::Append(const void* bytes, size_t n) {
  try {
    if (data_.capacity() - data_.size() < n)
      data_.reserve(std::max(data_.capacity() * 2, data_.capacity() + n));
    const auto* b = static_cast<const uint8_t*>(bytes);
    data_.insert(data_.end(), b, b + n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool BlobWriter::AppendString(const char* text) {
  return Append(text, std::strlen(text) + 1);
}

bool BlobWriter::AppendStringList(const std::string& list) {
  // A list without any text is written as its single ending NUL.
  const std::string whole = list.empty() ? std::string(1, '\0') : list;
  return Append(whole.data(), StringListLength(whole.c_str()));
}

bool BlobWriter::AppendChunk(const void* bytes, size_t n) {
  if (n > 0xFFFF) return false;
  const uint8_t length[2] = {uint8_t(n & 0xFF), uint8_t(n >> 8)};
  return Append(length, 2) && Append(bytes, n);
}

bool BlobReader::Read(void* destination, size_t n) {
  if (remaining() < n) return false;
  std::memcpy(destination, data_ + cursor_, n);
  cursor_ += n;
  return true;
}

bool BlobReader::Skip(size_t n) {
  if (remaining() < n) return false;
  cursor_ += n;
  return true;
}

uint16_t BlobReader::PeekLength() const {
  if (remaining() < 2) return 0;
  return uint16_t(data_[cursor_] | (data_[cursor_ + 1] << 8));
}

bool BlobReader::ReadChunk(void* destination, size_t capacity) {
  if (remaining() < 2) return false;
  const size_t length = PeekLength();
  if (remaining() - 2 < length) return false;
  std::memcpy(destination, data_ + cursor_ + 2, std::min(length, capacity));
  cursor_ += 2 + length;
  return true;
}

std::optional<std::string> BlobReader::ReadString() {
  const auto* start = data_ + cursor_;
  const void* nul = std::memchr(start, 0, remaining());
  if (!nul) return std::nullopt;
  const size_t length = size_t(static_cast<const uint8_t*>(nul) - start);
  cursor_ += length + 1;
  return std::string(reinterpret_cast<const char*>(start), length);
}

std::optional<std::string> BlobReader::ReadStringList() {
  size_t pos = cursor_;
  while (true) {
    if (pos >= size_) return std::nullopt;
    if (data_[pos] == 0) break;  // the empty string ends the list
    const void* nul = std::memchr(data_ + pos, 0, size_ - pos);
    if (!nul) return std::nullopt;
    pos = size_t(static_cast<const uint8_t*>(nul) - data_) + 1;
  }
  std::string list(reinterpret_cast<const char*>(data_ + cursor_), pos + 1 - cursor_);
  cursor_ = pos + 1;
  return list;
}

// ---------------------------------------------------------------------------------------

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

std::vector<uint8_t> EncodeFormat(const FormatEntry& f) {
  BlobWriter w;
  w.Init(256);
  uint8_t word[4];
  Put32(word, f.formatFlags);
  w.Append(word, 4);
  Put32(word, f.formatId);
  w.Append(word, 4);
  w.Append(f.description, 40);
  w.Append(f.shortName, 8);
  w.AppendStringList(f.extensions);
  w.Append(f.typeName, 8);
  Put32(word, f.typeColor);
  w.Append(word, 4);
  Put32(word, f.field72);
  w.Append(word, 4);
  w.AppendString(f.text ? f.text->c_str() : "");
  return w.data();
}

// Fields missing at the end of the chunk stay zero.
bool DecodeFormat(const uint8_t* chunk, size_t length, FormatEntry& f) {
  BlobReader r(chunk, length);
  uint8_t word[4];
  if (r.Read(word, 4))
    f.formatFlags = Get32(word);
  else
    return true;
  if (r.Read(word, 4))
    f.formatId = Get32(word);
  else
    return true;
  if (!r.Read(f.description, 40)) return true;
  if (!r.Read(f.shortName, 8)) return true;
  std::optional<std::string> list = r.ReadStringList();
  if (!list) return true;
  f.extensions = *list;
  if (!r.Read(f.typeName, 8)) return true;
  if (r.Read(word, 4))
    f.typeColor = Get32(word);
  else
    return true;
  if (r.Read(word, 4))
    f.field72 = Get32(word);
  else
    return true;
  std::optional<std::string> text = r.ReadString();
  if (text && !text->empty()) f.text = *text;  // an empty text reads back as null
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeCacheValue(const CacheHeader& h, const PlugInInfo* info) {
  BlobWriter w;
  w.Init(1024);
  uint8_t header[18];
  Put16(header, h.priority);
  Put16(header + 2, h.flags);
  Put32(header + 4, h.fileSize);
  Put32(header + 8, h.fileTimeLow);
  Put32(header + 12, h.fileTimeHigh);
  Put16(header + 16, h.version);
  w.AppendChunk(header, sizeof header);
  if (info) {
    w.AppendChunk(info->prefix.data(), info->prefix.size());
    if (info->kind == kDecoder || info->kind == kArchive) {
      for (const FormatEntry& f : info->formats) {
        const std::vector<uint8_t> entry = EncodeFormat(f);
        w.AppendChunk(entry.data(), entry.size());
      }
    } else {
      for (const auto& record : info->records) w.AppendChunk(record.data(), record.size());
    }
  }
  return w.data();
}

bool DecodeCacheHeader(BlobReader& reader, CacheHeader& h) {
  uint8_t header[18] = {};
  if (!reader.ReadChunk(header, sizeof header)) return false;  // a longer header: extra skipped
  h.priority = Get16(header);
  h.flags = Get16(header + 2);
  h.fileSize = Get32(header + 4);
  h.fileTimeLow = Get32(header + 8);
  h.fileTimeHigh = Get32(header + 12);
  h.version = Get16(header + 16);
  return true;
}

bool DecodeCacheInfo(BlobReader& reader, int kind, PlugInInfo& info) {
  info = PlugInInfo{};
  info.kind = kind;
  info.prefix.assign(InfoPrefixSize(kind), 0);
  if (!reader.ReadChunk(info.prefix.data(), info.prefix.size())) return false;
  const int32_t count = info.Count();
  if (count < 0) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (kind == kDecoder || kind == kArchive) {
      if (reader.remaining() < 2) return false;
      const size_t length = reader.PeekLength();
      if (reader.remaining() - 2 < length) return false;
      FormatEntry f;
      DecodeFormat(reader.cursor() + 2, length, f);
      if (f.extensions.empty()) f.extensions.assign(1, '\0');
      info.formats.push_back(std::move(f));
      reader.Skip(2 + length);
    } else {
      const size_t size = kind == kPane ? reader.PeekLength() : EntrySize(kind);
      std::vector<uint8_t> record(size, 0);
      if (!reader.ReadChunk(record.data(), record.size())) return false;
      info.records.push_back(std::move(record));
    }
  }
  return true;
}

}  // namespace plugins
