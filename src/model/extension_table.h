#pragma once
// Whether a display name leaves a file's extension out: only when the desktop is set to hide
// extensions, and then only for extensions of a known type ("exe" and "dll" always show).
// One table for the process, shared by all threads; each extension's answer is worked out
// once and cached.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ExtensionTable {
 public:
  static constexpr std::uint32_t kBucketCount = 199;
  static constexpr std::size_t kMaxExtension = 255;

  struct Ext {
    std::string extension;
    int hide = 0;
    std::unique_ptr<Ext> next;
  };

  // `showExtensions` 1 shows every extension.
  explicit ExtensionTable(int showExtensions);
  ~ExtensionTable();
  ExtensionTable(const ExtensionTable&) = delete;
  ExtensionTable& operator=(const ExtensionTable&) = delete;

  // The process's table, its setting read once from the registry ("ShowExtensions" under
  // the program's key; 1 when it is not set, as desktops here show extensions).
  static ExtensionTable& Instance();

  bool ShouldHideExtension(const std::string& path);
  int ShowExtensions() const { return showExtensions_; }
  // The extension as the table keys it: the text after the last '.', when no '/' follows;
  // empty otherwise or when longer than kMaxExtension.
  static std::string ExtensionOf(const std::string& path);
  // Entries cached so far (the two case forms of one extension count twice).
  int EntryCount() const;

 private:
  Ext* Find(const std::string& extension) const;
  void Insert(std::unique_ptr<Ext> entry);

  const int showExtensions_;
  std::unique_ptr<std::unique_ptr<Ext>[]> buckets_;
  int count_ = 0;
  mutable std::mutex lock_;
};
