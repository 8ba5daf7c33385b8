#pragma once
// The one-line descriptions of a folder's files kept in its "descript.ion": one line per file,
// the name (in double quotes when it holds a blank), one blank and the description. The file
// is in a stored code page (Big5, CP950, by default) and converted at its boundary; inside
// the program the texts are UTF-8. A file that is valid UTF-8 (or starts with its byte-order
// mark) is read as UTF-8; in any other file each line that is valid UTF-8 stays UTF-8 and the
// others are read in the code page. A list with an entry the code page cannot hold is written as
// UTF-8 with the mark, so no name or description is lost to '?'. The list is kept in descending
// order of name, compared without case, and written back, whole, when it is destroyed after a
// change.
//
// Linux has no hidden attribute (hiding is a leading dot, and the file name is fixed), so the
// hidden flag is kept but changes nothing on disk.
#include <memory>
#include <string>
#include <string_view>

#include "foundation/containers/table.h"

namespace foundation {

struct DescriptionEntry {
  std::string name;
  std::unique_ptr<std::string> description;  // null: none
};

class DescriptionList {
 public:
  static constexpr const char* kDefaultCodePage = "CP950";
  static constexpr std::size_t kMaxLine = 0x20000;

  DescriptionList(std::string path, bool hidden, bool oemDescriptions, bool readNow,
                  std::string codePage = kDefaultCodePage);
  DescriptionList(const DescriptionList&) = delete;
  DescriptionList& operator=(const DescriptionList&) = delete;
  ~DescriptionList();

  // The description of a file name: the line spelt exactly so, else one equal without case;
  // null when none is, and for a name with a '/' in it.
  const std::string* GetDescription(std::string_view fileName) const;
  // Replaces any entry of that name and inserts the new one in order; its index.
  int SetDescription(std::string_view fileName, const char* description);

  int GetCount() const { return entries_.GetCount(); }
  const DescriptionEntry* GetAt(int i) const { return entries_.GetAt(i); }
  bool IsLoaded() const { return loaded_; }
  bool IsModified() const { return modified_; }
  // The form the file was read in (and is written back in while the code page suffices).
  enum class Encoding { kCodePage, kUtf8, kUtf8WithMark };
  Encoding GetEncoding() const { return encoding_; }
  // The form the list is written in from now on (a list made by the program is UTF-8).
  void SetEncoding(Encoding encoding) { encoding_ = encoding; }
  // Writes a changed list now instead of at its end: false when the file could not be
  // replaced (the old one then stays as it was).
  bool Save();

 private:
  void Read();
  bool Write() const;
  int Find(std::string_view fileName) const;

  Table<DescriptionEntry> entries_;
  bool hidden_;
  bool modified_ = false;
  bool oemDescriptions_;
  bool loaded_ = true;
  std::string path_;
  std::string codePage_;
  Encoding encoding_ = Encoding::kCodePage;
};

}  // namespace foundation
