#pragma once
// PackageFile: the package of named entries at the end of an executable slide show or screen
// saver. Whatever the file holds before the first entry (the player program) is left alone;
// then come the entries' data back to back, the entry table, the table's offset and an
// eight-byte signature, by which a reader finds the package at the end of the file:
//
//   count | per entry: name length, name bytes, data offset, data size | table offset | 27 3D 26 29
//   31 25 3C 36
//
// All numbers are unsigned 32-bit little-endian; offsets count from the file's first byte.
// Every addition rewrites the table and the signature after the data, so after each
// successful one the file is a whole package; a failed one leaves an error that every later
// addition reports until the package is closed or opened again.
//
// A package opened for reading may come from anywhere: a table that does not fit in the
// bytes before it, or an entry whose data would lie outside them, is refused.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/containers/table.h"

namespace create {

inline constexpr std::array<std::uint8_t, 8> kPackageSignature = {0x27, 0x3D, 0x26, 0x29,
                                                                  0x31, 0x25, 0x3C, 0x36};

struct PackageEntry {
  std::uint32_t nameLength = 0;
  std::unique_ptr<std::uint8_t[]> name;  // nameLength bytes, none for 0
  std::uint32_t offset = 0;
  std::uint32_t size = 0;

  std::span<const std::uint8_t> Name() const { return {name.get(), nameLength}; }
};

class PackageFile {
 public:
  // The error codes, kept until Close or the next Open.
  enum Error : int {
    kNoError = 0,
    kTableWriteFailed = 100,  // the table after an addition, or the entry's data, not written
    kReadFailed = 200,        // a seek or read of the package, or the temporary file
    kNotOpen = 500,           // an addition without an open package
    kOpenFailed = 1000,       // the package, or the source of AddFile, cannot be opened
  };
  static constexpr std::size_t kCopyBufferSize = 2 * 1024 * 1024;

  PackageFile();
  ~PackageFile();
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // Opens an existing file (never creates one): for writing with read and write access, else
  // for reading. Without a signature at its end the file has no entries and the first one
  // lands right after its bytes.
  bool Open(const std::string& path, bool forWriting);
  // Always true.
  bool Close();
  void Reset();
  void FreeEntries();

  // Inserts an entry at `index` (any index outside 0..count-1 appends; the index used is
  // written back): the whole content of the file at `sourcePath`, or `size` bytes of `data`.
  bool AddFile(int& index, const std::uint8_t* name, std::uint32_t nameLength,
               const std::string& sourcePath);
  bool AddData(int& index, const std::uint8_t* name, std::uint32_t nameLength, const void* data,
               std::uint32_t size);

  int GetError() const { return error_; }
  int GetCount() const { return entries_.GetCount(); }
  const PackageEntry* GetEntry(int index) const { return entries_.GetAt(index); }
  std::uint32_t GetDataStart() const { return dataStart_; }
  std::uint32_t GetTableOffset() const { return tableOffset_; }
  const std::string& GetPath() const { return path_; }

  // Reading: `length` bytes of entry `index` from `at` within its data into `out`; false (and
  // nothing read) outside the entry.
  bool ReadEntry(int index, std::uint64_t at, void* out, std::size_t length);
  // The whole data of entry `index`, at most `limit` bytes of it; false when it is larger.
  bool ReadEntryData(int index, std::vector<std::uint8_t>& out, std::uint32_t limit);
  // The data of entry `index` into a new file at `path` (mode 0600).
  bool CopyEntryToFile(int index, const std::string& path);

 private:
  bool Add(int& index, const std::uint8_t* name, std::uint32_t nameLength, std::uint32_t size,
           const std::function<bool()>& writeData);
  int InsertEntry(int& index, const std::uint8_t* name, std::uint32_t nameLength,
                  std::uint32_t size);
  bool WriteTable();
  bool ReadTable(std::uint64_t fileSize);
  bool Fail(int code);
  // `length` bytes from `from`'s position to `to`'s through the copy buffer; false, with the
  // error of the side that failed, when the source ends early or either side fails.
  bool Copy(int from, int to, std::uint64_t length);

  std::uint32_t dataStart_ = 0;
  std::uint32_t tableOffset_ = 0;
  foundation::Table<PackageEntry> entries_;
  int fd_ = -1;
  bool opened_ = false;  // a handle is held (also after a failed open)
  bool writing_ = false;
  int error_ = kNoError;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::string path_;
};

}  // namespace create
