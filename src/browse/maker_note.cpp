/*
 * Turns a camera's maker note into parallel lists of setting names and value texts.
 * DecodeMakerNote first looks for a block of already parsed entries and otherwise parses the raw
 * note itself, with the Make text choosing the layout. Both ways produce metadata items plus a
 * form number, and DecodeItem uses that form to pick either a maker's tag table or Canon's own
 * decoding. Every pair is appended through one Output, which keeps the two lists in step. A tag or
 * value that has no rule mostly adds nothing, so success is judged by whether the name list grew.
 */
#include "browse/maker_note.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#include "resources/strings.h"

namespace browse {
namespace {

using plugins::MetadataItem;
using Text = std::optional<std::string>;
using Pairs = std::initializer_list<std::pair<uint32_t, UINT>>;

constexpr UINT kTextUnknown = 35485;
// Item texts taken as setting values are cut at this many bytes.
constexpr size_t kValueTextLimit = 1024;
// The Make text is compared within this many bytes, terminator included.
constexpr size_t kMakeBufferSize = 32;
// A directory holds at most this many entries; more means the note is not what we think.
constexpr uint32_t kMaxEntries = 100;
// Fujifilm's directory lies at most this far into its note.
constexpr uint32_t kMaxFujifilmDirectory = 65536;

// Reads exactly two bytes and checks nothing, so the caller must have verified that they lie
// inside its buffer. Read32 has the same precondition for four bytes.
uint16_t Read16(const uint8_t* p, bool littleEndian) {
  return littleEndian ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}

uint32_t Read32(const uint8_t* p, bool littleEndian) {
  // The top byte is widened to unsigned before the shift by 24, because a byte of 128 or more
  // would otherwise be shifted into the sign bit of an int.
  return littleEndian ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                      : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// Big-endian values become the machine's order, one component (or rational half) at a time.
void SwapComponents(std::vector<uint8_t>& bytes, uint16_t type) {
  size_t width = plugins::MetadataTypeSize(type);
  // A rational is two 32-bit numbers, so its halves are reversed separately: 00 00 00 01 00 00 00
  // 0A becomes 01 00 00 00 0A 00 00 00. Reversing all eight bytes at once would also exchange
  // numerator and denominator.
  if (type == PI_TYPE_RATIONAL || type == PI_TYPE_SRATIONAL) width = 4;
  // Single-byte types have no byte order, and a width of 0 would keep the loop below from
  // advancing.
  if (width < 2) return;
  for (size_t at = 0; at + width <= bytes.size(); at += width)
    std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + width));
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // Longer results are cut at 63 characters, so this suits only short formats like the ones used
  // here.
  char buffer[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Each pair is a raw value and the id of its text; the first match wins. An empty result means
// that the value is not listed, and the caller decides whether that drops the setting or shows it
// as unknown.
Text Lookup(uint32_t value, Pairs pairs) {
  for (const auto& [key, id] : pairs)
    if (key == value) return resources::LoadString(id);
  return std::nullopt;
}

// Like Lookup, but a value without a text is "unknown".
std::string LookupOrUnknown(uint32_t value, Pairs pairs) {
  return Lookup(value, pairs).value_or(resources::LoadString(kTextUnknown));
}

Text ItemText(const MetadataItem& item) {
  std::string text = item.FormatText(kValueTextLimit);
  // An empty text counts as no value, so the callers add no pair rather than a name with a blank
  // beside it.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<uint32_t> FirstValue(const MetadataItem& item) {
  int32_t value = 0;
  if (!item.GetInt(value)) return std::nullopt;
  // Negative numbers wrap to large unsigned ones here, so a table key for such a value has to be
  // written in its unsigned form.
  return uint32_t(value);
}

// The 16-bit component `index`, when the item has one.
std::optional<uint16_t> Short(const MetadataItem& item, size_t index) {
  // Component 1 needs four bytes of data, component 0 needs two. The test looks at the bytes only
  // and not at the item's type.
  if ((index + 1) * 2 > item.DataSize()) return std::nullopt;
  uint16_t value = 0;
  // The two bytes are taken in the machine's order, which SwapComponents has already established
  // for a big-endian note. Copying them avoids relying on the data being aligned.
  std::memcpy(&value, item.Data() + 2 * index, 2);
  return value;
}

// One maker's decoding of a directory entry: its setting name and the value text.
struct Setting {
  uint16_t tag;
  UINT name;
};

// Pairs the tags worth showing with the function that words their values. The list member only
// refers to its array, and that array lives as long as the table because the tables below are
// constants initialised in place. A table assembled inside a function and returned would refer to
// a dead array.
struct MakerTable {
  std::initializer_list<Setting> settings;
  Text (*value)(const MetadataItem& item);
};

// Gives nothing both when the item has no integer and when the integer is not listed, so an
// unexpected value hides the setting instead of showing a bare number.
Text Enumerated(const MetadataItem& item, Pairs pairs) {
  const auto value = FirstValue(item);
  return value ? Lookup(*value, pairs) : std::nullopt;
}

Text OlympusValue(const MetadataItem& item) {
  switch (item.tag()) {
    case 512:
      // Value 1 maps to the same id as kTextUnknown, so it is shown as unknown, while a value
      // outside the list adds no pair at all.
      return Enumerated(item, {{0, 35434}, {1, 35485}, {2, 35380}, {3, 35444}});
    case 513:
      return Enumerated(item, {{1, 35474}, {2, 35400}, {3, 35477}});
    case 514:
      return Enumerated(item, {{1, 35434}, {2, 35420}});
    case 519: {
      Text text = ItemText(item);
      // Only the first four characters are kept; shorter texts pass unchanged.
      if (text && text->size() > 4) text->resize(4);
      return text;
    }
    default:
      return ItemText(item);
  }
}

Text NikonOldValue(const MetadataItem& item) {
  switch (item.tag()) {
    case 3:
      return Enumerated(item,
                        {{1, 35486}, {2, 35488}, {3, 35487}, {4, 35478}, {5, 35480}, {6, 35479}});
    case 4:
      return Enumerated(item, {{1, 35362}, {2, 35429}});
    case 5:
      return Enumerated(item, {{0, 35434}, {1, 35356}, {2, 35355}, {3, 35368}, {4, 35367}});
    case 6:
      return Enumerated(item, {{0, 35414}, {2, 35412}, {4, 35413}, {5, 35411}});
    case 7:
      return Enumerated(item, {{0, 35343}, {1, 35450}, {2, 35370}, {3, 35406}, {4, 35392}});
    case 11:
      return Enumerated(item, {{0, 35492}, {1, 35493}});
    default:
      return ItemText(item);
  }
}

Text NikonValue(const MetadataItem& item) {
  switch (item.tag()) {
    case 2: {
      // The number shown is the second 16-bit component: an item holding 0 and 200 gives "ISO200".
      // An item with a single component gives nothing.
      const auto iso = Short(item, 1);
      return iso ? Text(Printf("ISO%d", int(*iso))) : std::nullopt;
    }
    case 136:
      // The lookup reads the second byte of the data, not a whole component, so at least two bytes
      // must be there.
      if (item.DataSize() < 2) return std::nullopt;
      return Lookup(item.Data()[1], {{0, 35359}, {1, 35482}, {2, 35353}, {3, 35418}, {4, 35456}});
    default:
      return ItemText(item);
  }
}

Text CasioValue(const MetadataItem& item) {
  switch (item.tag()) {
    case 1:
      return Enumerated(item, {{1, 35464}, {2, 35444}, {3, 35431}, {4, 35448}, {5, 35416}});
    case 2:
      return Enumerated(item, {{1, 35376}, {2, 35434}, {3, 35382}});
    case 3:
      return Enumerated(item, {{2, 35420}, {3, 35347}, {4, 35424}, {5, 35407}});
    case 4:
      return Enumerated(item, {{1, 35343}, {2, 35437}, {3, 35436}, {4, 35455}});
    case 5:
      return Enumerated(item, {{11, 35489}, {13, 35434}, {15, 35475}});
    case 7:
      return Enumerated(item,
                        {{1, 35343}, {2, 35483}, {3, 35370}, {4, 35393}, {5, 35460}, {129, 35422}});
    case 10:
      // Returning nothing keeps this tag out of the output; the default branch would print its raw
      // text.
      return std::nullopt;
    case 11:
    case 12:
    case 13:
      return Enumerated(item, {{0, 35434}, {1, 35419}, {2, 35400}});
    case 20:
      return Enumerated(
          item, {{64, 35434}, {80, 35434}, {100, 35400}, {125, 35311}, {250, 35312}, {244, 35313}});
    default:
      return ItemText(item);
  }
}

Text FujifilmValue(const MetadataItem& item) {
  switch (item.tag()) {
    case 4097:
      return Enumerated(item, {{1, 35469}, {2, 35469}, {3, 35434}, {4, 35399}, {5, 35399}});
    case 4098:
      return Enumerated(item, {{0, 35343},
                               {256, 35370},
                               {512, 35361},
                               {768, 35371},
                               {769, 35494},
                               {770, 35491},
                               {1024, 35406},
                               {3840, 35369}});
    case 4099:
    case 4100:
      return Enumerated(item, {{0, 35434}, {256, 35400}, {512, 35419}});
    case 4112:
      return Enumerated(item, {{0, 35343}, {1, 35437}, {2, 35436}, {3, 35455}});
    case 4128:
    case 4144:
    case 4352:
      return Enumerated(item, {{0, 35436}, {1, 35437}});
    case 4129:
      return Enumerated(item, {{0, 35347}, {1, 35424}});
    case 4145:
      return Enumerated(item, {{0, 35343},
                               {1, 35448},
                               {2, 35416},
                               {4, 35473},
                               {5, 35430},
                               {6, 35452},
                               {256, 35342},
                               {512, 35462},
                               {768, 35423}});
    case 4864:
      return Enumerated(item, {{0, 35432}, {1, 35352}});
    case 4865:
      return Enumerated(item, {{0, 35348}, {1, 35440}});
    case 4866:
      return Enumerated(item, {{0, 35345}, {1, 35441}});
    default:
      return ItemText(item);
  }
}

const MakerTable kOlympus = {
    {{512, 35471}, {513, 35415}, {514, 35420}, {516, 35373}, {519, 35470}, {520, 35446}},
    OlympusValue};
// The two Nikon layouts need separate tables because the same tag means different settings in
// them: tag 3 is named by 35453 here and by 35363 in kNikon.
const MakerTable kNikonOld = {{{3, 35453},
                               {4, 35363},
                               {5, 35401},
                               {6, 35358},
                               {7, 35490},
                               {8, 35394},
                               {10, 35372},
                               {11, 35384}},
                              NikonOldValue};
const MakerTable kNikon = {{{2, 35410},
                            {3, 35363},
                            {4, 35453},
                            {5, 35490},
                            {6, 35403},
                            {7, 35395},
                            {8, 35390},
                            {15, 35409},
                            {128, 35401},
                            {130, 35336},
                            {133, 35425},
                            {134, 35372},
                            {136, 35338}},
                           NikonValue};
const MakerTable kCasio = {{{1, 35454},
                            {2, 35453},
                            {3, 35397},
                            {4, 35388},
                            {5, 35387},
                            {6, 35435},
                            {7, 35490},
                            {10, 35372},
                            {11, 35461},
                            {12, 35366},
                            {13, 35457},
                            {20, 35358}},
                           CasioValue};
const MakerTable kFujifilm = {{{4096, 35453},
                               {4097, 35461},
                               {4098, 35490},
                               {4099, 35362},
                               {4100, 35481},
                               {4112, 35388},
                               {4113, 35391},
                               {4128, 35420},
                               {4129, 35395},
                               {4144, 35466},
                               {4145, 35447},
                               {4352, 35354},
                               {4864, 35352},
                               {4865, 35396},
                               {4866, 35346}},
                              FujifilmValue};

// Refers to the caller's two lists and owns nothing. Pairs are matched by index, so additions must
// go through Add, which grows both lists together.
struct Output {
  std::vector<std::string>& names;
  std::vector<std::string>& values;
  void Add(UINT name, std::string value) {
    names.push_back(resources::LoadString(name));
    values.push_back(std::move(value));
  }
};

void DecodeWithTable(const MetadataItem& item, const MakerTable& table, Output& out) {
  for (const Setting& setting : table.settings) {
    if (setting.tag != item.tag()) continue;
    // A tag with a row but without a usable value adds nothing. The search ends at the first row
    // for the tag, so a second row with the same tag would have no effect.
    if (Text value = table.value(item)) out.Add(setting.name, std::move(*value));
    return;
  }
}

// Canon's camera settings array (tag 1), one position.
void CanonCameraSetting(size_t position, uint16_t v, Output& out) {
  // Positions are indexes into the array, whose element 0 is its size. Positions 1 and 5 drop an
  // unlisted value, whereas those using LookupOrUnknown still show the setting with the unknown
  // text.
  switch (position) {
    case 1:
      if (Text t = Lookup(v, {{1, 35420}, {2, 35434}})) out.Add(35421, *t);
      return;
    // Zero adds no pair. For 25 the quotient is 2 and the remainder 5, giving "2.5 s"; for 100 the
    // remainder is 0, giving "10 s".
    case 2:
      // Tenths of a second, shown as written ("10 s", "2.5 s"): never in exponent form.
      if (v) out.Add(35458, v % 10 ? Printf("%u.%u s", v / 10u, v % 10u) : Printf("%u s", v / 10u));
      return;
    case 4:
      out.Add(35388, LookupOrUnknown(v, {{0, 35389},
                                         {1, 35343},
                                         {2, 35437},
                                         {3, 35455},
                                         {4, 35467},
                                         {5, 35344},
                                         {6, 35438},
                                         {16, 35379}}));
      return;
    case 5:
      if (Text t = Lookup(v, {{0, 35463}, {1, 35364}})) out.Add(35365, *t);
      return;
    case 7:
      out.Add(35395, LookupOrUnknown(v, {{0, 35439},
                                         {1, 35341},
                                         {2, 35340},
                                         {3, 35428},
                                         {4, 35463},
                                         {5, 35364},
                                         {6, 35428}}));
      return;
    case 10:
      out.Add(35404, LookupOrUnknown(v, {{0, 35417}, {1, 35468}, {2, 35426}}));
      return;
    case 11: {
      // The value itself is the index, so the order of the ids matters. The value is unsigned,
      // which makes the check against 12 below enough to stay inside the array.
      static constexpr UINT kModes[12] = {35398, 35422, 35416, 35381, 35465, 35430,
                                          35351, 35459, 35449, 35473, 35420, 35443};
      out.Add(35375, resources::LoadString(v < 12 ? kModes[v] : kTextUnknown));
      return;
    }
    case 13:
    case 14:
    case 15: {
      // The order follows positions 13, 14 and 15. The key 0xFFFF in the next line is -1 as a
      // signed 16-bit value; the value arrives unsigned and is widened without its sign, so a key
      // of 0xFFFFFFFF would not match.
      static constexpr UINT kNames[3] = {35366, 35457, 35461};
      out.Add(kNames[position - 13], LookupOrUnknown(v, {{0, 35434}, {1, 35400}, {0xFFFF, 35419}}));
      return;
    }
    case 16:
      out.Add(35408, LookupOrUnknown(
                         v, {{15, 35343}, {16, 35314}, {17, 35315}, {18, 35316}, {19, 35317}}));
      return;
    case 17:
      out.Add(35427, LookupOrUnknown(v, {{3, 35377}, {4, 35445}, {5, 35360}}));
      return;
    case 19:
      out.Add(35339, LookupOrUnknown(v, {{0x3000, 35433},
                                         {0x3001, 35349},
                                         {0x3002, 35456},
                                         {0x3003, 35359},
                                         {0x3004, 35418}}));
      return;
    case 20:
      out.Add(35378,
              LookupOrUnknown(
                  v, {{0, 35374}, {1, 35451}, {2, 35484}, {3, 35350}, {4, 35422}, {5, 35337}}));
      return;
    default:
      return;
  }
}

// Canon's shot information array (tag 4), one position.
void CanonShotSetting(size_t position, uint16_t v, Output& out) {
  if (position == 7) {
    out.Add(
        35490,
        LookupOrUnknown(
            v,
            {{0, 35343}, {1, 35476}, {2, 35361}, {3, 35483}, {4, 35393}, {5, 35385}, {6, 35369}}));
  } else if (position == 15) {
    // The keys from 0xFFC0 up are negative 16-bit values in unsigned form: 0xFFC0 is -64, the
    // counterpart of 64, and 0xFFF4 is -12, the counterpart of 12.
    out.Add(35386, LookupOrUnknown(v, {{0, 35318},
                                       {12, 35319},
                                       {16, 35321},
                                       {20, 35323},
                                       {32, 35325},
                                       {44, 35327},
                                       {48, 35329},
                                       {52, 35331},
                                       {64, 35333},
                                       {0xFFC0, 35334},
                                       {0xFFCC, 35332},
                                       {0xFFD0, 35330},
                                       {0xFFD4, 35328},
                                       {0xFFE0, 35326},
                                       {0xFFEC, 35324},
                                       {0xFFF0, 35322},
                                       {0xFFF4, 35320}}));
  }
}

// An array whose first value is its size in bytes: the positions it announces, never past
// the values the item holds.
void DecodeCanonArray(const MetadataItem& item, void (*decode)(size_t, uint16_t, Output&),
                      Output& out) {
  // Both accepted types are two bytes wide, so the item's count equals the number of values Short
  // can read.
  if (item.type() != PI_TYPE_SHORT && item.type() != PI_TYPE_SSHORT) return;
  const auto size = Short(item, 0);
  // An item without any value ends here, which also keeps the count minus one below from wrapping
  // around.
  if (!size) return;
  // An announced size of 92 bytes is 46 values and gives a last position of 44. If the item holds
  // just 40 values, the limit becomes 39. Announced sizes under six bytes give 0, and the loop
  // does not run.
  const size_t last = std::min<size_t>(*size / 2 >= 2 ? *size / 2 - 2 : 0, item.count() - 1);
  for (size_t position = 1; position <= last; ++position)
    decode(position, *Short(item, position), out);
}

void DecodeCanon(const MetadataItem& item, Output& out) {
  // Canon does not use a MakerTable because one of its items can yield many settings: tags 1 and 4
  // are arrays that are decoded position by position.
  switch (item.tag()) {
    case 1:
      DecodeCanonArray(item, CanonCameraSetting, out);
      return;
    case 4:
      DecodeCanonArray(item, CanonShotSetting, out);
      return;
    case 6:
    case 7:
    case 9: {
      const UINT name = item.tag() == 6 ? 35405 : item.tag() == 7 ? 35383 : 35442;
      if (Text text = ItemText(item)) out.Add(name, *text);
      return;
    }
    case 8:
      // The last three decimal digits are split off and padded to four: 100123 becomes "100-0123".
      if (const auto v = FirstValue(item))
        out.Add(35402, Printf("%3.3u-%4.4u", *v / 1000, *v % 1000));
      return;
    case 12:
      if (const auto v = FirstValue(item)) {
        // The low half is printed first: 0x00051234 becomes "1234-00005".
        out.Add(35357, Printf("%04X-%05X", unsigned(int32_t(int16_t(*v & 0xFFFF))),
                              unsigned(int32_t(int16_t(*v >> 16)))));
      }
      return;
    default:
      return;
  }
}

// The form comes either from ParseRawNote or straight from a byte in the entries block, so an
// unlisted number can arrive here; it decodes to nothing.
void DecodeItem(const MetadataItem& item, int form, Output& out) {
  switch (form) {
    case PI_MAKER_FORM_CANON:
      DecodeCanon(item, out);
      return;
    case PI_MAKER_FORM_CASIO:
      DecodeWithTable(item, kCasio, out);
      return;
    case PI_MAKER_FORM_OLYMPUS:
      DecodeWithTable(item, kOlympus, out);
      return;
    case PI_MAKER_FORM_NIKON_OLD:
      DecodeWithTable(item, kNikonOld, out);
      return;
    case PI_MAKER_FORM_NIKON:
      DecodeWithTable(item, kNikon, out);
      return;
    case PI_MAKER_FORM_FUJIFILM:
      DecodeWithTable(item, kFujifilm, out);
      return;
    default:
      return;
  }
}

// Both Nikon forms share one metadata group. The result 0 for an unlisted form lies outside the
// MakerKind range, and the item import rejects it.
int KindOfForm(int form) {
  switch (form) {
    case PI_MAKER_FORM_CANON:
      return kMakerCanon;
    case PI_MAKER_FORM_CASIO:
      return kMakerCasio;
    case PI_MAKER_FORM_OLYMPUS:
      return kMakerOlympus;
    case PI_MAKER_FORM_NIKON_OLD:
    case PI_MAKER_FORM_NIKON:
      return kMakerNikon;
    case PI_MAKER_FORM_FUJIFILM:
      return kMakerFujifilm;
    default:
      return 0;
  }
}

// The block's data and size, whichever way it holds them.
std::pair<const uint8_t*, size_t> BlockData(const PI_MetadataBlockS& block) {
  // A negative size counts as zero, since converting it directly would give a huge unsigned
  // length.
  const size_t size = block.size > 0 ? size_t(block.size) : 0;
  // The kind tells which member of the data union is valid. A null pointer is returned with size
  // 0, so the two never disagree.
  if (block.kind == PI_BLOCK_KIND_HEAP || block.kind == PI_BLOCK_KIND_HEAP2)
    return {static_cast<const uint8_t*>(block.data.pointer), block.data.pointer ? size : 0};
  // Small data sits inside the block itself, so the size is limited to that array and the returned
  // pointer is valid only as long as the block is.
  return {block.data.bytes, std::min(size, sizeof block.data.bytes)};
}

// The length is passed separately because the prefixes contain a zero byte that must match too,
// and a string comparison would stop in front of it.
bool StartsWith(const uint8_t* data, size_t size, const char* prefix, size_t length) {
  return size >= length && std::memcmp(data, prefix, length) == 0;
}

// The raw note parsed by the maker's layout; the form its entries are read by, 0 on failure.
int ParseRawNote(const std::string& make, const uint8_t* note, uint32_t length, uint32_t base,
                 MetadataItems& items) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. It is case-sensitive, and longer Make texts such as "NIKON CORPORATION" still match
  // "NIKON".
  const auto starts = [&](const char* name) { return make.rfind(name, 0) == 0; };
  if (starts("OLYMPUS")) {
    if (!StartsWith(note, length, "OLYMP\0", 6)) return 0;
    // The directory begins 8 bytes into the note, after the header, and is read as little-endian
    // and strict.
    return ParseMakerNoteDirectory(note, base, 8, length, items, true, true) ? PI_MAKER_FORM_OLYMPUS
                                                                             : 0;
  }
  if (starts("NIKON")) {
    // The header decides between the two Nikon forms: with it the directory starts at byte 8 and
    // the old table applies, without it the directory starts at byte 0.
    if (StartsWith(note, length, "Nikon\0", 6))
      return ParseMakerNoteDirectory(note, base, 8, length, items, true, true)
                 ? PI_MAKER_FORM_NIKON_OLD
                 : 0;
    return ParseMakerNoteDirectory(note, base, 0, length, items, true, true) ? PI_MAKER_FORM_NIKON
                                                                             : 0;
  }
  if (starts("CASIO"))
    return ParseMakerNoteDirectory(note, base, 0, length, items, false, true) ? PI_MAKER_FORM_CASIO
                                                                              : 0;
  if (starts("FUJIFILM")) {
    // The directory's position is stored in bytes 8 to 11 of the note. A note too short to hold
    // it, or a position over the limit, falls back to 0, where the parser's own checks decide.
    uint32_t directory = length >= 12 ? Read32(note + 8, true) : 0;
    if (directory > kMaxFujifilmDirectory) directory = 0;
    // The base is 0 because this maker's value offsets count from the start of the note, so the
    // offset block's value is not used for it.
    return ParseMakerNoteDirectory(note, 0, directory, length, items, true, true)
               ? PI_MAKER_FORM_FUJIFILM
               : 0;
  }
  if (starts("Canon")) {
    // The byte order is found by trying. A big-endian count of 18, stored as 00 12, reads as 4608
    // in little-endian, which exceeds kMaxEntries and fails, so the second attempt runs. Raising
    // that limit a lot would weaken this test.
    if (ParseMakerNoteDirectory(note, base, 0, length, items, true, false))
      return PI_MAKER_FORM_CANON;
    // A lenient parse can fail only in the checks before the first entry, so the list should be
    // empty already; clearing it means the second attempt does not depend on that.
    items.clear();
    return ParseMakerNoteDirectory(note, base, 0, length, items, false, false) ? PI_MAKER_FORM_CANON
                                                                               : 0;
  }
  return 0;
}

}  // namespace

bool ParseMakerNoteDirectory(const uint8_t* note, uint32_t baseOffset, uint64_t directory,
                             uint32_t length, MetadataItems& items, bool littleEndian,
                             bool strict) {
  // Positions are computed in 64 bits, so a 32-bit offset plus a size cannot wrap around and pass
  // the comparison with the length.
  if (!note || directory + 2 > length) return false;
  const uint32_t count = Read16(note + directory, littleEndian);
  if (count == 0 || count > kMaxEntries) return false;
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = directory + 2 + 12 * uint64_t(i);
    // Entries are 12 bytes each and follow the two-byte count. A lenient parse reports success
    // here even when no item has been read.
    if (entry + 12 > length) return !strict;
    const uint8_t* e = note + entry;
    const uint16_t tag = Read16(e, littleEndian);
    const uint16_t type = Read16(e + 2, littleEndian);
    const uint32_t components = Read32(e + 4, littleEndian);
    const size_t width = plugins::MetadataTypeSize(type);
    if (width == 0) continue;  // a type without a size holds nothing we could read
    // The component count comes from the file and can be close to 2^32, so the product needs 64
    // bits.
    const uint64_t size = uint64_t(components) * width;
    const uint8_t* values = e + 8;
    // Values of up to four bytes sit in the entry itself: two 16-bit values fit, while three take
    // six bytes and are stored elsewhere, with the entry holding their offset.
    if (size > 4) {
      const uint32_t offset = Read32(e + 8, littleEndian);
      // An offset below the base would wrap around in the subtraction. With base 1000, a stored
      // offset of 1200 means byte 200 of the note.
      if (offset < baseOffset) return !strict;
      const uint64_t at = uint64_t(offset) - baseOffset;
      if (at + size > length) return !strict;
      values = note + at;
    }
    // The values are copied first because the byte swap works in place and the note is read-only.
    bytes.assign(values, values + size);
    if (!littleEndian) SwapComponents(bytes, type);
    items.push_back(std::make_unique<MetadataItem>(tag, type, components, bytes.data()));
  }
  return true;
}

