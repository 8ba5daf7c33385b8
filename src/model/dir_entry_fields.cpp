// How an item writes one client field of the metadata model into its record.
#include "browse/metadata_value.h"
#include "model/dir_entry.h"

bool CDirEntry::SetFieldValue(int /*group*/, int /*code*/, const MetadataValue& /*value*/,
                              int /*mode*/) {
  return false;
}
