// Camera maker notes: each maker's layout written by a small writer here, read back as setting
// names and values both from the raw note and from a real JPEG through the bundled codec
// (whose metadata library parses the note itself), with exiftool confirming what the writer
// wrote; crafted notes that point outside themselves; and random and truncated notes.
#include "browse/maker_note.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bundled_codec_host.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "test_env.h"

namespace picora::test {
namespace {

using Bytes = std::vector<uint8_t>;
using browse::DecodeMakerNote;
using browse::MetadataItems;
using browse::ParseMakerNoteDirectory;

// One directory entry; the values in the machine's order, turned to the file's by the writer.
struct Entry {
  uint16_t tag;
  uint16_t type;
  // Counts values of the type, not bytes and not numbers: a RATIONAL made of two 32-bit numbers
  // has a count of 1.
  uint32_t count;
  Bytes values;
};

// The count comes from the byte size, so T need not be as wide as the type: two uint32_t under
// RATIONAL are 8 bytes, divided by 8 gives 1. The type must have a non-zero size.
template <typename T>
Entry Numbers(uint16_t tag, uint16_t type, std::vector<T> values) {
  Bytes bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return {tag, type, uint32_t(bytes.size() / plugins::MetadataTypeSize(type)), bytes};
}
Entry Shorts(uint16_t tag, std::vector<uint16_t> values) {
  return Numbers(tag, PI_TYPE_SHORT, std::move(values));
}
Entry Long(uint16_t tag, uint32_t value) {
  return Numbers<uint32_t>(tag, PI_TYPE_LONG, {value});
}
Entry Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) {
  return Numbers<uint32_t>(tag, PI_TYPE_RATIONAL, {numerator, denominator});
}
Entry Ascii(uint16_t tag, const std::string& text) {
  return {tag, PI_TYPE_ASCII, uint32_t(text.size() + 1), Bytes(text.begin(), text.end() + 1)};
}
Entry Undefined(uint16_t tag, Bytes bytes) {
  return {tag, PI_TYPE_UNDEFINED, uint32_t(bytes.size()), bytes};
}

// Writes over bytes that must already exist; the buffer is not grown. Bits above the low 16 are
// dropped.
void Put16(Bytes& out, size_t at, uint32_t v, bool little) {
  out[at] = uint8_t(little ? v : v >> 8);
  out[at + 1] = uint8_t(little ? v >> 8 : v);
}
// Little-endian stores 0x01020304 as 04 03 02 01, big-endian as 01 02 03 04.
void Put32(Bytes& out, size_t at, uint32_t v, bool little) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * (little ? i : 3 - i)));
}

// The values of an entry in the file's byte order.
Bytes FileOrder(const Entry& e, bool little) {
  Bytes bytes = e.values;
  size_t width = plugins::MetadataTypeSize(e.type);
  // A RATIONAL is 8 bytes but two separate numbers. Reversing all 8 at once would also swap the
  // numerator with the denominator.
  if (e.type == PI_TYPE_RATIONAL || e.type == PI_TYPE_SRATIONAL) width = 4;
  // Entries hold values as they lie in memory, so reversing only for big-endian output relies on
  // the tests running on a little-endian machine.
  if (!little && width > 1)
    for (size_t at = 0; at + width <= bytes.size(); at += width)
      std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + width));
  return bytes;
}

