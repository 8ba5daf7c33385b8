// EXIF, GPS and XMP of an encoded file through exiv2, turned into the metadata chain of the
// plug-in interface; the ICC profile as it is embedded.
#include <algorithm>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "codec.h"
#include "encoder.h"
#include "plugins/metadata_types.h"

namespace codecs {
namespace {

// Reads an encoded image held in memory through exiv2 and returns linked chains of metadata items
// and blocks, plus a copy of the ICC bytes. ReadFileMetadata drives it: once the library is
// prepared, EXIF and GPS values and then the XMP packet become items, and the maker-note offset
// and entries become blocks. NewMetadataItem decides from count and type whether values sit inside
// the item or on the heap; FreeMetadataChain repeats that test, while FreeBlockChain goes by the
// block's kind.
constexpr uint16_t kGpsTagBase = 45056;  // GPS tags are numbered from here
constexpr uint16_t kXmpTag = 700;        // the TIFF tag of an XMP packet

using plugins::MetadataTypeSize;

// The local static is built on first use, so the mutex exists by the time exiv2 first calls
// LockXmp.
std::mutex& XmpToolkitLock() {
  static std::mutex m;
  return m;
}

// exiv2 calls this with true before it enters the XMP toolkit and with false afterwards, so
// threads reading different files take turns there.
void LockXmp(void*, bool lock) {
  if (lock)
    XmpToolkitLock().lock();
  else
    XmpToolkitLock().unlock();
}

void PrepareLibrary() {
  static std::once_flag once;
  // Concurrent first callers wait here until the setup has finished, because XmpParser::initialize
  // must not run in two threads at once.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(LockXmp, nullptr);
  });
}

// Appends in constant time and keeps the order of the calls. There is no destructor: the items
// belong to whoever takes head().
class ChainBuilder {
 public:
  void Add(PI_MetadataItemS* item) {
    if (tail_)
      tail_->next = item;
    else
      head_ = item;
    tail_ = item;
  }
  PI_MetadataItemS* head() const { return head_; }

 private:
  PI_MetadataItemS* head_ = nullptr;
  PI_MetadataItemS* tail_ = nullptr;
};

void AddExif(const Exiv2::ExifData& exif, ChainBuilder& chain) {
  std::vector<uint8_t> buffer;
  for (const Exiv2::Exifdatum& datum : exif) {
    const std::string group = datum.groupName();
    const bool gps = group == "GPSInfo";
    // Tags of other groups, such as the thumbnail's, reuse the same numbers and could not be told
    // apart in the chain.
    if (group != "Image" && group != "Photo" && !gps) continue;
    const int type = datum.typeId();
    if (type < PI_TYPE_BYTE || type > PI_TYPE_DOUBLE) continue;
    const long size = datum.size();
    // The bytes must cover the declared count: three shorts need 6 bytes, and with 5 the division
    // gives 2, so the datum is skipped.
    if (size <= 0 || size_t(size) / MetadataTypeSize(uint16_t(type)) < size_t(datum.count()))
      continue;
    buffer.assign(size_t(size), 0);
    datum.copy(buffer.data(), Exiv2::littleEndian);
    // GPS tag 2 becomes 45058. A GPS tag above 20479 would no longer fit 16 bits and is dropped
    // below.
    const uint32_t tag = gps ? kGpsTagBase + datum.tag() : datum.tag();
    if (tag > 0xFFFF) continue;
    chain.Add(NewMetadataItem(uint16_t(tag), uint16_t(type), uint32_t(datum.count()), buffer.data(),
                              buffer.size()));
  }
}

PI_MetadataBlockS* MakerNoteOffsetBlock(const Exiv2::ExifData& exif) {
  auto it = exif.findKey(Exiv2::ExifKey("Exif.MakerNote.Offset"));
  if (it == exif.end() || it->count() == 0) return nullptr;
  auto* block = new PI_MetadataBlockS{};
  const uint32_t id[4] = PI_BLOCK_ID_MAKERNOTE_OFFSET;
  std::memcpy(block->id, id, sizeof id);
  // The offset lies inside the block itself, so this must not be a kind whose pointer
  // FreeBlockChain deletes.
  block->kind = 0;
  block->size = 4;
  const uint32_t offset = uint32_t(it->toLong());
  std::memcpy(block->data.bytes, &offset, 4);
  return block;
}

