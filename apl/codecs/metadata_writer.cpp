// The metadata chain of the plug-in interface written back into a file through exiv2: EXIF
// items into the image or EXIF directory where exiv2 knows the tag, GPS items into the GPS
// directory, the XMP packet item as the packet, and the ICC profile.
#include <sys/stat.h>

#include <exiv2/exiv2.hpp>

#include "codec.h"
#include "encoder.h"
#include "plugins/metadata_types.h"

namespace codecs {
namespace {

constexpr uint16_t kGpsTagBase = 45056;
constexpr uint16_t kXmpTag = 700;
constexpr uint16_t kOrientationTag = 274;
// The most of a file read back to check that it still decodes (as much as a file whose
// metadata is set is read whole).
constexpr size_t kMaxCheckedFile = size_t(1) << 31;

// Tags that describe how the pixels of the file they came from were stored, or point to
// other directories: the writer sets its own, a copy from another file would contradict them.
bool IsStructural(uint16_t tag) {
  switch (tag) {
    case 254:
    case 255:
    case 256:
    case 257:
    case 258:
    case 259:
    case 262:
    case 266:
    case 273:
    case 277:
    case 278:
    case 279:
    case 280:  // MinSampleValue and MaxSampleValue: one value per sample of the pixels
    case 281:
    case 284:
    case 317:
    case 320:
    case 322:
    case 323:
    case 324:
    case 325:
    case 338:
    case 339:
    case 340:  // SMinSampleValue and SMaxSampleValue: the same in the sample format's type
    case 341:
    case 513:
    case 514:
    case 34665:  // EXIF directory
    case 34853:  // GPS directory
    case 40965:  // interoperability directory
    case 34675:  // ICC profile, written from the profile itself
      return true;
    default:
      return false;
  }
}

bool KnownIn(uint16_t tag, const char* group) {
  return Exiv2::ExifKey(tag, group).tagName().rfind("0x", 0) != 0;
}

std::string GroupOf(uint16_t tag) {
  if (tag >= kGpsTagBase) return "GPSInfo";
  return KnownIn(tag, "Photo") ? "Photo" : "Image";
}

const uint8_t* ItemData(const PI_MetadataItemS& item) {
  const size_t size = size_t(item.count) * plugins::MetadataTypeSize(item.type);
  return size <= 4 ? item.value.bytes : static_cast<const uint8_t*>(item.value.pointer);
}

void FillMetadata(Exiv2::Image& image, const PI_MetadataItemS* items,
                  const std::vector<uint8_t>& profile, bool replaceAll, bool upright = false) {
  Exiv2::ExifData exif = replaceAll ? Exiv2::ExifData() : image.exifData();
  if (replaceAll) image.clearXmpPacket();
  for (const PI_MetadataItemS* item = items; item; item = item->next) {
    if (item->type < PI_TYPE_BYTE || item->type > PI_TYPE_DOUBLE || item->count == 0) continue;
    const uint8_t* data = ItemData(*item);
    const size_t size = size_t(item->count) * plugins::MetadataTypeSize(item->type);
    if (!data) continue;
    if (item->tag == kXmpTag) {
      image.setXmpPacket(std::string(reinterpret_cast<const char*>(data), size));
      continue;
    }
    if (IsStructural(item->tag)) continue;
    const uint16_t tag = item->tag >= kGpsTagBase ? uint16_t(item->tag - kGpsTagBase) : item->tag;
    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::TypeId(item->type));
    if (upright && item->tag == kOrientationTag) {
      // Pixels written upright say so, whatever the page they came from said.
      value = Exiv2::Value::create(Exiv2::unsignedShort);
      value->read("1");
    } else if (value->read(data, long(size), Exiv2::littleEndian) != 0) {
      continue;
    }
    const Exiv2::ExifKey key(tag, GroupOf(item->tag));
    auto existing = exif.findKey(key);
    if (existing != exif.end()) exif.erase(existing);
    exif.add(key, value.get());
  }
  image.setExifData(exif);
  if (!profile.empty()) {
    Exiv2::DataBuf icc(profile.data(), long(profile.size()));
    image.setIccProfile(icc, false);
  }
}

// Whether the file still opens. exiv2 writes any tag it is given, and a tag a decoder relies
// on, written with another count or type, can leave a file that no longer opens: a metadata
// write is only good when the picture is still there. A TIFF keeps the description of its
// pixels in the directory the metadata goes into, so its first page is also decoded; the
// other formats keep metadata in chunks of its own, away from the pixels.
bool Decodes(const uint8_t* data, size_t size) {
  const Opener open = SniffFormat(data, size);
  if (!open) return false;
  int error = IDP_OK;
  std::unique_ptr<CodecImage> image = open(data, size, error);
  if (!image || error != IDP_OK) return false;
  PageFacts facts;
  if (image->GetPageFacts(0, facts) != IDP_OK || facts.width <= 0 || facts.height <= 0)
    return false;
  if (open != OpenTiff) return true;
  Raster raster;
  return image->Decode(DecodeRequest{}, raster) == IDP_OK;
}

// IEP_OK when the changed file decodes, or when the file did not decode before the change
// either (a page this plug-in cannot read, whose metadata the change did not make worse).
int CheckStillDecodes(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  if (Decodes(after.data(), after.size())) return IEP_OK;
  return Decodes(before.data(), before.size()) ? IEP_ERR_FORMAT : IEP_OK;
}

}  // namespace