// A maker note: `prefix`, then at `directory` a TIFF directory of the entries, then their
// out-of-line values; offsets are positions in the note plus `offsetBase`.
Bytes WriteNote(const Bytes& prefix, size_t directory, const std::vector<Entry>& entries,
                bool little, uint32_t offsetBase) {
  Bytes note = prefix;
  // Reserves the two-byte count, 12 bytes per entry and a four-byte link to a next directory, left
  // at zero. Two entries at position 0 take 2 + 24 + 4 = 30 bytes, so the first out-of-line value
  // lands at 30.
  note.resize(directory + 2 + 12 * entries.size() + 4, 0);
  Put16(note, directory, uint32_t(entries.size()), little);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const size_t at = directory + 2 + 12 * i;
    Put16(note, at, e.tag, little);
    Put16(note, at + 2, e.type, little);
    Put32(note, at + 4, e.count, little);
    const Bytes values = FileOrder(e, little);
    // TIFF keeps values of up to four bytes in the entry's own offset field, starting at its first
    // byte in either byte order; the rest of the field stays zero.
    if (values.size() <= 4) {
      std::copy(values.begin(), values.end(), note.begin() + long(at + 8));
    } else {
      // The size is taken before the values are appended, so it is the position where they will
      // start. With the 8-byte Olympus prefix and six entries that is 8 + 2 + 72 + 4 = 86, written
      // as 286 for a base of 200.
      Put32(note, at + 8, uint32_t(note.size()) + offsetBase, little);
      note.insert(note.end(), values.begin(), values.end());
      // Keeps the next out-of-line value on an even position.
      if (note.size() % 2) note.push_back(0);
    }
  }
  return note;
}

// A TIFF block whose first directory holds Make and the EXIF directory, which holds the
// maker note that `makeNote` writes for its offset in the block.
Bytes WriteTiff(const std::string& make, bool little,
                const std::function<Bytes(uint32_t noteOffset)>& makeNote) {
  Bytes tiff(8, 0);
  tiff[0] = tiff[1] = little ? 'I' : 'M';
  Put16(tiff, 2, 42, little);
  Put32(tiff, 4, 8, little);
  // The TIFF header, then the count, two entries and the next link of the first directory: Make's
  // text starts at 38.
  const size_t makeAt = 8 + 2 + 24 + 4;
  const size_t makeSize = make.size() + 1;
  // An odd text gets one byte of padding. "Canon" with its NUL is 6 bytes, so the EXIF directory
  // starts at 44 and the note, after its single entry, at 62.
  const size_t exifAt = makeAt + makeSize + makeSize % 2;
  const size_t noteAt = exifAt + 2 + 12 + 4;
  // The note can be written only once its place is known, because most makers' offsets count from
  // the start of this block.
  const Bytes note = makeNote(uint32_t(noteAt));
  // The block must end exactly at noteAt here, since the note is appended at the end and its
  // offsets were computed for that position.
  tiff.resize(noteAt, 0);
  Put16(tiff, 8, 2, little);
  Put16(tiff, 10, 271, little);
  Put16(tiff, 12, PI_TYPE_ASCII, little);
  Put32(tiff, 14, uint32_t(makeSize), little);
  // Make is stored by offset whatever its length, so the text with its NUL must be longer than
  // four bytes; a reader would look for a shorter one inside the entry.
  Put32(tiff, 18, uint32_t(makeAt), little);
  Put16(tiff, 22, 34665, little);
  Put16(tiff, 24, PI_TYPE_LONG, little);
  Put32(tiff, 26, 1, little);
  Put32(tiff, 30, uint32_t(exifAt), little);
  std::copy(make.begin(), make.end(), tiff.begin() + long(makeAt));
  Put16(tiff, exifAt, 1, little);
  Put16(tiff, exifAt + 2, 37500, little);
  Put16(tiff, exifAt + 4, PI_TYPE_UNDEFINED, little);
  Put32(tiff, exifAt + 6, uint32_t(note.size()), little);
  Put32(tiff, exifAt + 10, uint32_t(noteAt), little);
  tiff.insert(tiff.end(), note.begin(), note.end());
  return tiff;
}

// The plain fixture picture with the TIFF block as its EXIF segment.
std::string WriteJpeg(const Bytes& tiff, const std::string& name) {
  const std::string plain = ReadFile(DataPath("metadata/plain.jpg"));
  std::string segment = "Exif";
  // The EXIF signature is the four letters and two NULs; the TIFF block, from which offsets count,
  // begins right after them.
  segment.append(2, '\0');
  segment.append(tiff.begin(), tiff.end());
  // A JPEG segment length includes its own two bytes but not the marker. It has 16 bits, so the
  // signature and TIFF block together may take at most 65,533 bytes.
  const size_t length = segment.size() + 2;
  // The first two bytes are the start-of-image marker; the EXIF segment goes directly behind it,
  // before the rest of the fixture.
  std::string jpeg = plain.substr(0, 2);
  jpeg += "\xff\xe1";
  jpeg += char(length >> 8);
  jpeg += char(length & 0xFF);
  jpeg += segment + plain.substr(2);
  const std::string path = (MakeTempDir("maker") / name).string();
  WriteFile(path, jpeg);
  return path;
}