// The maker-note groups exiv2 parses whose settings the host decodes, by the host's form.
int MakerForm(const std::string& group) {
  static const std::pair<const char*, int> kForms[] = {
      {"Canon", PI_MAKER_FORM_CANON},       {"Casio", PI_MAKER_FORM_CASIO},
      {"Olympus", PI_MAKER_FORM_OLYMPUS},   {"Nikon2", PI_MAKER_FORM_NIKON_OLD},
      {"Nikon1", PI_MAKER_FORM_NIKON},      {"Nikon3", PI_MAKER_FORM_NIKON},
      {"Fujifilm", PI_MAKER_FORM_FUJIFILM},
  };
  for (const auto& [name, form] : kForms)
    if (group == name) return form;
  // Zero tells MakerEntries::Add to leave the datum out.
  return 0;
}

// The maker's directory entries exiv2 read, in the layout of the maker-note entries block.
// exiv2 splits Canon's camera settings and shot information into one datum per position;
// they are put together again as the arrays they are in the file, size first.
class MakerEntries {
 public:
  void Add(const Exiv2::Exifdatum& datum) {
    const std::string group = datum.groupName();
    if (group == "CanonCs" || group == "CanonSi") {
      // Only the first datum of either group sets this, even one skipped below; Block later
      // inserts both arrays at this spot.
      if (!arraysAt_) arraysAt_ = data_.size();  // they stand where the file had them
      auto& array = group == "CanonCs" ? settings_ : shots_;
      const size_t position = datum.tag();
      // Position 0 is the size word, which AppendArray computes itself.
      if (position == 0 || position > kMaxArray || datum.count() == 0) return;
      // Positions that never arrive stay 0: with only 1 and 4 present, the array has five values
      // and 2 and 3 are zero.
      if (array.size() <= position) array.resize(position + 1, 0);
      array[position] = uint16_t(datum.toLong(0));
      return;
    }
    const int form = MakerForm(group);
    const int type = datum.typeId();
    if (!form || type < PI_TYPE_BYTE || type > PI_TYPE_DOUBLE) return;
    const long size = datum.size();
    // An entry stores no byte length, only type and count, so any mismatch would hide where the
    // next entry starts.
    if (size < 0 || size_t(size) != size_t(datum.count()) * MetadataTypeSize(uint16_t(type)))
      return;
    std::vector<uint8_t> bytes(size_t(size), 0);
    if (size) datum.copy(bytes.data(), Exiv2::littleEndian);
    Append(form, datum.tag(), uint16_t(type), uint32_t(datum.count()), bytes.data(), bytes.size());
  }

  // Call this once, after the last Add: a second call would insert the Canon arrays again.
  PI_MetadataBlockS* Block() {
    if (arraysAt_) {
      // With 50 bytes collected and the arrays due at 20, the last 30 are set aside, the arrays
      // appended at 20, and the 30 put back behind them.
      std::vector<uint8_t> rest(data_.begin() + long(*arraysAt_), data_.end());
      data_.resize(*arraysAt_);
      AppendArray(1, settings_);
      AppendArray(4, shots_);
      data_.insert(data_.end(), rest.begin(), rest.end());
    }
    // Null stands for no entries, or for more than the block's signed 32-bit size can express.
    if (data_.empty() || data_.size() > size_t(INT32_MAX)) return nullptr;
    auto* block = new PI_MetadataBlockS{};
    const uint32_t id[4] = PI_BLOCK_ID_MAKERNOTE_ENTRIES;
    std::memcpy(block->id, id, sizeof id);
    block->kind = PI_BLOCK_KIND_HEAP;
    block->size = int32_t(data_.size());
    auto* copy = new uint8_t[data_.size()];
    std::memcpy(copy, data_.data(), data_.size());
    block->data.pointer = copy;
    return block;
  }

 private:
  static constexpr size_t kMaxArray = 4096;  // positions of a Canon array we keep

