#pragma once
// Camera settings from the EXIF maker note of five makers: pairs of setting names and value
// texts in the user's language, which the item import matches against the maker's fields.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/image/metadata.h"

namespace browse {

// The metadata group of a maker's fields.
enum MakerKind : int {
  kMakerCanon = 13,
  kMakerCasio = 14,
  kMakerOlympus = 15,
  kMakerNikon = 16,
  kMakerFujifilm = 17,
};

using MetadataItems = std::vector<std::unique_ptr<plugins::MetadataItem>>;

// Appends the names and values of the settings the page's maker note holds; true when at
// least one pair was found. `kind`, when given, receives the maker once a note was parsed.
bool DecodeMakerNote(const plugins::Metadata& metadata, const plugins::MetadataBlockList& blocks,
                     std::vector<std::string>& names, std::vector<std::string>& values,
                     int* kind = nullptr);

// Reads the TIFF-style directory at `directory` of a maker note of `length` bytes whose value
// offsets count from `baseOffset`, appending one item per entry with its values in the
// machine's order. Every position is checked against the note: a strict parse fails on the
// first entry that reaches outside it, a lenient one stops there with the items read.
bool ParseMakerNoteDirectory(const uint8_t* note, uint32_t baseOffset, uint64_t directory,
                             uint32_t length, MetadataItems& items, bool littleEndian, bool strict);

// The entries a decoder delivered already parsed (the maker-note entries block), by maker
// form; false when the block is malformed, keeping the entries read before the fault.
struct MakerEntry {
  int form = 0;  // PI_MAKER_FORM_*
  std::unique_ptr<plugins::MetadataItem> item;
};
bool ReadMakerNoteEntries(const uint8_t* data, size_t size, std::vector<MakerEntry>& entries);

}  // namespace browse