// Returns the command's standard output. A command that cannot run gives an empty text and its
// exit status is not reported, so callers must check the text itself.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string S(UINT id) {
  return resources::LoadString(id);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One maker's note together with what decoding it must give. The raw test and the JPEG test run
// the same cases, so both paths are held to the same pairs.
struct Maker {
  const char* what;
  std::string make;
  bool little;
  Bytes prefix;
  // Position of the directory in the note. It must not be smaller than the prefix, or the
  // directory would overwrite the prefix's end.
  size_t directory;
  bool offsetsFromNote;  // Fujifilm's offsets count from the note, the others' from the TIFF
  std::vector<Entry> entries;
  int kind;
  // Compared as a whole and in order, so an entry that should give no pair is checked too: Casio's
  // six entries give four.
  Pairs expected;
  bool rawReadable = true;  // whether the raw layout is one our own parser reads
};

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The name fills bytes 0 to 7, and bytes 8 to 11 hold the directory's position as a little-endian
// 32-bit number: 12, just behind this prefix.
Bytes FujifilmPrefix() {
  Bytes prefix = Text("FUJIFILM");
  prefix.resize(12, 0);
  prefix[8] = 12;
  return prefix;
}

// Element 0 holds the array's own size in bytes, 44 for 22 values. Positions not listed stay 0,
// and each listed position must be below the count.
std::vector<uint16_t> CanonArray(size_t count, std::vector<std::pair<size_t, uint16_t>> values) {
  std::vector<uint16_t> array(count, 0);
  array[0] = uint16_t(count * 2);
  for (const auto& [position, value] : values) array[position] = value;
  return array;
}

