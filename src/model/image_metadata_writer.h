#pragma once
// The writer that puts an edited metadata value into the image file itself. The item record
// writes a field of a group whose values live in the file there first (mode 0); the metadata
// import and encoder code above the model installs the writer at start-up.
#include <functional>
#include <string>

class ItemMetadata;
class MetadataValue;

// Writes the value of the client field `code` into the image file at `path`; true when the
// file was rewritten.
using ImageMetadataWriter = std::function<bool(const std::string& path, int code,
                                               const MetadataValue& value, ItemMetadata*)>;

// The installed writer; empty: values stay in the catalog only.
ImageMetadataWriter& ImageMetadataWriterSlot();
