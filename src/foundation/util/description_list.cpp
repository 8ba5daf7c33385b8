#include "foundation/util/description_list.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/util/code_page.h"
#include "platform/regular_file.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace foundation {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Descending order of name without case: negative when a sorts before b.
int CompareDescending(std::string_view a, std::string_view b) {
  const std::string fa = platform::FoldCase(a), fb = platform::FoldCase(b);
  return fb.compare(fa);
}

// A list in the code page may have gained lines another program wrote in UTF-8: each line
// that is valid UTF-8 stays as it is, every other one is read in the code page. A Big5 line is
// split safely at its line feeds, since no Big5 trail byte is one.
std::string DecodeLines(std::string_view bytes, const char* codePage) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(start, end - start);
    text += platform::utf8::IsValid(line) ? std::string(line) : ToUtf8From(line, codePage);
    start = end;
  }
  return text;
}

}  // namespace

DescriptionList::DescriptionList(std::string path, bool hidden, bool oemDescriptions, bool readNow,
                                 std::string codePage)
    : hidden_(hidden),
      oemDescriptions_(oemDescriptions),
      path_(std::move(path)),
      codePage_(std::move(codePage)) {
  entries_.ownsItems = 1;
  if (readNow) Read();
}

DescriptionList::~DescriptionList() {
  if (modified_) Write();
}

bool DescriptionList::Save() {
  if (!modified_) return true;
  modified_ = false;
  return Write();
}

void DescriptionList::Read() {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  std::ifstream in;
  if (platform::IsRegularFile(path_)) in.open(path_, std::ios::binary);
  if (!in.is_open()) {
    loaded_ = false;
    return;
  }
  std::ostringstream whole;
  whole << in.rdbuf();
  std::string_view bytes = whole.view();
  // A byte-order mark or text that is valid UTF-8 beyond ASCII was written as UTF-8 (by us
  // for a name the code page cannot hold, or by another program); anything else is in the
  // code page, as other programs write it.
  std::string text;
  if (bytes.starts_with(kUtf8Mark)) {
    encoding_ = Encoding::kUtf8WithMark;
    text = ConvertCodePage(bytes.substr(kUtf8Mark.size()), "UTF-8", "UTF-8");
  } else if (!IsAscii(bytes) && platform::utf8::IsValid(bytes)) {
    encoding_ = Encoding::kUtf8;
    text = std::string(bytes);
  } else {
    text = DecodeLines(bytes, codePage_.c_str());
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, std::min(end - start, kMaxLine));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    std::string name, description;
    if (!line.empty() && line.front() == '"') {
      const std::size_t close = line.find('"', 1);
      if (close == std::string::npos) continue;
      name = line.substr(1, close - 1);
      std::size_t d = close + 1;
      if (d < line.size() && line[d] == ' ') ++d;
      description = line.substr(d);
    } else {
      const std::size_t blank = line.find(' ');
      if (blank == std::string::npos) continue;
      name = line.substr(0, blank);
      description = line.substr(blank + 1);
    }
    if (name.empty() || description.empty()) continue;
    entries_.Add(new DescriptionEntry{std::move(name),
                                      std::make_unique<std::string>(std::move(description))});
  }
  if (entries_.GetCount() >= 2) {
    std::vector<DescriptionEntry*> sorted;
    for (int i = 0; i < entries_.GetCount(); ++i) sorted.push_back(entries_.GetAt(i));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DescriptionEntry* a, const DescriptionEntry* b) {
                       return CompareDescending(a->name, b->name) < 0;
                     });
    const int owns = entries_.ownsItems;
    entries_.ownsItems = 0;
    entries_.RemoveAll();
    entries_.ownsItems = owns;
    for (DescriptionEntry* e : sorted) entries_.Add(e);
  }
}

int DescriptionList::Find(std::string_view fileName) const {
  int low = 0, high = entries_.GetCount() - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = CompareDescending(entries_.GetAt(mid)->name, fileName);
    if (c == 0) return mid;
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return -1;
}

const std::string* DescriptionList::GetDescription(std::string_view fileName) const {
  // A name with a path in it names no file of this folder.
  if (fileName.find('/') != std::string_view::npos) return nullptr;
  const int at = Find(fileName);
  if (at < 0) return nullptr;
  // Names equal without case stand together; the one spelt exactly as asked wins, so two
  // files whose names differ only in case each keep their own line.
  int first = at, last = at;
  while (first > 0 && CompareDescending(entries_.GetAt(first - 1)->name, fileName) == 0) --first;
  while (last + 1 < entries_.GetCount() &&
         CompareDescending(entries_.GetAt(last + 1)->name, fileName) == 0)
    ++last;
  for (int i = first; i <= last; ++i)
    if (entries_.GetAt(i)->name == fileName) return entries_.GetAt(i)->description.get();
  return entries_.GetAt(at)->description.get();
}

int DescriptionList::SetDescription(std::string_view fileName, const char* description) {
  // Descriptions are held as UTF-8 either way; the stored code page applies in the file.
  auto* entry = new DescriptionEntry{
      std::string(fileName), description ? std::make_unique<std::string>(description) : nullptr};
  const int existing = Find(fileName);
  if (existing >= 0) entries_.DeleteAt(existing);
  entries_.Add(entry);
  int at = entries_.GetCount() - 1;
  while (at > 0 && CompareDescending(entries_.GetAt(at - 1)->name, entry->name) > 0) {
    DescriptionEntry* before = entries_.GetAt(at - 1);
    entries_.RemoveAt(at - 1);
    entries_.InsertAt(at, before);
    --at;
  }
  modified_ = true;
  return at;
}

bool DescriptionList::Write() const {
  std::string text;
  for (int i = 0; i < entries_.GetCount(); ++i) {
    const DescriptionEntry* e = entries_.GetAt(i);
    if (e->name.find(' ') != std::string::npos) {
      text += '"' + e->name + '"';
    } else {
      text += e->name;
    }
    text += ' ';
    if (e->description) text += *e->description;
    text += "\r\n";
  }
  // The code page as long as it holds every entry; UTF-8 with its mark once one does not, so
  // "café.jpg" is never written as "caf?.jpg"; a UTF-8 file stays UTF-8.
  std::string stored;
  Encoding encoding = encoding_;
  if (encoding == Encoding::kCodePage) {
    stored = FromUtf8To(text, codePage_.c_str());
    if (ToUtf8From(stored, codePage_.c_str()) != text) encoding = Encoding::kUtf8WithMark;
  }
  if (encoding == Encoding::kUtf8WithMark) stored = std::string(kUtf8Mark) + text;
  if (encoding == Encoding::kUtf8) stored = text;
  // The whole file is replaced only once the new one is complete.
  const std::string temp = path_ + ".tmp-" + std::to_string(getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(stored.data(), 1, stored.size(), f) == stored.size();
  if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path_.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace foundation