int WriteMetadataInto(std::vector<uint8_t>& file, const PI_MetadataItemS* items,
                      const std::vector<uint8_t>& profile, bool replaceAll, bool upright) {
  if (!items && profile.empty() && !replaceAll) return IEP_OK;
  PrepareMetadataLibrary();
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), long(file.size()));
    if (!image.get()) return IEP_ERR_FORMAT;
    image->readMetadata();
    FillMetadata(*image, items, profile, replaceAll, upright);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0) return IEP_ERR_WRITE;
    std::vector<uint8_t> result(size_t(io.size()));
    const long read = io.read(result.data(), long(result.size()));
    io.close();
    if (read != long(result.size())) return IEP_ERR_WRITE;
    if (const int rc = CheckStillDecodes(file, result); rc != IEP_OK) return rc;
    file.swap(result);
    return IEP_OK;
  } catch (const std::bad_alloc&) {
    return IEP_ERR_TOO_LARGE;
  } catch (...) {
    return IEP_ERR_FORMAT;
  }
}

int WriteMetadataToPath(const std::string& path, const PI_MetadataItemS* items, bool replaceAll,
                        bool upright) {
  if (!items && !replaceAll) return IEP_OK;
  // The library opens the file itself, and opening a FIFO would wait for a writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return IEP_ERR_WRITE;
  PrepareMetadataLibrary();
  std::vector<uint8_t> before, after;
  if (!ReadWholeFile(path.c_str(), before, kMaxCheckedFile)) return IEP_ERR_WRITE;
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    if (!image.get()) return IEP_ERR_FORMAT;
    image->readMetadata();
    FillMetadata(*image, items, {}, replaceAll, upright);
    image->writeMetadata();
    image.reset();
    if (!ReadWholeFile(path.c_str(), after, kMaxCheckedFile)) return IEP_ERR_WRITE;
    return CheckStillDecodes(before, after);
  } catch (const std::bad_alloc&) {
    return IEP_ERR_TOO_LARGE;
  } catch (...) {
    return IEP_ERR_WRITE;
  }
}

void OwnedMetadata::CopyFrom(const PI_MetadataItemS* chain) {
  items_.clear();
  values_.clear();
  size_t n = 0;
  for (const PI_MetadataItemS* i = chain; i; i = i->next) ++n;
  items_.reserve(n);
  values_.reserve(n);
  for (const PI_MetadataItemS* i = chain; i; i = i->next) {
    PI_MetadataItemS copy = *i;
    copy.next = nullptr;
    const size_t size = size_t(i->count) * plugins::MetadataTypeSize(i->type);
    if (size > 4) {
      const auto* data = static_cast<const uint8_t*>(i->value.pointer);
      values_.emplace_back(data, data + (data ? size : 0));
      copy.value.pointer = values_.back().data();
      if (!data) copy.count = 0;
    }
    items_.push_back(copy);
  }
  for (size_t k = 0; k + 1 < items_.size(); ++k) items_[k].next = &items_[k + 1];
}

}  // namespace codecs