// MakeAndSignatureChooseTheLayout takes Olympus as element 0 and Canon as element 5, so a new case
// belongs at the end.
std::vector<Maker> Makers() {
  // Shared by the little-endian and the big-endian Canon case, which must therefore decode to
  // identical pairs.
  const auto canonEntries = std::vector<Entry>{
      Shorts(1, CanonArray(22, {{1, 1},
                                {2, 20},
                                {4, 16},
                                {5, 7},
                                {7, 9},
                                {11, 6},
                                {13, 0xFFFF},
                                {16, 17},
                                {17, 3},
                                {19, 0x3003},
                                {20, 3}})),
      Shorts(4, CanonArray(17, {{7, 1}, {15, 0xFFF4}})),
      Ascii(6, "IMG:TEST JPEG"),
      Ascii(7, "Firmware 1.0"),
      Long(8, 1234567),
      Ascii(9, "Owner"),
      Long(12, 0x00123456),
  };
  // Some values are reformatted: 20 tenths become "2 s", 1234567 is split before its last three
  // digits into "1234-0567", and 0x00123456 shows its low half and then its high half in
  // hexadecimal digits, "3456-00012".
  const Pairs canonPairs = {
      {S(35421), S(35420)},        {S(35458), "2 s"},          {S(35388), S(35379)},
      {S(35395), S(35485)},        {S(35404), S(35417)},       {S(35375), S(35351)},
      {S(35366), S(35419)},        {S(35457), S(35434)},       {S(35461), S(35434)},
      {S(35408), S(35315)},        {S(35427), S(35377)},       {S(35339), S(35359)},
      {S(35378), S(35350)},        {S(35490), S(35476)},       {S(35386), S(35320)},
      {S(35405), "IMG:TEST JPEG"}, {S(35383), "Firmware 1.0"}, {S(35402), "1234-0567"},
      {S(35442), "Owner"},         {S(35357), "3456-00012"},
  };
  return {
      {"Olympus",
       "OLYMPUS OPTICAL CO.,LTD",
       true,
       Text(std::string("OLYMP\0\1\0", 8)),
       8,
       false,
       {Numbers<uint32_t>(512, PI_TYPE_LONG, {2, 1, 0}), Shorts(513, {2}), Shorts(514, {2}),
        Rational(516, 3, 2), Ascii(519, "SX751-78"), Shorts(768, {1})},
       browse::kMakerOlympus,
       {{S(35471), S(35380)},
        {S(35415), S(35400)},
        {S(35420), S(35420)},
        {S(35373), "1.5"},
        {S(35470), "SX75"}}},
      {"Nikon, old form",
       "NIKON",
       true,
       Text(std::string("Nikon\0\1\0", 8)),
       8,
       false,
       {Shorts(3, {2}), Shorts(4, {1}), Shorts(5, {9}), Shorts(6, {5}), Shorts(7, {3}),
        Rational(8, 1, 1), Rational(10, 3, 2), Shorts(11, {1})},
       browse::kMakerNikon,
       {{S(35453), S(35488)},
        {S(35363), S(35362)},
        {S(35358), S(35411)},
        {S(35490), S(35406)},
        {S(35394), "1"},
        {S(35372), "1.5"},
        {S(35384), S(35493)}}},
      {"Nikon, plain directory",
       "NIKON CORPORATION",
       true,
       {},
       0,
       false,
       {Shorts(2, {0, 200}), Ascii(4, "FINE "), Ascii(5, "AUTO        "),
        Undefined(136, {0, 2, 0, 0}), Undefined(137, {1, 2, 3, 4, 5})},
       browse::kMakerNikon,
       {{S(35410), "ISO200"},
        {S(35453), "FINE "},
        {S(35490), "AUTO        "},
        {S(35338), S(35353)}}},
      {"Casio, big-endian",
       "CASIO COMPUTER CO.,LTD.",
       false,
       {},
       0,
       false,
       {Shorts(2, {2}), Shorts(3, {2}), Shorts(4, {9}), Long(6, 1500), Shorts(10, {5}),
        Shorts(20, {125})},
       browse::kMakerCasio,
       {{S(35453), S(35434)}, {S(35397), S(35420)}, {S(35435), "1500"}, {S(35358), S(35311)}}},
      {"Fujifilm",
       "FUJIFILM",
       true,
       FujifilmPrefix(),
       12,
       true,
       {Ascii(4096, "NORMAL "), Shorts(4098, {769}), Shorts(4128, {5}), Shorts(4145, {768}),
        Shorts(4866, {1})},
       browse::kMakerFujifilm,
       {{S(35453), "NORMAL "}, {S(35490), S(35494)}, {S(35447), S(35423)}, {S(35346), S(35441)}}},
      {"Canon", "Canon", true, {}, 0, false, canonEntries, browse::kMakerCanon, canonPairs},
      {"Canon, big-endian",
       "Canon",
       false,
       {},
       0,
       false,
       canonEntries,
       browse::kMakerCanon,
       canonPairs},
  };
}

// Passes a base of 0 when offsets count from the note, otherwise the note's own position in the
// TIFF block.
Bytes NoteOf(const Maker& m, uint32_t noteOffset) {
  return WriteNote(m.prefix, m.directory, m.entries, m.little, m.offsetsFromNote ? 0 : noteOffset);
}

// The result is as long as the shorter list. The random and truncated test compares the two
// lengths itself.
Pairs Zip(const std::vector<std::string>& names, const std::vector<std::string>& values) {
  Pairs pairs;
  for (size_t i = 0; i < names.size() && i < values.size(); ++i)
    pairs.emplace_back(names[i], values[i]);
  return pairs;
}

// A page's metadata as a decoder without its own maker-note parser hands it over: the raw
// note and the block with its offset.
struct RawPage {
  plugins::Metadata metadata;
  std::unique_ptr<plugins::MetadataBlockList> blocks;

