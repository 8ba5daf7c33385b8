#pragma once
// The reader and writer of the metadata kept in the image file itself. The item record reads
// a field from the file through the reader (a date taken, a field-set value asked for in
// mode 4 or 5) and writes a field of a group whose values live in the file there first
// (mode 0); the metadata import and encoder code above the model installs both at start-up.
#include <functional>
#include <string>

#include "model/item_fwd.h"

class ItemMetadata;
class MetadataValue;
namespace plugins {
class Image;
}  // namespace plugins

// Writes the value of the client field `code` into the image file at `path`; true when the
// file was rewritten.
using ImageMetadataWriter = std::function<bool(const std::string& path, int code,
                                               const MetadataValue& value, ItemMetadata*)>;

// Reads the metadata of the image's current page into the item (write mode 2); a field
// (group, code) the file does not hold is cleared. True when the image had metadata.
using ImageMetadataReader = std::function<bool(
    plugins::Image* image, const DirEntryRefCountPtr& item, int group, int code, ItemMetadata*)>;

// The installed writer; empty: values stay in the catalog only.
ImageMetadataWriter& ImageMetadataWriterSlot();
// The installed reader; empty: nothing is read from files.
ImageMetadataReader& ImageMetadataReaderSlot();
