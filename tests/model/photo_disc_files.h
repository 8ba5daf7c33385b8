/*
 * Builds whole files in memory as byte strings, placing each field at a fixed offset, so that a
 * test decides exactly which bytes a reader meets. Plain layout structs hold the values, and the
 * functions that take them write through PutU32 and PutU16, which store little-endian numbers.
 * Optional counts and lengths replace the true ones when given, which yields files that contradict
 * themselves. Nothing here touches the disk: the caller writes the returned string.
 */
#pragma once
// Writers of the photo-disc index, folder and thumbnail files for tests and benchmarks:
// byte for byte as the format lays them out, independent of the reader.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace picora::test {

// Stores the low byte first, so 5648 (0x1610) becomes 10 16 00 00. A position past the end first
// grows the string with zeros; inside it the bytes are overwritten in place, so a finished buffer
// can be patched too.
inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(v >> (8 * i));
}
inline void PutU16(std::string& bytes, std::size_t at, std::uint16_t v) {
  if (bytes.size() < at + 2) bytes.resize(at + 2, '\0');
  bytes[at] = char(v);
  bytes[at + 1] = char(v >> 8);
}

// The three magics differ in their eighth byte alone, so a reader has to compare all eight. The
// arrays also carry the literal's closing zero, hence the explicit length of 8 wherever they are
// used.
inline const char kIndexMagic[] = "\x5E\x71\x9B\x2C\x44\xE8\x0F\xB0";
inline const char kThumbMagic[] = "\x5E\x71\x9B\x2C\x44\xE8\x0F\xB1";
inline const char kFolderMagic[] = "\x5E\x71\x9B\x2C\x44\xE8\x0F\xB2";

// A thumbnail number of -1 stands for no record and is stored as 0xFFFFFFFF. The fourth text
// reaches the file only when flags has bit 1 (value 2) set.
struct IndexItemLayout {
  std::uint32_t flags = 0;
  std::int32_t number = 0;
  std::int32_t smallThumb = -1, largeThumb = -1;
  std::uint16_t width = 0, height = 0;
  std::optional<std::string> texts[4];
};

struct IndexLayout {
  std::uint32_t kind = 3;
  std::uint32_t serial = 0x1A2B3C4D;
  std::string label = "PHOTOS";
  std::string discId = "1A2B-3C4D";
  std::string rootPath;
  std::optional<std::uint32_t> itemCount;  // the items' number when not given
  std::vector<IndexItemLayout> items;
};

inline std::string IndexHeaderBytes(const IndexLayout& layout) {
  std::string bytes(5648, '\0');
  std::memcpy(bytes.data(), kIndexMagic, 8);
  PutU32(bytes, 8, 5648);
  PutU32(bytes, 16, layout.kind);
  PutU32(bytes, 20, layout.serial);
  // Each text copy stops one byte short of its field so that a closing zero remains: the label
  // fills bytes 24 to 34 at most, and byte 35 stays zero before the disc ID at 36.
  std::memcpy(bytes.data() + 24, layout.label.data(),
              std::min<std::size_t>(layout.label.size(), 11));
  std::memcpy(bytes.data() + 36, layout.discId.data(),
              std::min<std::size_t>(layout.discId.size(), 31));
  PutU32(bytes, 68, layout.itemCount.value_or(std::uint32_t(layout.items.size())));
  std::memcpy(bytes.data() + 272, layout.rootPath.data(),
              std::min<std::size_t>(layout.rootPath.size(), 259));
  return bytes;
}

inline std::string IndexItemBytes(const IndexItemLayout& item) {
  std::string bytes(228, '\0');
  PutU32(bytes, 0, 228);
  PutU32(bytes, 4, item.flags);
  PutU32(bytes, 8, std::uint32_t(item.number));
  PutU32(bytes, 12, std::uint32_t(item.smallThumb));
  PutU32(bytes, 16, std::uint32_t(item.largeThumb));
  PutU16(bytes, 188, 256);
  PutU16(bytes, 190, 256);
  PutU16(bytes, 192, 256);
  PutU16(bytes, 196, item.width);
  PutU16(bytes, 198, item.height);
  const int texts = (item.flags & 2) ? 4 : 3;
  for (int i = 0; i < texts; ++i) {
    // An absent text and an empty one both become a zero length. The length has 16 bits, so a text
    // must stay below 65536 bytes. With flags 2 and texts of 13, 6, 5 and 6 bytes the item takes
    // 228 + 4 * 2 + 30 = 266 bytes.
    const std::string text = item.texts[i].value_or("");
    std::string length;
    PutU16(length, 0, std::uint16_t(text.size()));
    bytes += length + text;
  }
  return bytes;
}

inline std::string IndexBytes(const IndexLayout& layout) {
  std::string bytes = IndexHeaderBytes(layout);
  for (const IndexItemLayout& item : layout.items) bytes += IndexItemBytes(item);
  return bytes;
}