  void Put(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) data_.push_back(uint8_t(value >> (8 * i)));
  }
  // Each entry is a 9-byte header (form 1, tag 2, type 2, count 4, low byte first) followed by its
  // values, so two shorts take 13 bytes.
  void Append(int form, uint16_t tag, uint16_t type, uint32_t count, const uint8_t* bytes,
              size_t size) {
    data_.push_back(uint8_t(form));
    Put(tag, 2);
    Put(type, 2);
    Put(count, 4);
    data_.insert(data_.end(), bytes, bytes + size);
  }
  void AppendArray(uint16_t tag, std::vector<uint16_t>& array) {
    if (array.empty()) return;
    // The size word counts bytes and includes itself: five values give 10.
    array[0] = uint16_t(array.size() * 2);
    std::vector<uint8_t> bytes;
    for (uint16_t v : array) {
      bytes.push_back(uint8_t(v));
      bytes.push_back(uint8_t(v >> 8));
    }
    Append(PI_MAKER_FORM_CANON, tag, PI_TYPE_SHORT, uint32_t(array.size()), bytes.data(),
           bytes.size());
  }

  std::vector<uint8_t> data_;
  std::vector<uint16_t> settings_, shots_;
  std::optional<size_t> arraysAt_;
};

PI_MetadataBlockS* MakerNoteEntriesBlock(const Exiv2::ExifData& exif) {
  MakerEntries entries;
  for (const Exiv2::Exifdatum& datum : exif) entries.Add(datum);
  return entries.Block();
}

}  // namespace

// Copies the values, so the caller may reuse its buffer. Two shorts (4 bytes) stay inside the
// item, three (6 bytes) go to the heap. The result is released through FreeMetadataChain.
PI_MetadataItemS* NewMetadataItem(uint16_t tag, uint16_t type, uint32_t count, const uint8_t* bytes,
                                  size_t size) {
  auto* item = new PI_MetadataItemS{};
  item->tag = tag;
  item->type = type;
  item->count = count;
  // Where the values live follows from count and type alone, as every reader of the chain
  // decides it the same way.
  const size_t need = size_t(count) * MetadataTypeSize(type);
  if (need <= 4) {
    std::memcpy(item->value.bytes, bytes, std::min(size, need));
  } else {
    // Zero-filled, so values shorter than count and type promise end in zeros.
    auto* copy = new uint8_t[need]();
    std::memcpy(copy, bytes, std::min(size, need));
    item->value.pointer = copy;
  }
  return item;
}

FileMetadata ReadFileMetadata(const uint8_t* data, size_t size) {
  FileMetadata result;
  PrepareLibrary();
  // Declared outside the try so that items added before an exception still reach the result.
  ChainBuilder chain;
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(size));
    if (!image.get()) return result;
    image->readMetadata();
    AddExif(image->exifData(), chain);
    const std::string& xmp = image->xmpPacket();
    if (!xmp.empty()) {
      chain.Add(NewMetadataItem(kXmpTag, PI_TYPE_BYTE, uint32_t(xmp.size()),
                                reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size()));
    }
    // Stored before the entries are built, so a failure there does not lose the offset block.
    result.blocks = MakerNoteOffsetBlock(image->exifData());
    if (PI_MetadataBlockS* entries = MakerNoteEntriesBlock(image->exifData())) {
      entries->next = result.blocks;
      result.blocks = entries;
    }
    if (image->iccProfileDefined()) {
      const Exiv2::DataBuf* icc = image->iccProfile();
      if (icc && icc->size_ > 0) result.iccProfile.assign(icc->pData_, icc->pData_ + icc->size_);
    }
  } catch (...) {
    // Unreadable metadata is no reason to refuse the picture: whatever was read stays.
  }
  result.items = chain.head();
  return result;
}

void PrepareMetadataLibrary() {
  PrepareLibrary();
}

void FreeMetadataChain(PI_MetadataItemS* chain) {
  while (chain) {
    PI_MetadataItemS* next = chain->next;
    // Must match the test in NewMetadataItem: changing count or type after creation could delete
    // inline bytes as a pointer or leak the heap copy.
    if (size_t(chain->count) * MetadataTypeSize(chain->type) > 4)
      delete[] static_cast<uint8_t*>(chain->value.pointer);
    delete chain;
    chain = next;
  }
}

void FreeBlockChain(PI_MetadataBlockS* chain) {
  while (chain) {
    PI_MetadataBlockS* next = chain->next;
    if (chain->kind == PI_BLOCK_KIND_HEAP || chain->kind == PI_BLOCK_KIND_HEAP2)
      delete[] static_cast<uint8_t*>(chain->data.pointer);
    delete chain;
    chain = next;
  }
}

}  // namespace codecs
