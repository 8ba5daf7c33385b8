#pragma once
// The bridge between the metadata a decoder reads from an image file and the client fields
// of an item: values read from the file go into the item record; values the user edited go
// back into the file through its encoder.
#include <cstdint>
#include <string>

#include "model/dir_entry.h"
#include "model/metadata_value.h"

class CMetadataManager;
namespace plugins {
class Image;
class MetadataItem;
}  // namespace plugins

// Copies every recognised EXIF, media and maker-note value of the image's current page into
// the item through its field writer (`mode`). When (group, code) names a field the image
// does not hold and `reason` is 0 or 4, that field is cleared. True when the image had
// metadata.
bool ReadImageMetadataIntoItem(plugins::Image* image, DirEntryRefCountPtr item, int group, int code,
                               CMetadataManager* manager, int reason, int mode);

// Writes one decoder item into the field (group, code) of the item, converted by the field's
// type; nothing when the item holds nothing of that kind.
void ImportItemValue(const plugins::MetadataItem& source, int group, int code,
                     const DirEntryRefCountPtr& item, const MetadataField* field, int mode);

// Writes the edited values (each knows its field) into the image file. Only the items set
// here go to the encoder, which merges them into what the file holds, so everything else
// (a maker note with its inner offsets above all) keeps its bytes. True when the file was
// rewritten.
bool WriteMetadataToImage(const std::string& path, const int* codes, const MetadataValue* values,
                          int count, CMetadataManager* manager);

// True when the enabled decoder that owns the format is the media decoder.
bool IsMediaDecoderFormat(std::uint32_t formatKey);
