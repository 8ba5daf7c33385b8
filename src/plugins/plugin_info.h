#pragma once
// The host's own copy of a plug-in's information record, and the byte format in which the
// information cache stores it (a sequence of chunks, each a 16-bit little-endian length and
// that many bytes).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

namespace plugins {

// Kind mask bits.
enum Kind : int {
  kArchive = PI_KIND_ARCHIVE,
  kCamera = PI_KIND_CAMERA,
  kDecoder = PI_KIND_DECODER,
  kEncoder = PI_KIND_ENCODER,
  kCommand = PI_KIND_COMMAND,
  kPane = PI_KIND_PANE,
};

// A decoder or archive format entry: the 80-byte record with its two texts owned here.
struct FormatEntry {
  uint32_t formatFlags = 0;
  uint32_t formatId = 0;
  char description[40] = {};
  char shortName[8] = {};
  std::string extensions;  // each extension NUL-terminated, ended by an empty one (final NUL kept)
  char typeName[8] = {};
  uint32_t typeColor = 0;
  uint32_t field72 = 0;
  std::optional<std::string> text;  // null stays null in memory

  std::vector<std::string> ExtensionList() const;
  bool ListsExtension(const std::string& extension) const;  // without regard to case
};

struct PlugInInfo {
  int kind = 0;
  // The record's leading bytes through the count of entries: 56 bytes, 60 for panes.
  std::vector<uint8_t> prefix;
  std::vector<FormatEntry> formats;           // decoder and archive entries
  std::vector<std::vector<uint8_t>> records;  // camera 52, encoder 68, command 276, pane: own size

  // Formats of a decoder or archive, records of the other kinds.
  size_t EntryCount() const;
  std::string Description() const;
  int32_t IconIndex() const;
  int32_t Count() const;
  const IEP_FormatInfoS& Encoder(size_t i) const;
  const DCP_FormatInfoS& Camera(size_t i) const;
  const CXP_CommandS& Command(size_t i) const;
};

size_t InfoPrefixSize(int kind);

// Copies what GetPlugInInfo handed out. False for a malformed record (a decoder or archive
// entry without extension list, a pane record shorter than its size field).
bool CopyInfo(int kind, const void* record, PlugInInfo& out);

// Builds a value in memory.
class BlobWriter {
 public:
  void Init(size_t capacity);
  bool Append(const void* bytes, size_t n);
  bool AppendString(const char* text);
  bool AppendStringList(const std::string& list);  // through the NUL of its final empty string
  bool AppendChunk(const void* bytes, size_t n);
  const std::vector<uint8_t>& data() const { return data_; }
  size_t capacity() const { return data_.capacity(); }

 private:
  std::vector<uint8_t> data_;
};

// Reads it back; every failing read leaves the cursor where it was.
class BlobReader {
 public:
  BlobReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Read(void* destination, size_t n);
  bool Skip(size_t n);
  bool ReadChunk(void* destination, size_t capacity);
  uint16_t PeekLength() const;
  std::optional<std::string> ReadString();      // without its NUL
  std::optional<std::string> ReadStringList();  // through the final empty string's NUL
  size_t remaining() const { return size_ - cursor_; }
  const uint8_t* cursor() const { return data_ + cursor_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t cursor_ = 0;
};

// The header chunk of a cache value.
struct CacheHeader {
  uint16_t priority = 0;
  uint16_t flags = 0;
  uint32_t fileSize = 0;
  uint32_t fileTimeLow = 0;
  uint32_t fileTimeHigh = 0;
  uint16_t version = 100;
};

inline constexpr uint16_t kCacheVersion = 100;

// The whole cache value: header, and with info the information chunk and one chunk per entry.
std::vector<uint8_t> EncodeCacheValue(const CacheHeader& header, const PlugInInfo* info);
bool DecodeCacheHeader(BlobReader& reader, CacheHeader& header);
// Reads the information and entry chunks that follow the header.
bool DecodeCacheInfo(BlobReader& reader, int kind, PlugInInfo& info);

}  // namespace plugins
