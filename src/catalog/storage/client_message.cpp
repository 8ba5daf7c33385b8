/*
 * Converts a change's table mask to and from its data block, and merges changes of one folder by
 * OR-ing their masks.
 */
#include "catalog/storage/client_message.h"

namespace catalog {

void ChangeNotification::Serialize() {
  data_.clear();
  for (int i = 0; i < 4; ++i) data_ += char((mask_ >> (8 * i)) & 0xFF);
}

bool ChangeNotification::Deserialize() {
  if (data_.size() != 4) return false;
  mask_ = 0;
  // Without the unsigned char step, a byte of 0x80 or more could sign-extend and set every higher
  // bit.
  for (int i = 0; i < 4; ++i)
    mask_ |= std::uint32_t(static_cast<unsigned char>(data_[i])) << (8 * i);
  return true;
}

bool ChangeNotification::Merge(const ClientMessage& other) {
  if (other.Kind() != Kind()) return false;
  const auto* change = dynamic_cast<const ChangeNotification*>(&other);
  if (!change || change->Folder() != Folder()) return false;
  // The data block keeps the old mask until Serialize runs again.
  mask_ |= change->Mask();
  return true;
}

}  // namespace catalog