bool ReadMakerNoteEntries(const uint8_t* data, size_t size, std::vector<MakerEntry>& entries) {
  constexpr size_t kHeader = 9;  // form, tag, type, count
  size_t at = 0;
  while (at < size) {
    // The position is below the size here, so the subtraction cannot wrap. Every round moves on by
    // at least the nine header bytes, so the loop ends even when entries have a count of 0.
    if (size - at < kHeader) return false;
    const uint8_t* p = data + at;
    const uint16_t tag = Read16(p + 1, true);
    const uint16_t type = Read16(p + 3, true);
    const uint32_t count = Read32(p + 5, true);
    const size_t width = plugins::MetadataTypeSize(type);
    // Unlike the directory parser, this one cannot skip a type of unknown size, because the next
    // entry starts right after the values and could not be found.
    if (width == 0) return false;
    const uint64_t bytes = uint64_t(count) * width;
    // Comparing with what is left after the header avoids adding to the position. Three 16-bit
    // values need 6 bytes, and the entry then takes 15 in all.
    if (bytes > size - at - kHeader) return false;
    entries.push_back({p[0], std::make_unique<MetadataItem>(tag, type, count, p + kHeader)});
    at += kHeader + size_t(bytes);
  }
  return true;
}

bool DecodeMakerNote(const plugins::Metadata& metadata, const plugins::MetadataBlockList& blocks,
                     std::vector<std::string>& names, std::vector<std::string>& values, int* kind) {
  const MetadataItem* makeItem = metadata.Find(plugins::kTagMake);
  if (!makeItem) return false;
  char make[kMakeBufferSize];
  // Without a Make text nothing is decoded, even when the entries block names the form itself.
  if (makeItem->FormatText(make, sizeof make) == 0) return false;
  Output out{names, values};
  // The lists may already hold pairs from the caller, so success is measured against this size,
  // not against empty.
  const size_t before = names.size();

  // Entries the decoder parsed itself come first: its library knows more layouts than ours.
  static constexpr uint32_t kEntriesId[4] = PI_BLOCK_ID_MAKERNOTE_ENTRIES;
  if (const PI_MetadataBlockS* block = blocks.Find(kEntriesId)) {
    const auto [data, size] = BlockData(*block);
    std::vector<MakerEntry> entries;
    // Once the block is present the raw note is not tried: a malformed or empty block ends the
    // decoding, and entries read before the fault are dropped.
    if (!data || !ReadMakerNoteEntries(data, size, entries) || entries.empty()) return false;
    for (const MakerEntry& entry : entries) DecodeItem(*entry.item, entry.form, out);
    // The first entry's form stands for the whole block. The kind is set even if no pair was
    // added, so callers must look at the return value too.
    if (kind) *kind = KindOfForm(entries.front().form);
    return names.size() > before;
  }

  const MetadataItem* note = metadata.Find(plugins::kTagMakerNote);
  static constexpr uint32_t kOffsetId[4] = PI_BLOCK_ID_MAKERNOTE_OFFSET;
  const PI_MetadataBlockS* offsetBlock = blocks.Find(kOffsetId);
  // Value offsets in a raw note may count from outside the note, so it is not parsed without the
  // block that gives its base.
  if (!note || note->DataSize() == 0 || !offsetBlock) return false;
  const auto [offsetData, offsetSize] = BlockData(*offsetBlock);
  if (!offsetData || offsetSize < 4) return false;
  // The base is stored as four little-endian bytes, whatever byte order the note itself uses.
  const uint32_t base = Read32(offsetData, true);
  // The parser takes a 32-bit length, so a larger size would be silently cut by the cast below.
  if (note->DataSize() > UINT32_MAX) return false;

  MetadataItems items;
  const int form = ParseRawNote(make, note->Data(), uint32_t(note->DataSize()), base, items);
  if (form == 0) return false;
  if (kind) *kind = KindOfForm(form);
  for (const auto& item : items) DecodeItem(*item, form, out);
  return names.size() > before;
}

}  // namespace browse