  RawPage(const std::string& make, const Bytes& note, uint32_t offset) {
    metadata.Add(std::make_unique<plugins::MetadataItem>(271, make.c_str(), -1));
    metadata.Add(std::make_unique<plugins::MetadataItem>(37500, PI_TYPE_UNDEFINED,
                                                         uint32_t(note.size()), note.data()));
    PI_MetadataBlockS block{PI_BLOCK_ID_MAKERNOTE_OFFSET, 0, 4, {}, nullptr};
    // The offset is stored in the machine's byte order, whatever order the note uses.
    std::memcpy(block.data.bytes, &offset, 4);
    blocks = std::make_unique<plugins::MetadataBlockList>(&block);
  }
};

TEST(MakerNote, EachMakersRawLayout) {
  // Being non-zero, it makes offsets resolve only if the decoder subtracts it: the first
  // out-of-line value of the Olympus note is written as 286 but lies at byte 86.
  constexpr uint32_t kOffset = 200;  // where the note would start in its TIFF block
  for (const Maker& m : Makers()) {
    SCOPED_TRACE(m.what);
    RawPage page(m.make, NoteOf(m, kOffset), kOffset);
    std::vector<std::string> names, values;
    int kind = 0;
    EXPECT_TRUE(DecodeMakerNote(page.metadata, *page.blocks, names, values, &kind));
    EXPECT_EQ(kind, m.kind);
    EXPECT_EQ(Zip(names, values), m.expected);
  }
}

using MakerNoteFiles = BundledCodecHost;

TEST_F(MakerNoteFiles, JpegsThroughTheCodecAgreeWithExiftool) {
  for (const Maker& m : Makers()) {
    SCOPED_TRACE(m.what);
    // The note is written afresh for its real place in this file, so its offsets differ from those
    // in the raw test.
    const Bytes tiff = WriteTiff(m.make, m.little, [&](uint32_t at) { return NoteOf(m, at); });
    const std::string path = WriteJpeg(tiff, "note.jpg");
    // exiftool finds every entry the writer wrote, in the maker's own directory.
    const std::string verbose = Output("exiftool -v3 '" + path + "'");
    // Empty output, as when exiftool is not installed, stops the test here instead of failing once
    // for each tag.
    ASSERT_NE(verbose.find("MakerNote"), std::string::npos) << verbose;
    for (const Entry& e : m.entries) {
      char tag[16];
      // Matches the four hexadecimal digits of the verbose listing: tag 512 is looked for as "Tag
      // 0x0200".
      std::snprintf(tag, sizeof tag, "Tag 0x%04x", e.tag);
      EXPECT_NE(verbose.find(tag), std::string::npos) << tag;
    }
    plugins::Image image(path.c_str());
    plugins::Metadata* metadata = image.GetMetadata(0);
    plugins::MetadataBlockList* blocks = image.GetEmbeddedData(0);
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(blocks, nullptr);
    std::vector<std::string> names, values;
    int kind = 0;
    EXPECT_TRUE(DecodeMakerNote(*metadata, *blocks, names, values, &kind));
    EXPECT_EQ(kind, m.kind);
    EXPECT_EQ(Zip(names, values), m.expected);
  }
}

