#pragma once
// The bytes of a filter page's settings (a command document's text with its terminating
// NUL) as they travel between a page, the edit manager's render cache and the preset store,
// with the preset's name when the settings are a preset.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace editor {

class SettingsBlob {
 public:
  SettingsBlob() = default;
  SettingsBlob(const SettingsBlob&) = delete;
  SettingsBlob& operator=(const SettingsBlob&) = delete;

  // The data (null when there is none), and its size in *size when asked.
  const char* GetData(int* size = nullptr) const;
  // Replaces the data by a copy of `size` bytes of `source` (none for a negative size or a
  // null source).
  void SetData(int size, const void* source);
  // Replaces the name by a copy; null leaves the blob without a name.
  void SetName(const char* text);
  const char* GetName() const { return name_ ? name_->c_str() : nullptr; }
  // Frees data and name; the size is 0.
  void Free();
  // 1 only when both blobs have data of the same size and the same bytes.
  int Equals(const SettingsBlob& other) const;
  // This blob's name and data become copies of the other's.
  void Assign(const SettingsBlob& other);

 private:
  int size_ = 0;
  std::unique_ptr<char[]> data_;
  std::optional<std::string> name_;
};

}  // namespace editor
