#pragma once
// Files entering the program through a drop or the clipboard: the formats that cross the
// border, and the reader every drop target and paste command uses to get a list of file
// paths out of whatever data arrives.
//
// Formats on Linux:
// - files: "text/uri-list" (file URIs, percent-encoded); a URI that is not a local file is
//   not a file;
// - the effect the source prefers (cut = move, copy = copy): "x-special/gnome-copied-files"
//   (first line "cut" or "copy", then the URIs) and "application/x-kde-cutselection" ("1"
//   for cut), as the desktop's file managers write and read them;
// - the files of a category drop: "application/x-picora-files-to-category", the full paths
//   in UTF-8, each ended by a NUL;
// - a category: "application/x-picora-category-id", its 64-bit id in 8 bytes, least
//   significant byte first.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QMimeData;

namespace dropformats {

inline constexpr const char* kUriList = "text/uri-list";
inline constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";
inline constexpr const char* kKdeCutSelection = "application/x-kde-cutselection";
inline constexpr const char* kFilesToCategory = "application/x-picora-files-to-category";
inline constexpr const char* kCategoryId = "application/x-picora-category-id";

// "text/uri-list" bytes of local paths: one percent-encoded file URI a line, each ended by
// CR LF.
QByteArray EncodeUriList(const std::vector<std::string>& paths);
// The local paths of "text/uri-list" bytes: comment lines and URIs that are not local files
// (another scheme, or a host other than "localhost") are left out.
std::vector<std::string> DecodeUriList(const QByteArray& bytes);
// The category-files format: every path followed by a NUL.
QByteArray EncodeCategoryFiles(const std::vector<std::string>& paths);
// Empty names between NULs are left out; a last path without its NUL still counts.
std::vector<std::string> DecodeCategoryFiles(const QByteArray& bytes);
QByteArray EncodeCategoryId(std::int64_t id);
// Exactly 8 bytes give an id; anything else none.
std::optional<std::int64_t> DecodeCategoryId(const QByteArray& bytes);
// The file managers' cut-or-copy list: "cut" or "copy", then one file URI a line.
QByteArray EncodeGnomeCopiedFiles(const std::vector<std::string>& paths, bool cut);
// "text/html" of local files for programs that paste markup: one <img> a file, its source
// the file URI (percent-encoded, so no name can end the attribute or open a tag).
QByteArray EncodeHtmlImages(const std::vector<std::string>& paths);
// "text/plain" of local files: the paths, one a line.
QByteArray EncodePlainPaths(const std::vector<std::string>& paths);

// A name that came with dropped data, made safe to create inside a folder of ours: empty
// when it is empty, ".", "..", holds a '/' or a NUL, or is longer than 255 bytes. Every
// reader that writes a dropped name goes through it.
std::string SanitizeDroppedName(const std::string& name);

}  // namespace dropformats

// The reader of dropped and pasted data. One lives with each drop target or paste command
// and is reused for every data object.
class CDropData {
 public:
  // Flags of the last ReadFiles. DropHasFolder and the copy and move refusals come with
  // data of the desktop's own item lists; virtual files (contents without a file) are not
  // offered by the desktops here, so DropVirtualFiles and DropTempFiles stay clear.
  static constexpr DWORD DropHasFolder = 0x01;
  static constexpr DWORD DropCannotCopy = 0x02;
  static constexpr DWORD DropCannotMove = 0x04;
  static constexpr DWORD DropVirtualFiles = 0x08;
  static constexpr DWORD DropTempFiles = 0x10;

  CDropData() = default;
  CDropData(const CDropData&) = delete;
  CDropData& operator=(const CDropData&) = delete;
  ~CDropData() { Clear(); }

  // Clears the reader and keeps the data object (not owned), noting the formats it offers.
  // True when it offers any file format (HasData).
  bool Attach(const QMimeData* data);
  // Reads the file list from the richest format present; true when it is not empty. With
  // `writeVirtualFiles` off, the program's own drags give their items' paths without making
  // local files (nothing is extracted from archives while the mouse only moves); on, they
  // give real local files. `preferCategoryFormat` reads the category-files format first.
  bool ReadFiles(bool writeVirtualFiles, bool preferCategoryFormat);
  // Any file format is offered (the preferred effect alone does not count).
  bool HasData() const { return hasUriList_ || hasCategoryFiles_ || hasCopiedFiles_; }
  // True when the data says whether its files were cut (DROPEFFECT_MOVE) or copied
  // (DROPEFFECT_COPY).
  bool GetPreferredDropEffect(DWORD& out) const;
  void Clear();

  const std::vector<std::string>& GetFiles() const { return files_; }
  DWORD GetFlags() const { return flags_; }
  const QMimeData* GetDataObject() const { return data_; }

 private:
  const QMimeData* data_ = nullptr;
  std::vector<std::string> files_;
  DWORD flags_ = 0;
  bool hasUriList_ = false;
  bool hasCategoryFiles_ = false;
  bool hasCopiedFiles_ = false;
  std::optional<DWORD> preferredEffect_;
};

// Whether Paste can be offered: the clipboard holds files, a category, or (unless
// `noImages`) an image.
bool CanPasteFromClipboard(bool noImages);
// The same question about one data object.
bool CanPasteFrom(const QMimeData* data, bool noImages);