TEST(MakerNote, MakeAndSignatureChooseTheLayout) {
  const std::vector<Maker> makers = Makers();
  const Maker& olympus = makers[0];
  const Bytes note = NoteOf(olympus, 100);
  struct Case {
    const char* what;
    std::string make;
    Bytes note;
    bool decoded;
  };
  Bytes unsigned_ = note;
  // Turns the signature OLYMP into OLYMX while leaving the directory intact, so only the signature
  // can cause the refusal.
  unsigned_[4] = 'X';
  // The make is compared with regard to case but only by its beginning: "canon" is refused and
  // "CanonXYZ" accepted with the same note.
  const Case cases[] = {
      {"Olympus", olympus.make, note, true},
      {"Olympus without its signature", olympus.make, unsigned_, false},
      {"unknown maker", "Leaf", note, false},
      {"maker name in other case", "canon", NoteOf(makers[5], 100), false},
      {"Canon followed by anything", "CanonXYZ", NoteOf(makers[5], 100), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawPage page(c.make, c.note, 100);
    std::vector<std::string> names, values;
    EXPECT_EQ(DecodeMakerNote(page.metadata, *page.blocks, names, values), c.decoded);
  }
  // Without the offset block, the note, or the Make there is nothing to decode.
  RawPage page(olympus.make, note, 100);
  std::vector<std::string> names, values;
  const plugins::MetadataBlockList noBlocks(nullptr);
  EXPECT_FALSE(DecodeMakerNote(page.metadata, noBlocks, names, values));
  plugins::Metadata makeOnly;
  makeOnly.Add(std::make_unique<plugins::MetadataItem>(271, olympus.make.c_str(), -1));
  EXPECT_FALSE(DecodeMakerNote(makeOnly, *page.blocks, names, values));
  // Both refused calls above must leave the output lists without names.
  EXPECT_TRUE(names.empty());
}

TEST(MakerNote, CanonArrayStopsAtItsLastValue) {
  // The array announces 200 bytes but holds five values: positions 1 to 4 only.
  std::vector<uint16_t> array = {200, 1, 10, 0, 2};
  // Five SHORTs take ten bytes, too many for the entry, so they lie out of line at 2 + 12 + 4 = 18
  // and end with the note.
  RawPage page("Canon", WriteNote({}, 0, {Shorts(1, array)}, true, 0), 0);
  std::vector<std::string> names, values;
  EXPECT_TRUE(DecodeMakerNote(page.metadata, *page.blocks, names, values));
  // Positions 1, 2 and 4 give the three pairs; the 0 at position 3 gives none. A reader that
  // trusted the announced size would go on past the fifth value.
  EXPECT_EQ(Zip(names, values),
            (Pairs{{S(35421), S(35420)}, {S(35458), "1 s"}, {S(35388), S(35437)}}));
}

// The stored number counts tenths of a second. Whole seconds show no fraction, 100 giving "10 s",
// and others keep one digit, 3 giving "0.3 s".
TEST(MakerNote, CanonSelfTimerShowsItsTenthsAsWritten) {
  const std::pair<uint16_t, const char*> cases[] = {
      {10, "1 s"}, {25, "2.5 s"}, {100, "10 s"}, {125, "12.5 s"}, {3, "0.3 s"}};
  for (const auto& [tenths, shown] : cases) {
    std::vector<uint16_t> array = {200, 1, tenths, 0, 2};
    RawPage page("Canon", WriteNote({}, 0, {Shorts(1, array)}, true, 0), 0);
    std::vector<std::string> names, values;
    EXPECT_TRUE(DecodeMakerNote(page.metadata, *page.blocks, names, values));
    EXPECT_EQ(Zip(names, values),
              (Pairs{{S(35421), S(35420)}, {S(35458), shown}, {S(35388), S(35437)}}))
        << tenths;
  }
}

TEST(MakerNote, FujifilmDirectoryFieldAboveTheLimitMeansOffsetZero) {
  // A directory at 0 whose first entry (colour, a SHORT 256) fills bytes 8 to 11 with
  // 00 00 00 01: read as the directory field that is 16,777,216, above the limit.
  const Bytes note = WriteNote({}, 0, {Shorts(4099, {256})}, true, 0);
  // The entry's count fills bytes 6 to 9 and its value starts at 10, so 256 in little-endian puts
  // its 1 in byte 11. The case depends on this layout, hence the check before decoding.
  ASSERT_EQ(note[11], 1);
  RawPage page("FUJIFILM", note, 0);
  std::vector<std::string> names, values;
  int kind = 0;
  EXPECT_TRUE(DecodeMakerNote(page.metadata, *page.blocks, names, values, &kind));
  EXPECT_EQ(kind, browse::kMakerFujifilm);
  EXPECT_EQ(Zip(names, values), (Pairs{{S(35362), S(35400)}}));
}

// A damaged note and the arguments to parse it with. Strict parsing must refuse each one; lenient
// parsing keeps the entries read before the damage.
struct BadNote {
  const char* what;
  Bytes note;
  // What the parser takes off the stored offsets to get positions in the note.
  uint32_t base;
  uint64_t directory;
  // Zero means that the lenient parse fails as well.
  size_t itemsWhenLenient;
};

std::vector<BadNote> BadNotes() {
  // Two good entries before the bad one, so a lenient parse keeps what it read.
  const std::vector<Entry> good = {Shorts(1, {1}), Long(2, 2)};
  // The bad entry comes third, so it starts at 2 + 24 = 26, with its count at 30 and its offset at
  // 34. The patches below rely on these positions.
  auto with = [&](Entry bad, uint32_t base) {
    std::vector<Entry> entries = good;
    entries.push_back(std::move(bad));
    return WriteNote({}, 0, entries, true, base);
  };
  // An entry whose offset points before the note's start.
  Bytes below = with(Ascii(3, "a text of some length"), 100);
  // 99 is one below the base of 100; an unsigned subtraction without a check would wrap to a huge
  // position.
  Put32(below, 2 + 24 + 8, 99, true);
  // A count of 0x40000000 RATIONALs: 8 GiB of values in a note of a few bytes.
  Bytes huge = with(Rational(3, 1, 2), 0);
  // The byte size is 0x40000000 * 8 = 2^33, which becomes 0 in 32 bits and would then seem to fit.
  Put32(huge, 2 + 24 + 4, 0x40000000, true);
  // A text whose count reaches past the note's end.
  Bytes past = with(Ascii(3, "short text"), 0);
  // The note is 54 bytes long: 42 for the directory, 11 for the text and one of padding. A count
  // of 400 runs far past it.
  Put32(past, 2 + 24 + 4, 400, true);
  // 101 entries.
  Bytes many = WriteNote({}, 0, std::vector<Entry>(101, Shorts(1, {1})), true, 0);
  // A directory announcing three entries where only two fit.
  Bytes cut = WriteNote({}, 0, good, true, 0);
  Put16(cut, 0, 3, true);
  // Leaves 32 bytes: the two good entries end at 26, and only six of the third entry's twelve
  // bytes remain.
  cut.resize(2 + 24 + 6);
  // Too many entries, no entries or a directory outside the note leave nothing to keep, even
  // leniently. The position 2^33 would turn into 0 if it were cut to 32 bits.
  return {
      {"offset below the base", below, 100, 0, 2},
      {"count 0x40000000 RATIONAL", huge, 0, 0, 2},
      {"count beyond its bytes", past, 0, 0, 2},
      {"101 entries", many, 0, 0, 0},
      {"entries beyond the note", cut, 0, 0, 2},
      {"directory at 65,536", Bytes(64, 1), 0, 65536, 0},
      {"directory past 4 GiB", Bytes(64, 1), 0, uint64_t(1) << 33, 0},
      {"empty directory", Bytes(16, 0), 0, 0, 0},
  };
}

TEST(MakerNote, CraftedNotesFailOrStopCleanly) {
  for (const BadNote& bad : BadNotes()) {
    SCOPED_TRACE(bad.what);
    MetadataItems strict, lenient;
    EXPECT_FALSE(ParseMakerNoteDirectory(bad.note.data(), bad.base, bad.directory,
                                         uint32_t(bad.note.size()), strict, true, true));
    // Only the last argument differs from the strict call. A lenient parse succeeds when it kept
    // at least one item.
    const bool lenientOk = ParseMakerNoteDirectory(bad.note.data(), bad.base, bad.directory,
                                                   uint32_t(bad.note.size()), lenient, true, false);
    EXPECT_EQ(lenientOk, bad.itemsWhenLenient > 0);
    EXPECT_EQ(lenient.size(), bad.itemsWhenLenient);
    // A kept item must hold exactly the bytes its count and type call for, so a damaged count may
    // not survive in it.
    for (const auto& item : lenient)
      EXPECT_EQ(item->DataSize(), item->count() * plugins::MetadataTypeSize(item->type()));
  }
  // The Fujifilm layout with its directory field at 65,536 in a short note.
  Bytes fuji = FujifilmPrefix();
  const uint32_t at = 65536;
  // Replaces the 12 in bytes 8 to 11. The note is only those 12 bytes long, so the directory would
  // lie far outside it.
  std::memcpy(fuji.data() + 8, &at, 4);
  RawPage page("FUJIFILM", fuji, 0);
  std::vector<std::string> names, values;
  EXPECT_FALSE(DecodeMakerNote(page.metadata, *page.blocks, names, values));
}

TEST(MakerNote, EntriesBlockIsCheckedLikeAFile) {
  // form, tag, type, count, values: a SHORT of value 2 for Casio's quality.
  const Bytes good = {2, 2, 0, 3, 0, 1, 0, 0, 0, 2, 0};
  std::vector<browse::MakerEntry> entries;
  EXPECT_TRUE(browse::ReadMakerNoteEntries(good.data(), good.size(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].form, PI_MAKER_FORM_CASIO);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // In turn: six of the nine header bytes; two SHORTs announced with bytes for one; a size of 2^33
  // bytes, which is 0 in 32 bits; and a type that has no known size.
  const Case bad[] = {
      {"header cut", {2, 2, 0, 3, 0, 1}},
      {"values cut", {2, 2, 0, 3, 0, 2, 0, 0, 0, 2, 0}},
      {"count 0x40000000 RATIONAL", {2, 2, 0, 5, 0, 0, 0, 0, 0x40}},
      {"no type size", {2, 2, 0, 13, 0, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    std::vector<browse::MakerEntry> out;
    EXPECT_FALSE(browse::ReadMakerNoteEntries(c.bytes.data(), c.bytes.size(), out));
  }
}

TEST(MakerNote, RandomAndTruncatedNotesNeverReadOutside) {
  // The fixed seed makes each run produce the same notes, so a failure can be repeated.
  std::mt19937 random(54);
  const std::vector<Maker> makers = Makers();
  for (const Maker& m : makers) {
    const Bytes whole = NoteOf(m, 100);
    for (size_t length = 0; length < whole.size(); ++length) {
      // An exact-size copy, so any read past the note's end is an out-of-bounds read.
      RawPage page(m.make, Bytes(whole.begin(), whole.begin() + long(length)), 100);
      std::vector<std::string> names, values;
      // The result is ignored, since a shortened note may still decode in part; what must hold is
      // that each name has its value.
      DecodeMakerNote(page.metadata, *page.blocks, names, values);
      EXPECT_EQ(names.size(), values.size());
    }
    for (int round = 0; round < 200; ++round) {
      Bytes noisy = whole;
      for (int flips = 0; flips < 4; ++flips) noisy[random() % noisy.size()] = uint8_t(random());
      // The offset is drawn from 0 to 299 while the note was written for 100, so stored offsets
      // can fall before the note's start as well as past its end.
      RawPage page(m.make, noisy, uint32_t(random() % 300));
      std::vector<std::string> names, values;
      DecodeMakerNote(page.metadata, *page.blocks, names, values);
      EXPECT_EQ(names.size(), values.size());
    }
  }
  for (int round = 0; round < 500; ++round) {
    Bytes noise(random() % 200);
    // About three bytes in four are drawn from 0 to 7, so small forms, types and counts come up
    // often and more of the noise gets past the first checks.
    for (uint8_t& b : noise) b = uint8_t(random() % 4 == 0 ? random() : random() % 8);
    std::vector<browse::MakerEntry> entries;
    browse::ReadMakerNoteEntries(noise.data(), noise.size(), entries);
    MetadataItems items;
    // Nothing is asserted about the outcome: these calls have to return, and a stray read shows up
    // as a crash or under a memory checker.
    ParseMakerNoteDirectory(noise.data(), 0, random() % 16, uint32_t(noise.size()), items,
                            random() % 2, random() % 2);
  }
}

}  // namespace
}  // namespace picora::test