struct FolderLayout {
  FolderLayout(std::uint32_t selected, std::uint32_t picturesBelow, std::uint32_t depth,
               std::uint32_t parent, std::string name, std::string parentPath,
               std::optional<std::uint32_t> nameLength = std::nullopt,
               std::optional<std::uint32_t> parentLength = std::nullopt)
      : selected(selected),
        picturesBelow(picturesBelow),
        depth(depth),
        parent(parent),
        name(std::move(name)),
        parentPath(std::move(parentPath)),
        nameLength(nameLength),
        parentLength(parentLength) {}
  std::uint32_t selected = 1, picturesBelow = 1, depth = 0, parent = 0;
  std::string name, parentPath;
  std::optional<std::uint32_t> nameLength, parentLength;  // lengths as stored, when forced
};

// After the magic and the count come the folders, each a 24-byte head followed by name and parent
// path without terminators. One folder "root" with no parent path gives 12 + 24 + 4 = 40 bytes.
inline std::string FolderFileBytes(const std::vector<FolderLayout>& folders,
                                   std::optional<std::uint32_t> count = std::nullopt) {
  std::string bytes(kFolderMagic, 8);
  PutU32(bytes, 8, count.value_or(std::uint32_t(folders.size())));
  for (const FolderLayout& f : folders) {
    std::string head;
    PutU32(head, 0, f.selected);
    PutU32(head, 4, f.picturesBelow);
    PutU32(head, 8, f.depth);
    PutU32(head, 12, f.parent);
    // A forced length changes the stored number alone; the text behind it keeps its real size, so
    // the two disagree.
    PutU32(head, 16, f.nameLength.value_or(std::uint32_t(f.name.size())));
    PutU32(head, 20, f.parentLength.value_or(std::uint32_t(f.parentPath.size())));
    bytes += head + f.name + f.parentPath;
  }
  return bytes;
}

// A thumbnail file of one directory block: records {kind, data}.
struct ThumbRecord {
  std::uint32_t kind = 1;
  std::string data;
};

inline std::string ThumbnailFileBytes(const std::vector<ThumbRecord>& records) {
  // The directory block has room for 200 entries of 20 bytes, which puts the first record at 260 +
  // 4016 = 4276. Pass 1 to 200 records: a further entry would land on the first record, and with
  // none the count minus one wraps.
  constexpr std::size_t kHeader = 260, kBlock = 16 + 200 * 20, kRecordHead = 32;
  std::string bytes(kHeader, '\0');
  std::memcpy(bytes.data(), kThumbMagic, 8);
  PutU32(bytes, 8, std::uint32_t(records.size()));
  PutU32(bytes, 12, kHeader);
  PutU32(bytes, 16, 0xFFFFFFFFu);
  PutU32(bytes, 20, 0xFFFFFFFFu);
  PutU32(bytes, 32, kHeader);
  bytes.resize(kHeader + kBlock, '\0');
  PutU32(bytes, kHeader, 200);
  PutU32(bytes, kHeader + 4, 0);
  PutU32(bytes, kHeader + 8, std::uint32_t(records.size()) - 1);
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kRecordHead, '\0');
    PutU32(bytes, at, records[r].kind);
    bytes += records[r].data;
    // The entry points at the record's head, while its size counts the data without the 32-byte
    // head.
    const std::size_t entry = kHeader + 16 + r * 20;
    PutU32(bytes, entry, std::uint32_t(at));
    PutU32(bytes, entry + 8, std::uint32_t(records[r].data.size()));
  }
  return bytes;
}

// A packed 24-bit bitmap (header, pixels bottom-up) of one colour.
inline std::string PackedDib24(int width, int height, std::uint32_t bgr) {
  std::string bytes(40, '\0');
  PutU32(bytes, 0, 40);
  PutU32(bytes, 4, std::uint32_t(width));
  PutU32(bytes, 8, std::uint32_t(height));
  PutU16(bytes, 12, 1);
  PutU16(bytes, 14, 24);
  // Bitmap rows are padded to a multiple of four bytes: 10 pixels need 30 bytes and take 32, while
  // 40 pixels take exactly 120.
  const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
  std::string row(stride, '\0');
  for (int x = 0; x < width; ++x) {
    // The lowest byte of the colour goes first, where a 24-bit bitmap keeps blue, so 0x0000FF is
    // pure blue.
    row[std::size_t(x) * 3] = char(bgr & 0xFF);
    row[std::size_t(x) * 3 + 1] = char((bgr >> 8) & 0xFF);
    row[std::size_t(x) * 3 + 2] = char((bgr >> 16) & 0xFF);
  }
  for (int y = 0; y < height; ++y) bytes += row;
  return bytes;
}

}  // namespace picora::test
